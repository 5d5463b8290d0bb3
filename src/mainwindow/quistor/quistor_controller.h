#pragma once
// The timing group: the device page with its system tab, heat selection, timing results, start
// queue and runners on course, the intake of device events, the status bar's device state, the
// device's backups and the live-timing tabs. Built like the administration group (see
// admin_controller.h).
//
// The group owns the device clients: the HTTP client, shared with the workers on the device pool,
// and the websocket, whose frames reach `quistor_message_received` before the status bar notes
// the activity.

#include "mainwindow/quistor/debug_box.h"
#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/page.h"
#include "mainwindow/window_services.h"
#include "timing/heat.h"
#include "timing/intake.h"
#include "timing/quistor_timestamps.h"
#include "timing/station_flags.h"
#include "timing/swap_runs.h"
#include "timing/system_answer.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class AdminActions;
class EventLogBackups;
class Intake;
class KovraSqlTableModel;
class QAbstractItemModel;
class StorageAlarm;
class SystemTab;
class TimingResults;
class KovraWebsockets;
class QModelIndex;
class QMenu;
class QPoint;
class QStatusBar;
class QTableView;
class QThreadPool;
class QTimer;
class QuistorWebservices;
class StartQueue;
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
    // "start", "stop" or "intermediate".
    std::function<void(const QString &sound)> play_sound;
    // A link to one of the program's pages, such as "/wkv/startliste".
    std::function<void(const QString &link)> open_link;
    // The firmware version with the notice about the latest one.
    std::function<QString(const QString &version)> firmware_notice;
};

// What the group knows of the device and the chosen heat.
struct QuistorState
{
    // The old-times advice waits for the device's events.
    bool advice_pending = false;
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
    // The heat being timed; set only from a complete choice on the device page, or restored.
    const Heat &heat() const { return m_heat.current(); }
    DebugBox &debug_box() { return m_debug; }
    TimingResults &results() const { return *m_results; }
    SystemTab &system() const { return *m_system; }
    AdminActions &admin_actions() const { return *m_admin_actions; }
    EventLogBackups &backups() const { return *m_backups; }
    Intake &intake() const { return *m_intake; }
    StartQueue &start_queue() const { return *m_queue; }
    KovraWebsockets &websockets() const { return *m_websockets; }
    StatusbarHandler &statusbar_handler() const { return *m_statusbar; }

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

    // The heat of the local configuration, once the database is open.
    void quistor_restore_heat();

    // Corrections on the results table (corrections.cpp).
    struct ResultsRow
    {
        // Empty for a time entered by hand.
        QString tindex;
        QString bib;
        // The shown state: "DQ", "NiZ", "✓" or empty.
        QString state;
        // The run time in hundredths; null without one.
        QVariant time;
    };
    // The menu for the current selection: only "Zeit manuell hinzufügen" unless exactly one row
    // of the times is selected.
    std::unique_ptr<QMenu> quistor_timing_results_menu();
    void quistor_timing_results_context_menu(const QPoint &position);
    void quistor_timing_mark_dq(bool undo = false);
    void quistor_timing_invalidate();
    void quistor_timing_edit_row();
    void quistor_timing_add_row();
    // A row of the results or on-course table; nothing for a hand time or the placeholder.
    void quistor_timing_edit_name_for_tindex(const QModelIndex &index);
    // True when the device renamed the attempt and the times follow.
    bool quistor_timing_name_for_tindex_edited(const QVariant &answer);

    // The finish-stamp swap (swap.cpp).
    void quistor_timing_fetch_neighbors_for_swap(const QString &index);
    void quistor_timing_swap(const QVariant &result, const QVariantMap &result_args);

signals:
    // A finish or intermediate of the heat was stored: the live-timing feeds send it.
    void timing_event_stored(const QVariantMap &record);
    // An on-course answer with a runner the live-timing feeds were not told of yet: they send
    // the short names of all runners on course.
    void runners_on_course_changed(const QStringList &short_names);
    // Another race is timed now: the own live timing of the race before ends.
    void race_left();

private:
    // Makes race and run the heat being timed (from a complete choice); the status bar follows.
    void choose_heat(int wettkampf_id, int lauf_nr);
    // The old-times advice, once the device's events are compared with the timing log.
    void quistor_advise_on_device_events(const QVariant &result);
    std::optional<ResultsRow> quistor_results_row(int row) const;
    QList<int> quistor_selected_results_rows() const;
    // The one selected row (with a bib when `needs_bib`), after the warnings for several or
    // for a row without bib.
    std::optional<ResultsRow> quistor_checked_row(bool needs_bib = true) const;
    // Runs a store change; its refusal shows in the error box; the table is refreshed.
    void quistor_store_correction(const std::function<void()> &change);
    QList<SwapResultRow> quistor_swap_result_rows() const;
    // The device confirmed the exchange: the heat's times follow it.
    void quistor_swap_finish_stamps_in_zeiten(const Heat &timed, const SwapRun &reference, const SwapRun &chosen);

    WindowServices m_services;
    QuistorPages m_pages;
    QuistorFrame m_frame;
    QuistorState m_state;
    HeatChoice m_heat;
    DeviceCalls *m_device = nullptr;
    DebugBox m_debug;
    TimingResults *m_results = nullptr;
    SystemTab *m_system = nullptr;
    AdminActions *m_admin_actions = nullptr;
    EventLogBackups *m_backups = nullptr;
    Intake *m_intake = nullptr;
    StartQueue *m_queue = nullptr;
    KovraWebsockets *m_websockets = nullptr;
    StatusbarHandler *m_statusbar = nullptr;
};
