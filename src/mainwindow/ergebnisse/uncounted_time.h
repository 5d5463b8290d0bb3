#pragma once
// Several times of one runner in one run: the marked cells' menu and taking one time out of the
// run, after which the page shows the race anew.

#include "mainwindow/window_services.h"

#include <QObject>

class ResultsPage;
class QModelIndex;
class QPoint;
struct Ui_PageErgebnisse;

class UncountedTime : public QObject
{
    Q_OBJECT

public:
    UncountedTime(QObject *parent, const WindowServices &services, Ui_PageErgebnisse &page, ResultsPage &results_page);

    // Only a run-time cell marked for several times offers "Zeit nicht werten".
    void ergebnisliste_context_menu(const QPoint &position);
    // Moves the time of the cell's run out of the run (into run 0) after a confirmation.
    void ergebnisse_zeit_nicht_werten(const QModelIndex &index);

private:
    WindowServices m_services;
    Ui_PageErgebnisse &m_page;
    ResultsPage &m_results_page;
};
