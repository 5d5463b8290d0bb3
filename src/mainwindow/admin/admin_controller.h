#pragma once
// The administration group: settings, about box, release notes, backup, restore, rebuild, test
// data, the SQL console, the tables page, the schema check and the time difference of two log rows.
//
// How a feature group is built (this group is the pattern the others follow):
// - One controller class per group in src/mainwindow/<group>/, a QObject child of MainWindow.
//   MainWindow constructs it after its shared services and before the wiring, and hands out a
//   reference where another group needs it (a call into another group goes through its controller).
// - Its constructor takes the WindowServices (configuration, data folders, seams, message boxes,
//   table services, page switching, closing flag) and the form pages the group works on, never
//   the window itself. It touches neither the database nor a client while it is constructed.
// - The group's state lives in one small struct of the group (here AdminState), held by the
//   controller; the methods keep the names and prefixes the group is known by, split by topic
//   over <group>/<topic>.cpp.
// - Its rows of the table of user commands live in wiring/actions_<group>.cpp, each tagged with
//   its kind; every row runs through user_action, so a failure becomes the error box and a log
//   line. Timer and worker slots run through guarded instead (log only) and return at once while
//   the window is closing; a worker captures what it uses by shared pointer and reports to a slot
//   whose context object is the controller, so a late result is dropped with it.

#include "mainwindow/window_services.h"

#include <QObject>
#include <QSqlTableModel>

#include <functional>
#include <memory>

class AbstractTableInfo;
class InitKovraDatabase;
class QButtonGroup;
class QTableView;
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

// One tab of the tables page: its view and the catalogue entry it shows.
struct DatabaseTab
{
    QTableView *view;
    std::function<std::unique_ptr<AbstractTableInfo>()> table_info;
    // Reference tables are shown, never edited.
    bool read_only = false;
};

struct AdminState
{
    // The tabs of the tables page in tab order; each view is filled when its tab is first shown.
    QList<DatabaseTab> tabs;
};

class AdminController : public QObject
{
    Q_OBJECT

public:
    AdminController(QObject *parent, const WindowServices &services, const AdminPages &pages);

    void edit_settings();
    void show_about();
    void show_release_notes();

    // Backup into the documents folder. Rebuild and restore replace the whole database, each after
    // a safety backup of what they replace, and end the program; a restore that is refused or
    // fails leaves the database as it was and the program running.
    void database_backup();
    void database_restore();
    void database_rebuild();
    // Adds the test event; the open models are then stale, so the program ends.
    void database_generate_testdata();
    // The developer key F8: the same test data, without a box and without ending.
    void create_test_data();

    // Page 5, the SQL console, with both SQLite versions named once.
    void database_show_sql_form();
    void database_execute_sql();
    // Page 8: compares the stored schema with the program's own.
    void database_show_schema_check();

    // The tables page: one view per table, filled when its tab is first shown; raw display
    // shows every column with SQL names and no editors.
    void database_show();
    void database_tab_change_handler();
    void database_change_display_mode();
    void database_refresh();
    // Leaving the tables page lets its models go: they may hold whole tables and their reads.
    void database_page_left();
    QSqlTableModel *show_table_contents_raw(std::unique_ptr<AbstractTableInfo> table_info, QTableView *target);
    // Time differences of the two rows selected in a view of the timing or event log.
    void compute_time_diff(QTableView *table_view);

private:
    bool raw_display() const;
    void fill_tab(const DatabaseTab &tab);
    // Saves the database to the documents folder before it is replaced; never over `keep`.
    void write_safety_backup(InitKovraDatabase &schema, const QString &keep = QString()) const;

    WindowServices m_services;
    AdminPages m_pages;
    AdminState m_state;
};
