#pragma once
// The permanent labels of the status bar and their updates: the heat being timed, the device
// websocket with the heartbeat that keeps the connection alive (and, above all, whether the
// device's times are stored), the device's synchronisation, the WLAN, the worker threads, the
// window size, the clock and the device battery. GUI thread only.

#include "ui/shell/windowseams.h"
#include "ui/wirelesslan.h"

#include <QAbstractSocket>
#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class KovraConfig;
class KovraWebsockets;
class QLabel;
class QStatusBar;
class QThreadPool;
class QTimer;

// What the handler works with; all of it outlives the handler.
struct StatusbarServices
{
    QStatusBar &status_bar;
    const KovraConfig &config;
    WindowSeams &seams;
    // The window's named timers; closing the window stops them.
    QHash<QString, QTimer *> &timers;
    // The application-wide pool, whose threads the thread label counts.
    QThreadPool &threadpool;
    KovraWebsockets &websockets;
    std::function<bool()> closing;
    // The display name of the station the program is connected to.
    std::function<QString()> station_name;
};

class StatusbarHandler : public QObject
{
    Q_OBJECT

public:
    // Builds the labels and starts the WLAN, thread and clock timers.
    StatusbarHandler(const StatusbarServices &services, QObject *parent);

    void statusbar_update_date_time();
    // Starts the WLAN probe; the label changes when it answers.
    void statusbar_update_wlan();
    // Without a state (the heartbeat timer): the socket's own state and a heartbeat step; with one
    // (the socket's state change): that state, nothing sent.
    void statusbar_update_websocket_state(std::optional<QAbstractSocket::SocketState> state = std::nullopt);
    void statusbar_update_websocket_error(QAbstractSocket::SocketError error);
    void statusbar_update_websocket_received();
    // While set, the websocket label shows in red that the device's times are not stored, and why.
    void statusbar_update_storage(const std::optional<QString> &failure);
    // "Zeitnahme: " and the heat being timed, or that none is chosen, with the heat of an earlier
    // day when one is given.
    void statusbar_update_heat(const QString &heat, const QString &earlier = QString());
    void statusbar_update_threads();
    void statusbar_update_size_label(QSize size);
    void statusbar_update_battery_warning(int level);

    QLabel *const statusbar_heat_widget;
    QLabel *const statusbar_livetiming_widget;
    QLabel *const statusbar_websocket_widget;
    QLabel *const statusbar_sync_widget;
    QLabel *const statusbar_wlan_widget;
    QLabel *const statusbar_threads_widget;
    QLabel *const statusbar_size_widget;
    QLabel *const statusbar_date_time_widget;
    QLabel *const statusbar_battery_widget;

    // Below this many seconds since the last frame or pong the connection counts as active.
    static constexpr double active_seconds = 10.0;

signals:
    // The heartbeat found the socket connected and active: the device can be asked for its state.
    void device_active();

private:
    void start_named_timer(const QString &name, int interval_ms, void (StatusbarHandler::*slot)());
    // Seconds since the newer of the last frame and the last pong; 999 while neither came.
    double activity_age() const;
    void show_websocket(const QString &text, const QString &style);

    StatusbarServices m_services;
    // The websocket label's width for every state of the link; only longer texts widen it.
    int m_websocket_width = 0;
    bool m_wlan_probe_running = false;
    std::optional<QString> m_storage_failure;
    WlanProbeLog m_wlan_probe_log;
};
