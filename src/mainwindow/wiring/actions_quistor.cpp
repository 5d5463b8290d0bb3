// The rows of the timing group: the device page, its tabs, the start queue and the keys of the
// Zeitnahme tab.

#include "mainwindow/quistor/admin_actions.h"
#include "mainwindow/quistor/event_log_backups.h"
#include "mainwindow/quistor/corrections.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/livetiming_handler.h"
#include "mainwindow/quistor/start_queue.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "mainwindow/quistor/system_tab.h"
#include "mainwindow/quistor/velmor_livetiming.h"
#include "mainwindow/wiring/actions.h"

#include <QAbstractItemView>
#include <QTabWidget>
#include <QTableView>

namespace {

// A button whose slot is a method of `Topic` without arguments.
template <typename Topic>
struct Button
{
    const char *name;
    // The name that is recorded and that the slot runs under. It is not derived from the member
    // pointer next to it, so renaming a method means changing both.
    const char *method;
    // Only methods that take nothing and return void fit this type. A slot that needs a fixed
    // argument, such as the fetch with true, has to be wired with its own lambda.
    void (Topic::*slot)();
};

// Wires a list of buttons to methods of one object. The topic is kept by reference and must
// outlive the connections, while the list may be a temporary.
template <typename Topic>
void buttons(ActionTable &table, Topic &topic, const QList<Button<Topic>> &rows)
{
    // The member pointer is copied into the slot because the row ends with the call. A click on
    // pushButtonQuistorSync then runs quistor_system_sync_clock_async on the admin object.
    for (const Button<Topic> &row : rows)
        table.button(row.name, row.method, [&topic, slot = row.slot] { (topic.*slot)(); });
}

} // namespace

void assign_quistor_actions(ActionTable &table, QuistorController &quistor)
{
    QuistorController &q = quistor;
    // Both widgets are looked up before the first row, so if either is missing the function throws
    // with none of its rows wired.
    const auto *tabs = table.widget<QTabWidget>("tabWidgetQuistor");
    const auto *velmor_tab = table.widget<QWidget>("tabVelmorLivetiming");
    table.menu_action("actionQuistor", "quistor_system_show", [&q] { q.quistor_system_show(); });
    table.button("pushButtonStartseiteZeitnahme", "quistor_system_show", [&q] { q.quistor_system_show(); });
    // The Velmor tab's status line belongs to the Velmor live timing, so the click on that tab ends there.
    VelmorLivetiming &vlt = q.livetiming().velmor();
    // tabBarClicked fires on every click on the bar, also on the tab that is already open, and not
    // when code switches tabs.
    table.connect<QTabWidget>(ActionKind::TabBar, "tabWidgetQuistor", &QTabWidget::tabBarClicked,
                              "quistor_tab_click_handler", [&q, &vlt, tabs, velmor_tab](int index) {
                                  // The general handler runs first. If it throws, the Velmor step
                                  // is skipped, because the error is caught around the whole slot.
                                  q.quistor_tab_click_handler(index);
                                  // Compares the page and not a fixed index, so moving the tab in
                                  // the form needs no change here. A click beside the tabs gives
                                  // index -1, for which widget() returns null and the test fails.
                                  if (tabs->widget(index) == velmor_tab)
                                      vlt.vlt_tab_show();
                              });

    // The queue is fetched once at wiring time, whereas the intake slots below ask the controller
    // for the intake on each use.
    StartQueue &queue = q.start_queue();
    table.button("pushButtonQuistorQueueNext", "quistor_timing_queue_add_next",
                 [&queue] { queue.quistor_timing_queue_add_next(); });
    table.button("pushButtonQuistorQueueSelected", "quistor_timing_queue_add_selected",
                 [&queue] { queue.quistor_timing_queue_add_selected(); });
    table.button("pushButtonQuistorQueueAddOther", "quistor_timing_queue_add_manual",
                 [&queue] { queue.quistor_timing_queue_add_manual(); });
    // The recorded "true" and the true in the call are separate and have to be kept equal by hand.
    table.button("pushButtonQuistorFetchResults", {"quistor_timing_fetch_raw_results_async", {"true"}},
                 [&q] { q.intake().quistor_timing_fetch_raw_results_async(true); });
    table.button("pushButtonQuistorResendEvents", "quistor_timing_resend_events",
                 [&q] { q.intake().quistor_timing_resend_events(); });
    // The position is in the coordinates of the table's viewport, as for the other context menu
    // rows.
    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewQuistorStartliste",
                              &QWidget::customContextMenuRequested, "quistor_timing_startlist_context_menu",
                              [&queue](const QPoint &position) { queue.quistor_timing_startlist_context_menu(position); });
    // What counts as activation, a double click, a single click or the Enter key, depends on the
    // platform and its style.
    table.connect<QTableView>(ActionKind::Activation, "tableViewQuistorPending", &QAbstractItemView::activated,
                              "quistor_timing_queue_change_name",
                              [&queue](const QModelIndex &index) { queue.quistor_timing_queue_change_name(index); });

    // The same command as the button pushButtonQuistorQueueNext, limited like the other keys here
    // to the focus inside the Zeitnahme tab. On another tab they do nothing.
    table.shortcut("#", "tabQuistorZeitnahme", "quistor_timing_queue_add_next",
                   [&queue] { queue.quistor_timing_queue_add_next(); });
    // Space stops and Shift+Space starts. Qt tries shortcuts before a key reaches the focused
    // widget, so in this tab Space triggers a stop instead of pressing a focused button.
    table.shortcut("Space", "tabQuistorZeitnahme", "quistor_timing_manual_stop", [&q] { q.intake().quistor_timing_manual_stop(); });
    table.shortcut("Shift+Space", "tabQuistorZeitnahme", "quistor_timing_manual_start",
                   [&q] { q.intake().quistor_timing_manual_start(); });
    // The mock pair uses keys of its own, apart from the manual start and stop, and calls separate
    // intake methods.
    table.shortcut("Ctrl+S", "tabQuistorZeitnahme", "quistor_timing_mock_start", [&q] { q.intake().quistor_timing_mock_start(); });
    table.shortcut("Ctrl+F", "tabQuistorZeitnahme", "quistor_timing_mock_stop", [&q] { q.intake().quistor_timing_mock_stop(); });
}

// Corrections, swap, the System tab's commands and the event-log backups.
void assign_quistor_corrections_and_system_actions(ActionTable &table, QuistorController &quistor)
{
    // Fetches the corrections, admin actions and backups from the controller at wiring time; the
    // system part is asked for only when F7 is pressed.
    Corrections &corrections = quistor.corrections();
    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewQuistorErgebnisse",
                              &QWidget::customContextMenuRequested, "quistor_timing_results_context_menu",
                              [&corrections](const QPoint &position) {
                                  corrections.quistor_timing_results_context_menu(position);
                              });
    // Both tables share one slot, which receives nothing but the index. The index knows its model,
    // and that is how a handler can tell the tables apart.
    for (const char *view : {"tableViewQuistorErgebnisse", "tableViewQuistorActive"})
        table.connect<QTableView>(ActionKind::Activation, view, &QAbstractItemView::activated,
                                  "quistor_timing_edit_name_for_tindex", [&corrections](const QModelIndex &index) {
                                      corrections.quistor_timing_edit_name_for_tindex(index);
                                  });

    AdminActions &admin = quistor.admin_actions();
    // Each entry holds the button, the recorded method name and the member pointer, in that order.
    // A new command without arguments needs just another entry.
    buttons<AdminActions>(
        table, admin,
        {{"pushButtonQuistorWlanPassword", "quistor_system_change_wlan_password_async",
          &AdminActions::quistor_system_change_wlan_password_async},
         {"pushButtonQuistorFullReset", "quistor_system_full_reset_async", &AdminActions::quistor_system_full_reset_async},
         {"pushButtonQuistorReconnectWebsocket", "quistor_system_reconnect_websocket",
          &AdminActions::quistor_system_reconnect_websocket},
         {"pushButtonQuistorSync", "quistor_system_sync_clock_async", &AdminActions::quistor_system_sync_clock_async},
         {"pushButtonQuistorSetClock", "quistor_system_set_clock_async", &AdminActions::quistor_system_set_clock_async},
         {"pushButtonQuistorAudio", "quistor_system_set_loudspeaker_async",
          &AdminActions::quistor_system_set_loudspeaker_async},
         {"pushButtonQuistorKanal", "quistor_system_set_channel_async", &AdminActions::quistor_system_set_channel_async},
         {"pushButtonQuistorStations", "quistor_system_manage_stations_async",
          &AdminActions::quistor_system_manage_stations_async},
         {"pushButtonQuistorChangeTimeWindow", "quistor_system_set_time_window",
          &AdminActions::quistor_system_set_time_window}});
    buttons<EventLogBackups>(
        table, quistor.backups(),
        {{"pushButtonQuistorFISExport", "quistor_download_qsr", &EventLogBackups::quistor_download_qsr},
         {"pushButtonQuistorAllEventsExport", "quistor_download_all_events",
          &EventLogBackups::quistor_download_all_events},
         {"pushButtonQuistorImport", "quistor_timing_import_timestamps",
          &EventLogBackups::quistor_timing_import_timestamps}});
    // The button named Reset runs the restart method; the full reset has its own button,
    // pushButtonQuistorFullReset, in the list above.
    table.button("pushButtonQuistorReset", "quistor_system_restart_async",
                 [&admin] { admin.quistor_system_restart_async(); });
    // Works in the System tab only. It does not clash with Ctrl+Shift+T of the frame, since Qt
    // matches the modifiers as well.
    table.shortcut("Ctrl+T", "tabQuistorSystem", "quistor_timing_set_concurrent_timers",
                   [&admin] { admin.quistor_timing_set_concurrent_timers(); });
    // Bound to the whole device page, so unlike Ctrl+T it works on each of its tabs.
    table.shortcut("F7", "pageQuistor", "quistor_get_runing_partition",
                   [&quistor] { quistor.system().quistor_get_runing_partition(); });
}
