/*
 * Runs the logging set-up against real files and reads them back, covering line format, separate
 * files per category, daily rotation, parallel writers and a full disk. Messages enter through
 * Qt's ordinary logging calls, so their way through Qt's message handling is tested too. Before
 * each slot init() empties the data folder, the slot then starts logging with a clock it controls,
 * and cleanup() shuts logging down again. A slot must prepare its old files before it starts
 * logging.
 */
#include "core/app_context.h"
#include "core/logs.h"

#include "support/fullfilesystem.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include <cstdio>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// A missing file gives an empty list, the same as an empty file.
QStringList lines_of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // Records end in a line break, so "a\nb\n" splits into "a", "b" and an empty rest. Only that
    // rest is dropped; blank lines in between stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A clock the test moves by hand.
class ManualClock
{
public:
    explicit ManualClock(const QDateTime &start) : m_now(start) {}
    QDateTime now() const
    {
        QMutexLocker lock(&m_mutex);
        return m_now;
    }
    void set(const QDateTime &now)
    {
        QMutexLocker lock(&m_mutex);
        m_now = now;
    }

private:
    // Mutable so that the const now() can lock it. It guards the time against being read on one
    // thread while another sets it.
    mutable QMutex m_mutex;
    QDateTime m_now;
};

// Matches the first line of a main log record only; further lines of a message carry no time or
// level.
const QRegularExpression kMainLine(
    QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3} (DEBUG|INFO|WARNING|ERROR|CRITICAL) .*$"));

} // namespace

class TestLogs : public QObject
{
    Q_OBJECT

    QString m_dir;
    // Shared with the function given to the logging, which holds its own reference and so never
    // outlives its clock.
    std::shared_ptr<ManualClock> m_clock;

    // The clock stands still at the start time until a test moves it, even when that is the
    // current time.
    void setup_logs(const QDateTime &start = QDateTime::currentDateTime())
    {
        m_clock = std::make_shared<ManualClock>(start);
        KovraLogs::setup(m_dir, {false, [clock = m_clock] { return clock->now(); }});
    }

    QString log(const char *name) const { return m_dir + "/" + name; }

private Q_SLOTS:
    void init()
    {
        // Set anew each time, because the full-disk test points it at another file system.
        m_dir = DataFolders::data_path();
        QDir(m_dir).removeRecursively();
        DataFolders::create();
    }

    void cleanup() { KovraLogs::shutdown(); }

    void recordsHaveTheMainFormatAndLevels()
    {
        setup_logs(QDateTime(QDate(2026, 12, 15), QTime(7, 39, 0, 123)));
        qDebug() << "hidden";
        qInfo() << "eins";
        qWarning() << "zwei";
        qCritical() << "drei";
        KovraLogs::set_debug(true);
        // Debug records are dropped until debugging is switched on. The line break inside this
        // message is written as it is, so it yields two lines in the file.
        qDebug().noquote() << "Umlaute äöü\nTrace line";
        const QStringList lines = lines_of(log("kovra.log"));
        // qCritical() is recorded as ERROR, not as CRITICAL.
        QCOMPARE(lines, QStringList({"2026-12-15 07:39:00,123 INFO eins", "2026-12-15 07:39:00,123 WARNING zwei",
                                     "2026-12-15 07:39:00,123 ERROR drei",
                                     "2026-12-15 07:39:00,123 DEBUG Umlaute äöü", "Trace line"}));
        for (const QString &line : lines.mid(0, 4))
            QVERIFY2(kMainLine.match(line).hasMatch(), qPrintable(line));
    }

    void namedLogsGoToTheirFileAndTheMainLog_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("websocket") << "websocket_events.log";
        QTest::newRow("webservice") << "webservice_calls.log";
        QTest::newRow("slow") << "slow_queries.log";
    }

    void namedLogsGoToTheirFileAndTheMainLog()
    {
        QFETCH(QString, file);
        setup_logs(QDateTime(QDate(2026, 12, 15), QTime(8, 0, 1, 5)));
        if (file.startsWith("websocket"))
            qCInfo(lcWebsocketEvents).noquote() << "nachricht";
        else if (file.startsWith("webservice"))
            qCWarning(lcWebserviceCalls).noquote() << "nachricht";
        else
            qCInfo(lcSlowQueries).noquote() << "nachricht";
        // The category's own file has the time but no level, and 5 milliseconds are padded to 005.
        QCOMPARE(lines_of(m_dir + "/" + file), QStringList{"2026-12-15 08:00:01,005 nachricht"});
        const QStringList main = lines_of(log("kovra.log"));
        QCOMPARE(main.size(), 1);
        QVERIFY(kMainLine.match(main.first()).hasMatch());
        QVERIFY(main.first().endsWith(" nachricht"));
        // The message must not spill into the files of the other two categories.
        for (const char *other : {"websocket_events.log", "webservice_calls.log", "slow_queries.log"})
            if (file != other)
                QVERIFY(lines_of(log(other)).isEmpty());
    }

    void rotatesAtMidnightKeepingSevenCopies()
    {
        const QDate today(2026, 12, 15);
        // Eight older copies exist already (and an unrelated file that must stay).
        for (int i = 1; i <= 8; ++i) {
            // Gives copies dated 2026-12-14 back to 2026-12-07.
            QFile old(log("kovra.log.") + today.addDays(-i).toString("yyyy-MM-dd"));
            QVERIFY(old.open(QIODevice::WriteOnly));
        }
        QFile unrelated(log("kovra.log.bak"));
        QVERIFY(unrelated.open(QIODevice::WriteOnly));
        unrelated.close();

        setup_logs(QDateTime(today, QTime(23, 59, 59, 900)));
        qInfo() << "vorher";
        // Only 200 milliseconds pass, but the date changes: the calendar day decides, not the age
        // of the file.
        m_clock->set(QDateTime(today.addDays(1), QTime(0, 0, 0, 100)));
        qInfo() << "nachher";

        QCOMPARE(lines_of(log("kovra.log")), QStringList{"2026-12-16 00:00:00,100 INFO nachher"});
        QCOMPARE(lines_of(log("kovra.log.2026-12-15")), QStringList{"2026-12-15 23:59:59,900 INFO vorher"});
        QStringList copies = QDir(m_dir).entryList({"kovra.log.*"}, QDir::Files, QDir::Name);
        // With the new copy of 12-15 there would be nine dated ones; the newest seven stay, so
        // 12-07 and 12-08 are gone. The .bak file has no date and is not counted.
        QCOMPARE(copies, QStringList({"kovra.log.2026-12-09", "kovra.log.2026-12-10", "kovra.log.2026-12-11",
                                      "kovra.log.2026-12-12", "kovra.log.2026-12-13", "kovra.log.2026-12-14",
                                      "kovra.log.2026-12-15", "kovra.log.bak"}));
    }

    void fileFromAnEarlierDayRotatesAtTheFirstRecord()
    {
        {
            QFile file(log("kovra.log"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("alt\n");
            // Flushed before the time is set, because bytes written later, on closing, would move
            // the modification time back to now.
            file.flush();
            QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 10), QTime(18, 0)), QFileDevice::FileModificationTime));
        }
        setup_logs(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        qInfo() << "neu";
        // The copy is named after the day the file was last changed, not after the day before the
        // rotation.
        QCOMPARE(lines_of(log("kovra.log.2026-12-10")), QStringList{"alt"});
        QCOMPARE(lines_of(log("kovra.log")), QStringList{"2026-12-15 09:00:00,000 INFO neu"});
    }

    void concurrentWritersGiveWholeLines()
    {
        setup_logs();
        constexpr int threads = 8;
        constexpr int records = 300;
        std::vector<std::unique_ptr<QThread>> workers;
        for (int t = 0; t < threads; ++t) {
            // The number is captured by value, since the loop variable changes while the threads
            // run.
            workers.emplace_back(QThread::create([t] {
                for (int i = 0; i < records; ++i) {
                    // The 60 letters give the record a recognisable end, so a torn or mixed line
                    // fails the pattern.
                    qInfo().noquote() << QString("thread %1 record %2 ").arg(t).arg(i) + QString(60, QChar('x'));
                    qCInfo(lcWebserviceCalls).noquote() << QString("call %1 %2").arg(t).arg(i);
                }
            }));
            workers.back()->start();
        }
        for (auto &w : workers)
            QVERIFY(w->wait(20000));
        const QRegularExpression whole(
            "^\\S+ \\S+ INFO (thread \\d record \\d+ x{60}|call \\d \\d+)$");
        const QStringList main = lines_of(log("kovra.log"));
        // 8 threads times 300 rounds times 2 messages gives 4800 lines, as webservice calls land
        // in the main log too; their own file holds 2400.
        QCOMPARE(main.size(), threads * records * 2);
        for (const QString &line : main)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
        QCOMPARE(lines_of(log("webservice_calls.log")).size(), threads * records);
    }

    void aFullDiskSendsTheRecordsToStandardError()
    {
        FullFileSystem disk;
        KOVRA_REQUIRE_FULL_FILE_SYSTEM(disk);
        m_dir = disk.path();
        setup_logs(QDateTime(QDate(2026, 12, 15), QTime(7, 39, 0, 123)));
        qInfo() << "noch Platz";
        disk.fill();
        QTemporaryFile caught;
        QVERIFY(caught.open());
        // The records reach the file through the descriptor; it is read back by name.
        std::fflush(stderr);
        // Keeps the real standard error for restoring. No check stands between redirecting and
        // restoring, because a failing one would leave the slot with the output still redirected.
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(caught.handle(), STDERR_FILENO);
        // Longer than the room left in the file's last block.
        const QString text = QStringLiteral("Datenträger voll ") + QString(8000, 'x');
        qWarning().noquote() << text;
        // Anything still buffered has to reach the temporary file before the descriptor is
        // switched back.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        QFile written(caught.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), "2026-12-15 07:39:00,123 WARNING " + text + "\n");
        // Only the first line is compared, as part of the long record may still have fitted on the
        // disk.
        QCOMPARE(lines_of(log("kovra.log")).first(), QStringLiteral("2026-12-15 07:39:00,123 INFO noch Platz"));
    }

    void unopenableFileFailsSetup()
    {
        // A folder of that name makes it impossible to open the log file.
        QDir(m_dir).mkdir("kovra.log");
        QVERIFY_THROWS_EXCEPTION(std::exception, KovraLogs::setup(m_dir, {false, {}}));
        // The other log may already have been created when the set-up failed, but it must hold
        // nothing.
        QVERIFY(!QFile::exists(log("websocket_events.log")) || lines_of(log("websocket_events.log")).isEmpty());
    }
};

KOVRA_TEST_MAIN(TestLogs)
#include "tst_logs.moc"
