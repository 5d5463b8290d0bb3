#pragma once
// The timing group: the device page with its system tab, heat selection, timing results, start
// queue and runners on course, the intake of device events, the status bar's device state, the
// device's backups and the live-timing tabs. Built like the administration group (see
// admin_controller.h).

#include "mainwindow/window_services.h"
#include "timing/station_flags.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QStatusBar;
class QThreadPool;
class QTimer;
struct Ui_PageQuistor;

// The form pages of the group.
struct QuistorPages
{
    Ui_PageQuistor &quistor;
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
    // One entry about a device answer on top of the device's debug box.
    std::function<void(const QVariant &result, const QString &uri)> show_debug_info;
    // "start", "stop" or "intermediate".
    std::function<void(const QString &sound)> play_sound;
    // A link to one of the program's pages, such as "/wkv/startliste".
    std::function<void(const QString &link)> open_link;
};

// What the group knows of the device and the chosen heat.
struct QuistorState
{
    // The station of the module the program is connected to; empty while unknown.
    QString current_station;
    // The radio channel: 1 until the device reports its own text.
    QString channel = QStringLiteral("1");
    // 1 on, 0 off.
    int loudspeaker = 1;
    // The registered intermediate stations.
    StationFlags stations;
    // The device's date and time as it last reported them.
    std::optional<QString> last_system_date;
    bool system_date_warning_displayed = false;
    int next_free_queue_index = 0;
    // The heat chosen on the device page; 0 while none. Set only together, from a complete choice.
    int wettkampf_id = 0;
    int lauf_nr = 0;
    // The on-course poll has handled the latest start.
    bool runner_start_processed = true;
    // Line limit of the device's debug box.
    int debug_max_lines = 16;
    // The latest firmware version the version check reported.
    std::optional<QString> latest_version;
};

class QuistorController : public QObject
{
    Q_OBJECT

public:
    QuistorController(QObject *parent, const WindowServices &services, const QuistorPages &pages,
                      const QuistorFrame &frame);

    const QuistorState &state() const { return m_state; }

private:
    WindowServices m_services;
    QuistorPages m_pages;
    QuistorFrame m_frame;
    QuistorState m_state;
};
