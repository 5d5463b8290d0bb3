#pragma once
// The timing results table of the heat being timed, newest first; the start list is coloured by
// its result states. Every topic that changes the heat's times asks it to show them again.

#include "mainwindow/window_services.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

class QTableView;
class ResultsTableModel;
class TimingStartList;
struct Heat;

class TimingResults : public QObject
{
    Q_OBJECT

public:
    TimingResults(QObject *parent, const WindowServices &services, QTableView &view, const Heat &heat,
                  TimingStartList &startlist);

    // Keeps the selected row selected; a placeholder while the heat has no times. After a change
    // to the times of a few timing indexes (a finish, a swap) only their rows are read again.
    void quistor_timing_results_display(const QStringList &geraete_indizes = {});
    // Lets the shown times go while another heat is chosen.
    void clear();
    // The bibs of the rows shown, newest first; empty while no times are shown.
    QStringList shown_bibs() const;

private:
    // Shows a new results model with the delegate, the column widths and the selection kept.
    void show_results_model(QTableView *view, ResultsTableModel *model);
    // Reads the rows of `geraete_indizes` (all rows when none) again into the shown model; false
    // when a new model has to show them.
    static bool read_again(ResultsTableModel &model, const QStringList &geraete_indizes);

    WindowServices m_services;
    QTableView &m_view;
    const Heat &m_heat;
    TimingStartList &m_startlist;
};
