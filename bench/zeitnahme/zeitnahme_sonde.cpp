// Measures the running program from outside while the fake device times a race (see the script
// "lauf" beside this file): a ping every 20 ms to the program's measuring point, answered on the
// window's thread, gives the window's stalls; the kernel's figures of that thread (schedstat) give
// its processor time per finish and the part of each stall it waited for a free processor; the
// measuring point reports the heap in use once a second, and the write-ahead log is looked at
// beside it. The fake device's output tells when a finish and a start were sent. Prints a line
// per minute and the targets; exits non-zero on a miss.
//
// Aufruf: zeitnahme_sonde <Port des Messpunkts> <Prozess> <Ausgabe des Fake-Geräts> <Datenbank> <Minuten>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ping_ms = 20;
constexpr double target_stall_ms = 50.0;
constexpr double target_finish_ms = 30.0;
constexpr double target_heap_growth_mb = 1.0;
constexpr double target_wal_mb = 4.0;

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double largest(const QList<double> &values)
{
    return values.isEmpty() ? 0.0 : *std::max_element(values.cbegin(), values.cend());
}

// Processor time and wait for a processor of one thread so far, in nanoseconds.
struct ThreadTimes
{
    qint64 cpu_ns = 0;
    qint64 runqueue_ns = 0;
};

struct Minute
{
    int finishes = 0;
    double stall_own_ms = 0.0;
    double stall_wall_ms = 0.0;
    QList<double> finish_cpu_ms;
    QList<double> heap_mb;
    double wal_mb = 0.0;
};

class Sonde
{
public:
    Sonde(quint16 port, qint64 pid, QString fake_output, QString database, int minutes)
        : m_schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid)),
          m_fake_output(std::move(fake_output)),
          m_wal(database + QStringLiteral("-wal")),
          m_minutes(minutes)
    {
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read_answers(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { finish(false); });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { tick(); });
        m_tick.setTimerType(Qt::PreciseTimer);
    }

    bool start()
    {
        if (!m_socket.waitForConnected(5000)) {
            std::fprintf(stderr, "Der Messpunkt des Programms antwortet nicht: %s\n", qPrintable(m_socket.errorString()));
            return false;
        }
        if (!m_log.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Die Ausgabe des Fake-Geräts ist nicht lesbar: %s\n", qPrintable(m_fake_output));
            return false;
        }
        m_log.seek(m_log.size());
        m_clock.start();
        m_last = read_times();
        m_tick.start(ping_ms);
        std::printf("Minute | Ziele | längste Pause ohne Warten auf einen Prozessor (Wanduhr) | Rechenzeit je Ziel "
                    "Median / höchstens | Heap am Ende | WAL höchstens\n");
        std::fflush(stdout);
        return true;
    }

    int exit_code() const { return m_status; }

private:
    ThreadTimes read_times()
    {
        QFile file(m_schedstat);
        if (!file.open(QIODevice::ReadOnly))
            return m_last;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        return {fields.value(0).toLongLong(), fields.value(1).toLongLong()};
    }

    void tick()
    {
        const ThreadTimes now = read_times();
        follow_fake_output(m_last);
        m_last = now;
        const qint64 elapsed_ms = m_clock.elapsed();
        if (elapsed_ms >= qint64(m_minutes_done.size() + 1) * 60000) {
            close_minute();
            if (m_minutes_done.size() >= m_minutes)
                return finish(true);
        }
        if (!m_waiting) {
            m_waiting = true;
            m_ping.start();
            m_ping_times = now;
            m_socket.write("p");
        }
        if (elapsed_ms - m_last_heap_ms >= 1000) {
            m_last_heap_ms = elapsed_ms;
            m_socket.write("h");
            m_current.wal_mb = std::max(m_current.wal_mb, double(QFileInfo(m_wal).size()) / 1048576.0);
        }
    }

    // A finish counts the window's processor time from the tick before it was seen until the tick
    // before the next start was seen: its store, its table, its poll and the poll's answer.
    void follow_fake_output(const ThreadTimes &before)
    {
        m_pending += m_log.readAll();
        qsizetype end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            if (line.startsWith("Ziel:")) {
                m_finish_cpu_ns = before.cpu_ns;
                ++m_current.finishes;
            } else if (line.startsWith("Start:") && m_finish_cpu_ns >= 0) {
                m_current.finish_cpu_ms.append(double(before.cpu_ns - m_finish_cpu_ns) / 1e6);
                m_finish_cpu_ns = -1;
            }
        }
    }

    void read_answers()
    {
        m_answers += m_socket.readAll();
        while (!m_answers.isEmpty()) {
            if (m_answers.front() == 'p') {
                m_answers.remove(0, 1);
                const double wall_ms = double(m_ping.nsecsElapsed()) / 1e6;
                const ThreadTimes now = read_times();
                const double own_ms = wall_ms - double(now.runqueue_ns - m_ping_times.runqueue_ns) / 1e6;
                m_current.stall_wall_ms = std::max(m_current.stall_wall_ms, wall_ms);
                m_current.stall_own_ms = std::max(m_current.stall_own_ms, own_ms);
                m_waiting = false;
                continue;
            }
            const qsizetype line_end = m_answers.indexOf('\n');
            if (m_answers.front() != 'h' || line_end < 0)
                break;
            m_current.heap_mb.append(m_answers.mid(1, line_end - 1).toDouble() / 1e6);
            m_answers.remove(0, line_end + 1);
        }
    }

    void close_minute()
    {
        m_minutes_done.append(m_current);
        const Minute &m = m_current;
        std::printf("%6lld | %5d | %8.0f ms (%4.0f ms) | %5.1f / %5.1f ms | %6.2f MB | %5.2f MB\n",
                    qlonglong(m_minutes_done.size()), m.finishes, m.stall_own_ms, m.stall_wall_ms, median(m.finish_cpu_ms),
                    largest(m.finish_cpu_ms), m.heap_mb.value(m.heap_mb.size() - 1), m.wal_mb);
        std::fflush(stdout);
        m_current = Minute();
    }

    const char *check(bool met)
    {
        if (!met)
            m_status = 1;
        return met ? "Ziel erreicht" : "Ziel verfehlt";
    }

    void finish(bool complete)
    {
        if (m_done)
            return;
        m_done = true;
        m_tick.stop();
        m_socket.disconnect();
        if (!complete) {
            std::fprintf(stderr, "Das Programm hat den Messpunkt nach %lld s geschlossen.\n",
                         qlonglong(m_clock.elapsed() / 1000));
            m_status = 1;
        }
        double stall = 0.0;
        double stall_after_first = 0.0;
        QList<double> finish_cpu;
        int finishes = 0;
        double wal = 0.0;
        for (qsizetype i = 0; i < m_minutes_done.size(); ++i) {
            const Minute &m = m_minutes_done.at(i);
            stall = std::max(stall, m.stall_own_ms);
            if (i > 0)
                stall_after_first = std::max(stall_after_first, m.stall_own_ms);
            finish_cpu += m.finish_cpu_ms;
            finishes += m.finishes;
            wal = std::max(wal, m.wal_mb);
        }
        // After minute 1: the page, its tables and the database's caches have settled by then.
        const auto heap_at_end = [](const Minute &m) { return m.heap_mb.value(m.heap_mb.size() - 1); };
        const double heap_first = m_minutes_done.isEmpty() ? 0.0 : heap_at_end(m_minutes_done.first());
        const double heap_last = m_minutes_done.isEmpty() ? 0.0 : heap_at_end(m_minutes_done.last());
        std::printf("%d Ziele in %lld Minuten\n", finishes, qlonglong(m_minutes_done.size()));
        std::printf("Längste Pause des Fensters je Minute ohne Warten auf einen Prozessor: höchstens %.0f ms (ab "
                    "Minute 2: %.0f ms) (Ziel: höchstens %.0f ms) - %s\n",
                    stall, stall_after_first, target_stall_ms, check(complete && stall <= target_stall_ms));
        std::printf("Rechenzeit des Fensters je Ziel: Median %.1f ms, 95. Perzentil %.1f ms, höchstens %.1f ms (Ziel: "
                    "höchstens %.0f ms) - %s\n",
                    median(finish_cpu), percentile(finish_cpu, 0.95), largest(finish_cpu), target_finish_ms,
                    check(!finish_cpu.isEmpty() && largest(finish_cpu) <= target_finish_ms));
        std::printf("Heap nach Minute 1 %.2f MB, am Ende %.2f MB: %+.2f MB (Ziel: höchstens %+.0f MB) - %s\n",
                    heap_first, heap_last, heap_last - heap_first, target_heap_growth_mb,
                    check(heap_first > 0 && heap_last - heap_first <= target_heap_growth_mb));
        std::printf("Write-Ahead-Log höchstens %.2f MB (Ziel: höchstens %.0f MB) - %s\n", wal, target_wal_mb,
                    check(wal <= target_wal_mb));
        std::fflush(stdout);
        QCoreApplication::exit(m_status);
    }

    static double percentile(QList<double> values, double share)
    {
        if (values.isEmpty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(double(values.size()) * share)));
    }

    QString m_schedstat;
    QString m_fake_output;
    QString m_wal;
    int m_minutes;
    QFile m_log{m_fake_output};
    QByteArray m_pending;
    QByteArray m_answers;
    QTcpSocket m_socket;
    QTimer m_tick;
    QElapsedTimer m_clock;
    QElapsedTimer m_ping;
    ThreadTimes m_last;
    ThreadTimes m_ping_times;
    bool m_waiting = false;
    qint64 m_last_heap_ms = 0;
    qint64 m_finish_cpu_ns = -1;
    Minute m_current;
    QList<Minute> m_minutes_done;
    int m_status = 0;
    bool m_done = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 5 || args.at(0).toUInt() == 0 || args.at(1).toLongLong() <= 0 || args.at(4).toInt() <= 0) {
        std::fprintf(stderr, "Aufruf: zeitnahme_sonde <Port des Messpunkts> <Prozess> <Ausgabe des Fake-Geräts> "
                             "<Datenbank> <Minuten>\n");
        return 2;
    }
    Sonde sonde(quint16(args.at(0).toUInt()), args.at(1).toLongLong(), args.at(2), args.at(3), args.at(4).toInt());
    if (!sonde.start())
        return 1;
    return app.exec();
}
