#pragma once
// The timing results table of the heat being timed, newest first; the start list is coloured by
// its result states. Every topic that changes the heat's times asks it to show them again.

#include "mainwindow/window_services.h"

#include <QObject>
#include <QString>

#include <utility>

class QTableView;
class ResultsTableModel;
class TimingStartList;
struct Heat;
struct Ui_PageQuistor;

class TimingResults : public QObject
{
    Q_OBJECT

public:
    TimingResults(QObject *parent, const WindowServices &services, Ui_PageQuistor &page, const Heat &heat,
                  TimingStartList &startlist);

    // Keeps the selected row selected; a placeholder while the heat has no times. After the
    // finish of a timing index only its rows are read again.
    void quistor_timing_results_display(const QString &geraete_index = {});

private:
    // Shows a new results model with the delegate, the column widths and the selection kept.
    void show_results_model(QTableView *view, ResultsTableModel *model);
    // Widens the columns the changed rows of the results table need.
    static void widen_columns(QTableView *view, std::pair<int, int> geaendert);

    WindowServices m_services;
    Ui_PageQuistor &m_page;
    const Heat &m_heat;
    TimingStartList &m_startlist;
};
