#pragma once
// Backup, restore, rebuild and test data of the administration group. Backup writes into the
// documents folder, on a worker behind a busy box while the device's times go on being stored.
// Rebuild and restore replace the whole database, each after a safety backup of what they
// replace, and end the program; a restore that is refused leaves the database as it was and the
// program running. Neither replaces the file while another thread still holds it.

#include "mainwindow/window_services.h"

#include <QObject>
#include <QString>

class BusyWorkers;
class InitKovraDatabase;
class QThreadPool;

class DatabaseBackup : public QObject
{
    Q_OBJECT

public:
    // The backup runs on `threadpool`, the window's application-wide pool.
    DatabaseBackup(QObject *parent, const WindowServices &services, QThreadPool &threadpool);

    void database_backup();
    void database_restore();
    void database_rebuild();
    // Adds the test event; the open models are then stale, so the program ends.
    void database_generate_testdata();
    // The developer key F8: the same test data, without a box and without ending.
    void create_test_data();

private:
    // Saves the database to the documents folder before it is replaced; never over `keep`.
    void write_safety_backup(InitKovraDatabase &schema, const QString &keep = QString()) const;

    WindowServices m_services;
    BusyWorkers *m_workers;
};
