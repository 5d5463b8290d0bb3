// The rows of the preparation group: events and races, participants, age groups and templates,
// the start lists, the points lists and the imports.

#include "mainwindow/wkv/wkv_controller.h"
#include "ui/ui_actions.h"

#include <QLineEdit>

void assign_wkv_actions(ActionTable &table, WkvController &wkv)
{
    // Imports and points lists.
    table.button("pushButtonImportTeilnehmerCSV", "wkv_wettkaempfer_csv_import",
                 [&wkv] { wkv.wkv_wettkaempfer_csv_import(); });
    table.button("pushButtonWkvWettkampfMdbImport", "wkv_wettkampf_mdb_import",
                 [&wkv] { wkv.wkv_wettkampf_mdb_import(); });
    table.button("buttonImportVeranstaltungen", "wkv_veranstaltungen_import_rkm_meldesystem_async",
                 [&wkv] { wkv.wkv_veranstaltungen_import_rkm_meldesystem_async(); });
    table.button("pushButtonImportTeilnehmerRkm", "wkv_wettkaempfer_rkm_meldesystem_import_async",
                 [&wkv] { wkv.wkv_wettkaempfer_rkm_meldesystem_import_async(); });
    table.menu_action("actionPunktelisten", "wkv_dsv_punktelisten_show", [&wkv] { wkv.wkv_dsv_punktelisten_show(); });
    table.button("pushButtonWkvDSVPunktelistenDownload", "wkv_dsv_punktelisten_download",
                 [&wkv] { wkv.wkv_dsv_punktelisten_download(); });
    table.button("pushButtonWkvPistenbuchListeDownload", "wkv_pistenbuch_liste_download",
                 [&wkv] { wkv.wkv_pistenbuch_liste_download(); });
    table.button("pushButtonWkvDSVPunktelisteImportieren", "wkv_dsv_punktelisten_file_import",
                 [&wkv] { wkv.wkv_dsv_punktelisten_file_import(); });
    table.connect<QWidget>(ActionKind::ContextMenu, "tableViewWkvDSVPunktelisten", &QWidget::customContextMenuRequested,
                           "wkv_punktelisten_context_menu",
                           [&wkv](const QPoint &position) { wkv.wkv_punktelisten_context_menu(position); });
    table.connect<QLineEdit>(ActionKind::EditingFinished, "lineEditWkvPunktelistenSuche", &QLineEdit::editingFinished,
                             "wkv_dsv_punktelisten_show", [&wkv] { wkv.wkv_dsv_punktelisten_show(); });
}
