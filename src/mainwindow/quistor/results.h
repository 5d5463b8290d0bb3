#pragma once
// The timing results table of the heat being timed, newest first, and the start list's colours
// by result state. Every topic that changes the heat's times asks it to show them again.

#include "mainwindow/window_services.h"

#include <QObject>

struct Heat;
struct Ui_PageQuistor;

class TimingResults : public QObject
{
    Q_OBJECT

public:
    TimingResults(QObject *parent, const WindowServices &services, Ui_PageQuistor &page, const Heat &heat);

    // Keeps the selected row selected; a placeholder while the heat has no times.
    void quistor_timing_results_display();

private:
    WindowServices m_services;
    Ui_PageQuistor &m_page;
    const Heat &m_heat;
};
