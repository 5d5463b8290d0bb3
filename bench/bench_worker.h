#pragma once
// What the import benchmarks share: a step run as the window runs it, on a worker of the
// application-wide pool while this thread (the GUI thread) waits in its event loop, so that the
// thread's timers tick on and its longest pause can be measured.

#include "core/q_worker.h"

#include <QEventLoop>
#include <QThreadPool>

#include <optional>

// The worker's value; nothing, with `error` set, when it failed.
inline std::optional<QVariant> run_on_worker(const QString &name, Worker::Fn fn, QString &error)
{
    std::optional<QVariant> value;
    QEventLoop loop;
    auto *worker = new Worker(name, std::move(fn));
    QObject::connect(worker->is_signals, &WorkerSignals::result, &loop,
                     [&value](const QVariant &result) { value = result; });
    QObject::connect(worker->is_signals, &WorkerSignals::error, &loop, [&error](const QString &text) { error = text; });
    QObject::connect(worker->is_signals, &WorkerSignals::finished, &loop, &QEventLoop::quit);
    QThreadPool::globalInstance()->start(worker);
    loop.exec();
    return value;
}
