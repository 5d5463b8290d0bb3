#pragma once
// Corrections on the timing results table: its context menu, disqualifying and lifting, a time
// that does not count, giving an attempt to another bib, editing the two stamps of a time and
// entering a time by hand. Every change is stored for the heat being timed; the table follows.

#include "mainwindow/window_services.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class DeviceCalls;
class FinishSwap;
class Intake;
class QMenu;
class QModelIndex;
class QPoint;
class QTableView;
class StartQueue;
class TimingResults;
struct Heat;

class Corrections : public QObject
{
    Q_OBJECT

public:
    struct ResultsRow
    {
        // Empty for a time entered by hand.
        QString tindex;
        QString bib;
        // The shown state: "DQ", "NiZ", "✓" or empty.
        QString state;
        // The run time in hundredths; null without one.
        QVariant time;
    };

    // Corrections act on the rows selected in `results_view`, the times `results` shows.
    Corrections(QObject *parent, const WindowServices &services, const QTableView &results_view, const Heat &heat,
                DeviceCalls &device, Intake &intake, StartQueue &queue, FinishSwap &swap, TimingResults &results);

    // The menu for the current selection: only "Zeit manuell hinzufügen" unless exactly one row
    // of the times is selected.
    std::unique_ptr<QMenu> quistor_timing_results_menu();
    void quistor_timing_results_context_menu(const QPoint &position);
    void quistor_timing_mark_dq(bool undo = false);
    void quistor_timing_invalidate();
    void quistor_timing_edit_row();
    void quistor_timing_add_row();
    // A row of the results or on-course table; nothing for a hand time or the placeholder.
    void quistor_timing_edit_name_for_tindex(const QModelIndex &index);
    // True when the device renamed the attempt and the times follow.
    bool quistor_timing_name_for_tindex_edited(const QVariant &answer);

private:
    std::optional<ResultsRow> quistor_results_row(int row) const;
    QList<int> quistor_selected_results_rows() const;
    // The one selected row (with a bib when `needs_bib`), after the warnings for several or
    // for a row without bib.
    std::optional<ResultsRow> quistor_checked_row(bool needs_bib = true) const;
    // Hands a store change to the writer; once it is stored or refused (the refusal in the error
    // box) the table is refreshed.
    void quistor_store_correction(const QString &name, const std::function<void()> &change);

    WindowServices m_services;
    const QTableView &m_results_view;
    const Heat &m_heat;
    DeviceCalls &m_device;
    Intake &m_intake;
    StartQueue &m_queue;
    FinishSwap &m_swap;
    TimingResults &m_results;
};
