#pragma once
// The writer of the race day's times: the device's impulses, the poll's starts, the fetched
// events and the race office's changes are stored on a thread of its own, on a connection of its
// own, so that neither a commit's flush to the disk nor a wait for a worker's lock holds the
// window. Work is done in the order it is handed over, and what became of it reaches the window's
// thread in that order; only finishes and intermediates go before the other impulses still
// waiting, so a flood of frames never holds a finish. The window's connection writes none of the
// timing tables.
//
//   writer.take(impulse, heat);
//   writer.post([](EventIntake &intake) { return intake.store_kept(); },
//               [this](const EventIntake::Outcome &outcome) { ... });

#include "timing/intake.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class KovraWriteConnection;

class IntakeWriter : public QObject
{
    Q_OBJECT

public:
    // The connection to `db_file` opens on the writer's thread at once (again with the next work
    // when it could not). The intake reads `clock` as it was when the work was handed over.
    IntakeWriter(QObject *parent, const QString &db_file, EventIntake::Clock clock);
    // Drains first and waits until the thread has ended.
    ~IntakeWriter() override;
    IntakeWriter(const IntakeWriter &) = delete;
    IntakeWriter &operator=(const IntakeWriter &) = delete;

    // Runs `write` with the intake on the writer's thread after everything handed over before, and
    // then `done` with its result on this object's thread, unless the writer was drained meanwhile.
    // An exception `write` lets out is logged and reported by `failed`; `done` does not run, and
    // the work after it goes on.
    template <class Write, class Done>
    void post(Write write, Done done)
    {
        using Result = std::decay_t<std::invoke_result_t<Write &, EventIntake &>>;
        hand_over([write = std::move(write), done = std::move(done)](EventIntake &intake) mutable {
            return std::function<void()>([done, result = Result(write(intake))]() mutable { done(result); });
        });
    }

    // Stores the impulse for `heat` after the work handed over before it, with the impulses
    // waiting beside it in few transactions (EventIntake::take). A finish or intermediate goes
    // before the other impulses still waiting, with its runner's own impulses before it; no
    // impulse goes before other work. What became of the impulses stored together comes with
    // `impulses_taken`, in order with the answers of other work.
    void take(const Impulse &impulse, const Heat &heat);

    // After everything handed over is written, runs `last` with the intake on the writer's thread,
    // closes the connection and ends the thread; returns at once. Nothing is written afterwards:
    // later work is refused with a log line, and answers not yet delivered are dropped.
    void drain(const std::function<void(EventIntake &)> &last = {});
    // Waits up to `timeout_ms` for the end of a drain; true once the thread has ended and its
    // connection is closed.
    bool drained(int timeout_ms = 0);

signals:
    // What became of impulses handed over by `take` and stored together (and of what was kept
    // before them).
    void impulses_taken(const EventIntake::Outcome &outcome);
    // A piece of work let an exception out and was dropped: the German line that says so.
    void failed(const QString &line);

private:
    // What runs on the writer's thread and what it hands back.
    using Job = std::function<std::function<void()>(EventIntake &)>;
    struct Handed
    {
        Impulse impulse;
        Heat heat;
        // The runner's timing index, and the place in the order of handing over.
        QString index;
        qint64 number = 0;
    };
    // Impulses waiting, the finishes and intermediates apart from the others, each in order.
    struct Impulses
    {
        std::deque<Handed> urgent;
        std::deque<Handed> others;
        // How many of the others each timing index has.
        QHash<QString, int> others_of;
        bool empty() const { return urgent.empty() && others.empty(); }
        void join(Impulses &&later);
        // The next ones to store: the urgent ones, each after its runner's other impulses
        // handed over before it, then the others, up to EventIntake::batch_limit.
        QList<std::pair<Impulse, Heat>> next();
    };
    // Waiting work: a job, the end of the thread, or impulses handed over one after the other.
    struct Waiting
    {
        Job job;
        std::function<void()> end;
        QDateTime handed_over;
        Impulses impulses;
        bool is_impulses() const { return !job && !end; }
    };
    void hand_over(Job job);
    // Queues `waiting` (`join`: impulses join those handed over last) and wakes the writer's
    // thread unless it is awake.
    void queue(Waiting waiting, bool join);
    // On the writer's thread: does the waiting work until there is none.
    void work();
    void run(const Job &job, const QDateTime &handed_over);
    void report_failure(const QString &reason);

    const QString m_db_file;
    const EventIntake::Clock m_clock;
    QThread m_thread;
    // The target of the work on the writer's thread.
    std::unique_ptr<QObject> m_worker;
    bool m_drained = false;
    // Handed over and not taken by the writer's thread yet, and whether that thread is awake.
    QMutex m_mutex;
    std::deque<Waiting> m_waiting;
    bool m_awake = false;
    qint64 m_handed = 0;
    // Used on the writer's thread only: the impulses taken and not stored yet, which go before
    // the waiting work, and the moment the last of them was handed over.
    Impulses m_taken;
    QDateTime m_taken_at;
    EventIntake m_intake;
    std::unique_ptr<KovraWriteConnection> m_connection;
    QDateTime m_handed_over;
};
