// The rows of the administration group: settings, about, release notes, backup, restore, rebuild,
// the SQL page, the schema check and the tables page with its context actions.

#include "core/helper.h"
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/admin/database_backup.h"
#include "mainwindow/admin/settings_and_about.h"
#include "mainwindow/admin/sql_page.h"
#include "mainwindow/admin/tables_page.h"
#include "mainwindow/table_services.h"
#include "mainwindow/wiring/actions.h"
#include "ui/widgets.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QTableView>

namespace {

// The context actions of one view of the tables page; an empty delete name means no "Löschen".
struct ViewActions
{
    // Object name of the table view in the form. It must match exactly, because the lookup throws
    // on an unknown name.
    const char *view;
    bool add;
    // Adds the action that computes a time difference; set for the two logbook views.
    bool time_diff;
    // The noun handed to delete_record, which also decides whether the view gets a delete action
    // at all.
    QString delete_name;
    // Column name handed to delete_record together with the noun. It has no effect while the noun
    // is empty, so the two are filled or left empty together.
    QString delete_column;
};

// Builds the context menus of the tables page from one list, so giving a view another set of
// actions means changing its row and not the loop.
void assign_database_view_actions(ActionTable &table, TablesPage &page, const TableServices &tables)
{
    // The flags stand in the order add, time difference. With true, false and a noun,
    // tableViewDbVeranstaltungen gets add, refresh and delete; with false, true and no noun,
    // tableViewDbZeitnahmeLogbuch gets refresh and time difference; with false, false and no noun,
    // tableViewDbVStarter gets refresh alone.
    const QList<ViewActions> rows = {
        {"tableViewDbVeranstaltungen", true, false, ::tr("Veranstaltung"), "bezeichnung"},
        {"tableViewDbWettkaempfe", true, false, ::tr("Wettkampf"), "name"},
        {"tableViewDbWettkampfmodus", true, false, {}, {}},
        {"tableViewDbAltersklassenVorlagen", true, false, ::tr("Vorlage"), "name"},
        {"tableViewDbAltersklassenVorlagenAltersklassen", true, false, ::tr("Altersklasse"), "altersklasse"},
        {"tableViewDbWettkampfAltersklassen", true, false, ::tr("Altersklasse"), "id"},
        {"tableViewDbWettkaempfer", true, false, ::tr("Wettkämpfer"), "id"},
        {"tableViewDbStarter", true, false, ::tr("Starter"), "startnummer"},
        {"tableViewDbStartreihenfolge", true, false, {}, {}},
        // The times are written by the intake's writer only: their tables are shown, not changed.
        {"tableViewDbZeiten", false, false, {}, {}},
        {"tableViewDbZeitnahmeLogbuch", false, true, {}, {}},
        {"tableViewDbEreignisLogbuch", false, true, {}, {}},
        {"tableViewDbVStarter", false, false, {}, {}},
        {"tableViewDbVStartliste", false, false, {}, {}},
        {"tableViewDbVErgebnisliste", false, false, {}, {}},
        {"tableViewDbQuistorStationen", false, false, {}, {}},
        {"tableViewDbZeitenGueltigkeit", false, false, {}, {}},
        {"tableViewDbDsvPunktelisten", false, false, {}, {}},
        {"tableViewDbDsvPunkte", false, false, {}, {}},
    };
    // The order of the steps in this loop is the order of the menu entries, since a view shows its
    // actions in the order they were added.
    for (const ViewActions &row : rows) {
        // The lookup comes before the first action of the view, so a wrong name throws before
        // anything is added for it. The views after it and the rows wired later are then skipped
        // too.
        auto *view = table.widget<QTableView>(row.view);
        if (row.add)
            table.context_action(row.view, ::tr("Hinzufügen..."), "database_add_record",
                                 [&tables, view] { tables.database_add_record(view); });
        // Refresh is the one action without a condition. It passes no view, so the slot is the
        // same for all tables.
        table.context_action(row.view, ::tr("Ansicht aktualisieren"), "database_refresh",
                             [&page] { page.database_refresh(); });
        if (row.time_diff)
            table.context_action(row.view, ::tr("Zeitdifferenz berechnen"), "compute_time_diff",
                                 [&page, view] { page.compute_time_diff(view); });
        // Noun and column are copied into the slot because the list of rows is gone once this
        // function returns, long before the user clicks. The recorded arguments start with the
        // menu text: for the events view they are "Löschen", "Veranstaltung", "bezeichnung".
        if (!row.delete_name.isEmpty())
            table.context_action(row.view, ::tr("Löschen"), {"delete_record", {row.delete_name, row.delete_column}},
                                 [&tables, view, name = row.delete_name, column = row.delete_column] {
                                     tables.delete_record(view, name, column);
                                 });
    }
}

} // namespace

// The locals are references to the controller's own parts, so the slots that capture them stay
// usable after this function returns. Those parts must live as long as the connections do.
void assign_admin_actions(ActionTable &table, AdminController &admin, const TableServices &tables)
{
    SettingsAndAbout &settings = admin.settings();
    DatabaseBackup &backup = admin.backup();
    SqlPage &sql = admin.sql();
    TablesPage &page = admin.tables();
    // Slots without a parameter drop the checked flag that triggered and clicked carry.
    table.menu_action("actionEinstellungen", "edit_settings", [&settings] { settings.edit_settings(); });
    table.menu_action("actionDatenbankBackup", "database_backup", [&backup] { backup.database_backup(); });
    table.menu_action("actionDatenbankWiederherstellen", "database_restore", [&backup] { backup.database_restore(); });
    table.menu_action("actionDatenbank_loeschen_und_neu_initialisieren", "database_rebuild",
                      [&backup] { backup.database_rebuild(); });
    table.menu_action("actionRelease_Notes", "show_release_notes", [&settings] { settings.show_release_notes(); });
    table.menu_action("action_ueber_Velmor", "show_about", [&settings] { settings.show_about(); });
    table.menu_action("actionDatenbank_anzeigen", "database_show", [&page] { page.database_show(); });
    table.menu_action("actionSQL_Abfrage_ausfuehren", "database_show_sql_form",
                      [&sql] { sql.database_show_sql_form(); });
    table.menu_action("actionDatenbank_Schema_ueberpruefen", "database_show_schema_check",
                      [&sql] { sql.database_show_schema_check(); });

    table.button("buttonExecuteSql", "database_execute_sql", [&sql] { sql.database_execute_sql(); });
    // This button and the F8 key below run two different methods of the backup part, so a change
    // to one does not reach the other.
    table.button("pushButtonTestdaten", "database_generate_testdata", [&backup] { backup.database_generate_testdata(); });
    table.button("pushButtonReleaseNotes", "show_release_notes", [&settings] { settings.show_release_notes(); });
    table.button("DbSchemaCheckPushButton", "database_show_schema_check",
                 [&sql] { sql.database_show_schema_check(); });

    // Does the same as buttonExecuteSql, but only while the focus is inside the content area of
    // the SQL page.
    table.shortcut("Ctrl+G", "pageSqlContentarea", "database_execute_sql", [&sql] { sql.database_execute_sql(); });
    table.shortcut("F8", "pageSQL", "create_test_data", [&backup] { backup.create_test_data(); });
    // The third way to the release notes, after the menu and the button. Giving the same key to a
    // widget inside centralwidget would make it ambiguous there, and Qt then fires neither
    // shortcut's activated signal.
    table.shortcut("Ctrl+R", "centralwidget", "show_release_notes", [&settings] { settings.show_release_notes(); });

    assign_database_view_actions(table, page, tables);

    // currentChanged also fires when code switches the tab, not just on a click. Switches made
    // before this line do not reach the handler.
    table.connect<QTabWidget>(ActionKind::TabBar, "tabWidgetDatenbank", &QTabWidget::currentChanged,
                              "database_tab_change_handler", [&page] { page.database_tab_change_handler(); });
    // One row serves the whole group of radio buttons. The slot drops the button that
    // buttonClicked passes, so the page has to find out the chosen mode itself. Setting a radio
    // button from code does not fire this signal.
    table.connect<QButtonGroup>(ActionKind::Radio, "buttonGroupDbDisplayType", &QButtonGroup::buttonClicked,
                                "database_change_display_mode", [&page] { page.database_change_display_mode(); });
}
