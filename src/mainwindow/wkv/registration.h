#pragma once
// The imports from the RKM registration system: its events since a chosen year into the events
// page, and the registrations of the event chosen on the participants page into its competitors.
// The requests run as workers; the answers are written in the GUI thread.

#include "core/q_worker.h"
#include "mainwindow/window_services.h"

#include <QObject>
#include <QVariant>

#include <functional>

class AgeGroups;
class ChosenRace;
class EventsAndRaces;
class Participants;
class QThreadPool;
class QWidget;
class StartList;

class Registration : public QObject
{
    Q_OBJECT

public:
    // The pages shown after an import.
    Registration(QObject *parent, const WindowServices &services, QWidget &page_stack, const ChosenRace &chosen,
                 EventsAndRaces &events, Participants &participants, AgeGroups &age_groups, StartList &start_list,
                 QThreadPool &threadpool);

    void wkv_veranstaltungen_import_rkm_meldesystem_async();
    void wkv_veranstaltungen_meldesystem_to_db(const QVariant &answer);
    void wkv_wettkaempfer_rkm_meldesystem_import_async();
    void wkv_wettkaempfer_write_rkm_meldesystem_meldungen_to_db(const QVariant &answer);

private:
    void start_meldesystem_request(const QString &name, Worker::Fn fn, std::function<void(const QVariant &)> on_result);

    WindowServices m_services;
    QThreadPool &m_threadpool;
    QWidget &m_page_stack;
    const ChosenRace &m_chosen;
    EventsAndRaces &m_events;
    Participants &m_participants;
    AgeGroups &m_age_groups;
    StartList &m_start_list;
};
