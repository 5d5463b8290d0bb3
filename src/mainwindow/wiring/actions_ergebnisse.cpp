// The rows of the results group: the results page, its table, printing and the result files.

#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/wiring/actions.h"

#include <QTableView>

void assign_ergebnisse_actions(ActionTable &table, ErgebnisseController &ergebnisse)
{
    table.menu_action("actionErgebnisliste", "ergebnisse_show", [&ergebnisse] { ergebnisse.ergebnisse_show(); });
    table.shortcut("F5", "pageErgebnisse", "ergebnisse_show", [&ergebnisse] { ergebnisse.ergebnisse_show(); });

    table.button("pushButtonErgebnislisteDrucken", "ergebnisse_ergebnisliste_drucken",
                 [&ergebnisse] { ergebnisse.ergebnisse_ergebnisliste_drucken(); });
    table.button("pushButtonErgebnislisteDruckvorschau", "ergebnisse_ergebnisliste_druckvorschau",
                 [&ergebnisse] { ergebnisse.ergebnisse_ergebnisliste_druckvorschau(); });
    table.button("pushButtonErgebnisseSpeichern", "ergebnisse_ergebnisliste_csv_speichern",
                 [&ergebnisse] { ergebnisse.ergebnisse_ergebnisliste_csv_speichern(); });
    table.button("pushButtonErgebnisseXmlSpeichern", "ergebnisse_xml_speichern",
                 [&ergebnisse] { ergebnisse.ergebnisse_xml_speichern(); });
    table.button("pushButtonErgebnisseTogglePreview", "ergebnisse_toggle_vorschau",
                 [&ergebnisse] { ergebnisse.ergebnisse_toggle_vorschau(); });

    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewErgebnisliste", &QTableView::customContextMenuRequested,
                              "ergebnisliste_context_menu",
                              [&ergebnisse](const QPoint &position) { ergebnisse.ergebnisliste_context_menu(position); });
}
