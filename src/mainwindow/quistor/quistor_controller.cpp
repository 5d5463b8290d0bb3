#include "mainwindow/quistor/quistor_controller.h"

#include "core/config.h"
#include "mainwindow/quistor/admin_actions.h"
#include "mainwindow/quistor/backups.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/queue.h"
#include "core/helper.h"
#include "core/ordered_json.h"
#include "core/q_worker.h"
#include "mainwindow/quistor/results.h"
#include "mainwindow/quistor/system.h"
#include "timing/quistor.h"
#include "timing/websockets.h"
#include "ui/form/page_quistor.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"
#include "ui/statusbar.h"

#include <QDebug>
#include <QTimer>
#include <QWebSocket>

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
    m_results = new TimingResults(this, m_services, m_pages.quistor, heat());
    m_statusbar = new StatusbarHandler({m_frame.status_bar, m_services.config, m_services.seams, m_frame.timers,
                                        m_frame.threadpool, *m_websockets, m_services.closing,
                                        [this] { return m_system->quistor_station_name(); }},
                                       this);
    m_system = new SystemTab(this, m_services, m_pages.quistor, *m_device, m_debug, *m_statusbar, m_frame.timers,
                             m_frame.firmware_notice);
    m_admin_actions = new AdminActions(this, m_services, m_pages.quistor, *m_device, m_system->device(), *m_websockets);
    m_backups = new EventLogBackups(this, m_services, m_pages.quistor, heat(), *m_device, *m_system, *m_results);
    m_intake = new Intake(this, m_services, heat(), *m_device, m_debug, *m_results, *m_websockets,
                          {m_frame.status_bar, *m_statusbar, m_frame.timers, m_frame.play_sound});
    connect(m_intake, &Intake::timing_event_stored, this, &QuistorController::timing_event_stored);
    m_queue = new StartQueue(this, m_services, m_pages.quistor, heat(), *m_device, m_debug, *m_intake, *m_results,
                             m_frame.timers);
    connect(m_intake, &Intake::impulse_taken, m_queue, guarded("quistor_timing_fetch_queue_pending_and_status_async", [this] {
                m_queue->quistor_timing_fetch_queue_pending_and_status_async();
            }));
    connect(m_queue, &StartQueue::runners_on_course_changed, this, &QuistorController::runners_on_course_changed);
    connect(m_statusbar, &StatusbarHandler::device_active, this, guarded("quistor_system_poll_start", [this] {
                m_system->quistor_system_poll_start();
            }));

    QWebSocket &client = *m_websockets->websocket_client;
    connect(&client, &QWebSocket::stateChanged, m_statusbar,
            guarded("statusbar_update_websocket_state", [this](QAbstractSocket::SocketState state) {
                m_statusbar->statusbar_update_websocket_state(state);
            }));
    // Impulses sent while the link was down are only on the device.
    connect(&client, &QWebSocket::connected, this,
            guarded("quistor_timing_fetch_missing", [this] { m_intake->quistor_timing_fetch_missing(); }));
    connect(&client, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), m_statusbar,
            guarded("statusbar_update_websocket_error", [this](QAbstractSocket::SocketError error) {
                m_statusbar->statusbar_update_websocket_error(error);
            }));
    connect(&client, &QWebSocket::pong, m_statusbar,
            guarded("statusbar_update_websocket_received", [this] { m_statusbar->statusbar_update_websocket_received(); }));
    // The intake first, so the status bar notes a message only after it was handled.
    connect(m_websockets, &KovraWebsockets::message_received, m_intake,
            guarded("quistor_message_received",
                    [this](const QString &message) { m_intake->quistor_message_received(message); }));
    connect(m_websockets, &KovraWebsockets::message_received, m_statusbar,
            guarded("statusbar_update_websocket_received", [this] { m_statusbar->statusbar_update_websocket_received(); }));

    QTimer *heartbeat = new QTimer(this);
    m_frame.timers.insert(QStringLiteral("websocket_status_update"), heartbeat);
    connect(heartbeat, &QTimer::timeout, m_statusbar, guarded("statusbar_update_websocket_state", [this] {
                if (!m_services.closing())
                    m_statusbar->statusbar_update_websocket_state();
            }));
    m_services.seams.start_timer(*heartbeat, 2003);

}

QuistorController::~QuistorController() = default;

