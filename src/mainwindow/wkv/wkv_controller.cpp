#include "mainwindow/wkv/wkv_controller.h"

#include "mainwindow/wkv/age_groups.h"
#include "mainwindow/wkv/busy_workers.h"
#include "mainwindow/wkv/participant_import.h"
#include "mainwindow/wkv/mdb_import.h"
#include "mainwindow/wkv/registration.h"
#include "mainwindow/wkv/points_lists.h"
#include "mainwindow/wkv/start_list.h"
#include "mainwindow/wkv/swlt_import.h"
#include "mainwindow/wkv/participants.h"
#include "mainwindow/wkv/events_and_races.h"
#include "mainwindow/table_reads.h"

WkvController::WkvController(QObject *parent, const WindowServices &services, const WkvPages &pages, QPrinter &printer,
                             QThreadPool &threadpool)
    : QObject(parent), m_chosen(pages.participants)
{
    QWidget &stack = pages.page_stack;
    m_workers = new BusyWorkers(this, services, threadpool);
    m_reads = new TableReads(this, services, threadpool);
    m_start_list = new StartList(this, services, stack, pages.participants, m_chosen, printer, threadpool, *m_reads);
    m_age_groups = new AgeGroups(this, services, stack, pages.participants, m_chosen, *m_start_list, *m_reads);
    m_participants = new Participants(this, services, stack, pages.participants, pages.events, m_chosen, *m_age_groups,
                                      *m_start_list, *m_reads);
    m_events = new EventsAndRaces(this, services, pages.events, *m_participants);
    connect(m_events, &EventsAndRaces::events_submitted, this, &WkvController::events_submitted);
    m_participant_import =
        new ParticipantImport(this, services, stack, pages.participants, *m_workers, *m_participants);
    m_mdb_import = new MdbImport(this, services, stack, pages.events, *m_workers, *m_events);
    m_registration = new Registration(this, services, stack, pages.participants, *m_events, *m_participants,
                                      *m_age_groups, *m_start_list, threadpool);
    m_points_lists = new PointsLists(this, services, stack, pages.points_lists, pages.participants, *m_workers);
    m_swlt_import = new SwltImport(this, services, pages.participants, *m_participants);
}
