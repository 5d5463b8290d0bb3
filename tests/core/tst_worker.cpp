/*
 * Tests Worker, which runs a function on a thread pool and reports through a separate signal
 * carrier, is_signals. The outcome leaves the pool thread as a result or error signal, then
 * finished, and the slots run in the GUI thread once its event loop delivers them. The carrier
 * outlives the worker and deletes itself afterwards, so tests hold a QPointer to it and take its
 * null as the end of the run. Each slot starts with an empty log folder, because the lines written
 * by a run are checked too.
 */
#include "core/app_context.h"
#include "core/exceptions.h"
#include "core/logs.h"
#include "core/q_worker.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <stdexcept>

namespace {

// What the slots saw, in the order they ran.
struct Seen
{
    QStringList events;
    QVariant value;
    QVariantMap result_args;
    // Each slot combines its own check into this flag, so one call on a wrong thread turns it
    // false for good.
    bool allInGuiThread = true;
};

// Has to be called in the GUI thread and before the worker starts, or a fast worker could emit
// with nobody listening. The carrier is the context of the connections, so they end with it; the
// Seen object is held by reference and must live at least as long.
void watch(Worker *worker, Seen &seen)
{
    QThread *gui = QThread::currentThread();
    WorkerSignals *s = worker->is_signals;
    QObject::connect(s, &WorkerSignals::result, s, [&seen, gui](const QVariant &value, const QVariantMap &args) {
        seen.events << "result";
        seen.value = value;
        seen.result_args = args;
        seen.allInGuiThread &= QThread::currentThread() == gui;
    });
    QObject::connect(s, &WorkerSignals::error, s, [&seen, gui](const QString &text) {
        seen.events << "error:" + text;
        seen.allInGuiThread &= QThread::currentThread() == gui;
    });
    QObject::connect(s, &WorkerSignals::finished, s, [&seen, gui] {
        seen.events << "finished";
        seen.allInGuiThread &= QThread::currentThread() == gui;
    });
}

QStringList log_lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestWorker : public QObject
{
    Q_OBJECT

    QThreadPool m_pool;

    // Runs the worker on the pool and waits until its carrier is gone (so every queued slot ran).
    Seen run(const QString &name, Worker::Fn fn, const QVariant &result_args = QVariant())
    {
        // The slots write into this local, so the function waits for the carrier to go before
        // returning.
        Seen seen;
        auto *worker = new Worker(name, std::move(fn), result_args);
        watch(worker, seen);
        // Fetched before the start: the pool deletes the worker once it has run, and the worker
        // pointer must not be used afterwards.
        QPointer<WorkerSignals> carrier = worker->is_signals;
        m_pool.start(worker);
        // The macro contains a return without a value, which does not compile in a function
        // returning Seen; the lambda gives it a void function to leave.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(carrier.isNull(), 5000); }();
        return seen;
    }

private Q_SLOTS:
    void init()
    {
        // With a fresh folder the first and last lines of kovra.log belong to the worker of the
        // current slot.
        QDir(DataFolders::data_path()).removeRecursively();
        DataFolders::create();
        KovraLogs::setup(DataFolders::data_path(), {false, {}});
    }

    void cleanup() { KovraLogs::shutdown(); }

    void emitsInOrderInTheGuiThread_data()
    {
        QTest::addColumn<QVariant>("returned");
        QTest::addColumn<QVariant>("resultArgs");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QVariantMap>("expectedArgs");
        const QVariantMap args{{"with_reboot", true}, {"index", 3}};
        QTest::newRow("value") << QVariant(42) << QVariant(args) << QStringList{"result", "finished"} << args;
        // An empty list, false and an empty text are real results and are reported. Only an
        // invalid QVariant means there is nothing to report, and then finished comes alone.
        QTest::newRow("empty list") << QVariant(QVariantList()) << QVariant(args) << QStringList{"result", "finished"}
                                    << args;
        QTest::newRow("false") << QVariant(false) << QVariant() << QStringList{"result", "finished"} << QVariantMap();
        QTest::newRow("empty text") << QVariant(QString("")) << QVariant() << QStringList{"result", "finished"}
                                    << QVariantMap();
        QTest::newRow("nothing") << QVariant() << QVariant(args) << QStringList{"finished"} << QVariantMap();
        // Arguments that are not a map do not suppress the result; it arrives with an empty map.
        QTest::newRow("args not a map") << QVariant("x") << QVariant(QVariantList{1, 2})
                                        << QStringList{"result", "finished"} << QVariantMap();
    }

    void emitsInOrderInTheGuiThread()
    {
        QFETCH(QVariant, returned);
        QFETCH(QVariant, resultArgs);
        QFETCH(QStringList, events);
        QFETCH(QVariantMap, expectedArgs);
        QThread *caller = QThread::currentThread();
        QThread *ranIn = nullptr;
        const Seen seen = run("fetch", [&] {
            ranIn = QThread::currentThread();
            return returned;
        }, resultArgs);
        // The null check catches a function that was not called at all.
        QVERIFY(ranIn && ranIn != caller);
        QCOMPARE(seen.events, events);
        QVERIFY(seen.allInGuiThread);
        // Without a result signal the recorded value and arguments were never set, so there is
        // nothing to compare.
        if (events.first() == "result") {
            QCOMPARE(seen.value, returned);
            QCOMPARE(seen.result_args, expectedArgs);
        }
    }

    void errorsAreLoggedAndEmitted_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("emitted");
        QTest::addColumn<QString>("logged");
        // A lost connection is only a warning, while any other application error is logged as
        // ERROR. KovraConnectionError derives from KovraApplicationError, so the worker has to
        // tell them apart before it handles the base.
        QTest::newRow("connection error") << 0 << "Server nicht erreichbar" << "WARNING Server nicht erreichbar";
        QTest::newRow("application error") << 1 << "Server nicht erreichbar" << "ERROR Server nicht erreichbar";
        // A library's English reaches the caller in German; its own words stay in the log.
        QTest::newRow("standard error") << 2
                                        << "Im Programm ist ein unerwarteter Fehler aufgetreten (Einzelheiten in der "
                                           "Datei kovra.log)."
                                        << "WARNING Fehler: Server nicht erreichbar";
    }

    void errorsAreLoggedAndEmitted()
    {
        QFETCH(int, kind);
        QFETCH(QString, emitted);
        QFETCH(QString, logged);
        // The return type is spelled out because the body only throws, and void would be deduced
        // otherwise.
        const Seen seen = run("meldesystem_get_meldungen", [kind]() -> QVariant {
            if (kind == 0)
                throw KovraConnectionError("Server nicht erreichbar");
            if (kind == 1)
                throw KovraApplicationError("Server nicht erreichbar");
            throw std::runtime_error("Server nicht erreichbar");
        });
        QCOMPARE(seen.events, QStringList({"error:" + emitted, "finished"}));
        const QStringList lines = log_lines(DataFolders::data_path() + "/kovra.log");
        QStringList problems;
        // Section 2 onwards drops date and time, leaving the level and the text.
        for (const QString &line : lines)
            if (line.contains("Server nicht erreichbar"))
                problems << line.section(' ', 2);
        // Comparing the whole list also proves that the error was logged once and not twice.
        QCOMPARE(problems, QStringList{logged});
        QVERIFY(lines.first().endsWith("INFO start of Worker.run() with fn: meldesystem_get_meldungen"));
        // The end line has to be written even though the function threw.
        QVERIFY(lines.last().endsWith("INFO end of Worker.run meldesystem_get_meldungen"));
    }

    void logsOnlyTheNameNeverTheArguments()
    {
        const QString password = "Geheim-4711";
        // The password is passed both inside the function and in the result arguments, and only
        // its length is returned, so a log line with either content would show it.
        run("login", [password] { return QVariant(password.size()); }, QVariantMap{{"pw", password}});
        const QStringList lines = log_lines(DataFolders::data_path() + "/kovra.log");
        // An empty log would pass the loop below without checking anything.
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY(!line.contains(password));
    }

    void workerDroppedBeforeRunningEmitsNothing()
    {
        Seen seen;
        auto *worker = new Worker("never", [] { return QVariant(1); });
        watch(worker, seen);
        QPointer<WorkerSignals> carrier = worker->is_signals;
        // The worker was not handed to a pool, so the test still owns it. Deleting it must also
        // get rid of the carrier.
        delete worker;
        QTRY_VERIFY(carrier.isNull());
        QVERIFY(seen.events.isEmpty());
    }

    // The carrier lives until every slot connected for finished has been reached, however fast
    // the GUI thread is: a slot lost there left a busy box open for good.
    void everyFinishedSlotIsReached()
    {
        constexpr int workers = 2000;
        int finished = 0;
        QObject context;
        for (int i = 0; i < workers; ++i) {
            auto *worker = new Worker(QString::number(i), [] { return QVariant(1); });
            // More slots than the one watched, as a window connects them.
            QObject::connect(worker->is_signals, &WorkerSignals::result, &context, [] {});
            QObject::connect(worker->is_signals, &WorkerSignals::finished, &context, [] {});
            // Slots run in the order they were connected, so the counter sits on the last one, the
            // first to be lost if the carrier went too early.
            QObject::connect(worker->is_signals, &WorkerSignals::finished, &context, [&finished] { ++finished; });
            QThreadPool::globalInstance()->start(worker);
            // Delivering events after every start lets the GUI thread handle signals while a
            // worker may still be finishing, which is the timing under test.
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished, workers, 20000);
    }

    // A flush of deferred deletes alone, as every wait of a test does after its events, skips the
    // queued slots: the carrier must not be deleted there before they ran.
    void slotsOutliveAFlushOfDeferredDeletes()
    {
        Seen seen;
        auto *worker = new Worker("fetch", [] { return QVariant(1); });
        watch(worker, seen);
        QPointer<WorkerSignals> carrier = worker->is_signals;
        m_pool.start(worker);
        // Waiting for the pool does not run the event loop, so the function is done but its
        // signals are still queued when the flush comes.
        QVERIFY(m_pool.waitForDone(5000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(carrier.isNull());
        QCOMPARE(seen.events, QStringList({"result", "finished"}));
    }

    void devicePoolRunsOneAtATimeInOrder()
    {
        auto pool = create_device_pool();
        QCOMPARE(pool->maxThreadCount(), 1);
        // A negative timeout means the thread does not expire, so it is kept between jobs.
        QCOMPARE(pool->expiryTimeout(), -1);
        QStringList order;
        QMutex mutex;
        std::atomic<int> running{0};
        std::atomic<bool> overlapped{false};
        for (int i = 0; i < 5; ++i) {
            pool->start(new Worker(QString::number(i), [&, i] {
                // fetch_add() returns the count from before the increment; above 0 means another
                // job was still inside. Once set, the flag stays set.
                overlapped = overlapped || running.fetch_add(1) > 0;
                // Keeps a job inside long enough for a second thread to run into it.
                QThread::msleep(5);
                {
                    QMutexLocker lock(&mutex);
                    order << QString::number(i);
                }
                running.fetch_sub(1);
                return QVariant();
            }));
        }
        // Also needed because the jobs use this slot's local variables by reference.
        QVERIFY(pool->waitForDone(5000));
        QCOMPARE(order, QStringList({"0", "1", "2", "3", "4"}));
        QVERIFY(!overlapped);
    }
};

// The generated moc code is included below the class, because Q_OBJECT stands in a source file and
// that code needs the full class definition.
KOVRA_TEST_MAIN(TestWorker)
#include "tst_worker.moc"
