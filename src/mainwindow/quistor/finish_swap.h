#pragma once
// The finish-stamp swap: the device's neighbour stamps of the marked run, the choice of the run
// whose finish belongs to it, the device's exchange and the fetch that brings it into the log.

#include "mainwindow/window_services.h"
#include "timing/swap_runs.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class DebugBox;
class DeviceCalls;
class Intake;
class QStatusBar;
class QWidget;
class TimingResults;
struct Heat;

class FinishSwap : public QObject
{
    Q_OBJECT

public:
    FinishSwap(QObject *parent, const WindowServices &services, QWidget &dialog_parent, const Heat &heat,
               DeviceCalls &device, Intake &intake, TimingResults &results, DebugBox &debug, QStatusBar &status_bar);

    void quistor_timing_fetch_neighbors_for_swap(const QString &index);
    void quistor_timing_swap(const QVariant &result, const QVariantMap &result_args);
    // The device confirmed the exchange: the heat's times follow it, through the device's writer.
    void quistor_swap_finish_stamps_in_zeiten(const Heat &timed, const SwapRun &reference, const SwapRun &chosen);

private:
    QList<SwapResultRow> quistor_swap_result_rows() const;

    WindowServices m_services;
    // The parent of its dialogs: the window's page stack.
    QWidget &m_dialog_parent;
    const Heat &m_heat;
    DeviceCalls &m_device;
    Intake &m_intake;
    TimingResults &m_results;
    DebugBox &m_debug;
    QStatusBar &m_status_bar;
};
