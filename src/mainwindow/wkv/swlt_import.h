#pragma once
// The participant import from the Startwerk portal for the event and race chosen on the
// participants page: the request runs on the portal client's pool, the answer is written in the
// GUI thread, all participants or none.

#include "mainwindow/window_services.h"

#include <QObject>

class ChosenRace;
class Participants;

class SwltImport : public QObject
{
    Q_OBJECT

public:
    SwltImport(QObject *parent, const WindowServices &services, const ChosenRace &chosen,
               Participants &participants);

    // After a question; competitors the event has already are kept as they are.
    void wkv_wettkaempfer_swlt_import_async();
    // The fetched participants into the event with the competition number `bewerb`, all or none.
    void wkv_wettkaempfer_write_swlt_meldungen_to_db(const QString &bewerb, const QString &disziplin);

private:
    WindowServices m_services;
    const ChosenRace &m_chosen;
    Participants &m_participants;
};
