#pragma once
// The timing group: the device page, composed of one topic class per concern (the choice of the
// heat, the System tab and its device commands, the timing results, the start queue and runners
// on course, the intake of device events, corrections, the finish-stamp swap, the event-log
// backups and the live timings). The group owns the one heat being timed and hands each topic
// what it works with; topics reach each other only through these references.
//
// The group owns the device clients: the HTTP client, shared with the workers on the device pool,
// and the websocket, whose frames reach `quistor_message_received` before the status bar notes
// the activity.

#include "mainwindow/quistor/debug_box.h"
#include "mainwindow/window_services.h"
#include "timing/heat.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class AdminActions;
class Corrections;
class DeviceCalls;
class EventLogBackups;
class FinishSwap;
class HeatSelection;
class Intake;
class KovraWebsockets;
class LivetimingHandler;
class QButtonGroup;
class QStatusBar;
class QThreadPool;
class QTimer;
class StartQueue;
class StatusbarHandler;
class SystemTab;
class TimingResults;
class TimingStartList;
struct Ui_PageQuistor;

// The form pages of the group.
struct QuistorPages
{
    Ui_PageQuistor &quistor;
    // The radio buttons of the portal's time mode.
    QButtonGroup &swlt_typ_zeiten;
};

// The parts of the window frame the group works with.
struct QuistorFrame
{
    QStatusBar &status_bar;
    // The window's named timers; closing the window stops them.
    QHash<QString, QTimer *> &timers;
    // The application-wide pool and the one-thread device pool.
    QThreadPool &threadpool;
    QThreadPool &threadpool_quistor;
    // "start", "stop" or "intermediate".
    std::function<void(const QString &sound)> play_sound;
    // A link to one of the program's pages, such as "/wkv/startliste".
    std::function<void(const QString &link)> open_link;
    // The firmware version with the notice about the latest one.
    std::function<QString(const QString &version)> firmware_notice;
};

class QuistorController : public QObject
{
    Q_OBJECT

public:
    // Creates the device clients, the status bar and the group's timers; starts the heartbeat.
    QuistorController(QObject *parent, const WindowServices &services, const QuistorPages &pages,
                      const QuistorFrame &frame);
    ~QuistorController() override;

    // The heat being timed; set only from a complete choice on the device page, or restored.
    const Heat &heat() const { return m_heat.current(); }
    HeatSelection &heat_selection() const { return *m_heat_selection; }
    DebugBox &debug_box() { return m_debug; }
    TimingResults &results() const { return *m_results; }
    SystemTab &system() const { return *m_system; }
    AdminActions &admin_actions() const { return *m_admin_actions; }
    EventLogBackups &backups() const { return *m_backups; }
    Intake &intake() const { return *m_intake; }
    StartQueue &start_queue() const { return *m_queue; }
    Corrections &corrections() const { return *m_corrections; }
    FinishSwap &swap() const { return *m_swap; }
    // The device page's live timings (Velmor and the Startwerk portal).
    LivetimingHandler &livetiming() const { return *m_livetiming; }
    KovraWebsockets &websockets() const { return *m_websockets; }
    StatusbarHandler &statusbar_handler() const { return *m_statusbar; }

    // The device page, opened on its System tab with the event box refilled.
    void quistor_system_show();
    void quistor_tab_click_handler(int index);

private:
    WindowServices m_services;
    QuistorPages m_pages;
    QuistorFrame m_frame;
    HeatChoice m_heat;
    DeviceCalls *m_device = nullptr;
    DebugBox m_debug;
    TimingStartList *m_startlist = nullptr;
    TimingResults *m_results = nullptr;
    SystemTab *m_system = nullptr;
    AdminActions *m_admin_actions = nullptr;
    EventLogBackups *m_backups = nullptr;
    Intake *m_intake = nullptr;
    StartQueue *m_queue = nullptr;
    HeatSelection *m_heat_selection = nullptr;
    FinishSwap *m_swap = nullptr;
    Corrections *m_corrections = nullptr;
    LivetimingHandler *m_livetiming = nullptr;
    KovraWebsockets *m_websockets = nullptr;
    StatusbarHandler *m_statusbar = nullptr;
};
