// The rows of the window's frame: start page, quitting, the themes, the developer error key and
// the internal links.

#include "mainwindow/mainwindow.h"
#include "mainwindow/theme_switcher.h"
#include "mainwindow/window_helpers.h"
#include "mainwindow/wiring/actions.h"
#include "ui/palettes.h"

#include <QLabel>

void assign_frame_actions(ActionTable &table, MainWindow &w)
{
    table.menu_action("actionStartseite", "startseite_show", [&w] { w.startseite_show(); });
    table.menu_action("actionBeenden", "close", [&w] { w.close(); });
    table.menu_action("actionHell_normaler_Kontrast", {"toggle_palette", {"LIGHT_NORMAL"}},
                      [&w] { w.themes().toggle_palette(KovraTheme::LIGHT_NORMAL); });
    table.menu_action("actionHell_extremer_Kontrast", {"toggle_palette", {"LIGHT_EXTREME"}},
                      [&w] { w.themes().toggle_palette(KovraTheme::LIGHT_EXTREME); });
    table.menu_action("actionDunkel_normaler_Kontrast", {"toggle_palette", {"DARK_NORMAL"}},
                      [&w] { w.themes().toggle_palette(KovraTheme::DARK_NORMAL); });
    table.menu_action("actionDunkel_extremer_Kontrast", {"toggle_palette", {"DARK_EXTREME"}},
                      [&w] { w.themes().toggle_palette(KovraTheme::DARK_EXTREME); });

    // F9 raises an error on purpose: it must reach the crash report, not the error box.
    table.reporting_shortcut("F9", "centralwidget", "trigger_error", [&w] { WindowHelpers::trigger_error(w.boxes()); });
    table.shortcut("Ctrl+Shift+T", "centralwidget", "toggle_palette", [&w] { w.themes().toggle_palette(); });

    for (const char *label : {"labelStartseiteHilfe", "labelUrkundenBilderHinweis"})
        table.link(label, "internal_link_activated", [&w](const QString &link) { w.internal_link_activated(link); });
}
