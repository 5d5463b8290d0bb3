#pragma once
// The choice of the heat being timed on the device page: the boxes of event, race and run, the
// start list shown for the chosen heat, the advice about old times on the device, and the choice kept in
// the local configuration. Only a complete choice changes the heat; every topic of the group reads
// the one `Heat` value it holds, never the boxes.

#include "mainwindow/quistor/quistor_widgets.h"
#include "mainwindow/window_services.h"
#include "timing/heat.h"

#include <QObject>
#include <QVariant>

#include <functional>

class DeviceCalls;
class Intake;
class StatusbarHandler;
class SystemTab;
class TimingResults;
class TimingStartList;

class HeatSelection : public QObject
{
    Q_OBJECT

public:
    // `system` tells the device's next timing index, which the old-times advice follows; `open_link`
    // opens a page of the program by its internal link ("/wkv/startliste").
    HeatSelection(QObject *parent, const WindowServices &services, const HeatSelectionWidgets &widgets,
                  HeatChoice &choice, DeviceCalls &device, Intake &intake, StatusbarHandler &statusbar,
                  const SystemTab &system, TimingStartList &startlist, TimingResults &results,
                  std::function<void(const QString &link)> open_link);

    const Heat &heat() const { return m_choice.current(); }

    // After a restart the boxes show the heat being timed once they are filled. A heat of an
    // earlier day shows its event and race only: one choice of its run takes it up again.
    void quistor_preselect_heat();
    void quistor_ui_combobox_veranstaltungen_update();
    void quistor_ui_combobox_wettkaempfe_update();
    void quistor_ui_combobox_laeufe_update();
    void quistor_check_for_existing_times();
    void quistor_current_heat_changed();
    void quistor_ui_display_current_heat_info();
    // The heat of the local configuration, once the database is open.
    void quistor_restore_heat();

signals:
    // Another race is timed now: the own live timing of the race before ends.
    void race_left();

private:
    // Makes race and run the heat being timed (from a complete choice); the status bar follows.
    void choose_heat(int wettkampf_id, int lauf_nr);
    // The old-times advice, once the device's events are compared with the timing log.
    void quistor_advise_on_device_events(const QVariant &result);

    WindowServices m_services;
    const HeatSelectionWidgets m_widgets;
    HeatChoice &m_choice;
    DeviceCalls &m_device;
    Intake &m_intake;
    StatusbarHandler &m_statusbar;
    const SystemTab &m_system;
    TimingStartList &m_startlist;
    TimingResults &m_results;
    std::function<void(const QString &)> m_open_link;
    // The old-times advice waits for the device's events.
    bool m_advice_pending = false;
};
