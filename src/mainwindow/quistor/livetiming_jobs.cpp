/*
 * Runs a blocking client call on a thread pool and brings its answer back to the thread of
 * `context`. `closing` is asked before the start and again at delivery, since the window may begin
 * to close while the call runs.
 */
#include "mainwindow/quistor/livetiming_jobs.h"

#include "core/q_worker.h"
#include "ui/shell/guarded.h"

#include <QObject>
#include <QThreadPool>

namespace LivetimingJobs {

void start(QObject &context, const std::function<bool()> &closing, QThreadPool &pool, const char *name,
           std::function<QVariant()> fn, ResultSlot on_result, ErrorSlot on_error)
{
    if (closing())
        return;
    auto *worker = new Worker(QString::fromLatin1(name), std::move(fn));
    if (on_result)
        QObject::connect(worker->is_signals, &WorkerSignals::result, &context,
                         guarded(name, [closing, on_result = std::move(on_result)](const QVariant &value) {
                             if (!closing())
                                 on_result(value);
                         }));
    if (on_error)
        QObject::connect(worker->is_signals, &WorkerSignals::error, &context,
                         guarded(name, [closing, on_error = std::move(on_error)](const QString &text) {
                             if (!closing())
                                 on_error(text);
                         }));
    // Started last: a quick worker could emit its answer before the connections exist, and the
    // answer would be lost.
    pool.start(worker);
}

} // namespace LivetimingJobs
