#pragma once
// The SQL page (page 5) and the schema check (page 8) of the administration group.

#include "mainwindow/admin/admin_widgets.h"
#include "mainwindow/window_services.h"

#include <QObject>


class SqlPage : public QObject
{
    Q_OBJECT

public:
    SqlPage(QObject *parent, const WindowServices &services, const SqlPageWidgets &widgets);

    // The SQL console, with both SQLite versions named once.
    void database_show_sql_form();
    void database_execute_sql();
    // Compares the stored schema with the program's own.
    void database_show_schema_check();

private:
    WindowServices m_services;
    const SqlPageWidgets m_widgets;
};
