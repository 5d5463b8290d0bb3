/*
 * Drives the main window's device page, live-timing tab and portal tab by clicking its buttons,
 * then checks what reached the fake servers, the database, the labels and the message boxes.
 * Before each test, init() starts new fakes, enters their addresses in the configuration and
 * seams, rebuilds the database and only then creates the window and one race. Helpers bring the
 * window to a starting state such as a timed heat, a connected live timing or a portal with all
 * uploads done. Network replies arrive through the event loop, so tests wait with QTRY macros for
 * an effect before checking what depends on it. cleanup() takes the window down before the
 * database connection and the fakes it talks to.
 */
#include "core/app_context.h"
#include "core/buildsettings.h"
#include "core/config.h"
#include "database/initdb.h"
#include "database/timing_tables_guard.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/heat_selection.h"
#include "mainwindow/quistor/livetiming_handler.h"
#include "mainwindow/quistor/startwerk_livetiming.h"
#include "mainwindow/quistor/velmor_livetiming.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "support/fakelivetiming.h"
#include "support/fakequistor.h"
#include "support/fakestartwerk.h"
#include "support/testcertificates.h"
#include "support/testmaincontext.h"
#include "support/testseams.h"
#include "timing/websockets.h"
#include "ui/statusbar.h"
#include "ui/form/mainwindow_form.h"
#include "ui/palettes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWebSocket>

#include <memory>

// The real main window against the live-timing fakes on 127.0.0.1: both tabs of the device
// page driven through their buttons.
class TestLivetimingWindow : public QObject
{
    Q_OBJECT

private:
    // One object for all tests; init() reads the defaults into it again and then sets the
    // addresses of the new fakes.
    KovraConfig m_config;
    // Created once in initTestCase() and kept for the whole run; place_certificate() copies from
    // it before each test.
    std::unique_ptr<TestCertificates> m_certificates;
    std::unique_ptr<FakeLivetiming> m_livetiming;
    std::unique_ptr<FakeStartwerk> m_portal;
    std::unique_ptr<FakeQuistor> m_device;
    // The device's clock, moved only by hand and not reset between tests. The finish test adds
    // 45.32 s per data row, so its first finish is at 10:30:19.320 and its second at 10:31:04.640;
    // only the difference between start and finish matters.
    QDateTime m_device_now{QDate(2026, 2, 3), QTime(10, 29, 34)};
    // Shared with the window through its seams: the window shows its boxes there, and the tests
    // read them and queue answers.
    std::shared_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
    // Both ids are set by add_race(), so they are valid only after init() and belong to the
    // current test's database.
    int m_wettkampf_id = 0;
    int m_veranstaltung_id = 0;

    // These accessors ask the window anew at each call, because init() builds another window for
    // every test and a reference kept from an earlier one would dangle.
    Ui_MainWindow &f() const { return m_window->form(); }
    VelmorLivetiming &velmor() const { return m_window->quistor().livetiming().velmor(); }
    StartwerkLivetiming &startwerk() const { return m_window->quistor().livetiming().startwerk(); }
    QLabel &status_label() const { return *m_window->quistor().statusbar_handler().statusbar_livetiming_widget; }

    // The test's own rows, the timing tables' too.
    static QVariant exec(const QString &sql, const QVariantMap &params = {})
    {
        // Held in a named local so that it lives until the function returns and spans both the
        // preparation and the execution of the statement.
        const TimingTablesGuard::SetUpRows set_up;
        QSqlQuery query(QSqlDatabase::database());
        query.prepare(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.bindValue(it.key(), it.value());
        // qFatal ends the whole process, so no caller has to handle a failed statement.
        if (!query.exec())
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        // A SELECT gives the first column of its first row. An INSERT has no rows, so next() is
        // false and the new row's id comes back, which is how add_race() gets its keys. A SELECT
        // without a match falls through to lastInsertId() too, so the result doesn't tell that a
        // row is missing.
        return query.next() ? query.value(0) : query.lastInsertId();
    }

    QString certificate_path(const QString &suffix) const
    {
        // The certificate name from the build settings is the pattern for both files: a name like
        // x-cert.pem with the suffix -key.pem becomes x-key.pem.
        QString name = QString::fromUtf8(BuildSettings::CLIENT_CERTIFICATE);
        name.replace(QStringLiteral("-cert.pem"), suffix);
        return DataFolders::data_path() + QLatin1Char('/') + name;
    }

    void place_certificate()
    {
        for (const QString &suffix : {QStringLiteral("-cert.pem"), QStringLiteral("-key.pem")}) {
            // QFile::copy refuses to overwrite, so a file left by an earlier test has to go first.
            // The result of remove() is ignored because the file may not exist.
            QFile::remove(certificate_path(suffix));
            // A failure here marks the test as failed but returns only from this helper; the
            // caller carries on.
            QVERIFY(QFile::copy(m_certificates->path(QStringLiteral("client") + suffix), certificate_path(suffix)));
        }
    }

    // An event with a portal number, one race of two runs with two runners, in the boxes of the
    // device page; no heat is timed yet.
    void add_race()
    {
        // The event carries the number the fake portal knows and the race below carries 1; the
        // participant import needs both and sends them along.
        m_veranstaltung_id =
            exec("INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, ort, datum_von, startwerk_de_bewerbsnr)"
                 " VALUES ('Vereinsmeisterschaft', 'VM', 'Tal', '2026-02-03', :nr)",
                 {{":nr", FakeStartwerk::bewerb}})
                .toInt();
        m_wettkampf_id = exec("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, laeufe, datum, "
                              "startwerk_de_vnr) VALUES (:v, 'Riesenslalom', 'RS', 2, '2026-02-03', 1)",
                              {{":v", m_veranstaltung_id}})
                             .toInt();
        const int klasse = exec("INSERT INTO wettkampf_altersklassen (wettkampf_id, altersklasse, altersklasse_kurz,"
                                " geschlecht, alter_von, alter_bis, startreihenfolge_a, active)"
                                " VALUES (:w, 'Schüler 14', 'S14', 'w', 13, 14, 1, 1)",
                                {{":w", m_wettkampf_id}})
                               .toInt();
        // Bib 1 gets the age group S14 and bib 2 gets none, so the tests cover both cases: the
        // live timing's age_group for bib 1, and the portal's class list, which has an entry for
        // runners without a group.
        for (int bib : {1, 2}) {
            const int wettkaempfer =
                exec("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein)"
                     " VALUES (:v, :name, 'Anna', 'w', 2012, 'SC Tal')",
                     {{":v", m_veranstaltung_id}, {":name", QStringLiteral("Läuferin %1").arg(bib)}})
                    .toInt();
            exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, wettkampf_altersklassen_id, startnummer)"
                 " VALUES (:w, :wk, :ak, :nr)",
                 {{":w", m_wettkampf_id}, {":wk", wettkaempfer}, {":ak", bib == 1 ? QVariant(klasse) : QVariant()},
                  {":nr", bib}});
        }
        // The item data hold the row ids, by which choose_heat_on_the_device_page() finds the
        // entries again.
        f().comboBoxQuistorVeranstaltung->addItem("Vereinsmeisterschaft", m_veranstaltung_id);
        f().comboBoxQuistorWettkampf->addItem("Riesenslalom", m_wettkampf_id);
        f().comboBoxQuistorDurchgang->addItem("1. Durchgang", 1);
    }

    // The race of the boxes timed in `lauf`.
    void time_heat(int lauf = 1)
    {
        // With the box emptied first, the one entry added becomes the current one, so the heat is
        // taken from exactly this run.
        f().comboBoxQuistorDurchgang->clear();
        f().comboBoxQuistorDurchgang->addItem(QStringLiteral("%1. Durchgang").arg(lauf), lauf);
        // Filling the boxes alone chooses no heat; this call takes it over from them, and the
        // comparison below confirms the run.
        m_window->quistor().heat_selection().quistor_ui_display_current_heat_info();
        QCOMPARE(m_window->quistor().heat().lauf_nr, lauf);
    }

    // The device page opened and run 1 of the race chosen there, as a user does it.
    void choose_heat_on_the_device_page()
    {
        QuistorController &quistor = m_window->quistor();
        quistor.quistor_system_show();
        // The order event, race, run matters, as a change of the event also changes the race box.
        // findData() runs in its own turn of the loop, after the boxes before it were set. A
        // missing entry gives -1, which clears the box, and the comparison below would show a
        // wrong race.
        for (auto [box, data] : {std::pair{f().comboBoxQuistorVeranstaltung, m_veranstaltung_id},
                                 std::pair{f().comboBoxQuistorWettkampf, m_wettkampf_id},
                                 std::pair{f().comboBoxQuistorDurchgang, 1}})
            box->setCurrentIndex(box->findData(data));
        QCOMPARE(quistor.heat().wettkampf_id, m_wettkampf_id);
    }

    void connect_device()
    {
        // The status bar's update is the only step needed to get the websocket going; the
        // connection itself comes up later in the event loop, hence the wait.
        QuistorController &quistor = m_window->quistor();
        quistor.statusbar_handler().statusbar_update_websocket_state();
        QTRY_COMPARE(quistor.websockets().websocket_client->state(), QAbstractSocket::ConnectedState);
    }

    // State and time of the runner in the portal's run-time file, whose lines begin with the
    // starter id in three digits; empty without a line.
    QString portal_entry(int bib) const
    {
        // Pads the id to three digits, so starter 7 is looked up as 007. The split leaves empty
        // pieces between separators, which can't match an id and are passed over.
        const QString id = QStringLiteral("%1").arg(starter_id(bib), 3, 10, QLatin1Char('0'));
        for (const QString &line : m_portal->files().value("ZeitDG1.txt").split(QRegularExpression("[\\r\\n°]")))
            if (line.startsWith(id))
                return line.mid(id.size());
        return QString();
    }

    int starter_id(int bib) const
    {
        // Looks the bib up without naming a race, which works as long as each bib occurs only once
        // in the database, as add_race() sets it up.
        return exec("SELECT id FROM starter WHERE startnummer = :nr", {{":nr", bib}}).toInt();
    }

    QStringList box_texts() const
    {
        // The texts come in the order the boxes were shown, counted from the last time a test or
        // helper cleared them.
        QStringList texts;
        for (const ShownBox &box : m_prompts->boxes)
            texts << box.text;
        return texts;
    }

    QJsonObject last_body(FakeLivetiming::Route route) const
    {
        // At least one request must have arrived on this route, since last() on an empty list is
        // not allowed; callers wait for a request or its effect first.
        return QJsonDocument::fromJson(m_livetiming->requests(route).last().body).object();
    }

    void connect_vlt()
    {
        // A heat already chosen on the device page is kept, because time_heat() would replace the
        // entries of the run box.
        if (!m_window->quistor().heat().is_chosen())
            time_heat();
        f().pushButtonVltStarten->click();
        QTRY_VERIFY(velmor().vlt_race_id().has_value());
        // Drops the message about the connection, so that later checks see only the boxes a test
        // causes itself.
        m_prompts->boxes.clear();
    }

    QStringList portal_functions() const
    {
        QStringList functions;
        // Function and file are joined by a space that stays when a call names no file, so a login
        // reads "Login " with a trailing blank.
        for (const FakeStartwerkCall &call : m_portal->calls())
            functions << call.value("Fkt") + QLatin1Char(' ') + call.value("Datei");
        return functions;
    }

    // Logs in and picks the first portal race.
    void login_portal()
    {
        f().swltBewerbsnummerLineEdit->setText(FakeStartwerk::bewerb);
        f().swltPasswortLineEdit->setText(FakeStartwerk::passwort);
        f().pushButtonSwltLogin->click();
        // The race box is filled by the portal's reply, so a race can be picked only after the
        // login shows as accepted.
        QTRY_VERIFY(f().checkBoxSwltLogin->isChecked());
        // Entry 0 is not a race; the portal's first race stands at index 1.
        f().comboBoxSwltRennen->setCurrentIndex(1);
    }

    int count_wettkaempfer() const { return exec("SELECT COUNT(*) FROM wettkaempfer").toInt(); }

    // The participants page's event and race, as chosen there.
    void choose_import_race()
    {
        // The participants page has boxes of its own, which add_race() does not fill.
        f().comboBoxWkvAktuelleVeranstaltung->addItem("Vereinsmeisterschaft", m_veranstaltung_id);
        f().comboBoxWkvAkWettkampf->addItem("Riesenslalom", m_wettkampf_id);
    }

    // Every upload step done, so run times flow.
    void make_portal_ready()
    {
        // Keeps a heat chosen on the device page, as connect_vlt() does.
        if (!m_window->quistor().heat().is_chosen())
            time_heat();
        login_portal();
        // Competition data, classes, participants, start list: each step waits for its own message
        // before the next one is clicked.
        for (QAbstractButton *step : std::initializer_list<QAbstractButton *>{
                 f().pushButtonSwltStarten, f().pushButtonSwltKlasseneinteilung, f().pushButtonSwltTeilnehmerdaten,
                 f().pushButtonSwltStartliste}) {
            // Counted before the click, so that the message of this step is told apart from those
            // already there.
            const qsizetype boxes = m_prompts->boxes.size();
            step->click();
            QTRY_COMPARE(m_prompts->boxes.size(), boxes + 1);
        }
        // Looks at the first and the last step's boxes, so a step that answered with an error
        // message instead of success is noticed here.
        QVERIFY(f().checkBoxSwltStartlist->isChecked() && f().checkBoxSwltConfig->isChecked());
    }

private slots:
    void initTestCase()
    {
        m_certificates = std::make_unique<TestCertificates>();
        QVERIFY2(m_certificates->isValid(), qPrintable(m_certificates->error()));
    }

    void init()
    {
        // The fakes come first because the configuration and the seams below need their addresses.
        m_livetiming = std::make_unique<FakeLivetiming>();
        m_portal = std::make_unique<FakeStartwerk>();
        m_device = std::make_unique<FakeQuistor>();
        // The lambda reads the member at every call, so a test moves the device's time just by
        // changing m_device_now.
        m_device->set_clock([this] { return m_device_now; });
        m_config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        m_config.set("Kovra", "db_name", "livetiming.sqlite");
        m_config.set("VelmorLivetiming", "host", m_livetiming->server().baseUrl());
        m_config.set("Quistor", "host", m_device->host());
        m_config.set("Quistor", "websocket_url", m_device->websocket_url());
        // Each test chooses its own heat.
        m_config.set("Zeitnahme", "wettkampf_id", "0");
        // The folder must exist before the certificates and the database file are put there, as
        // QFile::copy creates no directories.
        QDir().mkpath(DataFolders::data_path());
        place_certificate();
        // The same file name as the db_name set above. Dropping before creating gives each test
        // empty tables, whatever the last one left.
        InitKovraDatabase schema(DataFolders::data_path() + "/livetiming.sqlite");
        schema.drop_database();
        schema.create_tables();
        m_prompts = std::make_shared<ScriptedPrompts>();
        WindowSeams seams = test_seams(m_prompts);
        // The portal's address goes in through the seams, while the live timing and the device get
        // theirs from the configuration.
        seams.startwerk_host = m_portal->server().baseUrl();
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), DataFolders::data_path(),
                                                DataFolders::user_data_path(), seams);
        // Comes last because it needs the tables and also fills boxes on the new window's form.
        add_race();
    }

    void cleanup()
    {
        // The window uses the database and the fakes, so it is closed and destroyed first. Only
        // then can the default connection be removed, which Qt requires to be out of use, and the
        // servers go last. QtTest runs this after a failed test too.
        m_window->close();
        m_window.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        m_portal.reset();
        m_livetiming.reset();
        m_device.reset();
    }

    void velmor_connect_send_and_disconnect()
    {
        time_heat();
        QVERIFY(status_label().isHidden());
        f().lineEditVltInfotext->setText("Start 10 Uhr");
        f().pushButtonVltStarten->click();
        // The fake is new for this test, so the first race it registers gets id 1, which is also
        // stored with the race.
        QTRY_COMPARE(velmor().vlt_race_id(), std::optional<qint64>(1));
        QCOMPARE(exec("SELECT livetiming_id FROM wettkaempfe WHERE id = :id", {{":id", m_wettkampf_id}}).toInt(), 1);
        QCOMPARE(last_body(FakeLivetiming::Route::Connect).value("infotext").toString(), QStringLiteral("Start 10 Uhr"));
        QCOMPARE(f().labelVltStatus->text(), QStringLiteral("Status: Verbindung zum Livetiming aktiv"));
        QVERIFY(!status_label().isHidden());
        QCOMPARE(status_label().text(), QStringLiteral("Livetiming verbunden"));
        QCOMPARE(box_texts(), QStringList{"Verbindung zum Velmor Livetiming hergestellt"});

        // The whole start list goes, with or without times.
        f().pushButtonVltZeitenSenden->click();
        // Two boxes by now: the one for the connection and the one for this send.
        QTRY_COMPARE(m_prompts->boxes.size(), 2);
        QCOMPARE(m_prompts->boxes.last().text, QStringLiteral("Übertragung der Zeiten zum Velmor Livetiming erfolgreich"));
        const QJsonObject times = last_body(FakeLivetiming::Route::Times);
        QCOMPARE(times.value("race_id").toInt(), 1);
        QCOMPARE(times.value("competitors").toArray().size(), 2);
        // No row in zeiten exists yet, so the time of the first run goes out as NaS.
        QCOMPARE(times.value("competitors").toArray().at(0).toObject().value("time_1").toString(), QStringLiteral("NaS"));

        // The reply is readable JSON; the false in it alone has to be enough for a warning instead
        // of the success message.
        m_livetiming->script(FakeLivetiming::Route::Times, FakeHttpResponse::json(R"({"success": false})"));
        f().pushButtonVltZeitenSenden->click();
        QTRY_COMPARE(m_prompts->boxes.size(), 3);
        QCOMPARE(m_prompts->boxes.last().icon, QMessageBox::Warning);
        QCOMPARE(m_prompts->boxes.last().text, QStringLiteral("Übertragung der Zeiten zum Velmor Livetiming fehlgeschlagen"));

        f().pushButtonVltBeenden->click();
        QTRY_VERIFY(!velmor().vlt_race_id());
        QCOMPARE(m_livetiming->requests(FakeLivetiming::Route::Disconnect).size(), 1);
        // Compares the whole body, so an additional field would fail as well.
        QCOMPARE(last_body(FakeLivetiming::Route::Disconnect), QJsonObject({{"race_id", 1}}));
        QCOMPARE(f().labelVltStatus->text(), QStringLiteral("Status: Verbindung zum Livetiming getrennt"));
        // After a disconnect the label stays visible and says the live timing is inactive; only a
        // delete hides it.
        QVERIFY(!status_label().isHidden());
        QCOMPARE(status_label().text(), QStringLiteral("Livetiming inaktiv"));
        QCOMPARE(m_prompts->boxes.last().text, QStringLiteral("Verbindung zum Velmor Livetiming getrennt"));

        // Not connected any more: the buttons send nothing.
        f().pushButtonVltBeenden->click();
        f().pushButtonVltLoeschen->click();
        // The first four boxes belong to the connection, the good send, the failed send and the
        // disconnect; each of the two clicks above adds one refusal. No wait is needed, as the
        // refusals appear during the click.
        QCOMPARE(box_texts().mid(4), QStringList(2, "Es ist zur Zeit kein Rennen mit dem Velmor Livetiming verbunden"));
        QCOMPARE(m_livetiming->requests(FakeLivetiming::Route::Disconnect).size(), 1);
        QVERIFY(m_livetiming->requests(FakeLivetiming::Route::Delete).isEmpty());
    }

    void velmor_delete_hides_the_status_label()
    {
        connect_vlt();
        f().pushButtonVltLoeschen->click();
        QTRY_VERIFY(!velmor().vlt_race_id());
        // The delete names the race in its path; 1 is the id the fake gave at the connection.
        QCOMPARE(m_livetiming->requests(FakeLivetiming::Route::Delete).first().path, QStringLiteral("/api/race/1"));
        // A delete takes the page back to the text it shows before any start, not to the one after
        // a disconnect.
        QCOMPARE(f().labelVltStatus->text(), QStringLiteral("Status: Das Livetiming wurde noch nicht gestartet."));
        QVERIFY(status_label().isHidden());
        QCOMPARE(box_texts(), QStringList{"Das Rennen wurde aus dem Velmor Livetiming gelöscht"});
    }

    void velmor_leaving_the_race_disconnects()
    {
        connect_vlt();
        // Emits the signal directly, standing in for a change of race on the device page.
        emit m_window->quistor().heat_selection().race_left();
        QTRY_VERIFY(!velmor().vlt_race_id());
        QCOMPARE(m_livetiming->requests(FakeLivetiming::Route::Disconnect).size(), 1);
        QCOMPARE(box_texts(), QStringList{"Verbindung zum Velmor Livetiming getrennt"});
        emit m_window->quistor().heat_selection().race_left();
        // With no race connected the second signal must do nothing; the short wait gives a wrongly
        // sent request time to arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(m_livetiming->requests(FakeLivetiming::Route::Disconnect).size(), 1);
    }

    void velmor_single_runner_needs_exactly_one_starter_with_the_bib()
    {
        // Before the connection there is no race to send to, so this call has to stay without a
        // request.
        velmor().vlt_send_laufzeit({{"n", 1}});
        connect_vlt();
        // Now a starter with the bib A1 does exist, yet a call for it must not send.
        exec("UPDATE starter SET startnummer = 'A1' WHERE startnummer = 2");
        // None of these may lead to a request: the text bib, 0 and 7, which no starter has, and an
        // empty value.
        for (const QVariant &n : {QVariant("A1"), QVariant(0), QVariant(7), QVariant()})
            velmor().vlt_send_laufzeit({{"n", n}});
        // The bib may come as text or as a number. The single request counted below also shows
        // that none of the calls before it sent anything.
        velmor().vlt_send_laufzeit({{"n", "1"}});
        QTRY_COMPARE(m_livetiming->requests(FakeLivetiming::Route::Times).size(), 1);
        QCOMPARE(last_body(FakeLivetiming::Route::Times).value("competitors").toArray().first().toObject().value("time_1"),
                 QJsonValue("NaS"));

        // 83.45 s with an intermediate at 40 s; the second run is still to come.
        exec("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, "
             "zeitstempel_zz1, gueltig) VALUES (:s, :w, 1, 0, 834500, 400000, 'OK')",
             {{":s", starter_id(1)}, {":w", m_wettkampf_id}});
        velmor().vlt_send_laufzeit({{"n", 1}, {"s", "128"}});
        QTRY_COMPARE(m_livetiming->requests(FakeLivetiming::Route::Times).size(), 2);
        const QJsonArray competitors = last_body(FakeLivetiming::Route::Times).value("competitors").toArray();
        QCOMPARE(competitors.size(), 1);
        const QJsonObject runner = competitors.first().toObject();
        QCOMPARE(runner.value("bib").toInt(), 1);
        QCOMPARE(runner.value("age_group").toString(), QStringLiteral("S14"));
        // The stamps count ten-thousandths of a second: 834500 minus 0 is 83.45 s, sent as
        // 00:01:23.45, and 400000 gives 00:00:40.00.
        QCOMPARE(runner.value("time_1").toString(), QStringLiteral("00:01:23.45"));
        QCOMPARE(runner.value("intermediate_1_1").toString(), QStringLiteral("00:00:40.00"));
        // No second intermediate was stored, so its field is empty; the same holds for the run
        // still to come, which is not marked NaS.
        QCOMPARE(runner.value("intermediate_1_2").toString(), QString());
        QCOMPARE(runner.value("time_2").toString(), QString());
        // Sending a single runner is silent: neither the refused calls nor the good ones show a
        // box.
        QVERIFY(m_prompts->boxes.isEmpty());
    }

    void velmor_refuses_without_race_or_without_certificate()
    {
        f().pushButtonVltStarten->click();
        QCOMPARE(box_texts(), QStringList{"Bitte zuerst ein Rennen auf der Quistor System-Seite auswählen"});
        time_heat();

        // Only the certificate goes, the key stays. init() puts both back for the next test.
        QFile::remove(certificate_path("-cert.pem"));
        m_prompts->boxes.clear();
        f().pushButtonVltStarten->click();
        QTRY_COMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes.first().title, QStringLiteral("Fehler"));
        // The failure comes before anything reaches the server, so there is no request and no race
        // id.
        QVERIFY(m_livetiming->requests(FakeLivetiming::Route::Connect).isEmpty());
        QVERIFY(!velmor().vlt_race_id());
    }

    void the_tabs_open_with_the_test_login_and_the_connection_state()
    {
        QCOMPARE(f().swltBewerbsnummerLineEdit->text(), FakeStartwerk::bewerb);
        QCOMPARE(f().swltPasswortLineEdit->text(), m_config.get("Startwerk", "test_passwort"));
        // A click on a tab, as the tab bar reports it before it shows the tab.
        const auto click_tab = [this](QWidget *tab) {
            // setCurrentIndex() alone does not emit tabBarClicked, so the signal is sent by hand
            // and in the order a real click has.
            const int index = f().tabWidgetQuistor->indexOf(tab);
            emit f().tabWidgetQuistor->tabBarClicked(index);
            f().tabWidgetQuistor->setCurrentIndex(index);
        };
        click_tab(f().tabVelmorLivetiming);
        QCOMPARE(f().labelVltStatus->text(), QStringLiteral("Status: Das Livetiming wurde noch nicht gestartet."));
        connect_vlt();
        click_tab(f().tabQuistorSystem);
        // Emptied so that the text compared below can only come from the click on the tab, not
        // from the earlier connection.
        f().labelVltStatus->clear();
        click_tab(f().tabVelmorLivetiming);
        QCOMPARE(f().labelVltStatus->text(), QStringLiteral("Status: Verbindung zum Livetiming aktiv"));
    }

    void portal_login_needs_both_fields()
    {
        // The number is still filled in from the start, so one empty field is enough to stop the
        // login.
        f().swltPasswortLineEdit->clear();
        f().pushButtonSwltLogin->click();
        QCOMPARE(box_texts(), QStringList{"Die Felder Bewerbsnummer und Passwort müssen alle gefüllt sein!"});
        QTest::qWait(50);
        QVERIFY(m_portal->calls().isEmpty());
    }

    void portal_login_lists_the_races_and_stores_only_an_accepted_password()
    {
        // An older password is stored so that the refused login can be seen to leave it alone.
        exec("UPDATE veranstaltungen SET startwerk_de_passwort = 'alt'");
        f().swltBewerbsnummerLineEdit->setText(FakeStartwerk::bewerb);
        f().swltPasswortLineEdit->setText("vertippt");
        f().pushButtonSwltLogin->click();
        // The refused login leaves a single entry, a text instead of a race, which marks the
        // moment the reply was handled.
        QTRY_COMPARE(f().comboBoxSwltRennen->count(), 1);
        QCOMPARE(f().comboBoxSwltRennen->itemText(0), QStringLiteral("Keine Rennen gefunden"));
        for (QCheckBox *box : {f().checkBoxSwltLogin, f().checkBoxSwltConfig, f().checkBoxSwltClasses,
                               f().checkBoxSwltParticipants, f().checkBoxSwltStartlist})
            QVERIFY(!box->isChecked());
        QCOMPARE(exec("SELECT startwerk_de_passwort FROM veranstaltungen").toString(), QStringLiteral("alt"));

        login_portal();
        // One leading entry and two races.
        QCOMPARE(f().comboBoxSwltRennen->count(), 3);
        QCOMPARE(f().comboBoxSwltRennen->itemText(1), FakeStartwerk::rennen.first());
        QCOMPARE(exec("SELECT startwerk_de_passwort FROM veranstaltungen").toString(), FakeStartwerk::passwort);
        // The page shows the portal's responses, but neither the session's token nor the password
        // may appear in them.
        QVERIFY(!f().plainTextEditSwltResponse->toPlainText().contains(FakeStartwerk::token));
        QVERIFY(!f().plainTextEditSwltResponse->toPlainText().contains(FakeStartwerk::passwort));
    }

    void portal_uploads_lead_to_automatic_run_times()
    {
        time_heat();
        login_portal();
        // No upload has been made yet, so this call must pass without a message; the four boxes
        // counted below belong to the four buttons.
        startwerk().swlt_auto_send_laufzeiten();
        f().pushButtonSwltStarten->click();
        QTRY_VERIFY(f().checkBoxSwltConfig->isChecked());
        f().pushButtonSwltKlasseneinteilung->click();
        QTRY_VERIFY(f().checkBoxSwltClasses->isChecked());
        f().pushButtonSwltTeilnehmerdaten->click();
        QTRY_VERIFY(f().checkBoxSwltParticipants->isChecked());
        f().pushButtonSwltStartliste->click();
        QTRY_VERIFY(f().checkBoxSwltStartlist->isChecked());
        QCOMPARE(box_texts(), QStringList(4, "Antwort: OK"));

        const QMap<QString, QString> files = m_portal->files();
        QCOMPARE(files.value("Bewerb.txt"), QStringLiteral("2|add|Kategorie|-|"));
        // The runner without age group comes first.
        QCOMPARE(files.value("Klassen.txt"),
                 QStringLiteral("Kategorie|1|w|1°Kategorie|2|m|2°Klasse|||1°Klasse|%1|S14|2")
                     .arg(exec("SELECT id FROM wettkampf_altersklassen").toInt()));
        // The run number, an exclamation mark and then the starter ids, separated by a degree
        // sign.
        QCOMPARE(files.value("Stali.txt"), QStringLiteral("1!%1°%2").arg(starter_id(1)).arg(starter_id(2)));

        exec("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, gueltig)"
             " VALUES (:s, :w, 1, 0, 6150000, 'OK')",
             {{":s", starter_id(1)}, {":w", m_wettkampf_id}});
        // The same call as before the uploads, which now sends because every step is done.
        startwerk().swlt_auto_send_laufzeiten();
        QTRY_VERIFY(m_portal->files().contains("ZeitDG1.txt"));
        QVERIFY(m_portal->files().value("ZeitDG1.txt").startsWith(QStringLiteral("%1").arg(starter_id(1), 3, 10, QLatin1Char('0'))));
        // Automatic sends bring no box, so only the four from the uploads are there.
        QCOMPARE(m_prompts->boxes.size(), 4);

        // The best run is the button's choice, whatever language its caption is in.
        f().radioButtonSwltTypZeitenBest->setText(QStringLiteral("best run"));
        f().radioButtonSwltTypZeitenBest->click();
        f().pushButtonSwltStarten->click();
        // The file is already there from the first upload, so the wait is for its new content
        // rather than for its existence.
        QTRY_COMPARE(m_portal->files().value("Bewerb.txt"), QStringLiteral("2|best|Kategorie|-|"));
    }

    void the_portal_state_turns_red_after_a_failed_automatic_send()
    {
        make_portal_ready();
        const qsizetype boxes = m_prompts->boxes.size();
        QLabel *state = f().labelSwltStatus;
        exec("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, gueltig)"
             " VALUES (:s, :w, 1, 0, 6150000, 'OK')",
             {{":s", starter_id(1)}, {":w", m_wettkampf_id}});
        startwerk().swlt_auto_send_laufzeiten();
        // The full text can be compared because the time shown is fixed for the test and does not
        // follow the real clock.
        QTRY_COMPARE(state->text(), QStringLiteral("übertragen um 14:05:06"));
        QCOMPARE(state->styleSheet(), CurrentTheme::theme().STATUS_OK);

        // The portal out of reach: one box for the first failure, the state line for each.
        m_portal->script("SendFile", FakeHttpResponse::drop());
        startwerk().swlt_auto_send_laufzeiten();
        // Start and end of the text are checked separately, as the reason between them comes from
        // the network error. The time of the last good send is kept in brackets.
        QTRY_VERIFY(state->text().startsWith("fehlgeschlagen um 14:05:06: "));
        QVERIFY2(state->text().endsWith(" (zuletzt übertragen um 14:05:06)"), qPrintable(state->text()));
        QCOMPARE(state->styleSheet(), CurrentTheme::theme().STATUS_WARN);
        QCOMPARE(m_prompts->boxes.size(), boxes + 1);
        // Cleared so that the next text must come from the second failure. The portal still drops
        // the request, but no further box may follow.
        state->clear();
        startwerk().swlt_auto_send_laufzeiten();
        QTRY_VERIFY(state->text().startsWith("fehlgeschlagen um "));
        QCOMPARE(m_prompts->boxes.size(), boxes + 1);

        // A reply that is not "ok" is a failure too; a good one turns the line green again.
        m_portal->script("SendFile", FakeHttpResponse::text("Fehler: Veranstaltung gesperrt"));
        startwerk().swlt_auto_send_laufzeiten();
        // Here the reason is the portal's own reply, quoted after a lead-in, so the whole line can
        // be compared.
        QTRY_COMPARE(state->text(), QStringLiteral("fehlgeschlagen um 14:05:06: Antwort des Portals: Fehler: "
                                                   "Veranstaltung gesperrt (zuletzt übertragen um 14:05:06)"));
        m_portal->script("SendFile", FakeHttpResponse::text("ok"));
        startwerk().swlt_auto_send_laufzeiten();
        QTRY_COMPARE(state->text(), QStringLiteral("übertragen um 14:05:06"));
        QCOMPARE(state->styleSheet(), CurrentTheme::theme().STATUS_OK);
        // Still just the box of the first failure: neither the later failures nor the recovery
        // added one.
        QCOMPARE(m_prompts->boxes.size(), boxes + 1);
    }

    void portal_start_list_of_a_later_run_holds_its_starters_in_start_order()
    {
        // A third runner is added so that run 3 can hold some starters but not all of them.
        const int dritte = exec("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, "
                                "verein) VALUES (:v, 'Läuferin 3', 'Anna', 'w', 2012, 'SC Tal')",
                                {{":v", m_veranstaltung_id}})
                               .toInt();
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) VALUES (:w, :wk, 3)",
             {{":w", m_wettkampf_id}, {":wk", dritte}});
        // Starter 3 is given position 1 and starter 1 position 2, while starter 2 has no place in
        // run 3. The file must therefore read 3!, then the id of bib 3, then that of bib 1, which
        // is neither bib order nor id order.
        exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (:a, 3, 2), (:b, 3, 1)",
             {{":a", starter_id(1)}, {":b", starter_id(3)}});
        login_portal();
        time_heat(3);
        f().pushButtonSwltStartliste->click();
        QTRY_VERIFY(m_portal->files().contains("Stali.txt"));
        QCOMPARE(m_portal->files().value("Stali.txt"), QStringLiteral("3!%1°%2").arg(starter_id(3)).arg(starter_id(1)));
    }

    void a_finish_from_the_device_reaches_both_live_timings_data()
    {
        QTest::addColumn<bool>("touch_the_boxes");
        QTest::newRow("boxes on the heat") << false;
        // Another event looked at mid-heat: the times still go to the heat, and so do the feeds.
        QTest::newRow("boxes touched mid-heat") << true;
    }

    void a_finish_from_the_device_reaches_both_live_timings()
    {
        QFETCH(bool, touch_the_boxes);
        // A second event with a race of its own, so that the boxes can be switched to something
        // else while the heat runs.
        const int training = exec("INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, ort, datum_von) "
                                  "VALUES ('Training', 'TR', 'Tal', '2026-01-20')")
                                 .toInt();
        exec("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, laeufe, datum) "
             "VALUES (:v, 'Slalom', 'SL', 2, '2026-01-20')",
             {{":v", training}});
        // The heat is chosen on the page first, so the two helpers below find it and leave the
        // boxes as they are.
        choose_heat_on_the_device_page();
        make_portal_ready();
        connect_vlt();
        connect_device();
        // The device starts whoever is first in its queue, so bib 1 must be queued before the
        // impulse.
        m_device->queue("1");
        m_device->trigger_start();
        QTRY_COMPARE(exec("SELECT gueltig FROM zeiten WHERE geraete_name = '1'").toString(), QStringLiteral("AdS"));
        // The start reached the portal as a runner on course.
        QTRY_VERIFY(!portal_entry(1).isEmpty());
        if (touch_the_boxes) {
            f().comboBoxQuistorVeranstaltung->setCurrentIndex(f().comboBoxQuistorVeranstaltung->findData(training));
            QVERIFY(f().comboBoxQuistorWettkampf->currentData().toInt() != m_wettkampf_id);
            // With the other event showing, the run box has no run chosen, and the heat must still
            // be the one being timed.
            QCOMPARE(f().comboBoxQuistorDurchgang->currentData().toInt(), 0);
            QCOMPARE(m_window->quistor().heat().wettkampf_id, m_wettkampf_id);
        }

        // The device stamps the finish 45.32 s after the start, so both feeds must show 00:00:45.
        m_device_now = m_device_now.addMSecs(45320);
        m_device->trigger_finish();
        QTRY_COMPARE(exec("SELECT gueltig FROM zeiten WHERE geraete_name = '1'").toString(), QStringLiteral("OK"));
        // The check for an empty list has to stand first, because last_body() needs a request and
        // this condition is evaluated repeatedly until it holds.
        QTRY_VERIFY(!m_livetiming->requests(FakeLivetiming::Route::Times).isEmpty()
                    && last_body(FakeLivetiming::Route::Times).value("competitors").toArray().first().toObject()
                               .value("time_1").toString().startsWith("00:00:45"));
        // State 0 and 00:00:45.
        QTRY_VERIFY(portal_entry(1).startsWith(QStringLiteral("0000045,")));
        // Looking at another event must not count as leaving the race, which would have
        // disconnected the live timing.
        QVERIFY(velmor().vlt_race_id().has_value());
        QVERIFY(m_livetiming->requests(FakeLivetiming::Route::Disconnect).isEmpty());
    }

    void a_start_reaches_the_portal_also_after_a_send_before_its_poll()
    {
        choose_heat_on_the_device_page();
        make_portal_ready();
        connect_device();
        // The page has logged its first request for results by then, so the delay set below falls
        // on later polls only.
        QTRY_VERIFY(f().plainTextEditQuistorSystem->toPlainText().contains("GET /timing/results/?action=all_events"));
        // Bib 2 gets a finished time, so the send triggered below has something to carry that
        // isn't bib 1.
        exec("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, gueltig)"
             " VALUES (:s, :w, 1, 0, 6150000, 'OK')",
             {{":s", starter_id(2)}, {":w", m_wettkampf_id}});
        // The poll's answer comes late, and an impulse of another runner sends the times first.
        m_device->set_fault("/timing/", "get_name_queue_and_running_times", FakeQuistor::Fault::delay(1000));
        m_device->queue("1");
        m_device->trigger_start();
        // The start is in the event log at once, while the entry in zeiten has to wait for the
        // delayed poll.
        QTRY_COMPARE(exec("SELECT count(*) FROM ereignis_log WHERE station = 1").toInt(), 1);
        startwerk().swlt_auto_send_laufzeiten();
        QTRY_VERIFY(!portal_entry(2).isEmpty());
        // Checked without waiting: the send went out while the poll was still pending, so bib 1
        // can't be in it. This relies on the send finishing within the delay of 1000 ms.
        QVERIFY(portal_entry(1).isEmpty());
        QTRY_COMPARE(exec("SELECT gueltig FROM zeiten WHERE geraete_name = '1'").toString(), QStringLiteral("AdS"));
        // No send is triggered here by the test; once the poll has brought bib 1 on course, its
        // start must go out by itself although a send was made just before.
        QTRY_VERIFY(!portal_entry(1).isEmpty());
    }

    void portal_run_times_by_hand_ask_before_an_empty_list()
    {
        time_heat();
        login_portal();
        f().pushButtonSwltLaufzeiten->click();
        QCOMPARE(m_prompts->boxes.size(), 1);
        const ShownBox &box = m_prompts->boxes.first();
        QCOMPARE(box.title, QStringLiteral("Keine Laufzeiten gefunden"));
        // Cancel is preselected and no answer is scripted, so the login remains the only call to
        // the portal.
        QCOMPARE(box.default_button, QMessageBox::Cancel);
        QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QTest::qWait(50);
        QCOMPARE(portal_functions(), QStringList{"Login "});
    }

    void portal_sends_need_a_portal_race_and_a_device_race()
    {
        // Clicked before the login, when no portal race can be chosen. The two clicks after it
        // have a portal race but no timed heat, as time_heat() is never called here.
        f().pushButtonSwltKlasseneinteilung->click();
        login_portal();
        f().pushButtonSwltTeilnehmerdaten->click();
        f().pushButtonSwltStartliste->click();
        QCOMPARE(box_texts(), (QStringList{"Es muss ein Rennen ausgewählt sein!",
                                           "Auf der Seite Quistor - System muss eine Disziplin ausgewählt sein!",
                                           "Auf der Seite Quistor - System muss eine Disziplin und ein Durchgang "
                                           "ausgewählt sein!"}));
        QCOMPARE(portal_functions(), QStringList{"Login "});
    }

    void participant_import_inserts_the_registered_participants_once()
    {
        // The portal answers only within a login.
        login_portal();
        choose_import_race();
        const int before = count_wettkaempfer();
        // The first round inserts three participants; the second gets the same list and must
        // insert none.
        for (int inserted : {3, 0}) {
            m_prompts->boxes.clear();
            // Queued before the click, because the question appears while the click is being
            // handled. Question and result make the two boxes awaited.
            m_prompts->answer(QMessageBox::Ok);
            f().pushButtonImportTeilnehmerSwlt->click();
            QTRY_COMPARE(m_prompts->boxes.size(), 2);
            QCOMPARE(m_prompts->boxes.first().title, QStringLiteral("Wettkaempfer importieren?"));
            // The import refreshes the participants page, whose boxes then name event and race their own way.
            if (inserted == 3)
                QCOMPARE(m_prompts->boxes.first().text,
                         QStringLiteral("Sollen alle gemeldeten Wettkämpfer der Veranstaltung Vereinsmeisterschaft, "
                                        "Riesenslalom von Startwerk importiert werden?\n"
                                        "Bereits zuvor importierte Wettkämpfer werden NICHT überschrieben"));
            QCOMPARE(m_prompts->boxes.last().title, QStringLiteral("Import aus dem Meldesystem"));
            QCOMPARE(m_prompts->boxes.last().text, QStringLiteral("Es wurden %1 Teilnehmer importiert").arg(inserted));
        }
        QCOMPARE(count_wettkaempfer(), before + 3);
        // The participants page shows what was imported, read on a worker.
        QTRY_VERIFY(f().tableViewWkvTeilnehmer->model() && f().tableViewWkvTeilnehmer->model()->rowCount() >= 3);
        const FakeStartwerkCall call = m_portal->calls().last();
        QCOMPARE(call.value("Fkt"), QStringLiteral("GetTN"));
        QCOMPARE(call.value("BewerbsNr"), FakeStartwerk::bewerb);
        // Number 1 is the one add_race() stored with the race; the event's number is sent along
        // with it.
        QCOMPARE(call.value("VeranstNr"), QStringLiteral("1"));
        // The runners from add_race() have no entry in this column, so just the three imported
        // ones are counted.
        QCOMPARE(exec("SELECT COUNT(*) FROM wettkaempfer WHERE disziplinen_meldesystem = 'Riesenslalom' "
                      "AND geschlecht IN ('m', 'w')")
                     .toInt(),
                 3);
    }

    void participant_import_with_a_bad_year_changes_nothing()
    {
        login_portal();
        choose_import_race();
        // The first participant is fine and only the second has a year that is not a number. The
        // count must stay the same, so the good one may not be kept either.
        m_portal->set_teilnehmer({FakeStartwerk::teilnehmer.first(), "4714|Berg|Eva|w|20x1|SVQ|SC Berg"});
        const int before = count_wettkaempfer();
        m_prompts->answer(QMessageBox::Ok);
        f().pushButtonImportTeilnehmerSwlt->click();
        QTRY_COMPARE(m_prompts->boxes.size(), 2);
        QCOMPARE(m_prompts->boxes.last().title, QStringLiteral("Fehler"));
        // The message has to name the participant it stumbled over.
        QVERIFY(m_prompts->boxes.last().text.contains("Berg"));
        QCOMPARE(count_wettkaempfer(), before);
    }

    void participant_import_needs_both_portal_numbers()
    {
        choose_import_race();
        exec("UPDATE wettkaempfe SET startwerk_de_vnr = NULL");
        f().pushButtonImportTeilnehmerSwlt->click();
        // Both numbers are missing now, and the message is about the event, so that number is
        // checked before the race's.
        exec("UPDATE veranstaltungen SET startwerk_de_bewerbsnr = NULL");
        f().pushButtonImportTeilnehmerSwlt->click();
        QCOMPARE(box_texts(),
                 (QStringList{"Die gewählte Disziplin hat keine Startwerk Veranstaltungsnr (vnr), Import nicht möglich!",
                              "Die gewählte Veranstaltung hat keine Startwerk-Bewerbsnummer, Import nicht möglich!"}));
        QTest::qWait(50);
        // Not even a login may go out when a number is missing.
        QVERIFY(m_portal->calls().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the code moc generates for it has to be
// included after the definition or the test won't link.
KOVRA_TEST_MAIN_WITH_CONTEXT(TestLivetimingWindow)
#include "tst_livetiming_window.moc"
