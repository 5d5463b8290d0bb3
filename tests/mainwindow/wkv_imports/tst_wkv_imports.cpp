/*
 * Drives the real main window through file imports, list downloads, mdb imports and registration
 * requests, and checks the outcome in message boxes, widgets and the SQLite tables. init() gives
 * each test a new schema and window, and cleanup() takes the window and its connection down again.
 * A test queues the answers to coming dialogs in m_prompts, clicks a button and lets the event
 * loop run until the expected boxes have come and the busy box is gone; only then does it query
 * the database. Servers are local fakes whose address is put into m_config, and the mdb tools are
 * swapped through PATH.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "database/initdb.h"
#include "database/table_definitions_base.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/table_services.h"
#include "mainwindow/wkv/wkv_controller.h"
#include "support/fakehttpserver.h"
#include "support/pausemeter.h"
#include "support/punktelistenfixtures.h"
#include "support/spreadsheetfixtures.h"
#include "support/teilnehmerfixtures.h"
#include "support/testcertificates.h"
#include "support/testmaincontext.h"
#include "support/testseams.h"
#include "ui/comboboxes.h"
#include "ui/form/mainwindow_form.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <memory>

#include <signal.h>

namespace {

// Both macros must expand to string literals: QStringLiteral builds its data at compile time, and
// the second one is joined to "/mdb_slalom" by literal concatenation.
const QString kFakeTools = QStringLiteral(KOVRA_FAKE_MDBTOOLS);
const QString kSlalom = QStringLiteral(KOVRA_MDB_FIXTURES "/mdb_slalom");

// Formats one line per row and closes with the trailer line, each ended by a newline. An empty
// list still yields the trailer.
QByteArray dsv_list(const QList<PunktelistenFixtures::Row> &rows)
{
    QString text;
    for (const auto &row : rows)
        text += PunktelistenFixtures::line(row) + "\n";
    return (text + PunktelistenFixtures::trailer() + "\n").toUtf8();
}

} // namespace

// The imports and the points-list page on the real main window with a temporary data folder.
class TestWkvImports : public QObject
{
    Q_OBJECT

private:
    // Declared before m_window and so destroyed after it. Tests change it after the window was
    // built and count on the window seeing the new values at the next click.
    KovraConfig m_config;
    // Shared with the window through its seams. open_window() makes a new one, so neither boxes
    // nor queued answers pass from one test to the next.
    std::shared_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
    // PATH as it was before the first test; cleanup() puts it back after the mdb tests have placed
    // their tools in front.
    QByteArray m_path;
    // The action chosen in the next context menu, by its position; -1 closes the menu.
    int m_menu_choice = -1;
    // Entries of the latest context menu in menu order, a disabled one marked with " (aus)".
    QStringList m_menu_texts;
    // Made once in initTestCase() and used by both ends of the TLS connection: the fake server and
    // the window's web service settings.
    std::unique_ptr<TestCertificates> m_certs;

    // The registration system on loopback, insisting on the program's client certificate.
    FakeTls registration_tls() const
    {
        // open_window() hands the same CA certificate to the window, so server and client rely on
        // one test authority.
        return {m_certs->certificate("server-cert.pem"), m_certs->key("server-key.pem"),
                {m_certs->certificate("ca-cert.pem")}};
    }

    // Must run before the click that sends the request. The credentials are user and password
    // joined by a colon, the form HTTP Basic encodes as Base64.
    void use_registration_system(const FakeHttpServer &server)
    {
        m_config.set("MeldesystemRKM", "host", server.baseUrl());
        m_config.set("MeldesystemRKM", "basic_auth", "verein:geheim");
    }

    // Builds prompts, seams and window in this order, as each needs the one before. The lambdas
    // capture this and read the members when called, so a test may set m_menu_choice long after
    // the window was built.
    void open_window()
    {
        m_prompts = std::make_shared<ScriptedPrompts>();
        WindowSeams seams = test_seams(m_prompts);
        // The mdb tests need tools started as real processes: they are found through PATH, and one
        // test checks that the process is gone after a cancel.
        seams.commands = CommandRunner::production();
        seams.webservice_settings = [this] {
            KovraWebservicesSettings settings;
            settings.client_certificate = m_certs->path("client-cert.pem");
            settings.association_contact = "kontakt@verband.example";
            settings.ca_certificates = {m_certs->certificate("ca-cert.pem")};
            return settings;
        };
        // Answers in place of a menu on screen, which would wait for a user. A disabled action is
        // returned like any other, and a position past the end gives nullptr, the same as closing
        // the menu.
        seams.run_menu = [this](QMenu &menu, const QPoint &) -> QAction * {
            m_menu_texts.clear();
            for (QAction *action : menu.actions())
                m_menu_texts << action->text() + (action->isEnabled() ? "" : " (aus)");
            return m_menu_choice < 0 ? nullptr : menu.actions().value(m_menu_choice);
        };
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), DataFolders::data_path(),
                                                DataFolders::user_data_path(), seams);
    }

    // First column of the first row; an invalid QVariant if the statement fails or finds no row.
    static QVariant value(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    // First column of all rows in the order the query delivers them, so callers expecting several
    // rows put an ORDER BY into the statement.
    static QStringList column(const QString &sql)
    {
        QStringList values;
        QSqlQuery query(QSqlDatabase::database());
        query.exec(sql);
        while (query.next())
            values << query.value(0).toString();
        return values;
    }

    // Takes a complete INSERT without a closing semicolon, because RETURNING id is appended to it.
    // The new id comes back as a result row, hence the next(). A failure aborts the whole run,
    // since the rest of a test would have no row to work on.
    static qint64 insert(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database());
        if (!query.exec(sql + " RETURNING id") || !query.next())
            qFatal("%s", qPrintable(query.lastError().text()));
        return query.value(0).toLongLong();
    }

    // The event and the race chosen in the participants page's boxes.
    void choose(qint64 event_id, qint64 race_id)
    {
        Ui_MainWindow &f = m_window->form();
        // The order matters: the race box is filled from the event chosen in the first box, so the
        // event has to be set before the races are read.
        ComboBoxes::combobox_veranstaltungen_update(*m_prompts, f.comboBoxWkvAktuelleVeranstaltung);
        combobox_set_current_data(f.comboBoxWkvAktuelleVeranstaltung, int(event_id));
        ComboBoxes::combobox_wettkaempfe_update(*m_prompts, f.comboBoxWkvAktuelleVeranstaltung,
                                                f.comboBoxWkvAkWettkampf, nullptr);
        // Tests that need only an event pass 0 as the race.
        combobox_set_current_data(f.comboBoxWkvAkWettkampf, int(race_id));
    }

    // Puts the file into the user data folder, which init() empties before each test; a file of
    // the same name is overwritten. The QFile closes when the function returns, so the content is
    // on disk before a caller can use the path.
    QString write_file(const QString &name, const QByteArray &content)
    {
        const QString path = DataFolders::user_data_path() + "/" + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    // Text of the latest box, or an empty string while none was shown.
    QString last_box() const { return m_prompts->boxes.isEmpty() ? QString() : m_prompts->boxes.last().text; }

    // Waits for the first box, so it must be called while the list of boxes is still empty;
    // otherwise it only waits for the busy box to go.
    void wait_for_download()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_prompts->boxes.isEmpty(), 20000);
        QTRY_VERIFY(!busy_box());
    }

    // Until `boxes` boxes were shown and no busy box is left.
    void wait_for_import(int boxes)
    {
        // The number is exact and counts all boxes since the window was opened, questions
        // included: an import that asks about bibs and then reports its result needs 2.
        QTRY_COMPARE_WITH_TIMEOUT(m_prompts->boxes.size(), boxes, 60000);
        QTRY_VERIFY(!busy_box());
    }

    // The busy box shown, if any.
    QProgressDialog *busy_box() const
    {
        // Hidden dialogs are passed over, because a dialog object can outlive its time on screen.
        for (QProgressDialog *box : m_window->findChildren<QProgressDialog *>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    // Leaves the new event and its race selected on the participants page, which the participant
    // import works on, and returns the event's id.
    qint64 event_with_race()
    {
        const qint64 event = insert("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2026-02-07')");
        const qint64 race = insert("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin) VALUES ("
                                   + QString::number(event) + ", 'Slalom', 'SL')");
        choose(event, race);
        return event;
    }

    // With bibs in the file the import stops for the question about them between reading and
    // storing; without them it runs through.
    QString large_file(int rows, bool bibs)
    {
        return write_file("gross.csv", TeilnehmerFixtures::generated_csv(rows, bibs));
    }

    // Abbrechen in the busy box, which stays until the worker has undone its work.
    void press_abbrechen()
    {
        // The checks here return from this helper only, not from the test that called it. A caller
        // that goes on to depend on the click has to ask QTest::currentTestFailed().
        QProgressDialog *box = busy_box();
        QVERIFY(box);
        QPushButton *abbrechen = box->findChild<QPushButton *>();
        QVERIFY(abbrechen);
        // findChild() was given no object name and takes the first push button it finds, so the
        // text confirms that it is the right one.
        QCOMPARE(abbrechen->text(), "Abbrechen");
        abbrechen->click();
        QVERIFY(box->isVisible());
    }

    // Abbrechen, and the busy box is gone at once: the worker looks for it every few milliseconds,
    // a loaded machine stretches that to a few hundred. A worker that went on to the end of the
    // file or the tool would keep the box for many seconds.
    void abbrechen_at_once()
    {
        // Started before the click, so that the time includes the click's own handling.
        QElapsedTimer took;
        took.start();
        press_abbrechen();
        // Waits far longer than the 2000 ms allowed below, so a slow stop is reported with its
        // measured time and not just as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!busy_box(), 10000);
        QVERIFY2(took.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
    }

    // The mdb import works on the marked event. The event must already be in the database, and the
    // table must be shown before selectRow(), which needs a model with that row.
    void show_events_and_mark_the_first()
    {
        QTableView *events = m_window->form().tableViewWkvVeranstaltungen;
        m_window->tables().show_table_contents(std::make_unique<TableVeranstaltungen>(), events);
        events->selectRow(0);
    }

private slots:
    // Runs once before all tests. A failed check here keeps the tests from running, which would
    // otherwise fail one by one for want of certificates.
    void initTestCase()
    {
        m_path = qgetenv("PATH");
        m_certs = std::make_unique<TestCertificates>();
        QVERIFY2(m_certs->isValid(), qPrintable(m_certs->error()));
    }

    // Runs before each test. Folders and schema have to be ready before open_window(), because the
    // window is built on them.
    void init()
    {
        m_config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        // Set after the defaults, which would otherwise win; it names the same file in which the
        // schema is created below.
        m_config.set("Kovra", "db_name", "wkv.sqlite");
        // Removes the files an earlier test wrote. The data folder stays, and its database is
        // emptied by dropping and recreating the tables.
        QDir(DataFolders::user_data_path()).removeRecursively();
        QDir().mkpath(DataFolders::data_path());
        QDir().mkpath(DataFolders::user_data_path());
        InitKovraDatabase schema(DataFolders::data_path() + "/wkv.sqlite");
        schema.drop_database();
        schema.create_tables();
        // Put back by hand, as a test that picked an entry leaves its position here.
        m_menu_choice = -1;
        open_window();
    }

    // Runs after failed tests too, so the next one finds neither an old window nor a changed PATH.
    void cleanup()
    {
        m_window.reset();
        // The window goes first: Qt wants no query to be using a connection when it is removed.
        // The helpers' queries are local and ended with their calls.
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        qputenv("PATH", m_path);
    }

    // The file has a Startnr column, so two boxes are expected: the question whether to assign the
    // numbers, answered with the queued Yes, and then the result.
    void participantFileImportsWithBibsAfterTheQuestion()
    {
        const qint64 event = insert("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2026-02-07')");
        const qint64 race = insert("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin) "
                                   "VALUES (" + QString::number(event) + ", 'Slalom', 'SL')");
        choose(event, race);
        m_prompts->answer_file_name(write_file("teilnehmer.csv", "Name;Vorname;Jahrgang;Geschlecht;Verein;Startnr\r\n"
                                                                 "Müller;Jörg;2012;M;SC Quernau;7\r\n"
                                                                 "Weiß;Käthe;2013;F;TSV Berg;8\r\n"));
        m_prompts->answer(QMessageBox::Yes);
        m_window->form().pushButtonImportTeilnehmerCSV->click();
        wait_for_import(2);

        QCOMPARE(m_prompts->file_dialog_filters.value(0),
                 "Teilnehmerlisten mit den Spalten Name, Vorname, Jahrgang, Geschlecht, Verein "
                 "(*.csv *.tsv *.txt *.xls *.xlsx *.ods);;Alle Dateien (*)");
        QCOMPARE(m_prompts->boxes.first().title, "Startnummern zuweisen");
        QCOMPARE(m_prompts->boxes.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(last_box(), "Es wurden 2 Teilnehmer importiert");
        // Gender letters are converted on the way in: M is stored as m and F as w, so the line for
        // Weiß with F reads "Weiß w".
        QCOMPARE(column("SELECT name || ' ' || geschlecht FROM wettkaempfer ORDER BY name"),
                 QStringList({"Müller m", "Weiß w"}));
        // The bibs belong to the starters of the chosen race, not to the competitors, so they are
        // looked up in the starter table.
        QCOMPARE(column("SELECT startnummer FROM starter ORDER BY startnummer"), QStringList({"7", "8"}));
    }

    void brokenParticipantFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("short third record") << QByteArray("Name;Vorname;Jahrgang;Geschlecht;Verein\n"
                                                          "Arm;Ada;2015;w;SC Quernau\nBein;Bea;2013;w;TSV Berg\n"
                                                          "Kurz;Kai;2014\n")
                                            << "Zeile 4: Die Zeile entspricht nicht dem erwarteten Format (3 statt 5 "
                                               "Spalten): Kurz;Kai;2014";
        QTest::newRow("binary") << QByteArray("\x00\x01\x02PK\x03\x04\xff\xfe\x00", 12) << "";
    }

    // Only an event is chosen, no race. The single box awaited is the error itself: no result box
    // may follow it.
    void brokenParticipantFileChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const qint64 event = insert("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2026-02-07')");
        choose(event, 0);
        m_prompts->answer_file_name(write_file("kaputt.csv", content));
        m_prompts->answer(QMessageBox::Yes);
        m_window->form().pushButtonImportTeilnehmerCSV->click();
        wait_for_import(1);

        const ShownBox &error = m_prompts->boxes.last();
        QCOMPARE(error.title, "Fehler");
        QVERIFY2(error.text.contains(message), qPrintable(error.text));
        // In the first case two records are valid, yet none may be stored: a file goes in as a
        // whole or not at all.
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer").toInt(), 0);
    }

    // The file is read, checked and stored while the window goes on: its clock keeps running and
    // the event loop is never held for long, neither while the page then shows the new rows, read
    // on a worker. Either half of the work done in the GUI thread would hold it for half a second
    // at least; what the window itself does meanwhile (the busy box appears, the clock ticks)
    // takes a few tens of milliseconds, on a loaded machine a few times as much. The pause a user
    // feels is measured by bench_participants_import.
    void largeImportKeepsTheWindowRunning()
    {
        constexpr int rows = 90000;
        // The window from init() is replaced, because the timer and clock seams have to be in
        // place when a window is built. Its connection is removed first, as in cleanup().
        m_window.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        // Shared, since the clock lambda lives on in the window until cleanup(), when this
        // function's locals are long gone.
        const auto ticks = std::make_shared<int>(0);
        m_prompts = std::make_shared<ScriptedPrompts>();
        WindowSeams seams = test_seams(m_prompts);
        // Only the status bar's clock runs, every 20 ms; each tick reads the clock.
        seams.start_timer = [](QTimer &timer, int interval_ms) {
            if (interval_ms == 1000)
                timer.start(20);
        };
        // The time returned stays the same; only the number of calls matters here.
        seams.clock = [ticks] {
            ++*ticks;
            return QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6));
        };
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), DataFolders::data_path(),
                                                DataFolders::user_data_path(), seams);
        const qint64 event = event_with_race();
        m_prompts->answer_file_name(large_file(rows, false));
        // On screen, as the user has it: the first paint of a window costs more than the import may.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        // Measured until the import's result box, and from there until the page shows the rows.
        PauseMeter meter;
        PauseMeter refresh;
        // Held back until the result box appears; on_box starts it there, so that import and page
        // refresh are judged separately.
        refresh.stop();
        QElapsedTimer took;
        qint64 import_ms = 0;
        int ticks_during = 0;
        // Runs at the moment a box is shown. import_ms is still 0 only for the first box, so a
        // later one cannot move the border between the two measurements.
        m_prompts->on_box = [&](const ShownBox &) {
            if (import_ms == 0) {
                meter.stop();
                refresh.start();
                import_ms = took.elapsed();
                ticks_during += *ticks;
            }
        };
        // Begins with the negated count so that adding the count at the result box leaves the
        // difference: 12 ticks now and 162 then give 150. The check below asks for a quarter of
        // the ideal number: an import of 4000 ms has room for 4000 / 20 = 200 ticks and must reach
        // 50.
        ticks_during = -*ticks;
        took.start();
        m_window->form().pushButtonImportTeilnehmerCSV->click();
        // Checked without waiting: the box has to be up by the time the click returns.
        QVERIFY(busy_box());
        wait_for_import(1);

        QCOMPARE(last_box(), QStringLiteral("Es wurden %1 Teilnehmer importiert").arg(rows));
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer WHERE veranstaltungs_id = " + QString::number(event)).toInt(),
                 rows);
        // A tick every 20 ms; a loaded machine may leave the thread without a processor for a while.
        QVERIFY2(ticks_during >= import_ms / 20 / 4,
                 qPrintable(QStringLiteral("%1 clock ticks in %2 ms").arg(ticks_during).arg(import_ms)));
        // Time spent waiting for a processor is left out, so a busy machine does not count as a
        // pause of the window.
        QVERIFY2(meter.longest_own_ms() <= 250,
                 qPrintable(QStringLiteral("longest pause %1 ms without the wait for a processor, import %2 ms")
                                .arg(meter.longest_own_ms())
                                .arg(import_ms)));
        QTableView *competitors = m_window->form().tableViewWkvTeilnehmer;
        // The rows arrive from a worker after the result box, so the model is polled. It may not
        // be set yet, hence the test of the pointer first.
        QTRY_VERIFY_WITH_TIMEOUT(competitors->model() && competitors->model()->rowCount() == rows, 60000);
        refresh.stop();
        QVERIFY2(refresh.longest_own_ms() <= 250,
                 qPrintable(QStringLiteral("longest pause while the page showed the rows %1 ms")
                                .arg(refresh.longest_own_ms())));
    }

    // Abbrechen while the file is read or while its rows are stored leaves the table as it was,
    // and nothing further is asked.
    void cancelLeavesTheTableUnchanged_data()
    {
        QTest::addColumn<bool>("whileStoring");
        QTest::newRow("while reading") << false;
        QTest::newRow("while storing") << true;
    }

    void cancelLeavesTheTableUnchanged()
    {
        QFETCH(bool, whileStoring);
        event_with_race();
        // Event 1 is the one just created, the first in a new schema. This row must survive the
        // cancelled import.
        insert("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, jahrgang, geschlecht, verein) "
               "VALUES (1, 'Arm', 'Ada', 2010, 'w', 'SC')");
        // The flag also decides whether the file has bibs, as only then is there a question from
        // which the storing phase can be caught.
        m_prompts->answer_file_name(large_file(50000, whileStoring));
        if (whileStoring) {
            // The bib question comes between reading and storing; the store starts on its answer.
            m_prompts->answer(QMessageBox::Yes);
            m_prompts->on_box = [&](const ShownBox &) {
                // on_box runs while the question is still being answered. The zero timer puts the
                // click off until the event loop turns again, after the answer has started the
                // store. With the window as its context, the call is dropped if the window is
                // gone.
                QTimer::singleShot(0, m_window.get(), [this] { press_abbrechen(); });
            };
        }
        m_window->form().pushButtonImportTeilnehmerCSV->click();
        if (!whileStoring)
            press_abbrechen();
        QTRY_VERIFY_WITH_TIMEOUT(!busy_box(), 60000);
        // Gives a box that should not come the time to appear before the boxes are counted.
        QTest::qWait(100);

        // When storing was cancelled, the one box is the bib question. A cancel shows neither a
        // result nor an error.
        QCOMPARE(m_prompts->boxes.size(), whileStoring ? 1 : 0);
        QCOMPARE(column("SELECT name FROM wettkaempfer"), QStringList{"Arm"});
        // The file of the storing case carries bibs, so starters written before the cancel have to
        // be gone as well.
        QCOMPARE(value("SELECT count(*) FROM starter").toInt(), 0);
    }

    // A spreadsheet within every limit that takes long to read: Abbrechen ends its reader at once.
    void cancelEndsASpreadsheetReadAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // The number beside the empty cell, 32 << 20 = 33554432, is what makes the sheet long; the
        // pieces before and after it only open and close the row.
        QTest::newRow("xlsx") << "leer.xlsx"
                              << SpreadsheetFixtures::xlsx({{"<row r=\"1\"><c t=\"inlineStr\"><is><t>Name</t></is></c>"},
                                                            {"<c/>", 32 << 20},
                                                            {"</row>"}});
        // The same idea with the longer cell element and a smaller number, 8 << 20 = 8388608.
        QTest::newRow("ods") << "leer.ods"
                             << SpreadsheetFixtures::ods({{"<table:table table:name=\"T\"><table:table-row>"},
                                                          {"<table:table-cell/>", 8 << 20},
                                                          {"</table:table-row></table:table>"}});
    }

    void cancelEndsASpreadsheetReadAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        event_with_race();
        m_prompts->answer_file_name(write_file(name, content));
        m_window->form().pushButtonImportTeilnehmerCSV->click();
        // The worker is well into the file.
        QTest::qWait(300);

        abbrechen_at_once();
        // The checks in abbrechen_at_once() leave only that helper, so a failure there has to end
        // this test explicitly.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_prompts->boxes.isEmpty());
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer").toInt(), 0);
    }

    // The event is checked before a file is asked for: the message is there as soon as the click
    // returns, and no file dialog was opened.
    void participantImportNeedsAnEvent()
    {
        m_window->form().pushButtonImportTeilnehmerCSV->click();
        QCOMPARE(last_box(), "Es ist keine Veranstaltung ausgewählt!");
        QVERIFY(m_prompts->file_dialog_folders.isEmpty());
    }

    void dsvDownloadFillsThePointsListPage()
    {
        // Three rows in the first list and one in the second make the 4 competitors reported
        // below. readme.txt is not taken for a list, so the box on the page offers 2 entries.
        const QByteArray zip = PunktelistenFixtures::zip(
            {{"DSVA2503.txt", dsv_list({{20001, "Müller", "Jörg", "2008", "SC Mülheim", "WSV", "45.20", "M"},
                                        {20002, "Weiß", "Käthe", "2009", "Skiclub Füssen", "BSV", "61.07", "F"},
                                        {20003, "Berg", "Anton", "2010", "TSV Au", "BSV", "80.00", "M"}})},
             {"DSVSA2503.txt", dsv_list({{30001, "Klein", "Lena", "2012", "SC Au", "BSV", "", "F"}})},
             {"readme.txt", "Liste\n"}});
        FakeHttpServer server([&](const FakeHttpRequest &request) {
            // Only this path gets the archive; a request for another one receives a 404 and the
            // import would fail.
            if (request.path != "/punktelisten/zip")
                return FakeHttpResponse::text("nicht gefunden", 404);
            FakeHttpResponse response = FakeHttpResponse::text(zip);
            response.contentType = "application/zip";
            return response;
        });
        m_config.set("Punktelisten", "dsv_host", server.baseUrl());

        m_window->form().pushButtonWkvDSVPunktelistenDownload->click();
        wait_for_download();
        // Optional aid: if the variable is set, its value is the path under which a picture of the
        // filled page is saved.
        if (qEnvironmentVariableIsSet("KOVRA_SCREENSHOT"))
            m_window->grab().save(qEnvironmentVariable("KOVRA_SCREENSHOT"));

        QCOMPARE(last_box(), "Es wurden 4 Wettkämpfer aus Punktelisten importiert");
        Ui_MainWindow &f = m_window->form();
        QCOMPARE(f.stackedWidget->currentIndex(), int(Page::Punktelisten));
        QCOMPARE(f.comboBoxWkvDSVPunktelisten->count(), 2);
        // The week in the label comes from the file name: 2503 in DSVA2503.txt appears as
        // 2025KW03.
        QCOMPARE(f.comboBoxWkvDSVPunktelisten->currentText(), "DSVA2503.txt (DSV Aktive - 2025KW03)");
        // Fetched once and used to the end, so the test also relies on searches and list changes
        // updating this model instead of setting another.
        QAbstractItemModel *model = f.tableViewWkvDSVPunktelisten->model();
        QCOMPARE(model->rowCount(), 3);

        // The search is a literal: a quote neither breaks the statement nor finds anything.
        f.lineEditWkvPunktelistenSuche->setText("mül");
        // setText() does not emit editingFinished, which belongs to Enter or loss of focus, so the
        // test emits it itself. "mül" finds Müller despite the small letter.
        emit f.lineEditWkvPunktelistenSuche->editingFinished();
        QCOMPARE(model->rowCount(), 1);
        f.lineEditWkvPunktelistenSuche->setText("x' OR '1'='1");
        emit f.lineEditWkvPunktelistenSuche->editingFinished();
        QCOMPARE(model->rowCount(), 0);
        // Two characters do not filter yet: only the row of Müller contains "mü", but all 3 rows
        // come back.
        f.lineEditWkvPunktelistenSuche->setText("mü");
        emit f.lineEditWkvPunktelistenSuche->editingFinished();
        QCOMPARE(model->rowCount(), 3);

        // The second list has one row, Klein. It is shown although "mü" still stands in the search
        // field.
        f.comboBoxWkvDSVPunktelisten->setCurrentIndex(1);
        QCOMPARE(model->rowCount(), 1);
    }

    void failedDownloadShowsItsTextAndStoresNothing()
    {
        // The status is 200, so the transfer itself succeeds and the refusal has to come from
        // looking at the content.
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::text("Wartung", 200); });
        m_config.set("Punktelisten", "pistenbuch_host", server.baseUrl());

        m_window->form().pushButtonWkvPistenbuchListeDownload->click();
        wait_for_download();

        QCOMPARE(m_prompts->boxes.last().title, "Fehler");
        QVERIFY2(last_box().contains("Datei leer oder beginnt nicht mit einer Zahl"), qPrintable(last_box()));
        QCOMPARE(value("SELECT count(*) FROM dsv_punktelisten").toInt(), 0);
    }

    void resultWhileClosingWritesNothing()
    {
        const QByteArray list = PunktelistenFixtures::pistenbuch_list();
        // Atomic because the handler may run on another thread than the test. Declared before the
        // server, so it is still there when the server is destroyed.
        std::atomic<bool> asked{false};
        FakeHttpServer server([&](const FakeHttpRequest &) {
            asked = true;
            // Holds the answer back, so that the window closes while the request is still open.
            QThread::msleep(300);
            return FakeHttpResponse::text(list);
        });
        m_config.set("Punktelisten", "pistenbuch_host", server.baseUrl());

        m_window->form().pushButtonWkvPistenbuchListeDownload->click();
        QTRY_VERIFY_WITH_TIMEOUT(asked, 20000);
        // Closed only after the request has reached the server; closing earlier would test a
        // download that never began.
        m_window->close();
        QTest::qWait(200);

        QVERIFY(m_prompts->boxes.isEmpty());
        QCOMPARE(value("SELECT count(*) FROM dsv_punktelisten").toInt(), 0);
    }

    void listRowsAreTakenOverFromTheContextMenu()
    {
        const QString path = write_file("DSVA2503.txt",
                                        dsv_list({{20001, "Müller", "Jörg", "2008", "SC Mülheim", "WSV", "45.20", "M"},
                                                  {20002, "Weiß", "Käthe", "2009", "SC Au", "BSV", "61.07", "F"}}));
        m_prompts->answer_file_name(path);
        m_window->form().pushButtonWkvDSVPunktelisteImportieren->click();
        wait_for_download();
        QCOMPARE(last_box(), "Es wurden 2 Wettkämpfer aus Punktelisten importiert");

        QTableView *view = m_window->form().tableViewWkvDSVPunktelisten;
        // Position 1 is the second entry, taking rows over as starters. It stays chosen for both
        // menus below.
        m_menu_choice = 1;
        emit view->customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(m_menu_texts,
                 QStringList({"(zum Übernehmen von Teilnehmern zuerst eine Veranstaltung im Dropdown auf der Seite "
                              "WKV -> Teilnehmer auswählen) (aus)",
                              "(zum Übernehmen als Starter zuerst ein Rennen im Dropdown auf der Seite WKV -> "
                              "Teilnehmer auswählen) (aus)"}));
        // The disabled entry was returned as the choice, and still nothing may be taken over.
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer").toInt(), 0);

        const qint64 event = insert("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2026-02-07')");
        const qint64 race = insert("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin) "
                                   "VALUES (" + QString::number(event) + ", 'Slalom', 'SL')");
        choose(event, race);
        // Both rows are marked, so one menu action takes over both competitors.
        view->selectAll();
        emit view->customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(m_menu_texts.value(1), "In Veranstaltung \"Cup\" übernehmen und als Starter zu \""
                                            + m_window->form().comboBoxWkvAkWettkampf->currentText()
                                            + "\" hinzufügen");
        QVERIFY(last_box().startsWith("Es wurden 2 Wettkämpfer aus der Punkteliste zur Veranstaltung \"Cup\" und als "
                                      "Starter zum Rennen"));
        // The points are stored as numbers, so 45.20 reads back as 45.2. Sorted by name, Müller (M
        // becomes m) comes before Weiß (F becomes w).
        QCOMPARE(column("SELECT w.geschlecht || ' ' || s.punkte FROM starter s JOIN wettkaempfer w "
                        "ON w.id = s.wettkaempfer_id ORDER BY w.name"),
                 QStringList({"m 45.2", "w 61.07"}));
    }

    // The name is checked before a worker starts, so the box can be read right after the click.
    // The content "x" plays no part.
    void listFileWithAnUnknownNameIsRefused()
    {
        m_prompts->answer_file_name(write_file("liste.txt", "x"));
        m_window->form().pushButtonWkvDSVPunktelisteImportieren->click();
        QCOMPARE(m_prompts->boxes.last().text_format, Qt::RichText);
        QVERIFY(last_box().startsWith("Der Dateiname entspricht keinem der bekannten Dateinamen-Muster:"));
        QCOMPARE(value("SELECT count(*) FROM dsv_punktelisten").toInt(), 0);
    }

    void mdbImportWritesTheRaceAndAsksOnTheSecondRun()
    {
        // The fake tools stand in front and win over installed ones of the same name; the old PATH
        // stays behind them for everything else.
        qputenv("PATH", kFakeTools.toUtf8() + ":" + m_path);
        // A started process inherits the environment as it is at that moment, so these variables
        // are set before the click.
        qputenv("FAKE_MDB_DIR", kSlalom.toUtf8());
        const qint64 event = insert("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2025-01-15')");
        QTableView *events = m_window->form().tableViewWkvVeranstaltungen;
        m_window->tables().show_table_contents(std::make_unique<TableVeranstaltungen>(), events);
        events->selectRow(0);
        // The file is empty on purpose: the 5 competitors come from the fake tools, not from its
        // content.
        const QString path = write_file("rennen.mdb", "");

        m_prompts->answer_file_name(path);
        m_window->form().pushButtonWkvWettkampfMdbImport->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_prompts->boxes.isEmpty(), 20000);
        QCOMPARE(last_box(), "Es wurden 5 Wettkämpfer aus\n" + path + " importiert.");
        QCOMPARE(value("SELECT count(*) FROM starter").toInt(), 5);
        QCOMPARE(value("SELECT veranstaltungs_id FROM wettkaempfe").toLongLong(), event);
        QCOMPARE(m_window->form().stackedWidget->currentIndex(), int(Page::Veranstaltungen));

        // The second import meets the race: "Abbrechen" writes nothing and shows no count.
        m_prompts->boxes.clear();
        // The import takes the marked event, so the row is marked again for the second run.
        events->selectRow(0);
        m_prompts->answer_file_name(path);
        m_prompts->answer(QMessageBox::Cancel);
        m_window->form().pushButtonWkvWettkampfMdbImport->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_prompts->boxes.isEmpty(), 20000);
        // Leaves time for a count box that should not follow the cancelled question.
        QTest::qWait(50);
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes.first().title, "Wettbewerb bereits vorhanden");
        // Cancel is the default, so a hasty Enter leaves the existing race untouched.
        QCOMPARE(m_prompts->boxes.first().default_button, QMessageBox::Cancel);
        QCOMPARE(m_prompts->boxes.first().label_minimum_width, 700);
        QCOMPARE(value("SELECT count(*) FROM wettkaempfe").toInt(), 1);
    }

    void mdbReadErrorReachesTheErrorBox()
    {
        qputenv("PATH", kFakeTools.toUtf8() + ":" + m_path);
        qputenv("FAKE_MDB_DIR", kSlalom.toUtf8());
        // Names the tool that is to fail, so the error arises while the file is being read and
        // before anything is stored.
        qputenv("FAKE_MDB_FAIL", "mdb-tables");
        insert("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2025-01-15')");
        show_events_and_mark_the_first();
        m_prompts->answer_file_name(write_file("rennen.mdb", ""));
        m_window->form().pushButtonWkvWettkampfMdbImport->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_prompts->boxes.isEmpty(), 20000);
        // Unset ahead of the checks, because a failed one leaves the test at once and cleanup()
        // restores only PATH.
        qunsetenv("FAKE_MDB_FAIL");

        QCOMPARE(m_prompts->boxes.last().title, "Fehler");
        QVERIFY2(last_box().startsWith("Die Datei konnte nicht verarbeitet werden."), qPrintable(last_box()));
        QCOMPARE(value("SELECT count(*) FROM wettkaempfe").toInt(), 0);
    }

    // Abbrechen kills the mdb-export that reads the file: the box goes at once, and so does the tool.
    void cancelKillsTheMdbTool()
    {
        qputenv("PATH", kFakeTools.toUtf8() + ":" + m_path);
        qputenv("FAKE_MDB_DIR", kSlalom.toUtf8());
        const QString pid_file = DataFolders::user_data_path() + "/mdb-export.pid";
        // The fake tool leaves its process id in this file and keeps running, which gives the test
        // a reader that would not end by itself.
        qputenv("FAKE_MDB_HANG", pid_file.toUtf8());
        insert("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2025-01-15')");
        show_events_and_mark_the_first();
        m_prompts->answer_file_name(write_file("rennen.mdb", ""));
        m_window->form().pushButtonWkvWettkampfMdbImport->click();
        // Reads the id afresh at each call and gives 0 while the file is missing or empty, so the
        // wait below lasts until the tool is really running.
        const auto tool = [&] {
            QFile file(pid_file);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(tool() > 0, 20000);
        // The running tool keeps its own copy of the environment, so this affects only processes
        // started later.
        qunsetenv("FAKE_MDB_HANG");

        abbrechen_at_once();
        if (QTest::currentTestFailed())
            return;
        // Signal 0 delivers nothing and only asks whether the process exists; -1 means it does
        // not. A killed process that nobody has waited for would still exist, so the program must
        // have collected it too.
        QCOMPARE(::kill(tool(), 0), -1);
        QVERIFY(m_prompts->boxes.isEmpty());
        QCOMPARE(value("SELECT count(*) FROM wettkaempfe").toInt(), 0);
    }

    // No event was inserted, so none can be marked, and the message comes without a file being
    // asked for.
    void mdbImportNeedsOneMarkedEvent()
    {
        m_window->tables().show_table_contents(std::make_unique<TableVeranstaltungen>(),
                                               m_window->form().tableViewWkvVeranstaltungen);
        m_window->form().pushButtonWkvWettkampfMdbImport->click();
        QCOMPARE(last_box(), "Bitte zuerst eine Veranstaltung anlegen");
    }

    void registrationEventsArriveThroughTheWorker()
    {
        // Carries id 1 of the registration system, so the first of the three events served is
        // already known and only 2 count as imported.
        insert("INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, datum_von, id_meldesystem) "
               "VALUES ('Alter Cup', 'AC', '2025-01-10', 1)");
        FakeHttpServer server(
            [](const FakeHttpRequest &) {
                return FakeHttpResponse::json(R"([
                    {"id": 1, "bezeichnung": "Alter Cup", "bezeichnung_kurz": "AC", "ort": "Au", "datum": "2025-01-10"},
                    {"id": 2, "bezeichnung": "Vereinsmeisterschaft", "bezeichnung_kurz": "VM", "ort": "Berg",
                     "datum": "2026-02-14", "disziplinen": "Slalom,Riesenslalom,Parallel"},
                    {"id": 3, "bezeichnung": "Kinderrennen", "bezeichnung_kurz": "KR", "ort": "Tal",
                     "datum": "2026-03-01", "disziplinen": ""}])");
            },
            registration_tls());
        use_registration_system(server);
        // The year picked here has to arrive at the server as the query value "seit".
        m_prompts->answer_item("2025");
        m_window->form().buttonImportVeranstaltungen->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_prompts->boxes.isEmpty(), 20000);

        QCOMPARE(m_prompts->choices.value(0).items.first(), "2000");
        QCOMPARE(m_prompts->choices.value(0).items.last(), "2027");
        QCOMPARE(m_prompts->choices.value(0).preset, "2026");
        QCOMPARE(last_box(), "Es wurden 2 Veranstaltungen importiert\n\nEs wurden 2 Wettkämpfe entsprechend der "
                             "Disziplinen im Meldesystem automatisch angelegt. Bitte prüfen, ob die Daten der Rennen "
                             "stimmen.");
        // Of "Slalom,Riesenslalom,Parallel" the first two become races, SL and RS with two runs
        // each. Parallel creates none, nor does the empty list of the third event.
        QCOMPARE(column("SELECT disziplin || ' ' || laeufe FROM wettkaempfe ORDER BY disziplin"),
                 QStringList({"RS 2", "SL 2"}));
        const FakeHttpRequest request = server.requests().value(0);
        QCOMPARE(request.query.queryItemValue("seit"), "2025");
        // Shows that the window presented its client certificate, by the name the server read from
        // it.
        QCOMPARE(request.client_certificate, "Velmor Client");
        QCOMPARE(request.headers.value("authorization"), "Basic " + QByteArray("verein:geheim").toBase64());
    }

    void forbiddenRegistrationsShowTheActivationText()
    {
        const qint64 event = insert("INSERT INTO veranstaltungen (bezeichnung, datum_von, id_meldesystem) "
                                    "VALUES ('Cup', '2026-02-07', 5)");
        choose(event, 0);
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::text("nein", 403); },
                              registration_tls());
        use_registration_system(server);
        // Answers the question before the request. Two boxes follow in all: this question and the
        // error.
        m_prompts->answer(QMessageBox::Ok);
        m_window->form().pushButtonImportTeilnehmerRkm->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_prompts->boxes.size(), 2, 20000);

        QCOMPARE(m_prompts->boxes.first().title, "Wettkaempfer importieren?");
        QCOMPARE(m_prompts->boxes.last().title, "Fehler");
        QVERIFY2(last_box().contains("ist eine Freischaltung erforderlich"), qPrintable(last_box()));
        // The server is asked with the event's id_meldesystem, 5, and not with its id in the local
        // database.
        QCOMPARE(server.requests().value(0).query.queryItemValue("veranstaltung"), "5");
    }

    void registrationsArrivingWhileClosingWriteNothing()
    {
        const qint64 event = insert("INSERT INTO veranstaltungen (bezeichnung, datum_von, id_meldesystem) "
                                    "VALUES ('Cup', '2026-02-07', 5)");
        choose(event, 0);
        std::atomic<bool> asked{false};
        FakeHttpServer server(
            [&asked](const FakeHttpRequest &) {
                asked = true;
                // Long enough for the window to close before the answer is sent. The record
                // belongs to the event asked for, so the empty table at the end comes from the
                // closing.
                QThread::msleep(300);
                return FakeHttpResponse::json(R"([{"veranstaltungs_id": 5, "id": 11, "name": "Arm", "vorname": "Ada",
                    "geschlecht": "w", "jahrgang": "2015", "verein": "SC Au", "verband": "RKM"}])");
            },
            registration_tls());
        use_registration_system(server);
        m_prompts->answer(QMessageBox::Ok);
        m_window->form().pushButtonImportTeilnehmerRkm->click();
        // The answer is on its way when the window closes.
        QTRY_VERIFY_WITH_TIMEOUT(asked, 20000);
        m_window->close();
        QTest::qWait(200);

        // The single box is the question answered with Ok; neither a result nor an error may
        // follow once the window is closed.
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer").toInt(), 0);
    }
};

// The .moc file is included below because the class with Q_OBJECT is declared in this .cpp and not
// in a header; its meta-object code has to be compiled here.
KOVRA_TEST_MAIN_WITH_CONTEXT(TestWkvImports)
#include "tst_wkv_imports.moc"
