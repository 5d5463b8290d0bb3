#pragma once
// What the import benchmarks share: a step run as the window runs it, on a worker of the
// application-wide pool while this thread (the GUI thread) waits in its event loop, so that the
// thread's timers tick on and its longest pause can be measured; the reference, the same rows
// inserted bare; and the bookkeeping of the runs against the reference with the figures and
// targets they print.

#include "core/q_worker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QThreadPool>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

// The worker's value; nothing, with `error` set, when it failed.
inline std::optional<QVariant> run_on_worker(const QString &name, Worker::Fn fn, QString &error)
{
    std::optional<QVariant> value;
    QEventLoop loop;
    auto *worker = new Worker(name, std::move(fn));
    QObject::connect(worker->is_signals, &WorkerSignals::result, &loop,
                     [&value](const QVariant &result) { value = result; });
    QObject::connect(worker->is_signals, &WorkerSignals::error, &loop, [&error](const QString &text) { error = text; });
    QObject::connect(worker->is_signals, &WorkerSignals::finished, &loop, &QEventLoop::quit);
    QThreadPool::globalInstance()->start(worker);
    loop.exec();
    return value;
}

// Binds `text` to the `index`th parameter; the text outlives the statement's step.
inline void bind_text(sqlite3_stmt *insert, int index, const QByteArray &text)
{
    sqlite3_bind_text(insert, index, text.constData(), int(text.size()), SQLITE_STATIC);
}

// `rows` rows inserted bare through SQLite's C library into the database at `path`, the least any
// import of them costs: `sql` prepared once, `bind` binds the values of row i, all in one
// transaction. The milliseconds it took, or nothing with `error` set.
inline std::optional<double> bare_insert(const QString &path, const char *sql, qsizetype rows,
                                         const std::function<void(sqlite3_stmt *, qsizetype)> &bind, QString &error)
{
    sqlite3 *handle = nullptr;
    sqlite3_stmt *insert = nullptr;
    const auto failed = [&]() -> std::optional<double> {
        error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(insert);
        sqlite3_close_v2(handle);
        return std::nullopt;
    };
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return failed();
    sqlite3_exec(handle, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(handle, sql, -1, &insert, nullptr) != SQLITE_OK)
        return failed();
    for (qsizetype row = 0; row < rows; ++row) {
        bind(insert, row);
        if (sqlite3_step(insert) != SQLITE_DONE)
            return failed();
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    insert = nullptr;
    if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close_v2(handle);
    return ms;
}

// One run of either side.
struct ImportRun
{
    double ms = 0;
    int stored = 0;
    // The longest pause of the GUI thread's timer without its wait for a processor (the import only).
    qint64 pause_ms = 0;
    QString error;
};

// The best run of each side for the ratio, the longest pause of all runs, and whether every run
// stored all `rows`.
class ImportRuns
{
public:
    explicit ImportRuns(int rows) : m_rows(rows) {}

    void add(int number, const ImportRun &ours, const ImportRun &reference)
    {
        for (const ImportRun *run : {&ours, &reference}) {
            if (run->stored != m_rows) {
                std::fprintf(stderr, "Lauf %d: %d statt %d Zeilen gespeichert %s\n", number, run->stored, m_rows,
                             qPrintable(run->error));
                m_complete = false;
            }
        }
        m_ours = std::min(m_ours, ours.ms);
        m_reference = std::min(m_reference, reference.ms);
        m_pause_ms = std::max(m_pause_ms, ours.pause_ms);
    }

    double ours() const { return m_ours; }
    double reference() const { return m_reference; }

    // Prints the ratio, the pause and whether all rows were stored; the program's exit code: 0
    // when every target is met.
    int report(double target_ratio, int tick_ms, qint64 target_pause_ms) const
    {
        const double ratio = m_ours / m_reference;
        std::printf("  Verhältnis: %.2f (Ziel: höchstens %.1f) - %s\n", ratio, target_ratio,
                    ratio <= target_ratio ? "Ziel erreicht" : "Ziel verfehlt");
        std::printf("  längste Pause eines %d-ms-Zeitgebers der Oberfläche ohne Warten auf einen freien Prozessor: "
                    "%lld ms (Ziel: höchstens %lld ms) - %s\n",
                    tick_ms, qlonglong(m_pause_ms), qlonglong(target_pause_ms),
                    m_pause_ms <= target_pause_ms ? "Ziel erreicht" : "Ziel verfehlt");
        std::printf("  alle Zeilen gespeichert: %s\n", m_complete ? "ja" : "NEIN");
        return m_complete && ratio <= target_ratio && m_pause_ms <= target_pause_ms ? 0 : 1;
    }

private:
    int m_rows;
    double m_ours = 1e300;
    double m_reference = 1e300;
    qint64 m_pause_ms = 0;
    bool m_complete = true;
};
