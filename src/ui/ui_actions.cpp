/*
 * Connects the main window's menu entries, keys and link labels to methods of the window.
 * assign_actions runs one function per group and ends with the administration group, a free
 * function from another header. The rows use wire for signals and shortcut for keys; both throw on
 * a null widget, which leaves the groups still to come unconnected.
 */
#include "ui/ui_actions.h"

#include "ui/form/mainwindow_form.h"
#include "ui/palettes.h"
#include "ui/ui_actions_database.h"
#include "ui/ui_actions_wiring.h"

using namespace ui_actions_detail;

// Meant to run once per window: a second run would add a second connection to each signal, and two
// equal shortcuts make Qt report the key as ambiguous instead of activating it.
void UiActions::assign_actions(MainWindow &main_window)
{
    assign_menu_actions(main_window);
    assign_pushbutton_actions(main_window);
    assign_keyboard_shortcut_actions(main_window);
    assign_context_menu_actions(main_window);
    assign_doubleclick_actions(main_window);
    assign_line_edit_actions(main_window);
    assign_link_actions(main_window);
    assign_combo_box_actions(main_window);
    assign_tab_actions(main_window);
    assign_radio_actions(main_window);
    assign_admin_actions(main_window);
}

void UiActions::assign_menu_actions(MainWindow &w)
{
    Ui_MainWindow &f = *w.form;
    wire(w, f.actionStartseite, "actionStartseite", &QAction::triggered, [&w] { w.startseite_show(); });
    wire(w, f.actionBeenden, "actionBeenden", &QAction::triggered, [&w] { w.close(); });
    wire(w, f.actionHell_normaler_Kontrast, "actionHell_normaler_Kontrast", &QAction::triggered,
         [&w] { w.toggle_palette(KovraTheme::LIGHT_NORMAL); });
    wire(w, f.actionHell_extremer_Kontrast, "actionHell_extremer_Kontrast", &QAction::triggered,
         [&w] { w.toggle_palette(KovraTheme::LIGHT_EXTREME); });
    wire(w, f.actionDunkel_normaler_Kontrast, "actionDunkel_normaler_Kontrast", &QAction::triggered,
         [&w] { w.toggle_palette(KovraTheme::DARK_NORMAL); });
    wire(w, f.actionDunkel_extremer_Kontrast, "actionDunkel_extremer_Kontrast", &QAction::triggered,
         [&w] { w.toggle_palette(KovraTheme::DARK_EXTREME); });
}

void UiActions::assign_pushbutton_actions(MainWindow &) {}

void UiActions::assign_keyboard_shortcut_actions(MainWindow &w)
{
    Ui_MainWindow &f = *w.form;
    // The name given to shortcut also stands in for the widget in the error text, so a missing
    // central widget is reported as "trigger_error".
    shortcut(w, "F9", f.centralwidget, "trigger_error", [&w] { w.trigger_error(); });
    // Passes no theme, unlike the four menu entries, which each ask for a fixed one.
    shortcut(w, "Ctrl+Shift+T", f.centralwidget, "toggle_palette", [&w] { w.toggle_palette(); });
}

void UiActions::assign_context_menu_actions(MainWindow &) {}

void UiActions::assign_doubleclick_actions(MainWindow &) {}

void UiActions::assign_line_edit_actions(MainWindow &) {}

void UiActions::assign_link_actions(MainWindow &w)
{
    Ui_MainWindow &f = *w.form;
    // linkActivated hands over the link's target, so both labels can share one handler and it
    // still learns which link was clicked.
    wire(w, f.labelStartseiteHilfe, "labelStartseiteHilfe", &QLabel::linkActivated,
         [&w](const QString &link) { w.internal_link_activated(link); });
    wire(w, f.labelUrkundenBilderHinweis, "labelUrkundenBilderHinweis", &QLabel::linkActivated,
         [&w](const QString &link) { w.internal_link_activated(link); });
}

void UiActions::assign_combo_box_actions(MainWindow &) {}

void UiActions::assign_tab_actions(MainWindow &) {}

void UiActions::assign_radio_actions(MainWindow &) {}
