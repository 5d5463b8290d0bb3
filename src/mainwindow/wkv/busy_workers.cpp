/*
 * Runs a task on the thread pool while a busy box is shown, and passes its outcome to the caller's
 * callback or to an error message. Each start ties the worker's three signals to the box opened
 * for it, so a late signal cannot close the box of a following step. Result and error are dropped
 * once the window is closing.
 */
#include "mainwindow/wkv/busy_workers.h"

#include "ui/progress_box.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QPointer>
#include <QProgressDialog>
#include <QThreadPool>

BusyWorkers::BusyWorkers(QObject *parent, const WindowServices &services, QThreadPool &threadpool)
    : QObject(parent), m_services(services), m_threadpool(threadpool), m_busy(&services.window)
{
}

void BusyWorkers::start_download(const QString &name, Worker::Fn fn, const QString &busy_text,
                                 std::function<void(const QVariant &)> on_result,
                                 std::shared_ptr<WorkerProgress> progress, const QString &busy_title)
{
    // Shown first, because the next line fetches the box this call has just opened.
    m_busy.download_progress_show(busy_title.isEmpty() ? tr("Download läuft") : busy_title, busy_text, progress);
    // This worker's own box: a box shown by `on_result` for the next step stays open.
    const QPointer<QProgressDialog> box = m_busy.download_progress();
    const auto close_box = [box] { ProgressBox::close_box(box); };
    auto *worker = new Worker(name, std::move(fn));
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded("download result", [this, close_box, on_result = std::move(on_result)](const QVariant &value) {
                if (m_services.closing())
                    return;
                // Closed before the callback, which may open a box of its own.
                close_box();
                on_result(value);
            }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("download_error", [this, close_box, progress](const QString &text) {
                if (m_services.closing())
                    return;
                close_box();
                // Abbrechen was the user's own choice: nothing to report.
                if (!progress->cancelled())
                    m_services.boxes.show_error_message(text);
            }));
    // Connected before the start, so that a quick worker's signals are not missed.
    connect(worker->is_signals, &WorkerSignals::finished, this, guarded("download_progress_close", close_box));
    // Closing the window clears and awaits this pool.
    m_threadpool.start(worker);
}
