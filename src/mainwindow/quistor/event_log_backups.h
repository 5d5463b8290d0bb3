#pragma once
// The device's event-log backups: the enciphered qsr log and the CSV of all events saved in the
// data folder, and the import of either file into the timing log: the intake's writer stores the
// chosen rows and merges them into the heat in one transaction, off the window's thread.

#include "mainwindow/window_services.h"
#include "timing/quistor_timestamps.h"

#include <QByteArray>
#include <QObject>
#include <QVariant>

class DeviceCalls;
class Intake;
class QWidget;
class SystemTab;
class TimingResults;
struct Heat;

class EventLogBackups : public QObject
{
    Q_OBJECT

public:
    // The file names carry the name of the station `system` is connected to.
    EventLogBackups(QObject *parent, const WindowServices &services, QWidget &dialog_parent, const Heat &heat,
                    DeviceCalls &device, const SystemTab &system, Intake &intake, TimingResults &results);

    void quistor_download_qsr();
    void quistor_save_qsr(const QVariant &result);
    void quistor_download_all_events();
    void quistor_save_all_events(const QVariant &result);
    void quistor_timing_import_timestamps();

private:
    void quistor_write_backup(QuistorTimestamps::Backup kind, const QByteArray &bytes);

    WindowServices m_services;
    // The parent of its dialogs: the window's page stack.
    QWidget &m_dialog_parent;
    const Heat &m_heat;
    DeviceCalls &m_device;
    const SystemTab &m_system;
    Intake &m_intake;
    TimingResults &m_results;
};
