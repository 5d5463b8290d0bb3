/*
 * Builds the timing group of the device page: the constructor creates one object per topic, passes
 * each the widgets and neighbours it works with, and connects their signals. Creation follows
 * dependency, because a topic takes references to objects that must already exist; where two need
 * each other, the way back is a signal or a callback that looks up the member when called. Device
 * messages go from the websocket to the intake, whose signals carry news on to the start queue and
 * the live timings. The two methods at the end refresh the page and its tabs when they are opened.
 */
#include "mainwindow/quistor/quistor_controller.h"

#include "mainwindow/quistor/admin_actions.h"
#include "mainwindow/quistor/event_log_backups.h"
#include "mainwindow/quistor/corrections.h"
#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/heat_selection.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/livetiming_handler.h"
#include "mainwindow/quistor/startwerk_livetiming.h"
#include "mainwindow/quistor/quistor_page.h"
#include "mainwindow/quistor/start_queue.h"
#include "mainwindow/quistor/timing_results.h"
#include "mainwindow/quistor/finish_swap.h"
#include "mainwindow/quistor/system_tab.h"
#include "mainwindow/quistor/timing_start_list.h"
#include "mainwindow/quistor/velmor_livetiming.h"
#include "timing/websockets.h"
#include "ui/form/page_quistor.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"
#include "ui/statusbar.h"

#include <QDebug>
#include <QTimer>
#include <QWebSocket>

namespace {

// Each topic's part of the form; see quistor_widgets.h.
SystemTabWidgets system_tab_widgets(const Ui_PageQuistor &f)
{
    // Designated initialisers must stand in the order in which `SystemTabWidgets` declares its
    // fields. A field left out of this list still compiles and gives the topic a null pointer, so
    // a widget added to the struct has to be added here too.
    return {
        .aktuelleStationLineEdit = f.aktuelleStationLineEdit,
        .akkuLadezustandLineEdit = f.akkuLadezustandLineEdit,
        .kanalLineEdit = f.kanalLineEdit,
        .uptimeLineEdit = f.uptimeLineEdit,
        .systemSeriennummerLineEdit = f.systemSeriennummerLineEdit,
        .systemDatumUhrzeitLineEdit = f.systemDatumUhrzeitLineEdit,
        .firmwareVersionLineEdit = f.firmwareVersionLineEdit,
        .nextIndexIDXLineEdit = f.nextIndexIDXLineEdit,
        .audioSignalLineEdit = f.audioSignalLineEdit,
        .letzteAktualisierungLineEdit = f.letzteAktualisierungLineEdit,
        .lineEditWindowMin = f.lineEditWindowMin,
        .lineEditWindowMax = f.lineEditWindowMax,
        .systemSyncStartLabel = f.systemSyncStartLabel,
        .systemSyncZielLabel = f.systemSyncZielLabel,
        .systemSyncZz1Label = f.systemSyncZz1Label,
        .systemSyncZz2Label = f.systemSyncZz2Label,
        .systemSignalstaerkeStartLabel = f.systemSignalstaerkeStartLabel,
        .systemSignalstaerkeZielLabel = f.systemSignalstaerkeZielLabel,
        .systemSignalstaerkeZz1Label = f.systemSignalstaerkeZz1Label,
        .systemSignalstaerkeZz2Label = f.systemSignalstaerkeZz2Label,
        .systemSignalstaerkeWidget = f.systemSignalstaerkeWidget,
        .systemSignalstaerkeZzWidget = f.systemSignalstaerkeZzWidget,
        .widgetTabSystemButtons = f.widgetTabSystemButtons,
        .pushButtonQuistorWlanPassword = f.pushButtonQuistorWlanPassword,
        .pushButtonQuistorAudio = f.pushButtonQuistorAudio,
        .pushButtonQuistorReset = f.pushButtonQuistorReset,
        .pushButtonQuistorFullReset = f.pushButtonQuistorFullReset,
        .pushButtonQuistorKanal = f.pushButtonQuistorKanal,
        .pushButtonQuistorReconnectWebsocket = f.pushButtonQuistorReconnectWebsocket,
        .pushButtonQuistorSync = f.pushButtonQuistorSync,
        .pushButtonQuistorStations = f.pushButtonQuistorStations,
        .pushButtonQuistorSetClock = f.pushButtonQuistorSetClock
    };
}

// Copies pointers, not widgets, so the topic and the form work on the same boxes.
HeatSelectionWidgets heat_selection_widgets(const Ui_PageQuistor &f)
{
    return {
        .comboBoxQuistorVeranstaltung = f.comboBoxQuistorVeranstaltung,
        .comboBoxQuistorWettkampf = f.comboBoxQuistorWettkampf,
        .comboBoxQuistorDurchgang = f.comboBoxQuistorDurchgang,
        .labelQuistorCurrentHeatInfo = f.labelQuistorCurrentHeatInfo
    };
}

// The start list is absent here because the queue does not own it; the constructor passes that
// view as an argument of its own.
StartQueueWidgets start_queue_widgets(const Ui_PageQuistor &f)
{
    return {
        .tableViewQuistorPending = f.tableViewQuistorPending,
        .tableViewQuistorActive = f.tableViewQuistorActive
    };
}

// Takes the whole `QuistorPages`, since the button group is handed over beside the form and is not
// a member of it.
StartwerkWidgets startwerk_widgets(const QuistorPages &pages)
{
    // `swlt_typ_zeiten` is a reference, so its address is that of the group itself and stays valid
    // after `pages` is gone.
    return {
        .swltBewerbsnummerLineEdit = pages.quistor.swltBewerbsnummerLineEdit,
        .swltPasswortLineEdit = pages.quistor.swltPasswortLineEdit,
        .comboBoxSwltRennen = pages.quistor.comboBoxSwltRennen,
        .typ_zeiten = &pages.swlt_typ_zeiten,
        .radioButtonSwltTypZeitenBest = pages.quistor.radioButtonSwltTypZeitenBest,
        .spinBoxSwltDurchgaenge = pages.quistor.spinBoxSwltDurchgaenge,
        .comboBoxSwltGruppierung = pages.quistor.comboBoxSwltGruppierung,
        .swltInfotextLineEdit = pages.quistor.swltInfotextLineEdit,
        .checkBoxSwltLogin = pages.quistor.checkBoxSwltLogin,
        .checkBoxSwltConfig = pages.quistor.checkBoxSwltConfig,
        .checkBoxSwltClasses = pages.quistor.checkBoxSwltClasses,
        .checkBoxSwltParticipants = pages.quistor.checkBoxSwltParticipants,
        .checkBoxSwltStartlist = pages.quistor.checkBoxSwltStartlist,
        .labelSwltStatus = pages.quistor.labelSwltStatus,
        .plainTextEditSwltResponse = pages.quistor.plainTextEditSwltResponse,
        .plainTextEditSwltLetzteAntwort = pages.quistor.plainTextEditSwltLetzteAntwort
    };
}

VelmorWidgets velmor_widgets(const Ui_PageQuistor &f)
{
    return {
        .labelVltStatus = f.labelVltStatus,
        .lineEditVltInfotext = f.lineEditVltInfotext
    };
}

} // namespace

// `m_pages` and `m_frame` are copies, but they hold references, so the form, the timer map and
// both pools must outlive the controller.
QuistorController::QuistorController(QObject *parent, const WindowServices &services, const QuistorPages &pages,
                                     const QuistorFrame &frame)
    : QObject(parent),
      m_services(services),
      m_pages(pages),
      m_frame(frame),
      m_heat(services.config, services.seams.clock),
      m_device(new DeviceCalls(this, services.config, services.seams.clock, frame.threadpool_quistor, services.boxes,
                               services.closing)),
      m_debug(*pages.quistor.plainTextEditQuistorSystem, services.seams.clock),
      m_websockets(new KovraWebsockets(services.config, services.seams.clock, this))
{
    // Each topic gets its own part of the page; the group's dialogs open over the page stack.
    const Ui_PageQuistor &form = m_pages.quistor;
    // Dereferenced at once, so the page must already sit in the page stack when the controller is
    // created.
    QWidget &dialog_parent = *form.pageQuistor->parentWidget();
    // From here on the order of creation matters: the topic members start as null, and each
    // `*m_...` argument below needs its object to exist. The results, for example, take the start
    // list by reference and so come second.
    m_startlist = new TimingStartList(this, m_services, *form.tableViewQuistorStartliste, heat());
    m_results = new TimingResults(this, m_services, *form.tableViewQuistorErgebnisse, heat(), *m_startlist);
    // The station name comes through a callback because `m_system` is still null here. It must not
    // be called before the System tab is assigned below.
    m_statusbar = new StatusbarHandler({m_frame.status_bar, m_services.config, m_services.seams, m_frame.timers,
                                        m_frame.threadpool, *m_websockets, m_services.closing,
                                        [this] { return m_system->quistor_station_name(); }},
                                       this);
    // Takes the finished status bar by reference, which closes the circle opened by the callback
    // above.
    m_system = new SystemTab(this, m_services, system_tab_widgets(form), *m_device, m_debug, *m_statusbar,
                             m_frame.timers, m_frame.firmware_notice);
    m_admin_actions = new AdminActions(this, m_services, dialog_parent, *m_device, m_system->device(), *m_websockets);
    // The clock offset is handed over as a function, not as a number, so each call reads what the
    // System tab holds at that moment. A value copied here would stay at its state during
    // construction.
    m_intake = new Intake(this, m_services, heat(), *m_device, m_debug, *m_results, *m_websockets,
                          {m_frame.status_bar, *m_statusbar, m_frame.timers, m_frame.play_sound,
                           [this] { return m_system->device().device_clock.offset_ms(); }});
    m_backups = new EventLogBackups(this, m_services, dialog_parent, heat(), *m_device, *m_system, *m_intake,
                                    *m_results);
    m_queue = new StartQueue(this, m_services, start_queue_widgets(form), *form.tableViewQuistorStartliste, heat(),
                             *m_device, m_debug, *m_intake, *m_results, *m_startlist, m_frame.timers);
    // The queue already holds a reference to the intake, so the intake reports back by signal, and
    // each announced impulse makes the queue fetch its pending entries and status again. With
    // `m_queue` as context, Qt drops the connection when the queue is destroyed.
    connect(m_intake, &Intake::impulse_taken, m_queue, guarded("quistor_timing_fetch_queue_pending_and_status_async", [this] {
                m_queue->quistor_timing_fetch_queue_pending_and_status_async();
            }));
    // Receives `m_heat` itself and can change the choice; the other topics that need the heat get
    // the const reference from `heat()` and can only read it.
    m_heat_selection = new HeatSelection(this, m_services, heat_selection_widgets(form), m_heat, *m_device, *m_intake,
                                         *m_statusbar, *m_system, *m_startlist, *m_results, m_frame.open_link);
    // Must come before the corrections, which take the swap by reference.
    m_swap = new FinishSwap(this, m_services, dialog_parent, heat(), *m_device, *m_intake, *m_results, m_debug,
                            m_frame.status_bar);
    m_corrections = new Corrections(this, m_services, *form.tableViewQuistorErgebnisse, heat(), *m_device, *m_intake,
                                    *m_queue, *m_swap, *m_results);
    // The last argument asks the start list for the starters coloured "AdS" on each call, so the
    // live timings see the colours of that moment.
    m_livetiming = new LivetimingHandler(
        this, m_services,
        {startwerk_widgets(m_pages), velmor_widgets(form), *form.comboBoxQuistorVeranstaltung,
         *m_statusbar->statusbar_livetiming_widget},
        {m_services.webservices(), m_frame.threadpool, m_services.swlt.client, *m_services.swlt.pool}, heat(),
        [this] { return m_startlist->coloured_ids(QStringLiteral("AdS")); });
    // Every stored time and every start reaches both live timings.
    connect(m_intake, &Intake::timing_event_stored, m_livetiming,
            guarded("livetiming_event_stored",
                    [this](const QVariantMap &record) { m_livetiming->livetiming_event_stored(record); }));
    connect(m_queue, &StartQueue::runners_on_course_changed, m_livetiming,
            guarded("livetiming_runners_on_course",
                    [this](const QStringList &names) { m_livetiming->livetiming_runners_on_course(names); }));
    // Leaving a race drops only the Velmor connection; the Startwerk portal is not touched by this
    // signal.
    connect(m_heat_selection, &HeatSelection::race_left, m_livetiming,
            guarded("vlt_disconnect_if_connected", [this] { m_livetiming->velmor().vlt_disconnect_if_connected(); }));
    // Starts the same poll as `quistor_system_show`, so polling can begin without the page having
    // been opened.
    connect(m_statusbar, &StatusbarHandler::device_active, this, guarded("quistor_system_poll_start", [this] {
                m_system->quistor_system_poll_start();
            }));

    // The connections below belong to this one socket object. If `websocket_client` were ever
    // replaced by a new socket, they would have to be made again.
    QWebSocket &client = *m_websockets->websocket_client;
    connect(&client, &QWebSocket::stateChanged, m_statusbar,
            guarded("statusbar_update_websocket_state", [this](QAbstractSocket::SocketState state) {
                m_statusbar->statusbar_update_websocket_state(state);
            }));
    connect(m_websockets, &KovraWebsockets::link_notice, this,
            guarded("quistor_link_notice", [this](const QString &line) { m_debug.debug_line(line); }));
    // Impulses sent while the link was down are only on the device.
    connect(&client, &QWebSocket::connected, this,
            guarded("quistor_timing_fetch_missing", [this] { m_intake->quistor_timing_fetch_missing(); }));
    // `QWebSocket::error` names both a getter and a signal, so `qOverload` is needed to pick the
    // signal by its parameter.
    connect(&client, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), m_statusbar,
            guarded("statusbar_update_websocket_error", [this](QAbstractSocket::SocketError error) {
                m_statusbar->statusbar_update_websocket_error(error);
            }));
    // A pong carries no message but shows that the link is alive, so it is noted just like a
    // received message.
    connect(&client, &QWebSocket::pong, m_statusbar,
            guarded("statusbar_update_websocket_received", [this] { m_statusbar->statusbar_update_websocket_received(); }));
    // The intake first, so the status bar notes a message only after it was handled.
    connect(m_websockets, &KovraWebsockets::message_received, m_intake,
            guarded("quistor_message_received",
                    [this](const QString &message) { m_intake->quistor_message_received(message); }));
    // Qt runs directly connected slots of one signal in the order of their connection, so this
    // connect has to stay below the one for the intake.
    connect(m_websockets, &KovraWebsockets::message_received, m_statusbar,
            guarded("statusbar_update_websocket_received", [this] { m_statusbar->statusbar_update_websocket_received(); }));

    QTimer *heartbeat = new QTimer(this);
    // Inserting under a name already in the map would replace that entry, and the earlier timer
    // could no longer be reached through it, so names must be unique in the window.
    m_frame.timers.insert(QStringLiteral("websocket_status_update"), heartbeat);
    connect(heartbeat, &QTimer::timeout, m_statusbar, guarded("statusbar_update_websocket_state", [this] {
                // Checked on each tick, because a timeout can still arrive while the window is
                // closing.
                if (!m_services.closing())
                    m_statusbar->statusbar_update_websocket_state();
            }));
    // Started last; ticks come from the event loop, so the first one finds every topic created and
    // connected.
    m_services.seams.start_timer(*heartbeat, 2003);
}

// Objects whose QObject parent is this controller are deleted in the base destructor, after
// members such as `m_heat` and `m_debug` are gone. Their destructors must therefore not use
// references to these members.
QuistorController::~QuistorController() = default;

void QuistorController::quistor_system_show()
{
    Ui_PageQuistor &f = m_pages.quistor;
    m_services.show_page(Page::Quistor);
    // Looks the tab up by its widget, so this line keeps working if the tabs are reordered.
    f.tabWidgetQuistor->setCurrentIndex(f.tabWidgetQuistor->indexOf(f.tabQuistorSystem));
    m_system->quistor_system_poll_start();
    // The heat is preselected before the event box is refilled; keep this order when adding steps.
    m_heat_selection->quistor_preselect_heat();
    m_heat_selection->quistor_ui_combobox_veranstaltungen_update();
    // The buttons line up with their fields once the page has its final layout.
    QTimer::singleShot(0, this, guarded("platform_adjustments", [this] { m_system->platform_adjustments(); }));
}

// `index` is the position in the tab widget. Positions other than 1 and 2, such as 0, need no
// refresh here. Unlike the lookup in `quistor_system_show`, these numbers must be adapted when
// tabs are moved or inserted.
void QuistorController::quistor_tab_click_handler(int index)
{
    Ui_PageQuistor &f = m_pages.quistor;
    if (index == 1) {
        m_heat_selection->quistor_ui_display_current_heat_info();
        m_results->quistor_timing_results_display();
        // Gives the start list the keyboard focus, so keys go to it without a click first.
        f.tableViewQuistorStartliste->setFocus();
        m_queue->quistor_timing_results_update_timer();
    } else if (index == 2) {
        m_livetiming->startwerk().swlt_tab_show();
    }
}
