#pragma once
// The timing group: the device page with its system tab, heat selection, timing results, start
// queue and runners on course, the intake of device events, the status bar's device state, the
// device's backups and the live-timing tabs. Built like the administration group (see
// admin_controller.h).
//
// The group owns the device clients: the HTTP client, shared with the workers on the device pool,
// and the websocket, whose frames reach `quistor_message_received` before the status bar notes
// the activity.

#include "mainwindow/window_services.h"
#include "timing/station_flags.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class KovraSqlTableModel;
class KovraWebsockets;
class QModelIndex;
class QPoint;
class QStatusBar;
class QTableView;
class QThreadPool;
class QTimer;
class QuistorWebservices;
class StatusbarHandler;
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
    // Creates the device clients, the status bar and the group's timers; starts the heartbeat.
    QuistorController(QObject *parent, const WindowServices &services, const QuistorPages &pages,
                      const QuistorFrame &frame);
    ~QuistorController() override;

    const QuistorState &state() const { return m_state; }
    QuistorWebservices &quistor_webservices() const { return *m_quistor_webservices; }
    KovraWebsockets &websockets() const { return *m_websockets; }
    StatusbarHandler &statusbar_handler() const { return *m_statusbar; }

    // The first step of closing: the websocket is closed and its frames no longer reach the window.
    void quistor_websocket_shutdown();

    // Display names of the station codes ("0" Master, "1" Start, "128" Ziel, "2" to "64"
    // Zwischenzeit 1 to 6), built on each call so a language switch shows at once.
    static QHash<QString, QString> quistor_station_names();
    // The name of `station`, or of the connected station; "unbekannte Station" for any other code.
    QString quistor_station_name(const std::optional<QString> &station = std::nullopt) const;

    // The device page, opened on its System tab with the event box refilled.
    void quistor_system_show();
    void quistor_tab_click_handler(int index);

    // Heat selection.
    void quistor_ui_combobox_veranstaltungen_update();
    void quistor_ui_combobox_wettkaempfe_update();
    void quistor_ui_combobox_laeufe_update();
    void quistor_check_for_existing_times();
    void quistor_current_heat_changed();
    void quistor_ui_display_current_heat_info();
    void quistor_timing_results_update_timer();

    // The timing results table of the heat, newest first.
    void quistor_timing_results_display();

    // Event intake.
    void quistor_message_received(const QString &message);
    void quistor_timing_fetch_raw_results_async(bool show_confirmation = false);
    // False when the events could not be stored (the error box said why).
    bool quistor_timing_raw_results_save(const QVariant &result);
    void quistor_timing_fetch_queue_pending_and_status_async();
    void quistor_timing_manual_start();
    void quistor_timing_manual_stop();
    void quistor_timing_mock_start();
    void quistor_timing_mock_stop();
    void quistor_timing_resend_events();
    // "Befehl akzeptiert" for a device command's answer, with the restart note when asked for.
    void quistor_ui_display_messagebox_ok(const QVariant &result, const QVariantMap &result_args);

    // Start queue and runners on course.
    void quistor_timing_queue_pending_and_status_display(const QVariant &result);
    void quistor_timing_queue_pending_display(const QVariant &result);
    void quistor_timing_queue_status_display(const QVariant &result);
    void quistor_timing_queue_add_next();
    void quistor_timing_queue_add_selected();
    void quistor_timing_queue_add_manual();
    void quistor_timing_queue_change_name(const QModelIndex &index);
    void quistor_timing_queue_remove_async(int queue_index, const QString &short_name);
    void quistor_timing_queue_set_dnf_async(int timing_index, const QString &short_name);
    void quistor_timing_startlist_context_menu(const QPoint &position);
    void quistor_timing_not_at_start();
    void quistor_timing_queue_active_times_update();

signals:
    // A finish or intermediate of the heat was stored: the live-timing feeds send it.
    void timing_event_stored(const QVariantMap &record);
    // The first on-course answer after a start impulse: the live-timing feeds send the short
    // names of all runners on course.
    void runners_on_course_changed(const QStringList &short_names);
    // Another event or race was chosen, or the race box no longer shows the race being timed:
    // the own live timing of that race ends.
    void race_left();

private:
    using DeviceCall = std::function<QVariantMap(const QuistorWebservices &)>;
    using ResultSlot = std::function<void(const QVariant &result, const QVariantMap &result_args)>;
    // Runs `call` on the device pool; nothing while the window closes. The slots run in the GUI
    // thread and not at all once closing began; without `on_error` an error goes to the error box.
    void start_device_call(const char *name, DeviceCall call, ResultSlot on_result,
                           std::function<void(const QString &)> on_error = {}, const QVariantMap &result_args = {});
    QTimer *create_timer(const QString &name, const char *where, void (QuistorController::*slot)());
    KovraSqlTableModel *startlist_model() const;
    // The bib of the last selected start-list row; empty, after a warning, without one.
    QString selected_startlist_bib() const;
    // The starter ids of the start-list rows whose bib is one of `short_names`.
    QList<int> startlist_ids(const QStringList &short_names) const;
    // Asks before a bib that waits or started already is queued again; then queues it.
    void queue_add_checked(const QString &short_name);
    void queue_add(const QString &short_name, int index);
    void manual_time(const QString &type, const QString &message);
    void show_placeholder(QTableView *view) const;

    WindowServices m_services;
    QuistorPages m_pages;
    QuistorFrame m_frame;
    QuistorState m_state;
    // Shared with the workers that call it, so a late job never reads a freed client.
    std::shared_ptr<QuistorWebservices> m_quistor_webservices;
    KovraWebsockets *m_websockets = nullptr;
    StatusbarHandler *m_statusbar = nullptr;
};
