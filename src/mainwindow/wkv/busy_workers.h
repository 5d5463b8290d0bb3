#pragma once
// The workers of the preparation pages that run behind the group's one busy box with Abbrechen:
// the reads of import files, the downloads of points lists and the stores that follow them. A
// new step's box replaces the box shown.

#include "core/q_worker.h"
#include "mainwindow/window_services.h"
#include "ui/printing.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class QThreadPool;

class BusyWorkers : public QObject
{
    Q_OBJECT

public:
    // The workers run on `threadpool`, the window's application-wide pool.
    BusyWorkers(QObject *parent, const WindowServices &services, QThreadPool &threadpool);

    // Runs `fn` as a worker behind the busy box (titled "Download läuft" unless `busy_title` says
    // otherwise), which shows the rows `progress` reports and offers Abbrechen. `on_result` gets
    // the value once the box is closed, unless the window is closing; an error closes the box and
    // shows its text, unless the user chose Abbrechen.
    void start_download(const QString &name, Worker::Fn fn, const QString &busy_text,
                        std::function<void(const QVariant &)> on_result, std::shared_ptr<WorkerProgress> progress,
                        const QString &busy_title = {});

private:
    WindowServices m_services;
    QThreadPool &m_threadpool;
    BusyBoxes m_busy;
};
