// The rows of the timing group: the device page, its tabs, the start queue and the keys of the
// Zeitnahme tab.

#include "mainwindow/quistor/quistor_controller.h"
#include "ui/ui_actions.h"

#include <QAbstractItemView>
#include <QTabWidget>
#include <QTableView>

// Widgets are named by text here, so a misspelt name still compiles. The text after it repeats the
// name of the called method, while the lambda decides what really runs; keep the two in step.
void assign_quistor_actions(ActionTable &table, QuistorController &quistor)
{
    // The lambdas run long after this function returns and reach the controller itself through
    // this reference, so it must outlive the connections.
    QuistorController &q = quistor;
    table.menu_action("actionQuistor", "quistor_system_show", [&q] { q.quistor_system_show(); });
    table.button("pushButtonStartseiteZeitnahme", "quistor_system_show", [&q] { q.quistor_system_show(); });
    // tabBarClicked fires on clicks, also on the tab already open, and not when code switches
    // tabs. Its index is -1 when the click hits no tab.
    table.connect<QTabWidget>(ActionKind::TabBar, "tabWidgetQuistor", &QTabWidget::tabBarClicked,
                              "quistor_tab_click_handler", [&q](int index) { q.quistor_tab_click_handler(index); });

    table.button("pushButtonQuistorQueueNext", "quistor_timing_queue_add_next", [&q] { q.quistor_timing_queue_add_next(); });
    table.button("pushButtonQuistorQueueSelected", "quistor_timing_queue_add_selected",
                 [&q] { q.quistor_timing_queue_add_selected(); });
    table.button("pushButtonQuistorQueueAddOther", "quistor_timing_queue_add_manual",
                 [&q] { q.quistor_timing_queue_add_manual(); });
    table.button("pushButtonQuistorFetchResults", "quistor_timing_fetch_raw_results_async",
                 [&q] { q.quistor_timing_fetch_raw_results_async(true); });
    table.button("pushButtonQuistorResendEvents", "quistor_timing_resend_events",
                 [&q] { q.quistor_timing_resend_events(); });
    // Qt sends this signal only while the view's policy is Qt::CustomContextMenu, and for a scroll
    // area the position counts from the viewport.
    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewQuistorStartliste",
                              &QWidget::customContextMenuRequested, "quistor_timing_startlist_context_menu",
                              [&q](const QPoint &position) { q.quistor_timing_startlist_context_menu(position); });
    // activated follows the platform: a double click, a single click or the Enter key may cause
    // it.
    table.connect<QTableView>(ActionKind::Activation, "tableViewQuistorPending", &QAbstractItemView::activated,
                              "quistor_timing_queue_change_name",
                              [&q](const QModelIndex &index) { q.quistor_timing_queue_change_name(index); });

    // Same call as pushButtonQuistorQueueNext, so a change to one belongs in both.
    table.shortcut("#", "tabQuistorZeitnahme", "quistor_timing_queue_add_next", [&q] { q.quistor_timing_queue_add_next(); });
    table.shortcut("Space", "tabQuistorZeitnahme", "quistor_timing_manual_stop", [&q] { q.quistor_timing_manual_stop(); });
    table.shortcut("Shift+Space", "tabQuistorZeitnahme", "quistor_timing_manual_start",
                   [&q] { q.quistor_timing_manual_start(); });
    // The mock pair calls methods of its own, separate from the manual stop and start above.
    table.shortcut("Ctrl+S", "tabQuistorZeitnahme", "quistor_timing_mock_start", [&q] { q.quistor_timing_mock_start(); });
    table.shortcut("Ctrl+F", "tabQuistorZeitnahme", "quistor_timing_mock_stop", [&q] { q.quistor_timing_mock_stop(); });
}
