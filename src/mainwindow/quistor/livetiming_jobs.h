#pragma once
// A call of a live-timing client on a worker: its answer reaches the GUI thread unless the window
// is closing.

#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class QThreadPool;

namespace LivetimingJobs {

using ResultSlot = std::function<void(const QVariant &)>;
using ErrorSlot = std::function<void(const QString &)>;

// Runs `fn` as a worker on `pool`; `on_result` and `on_error` run with `context` in the GUI thread,
// not at all once `closing` says so, and nothing starts then. Without `on_error` the error is
// only logged (by the worker).
void start(QObject &context, const std::function<bool()> &closing, QThreadPool &pool, const char *name,
           std::function<QVariant()> fn, ResultSlot on_result, ErrorSlot on_error);

} // namespace LivetimingJobs
