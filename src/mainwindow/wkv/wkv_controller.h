#pragma once
// The preparation group: events and races, competitors and starters, age groups and their
// templates, the draw and the start lists, the points lists and the imports of participants.
// The group makes one object of each topic (wkv/<topic>.h), hands each its part of the form
// (wkv_widgets.h) and the others it uses; its rows in wiring/actions_wkv.cpp bind the topics.

#include "mainwindow/wkv/chosen_race.h"
#include "mainwindow/window_services.h"

#include <QObject>

class AgeGroups;
class BusyWorkers;
class EventsAndRaces;
class MdbImport;
class ParticipantImport;
class Participants;
class PointsLists;
class QPrinter;
class QThreadPool;
class Registration;
class StartList;
class SwltImport;
class TableReads;
struct Ui_PagePunktelisten;
struct Ui_PageTeilnehmer;
struct Ui_PageVeranstaltungen;

// The form pages of the group.
struct WkvPages
{
    // The page stack; the group's dialogs open over it.
    QWidget &page_stack;
    Ui_PageVeranstaltungen &events;
    Ui_PageTeilnehmer &participants;
    Ui_PagePunktelisten &points_lists;
};

class WkvController : public QObject
{
    Q_OBJECT

public:
    // `printer` is the window's one printer of all print and preview actions; the previews are
    // built and the workers run on `threadpool`.
    WkvController(QObject *parent, const WindowServices &services, const WkvPages &pages, QPrinter &printer,
                  QThreadPool &threadpool);

    EventsAndRaces &events() const { return *m_events; }
    Participants &participants() const { return *m_participants; }
    AgeGroups &age_groups() const { return *m_age_groups; }
    StartList &start_list() const { return *m_start_list; }
    ParticipantImport &participant_import() const { return *m_participant_import; }
    MdbImport &mdb_import() const { return *m_mdb_import; }
    Registration &registration() const { return *m_registration; }
    PointsLists &points_lists() const { return *m_points_lists; }
    SwltImport &swlt_import() const { return *m_swlt_import; }
    // The reads of the participants page's large tables.
    const TableReads &table_reads() const { return *m_reads; }

signals:
    // An edit of the events table was stored: the device page refills its event box.
    void events_submitted();

private:
    ChosenRace m_chosen;
    BusyWorkers *m_workers = nullptr;
    // The participants page's large tables are read on workers.
    TableReads *m_reads = nullptr;
    StartList *m_start_list = nullptr;
    AgeGroups *m_age_groups = nullptr;
    Participants *m_participants = nullptr;
    EventsAndRaces *m_events = nullptr;
    ParticipantImport *m_participant_import = nullptr;
    MdbImport *m_mdb_import = nullptr;
    Registration *m_registration = nullptr;
    PointsLists *m_points_lists = nullptr;
    SwltImport *m_swlt_import = nullptr;
};
