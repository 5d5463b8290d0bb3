// The road of the device's impulses into the times of the real window against the fake device:
// a full disk, a dropped link, a writer that cannot open the database, the database file gone
// while timing, stamps that cannot be times, the fetch and its merge, an oversized frame, the
// backup while finishes come in, closing with frames waiting, a restore of the database, the
// old-times advice and a restart in the middle of the day or on the next day; a finish is not held
// behind the impulses waiting before it.

#include "database/database.h"
#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/ergebnisse/results_page.h"
#include "mainwindow/quistor/dialog_timestamp_select.h"
#include "mainwindow/quistor/dialog_zeit_bearbeiten.h"
#include "mainwindow/quistor/dialog_zeit_hinzufuegen.h"
#include "mainwindow/quistor/heat_selection.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/storage_alarm.h"
#include "models/results_table_model.h"
#include "support/fullfilesystem.h"
#include "support/pausemeter.h"
#include "support/quistorwindowfixture.h"
#include "support/slowdisk.h"
#include "support/testmaincontext.h"
#include "timing/websockets.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/palettes.h"
#include "ui/progress_box.h"
#include "ui/statusbar.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The day of the window's test clock, which chose every heat at 14:05:06.
QDateTime on_race_day(const QTime &time)
{
    return QDateTime(QDate(2026, 2, 3), time);
}

// Device stamps count ten-thousandths of a second since midnight: 14:10 is 51,000 s and becomes
// 510,000,000. A whole day stays below 864,000,000, so a stamp also fits the int that some dialogs
// take.
qint64 stamp_at(const QTime &time)
{
    return qint64(time.msecsSinceStartOfDay()) * 10;
}

} // namespace

// init() gives each test a window on intake.sqlite with 12 runners; a test that needs other seams
// or another disk closes it and opens its own. The window's clock stands at 14:05:06 and the
// device's begins at 14:30, so starts come after the heat was chosen unless a test moves a clock.
class TestIntakeWindow : public QObject
{
    Q_OBJECT

private:
    QuistorWindowFixture m;
    // Read through the lambda set in open() whenever the fake needs the time, so an assignment
    // here is enough to move the device's clock. It has to be moved before the impulse that should
    // carry the new time is triggered.
    QDateTime m_fake_now;
    // The window's own clock, where a test sets it.
    QDateTime m_window_now;
    int m_race = 0;

    QuistorController &quistor() const { return m.quistor(); }
    Ui_MainWindow &form() const { return m.form(); }
    StatusbarHandler &bar() const { return quistor().statusbar_handler(); }

    // The fake exists only once the fixture is open, so its clock is set after that. The id that
    // add_runners() returns is the race that every later choice of a heat uses.
    void open(const QString &db_name, const std::function<void(WindowSeams &)> &adjust = {})
    {
        m.open(db_name, adjust);
        m_fake_now = on_race_day(QTime(14, 30));
        m.fake->set_clock([this] { return m_fake_now; });
        m_race = m.add_runners(12);
    }

    void connect_websocket() { m.connect_websocket(); }

    // Heat run 1 on the Zeitnahme tab, the link up.
    void time_run_one() { m.time_heat(m_race, 1); }

    // The runner starts on the device and the poll stores the start.
    FakeQuistor::Event start(const QString &bib)
    {
        m.fake->queue(bib);
        const FakeQuistor::Event event = m.fake->trigger_start();
        // The lambda takes the bare return of a failing QTRY_COMPARE, which this function could
        // not make itself. Tests rely on the wait: without a stored start, a finish would take the
        // other road, by a fetch from the device.
        [&] { QTRY_COMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '" + bib + "'").toString(), QString("AdS")); }();
        return event;
    }

    // Copies the start, so that index and bib match its run, and changes only station and stamp.
    // The stamp is text, which lets a test send values that no clock could give, such as a number
    // too large for 64 bits.
    void send_finish(const FakeQuistor::Event &start, const QString &stamp)
    {
        FakeQuistor::Event finish = start;
        finish.c = "128";
        finish.m = stamp;
        m.fake->send_frames({FakeQuistor::timestamp_frame(finish)});
    }

    // Compares the whole query, so only the plain fetch of all events counts. Connecting the
    // websocket makes one such request already, which expected numbers have to include unless the
    // journal was cleared.
    int all_events_requests() const
    {
        int count = 0;
        for (const FakeQuistor::JournalEntry &entry : m.fake->journal())
            count += entry.raw_query == "action=all_events" ? 1 : 0;
        return count;
    }

    QStringList box_titles() const
    {
        QStringList titles;
        for (const ShownBox &box : std::as_const(m.prompts->boxes))
            titles << box.title;
        return titles;
    }

    // The stamps the picker of "Zeit bearbeiten" offers for the finish of the run of `bib`.
    QList<qint64> finishes_offered(const QString &bib, qint64 start, qint64 finish)
    {
        DialogZeitBearbeiten dialog(m.window.get(), {m.window->boxes(), [this](QDialog &d) { return m.dialogs(d); }},
                                    bib, int(start), int(finish));
        QList<qint64> offered;
        m.dialogs = [&](QDialog &d) {
            if (auto *picker = qobject_cast<DialogTimestampSelect *>(&d))
                for (int r = 0; r < picker->tableViewTimestamps->model()->rowCount(); ++r)
                    offered << picker->tableViewTimestamps->model()->index(r, 1).data().toLongLong();
            return int(QDialog::Rejected);
        };
        dialog.pushButtonSelectStopTimestamp->click();
        return offered;
    }

    QString db_path() const { return DataFolders::data_path() + "/intake.sqlite"; }
    // The link and the storage alarm share this one label. A text that begins with "Websocket: "
    // therefore means that the alarm is over.
    QString alarm() const { return bar().statusbar_websocket_widget->text(); }
    // Counts finishes in the event log, not finished runs: a stamp that was refused as a time is
    // logged as well and counts here.
    int finishes_stored() const { return m.value("SELECT count(*) FROM ereignis_log WHERE station = 128").toInt(); }

    // The window anew, with the storage alarm's retries running.
    void reopen_with_retries()
    {
        m.close();
        open("intake.sqlite", [this](WindowSeams &seams) {
            // Only the store's retry timer really starts; all the others stay still, so that
            // nothing else writes or polls during a measurement. The window pointer is still null
            // while the window is being built, hence the check before its timers are asked.
            seams.start_timer = [this](QTimer &timer, int interval_ms) {
                if (m.window && &timer == m.window->timers().value("quistor_store_retry"))
                    timer.start(interval_ms);
            };
        });
    }

    // Returns -1 when the table has no results model yet, so that a missing model is not taken for
    // an empty table with 0 rows.
    int results_rows() const
    {
        const auto *model = qobject_cast<ResultsTableModel *>(form().tableViewQuistorErgebnisse->model());
        return model ? model->rowCount() : -1;
    }

private slots:
    void init() { open("intake.sqlite"); }

    void cleanup() { m.close(); }

    void a_full_disk_keeps_the_impulses_in_order_until_it_takes_them_again()
    {
        FullFileSystem disk(QStringLiteral("16m"));
        KOVRA_REQUIRE_FULL_FILE_SYSTEM(disk);
        m.close();
        // The fixture takes a name relative to the data folder, so the path to the small disk is
        // turned into a relative one. Only this window's database lies there.
        open(QDir(DataFolders::data_path()).relativeFilePath(disk.path() + "/voll.sqlite"));
        time_run_one();
        const FakeQuistor::Event first = start("1");
        const FakeQuistor::Event second = start("2");
        const int boxes_before = int(m.prompts->boxes.size());

        // Filled only after both starts are stored, so that the finishes are the first writes to
        // fail.
        disk.fill();
        m_fake_now = m_fake_now.addSecs(45);
        m.fake->trigger_finish();
        m.fake->trigger_finish();
        QTRY_COMPARE(bar().statusbar_websocket_widget->text(), QString("Zeiten werden nicht gespeichert: Datenträger voll"));
        QCOMPARE(bar().statusbar_websocket_widget->styleSheet(), CurrentTheme::theme().STATUS_WARN);
        QTRY_COMPARE(quistor().websockets().quistor_last_websocket_received.has_value(), true);
        // A second box would come from the second finish, shortly after the first. The fixed wait
        // gives it time to appear before the boxes are counted.
        QTest::qWait(200);
        // One box for the outage, not one per impulse; the link's own news does not hide it.
        QCOMPARE(m.prompts->boxes.size(), boxes_before + 1);
        QVERIFY(m.prompts->boxes.last().text.startsWith("Zeiten werden nicht gespeichert: Datenträger voll.\n\n"));
        // Writes the link's usual news to the label by hand; as long as impulses are waiting, the
        // alarm's text has to win.
        bar().statusbar_update_websocket_received();
        QCOMPARE(bar().statusbar_websocket_widget->text(), QString("Zeiten werden nicht gespeichert: Datenträger voll"));
        QCOMPARE(m.value("SELECT count(*) FROM ereignis_log WHERE station = 128").toInt(), 0);
        // A retry that fails again belongs to the same outage and must not bring another box.
        quistor().intake().quistor_timing_store_kept();
        QTest::qWait(200);
        QCOMPARE(m.prompts->boxes.size(), boxes_before + 1);

        disk.release();
        // Drops the requests made up to now, so that the single fetch expected below is the one
        // that follows the end of the outage.
        m.fake->clear_journal();
        quistor().intake().quistor_timing_store_kept();
        // The ids grow in the order of storing, so this shows that the kept finishes went in as
        // they came: the first runner's before the second's.
        QTRY_COMPARE(m.value("SELECT group_concat(geraete_index) FROM (SELECT geraete_index FROM ereignis_log "
                         "WHERE station = 128 ORDER BY id)")
                     .toString(),
                 first.i + "," + second.i);
        QCOMPARE(m.value("SELECT group_concat(gueltig) FROM zeiten ORDER BY id").toString(), QString("OK,OK"));
        QTRY_COMPARE(results_rows(), 2);
        QVERIFY(bar().statusbar_websocket_widget->text().startsWith("Websocket: "));
        // What arrived meanwhile is on the device: its list is fetched and merged.
        QTRY_COMPARE(all_events_requests(), 1);
        QCOMPARE(m.prompts->boxes.size(), boxes_before + 1);
        // The disk is a local object and is gone before cleanup() runs, so the window has to let
        // go of its database here.
        m.close();
    }

    void a_finish_costs_the_window_no_wait_for_a_worker_or_the_disk_data()
    {
        // Each row turns on one kind of wait and leaves the other at 0, so a stall can be put down
        // to its cause.
        QTest::addColumn<int>("lock_ms");
        QTest::addColumn<int>("flush_ms");
        QTest::newRow("a worker holds the write lock") << 2000 << 0;
        QTest::newRow("each flush to the disk is slow") << 0 << 1500;
    }

    void a_finish_costs_the_window_no_wait_for_a_worker_or_the_disk()
    {
        QFETCH(int, lock_ms);
        QFETCH(int, flush_ms);
        SlowDisk disk;
        // The quiet retries run; every other timer stays still.
        reopen_with_retries();
        time_run_one();
        start("1");
        // Without a lock to wait for, both flags start as true, so the shared waits and checks
        // below pass in the flush case too.
        std::atomic<bool> held{lock_ms == 0};
        std::atomic<bool> released{lock_ms == 0};
        std::thread worker([&] {
            if (lock_ms == 0)
                return;
            sqlite3 *db = nullptr;
            sqlite3_open_v2(QString(DataFolders::data_path() + "/intake.sqlite").toUtf8().constData(), &db,
                            SQLITE_OPEN_READWRITE, nullptr);
            // BEGIN IMMEDIATE takes the write lock at once rather than at the first write. The
            // flag rises only if that worked, so the finish is not triggered before the lock is
            // really held.
            held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            std::this_thread::sleep_for(std::chrono::milliseconds(lock_ms));
            // Set before the COMMIT: if the flag is still false when the test reads it, the lock
            // was certainly held at that moment.
            released = true;
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        QTRY_VERIFY(held);
        disk.set_flush_ms(flush_ms);
        const int flushes = disk.flushes();
        // The change counter of the window's own connection. It must be the same at the end,
        // because a write there would make the window wait for the lock or the flush.
        const qint64 window_changes = KovraDatabase::total_changes();
        PauseMeter pauses;
        m_fake_now = m_fake_now.addSecs(45);
        const FakeQuistor::Event finish = m.fake->trigger_finish();
        QTRY_VERIFY(form().plainTextEditQuistorSystem->toPlainText().contains("\"m\":\"" + finish.m + "\""));
        // Has to be read as soon as the frame shows in the pane. After the wait for the result
        // below, the worker would have let go in any case and the flag would prove nothing.
        const bool arrived_while_held = !released;
        QTRY_COMPARE_WITH_TIMEOUT(results_rows(), 1, 10000);
        // The meter's next tick measures a stall that ended just now.
        QTest::qWait(20);
        pauses.stop();
        disk.set_flush_ms(0);
        worker.join();
        // These two checks guard the test itself: the finish must have arrived during the lock, or
        // been stored with at least one flush. Otherwise a short pause would say nothing about
        // waiting.
        QVERIFY(lock_ms == 0 || arrived_while_held);
        QVERIFY(flush_ms == 0 || disk.flushes() > flushes);
        QCOMPARE(m.value("SELECT gueltig FROM zeiten").toString(), QString("OK"));
        QCOMPARE(m.value("SELECT count(*) FROM ereignis_log WHERE station = 128").toInt(), 1);
        // The writer stored it; the window's own connection wrote nothing.
        QCOMPARE(KovraDatabase::total_changes(), window_changes);
        QVERIFY2(bar().statusbar_websocket_widget->text().startsWith("Websocket: "),
                 qPrintable(bar().statusbar_websocket_widget->text()));
        QVERIFY(m.prompts->boxes.isEmpty());
        // Far below the wait; wide for a loaded machine.
        QVERIFY2(pauses.longest_own_ms() <= 500, qPrintable(QString::number(pauses.longest_own_ms()) + " ms"));
        // Once everything is stored the retries have to stop by themselves.
        QTRY_VERIFY(!m.window->timers().value("quistor_store_retry")->isActive());
    }

    void a_finish_is_not_held_behind_the_impulses_waiting_before_it()
    {
        time_run_one();
        const FakeQuistor::Event runner = start("1");
        // The writer is busy meanwhile: the others and the finish wait for it.
        std::atomic<bool> go{false};
        // This change occupies the writer until `go` is set, so all impulses below are waiting
        // together before the first is stored. The order in which they are stored is then the
        // intake's choice and not a matter of timing.
        quistor().intake().store_change(TimesChange::of(
            "lange Änderung",
            [&go] {
                while (!go)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            [] {}, {}));
        // Hands the frame straight to the receiving method, without the socket, so that 2000
        // impulses are waiting at once and in a known order. Index and bib are the same number for
        // the others, which keeps them apart from the runner.
        const auto impulse = [&](const QString &index, const QString &station, qint64 stamp) {
            FakeQuistor::Event event = runner;
            event.i = index;
            event.n = index;
            event.c = station;
            event.m = QString::number(stamp);
            quistor().websockets().quistor_websocket_message_received(FakeQuistor::timestamp_frame(event));
        };
        const qint64 begin = runner.m.toLongLong();
        constexpr int others = 2000;
        for (int n = 1; n <= others; ++n) {
            // The runner's own start once more among them, as a repeated radio message: it stays
            // before the finish.
            if (n == others / 2)
                impulse(runner.i, "1", begin);
            impulse(QString::number(1000 + n), "1", begin + 10 + n);
        }
        impulse(runner.i, "128", begin + 450000);
        // The finish came last, so its stamp in the pane shows that everything before it was taken
        // in too. Only then may the writer go on.
        QTRY_VERIFY(form().plainTextEditQuistorSystem->toPlainText().contains(
            QStringLiteral("\"m\":\"%1\"").arg(begin + 450000)));
        go = true;
        // 2000 others, the runner's start twice and his finish make 2003 events: moving the finish
        // forward must neither lose nor double one.
        QTRY_COMPARE_WITH_TIMEOUT(m.value("SELECT count(*) FROM ereignis_log").toInt(), others + 3, 60000);
        QCOMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '1'").toString(), QString("OK"));
        const QString finish_id = m.value("SELECT id FROM ereignis_log WHERE station = 128").toString();
        const int others_before = m.value("SELECT count(*) FROM ereignis_log WHERE geraete_index > 1000 AND id < " + finish_id).toInt();
        // Stored before most of those that waited before it.
        QVERIFY2(others_before < others / 2, qPrintable(QString::number(others_before)));
        // Both starts of the runner must still precede his finish. Had the finish overtaken the
        // repeated start, the later start would be handled on a run that is already finished.
        QCOMPARE(m.value("SELECT count(*) FROM ereignis_log WHERE geraete_index = " + runner.i + " AND station = 1 AND id < "
                         + finish_id)
                     .toInt(),
                 2);
        QTRY_COMPARE(results_rows(), 1);
        QVERIFY(m.prompts->boxes.isEmpty());
    }

    void a_writer_that_cannot_open_the_database_keeps_the_finishes_until_it_can()
    {
        SlowDisk disk;
        // Only the writer is refused; the window's own connection still opens the same file, so
        // the test can read the tables and add a row while nothing from the device is stored.
        disk.refuse_opens_on("intake_writer");
        reopen_with_retries();
        time_run_one();
        m.fake->queue("1");
        const FakeQuistor::Event first = m.fake->trigger_start();
        // With the writer shut out no start can be stored from the device, so the row is put in by
        // hand. It carries the index and stamp of the device's start, by which the finish finds it
        // later.
        m.exec(QStringLiteral("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, geraete_index, geraete_name, "
                              "gueltig) VALUES (%1, 1, %2, %3, '1', 'AdS')")
                   .arg(m_race)
                   .arg(first.m, first.i));
        m_fake_now = m_fake_now.addSecs(45);
        m.fake->trigger_finish();
        QTRY_VERIFY(form().plainTextEditQuistorSystem->toPlainText().contains("\"c\":\"128\""));
        QTRY_COMPARE(alarm(), QString("Zeiten werden nicht gespeichert: Datenbank kann nicht geöffnet werden"));
        // One box for the outage, which the connection's first fetch of the device's events began.
        QCOMPARE(m.prompts->boxes.size(), 1);
        QVERIFY2(m.prompts->boxes.first().text.startsWith("Zeiten werden nicht gespeichert: Datenbank kann nicht geöffnet "
                                                          "werden."),
                 qPrintable(m.prompts->boxes.first().text));
        // The impulse has been shown in the pane and the alarm is up, but nothing of it may be in
        // the log yet: the finish exists only in what the intake keeps.
        QCOMPARE(finishes_stored(), 0);

        disk.refuse_opens_on(QString());
        // Asks for the retry at once instead of waiting for the timer. Both the kept finish and
        // the label must recover from this without a new impulse from the device.
        quistor().intake().quistor_timing_store_kept();
        QTRY_COMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '1'").toString(), QString("OK"));
        QTRY_VERIFY(alarm().startsWith("Websocket: "));
        QCOMPARE(finishes_stored(), 1);
        QCOMPARE(m.prompts->boxes.size(), 1);
    }

    void a_database_file_deleted_or_replaced_while_timing_raises_the_alarm_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::newRow("moved to the bin") << "bin";
        QTest::newRow("another file at its place") << "replaced";
        QTest::newRow("deleted for good") << "deleted";
    }

    void a_database_file_deleted_or_replaced_while_timing_raises_the_alarm()
    {
        QFETCH(QString, gone);
        reopen_with_retries();
        // The seam above lets only the retry timer start, so the watch on the file is started here
        // by hand, every 2 seconds.
        m.window->timers().value("quistor_database_watch")->start(2000);
        time_run_one();
        start("6");
        // Boxes from opening and connecting are dropped, so the counts below concern the missing
        // file alone.
        m.prompts->boxes.clear();
        const QString bin = db_path() + ".papierkorb";
        if (gone == "deleted")
            QVERIFY(QFile::remove(db_path()));
        else
            QVERIFY(QFile::rename(db_path(), bin));
        // The new file has the right name but is no database. The watch must therefore notice that
        // the file is another one and not merely that the path exists.
        if (gone == "replaced") {
            QFile other(db_path());
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("eine andere Datei");
        }
        // The watch notices it within a few seconds, without an impulse.
        const QString label = "Zeiten werden nicht gespeichert: Datenbank-Datei gelöscht oder ersetzt";
        QTRY_COMPARE_WITH_TIMEOUT(alarm(), label, 10000);
        QCOMPARE(m.prompts->boxes.size(), 1);
        const QString told = m.prompts->boxes.first().text;
        QVERIFY2(told.contains(QRegularExpression("Die Datenbank-Datei \\S*/intake\\.sqlite wurde gelöscht oder durch "
                                                  "eine andere Datei ersetzt\\.")),
                 qPrintable(told));
        // A finish now is kept, not stored into the file that is gone.
        m_fake_now = m_fake_now.addSecs(45);
        m.fake->trigger_finish();
        QTRY_VERIFY(form().plainTextEditQuistorSystem->toPlainText().contains("\"c\":\"128\""));
        QTest::qWait(200);
        // Read through the connection that was open before the file was moved, which still reaches
        // the old contents. The run has to be as it was before the finish.
        QCOMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '6'").toString(), QString("AdS"));
        QCOMPARE(finishes_stored(), 0);
        QCOMPARE(alarm(), label);
        QCOMPARE(m.prompts->boxes.size(), 1);
        // A file deleted for good cannot be put back, so the recovery below applies to the two
        // other cases only.
        if (gone == "deleted")
            return;

        // Put back, the file takes what was kept.
        QFile::remove(db_path());
        QVERIFY(QFile::rename(bin, db_path()));
        quistor().intake().quistor_timing_store_kept();
        QTRY_COMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '6'").toString(), QString("OK"));
        QTRY_VERIFY(alarm().startsWith("Websocket: "));
        QCOMPARE(finishes_stored(), 1);
        QCOMPARE(m.prompts->boxes.size(), 1);
    }

    void finishes_are_stored_while_the_backup_of_a_big_database_runs()
    {
        // About 40 MB of event log, as a season leaves it.
        m.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
               "INSERT INTO ereignis_log (geraete_zeitstempel, station, geraete_index, geraete_name, geraete_zeit) "
               "SELECT 300000000 + i, 1, i, 'Lauf ' || i, '2025-03-15 10:00:00.000 ' || hex(randomblob(24)) FROM n");
        time_run_one();
        start("5");
        // The name holds the moment of the backup, which is known in advance because the window's
        // clock stands still. A file left by an earlier test would spoil the check whether it
        // exists yet, so it is removed first.
        const QString backup = DataFolders::user_data_path() + "/velmor_db_backup_2026-02-03_14-05-06.sql";
        QFile::remove(backup);
        m.prompts->boxes.clear();
        PauseMeter pauses;
        form().actionDatenbankBackup->trigger();
        // The progress box shows that the backup is under way; a finish triggered before that
        // would prove nothing.
        QTRY_VERIFY(m.window->findChild<ProgressBox *>());
        m_fake_now = m_fake_now.addSecs(45);
        m.fake->trigger_finish();
        QTRY_COMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '5'").toString(), QString("OK"));
        // Stored while the backup was still being written.
        const bool before_the_file = !QFile::exists(backup);
        QTRY_COMPARE_WITH_TIMEOUT(m.prompts->boxes.size(), 1, 60000);
        pauses.stop();
        QVERIFY(before_the_file);
        QCOMPARE(m.prompts->boxes.first().text, "Ein Backup der Datenbank wurde in die Datei " + backup + " geschrieben");
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() > 40 * 1000 * 1000);
        // The expected ending has 32 bytes, so the last 40 are enough to see that the dump was
        // written to its very end, without reading over 40 MB.
        QVERIFY(file.seek(file.size() - 40));
        QVERIFY(file.readAll().endsWith("COMMIT;\nPRAGMA foreign_keys=ON;\n"));
        // Processor time: wide for a loaded machine, far below the backup's own seconds.
        QVERIFY2(pauses.longest_cpu_ms() <= 250, qPrintable(QString::number(pauses.longest_cpu_ms()) + " ms"));
    }

    void a_cancelled_backup_leaves_no_file()
    {
        // Enough rows that the backup is still running when its button is clicked; they can be
        // shorter than in the test before, since the size of the file does not matter here.
        m.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
               "INSERT INTO ereignis_log (geraete_zeitstempel, station, geraete_index, geraete_name) "
               "SELECT i, 1, i, 'Lauf ' || i FROM n");
        const QString backup = DataFolders::user_data_path() + "/velmor_db_backup_2026-02-03_14-05-06.sql";
        QFile::remove(backup);
        form().actionDatenbankBackup->trigger();
        QTRY_VERIFY(m.window->findChild<ProgressBox *>());
        m.window->findChild<ProgressBox *>()->findChild<QPushButton *>()->click();
        QTRY_VERIFY(!m.window->findChild<ProgressBox *>());
        QVERIFY(m.prompts->boxes.isEmpty());
        // The pattern takes in every name that begins like a backup, so a partly written file with
        // an added ending would be found as well.
        QCOMPARE(QDir(DataFolders::user_data_path()).entryList({"velmor_db_backup_*"}, QDir::Files), QStringList());
    }

    // Each row spoils one part of the record, and the reason must name that part. The last row is
    // valid JSON, but its data is a plain text instead of an object.
    void a_frame_that_is_no_time_is_refused_and_the_next_finishes_are_stored_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no stamp") << R"({"c":"128","i":"1"})" << "ohne Zeitstempel";
        QTest::newRow("stamp with a fraction") << R"({"c":"128","i":"1","m":"3774768.5"})"
                                               << "der Zeitstempel \"3774768.5\" ist keine ganze Zahl";
        QTest::newRow("stamp of letters") << R"({"c":"128","i":"1","m":"abc"})" << "der Zeitstempel \"abc\" ist keine ganze Zahl";
        QTest::newRow("no index") << R"({"c":"128","m":"3774768"})" << "ohne Index";
        QTest::newRow("no station") << R"({"i":"1","m":"3774768"})" << "ohne Station";
        QTest::newRow("no record") << R"("128")" << "ohne Daten";
    }

    void a_frame_that_is_no_time_is_refused_and_the_next_finishes_are_stored()
    {
        QFETCH(QString, data);
        QFETCH(QString, reason);
        time_run_one();
        start("1");
        start("2");
        // The data goes in as it stands, without quotes around it, because the rows already hold
        // finished JSON. The line expected in the pane repeats the whole frame.
        const QString frame = R"({"type":"timestamp","data":)" + data + "}";
        m.fake->send_frames({frame});
        const QString line = "Zeitstempel der Anlage nicht gespeichert (" + reason + "): " + frame;
        QTRY_VERIFY2(form().plainTextEditQuistorSystem->toPlainText().contains(line),
                     qPrintable(form().plainTextEditQuistorSystem->toPlainText()));
        m_fake_now = m_fake_now.addSecs(45);
        m.fake->trigger_finish();
        m.fake->trigger_finish();
        QTRY_COMPARE(m.value("SELECT group_concat(gueltig) FROM zeiten").toString(), QString("OK,OK"));
        // The two good finishes are the only ones logged. The refused frame has no entry, and it
        // must not hold up what comes after it as a full disk would.
        QCOMPARE(m.value("SELECT count(*) FROM ereignis_log WHERE station = 128").toInt(), 2);
        QVERIFY(bar().statusbar_websocket_widget->text().startsWith("Websocket: "));
        QVERIFY(m.prompts->boxes.isEmpty());
    }

    void an_impulse_the_database_refuses_for_itself_is_logged_and_the_next_goes_on()
    {
        time_run_one();
        const FakeQuistor::Event first = start("1");
        start("2");
        // The trigger refuses a single event, the finish of the first runner, while every other
        // insert goes through. RAISE(ABORT) passes its text on as the error message, which is how
        // "Index gesperrt" gets into the status bar.
        m.exec("CREATE TRIGGER gesperrt BEFORE INSERT ON ereignis_log WHEN NEW.geraete_index = " + first.i
               + " AND NEW.station = 128 BEGIN SELECT RAISE(ABORT, 'Index gesperrt'); END");
        m_fake_now = m_fake_now.addSecs(45);
        m.fake->trigger_finish();
        m.fake->trigger_finish();
        // The first run stays open and the second is finished. An event refused for itself is
        // given up after it is logged as text; keeping it for a retry would block the finishes
        // behind it for good.
        QTRY_COMPARE(m.value("SELECT group_concat(geraete_name || ':' || gueltig) FROM zeiten").toString(), QString("1:AdS,2:OK"));
        const QString message = m.window->statusBar()->currentMessage();
        QVERIFY2(message.startsWith("Zeitstempel nicht gespeichert, die Datenbank lehnt ihn ab (Index gesperrt): {"),
                 qPrintable(message));
        QVERIFY(message.contains("\"i\":\"" + first.i + "\""));
        QVERIFY(form().plainTextEditQuistorSystem->toPlainText().contains(message));
        QVERIFY(bar().statusbar_websocket_widget->text().startsWith("Websocket: "));
        QVERIFY(m.prompts->boxes.isEmpty());
    }

    void the_storage_alarm_names_its_cause_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("advice");
        // The codes are SQLite's result codes. 522 is an extended one: its low byte is 10, the
        // general input and output error, and that part chooses the label. With code 0 the message
        // itself is used, without its full stop, and a fixed text if there is none.
        QTest::newRow("full") << 13 << "Der Datenträger ist voll: Die Änderung wurde nicht gespeichert."
                              << "Zeiten werden nicht gespeichert: Datenträger voll"
                              << "Bitte Platz auf dem Datenträger schaffen und das Programm nicht beenden.";
        QTest::newRow("busy") << 5 << "Die Datenbank ist gerade durch einen anderen Vorgang belegt. Bitte noch einmal versuchen."
                              << "Zeiten werden nicht gespeichert: Datenbank belegt"
                              << "Ein anderer Vorgang hält die Datenbank fest. Bitte das Programm nicht beenden.";
        QTest::newRow("locked") << 6 << "" << "Zeiten werden nicht gespeichert: Datenbank belegt"
                                << "Ein anderer Vorgang hält die Datenbank fest. Bitte das Programm nicht beenden.";
        QTest::newRow("short read") << 522 << "" << "Zeiten werden nicht gespeichert: Lese- oder Schreibfehler des Datenträgers"
                                    << "Bitte den Datenträger prüfen und das Programm nicht beenden.";
        QTest::newRow("read-only") << 8 << "" << "Zeiten werden nicht gespeichert: Datenbank schreibgeschützt"
                                   << "Bitte den Schreibschutz der Datenbank-Datei aufheben und das Programm nicht beenden.";
        QTest::newRow("closed") << 0 << "Die Datenbank ist nicht geöffnet."
                                << "Zeiten werden nicht gespeichert: Die Datenbank ist nicht geöffnet"
                                << "Bitte das Programm nicht beenden.";
        QTest::newRow("no text") << 0 << "" << "Zeiten werden nicht gespeichert: Datenbank nicht erreichbar"
                                 << "Bitte das Programm nicht beenden.";
    }

    void the_storage_alarm_names_its_cause()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, label);
        QFETCH(QString, advice);
        const KovraDatabaseException error(message, code);
        QCOMPARE(StorageAlarm::label_text(error), label);
        const QString box = StorageAlarm::box_text(error);
        // The box begins with the same words as the label in the status bar, so both are
        // recognised as one event, and it ends with the advice. What stands between them is left
        // open here.
        QVERIFY2(box.startsWith(label + ".\n\n"), qPrintable(box));
        QVERIFY2(box.endsWith("\n" + advice), qPrintable(box));
    }

    // The poll fails while the websocket stays up, so the heat never gets the start's row.
    void a_stamp_without_its_start_brings_the_start_from_the_device_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("row");
        // 45 s between start and stamp give 4500 for a finish. An intermediate stamp fills its own
        // column but leaves the run open, so the row keeps "AdS" and has no time.
        QTest::newRow("finish") << "128" << "zeitstempel_ziel" << "OK 4500";
        QTest::newRow("intermediate") << "2" << "zeitstempel_zz1" << "AdS -";
    }

    void a_stamp_without_its_start_brings_the_start_from_the_device()
    {
        QFETCH(QString, station);
        QFETCH(QString, column);
        QFETCH(QString, row);
        time_run_one();
        // Set before the runner is queued, so that no poll can store his start. The start's row
        // can then come only from the fetch that the later stamp causes.
        m.fake->set_fault("/timing/", "get_name_queue_and_running_times", FakeQuistor::Fault::status(500));
        QSignalSpy sent(&quistor().intake(), &Intake::timing_event_stored);
        m.fake->queue("5");
        m.fake->trigger_start();
        m_fake_now = m_fake_now.addSecs(45);
        const FakeQuistor::Event stamp = station == "128" ? m.fake->trigger_finish() : m.fake->trigger_intermediate(station);
        QTRY_COMPARE(m.value("SELECT " + column + " FROM zeiten WHERE geraete_index = " + stamp.i).toString(), stamp.m);
        QCOMPARE(m.value("SELECT gueltig || ' ' || IFNULL(zeit, '-') FROM zeiten").toString(), row);
        // The stamp arrives by the websocket and is in the fetched list again, yet listeners may
        // hear of it only once.
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first().toMap().value("m").toString(), stamp.m);
        if (station == "128")
            QTRY_COMPARE(results_rows(), 1);
        QVERIFY(m.prompts->boxes.isEmpty());
    }

    void a_stamp_whose_start_the_heat_cannot_claim_is_told_and_stays_in_the_picker_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("what");
        QTest::newRow("finish") << "128" << "Zielzeit";
        QTest::newRow("intermediate") << "2" << "Zwischenzeit";
    }

    void a_stamp_whose_start_the_heat_cannot_claim_is_told_and_stays_in_the_picker()
    {
        QFETCH(QString, station);
        QFETCH(QString, what);
        time_run_one();
        m.fake->set_fault("/timing/", "get_name_queue_and_running_times", FakeQuistor::Fault::status(500));
        QSignalSpy sent(&quistor().intake(), &Intake::timing_event_stored);
        // The start came at 14:00, before the heat was chosen at 14:05:06: no merge gives it to the heat.
        m_fake_now = on_race_day(QTime(14, 0));
        m.fake->queue("6");
        m.fake->trigger_start();
        m_fake_now = on_race_day(QTime(14, 32, 5, 123));
        const FakeQuistor::Event stamp = station == "128" ? m.fake->trigger_finish() : m.fake->trigger_intermediate(station);
        // The message gives the stamp as a time of day with a decimal comma, 14:32:05.123 as
        // "14:32:05,123", so that it can be found again in the picker.
        const QString line = what + " ohne Start: Index " + stamp.i + ", 14:32:05,123";
        QTRY_COMPARE(m.window->statusBar()->currentMessage(), line);
        QVERIFY(form().plainTextEditQuistorSystem->toPlainText().contains(line));
        // One fetch came from connecting and one from the stamp without a start. A third would
        // mean that the intake keeps asking for a start it can never claim.
        QCOMPARE(all_events_requests(), 2);
        QCOMPARE(m.value("SELECT count(*) FROM zeiten").toInt(), 0);
        QCOMPARE(sent.size(), 0);
        QVERIFY(m.prompts->boxes.isEmpty());
        // The official decides with the stamp picker of "Zeit bearbeiten".
        QVERIFY(finishes_offered("6", 0, 0).contains(stamp.m.toLongLong()));
    }

    void a_finish_sent_while_the_link_is_down_is_fetched_after_the_reconnect()
    {
        time_run_one();
        start("3");
        // New connections are refused before the present one is dropped; the other way round the
        // window could be connected again before the finish is triggered.
        m.fake->refuse_websocket_clients(true);
        m.fake->drop_websocket_clients();
        QTRY_COMPARE(quistor().websockets().websocket_client->state(), QAbstractSocket::UnconnectedState);
        m_fake_now = m_fake_now.addSecs(50);
        m.fake->trigger_finish();
        QTest::qWait(100);
        // Makes sure that the finish did not get in by another way during the outage, so that the
        // later result comes from the reconnect.
        QCOMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '3'").toString(), QString("AdS"));

        m.fake->refuse_websocket_clients(false);
        connect_websocket();
        QTRY_COMPARE(m.value("SELECT gueltig || ' ' || zeit FROM zeiten WHERE geraete_name = '3'").toString(),
                     QString("OK 5000"));
        QTRY_COMPARE(results_rows(), 1);
        QVERIFY(m.prompts->boxes.isEmpty());
    }

    void a_failed_fetch_after_the_reconnect_shows_once_in_a_box()
    {
        // Only the fetch of all events fails. The websocket itself connects without trouble each
        // time, and every connection tries the fetch again.
        m.fake->set_fault("/timing/results/", "all_events", FakeQuistor::Fault::status(500));
        m.choose_heat(m_race, 1);
        connect_websocket();
        QTRY_COMPARE(all_events_requests(), 1);
        for (int reconnect = 0; reconnect < 2; ++reconnect) {
            m.fake->drop_websocket_clients();
            QTRY_COMPARE(quistor().websockets().websocket_client->state(), QAbstractSocket::UnconnectedState);
            connect_websocket();
            // One request came from the first connection, so the two reconnects bring the number
            // to 2 and then to 3. Three failures have to share one box.
            QTRY_COMPARE(all_events_requests(), reconnect + 2);
        }
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QTest::qWait(100);
        QCOMPARE(m.prompts->boxes.size(), 1);
        const QString text = m.prompts->boxes.first().text;
        QVERIFY2(text.startsWith("Die fehlenden Zeiten konnten nicht von der Anlage abgerufen werden: "), qPrintable(text));
        QCOMPARE(m.window->statusBar()->currentMessage(), text);
    }

    void stamps_that_cannot_be_times_stay_in_the_log_and_the_picker()
    {
        time_run_one();
        const FakeQuistor::Event run = start("4");
        const qint64 begin = run.m.toLongLong();
        const QString row = "SELECT gueltig || ' ' || IFNULL(zeit, '-') FROM zeiten WHERE geraete_name = '4'";

        // 10,000 units are one second, so this finish lies one second before its start. It must
        // not be taken for a run across midnight.
        send_finish(run, QString::number(begin - 10000));
        const QString before_start = QStringLiteral("Zielzeit für Startnummer 4 (Index %1) nicht gespeichert: der Zeitstempel "
                                                    "%2 liegt vor dem Start (%3).")
                                         .arg(run.i)
                                         .arg(begin - 10000)
                                         .arg(begin);
        QTRY_COMPARE(m.window->statusBar()->currentMessage(), before_start);
        QVERIFY(form().plainTextEditQuistorSystem->toPlainText().contains(before_start));
        // Ten to the power of twenty is more than a 64-bit number holds. The stamp must be told as
        // lying outside the day and must not wrap round into a time that looks possible.
        send_finish(run, "100000000000000000000");
        QTRY_VERIFY(m.window->statusBar()->currentMessage().endsWith("liegt nicht im Tag."));
        QCOMPARE(m.value(row).toString(), QString("AdS -"));

        // 451,000 units are 45.10 s, stored as 4510. The two refused stamps must not keep the run
        // from taking this good one.
        send_finish(run, QString::number(begin + 451000));
        QTRY_COMPARE(m.value(row).toString(), QString("OK 4510"));
        send_finish(run, QString::number(begin + 460000));
        QTRY_COMPARE(m.window->statusBar()->currentMessage(),
                     QStringLiteral("Zweite Zielzeit für Startnummer 4 (Index %1): 45,10 bleibt gewertet, 46,00 steht im "
                                    "Protokoll und kann mit \"Zeit bearbeiten\" übernommen werden.")
                         .arg(run.i));
        // The first valid finish stays the result; a later one never replaces it by itself,
        // whether it is slower or not the official has to decide.
        QCOMPARE(m.value(row).toString(), QString("OK 4510"));
        // All four finishes are in the log, also the two that cannot be times: the log records
        // what the device sent, and refusing concerns the run only.
        QCOMPARE(m.value("SELECT count(*) FROM ereignis_log WHERE station = 128").toInt(), 4);

        // The official decides: the second finish is offered when the time is edited.
        const QList<qint64> offered = finishes_offered("4", begin, begin + 451000);
        // The other finish of the same run is offered, but not the one the run already has, as
        // choosing that would change nothing.
        QVERIFY(offered.contains(begin + 460000));
        QVERIFY(!offered.contains(begin + 451000));
    }

    void the_fetch_in_run_two_claims_only_starts_of_run_two()
    {
        // The computer's clock goes with the device's, as on a race day: the heat's moment is then
        // the same in both.
        m.close();
        open("intake.sqlite", [this](WindowSeams &seams) { seams.clock = [this] { return m_fake_now; }; });
        // Run 1 in the morning, never stored by this program.
        m_fake_now = on_race_day(QTime(10, 0));
        m.fake->queue("5");
        const FakeQuistor::Event morning = m.fake->trigger_start();
        m_fake_now = on_race_day(QTime(10, 1));
        m.fake->trigger_finish();
        // The runners are entered for the first run only, so each gets a place in the start order
        // of run 2 before that run is chosen.
        m.exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) SELECT id, 2, startnummer FROM starter");
        m.choose_heat(m_race, 2);
        // The device's answer to the choice is read before its clock moves on to the afternoon.
        QTRY_COMPARE(form().letzteAktualisierungLineEdit->text(), QString("10:01:00"));
        m_fake_now = on_race_day(QTime(14, 30));
        m.fake->queue("6");
        const FakeQuistor::Event afternoon = m.fake->trigger_start();
        m_fake_now = on_race_day(QTime(14, 31));
        m.fake->trigger_finish();

        // No websocket is connected in this test, so the device's events reach the program by this
        // fetch alone.
        form().pushButtonQuistorFetchResults->click();
        QTRY_COMPARE(box_titles(), QStringList{"Abruf erfolgreich"});
        // Two runners with a start and a finish each make 4 stamps. The heat was chosen at 10:01,
        // so the pair from 10:00 lies outside it in part and its start cannot be claimed; only the
        // pair from 14:30 is taken.
        QCOMPARE(m.prompts->boxes.first().text,
                 QString("Es wurden 4 Zeitstempel von der Anlage abgerufen.\n2 davon wurden in die Zeiten des Laufs übernommen."));
        QCOMPARE(m.value("SELECT group_concat(geraete_index || ':' || lauf_nr || ':' || gueltig) FROM zeiten").toString(),
                 afternoon.i + ":2:OK");
        // The morning's start stays in the log.
        QCOMPARE(m.value("SELECT count(*) FROM zeiten_log WHERE geraete_index = " + morning.i).toInt(), 2);
    }

    void an_oversized_frame_neither_freezes_the_window_nor_floods_the_debug_pane()
    {
        connect_websocket();
        PauseMeter pauses;
        // Over two million characters in an otherwise ordinary record, far beyond the limit of
        // 65,536. The frame has to be turned away by its length before it is parsed or shown.
        const QString huge = "{\"type\": \"timestamp\", \"data\": {\"c\": \"128\", \"n\": \"" + QString(2 * 1024 * 1024, 'x') + "\"}}";
        m.fake->send_frames({huge});
        QPlainTextEdit *pane = form().plainTextEditQuistorSystem;
        QTRY_VERIFY(pane->toPlainText().contains(
            QStringLiteral("Warnung: Eine Nachricht der Anlage mit %1 Zeichen ist zu lang (höchstens 65536) und wurde "
                           "nicht ausgewertet.")
                .arg(huge.size())));
        QStringList frames;
        // Every frame repeats a letter of its own, from a to t, so the last one can be recognised
        // in the pane even after its text is cut.
        for (int i = 0; i < 20; ++i)
            frames << "{\"type\": \"status\", \"data\": \"" + QString(10000, QChar('a' + i)) + "\"}";
        m.fake->send_frames(frames);
        QTRY_VERIFY(pane->toPlainText().contains(QString(100, QChar('a' + 19))));
        pauses.stop();
        const QStringList lines = pane->toPlainText().split('\n');
        // The pane keeps only the latest 16 lines although more than 20 were written, and each is
        // cut to at most 500 characters. Without both bounds, a talkative device would make the
        // pane grow all day.
        QCOMPARE(lines.size(), 16);
        for (const QString &line : lines)
            QVERIFY2(line.size() <= 500, qPrintable(QString::number(line.size())));
        // Processor time: the socket's own decoding of the 2 MB frame takes about 20 ms of it on a quiet
        // machine and five times that on a loaded two-core one, still far below a frame shown whole in the pane.
        QVERIFY2(pauses.longest_cpu_ms() <= 250, qPrintable(QString::number(pauses.longest_cpu_ms()) + " ms"));
        QCOMPARE(m.value("SELECT count(*) FROM ereignis_log").toInt(), 0);
    }

    void closing_stores_the_finishes_still_waiting()
    {
        m.choose_heat(m_race, 1);
        const qint64 begin = stamp_at(QTime(14, 10));
        // The starts are put in by SQL and not by the device, so the event log holds nothing but
        // the ten finishes at the end.
        for (int bib = 1; bib <= 10; ++bib)
            m.exec(QStringLiteral("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, geraete_index, "
                                  "geraete_name, gueltig) VALUES (%1, 1, %2, %3, '%3', 'AdS')")
                       .arg(m_race)
                       .arg(begin)
                       .arg(bib));
        for (int bib = 1; bib <= 10; ++bib) {
            const QString number = QString::number(bib);
            // The messages go in one after another without a turn of the event loop between them,
            // so their results are still outstanding when the window is closed.
            quistor().websockets().quistor_websocket_message_received(FakeQuistor::timestamp_frame(
                {number, "128", QString::number(begin + 400000 + bib), number, "14:10:40.0000", "2026-02-03", {}}));
        }
        m.window->close();
        // Compared without a retry: close() itself has to wait until the writer is done, since the
        // program would end right after it.
        QCOMPARE(m.value("SELECT count(*) FROM zeiten WHERE gueltig = 'OK'").toInt(), 10);
        QCOMPARE(m.value("SELECT count(*) FROM ereignis_log").toInt(), 10);
    }

    void a_restore_ends_the_program_and_the_next_start_merges_what_came_meanwhile()
    {
        time_run_one();
        start("1");
        const QString backup = DataFolders::user_data_path() + "/velmor_db_backup_2026-02-03_14-05-06.sql";
        QFile::remove(backup);
        m.window->admin().backup().database_backup();
        QTRY_COMPARE(box_titles(), QStringList{"Information"});
        QVERIFY(QFile::exists(backup));
        m.prompts->boxes.clear();
        // The answers are laid ready before the action is triggered, because the dialogs appear
        // inside trigger(), which returns only when the whole restore is over.
        m.prompts->answer_file_name(backup);
        m.prompts->answer(QMessageBox::Ok);
        // The box that says the program ends runs its own event loop while the device goes on.
        PauseMeter pauses;
        // Acts only on the last box, which announces the end. The finish is triggered while that
        // box is open, the moment at which the intake must neither store into the replaced
        // database nor raise its alarm.
        m.prompts->on_box = [this, &pauses](const ShownBox &box) {
            if (!box.text.endsWith("Das Programm wird jetzt beendet."))
                return;
            pauses.start();
            m_fake_now = m_fake_now.addSecs(45);
            m.fake->trigger_finish();
            QTest::qWait(1500);
            pauses.stop();
        };
        // The window is shown only so that its being hidden at the end means something.
        m.window->show();
        form().actionDatenbankWiederherstellen->trigger();
        // The hook refers to local objects and must not outlive them.
        m.prompts->on_box = {};
        QCOMPARE(box_titles(), (QStringList{"Datenbank löschen und durch Backup ersetzen?", "Information"}));
        QVERIFY(m.window->about_to_close());
        QVERIFY(!m.window->isVisible());
        QVERIFY2(!bar().statusbar_websocket_widget->text().startsWith("Zeiten werden nicht gespeichert"),
                 qPrintable(bar().statusbar_websocket_widget->text()));
        QVERIFY2(pauses.longest_cpu_ms() <= 250, qPrintable(QString::number(pauses.longest_cpu_ms()) + " ms"));

        // The finish waited on the device; the next start fetches it with the rest.
        m.restart();
        // The backup was made with the runner still on the course, so the restored run is open.
        // Connecting fetches the device's events, and the finish among them completes it.
        connect_websocket();
        QTRY_COMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '1'").toString(), QString("OK"));
        QVERIFY(m.prompts->boxes.isEmpty());
    }

    void a_restore_waits_until_a_worker_lets_go_of_the_database()
    {
        const QString backup = DataFolders::user_data_path() + "/velmor_db_backup_2026-02-03_14-05-06.sql";
        QFile::remove(backup);
        m.window->admin().backup().database_backup();
        QTRY_COMPARE(box_titles(), QStringList{"Information"});
        m.prompts->boxes.clear();
        // A worker's read in progress, as a preview or a list being printed holds one.
        std::atomic<bool> reading{false};
        std::atomic<bool> let_go{false};
        std::thread worker([&] {
            {
                // The connection lives until the end of the inner block, so the database stays in
                // use during the whole sleep. The flag is set just before it is closed.
                const KovraReadConnection connection(db_path());
                KovraDatabase::select_one_field("SELECT count(*) FROM zeiten");
                reading = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                let_go = true;
            }
        });
        QTRY_VERIFY(reading);
        QString waiting_box;
        QTimer look;
        // trigger() below does not return while the restore waits, so the test cannot look at the
        // waiting box directly. This timer runs inside the box's event loop and notes its text
        // every 20 ms.
        connect(&look, &QTimer::timeout, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QProgressDialog *>(widget); box && box->isVisible())
                    waiting_box = box->windowTitle() + ": " + box->labelText();
        });
        look.start(20);
        bool replaced_after_let_go = false;
        m.prompts->on_box = [&](const ShownBox &box) {
            // Copies the flag at the moment the success is reported. If it is still false, the
            // database was replaced under a reader.
            if (box.text.startsWith("Die Datenbank wurde aus dem Backup wiederhergestellt."))
                replaced_after_let_go = let_go;
        };
        m.prompts->answer_file_name(backup);
        m.prompts->answer(QMessageBox::Ok);
        form().actionDatenbankWiederherstellen->trigger();
        m.prompts->on_box = {};
        worker.join();
        QCOMPARE(box_titles(), (QStringList{"Datenbank löschen und durch Backup ersetzen?", "Information"}));
        QVERIFY(replaced_after_let_go);
        QCOMPARE(waiting_box, QString("Das Programm wird beendet: Ein Vorgang im Hintergrund benutzt noch die Datenbank ..."));
    }

    void old_times_advice_offers_the_fetch_while_the_device_holds_unlogged_events()
    {
        // Without a websocket these two events exist on the device alone, so the program has
        // logged neither of them when the heat is chosen.
        m.fake->queue("7");
        m.fake->trigger_start();
        m.fake->trigger_finish();
        // The device has used its timing indexes up to 11.
        m.fake->set_system_key("NextFreeIndex", "12");
        form().nextIndexIDXLineEdit->setText("12");
        // Chooses the extra button of the coming box, which starts the fetch; that is why a second
        // box reports its success.
        m.prompts->answer_extra();
        m.choose_heat(m_race, 1);
        QTRY_COMPARE(box_titles(), (QStringList{"Zeitstempel auf der Quistor Anlage", "Abruf erfolgreich"}));
        const ShownBox advice = m.prompts->boxes.first();
        QVERIFY2(advice.text.startsWith("Auf der Quistor-Anlage sind 2 von 2 Zeitstempeln gespeichert, die noch nicht "
                                        "im Zeitenprotokoll des Programms stehen"),
                 qPrintable(advice.text));
        // As long as events are missing from the log, the advice must not mention deleting, for
        // they would be lost on the device.
        QVERIFY(!advice.text.contains("\"Zeitnahmen löschen\""));
        QCOMPARE(advice.extra_buttons, QStringList{" Zeitstempel jetzt abrufen "});
        QCOMPARE(m.value("SELECT count(*) FROM zeiten_log").toInt(), 2);

        // Once everything is in the log, deleting is safe and is advised.
        m.prompts->boxes.clear();
        // Removes the runs but leaves the log, which is what the advice has to go by. Choosing
        // another entry and then the race again makes the page look at the device anew.
        m.exec("DELETE FROM zeiten");
        form().comboBoxQuistorWettkampf->setCurrentIndex(0);
        form().comboBoxQuistorWettkampf->setCurrentIndex(form().comboBoxQuistorWettkampf->findData(m_race));
        QTRY_COMPARE(box_titles(), QStringList{"Alte Zeitnahmen auf der Quistor Anlage"});
    }

    void old_times_advice_counts_what_the_websocket_brought_data()
    {
        QTest::addColumn<bool>("one_not_received");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("all received") << false << QStringList{"Alte Zeitnahmen auf der Quistor Anlage"};
        QTest::newRow("one not received") << true << QStringList{"Zeitstempel auf der Quistor Anlage"};
    }

    void old_times_advice_counts_what_the_websocket_brought()
    {
        QFETCH(bool, one_not_received);
        QFETCH(QStringList, titles);
        // A race timed live: every impulse came on the websocket, none by a fetch.
        connect_websocket();
        for (const QString bib : {"1", "2"}) {
            m.fake->queue(bib);
            m.fake->trigger_start();
            m.fake->trigger_finish();
        }
        QTRY_COMPARE(m.value("SELECT count(*) FROM ereignis_log").toInt(), 4);
        // The fifth event is put into the device's list without a frame, as if its impulse had
        // been lost. It is the one missing out of five.
        if (one_not_received)
            m.fake->add_event({"3", "1", QString::number(stamp_at(QTime(14, 40))), "3", "14:40:00.0000", "2026-02-03", {}});
        // Events brought by the websocket stand in ereignis_log, while only a fetch fills
        // zeiten_log. The advice has to accept either as logged, or it would call all events of a
        // race timed live missing.
        QCOMPARE(m.value("SELECT count(*) FROM zeiten_log").toInt(), 0);
        form().nextIndexIDXLineEdit->setText("12");
        m.choose_heat(m_race, 1);
        QTRY_COMPARE(box_titles(), titles);
        if (one_not_received)
            QVERIFY2(m.prompts->boxes.first().text.startsWith("Auf der Quistor-Anlage sind 1 von 5 Zeitstempeln"),
                     qPrintable(m.prompts->boxes.first().text));
    }

    void the_fetch_box_says_what_was_fetched_or_what_went_wrong_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("text_answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("no events") << 0 << false << "Fehler" << "Die Anlage hat keine Zeitstempel gesendet.";
        QTest::newRow("another shape") << 2 << true << "Fehler" << "Die Antwort der Anlage enthält keine Liste von Zeitstempeln.";
        QTest::newRow("without a heat") << 2 << false << "Abruf erfolgreich"
                                        << "Es wurden 2 Zeitstempel von der Anlage abgerufen.\nOhne gewählten Lauf stehen sie nur im Zeitenprotokoll.";
    }

    void the_fetch_box_says_what_was_fetched_or_what_went_wrong()
    {
        QFETCH(int, events);
        QFETCH(bool, text_answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        if (events > 0) {
            m.fake->queue("8");
            m.fake->trigger_start();
            m.fake->trigger_finish();
        }
        // A successful answer that holds text in place of the list. It must be told apart from an
        // empty list, which has its own message.
        if (text_answer)
            m.fake->set_fault("/timing/results/", "all_events", FakeQuistor::Fault::text_plain("Zeitstempel: 2"));
        // No heat is chosen in any of the rows, so even a good fetch goes into the log and creates
        // no runs.
        form().pushButtonQuistorFetchResults->click();
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().title, title);
        QCOMPARE(m.prompts->boxes.first().text, text);
    }

    void a_restart_goes_on_with_the_heat_and_the_results_run()
    {
        m.choose_heat(m_race, 1);
        quistor().heat_selection().quistor_ui_combobox_veranstaltungen_update();
        m.window->ergebnisse().page().ergebnisse_show();
        // Chooses by the id stored with the entry, because the position of an entry in the list
        // depends on what else is in the database.
        const auto choose = [](QComboBox *box, int data) { box->setCurrentIndex(box->findData(data)); };
        choose(form().comboBoxErgebnisseVeranstaltung,
               m.value("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = " + QString::number(m_race)).toInt());
        choose(form().comboBoxErgebnisseWettkampf, m_race);
        // The results page shows run 2 while the timing is on run 1, so that after the restart
        // neither choice can pass for the other.
        choose(form().comboBoxErgebnisseLauf, 2);

        m.restart();
        QCOMPARE(quistor().heat().wettkampf_id, m_race);
        QCOMPARE(quistor().heat().lauf_nr, 1);
        QCOMPARE(quistor().heat().chosen_at, QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6)));
        QCOMPARE(bar().statusbar_heat_widget->text(), QString("Zeitnahme: Zeitnahme-Test, Riesenslalom (RS), 1. Lauf "));
        // Finishes go to the heat before the device page is even opened.
        m.exec(QStringLiteral("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, geraete_index, geraete_name, "
                              "gueltig) VALUES (%1, 1, %2, 31, '9', 'AdS')")
                   .arg(m_race)
                   .arg(stamp_at(QTime(14, 20))));
        quistor().websockets().quistor_websocket_message_received(FakeQuistor::timestamp_frame(
            {"31", "128", QString::number(stamp_at(QTime(14, 21))), "9", "14:21:00.0000", "2026-02-03", {}}));
        QTRY_COMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_index = 31").toString(), QString("OK"));

        quistor().quistor_system_show();
        QCOMPARE(form().comboBoxQuistorDurchgang->currentData().toInt(), 1);
        QCOMPARE(form().labelQuistorCurrentHeatInfo->text(), QString("Zeitnahme-Test, Riesenslalom (RS), 1. Lauf"));
        m.window->ergebnisse().page().ergebnisse_show();
        QCOMPARE(form().comboBoxErgebnisseWettkampf->currentData().toInt(), m_race);
        QCOMPARE(form().comboBoxErgebnisseLauf->currentData().toInt(), 2);
        QVERIFY(m.prompts->boxes.isEmpty());
    }

    void a_heat_of_an_earlier_day_is_only_offered_after_a_restart()
    {
        m.close();
        m_window_now = on_race_day(QTime(14, 5, 6));
        // The window's clock is tied to a member here, because the test has to move it to the next
        // day between closing and starting again.
        m.open("intake.sqlite", [this](WindowSeams &seams) { seams.clock = [this] { return m_window_now; }; });
        m_race = m.add_runners(3);
        m.choose_heat(m_race, 1);

        m_window_now = QDateTime(QDate(2026, 2, 4), QTime(8, 15));
        m.restart();
        // Timing must not go on silently with yesterday's heat, or today's finishes could end up
        // in it. The status bar only names it, with its date.
        QVERIFY(!quistor().heat().is_chosen());
        QCOMPARE(bar().statusbar_heat_widget->text(),
                 QString("Zeitnahme: kein Lauf gewählt (zuletzt: Zeitnahme-Test, Riesenslalom (RS), 1. Lauf, 03.02.2026) "));
        quistor().quistor_system_show();
        QCOMPARE(form().comboBoxQuistorWettkampf->currentData().toInt(), m_race);
        QCOMPARE(form().comboBoxQuistorDurchgang->currentData().toInt(), 0);
        // Opening the page fills in the race but leaves the run empty, and filling the boxes must
        // not count as a choice.
        QVERIFY(!quistor().heat().is_chosen());
        QCOMPARE(form().labelQuistorCurrentHeatInfo->text(), QString("Kein Wettkampf/Durchgang ausgewählt!"));

        // One choice of the run goes on with it, as chosen now.
        QComboBox *runs = form().comboBoxQuistorDurchgang;
        runs->setCurrentIndex(runs->findData(1));
        QCOMPARE(quistor().heat().wettkampf_id, m_race);
        QCOMPARE(quistor().heat().lauf_nr, 1);
        // The moment of the choice is the new one, 08:15 on the next day. Starts of the day before
        // lie before it and are not claimed by the heat.
        QCOMPARE(quistor().heat().chosen_at, m_window_now);
        QCOMPARE(bar().statusbar_heat_widget->text(), QString("Zeitnahme: Zeitnahme-Test, Riesenslalom (RS), 1. Lauf "));
        QVERIFY(m.prompts->boxes.isEmpty());
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestIntakeWindow)
#include "tst_intake_window.moc"
