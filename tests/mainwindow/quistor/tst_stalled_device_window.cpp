#include "mainwindow/admin/admin_controller.h"
#include "support/pausemeter.h"
#include "support/quistorwindowfixture.h"
#include "support/testmaincontext.h"

#include <QElapsedTimer>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Short enough for several ticks while one device call hangs.
constexpr int poll_interval_ms = 500;
// The longest a GUI-thread timer may wait (less what a loaded machine adds by leaving the thread
// without a processor): a window that pauses longer feels stuck.
constexpr qint64 longest_allowed_pause_ms = 50;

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
        m.window->admin().create_test_data();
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

        QTest::qWait(1000);
        m.form().tableViewQuistorStartliste->setFocus();
        QTest::keyClick(m.window->windowHandle(), Qt::Key_Space);
        QCOMPARE(m.value("SELECT station FROM zeiten_log").toInt(), -128);
        QCOMPARE(m.window->statusBar()->currentMessage(), QString("Handzeit ZIEL gespeichert"));
        QVERIFY(m.prompts->boxes.isEmpty());
        pauses.skip();

        QTRY_VERIFY_WITH_TIMEOUT(!m.prompts->boxes.isEmpty(), 10000);
        const qint64 box_after_ms = since_fetch.elapsed();
        QVERIFY2(box_after_ms >= 4500 && box_after_ms < 8000, qPrintable(QString::number(box_after_ms)));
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
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestStalledDeviceWindow)
#include "tst_stalled_device_window.moc"
