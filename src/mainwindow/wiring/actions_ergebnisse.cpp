// The rows of the results group: the results page, its table, printing and the result files.

#include "mainwindow/ergebnisse/dateien.h"
#include "mainwindow/ergebnisse/drucken.h"
#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/ergebnisse/page.h"
#include "mainwindow/ergebnisse/zeit_nicht_werten.h"
#include "mainwindow/wiring/actions.h"

#include <QTableView>

void assign_ergebnisse_actions(ActionTable &table, ErgebnisseController &ergebnisse)
{
    ErgebnisSeite &seite = ergebnisse.seite();
    ErgebnisDruck &druck = ergebnisse.druck();
    ErgebnisDateien &dateien = ergebnisse.dateien();
    ZeitNichtWerten &zeit_nicht_werten = ergebnisse.zeit_nicht_werten();
    table.menu_action("actionErgebnisliste", "ergebnisse_show", [&seite] { seite.ergebnisse_show(); });
    table.shortcut("F5", "pageErgebnisse", "ergebnisse_show", [&seite] { seite.ergebnisse_show(); });

    table.button("pushButtonErgebnislisteDrucken", "ergebnisse_ergebnisliste_drucken",
                 [&druck] { druck.ergebnisse_ergebnisliste_drucken(); });
    table.button("pushButtonErgebnislisteDruckvorschau", "ergebnisse_ergebnisliste_druckvorschau",
                 [&druck] { druck.ergebnisse_ergebnisliste_druckvorschau(); });
    table.button("pushButtonErgebnisseSpeichern", "ergebnisse_ergebnisliste_csv_speichern",
                 [&dateien] { dateien.ergebnisse_ergebnisliste_csv_speichern(); });
    table.button("pushButtonErgebnisseXmlSpeichern", "ergebnisse_xml_speichern",
                 [&dateien] { dateien.ergebnisse_xml_speichern(); });
    table.button("pushButtonErgebnisseTogglePreview", "ergebnisse_toggle_vorschau",
                 [&seite] { seite.ergebnisse_toggle_vorschau(); });

    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewErgebnisliste", &QTableView::customContextMenuRequested,
                              "ergebnisliste_context_menu",
                              [&zeit_nicht_werten](const QPoint &position) { zeit_nicht_werten.ergebnisliste_context_menu(position); });
}
