// Measures the running program from outside while the fake device times a race (see the script
// "lauf" beside this file): a ping every 20 ms to the program's measuring point, answered on the
// window's thread, gives the window's stalls; the kernel's figures of that thread (schedstat) give
// its processor time per finish, and the part of each stall it waited for a free processor and the
// part it ran (the rest it was blocked, on a lock or the disk); the measuring point reports the
// heap in use once a second, and the write-ahead log is looked at beside it. The fake device's
// output tells when a finish and a start were sent. A finish or a ping across which the host took
// a processor of the run for a while (see host_watch.h) is counted but not held against the
// window's limits; where they are more than half, the run fails. Beside the window, the same
// piece of work is done bare every 200 ms (see bare_work.h): the growth of a finish's cost is
// judged against what that work cost in the same blocks.
//
// After a minute of warming up it counts the given number of finishes and prints a line per 500:
// a finish must cost as much at the end of the run as at its start, and the heap must stay where
// it was, whatever the heat holds by then. Prints the trends and the targets; exits non-zero on a
// miss.
//
// Aufruf: zeitnahme_sonde <Port des Messpunkts> <Prozess> <Ausgabe des Fake-Geräts> <Datenbank> <Ziele>

#include "bare_work.h"
#include "host_watch.h"
#include "trend.h"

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
#include <optional>

namespace {

constexpr int ping_ms = 20;
// Pages, tables and the database's caches settle in the first minute.
constexpr qint64 warm_up_ms = 60000;
constexpr int block_finishes = 500;
// A run that sends no finish for so long has stopped.
constexpr qint64 patience_ms = 60000;
constexpr double target_stall_ms = 50.0;
constexpr double target_finish_ms = 30.0;
// The last block's median per finish against the first block's, each beside the bare work's
// median in its block.
constexpr double target_growth_ratio = 1.2;
constexpr double target_heap_growth_mb = 1.0;
constexpr double target_wal_mb = 4.0;
// A finish or a ping across which the host took a processor of the run for so long. Less cannot
// carry a finish or a stall over its limit from where they stand: a finish's 95th percentile is
// about 12 ms against 30, a ping is answered within 20 ms against 50.
constexpr double host_away_ms = 10.0;
// The host takes a processor of the run now and then, in its busy spells across one finish in four
// (a finish spans some 200 ms, a ping 20). What the real-time sleepers find late is the host's,
// not the program's, so the limits are judged on what the host left alone, as long as that is at
// least half of the run.
constexpr double target_disturbed_share = 0.5;

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double percentile(QList<double> values, double share)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(double(values.size()) * share)));
}

double largest(const QList<double> &values)
{
    return values.isEmpty() ? 0.0 : *std::max_element(values.cbegin(), values.cend());
}

// Processor time and wait for a processor of one thread so far, in nanoseconds, and when they
// were read on the steady clock.
struct ThreadTimes
{
    qint64 cpu_ns = 0;
    qint64 runqueue_ns = 0;
    qint64 at_ns = 0;
};

// The figures of the warm-up or of one block of finishes.
struct Block
{
    // When the block began, on the steady clock.
    qint64 from_ns = 0;
    int finishes = 0;
    // The longest stall across which the host took no processor of the run for long.
    double stall_own_ms = 0.0;
    // The window's processor time within that stall: the rest it waited, for a lock or the disk.
    double stall_cpu_ms = 0.0;
    double stall_wall_ms = 0.0;
    int pings = 0;
    int disturbed_pings = 0;
    QList<double> finish_cpu_ms;
    // The worst finish the host left alone, and those it disturbed.
    double finish_max_ms = 0.0;
    QList<double> disturbed_cpu_ms;
    double heap_mb = 0.0;
    // Of the heap SQLite's own: its page caches stop growing at their limits.
    double sqlite_mb = 0.0;
    double wal_mb = 0.0;
    // The bare work's median in the block.
    double bare_ms = 0.0;
};

class Sonde
{
public:
    Sonde(quint16 port, qint64 pid, QString fake_output, QString database, int finishes)
        : m_schedstat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid)),
          m_fake_output(std::move(fake_output)),
          m_wal(database + QStringLiteral("-wal")),
          m_finishes(finishes)
    {
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read_answers(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected,
                         [this] { finish(QStringLiteral("Das Programm hat den Messpunkt geschlossen.")); });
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
        m_current.from_ns = m_last.at_ns;
        m_tick.start(ping_ms);
        std::printf("Ziele | längste Pause ohne Warten auf einen Prozessor (Rechenzeit darin) (Wanduhr) | Rechenzeit "
                    "je Ziel Median / 95. Perzentil / höchstens | Heap am Ende (davon SQLite) | WAL höchstens | vom "
                    "Host gestört: Ziele (höchstens) / Pings | dieselbe Arbeit ohne Fenster\n");
        std::fflush(stdout);
        return true;
    }

    int exit_code() const { return m_status; }

private:
    bool warming_up() const { return m_clock.elapsed() < warm_up_ms; }
    int counted() const { return m_counted + (m_warm_up_open ? 0 : m_current.finishes); }

    ThreadTimes read_times()
    {
        QFile file(m_schedstat);
        if (!file.open(QIODevice::ReadOnly))
            return m_last;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        return {fields.value(0).toLongLong(), fields.value(1).toLongLong(), HostWatch::now_ns()};
    }

    void tick()
    {
        const ThreadTimes now = read_times();
        follow_fake_output(m_last);
        m_last = now;
        const qint64 elapsed_ms = m_clock.elapsed();
        if (m_warm_up_open && !warming_up()) {
            m_warm_up_open = false;
            close_block(now.at_ns);
            print_block(QStringLiteral("Einlaufen"), m_current);
            m_warm_up = m_current;
            m_current = Block();
            m_current.from_ns = now.at_ns;
        }
        if (elapsed_ms - m_last_finish_ms > patience_ms)
            return finish(QStringLiteral("Seit %1 s kam kein Ziel.").arg(patience_ms / 1000));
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
                m_finish_from = before;
                m_last_finish_ms = m_clock.elapsed();
            } else if (line.startsWith("Start:") && m_finish_from) {
                finished(double(before.cpu_ns - m_finish_from->cpu_ns) / 1e6,
                         m_host.away_ms(m_finish_from->at_ns, before.at_ns) >= host_away_ms);
                m_finish_from.reset();
            }
        }
    }

    void finished(double cpu_ms, bool disturbed)
    {
        ++m_current.finishes;
        m_current.finish_cpu_ms.append(cpu_ms);
        if (disturbed)
            m_current.disturbed_cpu_ms.append(cpu_ms);
        else
            m_current.finish_max_ms = std::max(m_current.finish_max_ms, cpu_ms);
        if (m_warm_up_open)
            return;
        m_trend_cpu.append({double(m_counted + m_current.finishes), cpu_ms});
        if (m_current.finishes < block_finishes && m_counted + m_current.finishes < m_finishes)
            return;
        const int first = m_counted + 1;
        m_counted += m_current.finishes;
        // The heap when the block's last finish was handled.
        m_current.heap_mb = m_heap_mb;
        m_current.sqlite_mb = m_sqlite_mb;
        const qint64 now_ns = HostWatch::now_ns();
        close_block(now_ns);
        m_blocks.append(m_current);
        print_block(QStringLiteral("%1-%2").arg(first).arg(m_counted), m_current);
        m_current = Block();
        m_current.from_ns = now_ns;
        if (m_counted >= m_finishes)
            finish({});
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
                ++m_current.pings;
                if (m_host.away_ms(m_ping_times.at_ns, now.at_ns) >= host_away_ms)
                    ++m_current.disturbed_pings;
                else if (own_ms > m_current.stall_own_ms) {
                    m_current.stall_own_ms = own_ms;
                    m_current.stall_cpu_ms = double(now.cpu_ns - m_ping_times.cpu_ns) / 1e6;
                }
                m_waiting = false;
                continue;
            }
            const qsizetype line_end = m_answers.indexOf('\n');
            if (m_answers.front() != 'h' || line_end < 0)
                break;
            const QList<QByteArray> heap = m_answers.mid(1, line_end - 1).split(' ');
            m_heap_mb = heap.value(0).toDouble() / 1e6;
            m_sqlite_mb = heap.value(1).toDouble() / 1e6;
            m_current.heap_mb = m_heap_mb;
            m_current.sqlite_mb = m_sqlite_mb;
            if (!m_warm_up_open)
                m_trend_heap.append({double(counted()), m_heap_mb});
            m_answers.remove(0, line_end + 1);
        }
    }

    void close_block(qint64 now_ns)
    {
        m_current.bare_ms = m_bare.median_ms(m_current.from_ns, now_ns);
    }

    static void print_block(const QString &name, const Block &b)
    {
        std::printf("%11s | %5.0f ms (%3.0f ms) (%4.0f ms) | %5.1f / %5.1f / %5.1f ms | %6.2f MB (%4.2f MB) | "
                    "%5.2f MB | %3lld (%5.1f ms) / %3d | %5.3f ms\n",
                    qPrintable(name), b.stall_own_ms, b.stall_cpu_ms, b.stall_wall_ms, median(b.finish_cpu_ms),
                    percentile(b.finish_cpu_ms, 0.95), b.finish_max_ms, b.heap_mb, b.sqlite_mb, b.wal_mb,
                    qlonglong(b.disturbed_cpu_ms.size()), largest(b.disturbed_cpu_ms), b.disturbed_pings, b.bare_ms);
        std::fflush(stdout);
    }

    const char *check(bool met)
    {
        if (!met)
            m_status = 1;
        return met ? "Ziel erreicht" : "Ziel verfehlt";
    }

    // `failure` tells why the run ended early; empty when all finishes were counted.
    void finish(const QString &failure)
    {
        if (m_done)
            return;
        m_done = true;
        m_tick.stop();
        m_socket.disconnect();
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "Nach %lld s und %d gezählten Zielen: %s\n", qlonglong(m_clock.elapsed() / 1000),
                         counted(), qPrintable(failure));
            m_status = 1;
        }
        const bool complete = failure.isEmpty() && !m_blocks.isEmpty();
        double stall = m_warm_up.stall_own_ms;
        double stall_cpu = m_warm_up.stall_cpu_ms;
        int pings = m_warm_up.pings;
        int disturbed_pings = m_warm_up.disturbed_pings;
        double wal = m_warm_up.wal_mb;
        QList<double> finish_cpu;
        double finish_max = 0.0;
        QList<double> disturbed_cpu;
        for (const Block &b : std::as_const(m_blocks)) {
            if (b.stall_own_ms > stall) {
                stall = b.stall_own_ms;
                stall_cpu = b.stall_cpu_ms;
            }
            pings += b.pings;
            disturbed_pings += b.disturbed_pings;
            wal = std::max(wal, b.wal_mb);
            finish_cpu += b.finish_cpu_ms;
            finish_max = std::max(finish_max, b.finish_max_ms);
            disturbed_cpu += b.disturbed_cpu_ms;
        }
        const auto few = [](qsizetype part, qsizetype whole) {
            return double(part) <= target_disturbed_share * double(whole);
        };
        std::printf("%d Ziele nach %d zum Einlaufen in der ersten Minute\n", counted(), m_warm_up.finishes);
        std::printf("Vom Host gestört (ein Prozessor des Laufs mindestens %.0f ms weg%s): %lld von %lld Zielen "
                    "(höchstens %.1f ms), %d von %d Pings (Ziel: höchstens %.0f %%) - %s\n",
                    host_away_ms, m_host.realtime() ? "" : ", Wächter ohne Echtzeit-Priorität",
                    qlonglong(disturbed_cpu.size()), qlonglong(finish_cpu.size()), largest(disturbed_cpu),
                    disturbed_pings, pings, 100.0 * target_disturbed_share,
                    check(complete && few(disturbed_cpu.size(), finish_cpu.size()) && few(disturbed_pings, pings)));
        std::printf("Längste Pause des Fensters ohne Warten auf einen Prozessor, ohne die gestörten: höchstens %.0f ms, "
                    "davon %.0f ms Rechenzeit (Ziel: höchstens %.0f ms) - %s\n",
                    stall, stall_cpu, target_stall_ms, check(complete && stall <= target_stall_ms));
        std::printf("Rechenzeit des Fensters je Ziel: Median %.1f ms, 95. Perzentil %.1f ms, ohne die gestörten "
                    "höchstens %.1f ms (Ziel: höchstens %.0f ms) - %s\n",
                    median(finish_cpu), percentile(finish_cpu, 0.95), finish_max, target_finish_ms,
                    check(complete && finish_max <= target_finish_ms));
        const double first = m_blocks.isEmpty() ? 0.0 : median(m_blocks.first().finish_cpu_ms);
        const double last = m_blocks.isEmpty() ? 0.0 : median(m_blocks.last().finish_cpu_ms);
        const double ratio = first > 0 ? last / first : 0.0;
        const double bare_first = m_blocks.isEmpty() ? 0.0 : m_blocks.first().bare_ms;
        const double bare_last = m_blocks.isEmpty() ? 0.0 : m_blocks.last().bare_ms;
        const double bare_ratio = bare_first > 0 ? bare_last / bare_first : 0.0;
        const double growth = bare_ratio > 0 ? ratio / bare_ratio : 0.0;
        std::printf("Rechenzeit je Ziel im Verlauf: %+.3f ms je 100 Ziele; Median der letzten %d Ziele %.1f ms, der "
                    "ersten %.1f ms: %.2fx; dieselbe Arbeit ohne Fenster %.3f und %.3f ms: %.2fx; also %.2fx "
                    "(Ziel: höchstens %.1fx) - %s\n",
                    slope_per_100(m_trend_cpu), block_finishes, last, first, ratio, bare_last, bare_first, bare_ratio,
                    growth, target_growth_ratio, check(complete && growth > 0 && growth <= target_growth_ratio));
        // The growth over the counted finishes as the heap's trend gives it: a single reading at
        // either end may fall on a cache before or after it was compacted.
        const double heap_first = m_warm_up.heap_mb;
        const double heap_last = m_heap_mb;
        const double heap_slope = slope_per_100(m_trend_heap);
        const double heap_growth = heap_slope * double(m_counted) / 100.0;
        std::printf("Heap im Verlauf: %+.3f MB je 100 Ziele, über %d Ziele %+.2f MB (Ziel: höchstens %+.0f MB) - %s; "
                    "nach dem Einlaufen %.2f MB, am Ende %.2f MB: %+.2f MB, davon SQLite %+.2f MB\n",
                    heap_slope, m_counted, heap_growth, target_heap_growth_mb,
                    check(complete && heap_first > 0 && heap_growth <= target_heap_growth_mb), heap_first, heap_last,
                    heap_last - heap_first, m_sqlite_mb - m_warm_up.sqlite_mb);
        std::printf("Write-Ahead-Log höchstens %.2f MB (Ziel: höchstens %.0f MB) - %s\n", wal, target_wal_mb,
                    check(wal <= target_wal_mb));
        std::fflush(stdout);
        QCoreApplication::exit(m_status);
    }

    QString m_schedstat;
    QString m_fake_output;
    QString m_wal;
    int m_finishes;
    QFile m_log{m_fake_output};
    QByteArray m_pending;
    QByteArray m_answers;
    HostWatch m_host;
    BareWork m_bare;
    QTcpSocket m_socket;
    QTimer m_tick;
    QElapsedTimer m_clock;
    QElapsedTimer m_ping;
    ThreadTimes m_last;
    ThreadTimes m_ping_times;
    bool m_waiting = false;
    qint64 m_last_heap_ms = 0;
    qint64 m_last_finish_ms = 0;
    // The thread's figures when the open finish was seen.
    std::optional<ThreadTimes> m_finish_from;
    double m_heap_mb = 0.0;
    double m_sqlite_mb = 0.0;
    bool m_warm_up_open = true;
    // Finishes of the blocks closed so far.
    int m_counted = 0;
    Block m_warm_up;
    Block m_current;
    QList<Block> m_blocks;
    // Per counted finish its processor time, and the heap read once a second, by finishes counted.
    QList<std::pair<double, double>> m_trend_cpu;
    QList<std::pair<double, double>> m_trend_heap;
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
                             "<Datenbank> <Ziele>\n");
        return 2;
    }
    Sonde sonde(quint16(args.at(0).toUInt()), args.at(1).toLongLong(), args.at(2), args.at(3), args.at(4).toInt());
    if (!sonde.start())
        return 1;
    return app.exec();
}
