/*
 * Delays a job by posting a low-priority event to a small helper object, which hands the job to
 * the thread pool when the event is delivered and then deletes itself.
 */
#include "ui/after_paint.h"

#include "core/q_worker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThreadPool>

namespace {

// Waits in the window's queue behind the repaint, which Qt also posts at low priority.
class AfterPaint : public QObject
{
public:
    AfterPaint(QObject *context, QThreadPool &pool, const QString &name, std::function<void()> job)
        : QObject(context), m_pool(pool), m_name(name), m_job(std::move(job))
    {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }

    bool event(QEvent *event) override
    {
        // Other events must reach QObject, which also carries out the deletion requested below.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // The job is moved out, so the helper keeps no hold on its data while the worker runs.
        m_pool.start(new Worker(m_name, [job = std::exchange(m_job, {})] {
            job();
            return QVariant();
        }));
        deleteLater();
        return true;
    }

private:
    QThreadPool &m_pool;
    QString m_name;
    std::function<void()> m_job;
};

} // namespace

void start_after_paint(QObject *context, QThreadPool &pool, const QString &name, std::function<void()> job)
{
    new AfterPaint(context, pool, name, std::move(job));
}
