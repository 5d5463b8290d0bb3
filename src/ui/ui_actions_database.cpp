/*
 * Connects the administration commands to the main window and gives the database views their
 * context actions. assign_admin_actions wires menu entries, buttons, tab and display changes and
 * three shortcuts, then hands over to a table of views. Each table row yields up to four actions,
 * which call back into the window and pass the view along where the call needs one. A null widget
 * throws and stops the rows after it.
 */
#include "ui/ui_actions_database.h"

#include "core/helper.h"
#include "ui/form/mainwindow_form.h"
#include "ui/form/page_datenbank.h"
#include "ui/form/page_sql.h"
#include "ui/ui_actions_wiring.h"

#include <QAction>
#include <QButtonGroup>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace ui_actions_detail;

namespace {

// One row of the tables page's context actions; an empty delete name means no "Löschen".
struct ViewActions
{
    QTableView *view;
    const char *view_name;
    bool add;
    bool time_diff;
    QString delete_name;
    // Handed to delete_record along with the name; it has no effect while delete_name is empty.
    QString delete_column;
};

// A context action of `view`, shown in the order added.
template <typename Slot>
void view_action(MainWindow &w, QTableView *view, const char *view_name, const QString &text, const char *name,
                 Slot slot)
{
    // The window owns the action, as addAction takes no ownership. The view pops its actions up by
    // itself only under the Qt::ActionsContextMenu policy.
    auto *action = new QAction(text, &w);
    require(view, view_name)->addAction(action);
    QObject::connect(action, &QAction::triggered, &w, guarded(name, std::move(slot)));
}

void assign_database_view_actions(MainWindow &w)
{
    Ui_MainWindow &f = *w.form;
    // The two flags are add and time_diff, in that order. tableViewDbZeitnahmeLogbuch has both and
    // a delete name, so it gets four actions; tableViewDbVStarter has none of them and gets the
    // refresh alone.
    const QList<ViewActions> rows = {
        {f.tableViewDbVeranstaltungen, "tableViewDbVeranstaltungen", true, false, ::tr("Veranstaltung"), "bezeichnung"},
        {f.tableViewDbWettkaempfe, "tableViewDbWettkaempfe", true, false, ::tr("Wettkampf"), "name"},
        {f.tableViewDbWettkampfmodus, "tableViewDbWettkampfmodus", true, false, {}, {}},
        {f.tableViewDbAltersklassenVorlagen, "tableViewDbAltersklassenVorlagen", true, false, ::tr("Vorlage"),
         "bezeichnung"},
        {f.tableViewDbAltersklassenVorlagenAltersklassen, "tableViewDbAltersklassenVorlagenAltersklassen", true, false,
         ::tr("Altersklasse"), "bezeichnung"},
        {f.tableViewDbWettkampfAltersklassen, "tableViewDbWettkampfAltersklassen", true, false, ::tr("Altersklasse"),
         "id"},
        {f.tableViewDbWettkaempfer, "tableViewDbWettkaempfer", true, false, ::tr("Wettkämpfer"), "id"},
        {f.tableViewDbStarter, "tableViewDbStarter", true, false, ::tr("Starter"), "startnummer"},
        {f.tableViewDbStartreihenfolge, "tableViewDbStartreihenfolge", true, false, {}, {}},
        {f.tableViewDbZeiten, "tableViewDbZeiten", true, false, ::tr("Laufzeit"), "id"},
        {f.tableViewDbZeitnahmeLogbuch, "tableViewDbZeitnahmeLogbuch", true, true, ::tr("Log-Eintrag"), "id"},
        {f.tableViewDbEreignisLogbuch, "tableViewDbEreignisLogbuch", false, true, {}, {}},
        {f.tableViewDbVStarter, "tableViewDbVStarter", false, false, {}, {}},
        {f.tableViewDbVStartliste, "tableViewDbVStartliste", false, false, {}, {}},
        {f.tableViewDbVErgebnisliste, "tableViewDbVErgebnisliste", false, false, {}, {}},
        {f.tableViewDbQuistorStationen, "tableViewDbQuistorStationen", false, false, {}, {}},
        {f.tableViewDbZeitenGueltigkeit, "tableViewDbZeitenGueltigkeit", false, false, {}, {}},
        {f.tableViewDbDsvPunktelisten, "tableViewDbDsvPunktelisten", false, false, {}, {}},
        {f.tableViewDbDsvPunkte, "tableViewDbDsvPunkte", false, false, {}, {}},
    };
    for (const ViewActions &row : rows) {
        // Copied out of the row because the slots run long after this local list is gone; a
        // captured reference to row would dangle.
        QTableView *view = row.view;
        if (row.add)
            view_action(w, view, row.view_name, ::tr("Hinzufügen..."), "database_add_record",
                        [&w, view] { w.database_add_record(view, &w); });
        // Added without a condition, and after the add action, since the order of these calls is
        // the order in the menu.
        view_action(w, view, row.view_name, ::tr("Ansicht aktualisieren"), "database_refresh",
                    [&w] { w.database_refresh(); });
        if (row.time_diff)
            view_action(w, view, row.view_name, ::tr("Zeitdifferenz berechnen"), "compute_time_diff",
                        [&w, view] { w.compute_time_diff(view); });
        // Name and column are copied into the slot for the same reason as the view. The column
        // differs by table: "startnummer" for tableViewDbStarter, "id" for tableViewDbZeiten.
        if (!row.delete_name.isEmpty())
            view_action(w, view, row.view_name, ::tr("Löschen"), "delete_record",
                        [&w, view, name = row.delete_name, column = row.delete_column] {
                            w.delete_record(view, name, column);
                        });
    }
}

} // namespace

// Needs a window whose form is already built, since the widget pointers are read from it right
// here.
void assign_admin_actions(MainWindow &w)
{
    Ui_MainWindow &f = *w.form;
    wire(w, f.actionEinstellungen, "actionEinstellungen", &QAction::triggered, [&w] { w.edit_settings(); });
    wire(w, f.actionDatenbankBackup, "actionDatenbankBackup", &QAction::triggered, [&w] { w.database_backup(); });
    wire(w, f.actionDatenbankWiederherstellen, "actionDatenbankWiederherstellen", &QAction::triggered,
         [&w] { w.database_restore(); });
    wire(w, f.actionDatenbank_loeschen_und_neu_initialisieren, "actionDatenbank_loeschen_und_neu_initialisieren",
         &QAction::triggered, [&w] { w.database_rebuild(); });
    wire(w, f.actionRelease_Notes, "actionRelease_Notes", &QAction::triggered, [&w] { w.show_release_notes(); });
    wire(w, f.action_ueber_Velmor, "action_ueber_Velmor", &QAction::triggered, [&w] { w.show_about(); });

    wire(w, f.buttonExecuteSql, "buttonExecuteSql", &QPushButton::clicked, [&w] { w.database_execute_sql(); });
    wire(w, f.pushButtonTestdaten, "pushButtonTestdaten", &QPushButton::clicked,
         [&w] { w.database_generate_testdata(); });
    wire(w, f.pushButtonReleaseNotes, "pushButtonReleaseNotes", &QPushButton::clicked,
         [&w] { w.show_release_notes(); });

    wire(w, f.actionDatenbank_anzeigen, "actionDatenbank_anzeigen", &QAction::triggered, [&w] { w.database_show(); });
    wire(w, f.actionSQL_Abfrage_ausfuehren, "actionSQL_Abfrage_ausfuehren", &QAction::triggered,
         [&w] { w.database_show_sql_form(); });
    wire(w, f.actionDatenbank_Schema_ueberpruefen, "actionDatenbank_Schema_ueberpruefen", &QAction::triggered,
         [&w] { w.database_show_schema_check(); });
    wire(w, f.DbSchemaCheckPushButton, "DbSchemaCheckPushButton", &QPushButton::clicked,
         [&w] { w.database_show_schema_check(); });
    // currentChanged also fires when code switches the tab, so the handler runs then too, not just
    // on a click.
    wire(w, f.tabWidgetDatenbank, "tabWidgetDatenbank", &QTabWidget::currentChanged,
         [&w] { w.database_tab_change_handler(); });
    // buttonClicked comes from clicks and not from setChecked, so setting the mode in code does
    // not call this.
    wire(w, f.buttonGroupDbDisplayType, "buttonGroupDbDisplayType", &QButtonGroup::buttonClicked,
         [&w] { w.database_change_display_mode(); });

    // Works while the focus is inside the SQL content area and makes the same call as
    // buttonExecuteSql.
    shortcut(w, "Ctrl+G", f.pageSqlContentarea, "database_execute_sql", [&w] { w.database_execute_sql(); });
    shortcut(w, "Ctrl+R", f.centralwidget, "show_release_notes", [&w] { w.show_release_notes(); });
    // Calls create_test_data, a different method from the database_generate_testdata behind
    // pushButtonTestdaten.
    shortcut(w, "F8", f.pageSQL, "create_test_data", [&w] { w.create_test_data(); });

    // Comes last, so a null view among the table rows leaves the connections above in place.
    assign_database_view_actions(w);
}
