#include "timing/intake_writer.h"

#include "core/helper.h"
#include "database/database.h"

#include <QtDebug>

#include <exception>

IntakeWriter::IntakeWriter(QObject *parent, const QString &db_file, EventIntake::Clock clock)
    : QObject(parent),
      m_db_file(db_file),
      m_clock(std::move(clock)),
      m_worker(std::make_unique<QObject>()),
      m_intake([this] { return m_handed_over; })
{
    m_thread.setObjectName(QStringLiteral("intake_writer"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // The connection opens now, beside the window's just opened one: an outage later shows as a
    // refused store, which raises the alarm.
    hand_over([](EventIntake &) { return std::function<void()>(); });
}

IntakeWriter::~IntakeWriter()
{
    drain();
    m_thread.wait();
}

void IntakeWriter::hand_over(Job job)
{
    if (m_drained) {
        qWarning("Die Zeiten werden nicht mehr gespeichert: das Programm wird beendet");
        return;
    }
    QMetaObject::invokeMethod(
        m_worker.get(), [this, job = std::move(job), handed_over = m_clock()] { run(job, handed_over); },
        Qt::QueuedConnection);
}

void IntakeWriter::run(const Job &job, const QDateTime &handed_over)
{
    m_handed_over = handed_over;
    if (!m_connection) {
        try {
            // It waits no longer for a worker's lock than the window's own connection: the intake
            // tries a busy database again quietly, and closing drains the writer quickly.
            m_connection = std::make_unique<KovraWriteConnection>(m_db_file, KovraDatabase::window_busy_timeout_ms,
                                                                  KovraWriteConnection::PageCache::Small);
        } catch (const KovraDatabaseException &error) {
            // The work is still done: an impulse is kept until a later try opens the database.
            qCritical().noquote() << QStringLiteral("Die Datenbank öffnet nicht für die Zeiten: ") + error.message;
        }
    }
    try {
        const std::function<void()> answer = job(m_intake);
        if (answer)
            QMetaObject::invokeMethod(
                this,
                [this, answer] {
                    if (!m_drained)
                        answer();
                },
                Qt::QueuedConnection);
    } catch (const std::exception &error) {
        report_failure(QString::fromUtf8(error.what()));
    } catch (...) {
        report_failure(::tr("unbekannter Fehler"));
    }
}

void IntakeWriter::report_failure(const QString &reason)
{
    const QString line = ::tr("Fehler beim Speichern der Zeiten, der Vorgang wurde verworfen: ") + reason;
    qCritical().noquote() << line;
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            if (!m_drained)
                emit failed(line);
        },
        Qt::QueuedConnection);
}

void IntakeWriter::drain(const std::function<void(EventIntake &)> &last)
{
    if (m_drained)
        return;
    m_drained = true;
    QMetaObject::invokeMethod(
        m_worker.get(),
        [this, last, now = m_clock()] {
            if (last && (m_connection || m_intake.kept_count() > 0))
                run(
                    [&last](EventIntake &intake) {
                        last(intake);
                        return std::function<void()>();
                    },
                    now);
            m_connection.reset();
            m_thread.quit();
        },
        Qt::QueuedConnection);
}

bool IntakeWriter::drained(int timeout_ms)
{
    return m_thread.wait(QDeadlineTimer(timeout_ms));
}
