#pragma once
// The administration group: settings, about box, release notes, backup, restore, rebuild, test
// data, the SQL console, the tables page, the schema check and the time difference of two log rows.
//
// How a feature group is built (this group is the pattern the others follow):
// - One controller class per group in src/mainwindow/<group>/, a QObject child of MainWindow.
//   MainWindow constructs it after its shared services and before the wiring, and hands out a
//   reference where another group needs it (a call into another group goes through its controller).
// - The controller is a small composition of topic classes, one per concern, each in its own
//   <group>/<topic>.h and .cpp named after its class, with its own state and private members
//   (here settings_and_about.h, database_backup.h, sql_page.h, tables_page.h). The controller
//   makes them, hands each topic the others it uses and gives them out by accessor; a topic
//   never reaches another through MainWindow.
// - A topic's constructor takes the WindowServices (configuration, data folders, seams, message
//   boxes, table services, page switching, closing flag) and its part of the form: a struct of
//   the widgets it owns (<group>/<group>_widgets.h), built by the controller from the generated
//   form, or the one widget it owns; a widget of another part only by const reference. Only the
//   controller takes the whole form page, and never the window itself. It touches neither the database nor a client while it is constructed.
//   The methods keep the names and prefixes the group is known by.
// - Its rows of the table of user commands live in wiring/actions_<group>.cpp, each tagged with
//   its kind and bound to the topic object; every row runs through user_action, so a failure
//   becomes the error box and a log line. Timer and worker slots run through guarded instead
//   (log only) and return at once while the window is closing; a worker captures what it uses by
//   shared pointer and reports to a slot whose context object is the topic, so a late result is
//   dropped with it.

#include "mainwindow/window_services.h"

#include <QObject>

class DatabaseBackup;
class QButtonGroup;
class QWidget;
class SettingsAndAbout;
class SqlPage;
class QThreadPool;
class TablesPage;
struct Ui_PageDatenbank;
struct Ui_PageDbSchema;
struct Ui_PageSql;

// The form pages of the group.
struct AdminPages
{
    // The page stack; the settings dialog opens over it.
    QWidget &page_stack;
    Ui_PageSql &sql;
    Ui_PageDatenbank &tables;
    Ui_PageDbSchema &schema;
    // The display mode of the tables page: formatted or "Rohdaten".
    QButtonGroup &display_type;
};

class AdminController : public QObject
{
    Q_OBJECT

public:
    // The tables page reads its tables on `threadpool`.
    AdminController(QObject *parent, const WindowServices &services, const AdminPages &pages, QThreadPool &threadpool);

    SettingsAndAbout &settings() const { return *m_settings; }
    DatabaseBackup &backup() const { return *m_backup; }
    SqlPage &sql() const { return *m_sql; }
    TablesPage &tables() const { return *m_tables; }

private:
    SettingsAndAbout *m_settings;
    DatabaseBackup *m_backup;
    SqlPage *m_sql;
    TablesPage *m_tables;
};
