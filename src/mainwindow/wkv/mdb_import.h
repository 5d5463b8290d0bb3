#pragma once
// The import of a federation race file (.mdb) into the event marked on the events page: read and
// checked by a worker, written by a second worker, the question about a race the event has
// already in between; the events page shows the outcome.

#include "mainwindow/window_services.h"
#include "preparation/dsv_alpin.h"

#include <QObject>

class BusyWorkers;
class EventsAndRaces;
class QTableView;
class QWidget;

class MdbImport : public QObject
{
    Q_OBJECT

public:
    MdbImport(QObject *parent, const WindowServices &services, QWidget &page_stack,
              const QTableView &events_view, BusyWorkers &workers, EventsAndRaces &events);

    void wkv_wettkampf_mdb_import();

private:
    // Writes the read file on a worker; meeting the event's race asks how to go on.
    void wkv_wettkampf_mdb_write(const DsvAlpinFile &datei, qint64 event_id, DsvAlpinImporter::Modus modus);

    WindowServices m_services;
    QWidget &m_page_stack;
    const QTableView &m_events_view;
    BusyWorkers &m_workers;
    EventsAndRaces &m_events;
};
