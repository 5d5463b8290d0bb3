/*
 * Drives the real main window by clicking its form buttons and compares the outcome in four
 * places: the form and status bar, the message boxes, the requests the fake device recorded, and
 * the database and data folder. Device commands run asynchronously, so results are polled with the
 * QTRY macros before they are compared. Answers to questions and dialogs are queued in the fixture
 * before the click that raises them. Each test starts from a freshly opened fixture, sets the fake
 * device's state and then acts.
 */
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/admin/database_backup.h"
#include "mainwindow/quistor/dialog_timestamps_importieren.h"
#include "mainwindow/quistor/system_tab.h"
#include "support/quistorwindowfixture.h"
#include "support/testmaincontext.h"
#include "timing/quistor_timestamps.h"
#include "ui/dialogs/quistor_admin_dialogs.h"
#include "ui/palettes.h"
#include "ui/statusbar.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>

// The System tab, the device commands and the event-log backups of the real main window against
// the fake device on loopback.
class TestQuistorSystemWindow : public QObject
{
    Q_OBJECT

private:
    QuistorWindowFixture m;

    QuistorController &quistor() const { return m.quistor(); }
    Ui_MainWindow &form() const { return m.form(); }

    // Asks the device once and waits for the display.
    void fetch_system()
    {
        // Emptied first, because text left by an earlier fetch would satisfy the wait below at
        // once. The field is filled again even when the device gives no answer, so this helper
        // also serves the failure case.
        form().letzteAktualisierungLineEdit->clear();
        quistor().system().quistor_system_fetch_info_async();
        QTRY_VERIFY(!form().letzteAktualisierungLineEdit->text().isEmpty());
    }

    QString sync_text() const { return quistor().statusbar_handler().statusbar_sync_widget->text(); }

    // Turns each journal entry into "METHOD path?query". The question mark is added even when the
    // query is empty, so a plain fetch contains "/system/?" just as "/system/?action=date_time"
    // does, and a filter on that text counts both.
    QStringList requests() const
    {
        QStringList list;
        for (const FakeQuistor::JournalEntry &entry : m.fake->journal())
            list << entry.method + ' ' + entry.path + '?' + QString::fromUtf8(entry.raw_query);
        return list;
    }

    // The one file of the data folder whose name starts with `prefix`.
    QString backup_file(const QString &prefix) const
    {
        // Yields an empty string for no match and also for several, so waiting for a non-empty
        // result means waiting until exactly one such file exists. Subfolders are not searched.
        const QStringList files = QDir(DataFolders::data_path()).entryList({prefix + "*"}, QDir::Files);
        return files.size() == 1 ? DataFolders::data_path() + '/' + files.first() : QString();
    }

    // A race with a date, chosen with its first run on the device page.
    void choose_heat(const QString &datum)
    {
        // The race must exist before its date can be set, and the date is stored before the heat
        // is chosen. An empty `datum` gives a race without a date. The text goes straight into the
        // SQL literal, so it must not contain a single quote.
        m.window->admin().backup().create_test_data();
        const int wettkampf = m.value("SELECT id FROM wettkaempfe WHERE name = 'Riesenslalom'").toInt();
        m.exec(QStringLiteral("UPDATE wettkaempfe SET datum = '%1' WHERE id = %2").arg(datum).arg(wettkampf));
        m.choose_heat(wettkampf, 1);
    }

private slots:
    void init()
    {
        // QTest calls this before every test function and every data row. The key is the fake
        // device's own, so that the window can decrypt the .qsr files which that device hands out.
        m.open("system.sqlite");
        m.config.set("Quistor", "qsr_key", FakeQuistor::test_qsr_key);
    }

    // QTest runs this even when a failed check has left the test function early.
    void cleanup() { m.close(); }

    // Takes one window through three states in turn: a device with serial 0, one with serial 128,
    // and one that does not answer. Each fetch must replace what the previous state left on the
    // form.
    void system_answer_fills_the_tab_and_the_status_bar()
    {
        m.fake->set_system_key("serial", "0");
        m.fake->set_system_key("battery_level", "87");
        m.fake->set_system_key("starter_status", "Unsynchronised");
        // Microseconds: 216409923 is 216.4 seconds, shown as 00:03:36 with the fraction dropped.
        m.fake->set_system_key("systemTime", "216409923");
        // With the key missing from the answer, the tab has to report the station as not
        // registered.
        m.fake->remove_system_key("interim_1");
        fetch_system();
        Ui_MainWindow &f = form();
        QCOMPARE(f.aktuelleStationLineEdit->text(), QString("Master"));
        QCOMPARE(f.akkuLadezustandLineEdit->text(), QString("87%"));
        QCOMPARE(f.uptimeLineEdit->text(), QString("00:03:36"));
        QVERIFY(f.pushButtonQuistorStations->isEnabled());
        QVERIFY(f.pushButtonQuistorSync->isEnabled());
        QCOMPARE(f.systemSyncStartLabel->property("image").toString(), QString(":/system/clock-red-24.png"));
        QCOMPARE(f.systemSyncZz1Label->toolTip(), QString("Zwischenzeit 1 nicht angemeldet"));
        // Spelled with a z, unlike the device's "Unsynchronised", so the status bar shows its own
        // wording and not the raw value.
        QCOMPARE(sync_text(), QString("Unsynchronized"));
        QCOMPARE(quistor().statusbar_handler().statusbar_sync_widget->styleSheet(), CurrentTheme::theme().STATUS_WARN);

        m.fake->set_system_key("serial", "128");
        fetch_system();
        QVERIFY(!f.pushButtonQuistorStations->isEnabled());
        QVERIFY(!f.pushButtonQuistorSync->isEnabled());

        // A device that does not answer: every field says so, no box interrupts the race office.
        m.fake->set_fault("/system/", "", FakeQuistor::Fault::stall());
        // Returns once the window has given up on the request and filled the field, so the
        // window's own timeout has to be shorter than the five seconds QTRY_VERIFY waits by
        // default.
        fetch_system();
        QCOMPARE(f.aktuelleStationLineEdit->text(), QString("nicht verbunden"));
        QCOMPARE(f.akkuLadezustandLineEdit->text(), QString("nicht verbunden"));
        QCOMPARE(f.systemSignalstaerkeStartLabel->property("image").toString(),
                 QString(":/system/signal-strength-off.png"));
        QCOMPARE(sync_text(), QString("not connected"));
        QVERIFY(!f.pushButtonQuistorStations->isEnabled());
        // The error is still recorded for the user, in the tab's text area.
        QVERIFY(f.plainTextEditQuistorSystem->toPlainText().contains("Fehler: "));
        QVERIFY(m.prompts->boxes.isEmpty());
    }

    // With serial 0 the window repairs the clock by itself and shows no box. With serial 128 it
    // leaves the clock alone and warns, but a second fetch must not repeat the warning.
    void unset_clock_is_set_from_the_master_and_warned_once_elsewhere()
    {
        m.fake->set_clock_unset(true);
        m.fake->set_system_key("serial", "0");
        fetch_system();
        QTRY_VERIFY(!m.fake->clock_unset());
        // The fetch, the POST that sets the clock at index 1, and one more request after it. The
        // clock already counts as set once the POST is handled, so the third request needs a wait
        // of its own.
        QTRY_COMPARE(requests().filter("/system/?").size(), 3);
        const QStringList sent = requests();
        QVERIFY2(sent.at(1).startsWith("POST /system/?action=date_time"), qPrintable(sent.join('\n')));
        QVERIFY(m.prompts->boxes.isEmpty());

        m.fake->set_clock_unset(true);
        m.fake->set_system_key("serial", "128");
        fetch_system();
        fetch_system();
        QCOMPARE(m.prompts->boxes.size(), 1);
        QVERIFY(m.prompts->boxes.first().text.contains("master-Modul"));
    }

    // No answer is queued and no dialog handler installed, so each question ends without consent.
    void cancelled_commands_send_nothing()
    {
        // Drops what was recorded before, so that any entry found later stems from these clicks.
        m.fake->clear_journal();
        form().pushButtonQuistorFullReset->click();
        QCOMPARE(m.prompts->boxes.last().title, QString("Zeiten bereinigen"));
        form().pushButtonQuistorReset->click();
        form().pushButtonQuistorAudio->click();
        form().pushButtonQuistorChangeTimeWindow->click();
        // A fixed wait, because the absence of a request cannot be polled for: a QTRY check on an
        // empty journal would pass immediately. This gives a stray asynchronous request time to
        // arrive.
        QTest::qWait(100);
        QVERIFY2(m.fake->journal().isEmpty(), qPrintable(requests().join('\n')));
    }

    void stations_register_and_restart_without_a_question()
    {
        // The handler receives the opened dialog and returns its result code. A dialog of another
        // type is rejected, so an unexpected one cancels the command.
        m.dialogs = [](QDialog &dialog) {
            auto *stations = qobject_cast<QuistorStationsSelectDialog *>(&dialog);
            if (!stations)
                return int(QDialog::Rejected);
            stations->checkBoxZz1->setChecked(true);
            return int(QDialog::Accepted);
        };
        // The stations button is enabled for serial 0, and click() on a disabled button does
        // nothing, so this fetch has to come before the click.
        m.fake->set_system_key("serial", "0");
        fetch_system();
        m.fake->clear_journal();
        form().pushButtonQuistorStations->click();
        // Questions are recorded as boxes too, so a single box, the final confirmation, shows that
        // nothing was asked on the way. It follows both requests, which is why the journal can be
        // read without another wait.
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        const QStringList sent = requests();
        QCOMPARE(sent.size(), 2);
        // The handler ticks one box, yet three serials are sent; 128 is the one in the middle.
        QVERIFY2(sent.at(0).contains("serial0=1&serial1=128&serial2=2"), qPrintable(sent.at(0)));
        QVERIFY2(sent.at(1).contains("action=restart"), qPrintable(sent.at(1)));
        QCOMPARE(m.prompts->boxes.first().title, QString("Befehl akzeptiert"));
        QVERIFY(m.prompts->boxes.first().text.contains("Nach der nächsten Aktualisierung wird die Änderung sichtbar."));
    }

    void loudspeaker_choice_opens_on_the_device_state_and_needs_no_restart()
    {
        // The fetch brings the device state into the window; "on" must then appear as the preset
        // "An" when the choice opens.
        m.fake->set_system_key("loudspeaker", "on");
        fetch_system();
        // Queued before the click, because the choice opens and is answered while click() is still
        // running.
        m.prompts->answer_item("Aus");
        form().pushButtonQuistorAudio->click();
        QCOMPARE(m.prompts->choices.size(), 1);
        QCOMPARE(m.prompts->choices.first().preset, QString("An"));
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().title, QString("Befehl akzeptiert"));
        QVERIFY(!m.prompts->boxes.first().text.contains("Neustart"));
    }

    void time_window_sends_begin_before_end_as_typed()
    {
        m.dialogs = [](QDialog &dialog) {
            auto *window = qobject_cast<DialogQuistorChangeWindow *>(&dialog);
            if (!window)
                return int(QDialog::Rejected);
            window->lineEditMaximum->setText("600");
            return int(QDialog::Accepted);
        };
        // A slow answer gives requests sent without regard to order a chance to show up wrongly;
        // begin must still be journalled before end.
        m.fake->set_fault("/timing/", "setWindow", FakeQuistor::Fault::delay(300));
        m.fake->clear_journal();
        form().pushButtonQuistorChangeTimeWindow->click();
        QTRY_COMPARE(m.fake->journal().size(), 2);
        const QStringList sent = requests();
        // The handler fills in just the maximum, so begin goes out with an empty time, while end
        // carries the typed 600 unchanged.
        QVERIFY2(sent.at(0).endsWith("boundary=begin&time="), qPrintable(sent.join('\n')));
        QVERIFY2(sent.at(1).endsWith("boundary=end&time=600"), qPrintable(sent.join('\n')));
    }

    void wlan_password_reaches_no_log_data()
    {
        // Success and refusal take different paths through the window, and either could write the
        // password to a log.
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("404") << true;
    }

    void wlan_password_reaches_no_log()
    {
        QFETCH(bool, refused);
        if (refused)
            m.fake->set_fault("/system/wifi/", "", FakeQuistor::Fault::status(404));
        m.prompts->answer_text("geheim123");
        form().pushButtonQuistorWlanPassword->click();
        // The box appears after the command has finished, so the text area and log files are read
        // once its outcome has been reported.
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().title, refused ? QString("Fehler") : QString("Befehl akzeptiert"));
        QCOMPARE(m.fake->wifi_password(), refused ? QString() : QString("geheim123"));
        QCOMPARE(m.prompts->masked_inputs, QStringList{"WLAN Passwort ändern"});
        QVERIFY(!form().plainTextEditQuistorSystem->toPlainText().contains("geheim123"));
        // The pattern has a trailing star so that rotated names such as "x.log.1" are searched as
        // well.
        QDirIterator logs(DataFolders::data_path(), {"*.log*"}, QDir::Files, QDirIterator::Subdirectories);
        while (logs.hasNext()) {
            QFile file(logs.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("geheim123"), qPrintable(file.fileName()));
        }
    }

    void backups_are_saved_and_imported_once()
    {
        m.fake->set_system_key("serial", "0");
        fetch_system();
        // Every impulse a few seconds after the one before, so no two stamps are equal.
        auto now = std::make_shared<QDateTime>(QDateTime::currentDateTime().addSecs(-600));
        // The lambda holds a shared pointer, so copies of it advance the same clock and it
        // outlives this scope. Starting 600 seconds back and adding 7 per call leaves room for
        // about 85 calls before the present is reached.
        m.fake->set_clock([now] { return *now = now->addSecs(7); });
        // Three starts and three finishes make six events, which is where the 6 log rows and 3
        // finish times further down come from.
        for (int i = 0; i < 3; ++i) {
            m.fake->trigger_start();
            m.fake->trigger_finish();
        }
        form().pushButtonQuistorFISExport->click();
        QTRY_VERIFY(!backup_file("quistor_fis_Master_").isEmpty());
        QFile qsr(backup_file("quistor_fis_Master_"));
        QVERIFY(qsr.open(QIODevice::ReadOnly));
        // The backup has to be saved byte for byte as the device sent it.
        QCOMPARE(qsr.readAll(), m.fake->fis_body());
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QVERIFY(m.prompts->boxes.first().text.startsWith("Das Zeitstempelprotokoll wurde in die Datei "));

        form().pushButtonQuistorAllEventsExport->click();
        QTRY_VERIFY(!backup_file("quistor_timestamps_Master_").isEmpty());
        QFile csv(backup_file("quistor_timestamps_Master_"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().startsWith("Index,Station,Name,Zeitstempel,Uhrzeit,Datum\r\n"));

        // The device's own day is the race date, so every stamp is merged.
        choose_heat(m.fake->events().first().d);
        // Plays the user in the import dialog: selects all rows, then calls the dialog's own
        // accept() so that its handling runs before the result code is returned.
        m.dialogs = [](QDialog &dialog) {
            auto *import = qobject_cast<DialogTimestampsImportieren *>(&dialog);
            if (!import)
                return int(QDialog::Rejected);
            import->tableViewTimestamps->selectAll();
            import->accept();
            return int(QDialog::Accepted);
        };
        m.prompts->boxes.clear();
        m.prompts->answer_file_name(qsr.fileName());
        form().pushButtonQuistorImport->click();
        // The intake's writer stores and merges them; the box follows.
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.value("SELECT count(*) FROM zeiten_log").toInt(), 6);
        QCOMPARE(m.value("SELECT count(*) FROM zeiten WHERE zeitstempel_ziel IS NOT NULL").toInt(), 3);
        QCOMPARE(m.prompts->boxes.size(), 1);
        QVERIFY2(m.prompts->boxes.first().text.startsWith("Es wurden 6 Zeitstempel"),
                 qPrintable(m.prompts->boxes.first().text));

        // The same rows again change nothing.
        m.prompts->answer_file_name(csv.fileName());
        // The CSV holds the same six events as the .qsr file in another format. The import runs
        // through and reports with a second box, but both tables keep their row counts.
        form().pushButtonQuistorImport->click();
        QTRY_COMPARE(m.prompts->boxes.size(), 2);
        QCOMPARE(m.value("SELECT count(*) FROM zeiten_log").toInt(), 6);
        QCOMPARE(m.value("SELECT count(*) FROM zeiten").toInt(), 3);
    }

    void import_refusals_store_nothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("message");
        // 17 is prime, so no block size from 2 to 16 divides it. An empty file would pass a mere
        // divisibility check, since zero is a multiple of every block size, and therefore has its
        // own row.
        QTest::newRow("qsr of no whole blocks")
            << QByteArray(17, 'x') << ".qsr"
            << "Die .qsr-Datei hat eine ungültige Länge und kann nicht entschlüsselt werden.";
        QTest::newRow("empty qsr") << QByteArray() << ".qsr"
                                   << "Die .qsr-Datei hat eine ungültige Länge und kann nicht entschlüsselt werden.";
        QTest::newRow("broken csv") << QByteArray("Index,Station,Name,Zeitstempel,Uhrzeit,Datum\r\nx,1,,5,t,d\r\n")
                                    << ".csv" << "Die CSV-Datei ist fehlerhaft: in Zeile 2";
    }

    void import_refusals_store_nothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, ending);
        QFETCH(QString, message);
        // A heat with a date is needed to get past the checks that come before the file dialog;
        // otherwise the file would never be read.
        choose_heat("2026-02-03");
        const QString path = DataFolders::user_data_path() + "/kaputt" + ending;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content to disk before the import opens the file.
        file.close();
        m.prompts->boxes.clear();
        m.prompts->answer_file_name(path);
        form().pushButtonQuistorImport->click();
        // Compared without waiting: the refusal has to be reported before click() returns.
        QCOMPARE(m.prompts->boxes.size(), 1);
        QVERIFY2(m.prompts->boxes.first().text.startsWith(message), qPrintable(m.prompts->boxes.first().text));
        QCOMPARE(m.value("SELECT count(*) FROM zeiten_log").toInt(), 0);
    }

    // Checks the two preconditions in turn, first no heat at all, then a heat whose race has no
    // date. Both must stop the import before a file dialog opens, hence the empty folder list at
    // the end.
    void import_needs_a_heat_with_a_date()
    {
        form().pushButtonQuistorImport->click();
        // value(0) gives a default entry when no box was shown, so a missing box fails the
        // comparison instead of hitting an out-of-range index.
        QCOMPARE(m.prompts->boxes.value(0).text, QString("Bitte zuerst einen Wettkampf und einen Lauf auswählen"));
        choose_heat("");
        m.prompts->boxes.clear();
        form().pushButtonQuistorImport->click();
        QVERIFY(m.prompts->boxes.value(0).text.startsWith("Am ausgewählten Rennen ist kein Datum eingestellt."));
        QVERIFY(m.prompts->file_dialog_folders.isEmpty());
    }

    // No impulse is triggered here, so the device has no events to hand over. The file prefix
    // leaves out the station name, so a file saved under any station would match.
    void empty_event_list_saves_no_file()
    {
        form().pushButtonQuistorAllEventsExport->click();
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().text, QString("Es konnten keine Zeitstempel aus der Anlage abgerufen werden."));
        QVERIFY(backup_file("quistor_timestamps_").isEmpty());
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestQuistorSystemWindow)
#include "tst_quistor_system_window.moc"
