#include "ui/ui_actions_database.h"

#include "ui/form/mainwindow_form.h"
#include "ui/ui_actions_wiring.h"

#include <QAction>
#include <QButtonGroup>
#include <QPushButton>
#include <QTabWidget>

using namespace ui_actions_detail;

void assign_admin_actions(MainWindow &w)
{
    Ui_MainWindow &f = *w.form;
    wire(w, f.actionEinstellungen, "actionEinstellungen", &QAction::triggered, [&w] { w.edit_settings(); });
    wire(w, f.actionDatenbankBackup, "actionDatenbankBackup", &QAction::triggered, [&w] { w.database_backup(); });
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
    wire(w, f.actionDatenbank_Schema_ueberpruefen, "actionDatenbank_Schema_ueberpruefen", &QAction::triggered,
         [&w] { w.database_show_schema_check(); });
    wire(w, f.DbSchemaCheckPushButton, "DbSchemaCheckPushButton", &QPushButton::clicked,
         [&w] { w.database_show_schema_check(); });
    wire(w, f.tabWidgetDatenbank, "tabWidgetDatenbank", &QTabWidget::currentChanged,
         [&w] { w.database_tab_change_handler(); });
    wire(w, f.buttonGroupDbDisplayType, "buttonGroupDbDisplayType", &QButtonGroup::buttonClicked,
         [&w] { w.database_change_display_mode(); });

    shortcut(w, "Ctrl+G", f.pageSqlContentarea, "database_execute_sql", [&w] { w.database_execute_sql(); });
    shortcut(w, "Ctrl+R", f.centralwidget, "show_release_notes", [&w] { w.show_release_notes(); });
}
