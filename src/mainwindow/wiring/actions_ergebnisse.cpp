// The rows of the results group: the results page, its table, printing and the result files.

#include "mainwindow/ergebnisse/result_files.h"
#include "mainwindow/ergebnisse/results_printing.h"
#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/ergebnisse/results_page.h"
#include "mainwindow/ergebnisse/uncounted_time.h"
#include "mainwindow/wiring/actions.h"

#include <QTableView>

// Fetches the four parts of the controller once, here, so they must already exist when the table
// is wired and must outlive its connections.
void assign_ergebnisse_actions(ActionTable &table, ErgebnisseController &ergebnisse)
{
    ResultsPage &page = ergebnisse.page();
    ResultsPrinting &printing = ergebnisse.printing();
    ResultFiles &files = ergebnisse.files();
    UncountedTime &uncounted_time = ergebnisse.uncounted_time();
    table.menu_action("actionErgebnisliste", "ergebnisse_show", [&page] { page.ergebnisse_show(); });
    // F5 runs the same method as the menu entry, so pressing it on the results page shows the page
    // again. It does nothing while the focus is outside pageErgebnisse.
    table.shortcut("F5", "pageErgebnisse", "ergebnisse_show", [&page] { page.ergebnisse_show(); });

    table.button("pushButtonErgebnislisteDrucken", "ergebnisse_ergebnisliste_drucken",
                 [&printing] { printing.ergebnisse_ergebnisliste_drucken(); });
    table.button("pushButtonErgebnislisteDruckvorschau", "ergebnisse_ergebnisliste_druckvorschau",
                 [&printing] { printing.ergebnisse_ergebnisliste_druckvorschau(); });
    table.button("pushButtonErgebnisseSpeichern", "ergebnisse_ergebnisliste_csv_speichern",
                 [&files] { files.ergebnisse_ergebnisliste_csv_speichern(); });
    table.button("pushButtonErgebnisseXmlSpeichern", "ergebnisse_xml_speichern",
                 [&files] { files.ergebnisse_xml_speichern(); });
    table.button("pushButtonErgebnisseTogglePreview", "ergebnisse_toggle_vorschau",
                 [&page] { page.ergebnisse_toggle_vorschau(); });

    // The view emits this signal only when its context menu policy is CustomContextMenu. For a
    // table view the position is in the coordinates of its viewport, so the handler has to map it
    // from there before it opens a menu on the screen.
    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewErgebnisliste", &QTableView::customContextMenuRequested,
                              "ergebnisliste_context_menu",
                              [&uncounted_time](const QPoint &position) { uncounted_time.ergebnisliste_context_menu(position); });
}
