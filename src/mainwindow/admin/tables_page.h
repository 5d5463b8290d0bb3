#pragma once
// The tables page of the administration group: one view per table, filled when its tab is first
// shown, its rows read on a worker; raw display shows every column with SQL names and no editors.
// And the time difference of two rows of the timing or event log.

#include "mainwindow/admin/admin_widgets.h"
#include "mainwindow/window_services.h"

#include <QList>
#include <QObject>
#include <QSqlTableModel>

#include <functional>
#include <memory>

class AbstractTableInfo;
class QButtonGroup;
class QTableView;
class QThreadPool;
class TableReads;

// One tab of the tables page: its view and the catalogue entry it shows.
struct DatabaseTab
{
    QTableView *view;
    std::function<std::unique_ptr<AbstractTableInfo>()> table_info;
    // Reference tables are shown, never edited.
    bool read_only = false;
};

struct TablesState
{
    // The tabs of the tables page in tab order; each view is filled when its tab is first shown.
    QList<DatabaseTab> tabs;
};

class TablesPage : public QObject
{
    Q_OBJECT

public:
    // `display_type` is the display mode of the page: formatted or "Rohdaten". The tables are read
    // on `threadpool`.
    TablesPage(QObject *parent, const WindowServices &services, const TablesPageWidgets &widgets,
               QButtonGroup &display_type, QThreadPool &threadpool);

    void database_show();
    void database_tab_change_handler();
    void database_change_display_mode();
    void database_refresh();
    // Leaving the tables page lets its models go: they may hold whole tables and their reads.
    void database_page_left();
    // Made without reading the table, whose rows come with a read of their own.
    QSqlTableModel *show_table_contents_raw(std::unique_ptr<AbstractTableInfo> table_info, QTableView *target);
    // Time differences of the two rows selected in a view of the timing or event log.
    void compute_time_diff(QTableView *table_view);
    const TableReads &table_reads() const { return *m_reads; }

private:
    bool raw_display() const;
    void fill_tab(const DatabaseTab &tab);

    WindowServices m_services;
    const TablesPageWidgets m_widgets;
    QButtonGroup &m_display_type;
    TablesState m_state;
    TableReads *m_reads;
};
