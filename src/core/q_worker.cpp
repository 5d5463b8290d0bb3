#include "core/q_worker.h"

#include "core/error_text.h"
#include "core/exceptions.h"

#include <QtDebug>

namespace {

QVariantMap as_map(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

} // namespace

Worker::Worker(const QString &name, Fn fn, const QVariant &result_args)
    : name(name), result_args(as_map(result_args)), is_signals(new WorkerSignals), m_fn(std::move(fn))
{
    setAutoDelete(true);
}

Worker::~Worker()
{
    // A worker dropped from the pool's queue never ran: its carrier goes now, in its own thread.
    if (!m_ran)
        is_signals->deleteLater();
    qDebug().noquote() << "Worker for " + name + " deleted";
}

void Worker::run()
{
    m_ran = true;
    qInfo().noquote() << "start of Worker.run() with fn: " + name;
    try {
        const QVariant value = m_fn();
        if (!value.isNull())
            Q_EMIT is_signals->result(value, result_args);
    } catch (const KovraConnectionError &e) {
        qWarning().noquote() << e.message;
        Q_EMIT is_signals->error(e.message);
    } catch (const KovraCancelled &e) {
        qInfo().noquote() << e.message;
        Q_EMIT is_signals->error(e.message);
    } catch (...) {
        const QString text = exception_text(std::current_exception());
        qCritical().noquote() << text;
        Q_EMIT is_signals->error(text);
    }
    qInfo().noquote() << "end of Worker.run " + name;
    Q_EMIT is_signals->finished();
    // Only now, once every slot of finished has been posted: a deletion asked for from within
    // the emission could run in the carrier's thread while this one still emits, and the slots
    // not yet reached would be lost. And queued behind them, not as a deferred delete of its
    // own: a flush of deferred deletes alone would take that one before the slots.
    QMetaObject::invokeMethod(is_signals, &QObject::deleteLater, Qt::QueuedConnection);
}

void WorkerProgress::report(qint64 done, qint64 total)
{
    m_total = total;
    m_done = done;
}

void WorkerProgress::check() const
{
    if (m_cancelled)
        throw KovraCancelled();
}

std::unique_ptr<QThreadPool> create_device_pool()
{
    auto pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(1);
    // The thread, and with it the device client's open connection, lives as long as the pool.
    pool->setExpiryTimeout(-1);
    return pool;
}
