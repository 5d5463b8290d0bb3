/*
 * Builds the topic objects of the preparation group and ties them together. Small helpers pick the
 * widgets a topic needs out of the form pages, so that a topic receives these and not the whole
 * form. The constructor then creates the topics in the order of their dependencies, since each
 * takes references to objects made before it. They share the current event and race through
 * m_chosen, and the reads of large tables through m_reads. After construction the only traffic
 * passing through here is the events_submitted signal.
 */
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
#include "ui/form/page_punktelisten.h"
#include "ui/form/page_teilnehmer.h"
#include "ui/form/page_veranstaltungen.h"

namespace {

// Copies pointers only; the widgets stay with the form. Designated initialisers must follow the
// order of the fields in StartListWidgets, and a field left out here is not reported as an error
// but gets its default.
StartListWidgets start_list_widgets(const Ui_PageTeilnehmer &f)
{
    return {.pageTeilnehmerAltersklassen = f.pageTeilnehmerAltersklassen,
            .radioButtonStartlisteLauf1 = f.radioButtonStartlisteLauf1,
            .radioButtonStartlisteLauf2 = f.radioButtonStartlisteLauf2,
            .stackedWidgetWkvStartliste = f.stackedWidgetWkvStartliste,
            .comboBoxWkvStartreihenfolgeLauf1 = f.comboBoxWkvStartreihenfolgeLauf1,
            .lineEditWkvStartlisteNummernAuslassen = f.lineEditWkvStartlisteNummernAuslassen,
            .radioButtonStartberechtigtLauf2Gueltige = f.radioButtonStartberechtigtLauf2Gueltige,
            .radioButtonStartberechtigtLauf2Alle = f.radioButtonStartberechtigtLauf2Alle,
            .comboBoxWkvStartreihenfolgeLauf2 = f.comboBoxWkvStartreihenfolgeLauf2,
            .checkBoxStartlisteLogoDrucken = f.checkBoxStartlisteLogoDrucken,
            .tableViewWkvStartliste = f.tableViewWkvStartliste,
            .textEditWkvStartlisteVorschau = f.textEditWkvStartlisteVorschau,
            .textEditWkvVerteilliste = f.textEditWkvVerteilliste};
}

// The page widget is the same one the start list receives, so both topics act on one page.
AgeGroupsWidgets age_group_widgets(const Ui_PageTeilnehmer &f)
{
    return {.pageTeilnehmerAltersklassen = f.pageTeilnehmerAltersklassen,
            .comboBoxWkvVorlageBearbeiten = f.comboBoxWkvVorlageBearbeiten,
            .tableViewWkvVorlagen = f.tableViewWkvVorlagen,
            .tableViewWkvWettkampfAltersklassen = f.tableViewWkvWettkampfAltersklassen,
            .tableViewWkvAkAlleTeilnehmer = f.tableViewWkvAkAlleTeilnehmer,
            .tableViewWkvAkStarter = f.tableViewWkvAkStarter,
            .tableViewWkvAkAltersklassen = f.tableViewWkvAkAltersklassen};
}

// Takes all pages, not just the participants form, because the two tables of the events page
// belong to this set as well.
ParticipantsWidgets participants_widgets(const WkvPages &pages)
{
    const Ui_PageTeilnehmer &f = pages.participants;
    return {.comboBoxWkvAktuelleVeranstaltung = f.comboBoxWkvAktuelleVeranstaltung,
            .comboBoxWkvAkWettkampf = f.comboBoxWkvAkWettkampf,
            .tabWidgetWkvTeilnehmer = f.tabWidgetWkvTeilnehmer,
            .tableViewWkvTeilnehmer = f.tableViewWkvTeilnehmer,
            .tableViewWkvVeranstaltungen = pages.events.tableViewWkvVeranstaltungen,
            .tableViewWkvWettkaempfe = pages.events.tableViewWkvWettkaempfe};
}

} // namespace

// The boxes are dereferenced at once, so the forms must be set up before the controller is made.
// m_chosen is a member, while the topics are children deleted later by QObject's destructor: a
// topic's destructor must not use m_chosen.
WkvController::WkvController(QObject *parent, const WindowServices &services, const WkvPages &pages, QPrinter &printer,
                             QThreadPool &threadpool)
    : QObject(parent),
      m_chosen(*pages.participants.comboBoxWkvAktuelleVeranstaltung, *pages.participants.comboBoxWkvAkWettkampf)
{
    QWidget &stack = pages.page_stack;
    const Ui_PageVeranstaltungen &events = pages.events;
    const Ui_PagePunktelisten &points_lists = pages.points_lists;
    // `this` as parent owns these objects, so the raw pointers are never deleted by hand. Workers
    // and reads come first because later constructors dereference them.
    m_workers = new BusyWorkers(this, services, threadpool);
    m_reads = new TableReads(this, services, threadpool);
    // The first topic, as it needs no other one, while age groups, participants and registration
    // are given a reference to it.
    m_start_list = new StartList(this, services, stack, start_list_widgets(pages.participants), m_chosen, printer,
                                 threadpool, *m_reads);
    m_age_groups = new AgeGroups(this, services, stack, age_group_widgets(pages.participants), m_chosen,
                                 *m_start_list, *m_reads);
    // Stands after both topics it uses. Moved above m_age_groups it would dereference a pointer
    // that is still null.
    m_participants = new Participants(this, services, stack, participants_widgets(pages), m_chosen, *m_age_groups,
                                      *m_start_list, *m_reads);
    // Takes the participants topic, so it can only follow it; its few widgets are put together in
    // place instead of by a helper.
    m_events = new EventsAndRaces(this, services,
                                  {.pageVeranstaltungen = events.pageVeranstaltungen,
                                   .tableViewWkvVeranstaltungen = events.tableViewWkvVeranstaltungen,
                                   .tableViewWkvWettkaempfe = events.tableViewWkvWettkaempfe,
                                   .pushButtonWkvTeilnehmerAkStartliste = events.pushButtonWkvTeilnehmerAkStartliste},
                                  *m_participants);
    // One signal is connected to another, so listeners outside need to know only the controller
    // and not the topic.
    connect(m_events, &EventsAndRaces::events_submitted, this, &WkvController::events_submitted);
    // Both imports share m_workers with the points lists. This one is given the participants, the
    // next one the events.
    m_participant_import = new ParticipantImport(this, services, stack, m_chosen, *m_workers, *m_participants);
    m_mdb_import = new MdbImport(this, services, stack, *events.tableViewWkvVeranstaltungen, *m_workers, *m_events);
    // Uses four other topics and so comes after all of them. It gets the thread pool itself, not
    // m_workers.
    m_registration = new Registration(this, services, stack, m_chosen, *m_events, *m_participants, *m_age_groups,
                                      *m_start_list, threadpool);
    // Depends on no other topic, only on m_chosen and m_workers, so its place among the last ones
    // is not binding.
    m_points_lists = new PointsLists(this, services, stack,
                                     {.comboBoxWkvDSVPunktelisten = points_lists.comboBoxWkvDSVPunktelisten,
                                      .lineEditWkvPunktelistenSuche = points_lists.lineEditWkvPunktelistenSuche,
                                      .tableViewWkvDSVPunktelisten = points_lists.tableViewWkvDSVPunktelisten},
                                     m_chosen, *m_workers);
    // Gets no thread pool, since its request runs on the pool that comes with the portal client in
    // the services. The participants are passed so their table can be shown anew after an import.
    m_swlt_import = new SwltImport(this, services, m_chosen, *m_participants);
}
