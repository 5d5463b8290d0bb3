#pragma once
// The import of a participant file (delimited text or spreadsheet) into the event and race chosen
// on the participants page, all rows or none: read and checked by a worker, the questions in the
// GUI thread, stored by a second worker; the participants page shows the outcome.

#include "mainwindow/window_services.h"
#include "preparation/csv_helper.h"

#include <QObject>

class BusyWorkers;
class ChosenRace;
class Participants;
class QWidget;

class ParticipantImport : public QObject
{
    Q_OBJECT

public:
    ParticipantImport(QObject *parent, const WindowServices &services, QWidget &page_stack,
                      const ChosenRace &chosen, BusyWorkers &workers, Participants &participants);

    void wkv_wettkaempfer_csv_import();

private:
    // The steps after the read: the questions, then the store on a worker.
    void teilnehmer_speichern(const ParticipantsFile &datei, qint64 event_id, qint64 race_id);
    void teilnehmer_gespeichert(const ParticipantsStored &gespeichert);

    WindowServices m_services;
    QWidget &m_page_stack;
    const ChosenRace &m_chosen;
    BusyWorkers &m_workers;
    Participants &m_participants;
};
