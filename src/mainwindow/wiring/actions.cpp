/*
 * Records each wired command as a row and runs the wiring functions of the groups in a fixed
 * order, handing each the controller it takes from the main window.
 */
#include "mainwindow/wiring/actions.h"

#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/quistor_controller.h"

ActionTable::ActionTable(QObject &root, const MessageBoxes &boxes) : m_root(root), m_boxes(boxes) {}

void ActionTable::record(ActionKind kind, const QString &sender, const QMetaMethod &signal, const ActionTarget &target,
                         const QString &key)
{
    // The signal and method names are copied into strings, so a row holds no pointer into the
    // target it was made from.
    m_rows.append({kind, sender, QString::fromLatin1(signal.name()), QString::fromLatin1(target.method),
                   target.arguments, key});
}

void UiActions::assign_actions(MainWindow &main_window, ActionTable &table)
{
    assign_frame_actions(table, main_window);
    assign_admin_actions(table, main_window.admin(), main_window.tables());
    // Live timing also takes the wkv controller, which owns the participant import.
    assign_livetiming_actions(table, main_window.quistor().livetiming(), main_window.wkv());
    assign_quistor_actions(table, main_window.quistor());
    assign_quistor_corrections_and_system_actions(table, main_window.quistor());
    assign_wkv_actions(table, main_window.wkv());
    assign_ergebnisse_actions(table, main_window.ergebnisse());
    assign_urkunden_actions(table, main_window.urkunden());
}
