#pragma once
// The timing results table of the heat being timed, newest first, and the start list's colours
// by result state. Every topic that changes the heat's times asks it to show them again.

#include "mainwindow/window_services.h"

#include <QObject>
#include <QString>

#include <utility>

namespace QuistorPage {
class StartlistBibs;
}
class QTableView;
class ResultsTableModel;
struct Heat;
struct Ui_PageQuistor;

class TimingResults : public QObject
{
    Q_OBJECT

public:
    TimingResults(QObject *parent, const WindowServices &services, Ui_PageQuistor &page, const Heat &heat);

    // Keeps the selected row selected; a placeholder while the heat has no times. After the
    // finish of a timing index only its rows are read again.
    void quistor_timing_results_display(const QString &geraete_index = {});
    // The start list's rows by bib, for every topic that colours it.
    QuistorPage::StartlistBibs &startlist_bibs() { return *m_bibs; }

private:
    // Shows a new results model with the delegate, the column widths and the selection kept.
    void show_results_model(QTableView *view, ResultsTableModel *model);
    // Widens the columns the changed rows of the results table need.
    static void widen_columns(QTableView *view, std::pair<int, int> geaendert);

    WindowServices m_services;
    Ui_PageQuistor &m_page;
    const Heat &m_heat;
    QuistorPage::StartlistBibs *m_bibs;
};
