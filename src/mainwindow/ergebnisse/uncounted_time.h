#pragma once
// Several times of one runner in one run: the marked cells' menu and taking one time out of the
// run, after which the page shows the race anew.

#include "mainwindow/window_services.h"

#include <QObject>

class ResultsPage;
class QModelIndex;
class QPoint;
class QTableView;

class UncountedTime : public QObject
{
    Q_OBJECT

public:
    // `results_table` is the page's table, which `results_page` fills.
    UncountedTime(QObject *parent, const WindowServices &services, const QTableView &results_table,
                  ResultsPage &results_page);

    // Only a run-time cell marked for several times offers "Zeit nicht werten".
    void ergebnisliste_context_menu(const QPoint &position);
    // Moves the time of the cell's run out of the run (into run 0) after a confirmation.
    void ergebnisse_zeit_nicht_werten(const QModelIndex &index);

private:
    WindowServices m_services;
    const QTableView &m_results_table;
    ResultsPage &m_results_page;
};
