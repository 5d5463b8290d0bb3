/*
 * Composes the administration group by creating its four topics as QObject children of the
 * controller, so that Qt deletes them with it. Each topic gets the shared services and, where it
 * needs them, its widgets picked from the generated pages.
 */
#include "mainwindow/admin/admin_controller.h"

#include "mainwindow/admin/database_backup.h"
#include "mainwindow/admin/settings_and_about.h"
#include "mainwindow/admin/sql_page.h"
#include "mainwindow/admin/tables_page.h"
#include "ui/form/page_datenbank.h"
#include "ui/form/page_dbschema.h"
#include "ui/form/page_sql.h"

namespace {

// One struct spans two form pages because SqlPage serves both the console and the schema check. It
// copies widget pointers, not widgets, so both pages must be set up before this runs.
SqlPageWidgets sql_widgets(const AdminPages &pages)
{
    const Ui_PageSql &sql = pages.sql;
    const Ui_PageDbSchema &schema = pages.schema;
    return {.labelSqlSqliteVersion = sql.labelSqlSqliteVersion,
            .textEditSql = sql.textEditSql,
            .textEditSqlResult = sql.textEditSqlResult,
            .DbSchemaTabellenLineEdit = schema.DbSchemaTabellenLineEdit,
            .DbSchemaIndizesLineEdit = schema.DbSchemaIndizesLineEdit,
            .DbSchemaViewsLineEdit = schema.DbSchemaViewsLineEdit,
            .DbSchemaTriggerLineEdit = schema.DbSchemaTriggerLineEdit,
            .DbSchemaStrukturPlainTextEdit = schema.DbSchemaStrukturPlainTextEdit};
}

} // namespace

// The TablesPage constructor already searches the tab widget for its table views, so the tabs must
// exist by now.
AdminController::AdminController(QObject *parent, const WindowServices &services, const AdminPages &pages,
                                 QThreadPool &threadpool)
    : QObject(parent),
      m_settings(new SettingsAndAbout(this, services, pages.page_stack)),
      m_backup(new DatabaseBackup(this, services, threadpool)),
      m_sql(new SqlPage(this, services, sql_widgets(pages))),
      m_tables(new TablesPage(this, services,
                              {.tabWidgetDatenbank = pages.tables.tabWidgetDatenbank,
                               .radioButtonDbRawData = pages.tables.radioButtonDbRawData},
                              pages.display_type, threadpool))
{
}
