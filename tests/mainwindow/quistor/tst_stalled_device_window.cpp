#include "core/exceptions.h"
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/admin/database_backup.h"
#include "mainwindow/quistor/start_queue.h"
#include "support/pausemeter.h"
#include "support/quistorwindowfixture.h"
#include "support/testmaincontext.h"
#include "timing/quistor.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Short enough for several ticks while one device call hangs.
constexpr int poll_interval_ms = 500;
// The longest a GUI-thread timer may wait, less what a loaded machine adds by leaving the thread
// without a processor. A wait for the stalled device would hold it for the client's time-out of
// 2 s at least; a loaded machine adds up to a few tenths of a second in other ways (a lock held by
// a thread waiting for a processor, the disk).
constexpr qint64 longest_allowed_pause_ms = 500;

// Runs the event loop for `ms` or until the window shows a box; QTest's waits sleep between
// their turns of the loop, which would count as pauses of the window.
void run_event_loop(int ms, ScriptedPrompts &prompts)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    prompts.on_box = [&loop](const ShownBox &) { loop.quit(); };
    loop.exec();
    prompts.on_box = {};
}

} // namespace

// A device that takes requests but never answers them must not stall the window: the queue poll
// goes on, the fetch fails with a box after the client's time-out, and a hand time is stored at
// once meanwhile.
class TestStalledDeviceWindow : public QObject
{
    Q_OBJECT

private:
    QuistorWindowFixture m;

    int timing_requests() const
    {
        const QList<FakeQuistor::JournalEntry> journal = m.fake->journal();
        return int(std::count_if(journal.cbegin(), journal.cend(),
                                 [](const FakeQuistor::JournalEntry &entry) { return entry.path == "/timing/"; }));
    }

private slots:
    void init()
    {
        // Only the queue poll runs, and faster than in the field.
        m.open("stalled.sqlite", [this](WindowSeams &seams) {
            seams.start_timer = [this](QTimer &timer, int) {
                if (m.window && &timer == m.window->timers().value("quistor_results"))
                    timer.start(poll_interval_ms);
            };
        });
    }

    void cleanup() { m.close(); }

    void a_stalled_device_leaves_the_window_responsive()
    {
        m.window->show();
        m.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.window.get()));
        m.window->admin().backup().create_test_data();
        m.choose_heat(m.value("SELECT id FROM wettkaempfe WHERE name = 'Riesenslalom'").toInt(), 1);
        m.form().tabWidgetQuistor->setCurrentIndex(1);
        m.quistor().quistor_tab_click_handler(1);
        // The tab's first poll still gets its answer.
        QTRY_COMPARE(timing_requests(), 1);
        QTest::qWait(100);

        m.fake->set_fault("/timing/", "*", FakeQuistor::Fault::stall());
        m.fake->set_fault("/timing/results/", "all_events", FakeQuistor::Fault::stall());
        int ticks = 0;
        QTimer *poll = m.window->timers().value("quistor_results");
        QVERIFY(poll && poll->isActive());
        connect(poll, &QTimer::timeout, this, [&ticks] { ++ticks; });
        PauseMeter pauses;
        QElapsedTimer since_fetch;
        since_fetch.start();
        m.form().pushButtonQuistorFetchResults->click();

        run_event_loop(1000, *m.prompts);
        // The device's writer stores the hand time; the window waits neither for it nor for the
        // stalled device.
        m.form().tableViewQuistorStartliste->setFocus();
        QTest::keyClick(m.window->windowHandle(), Qt::Key_Space);
        QTRY_COMPARE(m.window->statusBar()->currentMessage(), QString("Handzeit ZIEL gespeichert"));
        QCOMPARE(m.value("SELECT station FROM zeiten_log").toInt(), -128);
        QVERIFY(m.prompts->boxes.isEmpty());

        run_event_loop(15000, *m.prompts);
        const qint64 box_after_ms = since_fetch.elapsed();
        pauses.stop();
        // After the fetch's own time-out of 5 s (a timer may fire a twentieth early), and not
        // behind more than the one poll that may have been under way.
        QVERIFY2(box_after_ms >= 4500 && box_after_ms < 10000, qPrintable(QString::number(box_after_ms)));
        QCOMPARE(m.prompts->boxes.size(), 1);
        QVERIFY2(m.prompts->boxes.first().text.contains("hat nicht rechtzeitig geantwortet"),
                 qPrintable(m.prompts->boxes.first().text));
        // The polls waiting behind the fetch reach the device now.
        QTRY_COMPARE(timing_requests(), 2);
        QVERIFY2(ticks >= 8, qPrintable(QString::number(ticks)));
        QVERIFY(poll->isActive());
        const PauseMeter::Pause longest = pauses.longest();
        QVERIFY2(pauses.longest_own_ms() <= longest_allowed_pause_ms,
                 qPrintable(QStringLiteral("%1 ms without the wait for a processor; longest pause %2 ms, "
                                           "%3 ms of it on a processor, %4 ms waiting for one")
                                .arg(pauses.longest_own_ms())
                                .arg(longest.wall_ms)
                                .arg(longest.cpu_ms)
                                .arg(longest.runqueue_ms)));
    }

    void closing_drops_the_device_calls_still_waiting()
    {
        m.fake->set_fault("/timing/", "*", FakeQuistor::Fault::stall());
        m.window->admin().backup().create_test_data();
        m.choose_heat(m.value("SELECT id FROM wettkaempfe WHERE name = 'Riesenslalom'").toInt(), 1);
        for (int i = 0; i < 3; ++i)
            m.quistor().start_queue().quistor_timing_fetch_queue_pending_and_status_async();
        QTRY_COMPARE(timing_requests(), 1);
        m.window->close();
        // The call under way ends at its time-out; none of the waiting ones follows it.
        QTest::qWait(QuistorWebservices::timeout_ms + 500);
        QCOMPARE(timing_requests(), 1);
    }

    // A device call reads the configuration the window was given: the window is gone only once
    // the call under way has ended.
    void no_device_call_outlives_the_window()
    {
        m.fake->set_fault("/timing/", "*", FakeQuistor::Fault::stall());
        const auto ended = std::make_shared<std::atomic<bool>>(false);
        m.window->threadpool_quistor().start([config = &m.config, ended] {
            try {
                QuistorWebservices(*config).timing_get_queue_pending_and_status();
            } catch (const KovraConnectionError &) {
            }
            *ended = true;
        });
        QTRY_COMPARE(timing_requests(), 1);
        m.window->close();
        m.window.reset();
        QVERIFY(*ended);
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestStalledDeviceWindow)
#include "tst_stalled_device_window.moc"
