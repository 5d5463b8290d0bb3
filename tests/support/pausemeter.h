#pragma once
// The longest wait between two ticks of a short timer of the thread that creates it (the GUI
// thread): how long the event loop was held. Each pause is split by the kernel's figures for the
// thread into its processor time and its wait for a free processor; the second is what a loaded
// shared machine adds, the rest (work, and waits in calls such as a disk flush or a blocking
// request) is the program's own.

#include <QElapsedTimer>
#include <QTimer>

class PauseMeter
{
public:
    struct Pause
    {
        qint64 wall_ms = 0;
        qint64 cpu_ms = 0;
        qint64 runqueue_ms = 0;
    };

    explicit PauseMeter(int tick_ms = 5);

    // The longest pause by the wall clock, with its split.
    Pause longest() const { return m_longest; }
    // The longest pause without its wait for a processor.
    qint64 longest_own_ms() const { return m_longest_own; }
    // The most processor time between two ticks: the program's own work, without the waits for
    // a processor and for the disk (a commit's flush) a loaded machine adds.
    qint64 longest_cpu_ms() const { return m_longest_cpu; }
    // Stops measuring, as around a step of a test itself; start() measures again from now.
    void stop() { m_tick.stop(); }
    void start();

private:
    struct Reading
    {
        qint64 wall_ms = 0;
        qint64 cpu_ms = 0;
        qint64 runqueue_ms = 0;
    };
    Reading read() const;
    void tick();

    QElapsedTimer m_clock;
    QTimer m_tick;
    int m_tick_ms;
    Reading m_last;
    Pause m_longest;
    qint64 m_longest_own = 0;
    qint64 m_longest_cpu = 0;
};
