/*
 * Measures how soon timing writes reach the database, first with nothing else writing, then beside
 * a participant list import and a race file import, using a fresh SQLite file, a fake device and a
 * real main window. One routine drives both imports: it starts the store, then runs the event loop
 * tick by tick, sending finishes, triggering the official's actions and polling the database until
 * they are stored. The write lock is watched from a separate thread that shares its findings
 * through atomics. The idle finishes must come first, because the later swap needs stored stamps
 * for the first two runners.
 */
#include "finishes_beside_stores.h"

#include "bench_window.h"
#include "hauptfenster.h"

#include "core/config.h"
#include "database/database.h"
#include "database/initdb.h"
#include "database/table_definitions_base.h"
#include "database/transaction.h"
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/admin/database_backup.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/finish_swap.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "mainwindow/table_services.h"
#include "support/fakequistor.h"
#include "support/pausemeter.h"
#include "support/scriptedprompts.h"
#include "support/teilnehmerfixtures.h"
#include "support/testseams.h"
#include "timing/heat.h"
#include "timing/swap_runs.h"
#include "timing/websockets.h"
#include "ui/comboboxes.h"
#include "ui/form/mainwindow_form.h"
#include "ui/statusbar.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSqlDatabase>
#include <QStorageInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTime>
#include <QTimer>
#include <QWebSocket>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int participant_rows = 50000;
constexpr int mdb_rows = 30000;
constexpr int finish_every_ms = 100;
// These go out one at a time, each after the one before is stored, so they take indexes 1 to 10
// before any import starts.
constexpr int idle_finishes = 10;
constexpr qint64 target_stored_ms = 1000;
// The longest the write lock may be held in one piece: half the finishes' second.
constexpr qint64 target_lock_ms = 500;
constexpr qint64 target_stall_ms = 50;
// Stored times are noted once per tick, so a measured time can be late by about this much plus the
// time the tick's own work takes.
constexpr int tick_ms = 5;
// Bounds each waiting loop separately. A loop that runs out just ends, and the missing result
// shows up later as an unmet target or a failed check.
constexpr int patience_ms = 180000;
// Runners on course, more than the finishes of both stores.
constexpr int on_course = 1500;
// Every runner started at 10:00; stamps in 1/10000 s since midnight.
constexpr qint64 start_stamp = 360000000;
// Compared exactly with the box title to tell that a store is done. If the title of the imports'
// closing box changes, this has to change too, or the run waits until the patience is used up.
const QString done_title = QStringLiteral("Import aus Datei");
const QString alarm_text = QStringLiteral("Zeiten werden nicht gespeichert");

// The write lock as another connection sees it: every 2 ms this thread tries to take it and lets
// go of it at once.
class WriteLockProbe
{
public:
    explicit WriteLockProbe(const QString &path)
    {
        // The clock has to run before the thread starts, since the thread reads it for every
        // stretch.
        m_clock.start();
        m_thread = std::thread([this, path] { run(path); });
    }
    ~WriteLockProbe()
    {
        // The thread must be joined before the members go: it uses them through this, and
        // destroying a std::thread that is still joinable ends the program. The wait is short, as
        // the loop looks at the flag once per round.
        m_stop = true;
        m_thread.join();
    }
    WriteLockProbe(const WriteLockProbe &) = delete;
    WriteLockProbe &operator=(const WriteLockProbe &) = delete;

    bool held() const { return m_held; }
    // How long it is held now at a stretch; 0 while it is free.
    qint64 held_for_ms() const { return m_held ? m_clock.elapsed() - m_since : 0; }
    // The longest stretch it was held, since the last call.
    qint64 take_longest_ms() { return m_longest_ms.exchange(0); }

private:
    void run(const QString &path)
    {
        sqlite3 *db = nullptr;
        // The thread opens a connection of its own, because SQLite's write lock only shows between
        // connections. If opening fails the thread ends and the lock reads as free for the whole
        // run, which the final check for finishes during the lock then reports. The handle is
        // closed on failure too, as sqlite3_open_v2 usually supplies one even then.
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        while (!m_stop) {
            // BEGIN IMMEDIATE asks for the write lock right away, where a plain BEGIN would wait
            // for the first write. No busy timeout is set on this connection, so a lock held
            // elsewhere makes it fail at once instead of blocking the thread.
            const bool taken = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (taken)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            if (!taken && !m_held) {
                // The start is stored before the flag. A reader that sees the flag set therefore
                // finds the start of this stretch and not that of an earlier one.
                m_since = m_clock.elapsed();
                m_held = true;
            } else if (taken && m_held) {
                m_held = false;
                // A stretch counts towards the longest only once it has ended. Seen busy at 100 ms
                // and free again at 340 ms, it is recorded as 240 ms; short holds between two
                // tries can go unseen.
                const qint64 stretch = m_clock.elapsed() - m_since;
                if (stretch > m_longest_ms)
                    m_longest_ms = stretch;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sqlite3_close(db);
    }

    // Started once and never restarted, so the thread and its readers measure on the same time
    // line.
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_held{false};
    std::atomic<qint64> m_since{0};
    std::atomic<qint64> m_longest_ms{0};
    std::thread m_thread;
};

// The finishes sent to the window, one per runner on course in timing-index order, and when each
// was stored (the window stores them in arrival order).
class Finishes
{
public:
    Finishes(FakeQuistor &fake, int wettkampf_id) : m_fake(fake), m_wettkampf_id(wettkampf_id) { m_clock.start(); }

    void send(bool lock_held)
    {
        // The count of finishes sent gives the next index, so runners finish in the order of the
        // rows put on course and no index is used twice across the whole benchmark.
        const int index = int(m_sent_at.size()) + 1;
        // Runner 1 gets 360600001, one minute and 0.0001 s after the common start, and runner 2
        // gets 360600002. The stamps have to differ, because the official's swap is recognised by
        // runner 1 holding runner 2's stamp. Dividing by 10 below gives the milliseconds QTime
        // takes.
        const qint64 stamp = start_stamp + 600000 + index;
        const QString number = QString::number(index);
        m_fake.send_frames({FakeQuistor::timestamp_frame(
            {number, QStringLiteral("128"), QString::number(stamp), number,
             QTime(0, 0).addMSecs(int(stamp / 10)).toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char('0'),
             QStringLiteral("2026-02-03"), QString()})});
        // The time is taken after the frame was handed to the fake device, so the cost of building
        // it is not part of the measured delay.
        m_sent_at.append(m_clock.elapsed());
        m_during_lock += lock_held ? 1 : 0;
    }

    // Notes the finishes stored since the last look.
    void look()
    {
        // Only the number of finished rows is read, not which ones. With storage in arrival order,
        // the n-th row counted belongs to the n-th finish sent.
        const int stored = KovraDatabase::select_one_field(
                               QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = :id AND lauf_nr = 1 "
                                              "AND gueltig = 'OK'"),
                               {{QStringLiteral(":id"), m_wettkampf_id}})
                               .toInt();
        // Each newly counted row gets the delay since its own sending. If the count goes from 3 to
        // 5, finishes 4 and 5 are both noted now, each against its own start. The upper bound
        // keeps the index within the finishes sent, even if the table holds more valid rows.
        while (m_stored_after.size() < std::min<qsizetype>(stored, m_sent_at.size()))
            m_stored_after.append(double(m_clock.elapsed() - m_sent_at.at(m_stored_after.size())));
    }

    bool all_stored() const { return m_stored_after.size() == m_sent_at.size(); }
    qsizetype sent() const { return m_sent_at.size(); }
    // Before the first finish this gives a huge number of milliseconds, so a caller that waits for
    // an interval sends at once.
    qint64 since_last_sent() const { return m_sent_at.isEmpty() ? qint64(1) << 40 : m_clock.elapsed() - m_sent_at.last(); }

    // The figures of the finishes from `first` on: count, how many came while the lock was
    // held, the median and the longest time until stored.
    struct Figures
    {
        int count = 0;
        int during_lock = 0;
        double median_ms = 0;
        double longest_ms = 0;
    };
    // The lock count runs on over all stores, so the caller passes its value from before the store
    // and gets the difference. With no stored finish from that position on, all figures are zero,
    // which is why a check on the longest time also needs the count.
    Figures since(qsizetype first, int during_lock_before) const
    {
        const QList<double> times = m_stored_after.mid(first);
        if (times.isEmpty())
            return {};
        return {int(times.size()), m_during_lock - during_lock_before, median(times), percentile(times, 1.0)};
    }
    int during_lock() const { return m_during_lock; }

private:
    FakeQuistor &m_fake;
    int m_wettkampf_id;
    QElapsedTimer m_clock;
    QList<qint64> m_sent_at;
    QList<double> m_stored_after;
    int m_during_lock = 0;
};

// The window's events for one tick, asleep while there are none, as the window waits for its
// user: a loop that only looked for them would take one of the two processors from the store.
void one_tick()
{
    QEventLoop loop;
    // The loop object is the timer's receiver, so the timed quit reaches this loop and no other.
    // Events that arrive in the meantime are handled by exec as usual.
    QTimer::singleShot(tick_ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until the window has been quiet for 100 ms, its workers idle and its own thread nearly so: done
// with what the store before left it (the page's table read anew, its list laid out), so that
// each store is timed beside the timing alone.
void window_quiet()
{
    const auto workers_busy = [] {
        // Only thread pools that are direct children of the application object are asked. Work in
        // a pool owned by something else would not hold up the wait through this test, only
        // through the processor time it costs.
        for (QThreadPool *pool : QCoreApplication::instance()->findChildren<QThreadPool *>(Qt::FindDirectChildrenOnly))
            if (pool->activeThreadCount() > 0)
                return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < patience_ms) {
        const double cpu_before = cpu_ms();
        bool busy = false;
        // Twenty ticks of 5 ms make up the 100 ms. One busy look spoils the whole round, and less
        // than 20 ms of processor time must have been used in it, so work that starts and ends
        // between two looks is still likely to show.
        for (int n = 0; n < 20; ++n) {
            one_tick();
            busy = busy || workers_busy();
        }
        if (!busy && cpu_ms() - cpu_before < 20)
            return;
    }
}

// What the official does at the finish while a store holds the write lock: a hand time, and a
// swap of the finish stamps of the first two runners as the device confirmed it. Each is done
// once per store, and counts as stored once the database holds it.
class OfficialActions
{
public:
    OfficialActions(MainWindow &window, int wettkampf_id) : m_window(window), m_wettkampf_id(wettkampf_id)
    {
        m_clock.start();
    }

    void act()
    {
        // Everything to compare with is read before the actions start. Read afterwards, a fast
        // store could already be included and would never be noticed as a change.
        m_hand_times_before = hand_times();
        const qlonglong first = finish_of(1);
        const qlonglong second = finish_of(2);
        // After the swap runner 1 must hold what runner 2 holds now. The stamps are read anew for
        // each store, because every earlier call has already exchanged them once.
        m_swapped_first = second;
        const auto run = [](int index, qlonglong stop) {
            SwapRun swap_run;
            swap_run.index = QString::number(index);
            swap_run.stop.millis = stop;
            return swap_run;
        };
        // The time is taken before both calls, so work they do before returning counts towards the
        // delay. Both actions are measured from this one moment, and the swap's figure therefore
        // includes the time the hand time's call took.
        m_acted_at = m_clock.elapsed();
        m_window.quistor().intake().quistor_timing_manual_stop();
        m_window.quistor().swap().quistor_swap_finish_stamps_in_zeiten(Heat{m_wettkampf_id, 1, {}}, run(1, first),
                                                                        run(2, second));
        m_hand_time_ms = -1;
        m_swap_ms = -1;
    }
    bool acted() const { return m_acted_at >= 0; }

    // Notes what is stored since the last look.
    void look()
    {
        if (!acted())
            return;
        // A result is noted only while it is negative, so the first look that finds the change
        // fixes the time and later looks leave it alone.
        if (m_hand_time_ms < 0 && hand_times() > m_hand_times_before)
            m_hand_time_ms = m_clock.elapsed() - m_acted_at;
        if (m_swap_ms < 0 && finish_of(1) == m_swapped_first)
            m_swap_ms = m_clock.elapsed() - m_acted_at;
    }
    bool stored() const { return m_hand_time_ms >= 0 && m_swap_ms >= 0; }
    qint64 hand_time_ms() const { return m_hand_time_ms; }
    qint64 swap_ms() const { return m_swap_ms; }
    void reset() { m_acted_at = -1; }

private:
    int hand_times() const
    {
        // Counts the entries of the whole log, not of one race. Only the increase matters, so
        // entries from earlier actions do no harm.
        return KovraDatabase::select_one_field(QStringLiteral("SELECT count(*) FROM zeiten_log WHERE station = -128")).toInt();
    }
    qlonglong finish_of(int index) const
    {
        // A missing row or an empty stamp gives 0. The action therefore has to come after the
        // finishes of runners 1 and 2 are stored.
        return KovraDatabase::select_one_field(
                   QStringLiteral("SELECT zeitstempel_ziel FROM zeiten WHERE wettkampf_id = :id AND lauf_nr = 1 AND "
                                  "geraete_index = :index"),
                   {{QStringLiteral(":id"), m_wettkampf_id}, {QStringLiteral(":index"), index}})
            .toLongLong();
    }

    MainWindow &m_window;
    int m_wettkampf_id;
    QElapsedTimer m_clock;
    qint64 m_acted_at = -1;
    int m_hand_times_before = 0;
    qlonglong m_swapped_first = 0;
    qint64 m_hand_time_ms = -1;
    qint64 m_swap_ms = -1;
};

// What one store showed. The negative times and the unset flag are the starting state, so a store
// that never ends is reported as failed and not as fast.
struct StoreRun
{
    bool finished = false;
    qint64 longest_stall_ms = 0;
    PauseMeter::Pause longest;
    qint64 longest_lock_ms = 0;
    bool alarm = false;
    Finishes::Figures figures;
    // The official's actions: whether they came while the lock was held, and when each was stored
    // (negative: not stored).
    bool acted_during_lock = false;
    qint64 hand_time_ms = -1;
    qint64 swap_ms = -1;
};

// Runs the event loop while `start` starts a store, a finish going out every 100 ms, until the
// store's box is shown; then until every finish sent is stored.
StoreRun beside_a_store(MainWindow &window, ScriptedPrompts &prompts, Finishes &finishes, WriteLockProbe &probe,
                        OfficialActions &official, const std::function<void()> &start)
{
    official.reset();
    // The positions reached so far are kept, since the finishes object serves all stores and only
    // what is sent from here on belongs to this one. Reading the probe's longest stretch below
    // throws away what was held before the start.
    StoreRun run;
    const qsizetype first = finishes.sent();
    const int during_lock_before = finishes.during_lock();
    const QLabel *label = window.quistor().statusbar_handler().statusbar_websocket_widget;
    probe.take_longest_ms();
    PauseMeter pauses(tick_ms);
    // The box comes once the store is done; the page's table is read after it, which is no part of the store.
    prompts.on_box = [&](const ShownBox &box) {
        // The callback works on locals of this function through references. It must be removed
        // before the return, or a later box would write to variables that no longer exist.
        if (box.title == done_title && !run.finished) {
            pauses.stop();
            run.finished = true;
        }
    };
    start();
    QElapsedTimer waited;
    waited.start();
    // The loop goes on after the box until the last finishes and both actions are stored, so a
    // slow one is measured in full. Only the pause meter stops with the box.
    while (!(run.finished && finishes.all_stored() && official.stored()) && waited.elapsed() < patience_ms) {
        // New finishes stop once the store is done; otherwise there would nearly always be one on
        // its way and the wait for all of them might not end. Whether the lock is held is asked
        // just before sending.
        if (!run.finished && finishes.since_last_sent() >= finish_every_ms)
            finishes.send(probe.held());
        // Once the store has held the lock for a while; the finishes' own commits hold it for a moment.
        if (!official.acted() && probe.held_for_ms() >= 50) {
            // Set only in this branch. A store that never holds the lock for 50 ms gets its
            // actions after the box instead, and the printed lines then say so.
            run.acted_during_lock = true;
            official.act();
        } else if (!official.acted() && run.finished) {
            official.act();
        }
        one_tick();
        finishes.look();
        official.look();
        // The alarm is kept once seen, because the label may show another text by the next tick.
        run.alarm = run.alarm || label->text().startsWith(alarm_text);
    }
    run.hand_time_ms = official.hand_time_ms();
    run.swap_ms = official.swap_ms();
    // For a store that finished, the meter was already stopped by the box. This call ends it for
    // one that ran out of time.
    pauses.stop();
    prompts.on_box = {};
    run.longest_stall_ms = pauses.longest_own_ms();
    run.longest = pauses.longest();
    run.longest_lock_ms = probe.take_longest_ms();
    run.figures = finishes.since(first, during_lock_before);
    return run;
}

// The race file's tables as the fake mdb-export prints them: one race, one class, `rows` competitors.
void write_race_file(const QString &folder, int rows)
{
    const auto write = [&folder](const QString &table, const QByteArray &content) {
        QFile file(folder + QLatin1Char('/') + table + QStringLiteral(".csv"));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    };
    write(QStringLiteral("tblBewerb"), "bname,typ,ort\n\"Vereinsmeisterschaft\",2,\"Quernau\"\n");
    write(QStringLiteral("tblDisziplin"),
          "dtyp,aktiv,bewerbsbezeichnung,durchgaenge,bewerbsnummer\n3,1,\"Slalom\",2,\"0123\"\n");
    write(QStringLiteral("tblKlasse"), "id,klname,geschlecht,bis_jahrgang,sortpos\n1,\"Damen\",\"W\",2014,1\n"
                                       "2,\"Herren\",\"M\",2014,2\n");
    write(QStringLiteral("tblListenkopf"), "disziplin,id,value\n3,0,\"Zeitnahme Quernau\"\n");
    // The header fixes the 17 columns for the rows below. Row 0 becomes Fahrer0, Vorname0, 1960,
    // M, SC Verein 0, RKM, 100000, an empty code and class 2; four empty fields follow, then 1
    // under startnrsl, 0.5 under pktesl and two empty fields. Adding or moving a column means
    // changing the commas in the loop too.
    QByteArray teilnehmer = "nachname,vorname,jahrgang,sex,verein,nation,svid,code,klasse,startnrsg,pktesg,startnrgs,"
                            "pktegs,startnrsl,pktesl,startnrdh,pktedh\n";
    // Room for about 80 bytes per row is taken in advance, so that appending 30,000 rows seldom
    // has to move the text.
    teilnehmer.reserve(rows * 80);
    for (int i = 0; i < rows; ++i)
        teilnehmer += "\"Fahrer" + QByteArray::number(i) + "\",\"Vorname" + QByteArray::number(i % 89) + "\","
                      + QByteArray::number(1960 + i % 55) + (i % 2 ? ",\"W\"," : ",\"M\",") + "\"SC Verein "
                      + QByteArray::number(i % 277) + "\",\"RKM\"," + QByteArray::number(100000 + i) + ",,"
                      + (i % 2 ? "1" : "2") + ",,,,," + QByteArray::number(i + 1) + "," + QByteArray::number(i % 500)
                      + ".5,,\n";
    write(QStringLiteral("tblTeilnehmer"), teilnehmer);
}

// The first field of the first row as an int, used for row ids as well as for counts. An empty
// result gives 0.
int count(const QString &sql)
{
    return KovraDatabase::select_one_field(sql).toInt();
}

// Prints one store's figures, each with the verdict of its target. The checks happen while the
// printf arguments are built, so dropping a printed line also drops its target.
void print_run(const char *what, const StoreRun &run, Ziele &ziele)
{
    const Finishes::Figures &f = run.figures;
    std::printf("  %s: %d Zielimpulse, %d davon bei gehaltener Schreibsperre\n", what, f.count, f.during_lock);
    std::printf("    längste Schreibsperre am Stück %lld ms (Ziel: höchstens %lld ms) - %s\n", qlonglong(run.longest_lock_ms),
                qlonglong(target_lock_ms), ziele.pruefen(run.longest_lock_ms <= target_lock_ms));
    // The count is part of the condition because without any stored finish the longest time is 0
    // and would meet the target.
    std::printf("    gespeichert nach Median %.0f ms, höchstens %.0f ms (Ziel: höchstens %lld ms) - %s\n", f.median_ms,
                f.longest_ms, qlonglong(target_stored_ms),
                ziele.pruefen(f.count > 0 && f.longest_ms <= double(target_stored_ms)));
    std::printf("    längste Pause der Oberfläche ohne Warten auf einen freien Prozessor %lld ms (%lld ms Rechenzeit) "
                "(Ziel: höchstens %lld ms) - %s\n",
                qlonglong(run.longest_stall_ms), qlonglong(run.longest.cpu_ms), qlonglong(target_stall_ms),
                ziele.pruefen(run.longest_stall_ms <= target_stall_ms));
    std::printf("    Speicheralarm: %s - %s\n", run.alarm ? "gezeigt" : "keiner", ziele.pruefen(!run.alarm));
    // A negative time means the action was not seen in the database. It is below the limit, so the
    // check has to ask for zero or more as well.
    const auto action = [&](const char *name, qint64 ms) {
        std::printf("    %s %s: %s (Ziel: gespeichert, höchstens %lld ms) - %s\n", name,
                    run.acted_during_lock ? "bei gehaltener Schreibsperre" : "nach dem Speichervorgang",
                    ms < 0 ? "nicht gespeichert" : qPrintable(QStringLiteral("gespeichert nach %1 ms").arg(ms)),
                    qlonglong(target_stored_ms), ziele.pruefen(ms >= 0 && ms <= target_stored_ms));
    };
    action("Handzeit", run.hand_time_ms);
    action("Tausch zweier Zielzeitstempel", run.swap_ms);
}

} // namespace

void finishes_beside_stores(VelmorAppContext &context, Ziele &ziele)
{
    // Collects the targets and checks of this benchmark alone. Its exit code becomes a single
    // check on the caller's object at the end.
    Ziele eigene;
    // The folder lies beside the program and not in the system's temporary directory, so the
    // database is on the same file system as the build; its type is printed with the figures.
    // Being declared before the window, it is removed after the window is gone.
    QTemporaryDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_intake-XXXXXX"));
    const QString db_path = folder.filePath(QStringLiteral("speichern.sqlite"));
    InitKovraDatabase(db_path).create_tables();
    const QString race_file = folder.filePath(QStringLiteral("rennen"));
    QDir().mkpath(race_file);
    write_race_file(race_file, mdb_rows);
    const QString participants = folder.filePath(QStringLiteral("teilnehmer.csv"));
    {
        QFile file(participants);
        file.open(QIODevice::WriteOnly);
        file.write(TeilnehmerFixtures::generated_csv(participant_rows, true));
    }
    const QByteArray path = qgetenv("PATH");
    // The folder of the fake tools goes in front of the old search path, so their names are found
    // there before any installed ones. The old value is kept and put back at the end.
    qputenv("PATH", QByteArrayLiteral(KOVRA_FAKE_MDBTOOLS ":") + path);
    qputenv("FAKE_MDB_DIR", race_file.toUtf8());

    FakeQuistor fake;
    KovraConfig config;
    config.read_defaults(VelmorAppContext::get_resource(QStringLiteral("kovra.ini")));
    // Only the file name is set here; the folder is handed to the window separately as its first
    // data path.
    config.set(QStringLiteral("Kovra"), QStringLiteral("db_name"), QFileInfo(db_path).fileName());
    config.set(QStringLiteral("Quistor"), QStringLiteral("host"), fake.host());
    config.set(QStringLiteral("Quistor"), QStringLiteral("websocket_url"), fake.websocket_url());
    const auto prompts = std::make_shared<ScriptedPrompts>();
    WindowSeams seams = test_seams(prompts);
    // The program's own timers (the retries among them) and clock, and the real tools.
    seams.start_timer = [](QTimer &timer, int interval_ms) { timer.start(interval_ms); };
    seams.clock = [] { return QDateTime::currentDateTime(); };
    seams.commands = CommandRunner::production();
    {
        MainWindow window(config, context, folder.path(), DataFolders::user_data_path(), seams);
        Ui_MainWindow &f = window.form();
        window.admin().backup().create_test_data();
        const int race = count(QStringLiteral("SELECT id FROM wettkaempfe WHERE name = 'Riesenslalom'"));
        {
            // One transaction holds all 1500 starts. Each row uses its number both as device index
            // and as device name, which are the numbers the finishes later carry.
            KovraTransaction transaction;
            KovraDatabase::exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, geraete_index, geraete_name, gueltig) "
                "SELECT %2, 1, %3, i, i, 'AdS' FROM n")
                                    .arg(on_course)
                                    .arg(race)
                                    .arg(start_stamp));
            transaction.commit();
        }
        const int event = count(QStringLiteral("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = %1").arg(race));
        // Each import gets an event of its own with nothing in it. The rows counted under that
        // event at the end are then exactly those the import stored.
        const qint64 import_event = KovraDatabase::select_one_field(
                                        QStringLiteral("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES "
                                                       "('Meldungen', '2026-02-07') RETURNING id"))
                                        .toLongLong();
        const qint64 import_race = KovraDatabase::select_one_field(
                                       QStringLiteral("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin) "
                                                      "VALUES (%1, 'Slalom', 'SL') RETURNING id")
                                           .arg(import_event))
                                       .toLongLong();
        const qint64 mdb_event = KovraDatabase::select_one_field(
                                     QStringLiteral("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES "
                                                    "('Rennen', '2026-02-08') RETURNING id"))
                                     .toLongLong();

        QuistorController &quistor = window.quistor();
        quistor.quistor_system_show();
        const auto choose = [](QComboBox *box, int data) { box->setCurrentIndex(box->findData(data)); };
        // Event, race and run are chosen in this order, as the choice of each narrows what the
        // next box offers.
        choose(f.comboBoxQuistorVeranstaltung, event);
        choose(f.comboBoxQuistorWettkampf, race);
        choose(f.comboBoxQuistorDurchgang, 1);
        quistor.websockets().quistor_websocket_do_ping(true);
        QElapsedTimer waited;
        waited.start();
        // The connection is made by the event loop, so events have to be handled while waiting.
        // The check below records whether it came about, together with the chosen race.
        while (quistor.websockets().websocket_client->state() != QAbstractSocket::ConnectedState
               && waited.elapsed() < patience_ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, tick_ms);
        eigene.arbeit(quistor.heat().wettkampf_id == race
                          && quistor.websockets().websocket_client->state() == QAbstractSocket::ConnectedState,
                      QStringLiteral("Lauf gewählt und Websocket verbunden"));

        // Declared after the window and so destroyed before it: the thread has ended and its
        // connection is closed when the database is taken down.
        WriteLockProbe probe(db_path);
        Finishes finishes(fake, race);
        OfficialActions official(window, race);
        // The reference: finishes with nothing else writing, each waited for.
        for (int n = 0; n < idle_finishes; ++n) {
            finishes.send(probe.held());
            QElapsedTimer stored;
            stored.start();
            while (!finishes.all_stored() && stored.elapsed() < patience_ms) {
                one_tick();
                finishes.look();
            }
        }
        const Finishes::Figures idle = finishes.since(0, 0);
        // The official's actions with nothing else writing.
        official.act();
        {
            QElapsedTimer stored;
            stored.start();
            while (!official.stored() && stored.elapsed() < patience_ms) {
                one_tick();
                official.look();
            }
        }
        const qint64 idle_hand_time_ms = official.hand_time_ms();
        const qint64 idle_swap_ms = official.swap_ms();

        // The participant list for the other event's race, bibs taken.
        ComboBoxes::combobox_veranstaltungen_update(*prompts, f.comboBoxWkvAktuelleVeranstaltung);
        combobox_set_current_data(f.comboBoxWkvAktuelleVeranstaltung, int(import_event));
        ComboBoxes::combobox_wettkaempfe_update(*prompts, f.comboBoxWkvAktuelleVeranstaltung, f.comboBoxWkvAkWettkampf,
                                                nullptr);
        combobox_set_current_data(f.comboBoxWkvAkWettkampf, int(import_race));
        // The answers are queued before the click, since the import asks its questions while the
        // store routine is running the event loop.
        prompts->answer_file_name(participants);
        prompts->answer(QMessageBox::Yes);
        const StoreRun list = beside_a_store(window, *prompts, finishes, probe, official,
                                             [&] { f.pushButtonImportTeilnehmerCSV->click(); });

        window_quiet();
        QTableView *events = f.tableViewWkvVeranstaltungen;
        window.tables().show_table_contents(std::make_unique<TableVeranstaltungen>(), events);
        // The row is looked up by the id in the first column, because its position depends on how
        // the table is sorted. The import's result is counted under this event.
        for (int row = 0; row < events->model()->rowCount(); ++row)
            if (events->model()->index(row, 0).data().toLongLong() == mdb_event)
                events->selectRow(row);
        // No file of this name is written here. The race's rows come from the tables in the folder
        // that FAKE_MDB_DIR names.
        prompts->answer_file_name(folder.filePath(QStringLiteral("rennen.mdb")));
        const StoreRun mdb = beside_a_store(window, *prompts, finishes, probe, official,
                                            [&] { f.pushButtonWkvWettkampfMdbImport->click(); });

        const QString db_kind = QString::fromUtf8(QStorageInfo(folder.path()).fileSystemType());
        std::printf("Zielimpulse neben großen Speichervorgängen eines Workers, einer alle %d ms durch das Fenster, "
                    "Datenbank auf %s:\n",
                    finish_every_ms, qPrintable(db_kind));
        std::printf("  zum Vergleich ohne Speichervorgang: %d Zielimpulse, gespeichert nach Median %.0f ms, höchstens "
                    "%.0f ms\n",
                    idle.count, idle.median_ms, idle.longest_ms);
        std::printf("  zum Vergleich ohne Speichervorgang: Handzeit gespeichert nach %lld ms, Tausch nach %lld ms\n",
                    qlonglong(idle_hand_time_ms), qlonglong(idle_swap_ms));
        print_run("Teilnehmerliste mit 50000 Zeilen und Startnummern", list, eigene);
        print_run(".mdb-Datei mit 30000 Wettkämpfern", mdb, eigene);

        const int imported = count(QStringLiteral("SELECT count(*) FROM wettkaempfer WHERE veranstaltungs_id = %1")
                                       .arg(import_event));
        const int raced = count(QStringLiteral("SELECT count(*) FROM starter s JOIN wettkaempfe w ON w.id = "
                                               "s.wettkampf_id WHERE w.veranstaltungs_id = %1")
                                    .arg(mdb_event));
        eigene.arbeit(list.finished && imported == participant_rows,
                      QStringLiteral("%1 von %2 Teilnehmern gespeichert").arg(imported).arg(participant_rows));
        eigene.arbeit(mdb.finished && raced == mdb_rows,
                      QStringLiteral("%1 von %2 Startern der .mdb-Datei gespeichert").arg(raced).arg(mdb_rows));
        // At least one finish of the two stores has to fall into a held lock. Without that the
        // short times would say nothing about waiting for it, so the run counts as gone wrong.
        eigene.arbeit(list.figures.during_lock + mdb.figures.during_lock > 0,
                      QStringLiteral("kein Zielimpuls kam, während die Schreibsperre gehalten war"));
        eigene.arbeit(list.acted_during_lock || mdb.acted_during_lock,
                      QStringLiteral("Handzeit und Tausch kamen nie, während die Schreibsperre gehalten war"));
        // Titles other than the three expected ones are collected with the first 200 characters of
        // their text, so one failed check names all of them.
        QStringList unexpected;
        for (const ShownBox &box : std::as_const(prompts->boxes))
            if (box.title != done_title && box.title != QStringLiteral("Startnummern mehrfach vergeben")
                && box.title != QStringLiteral("Startnummern zuweisen"))
                unexpected << box.title + QStringLiteral(": ") + box.text.left(200);
        eigene.arbeit(unexpected.isEmpty(), QStringLiteral("unerwartete Boxen: ") + unexpected.join(QStringLiteral(" | ")));
        window.close();
    }
    // The connection is removed only after the block has ended, when the window and what it held
    // are gone. Qt warns about a connection still in use if it is removed earlier.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    // The workers' signal carriers hold the imported rows until they are deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qputenv("PATH", path);
    ziele.arbeit(eigene.exit_code() == 0, QStringLiteral("Zielimpulse neben großen Speichervorgängen"));
}
