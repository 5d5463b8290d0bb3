#pragma once
// The writer of the race day's times: the device's impulses, the poll's starts, the fetched
// events and the race office's changes are stored on a thread of its own, on a connection of its
// own, so that neither a commit's flush to the disk nor a wait for a worker's lock holds the
// window. Work is done in the order it is handed over, and what became of it reaches the window's
// thread in that order. The window's connection writes none of the timing tables.
//
//   writer.post([impulse, heat](EventIntake &intake) { return intake.take(impulse, heat); },
//               [this](const EventIntake::Outcome &outcome) { ... });

#include "timing/intake.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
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

    // After everything handed over is written, runs `last` with the intake on the writer's thread,
    // closes the connection and ends the thread; returns at once. Nothing is written afterwards:
    // later work is refused with a log line, and answers not yet delivered are dropped.
    void drain(const std::function<void(EventIntake &)> &last = {});
    // Waits up to `timeout_ms` for the end of a drain; true once the thread has ended and its
    // connection is closed.
    bool drained(int timeout_ms = 0);

signals:
    // A piece of work let an exception out and was dropped: the German line that says so.
    void failed(const QString &line);

private:
    // What runs on the writer's thread and what it hands back.
    using Job = std::function<std::function<void()>(EventIntake &)>;
    void hand_over(Job job);
    // On the writer's thread.
    void run(const Job &job, const QDateTime &handed_over);
    void report_failure(const QString &reason);

    const QString m_db_file;
    const EventIntake::Clock m_clock;
    QThread m_thread;
    // The target of the work on the writer's thread.
    std::unique_ptr<QObject> m_worker;
    bool m_drained = false;
    // Used on the writer's thread only.
    EventIntake m_intake;
    std::unique_ptr<KovraWriteConnection> m_connection;
    QDateTime m_handed_over;
};
