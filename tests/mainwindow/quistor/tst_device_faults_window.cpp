// Faults of the device's side against the real window and the fake device: a link that swallows
// everything, a poll that has a runner gone before his finish impulse is here, a device clock
// behind the computer's, a device reset that counts the timing index anew, a run across midnight,
// and frames and answers that are no events.

#include "mainwindow/quistor/finish_swap.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/start_queue.h"
#include "mainwindow/quistor/system_tab.h"
#include "support/quistorwindowfixture.h"
#include "support/testmaincontext.h"
#include "timing/websockets.h"
#include "ui/dialogs/dialog_switch_timestamps.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QWebSocket>

#include <algorithm>

namespace {

// The day of the window's test clock, which chose every heat at 14:05:06.
QDateTime on_race_day(const QTime &time)
{
    return QDateTime(QDate(2026, 2, 3), time);
}

} // namespace

// Each test calls open() itself, since some need other window seams, and cleanup() closes the
// window after every one. Unless a test replaces the seams, the window's clock stands at 14:05:06
// and its timers stay still, so polls and waits are set off by hand.
class TestDeviceFaultsWindow : public QObject
{
    Q_OBJECT

private:
    QuistorWindowFixture m;
    // The device's clock, read by the fake through the lambda that open() sets. Moving it between
    // a start and a finish makes the run's time: 5 seconds become "500", because zeit counts
    // hundredths of a second.
    QDateTime m_fake_now;
    int m_race = 0;

    QuistorController &quistor() const { return m.quistor(); }
    Ui_MainWindow &form() const { return m.form(); }

    void open(const std::function<void(WindowSeams &)> &adjust = {})
    {
        m.open("device_faults.sqlite", adjust);
        m_fake_now = on_race_day(QTime(14, 30));
        m.fake->set_clock([this] { return m_fake_now; });
        m_race = m.add_runners(40);
    }

    void connect_websocket() { m.connect_websocket(); }
    void time_run_one() { m.time_heat(m_race, 1); }

    // Joins the state and the time so that one comparison checks both: "AdS -" is a started run
    // without a time, "OK 500" a finished one of 5.00 s. The row is found by bib alone, so a test
    // must not start the same bib twice.
    QString row_of(const QString &bib) const
    {
        return m.value("SELECT gueltig || ' ' || IFNULL(zeit, '-') FROM zeiten WHERE geraete_name = '" + bib + "'").toString();
    }

    FakeQuistor::Event start(const QString &bib)
    {
        m.fake->queue(bib);
        const FakeQuistor::Event event = m.fake->trigger_start();
        // QTRY_COMPARE leaves its function with a bare return when it fails, which a function
        // returning an Event does not allow. The lambda takes that return. Waiting for the row
        // here means that a finish triggered afterwards finds its start stored.
        [&] { QTRY_COMPARE(row_of(bib), QString("AdS -")); }();
        return event;
    }

    QString debug_pane() const { return form().plainTextEditQuistorSystem->toPlainText(); }

    // Counts over the whole journal. A new connection fetches the events too, so a test that
    // expects an exact number has to clear the journal after connecting.
    int all_events_fetches() const
    {
        const QList<FakeQuistor::JournalEntry> journal = m.fake->journal();
        return int(std::count_if(journal.cbegin(), journal.cend(), [](const FakeQuistor::JournalEntry &entry) {
            return entry.path == "/timing/results/" && entry.raw_query.contains("all_events");
        }));
    }

private slots:
    void cleanup() { m.close(); }

    void a_link_that_swallows_everything_is_reopened_and_its_finish_reaches_the_times()
    {
        // The window's timers run and its clock goes on, as in the race office.
        QElapsedTimer running;
        running.start();
        open([&running](WindowSeams &seams) {
            seams.start_timer = [](QTimer &timer, int interval_ms) { timer.start(interval_ms); };
            seams.clock = [&running] { return on_race_day(QTime(14, 5, 6)).addMSecs(running.elapsed()); };
        });
        // open() has just tied the device to m_fake_now, so this must come after it. With both
        // clocks on the same timer the device does not lag behind the window, and no advice about
        // its clock mixes with the link's notice.
        m.fake->set_clock([&running] { return on_race_day(QTime(14, 5, 6)).addMSecs(running.elapsed()); });
        time_run_one();
        QSignalSpy notices(&quistor().websockets(), &KovraWebsockets::link_notice);
        start("5");

        m.fake->swallow_websocket(true);
        QTest::qWait(1000);
        m.fake->trigger_finish();
        // The impulse itself is swallowed, so the finish can only get here by a fetch over HTTP.
        // The time is real and varies from run to run, hence only the state is compared.
        QTRY_VERIFY_WITH_TIMEOUT(row_of("5").startsWith("OK "), 30000);
        QVERIFY(m.prompts->boxes.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), 30000);
        QVERIFY2(notices.first().first().toString().contains("antwortet seit"), qPrintable(notices.first().first().toString()));

        // Once the link answers again it is up without a click.
        m.fake->swallow_websocket(false);
        QTRY_COMPARE_WITH_TIMEOUT(quistor().websockets().websocket_client->state(), QAbstractSocket::ConnectedState, 30000);
    }

    void a_runner_gone_from_the_poll_fetches_the_events_only_when_no_finish_follows_data()
    {
        QTest::addColumn<bool>("impulse_arrives");
        QTest::newRow("finish impulse still on its way") << true;
        QTest::newRow("finish impulse lost") << false;
    }

    void a_runner_gone_from_the_poll_fetches_the_events_only_when_no_finish_follows()
    {
        QFETCH(bool, impulse_arrives);
        open();
        time_run_one();
        start("5");
        // Lets the requests that follow the connection and the start come in, so that clearing the
        // journal really leaves it empty for the counts below.
        QTest::qWait(300);
        m.fake->clear_journal();

        // The device has the runner in the finish and answers the poll before his impulse is here.
        m.fake->swallow_websocket(true);
        m_fake_now = m_fake_now.addSecs(5);
        const FakeQuistor::Event finish = m.fake->trigger_finish();
        QTest::qWait(200);
        quistor().start_queue().quistor_timing_fetch_queue_pending_and_status_async();
        // The first journal entry shows that the poll has reached the device; the wait after it
        // gives the window time to read the answer before the link works again.
        QTRY_VERIFY(!m.fake->journal().isEmpty());
        QTest::qWait(300);
        m.fake->swallow_websocket(false);
        if (impulse_arrives) {
            m.fake->send_frames({FakeQuistor::timestamp_frame(finish)});
            QTRY_COMPARE(row_of("5"), QString("OK 500"));
            QCOMPARE(all_events_fetches(), 0);
        }
        // In the lost case the run must still be open here: the poll alone neither stores a finish
        // nor fetches the events before the grace time is over.
        QCOMPARE(row_of("5").startsWith("OK"), impulse_arrives);

        // The wait for the impulse ends.
        QTimer *grace = m.window->timers().value("quistor_left_course_check");
        QVERIFY(grace);
        // Fires the waiting timer at the next turn of the event loop instead of after its real
        // interval. In the case with an impulse nothing may follow, which only a fixed wait can
        // show.
        grace->start(0);
        if (impulse_arrives) {
            QTest::qWait(500);
            QCOMPARE(all_events_fetches(), 0);
        } else {
            QTRY_COMPARE(row_of("5"), QString("OK 500"));
            QCOMPARE(all_events_fetches(), 1);
            QVERIFY(debug_pane().contains("Ohne Zielimpuls von der Strecke: Index " + finish.i));
        }
    }

    void a_device_clock_behind_the_computer_keeps_the_fetched_times()
    {
        open();
        // The device was left on another time zone: two hours behind the window's 14:05:06.
        m_fake_now = on_race_day(QTime(12, 5, 6));
        m.choose_heat(m_race, 1);
        const QString told = "Die Uhr der Anlage (03.02.2026 12:05:06) weicht um 120.0 min von der des Computers "
                             "(03.02.2026 14:05:06) ab. \"Uhrzeit setzen\" im Tab System stellt sie nach dem Computer.";
        QTRY_VERIFY(debug_pane().contains(told));
        QCOMPARE(m.window->statusBar()->currentMessage(), told);
        // Said once; the device's clock is set only after a question naming both times.
        quistor().system().quistor_system_fetch_info_async();
        QTest::qWait(300);
        QCOMPARE(debug_pane().count(told), 1);
        QVERIFY(m.prompts->boxes.isEmpty());
        // Counts the requests that could have set the device's clock. It must stay at zero after
        // the question is answered with No.
        const auto clock_sets = [this] {
            int sets = 0;
            for (const FakeQuistor::JournalEntry &entry : m.fake->journal())
                sets += entry.method == "POST" && entry.path.startsWith("/system") ? 1 : 0;
            return sets;
        };
        m.prompts->answer(QMessageBox::No);
        form().pushButtonQuistorSetClock->click();
        QCOMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().text,
                 QString("Soll die Anlage Datum und Uhrzeit des Computers übernehmen?\nComputer: 03.02.2026 14:05:06\n"
                         "Anlage: 03.02.2026 12:05:06\nDie folgenden Zeitstempel der Anlage zählen dann nach der Uhr des "
                         "Computers; für Läufer auf der Strecke ist das keine Zeit."));
        QTest::qWait(200);
        QCOMPARE(clock_sets(), 0);

        form().tabWidgetQuistor->setCurrentIndex(1);
        quistor().quistor_tab_click_handler(1);
        connect_websocket();
        // The poll fails: the finish finds no row, and the fetch's merge must claim the start.
        m.fake->set_fault("/timing/", "get_name_queue_and_running_times", FakeQuistor::Fault::status(500));
        // Taken at face value, a start at 12:31 lies before the heat's choice at 14:05:06 and
        // would not be claimed. By the device's own clock the choice was at 12:05:06, so the start
        // belongs to the heat; the finish 50 s later gives 5000.
        m_fake_now = on_race_day(QTime(12, 31));
        m.fake->queue("7");
        m.fake->trigger_start();
        m_fake_now = on_race_day(QTime(12, 31, 50));
        m.fake->trigger_finish();
        QTRY_COMPARE(row_of("7"), QString("OK 5000"));
        QVERIFY(!m.window->statusBar()->currentMessage().contains("ohne Start"));
    }

    void after_a_device_reset_a_finish_goes_to_the_run_of_its_own_start()
    {
        open();
        // Gives the two runners names of their own, so that the swap dialog at the end shows which
        // of them it took for the shared index.
        m.exec("UPDATE wettkaempfer SET name = 'Fischer', vorname = 'Laura' WHERE id = (SELECT wettkaempfer_id FROM "
               "starter WHERE startnummer = 20)");
        m.exec("UPDATE wettkaempfer SET name = 'Huber', vorname = 'Max' WHERE id = (SELECT wettkaempfer_id FROM "
               "starter WHERE startnummer = 30)");
        time_run_one();
        const FakeQuistor::Event before = start("20");
        m_fake_now = m_fake_now.addSecs(5);
        m.fake->trigger_finish();
        QTRY_COMPARE(row_of("20"), QString("OK 500"));

        // The device restarts and counts from 1 again; its HTTP fails, so no poll stores 30's start.
        m.fake->reset_index();
        m.fake->set_fault("/timing/", "get_name_queue_and_running_times", FakeQuistor::Fault::status(500));
        m_fake_now = m_fake_now.addSecs(60);
        m.fake->queue("30");
        const FakeQuistor::Event after = m.fake->trigger_start();
        // The case rests on this: both runs carry the same index, so the index alone can no longer
        // tell whose finish comes in.
        QCOMPARE(after.i, before.i);
        m_fake_now = m_fake_now.addMSecs(47020);
        m.fake->trigger_finish();
        // 47,020 ms are 47.02 s, so 4702. Matching the finish to bib 20's run instead would have
        // raised the notice of a second finish and left bib 30 without a time.
        QTRY_COMPARE(row_of("30"), QString("OK 4702"));
        QCOMPARE(row_of("20"), QString("OK 500"));
        QVERIFY(!debug_pane().contains("Zweite Zielzeit"));
        QVERIFY(!m.window->statusBar()->currentMessage().contains("Zweite Zielzeit"));

        // The swap dialog names the runner of the run, not the one who had the index before.
        m.fake->clear_faults();
        QStringList shown;
        // Takes the place of the dialog's own event loop: it reads index, bib and name from
        // columns 1 to 3 and rejects, so that no stamps are swapped.
        m.dialogs = [&shown](QDialog &dialog) {
            if (auto *swap = qobject_cast<DialogQuistorSwitchTimestamps *>(&dialog))
                for (int row = 0; row < swap->tableWidget->rowCount(); ++row)
                    shown << swap->tableWidget->item(row, 1)->text() + " " + swap->tableWidget->item(row, 2)->text() + " "
                                 + swap->tableWidget->item(row, 3)->text();
            return int(QDialog::Rejected);
        };
        quistor().swap().quistor_timing_fetch_neighbors_for_swap(after.i);
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY2(shown.contains(after.i + " 30 Huber, Max"), qPrintable(shown.join(" | ")));
        QVERIFY2(!shown.join(" ").contains("Fischer"), qPrintable(shown.join(" | ")));
    }

    void a_run_across_midnight_counts_across_midnight()
    {
        open();
        time_run_one();
        m_fake_now = on_race_day(QTime(23, 59, 43));
        start("60");
        // 17 s up to midnight and 5.342 s after it make 22.342 s, stored as 2234. The finish has
        // the smaller time of day, yet it must not be refused as lying before the start.
        m_fake_now = QDateTime(QDate(2026, 2, 4), QTime(0, 0, 5, 342));
        m.fake->trigger_finish();
        QTRY_COMPARE(row_of("60"), QString("OK 2234"));
        QVERIFY(!m.window->statusBar()->currentMessage().contains("vor dem Start"));
    }

    void frames_and_answers_that_are_no_events_are_told()
    {
        open();
        time_run_one();
        m.fake->send_binary_frame(QByteArray("\x01\x02\x03", 3));
        QTRY_VERIFY(debug_pane().contains("Die Anlage hat einen Binär-Rahmen (3 Bytes) gesendet; er wurde nicht ausgewertet."));

        // A WLAN's login page answers in place of the device.
        m.fake->set_fault("/timing/", "get_name_queue_and_running_times",
                          FakeQuistor::Fault::status(200, "<html><body>Bitte anmelden</body></html>", "text/html"));
        m.fake->queue("3");
        m.fake->trigger_start();
        QTRY_VERIFY(debug_pane().contains("Die Abfrage der Läufer auf der Strecke bekam eine HTML-Seite statt einer "
                                          "Antwort der Anlage (Anmeldeseite eines WLANs?): <html><body>Bitte anmelden"));
        QCOMPARE(quistor().websockets().websocket_client->state(), QAbstractSocket::ConnectedState);
        QVERIFY2(m.prompts->boxes.isEmpty(), qPrintable(m.prompts->boxes.value(0).text));
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestDeviceFaultsWindow)
#include "tst_device_faults_window.moc"
