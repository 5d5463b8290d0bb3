#pragma once
// Slow work (web calls, downloads, device calls) runs as a Worker on a thread pool; it reports
// back through its WorkerSignals, which live in the thread that created the worker (the GUI
// thread), so the connected slots run there, queued, in the order of emission.
//
// Each run emits either result (when the callable returned a non-null value) or error (when it
// threw), or neither, and then always finished. Positional and named arguments of the callable
// are captured by the caller's closure; `result_args` travel unchanged to the result slot.

#include <QObject>
#include <QRunnable>
#include <QString>
#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class WorkerSignals : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void result(const QVariant &value, const QVariantMap &result_args);
    void error(const QString &text);
    void finished();
};

class Worker : public QRunnable
{
public:
    // A null QVariant means "returned nothing".
    using Fn = std::function<QVariant()>;

    // `name` stands for the callable in the logs (the arguments are never logged: they may hold
    // passwords). A `result_args` that is not a map becomes the empty map.
    Worker(const QString &name, Fn fn, const QVariant &result_args = QVariant());
    ~Worker() override;

    void run() override;

    const QString name;
    const QVariantMap result_args;
    // The signal carrier; it deletes itself in its own thread once finished has been delivered.
    WorkerSignals *const is_signals;

private:
    Fn m_fn;
    std::atomic<bool> m_ran{false};
};

// What a long worker reports while it runs, and the user's wish to stop it: the worker sets the
// figures and checks for the wish between its steps, the GUI thread reads the figures for its
// busy box and may cancel. Shared by pointer between the two; no locks.
class WorkerProgress
{
public:
    // `total` 0: not known (yet).
    void report(qint64 done, qint64 total = 0);
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }

    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    // Throws KovraCancelled once cancel() was called.
    void check() const;

private:
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancelled{false};
};

// The device pool: exactly one thread, so device calls run one at a time in submission order.
// Its thread never expires, so the connection to the device stays open. The main window owns it.
std::unique_ptr<QThreadPool> create_device_pool();
