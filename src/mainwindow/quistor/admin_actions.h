#pragma once
// The System tab's commands to the device: WLAN password, deleting its timings, reconnecting the
// websocket, restart, re-synchronisation, loudspeaker, radio channel, intermediate modules, the
// finish time window and the number of concurrently running times. Each asks first where it
// says so; the device's answer shows in the confirmation box.

#include "mainwindow/window_services.h"

#include <QObject>
#include <QString>

class DeviceCalls;
class KovraWebsockets;
class QWidget;
struct DeviceState;

class AdminActions : public QObject
{
    Q_OBJECT

public:
    // `device` is what the System tab read of the device: the choices start from it.
    AdminActions(QObject *parent, const WindowServices &services, QWidget &dialog_parent, DeviceCalls &calls,
                 const DeviceState &device, KovraWebsockets &websockets);

    void quistor_system_change_wlan_password_async();
    void quistor_system_full_reset_async();
    void quistor_system_reconnect_websocket();
    void quistor_system_restart_async(bool force = false);
    void quistor_system_sync_clock_async();
    // The device takes the computer's date and time, after a question naming both.
    void quistor_system_set_clock_async();
    void quistor_system_set_loudspeaker_async();
    void quistor_system_set_channel_async();
    void quistor_system_manage_stations_async();
    void quistor_system_set_time_window();
    void quistor_timing_set_concurrent_timers();

private:
    bool quistor_confirm(const QString &title, const QString &text) const;

    WindowServices m_services;
    // The parent of its dialogs: the window's page stack.
    QWidget &m_dialog_parent;
    DeviceCalls &m_device;
    const DeviceState &m_state;
    KovraWebsockets &m_websockets;
};
