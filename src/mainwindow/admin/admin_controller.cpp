#include "mainwindow/admin/admin_controller.h"

#include "mainwindow/admin/database_backup.h"
#include "mainwindow/admin/settings_and_about.h"
#include "mainwindow/admin/sql_page.h"
#include "mainwindow/admin/tables_page.h"

AdminController::AdminController(QObject *parent, const WindowServices &services, const AdminPages &pages,
                                 QThreadPool &threadpool)
    : QObject(parent),
      m_settings(new SettingsAndAbout(this, services, pages.page_stack)),
      m_backup(new DatabaseBackup(this, services, threadpool)),
      m_sql(new SqlPage(this, services, pages.sql, pages.schema)),
      m_tables(new TablesPage(this, services, pages.tables, pages.display_type, threadpool))
{
}
