#pragma once
// The System tab: the device's system answer polled every 10 s, its fields, icons and the status
// bar's synchronisation label, the clock set of an unset device clock, and the F7 debug query.
// What the answers tell of the device (its station, channel, loudspeaker and stations) is kept
// for the device commands.

#include "mainwindow/quistor/quistor_widgets.h"
#include "mainwindow/window_services.h"
#include "timing/device_clock.h"
#include "timing/station_flags.h"
#include "timing/system_answer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class DebugBox;
class DeviceCalls;
class QTimer;
class StatusbarHandler;

// What the group knows of the device from its latest system answers.
struct DeviceState
{
    // The station of the module the program is connected to; empty while unknown.
    QString current_station;
    // The radio channel: 1 until the device reports its own text.
    QString channel = QStringLiteral("1");
    // 1 on, 0 off.
    int loudspeaker = 1;
    // The registered intermediate stations.
    StationFlags stations;
    // The device's last valid date and time, and whether the box about its unset clock was shown.
    QuistorSystem::ClockMemory clock;
    // How far the device's clock is from the computer's.
    DeviceClock device_clock;
};

class SystemTab : public QObject
{
    Q_OBJECT

public:
    // `firmware_notice` gives the firmware version with the notice about the latest one.
    SystemTab(QObject *parent, const WindowServices &services, const SystemTabWidgets &widgets, DeviceCalls &device,
              DebugBox &debug, StatusbarHandler &statusbar, QHash<QString, QTimer *> &timers,
              std::function<QString(const QString &version)> firmware_notice);

    const DeviceState &device() const { return m_state; }
    // The device's next timing index as the tab shows it; empty before the first answer.
    QString next_index() const;

    // Display names of the station codes ("0" Master, "1" Start, "128" Ziel, "2" to "64"
    // Zwischenzeit 1 to 6), built on each call so a language switch shows at once.
    static QHash<QString, QString> quistor_station_names();
    // The name of `station`, or of the connected station; "unbekannte Station" for any other code.
    QString quistor_station_name(const std::optional<QString> &station = std::nullopt) const;

    // The poll of the system answer every 10 s, started once by the page or the heartbeat.
    void quistor_system_poll_start();
    void quistor_system_fetch_info_async();
    // An answer record of the device, or the fetch's error text.
    void quistor_system_display(const QVariant &result);
    // Stations and synchronisation are accepted only from the master module.
    void quistor_enable_master_only_buttons(bool enabled);
    // The buttons line up with their fields once the page has its final layout.
    void platform_adjustments();
    void quistor_get_runing_partition();
    static QString quistor_status_style(QuistorSystem::StatusStyle style);

private:
    // The device's clock against the computer's: a minute apart is told once, naming both times;
    // "Datum/Uhrzeit setzen" mends it after a question (it changes the stamps to come).
    void compare_clocks(const QVariantMap &answer);

    WindowServices m_services;
    const SystemTabWidgets m_widgets;
    DeviceCalls &m_device;
    DebugBox &m_debug;
    StatusbarHandler &m_statusbar;
    QHash<QString, QTimer *> &m_timers;
    std::function<QString(const QString &)> m_firmware_notice;
    DeviceState m_state;
};
