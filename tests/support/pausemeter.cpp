/*
 * Compares each timer tick with the reading taken at the previous one and keeps three maxima,
 * which may come from different pauses.
 */
#include "support/pausemeter.h"

#include <QFile>

PauseMeter::PauseMeter(int tick_ms) : m_tick_ms(tick_ms)
{
    m_clock.start();
    m_tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_tick, &QTimer::timeout, [this] { tick(); });
    start();
}

void PauseMeter::start()
{
    // A fresh baseline keeps the time spent stopped out of the next pause.
    m_last = read();
    m_tick.start(m_tick_ms);
}

PauseMeter::Reading PauseMeter::read() const
{
    Reading reading{m_clock.elapsed(), 0, 0};
    // Processor time and time spent waiting on a run queue, in nanoseconds (Linux).
    QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
    // Where the file can't be opened both figures stay 0, and own time equals wall time.
    if (schedstat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = schedstat.readAll().split(' ');
        if (fields.size() >= 2) {
            reading.cpu_ms = fields.at(0).toLongLong() / 1000000;
            reading.runqueue_ms = fields.at(1).toLongLong() / 1000000;
        }
    }
    return reading;
}

void PauseMeter::tick()
{
    const Reading now = read();
    const Pause pause{now.wall_ms - m_last.wall_ms, now.cpu_ms - m_last.cpu_ms, now.runqueue_ms - m_last.runqueue_ms};
    if (pause.wall_ms > m_longest.wall_ms)
        m_longest = pause;
    // With 80 ms by the wall clock and 30 ms on the run queue, 50 ms count as own.
    m_longest_own = std::max(m_longest_own, pause.wall_ms - pause.runqueue_ms);
    m_longest_cpu = std::max(m_longest_cpu, pause.cpu_ms);
    m_last = now;
}
