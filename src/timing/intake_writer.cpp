/*
 * Moves work from the owner's thread to a worker thread through one locked queue and sends the
 * answers back as queued calls. A hand-over stamps the work with the clock, appends it and wakes
 * the worker if it sleeps; work() then empties the queue, and run() executes each piece against
 * the intake with that stamp as its time. Impulses pass through a second, unlocked stage, m_taken,
 * where they are reordered and cut into batches. The drained flag is read and written on the
 * owner's thread alone, so it needs no lock; drain() queues the last entry, after which new work
 * is turned away.
 */
#include "timing/intake_writer.h"

#include "core/helper.h"
#include "database/database.h"

#include <QtDebug>

#include <exception>
#include <iterator>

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

// Queued work reaches the queue, the intake and the connection through `this`, so the thread must
// have ended before the members are destroyed. After an earlier drain the call here does nothing
// and the wait alone remains.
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
    queue({std::move(job), {}, m_clock(), {}}, false);
}

void IntakeWriter::take(const Impulse &impulse, const Heat &heat)
{
    if (m_drained) {
        qWarning("Die Zeiten werden nicht mehr gespeichert: das Programm wird beendet");
        return;
    }
    Waiting waiting{{}, {}, m_clock(), {}};
    Handed handed{impulse, heat, impulse.record.value(QStringLiteral("i")).toString()};
    if (impulse.is_finish() || impulse.is_intermediate())
        waiting.impulses.urgent.push_back(std::move(handed));
    else
        waiting.impulses.others.push_back(std::move(handed));
    queue(std::move(waiting), true);
}

void IntakeWriter::queue(Waiting waiting, bool join)
{
    bool wake = false;
    {
        QMutexLocker lock(&m_mutex);
        for (std::deque<Handed> *lane : {&waiting.impulses.urgent, &waiting.impulses.others})
            for (Handed &handed : *lane)
                handed.number = ++m_handed;
        // Joining looks at the last entry only: with a job queued in between, the impulse starts a
        // new entry and cannot overtake that job. The joined entry takes the later hand-over time.
        if (join && !m_waiting.empty() && m_waiting.back().is_impulses()) {
            m_waiting.back().impulses.join(std::move(waiting.impulses));
            m_waiting.back().handed_over = waiting.handed_over;
        } else {
            m_waiting.push_back(std::move(waiting));
        }
        // The flag changes under the same lock as the queue, so one wake-up serves a whole flood:
        // 100 impulses handed over while the worker is awake post no further call.
        wake = !std::exchange(m_awake, true);
    }
    if (wake)
        QMetaObject::invokeMethod(m_worker.get(), [this] { work(); }, Qt::QueuedConnection);
}

void IntakeWriter::Impulses::join(Impulses &&later)
{
    std::move(later.urgent.begin(), later.urgent.end(), std::back_inserter(urgent));
    for (Handed &handed : later.others) {
        // Counted from the entries, not taken over from `later.others_of`: an entry that queue()
        // pushed without joining has no counts yet. Skipping this would let next() miss a runner's
        // start.
        ++others_of[handed.index];
        others.push_back(std::move(handed));
    }
    later = {};
}

// Removes what it returns, so the caller must store or keep it. Example: start of index 5 (number
// 1), start of index 7 (number 2), finish of index 5 (number 3) come out as start 5, finish 5,
// start 7. `others` is sorted by number, so the search stops at the first entry younger than the
// finish, and the counts end it as soon as the runner has none left.
QList<std::pair<Impulse, Heat>> IntakeWriter::Impulses::next()
{
    QList<std::pair<Impulse, Heat>> batch;
    const auto take_other = [&](std::deque<Handed>::iterator other) {
        batch.append({std::move(other->impulse), other->heat});
        if (--others_of[other->index] == 0)
            others_of.remove(other->index);
        return others.erase(other);
    };
    while (!urgent.empty() && batch.size() < EventIntake::batch_limit) {
        Handed &first = urgent.front();
        // The runner's start handed over before its finish stays before it.
        for (auto other = others.begin(); other != others.end() && other->number < first.number
                                          && others_of.contains(first.index);)
            other = other->index == first.index ? take_other(other) : std::next(other);
        batch.append({std::move(first.impulse), first.heat});
        urgent.pop_front();
    }
    while (!others.empty() && batch.size() < EventIntake::batch_limit)
        take_other(others.begin());
    // A flood's timing indexes leave their room behind otherwise.
    if (others.empty())
        others_of.clear();
    return batch;
}

void IntakeWriter::work()
{
    for (;;) {
        Waiting waiting;
        {
            // Held just for taking work, never while storing, so a slow commit does not block a
            // hand-over.
            QMutexLocker lock(&m_mutex);
            // Impulses handed over right behind those taken join them: no other work lies between.
            if (!m_waiting.empty() && m_waiting.front().is_impulses()) {
                m_taken.join(std::move(m_waiting.front().impulses));
                m_taken_at = m_waiting.front().handed_over;
                m_waiting.pop_front();
            }
            if (m_taken.empty()) {
                if (m_waiting.empty()) {
                    // Going to sleep is decided under the lock that saw both stages empty; work
                    // queued a moment later finds the flag false and posts a new wake-up, so none
                    // is left lying.
                    m_awake = false;
                    return;
                }
                waiting = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
        }
        // With impulses in m_taken, `waiting` is still empty here and control reaches the last
        // branch. One batch is stored per round, so a finish arriving during a commit can join
        // m_taken and lead the next batch.
        if (waiting.end) {
            waiting.end();
        } else if (waiting.job) {
            run(waiting.job, waiting.handed_over);
        } else {
            run(
                [this, impulses = m_taken.next()](EventIntake &intake) {
                    return std::function<void()>(
                        [this, outcome = intake.take(impulses)] { emit impulses_taken(outcome); });
                },
                m_taken_at);
        }
    }
}

void IntakeWriter::run(const Job &job, const QDateTime &handed_over)
{
    // Must precede the job: the intake's clock returns this member, so work that waited still gets
    // its hand-over time.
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
    const QDateTime now = m_clock();
    queue({{},
           [this, last, now] {
               // `last` runs when a connection is open or impulses or changes are still kept; in
               // the latter case run() tries once more to open the database. The outer lambda
               // holds a copy of `last`, since drain() has returned by then.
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
           now,
           {}},
          false);
}

bool IntakeWriter::drained(int timeout_ms)
{
    return m_thread.wait(QDeadlineTimer(timeout_ms));
}
