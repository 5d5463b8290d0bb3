/*
 * Runs the live timing client against a fake portal on the local machine and checks the texts it
 * uploads, the replies it reads and the errors it raises. A session has a fixed order: log in,
 * choose a race with update_data, send the configuration, then classes, participants and start
 * list, and after these the run times. The client records each accepted step in its status and
 * refuses a call whose earlier steps are missing. Tests that need a portal create their own, but
 * all share one log folder, which is searched for passwords and tokens at the end. Small parts
 * such as the token mask and the report on automatic sending are tested without a portal.
 */
#include "core/app_context.h"
#include "core/exceptions.h"
#include "core/logs.h"
#include "core/q_worker.h"
#include "results/swlt.h"

#include "support/failuretext.h"
#include "support/fakestartwerk.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace {

// The degree sign separates the records in the portal's replies and takes the place of line breaks
// in uploaded files.
const QString kDegree = QStringLiteral("\u00b0");
// A wrong password is as secret as the right one, so it has its own recognisable text for the log
// search in cleanupTestCase.
const QString kWrongPassword = QStringLiteral("vertippt42");

QString read_text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

FakeHttpResponse text(const QString &body, int status = 200)
{
    return FakeHttpResponse::text(body.toUtf8(), status);
}

// Returns the field names in the order they were sent, so a comparison also notices a surplus or
// misplaced field.
QStringList names(const FakeStartwerkCall &call)
{
    QStringList list;
    for (const auto &field : call.fields)
        list << field.first;
    return list;
}

// The race, the settings and the four uploads the portal wants before run times.
void make_ready(SwltWebservices &client)
{
    // The login has to come first because it clears the chosen race. The configuration then needs
    // the fields set below, and each upload needs the race number.
    client.login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
    client.update_data([](SwltStruct &d) {
        d.VeranstNr = "2";
        d.Durchgaenge = "2";
        d.TypZeiten = "add";
        d.Gruppierung = "Kategorie";
        d.InfoText = "Willkommen";
    });
    client.start_live_timing();
    client.send_klassen("Kategorie|1|w|1");
    client.send_teilnehmer("1||3|17|5||Gruber, Lena|2012|SVQ|SC Bergdorf|");
    client.send_startliste("1", "17");
}

} // namespace

class TestSwlt : public QObject
{
    Q_OBJECT

    std::unique_ptr<SwltWebservices> client_for(FakeStartwerk &portal, int timeout_ms = 2000)
    {
        return std::make_unique<SwltWebservices>(portal.server().baseUrl(),
                                                 HttpExchange::Options{timeout_ms, timeout_ms});
    }

    // Expects the call to be refused with `message` before anything reaches the portal.
    void expect_refused(FakeStartwerk &portal, const std::function<void()> &call, const QString &message)
    {
        // The number of calls is taken before and compared afterwards, which proves that the
        // client itself refused and the portal was not asked.
        const qsizetype before = portal.calls().size();
        const auto [kind, text] = failure_of(call);
        QCOMPARE(kind, QString("KovraApplicationError"));
        QCOMPARE(text, message);
        QCOMPARE(portal.calls().size(), before);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The logs are written to the data folder, so it has to exist before logging starts.
        DataFolders::create();
        KovraLogs::setup(DataFolders::data_path(), {false, {}});
    }

    void cleanupTestCase()
    {
        // Logging ends before the files are read, so the search covers what all the tests have
        // written.
        KovraLogs::shutdown();
        const QStringList logs = QDir(DataFolders::data_path()).entryList({"*.log*"}, QDir::Files);
        // Without this check the loop below would also pass when no log had been written at all.
        QVERIFY(logs.contains("webservice_calls.log"));
        for (const QString &name : logs) {
            const QString log = read_text(DataFolders::data_path() + "/" + name);
            for (const QString &secret : {FakeStartwerk::passwort, FakeStartwerk::token, kWrongPassword})
                QVERIFY2(!log.contains(secret), qPrintable(name + " holds " + secret));
        }
    }

    void files()
    {
        SwltStruct daten;
        daten.Durchgaenge = "2";
        daten.TypZeiten = "add";
        daten.Gruppierung = "Kategorie";
        daten.InfoText = "Willkommen am Hang";
        QCOMPARE(SwltDateien::bewerb(daten), QString("2|add|Kategorie|-|Willkommen am Hang"));

        // A null that still has the type QString, the way an empty database column arrives; it
        // must come out as an empty field.
        const QVariant none(QMetaType(QMetaType::QString));
        // The two category lines come first, then the classes with their own count from 1. The
        // class without id and name takes place 1, so U12w gets 2 and U12m gets 3.
        QCOMPARE(SwltDateien::klassen({QVariantMap{{"wettkampf_altersklassen_id", none}, {"wettkampf_altersklasse", none}},
                                       QVariantMap{{"wettkampf_altersklassen_id", 3}, {"wettkampf_altersklasse", "U12w"}},
                                       QVariantMap{{"wettkampf_altersklassen_id", 4}, {"wettkampf_altersklasse", "U12m"}}}),
                 QString("Kategorie|1|w|1\nKategorie|2|m|2\nKlasse|||1\nKlasse|3|U12w|2\nKlasse|4|U12m|3"));

        const auto runner = [](const QVariant &geschlecht, const QVariant &ak, int id, const QVariant &verband) {
            return QVariantMap{{"geschlecht", geschlecht}, {"wettkampf_altersklassen_id", ak}, {"starter_id", id},
                               {"startnummer", id - 12}, {"name", "Müller, Anna"}, {"jahrgang", 2012},
                               {"verband", verband}, {"verein", "SC Öd"}};
        };
        // The first field is the category number from the classes file: 1 for "w" in either case,
        // 2 for "m". A missing class leaves the third field empty but keeps the category, and a
        // null and an empty verband look the same.
        QCOMPARE(SwltDateien::teilnehmer({runner("w", 3, 17, "SVQ"), runner("W", none, 18, none), runner("m", 4, 19, "")}),
                 QString("1||3|17|5||Müller, Anna|2012|SVQ|SC Öd|\n"
                         "1|||18|6||Müller, Anna|2012||SC Öd|\n"
                         "2||4|19|7||Müller, Anna|2012||SC Öd|"));

        QCOMPARE(SwltDateien::stali("2", "17\n5"), QString("2!17\n5"));
    }

    void timesFile()
    {
        // The defaults leave the time and the start empty, as for a runner who has neither.
        const auto row = [](int id, const QString &state, const QVariant &zeit = {}, const QVariant &start = {}) {
            return QVariantMap{{"starter_id", id}, {"gueltig", state}, {"zeit", zeit}, {"geraete_datum_start", start}};
        };
        // The digit after the starter number depends on the state: 0 for OK, 1 for NaS, 2 for NiZ,
        // 3 for DQ, 9 for AdS. Without a usable time 999999,99 is written, which also applies to
        // an OK with time 0. The 9000 of the disqualified runner is dropped and "DQ" appended.
        const QVariantList rows{row(7, "OK", 8345),
                                row(1234, "OK", 0),
                                row(13, "OK", 372304),
                                row(8, "NaS"),
                                row(9, "NiZ"),
                                row(10, "DQ", 9000),
                                row(11, "AdS", {}, "2025-02-01 10:15:30.123"),
                                row(12, "AdS", {}, QVariant(QMetaType(QMetaType::QString)))};
        // Times are written as hours, minutes, seconds and hundredths: 8345 hundredths become
        // 000123,45 and 372304 become 010203,04. Starter numbers are padded to three digits, but
        // 1234 keeps its four. Of the extra ids, 11 is already in the rows and adds nothing, and
        // 14 is given twice but written once. The last line holds the time of day passed in.
        QCOMPARE(SwltDateien::zeiten(rows, {11, 14, 14}, QTime(9, 5, 7)),
                 QString("0070000123,45\n"
                         "12340999999,99\n"
                         "0130010203,04\n"
                         "0081999999,99\n"
                         "0092999999,99\n"
                         "0103999999,99DQ\n"
                         "0119101530,12\n"
                         "0129000000,01\n"
                         "0149000000,01\n"
                         "999 090507,50"));
    }

    void uploadTravelsFormEncoded()
    {
        FakeStartwerk portal;
        auto client = client_for(portal);
        client->login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
        client->update_data([](SwltStruct &d) { d.VeranstNr = "2"; });
        // The line break is given as CR LF and must arrive as a single degree sign. The second
        // record mixes characters that have to be escaped with some that may stay.
        client->send_teilnehmer("1||3|17|5||Müller, Anna|2012|SVQ|SC Öd|\r\n2||4|18|6||Ö ~x_y.z-!|2011|||");

        const FakeHttpRequest request = portal.server().requests().last();
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // The body is compared byte by byte, so the order of the fields counts too. Spaces become
        // "+", umlauts are escaped as UTF-8 bytes (ü is %C3%BC), and "~", "_", "." and "-" stay as
        // they are.
        QCOMPARE(request.body, QByteArray("Fkt=SendFile&Token=T0k3n-geheim&BewerbsNr=01122&VeranstNr=2"
                                          "&Datei=Teilnehmer.txt&Dateiinhalt=1%7C%7C3%7C17%7C5%7C%7CM%C3%BCller%2C+Anna"
                                          "%7C2012%7CSVQ%7CSC+%C3%96d%7C%C2%B02%7C%7C4%7C18%7C6%7C%7C%C3%96+~x_y.z-%21"
                                          "%7C2011%7C%7C%7C"));
        // After decoding, the portal holds the original text again, apart from the line break that
        // became a degree sign.
        QCOMPARE(portal.files().value("Teilnehmer.txt"),
                 "1||3|17|5||Müller, Anna|2012|SVQ|SC Öd|" + kDegree + "2||4|18|6||Ö ~x_y.z-!|2011|||");
        QVERIFY(read_text(DataFolders::data_path() + "/webservice_calls.log")
                    .contains("RESPONSE: ok\n"));
    }

    void loginKeepsTheCompetition()
    {
        FakeStartwerk portal;
        auto client = client_for(portal);
        // A race chosen before the login must not survive it, since the login brings a new list of
        // races. The empty VeranstNr below shows this.
        client->update_data([](SwltStruct &d) { d.VeranstNr = "1"; });
        const QVariantMap reply = client->login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);

        QCOMPARE(names(portal.calls().value(0)), QStringList({"Fkt", "BewerbsNr", "Passwort"}));
        // The reply handed to the caller has its token masked, while the client keeps the real one
        // in its data for the following calls.
        QCOMPARE(reply.value("raw").toString(), "ok|***" + kDegree + FakeStartwerk::rennen.join(kDegree));
        QCOMPARE(reply.value("type").toString(), QString("data"));
        QVERIFY(reply.value("headers").toMap().contains("Content-Type"));
        QVERIFY(reply.value("elapsed").toDouble() >= 0);
        const SwltStruct daten = client->swlt_data();
        QCOMPARE(daten.Token, FakeStartwerk::token);
        QCOMPARE(daten.Veranstaltungen, FakeStartwerk::rennen);
        QCOMPARE(daten.AnzVeranst, 2);
        QCOMPARE(daten.VeranstNr, QString());
        QCOMPARE(daten.Bewerb, FakeStartwerk::bewerb);
        QCOMPARE(daten.Password, FakeStartwerk::passwort);
        QCOMPARE(daten.Fehlermeldung, QString("ok"));
        QCOMPARE(client->status().logged_in_bewerb, FakeStartwerk::bewerb);
        // The text form leaves out the token and the password, so it can be shown or logged
        // without them.
        QCOMPARE(daten.text(), QString(R"({"Fehlermeldung":"ok","AnzVeranst":2,)"
                                       R"("Veranstaltungen":["Riesenslalom Kinder","Slalom Jugend"],"Bewerb":"01122",)"
                                       R"("VeranstNr":"","Durchgaenge":"","TypZeiten":"","Gruppierung":"","InfoText":""})"));

        const QString calls = read_text(DataFolders::data_path() + "/webservice_calls.log");
        QVERIFY(calls.contains("REQUEST: POST " + portal.server().baseUrl() + "/cgi-bin/lt.cgi Login\n"));
        // The pattern expects a leading 0, so the answer has to arrive within a second, with the
        // time given to six decimals.
        QVERIFY(calls.contains(QRegularExpression("RESPONSE: Status 200, response time: 0\\.\\d{6}s\n")));
        QVERIFY(read_text(DataFolders::data_path() + "/kovra.log")
                    .contains(QRegularExpression("INFO after SWLT Login request - status code: 200, response time: "
                                                 "0\\.\\d{6}s\n")));
    }

    void loginDecidesTheProgress()
    {
        FakeStartwerk portal;
        auto client = client_for(portal);
        make_ready(*client);
        QVERIFY(client->is_ready());

        client->login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
        QVERIFY2(client->is_ready(), "a second login to the same competition keeps the progress");

        // The portal refuses in the text of a normal reply, so nothing is thrown. The client
        // instead forgets the races, the credentials and all progress.
        client->login_live_timing(FakeStartwerk::bewerb, kWrongPassword);
        const SwltStruct daten = client->swlt_data();
        QCOMPARE(daten.Fehlermeldung, QString("Fehler: Bewerbsnummer oder Passwort falsch"));
        QVERIFY(daten.Veranstaltungen.isEmpty());
        QVERIFY(daten.Bewerb.isEmpty() && daten.Token.isEmpty() && daten.Password.isEmpty());
        const SwltStatus status = client->status();
        QVERIFY(status.logged_in_bewerb.isEmpty());
        QVERIFY(!status.config_sent && !status.klassen_sent && !status.teilnehmer_sent && !status.startliste_sent);

        // The refusal has cleared the flags, so they are set again; otherwise the check after the
        // next login would prove nothing.
        make_ready(*client);
        // The scripted reply accepts any login, which lets the test change to a competition the
        // fake portal would not know.
        portal.script("Login", text("ok|Neu" + kDegree + "Super-G"));
        client->login_live_timing("99999", kWrongPassword);
        QCOMPARE(client->status().logged_in_bewerb, QString("99999"));
        QVERIFY2(!client->status().config_sent, "another competition starts afresh");
        QCOMPARE(client->swlt_data().Veranstaltungen, QStringList({"Super-G"}));
    }

    void flagsNeedAnExactOk_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("sent");
        QTest::newRow("ok") << "ok" << true;
        // A reply that merely begins with "ok" does not count as success.
        QTest::newRow("ok with text") << "ok, Datei gespeichert" << false;
        QTest::newRow("error") << "Fehler: Datei leer" << false;
    }

    void flagsNeedAnExactOk()
    {
        QFETCH(QString, reply);
        QFETCH(bool, sent);
        FakeStartwerk portal;
        auto client = client_for(portal);
        // All flags are set at this point, so the rows with another reply show that a failed
        // repeat takes a flag back.
        make_ready(*client);
        portal.script("SendFile", text(reply));
        client->send_klassen("Kategorie|1|w|1");
        client->send_teilnehmer("x");
        client->send_startliste("1", "17");
        const SwltStatus status = client->status();
        QCOMPARE(status.klassen_sent, sent);
        QCOMPARE(status.teilnehmer_sent, sent);
        QCOMPARE(status.startliste_sent, sent);
        QCOMPARE(client->swlt_data().Fehlermeldung, reply);

        // A configuration the portal did not take leaves the flag as it was and sends no info text.
        FakeStartwerk fresh;
        auto other = client_for(fresh);
        other->login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
        other->update_data([](SwltStruct &d) {
            d.VeranstNr = "1";
            d.Durchgaenge = "2";
            d.TypZeiten = "best";
            d.Gruppierung = "Kategorie";
        });
        fresh.script("SendFile", text(reply));
        const QVariantMap answer = other->start_live_timing();
        QCOMPARE(answer.value("raw").toString(), reply);
        QCOMPARE(other->status().config_sent, sent);
        // The info text follows once the configuration has been accepted. After any other reply
        // the call ends with Bewerb.txt.
        QCOMPARE(fresh.files().keys(), sent ? QStringList({"Bewerb.txt", "Info.txt"}) : QStringList({"Bewerb.txt"}));
        // An empty info text still leaves its separator at the end of the line.
        QCOMPARE(fresh.files().value("Bewerb.txt"), QString("2|best|Kategorie|-|"));
    }

    void checksComeBeforeAnyRequest()
    {
        FakeStartwerk portal;
        auto client = client_for(portal);
        expect_refused(portal, [&] { client->send_info(); }, "Es wurde kein erfolgreicher Login ausgeführt");
        expect_refused(portal, [&] { client->get_teilnehmer(); }, "Es wurde kein erfolgreicher Login ausgeführt");

        client->login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
        // The checks have an order: first the login, then the chosen race, then the contents. Each
        // block here removes one obstacle to reach the next message.
        expect_refused(portal, [&] { client->send_klassen("x"); }, "Es wurde kein Rennen ausgewählt");
        expect_refused(portal, [&] { client->get_teilnehmer(); }, "Es wurde kein Rennen ausgewählt");
        client->update_data([](SwltStruct &d) { d.VeranstNr = "1"; });
        expect_refused(portal, [&] { client->start_live_timing(); }, "Es sind nicht alle Pflichtfelder gefüllt");
        expect_refused(portal, [&] { client->send_klassen(""); }, "Die Klassen-/Kategorienliste ist leer");
        expect_refused(portal, [&] { client->send_teilnehmer(""); }, "Die Teilnehmerliste ist leer");
        // A missing run number and a missing list lead to the same message.
        expect_refused(portal, [&] { client->send_startliste("", "17"); }, "Die Startliste ist leer");
        expect_refused(portal, [&] { client->send_startliste("1", ""); }, "Die Startliste ist leer");

        // Run times need all four uploads, so the client is made ready before the missing run
        // number can be what stops the call.
        make_ready(*client);
        expect_refused(portal, [&] { client->send_zeiten("", "999 090000,50"); }, "Kein Durchgang angegeben");
        // A start list the portal does not accept resets its flag, and the run times are blocked
        // again although an earlier list had gone through.
        portal.script("SendFile", text("Fehler"));
        client->send_startliste("1", "17");
        expect_refused(portal, [&] { client->send_zeiten("1", "999 090000,50"); }, "Bitte zuerst Startliste übertragen");
    }

    void readinessNamesTheFirstMissingStep_data()
    {
        QTest::addColumn<QString>("bewerb");
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<QString>("message");
        // All uploads are marked as done here, yet the missing login is named first.
        QTest::newRow("logged out") << "" << QList<bool>{true, true, true, true} << "Bitte zuerst einloggen";
        // Participants are missing too, but the message names the earliest gap in the order of the
        // steps.
        QTest::newRow("config") << "1" << QList<bool>{false, true, false, true} << "Bitte zuerst Konfiguration senden";
        QTest::newRow("classes") << "1" << QList<bool>{true, false, false, false} << "Bitte zuerst Klassen übertragen";
        QTest::newRow("participants") << "1" << QList<bool>{true, true, false, false}
                                      << "Bitte zuerst Teilnehmerdaten übertragen";
        QTest::newRow("start list") << "1" << QList<bool>{true, true, true, false} << "Bitte zuerst Startliste übertragen";
        QTest::newRow("ready") << "1" << QList<bool>{true, true, true, true} << "";
    }

    void readinessNamesTheFirstMissingStep()
    {
        QFETCH(QString, bewerb);
        QFETCH(QList<bool>, flags);
        QFETCH(QString, message);
        // The values are assigned by position: competition, configuration, classes, participants,
        // start list.
        const SwltStatus status{bewerb, flags[0], flags[1], flags[2], flags[3]};
        QCOMPARE(status.is_ready(), message.isEmpty());
        // For the complete status assert_ready throws nothing, and the failure text is empty.
        QCOMPARE(failure_of([&] { status.assert_ready(); }).second, message);
    }

    void participants_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("fehlermeldung");
        QTest::addColumn<int>("count");
        QTest::newRow("bare ok") << "ok" << "ok" << 0;
        // Nothing after the separator means no participants, not one record with too few fields.
        QTest::newRow("ok and separator only") << "ok|" << "ok" << 0;
        QTest::newRow("three records") << "ok|" + FakeStartwerk::teilnehmer.join(kDegree) << "ok" << 3;
        QTest::newRow("refused") << "Fehler: nicht eingeloggt" << "Fehler: nicht eingeloggt" << 0;
    }

    void participants()
    {
        QFETCH(QString, reply);
        QFETCH(QString, fehlermeldung);
        QFETCH(int, count);
        FakeStartwerk portal;
        auto client = client_for(portal);
        client->login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
        client->update_data([](SwltStruct &d) { d.VeranstNr = "2"; });
        // This first call fills the list with three participants, so the rows expecting 0 show
        // that a later reply replaces the old list.
        client->get_teilnehmer();
        QCOMPARE(client->swlt_teilnehmer().AnzTeilnehmer, 3);

        // The reply is sent with status 500, and its text must still be read like any other.
        portal.script("GetTN", text(reply, 500));
        const QVariantMap answer = client->get_teilnehmer();
        QCOMPARE(answer.value("type").toString(), QString("teilnehmer"));
        QCOMPARE(names(portal.calls().last()), QStringList({"Fkt", "Token", "BewerbsNr", "VeranstNr"}));
        QCOMPARE(portal.calls().last().value("VeranstNr"), QString("2"));
        const SwtnStruct teilnehmer = client->swlt_teilnehmer();
        QCOMPARE(teilnehmer.Fehlermeldung, fehlermeldung);
        QCOMPARE(teilnehmer.AnzTeilnehmer, count);
        QCOMPARE(teilnehmer.Teilnehmer.size(), count);
        if (count == 3) {
            // The third record has an empty last field, which counts as present, and its
            // upper-case "W" is taken over unchanged.
            const SwTeilnehmer &t = teilnehmer.Teilnehmer.at(2);
            QCOMPARE(QStringList({t.codenr, t.name, t.vorname, t.geschlecht, t.jahrgang, t.verein, t.verband}),
                     QStringList({"4713", "Müller", "Sophie", "W", "2013", "Skiclub Talheim", ""}));
            QVERIFY(teilnehmer.text().startsWith(R"({"Fehlermeldung":"ok","AnzTeilnehmer":3,"Teilnehmer":[)"
                                                 R"({"codenr":"4711","name":"Gruber","vorname":"Lena","geschlecht":"w",)"
                                                 R"("jahrgang":"2012","verein":"SC Bergdorf","verband":"SVQ"},)"));
        }
    }

    void shortParticipantRecordFails()
    {
        FakeStartwerk portal;
        // The first record is complete and the second has six fields. The whole reply is refused,
        // so not even the first participant is kept.
        portal.set_teilnehmer({FakeStartwerk::teilnehmer.first(), "4712|Huber|Jonas|m|2011|SVQ"});
        auto client = client_for(portal);
        client->login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
        client->update_data([](SwltStruct &d) { d.VeranstNr = "1"; });
        const auto [kind, message] = failure_of([&] { client->get_teilnehmer(); });
        QCOMPARE(kind, QString("KovraApplicationError"));
        QCOMPARE(message, QString("Ein Teilnehmer in der Antwort von Startwerk hat nur 6 statt 7 Felder: "
                                  "4712|Huber|Jonas|m|2011|SVQ"));
        // The error is thrown and also left in the data, so a display that reads the data later
        // shows the same text.
        QCOMPARE(client->swlt_teilnehmer().Fehlermeldung, message);
        QVERIFY(client->swlt_teilnehmer().Teilnehmer.isEmpty());
    }

    void uploadsTakeErrorPagesAsTheReply()
    {
        FakeStartwerk portal;
        auto client = client_for(portal);
        client->login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
        client->update_data([](SwltStruct &d) { d.VeranstNr = "1"; });
        // For an upload, the text of an error page counts as the portal's answer and is returned
        // without an exception.
        portal.script("SendFile", text("Interner Fehler", 500));
        QCOMPARE(client->send_info().value("raw").toString(), QString("Interner Fehler"));
        QCOMPARE(client->swlt_data().Fehlermeldung, QString("Interner Fehler"));

        // For a login the same status is an error. It says nothing about the credentials, so the
        // earlier login stays in force.
        portal.script("Login", text("kaputt", 500));
        const auto [kind, message] =
            failure_of([&] { client->login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort); });
        QCOMPARE(kind, QString("KovraApplicationError"));
        QCOMPARE(message, QString("HTTP request failed. Status: 500"));
        QCOMPARE(client->status().logged_in_bewerb, FakeStartwerk::bewerb);
    }

    void transportFailures()
    {
        // Listening briefly and closing again yields a port on which nobody answers, so the
        // connection is refused at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        SwltWebservices unreachable(address, {500, 500});
        const auto [kind, message] = failure_of([&] { unreachable.login_live_timing("1", kWrongPassword); });
        QCOMPARE(kind, QString("KovraConnectionError"));
        QCOMPARE(message, "HTTP request failed. Die Verbindung zu " + address + " wurde abgelehnt.");
        // send_file makes no check for a login, which lets the test reach the network error
        // directly. The name of the action is put in front of the message; the empty name further
        // down adds nothing.
        const auto upload = failure_of([&] { unreachable.send_file("1", "2", "Info.txt", "x", "Infotext senden"); });
        QCOMPARE(upload.first, QString("KovraConnectionError"));
        QVERIFY2(upload.second.startsWith("Beim Versuch, die Funktion \"Infotext senden\" im Startwerk Livetiming "
                                          "auszuführen, ist folgender Fehler aufgetreten:\nHTTP request failed. "),
                 qPrintable(upload.second));

        FakeStartwerk portal;
        // The portal takes these requests but does not answer, so the short limit of 300 ms ends
        // the wait. A timeout has a different exception type from a refused connection.
        portal.script("Login", FakeHttpResponse::hang());
        portal.script("SendFile", FakeHttpResponse::hang());
        auto client = client_for(portal, 300);
        const QString late = "Der Server " + portal.server().baseUrl() + " hat nicht rechtzeitig geantwortet.";
        const auto login = failure_of([&] { client->login_live_timing("1", kWrongPassword); });
        QCOMPARE(login, std::make_pair(QString("KovraApplicationError"), "Startwerk Login fehlgeschlagen. " + late));
        const auto sent = failure_of([&] { client->send_file("1", "2", "Info.txt", "x", QString()); });
        QCOMPARE(sent, std::make_pair(QString("KovraApplicationError"), "HTTP request failed. " + late));
        // The data holds the bare reason, without the prefix of the exception text.
        QCOMPARE(client->swlt_data().Fehlermeldung, late);
        QCOMPARE(portal.server().requests().size(), 2); // nothing is tried again
    }

    void portalJobsRunInTheOrderStarted()
    {
        FakeStartwerk portal;
        // Each job holds a share of the client, so it lives until the last job is done.
        auto client = std::shared_ptr<SwltWebservices>(client_for(portal));
        // The jobs depend on each other: an upload that overtook the login would be refused. The
        // pool therefore has to run them one after another in the order they were started.
        const auto pool = create_swlt_pool();
        const auto job = [&](const QString &name, std::function<QVariantMap(SwltWebservices &)> call) {
            pool->start(new Worker(name, [client, call] { return QVariant(call(*client)); }));
        };
        job("login_live_timing", [](SwltWebservices &c) {
            const QVariantMap reply = c.login_live_timing(FakeStartwerk::bewerb, FakeStartwerk::passwort);
            // The race is chosen inside the login job, because the login clears it and the very
            // next job already needs it.
            c.update_data([](SwltStruct &d) { d.VeranstNr = "1"; });
            return reply;
        });
        job("send_klassen", [](SwltWebservices &c) { return c.send_klassen("K"); });
        job("send_teilnehmer", [](SwltWebservices &c) { return c.send_teilnehmer("T"); });
        job("send_startliste", [](SwltWebservices &c) { return c.send_startliste("1", "17"); });
        job("send_info", [](SwltWebservices &c) { return c.send_info(); });
        QVERIFY(pool->waitForDone(10000));
        QStringList order;
        // A login has no file name, so its entry ends in a space.
        for (const FakeStartwerkCall &call : portal.calls())
            order << call.value("Fkt") + " " + call.value("Datei");
        QCOMPARE(order, QStringList({"Login ", "SendFile Klassen.txt", "SendFile Teilnehmer.txt",
                                     "SendFile Stali.txt", "SendFile Info.txt"}));
    }

    void maskedToken_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        // Just the part between "ok|" and the first degree sign is masked; the races behind it
        // stay readable.
        QTest::newRow("races") << "ok|ABC" + kDegree + "R1" + kDegree + "R2" << "ok|***" + kDegree + "R1" + kDegree + "R2";
        QTest::newRow("no races") << "ok|ABC" << "ok|***";
        // An empty token gets no stars, so the log still shows that none was sent.
        QTest::newRow("no token") << "ok|" + kDegree + "R1" << "ok|" + kDegree + "R1";
        QTest::newRow("bare ok") << "ok" << "ok";
        QTest::newRow("refusal") << "Fehler: Passwort falsch" << "Fehler: Passwort falsch";
    }

    void maskedToken()
    {
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        QCOMPARE(swlt_mask_token(reply), shown);
    }

    void automaticFailuresShowOnceAndTheStateTellsEach()
    {
        const QDate tag(2026, 2, 3);
        SwltAutoSendReport report;
        QCOMPARE(report.state_text(), QString());
        // The return value says whether the user should be told, which is true for the first
        // failure in a row.
        QVERIFY(report.failed(QDateTime(tag, QTime(9, 0)), "HTTP request failed."));
        QCOMPARE(report.state_text(),
                 QStringLiteral("fehlgeschlagen um 09:00:00: HTTP request failed. (noch nie übertragen)"));
        // A success ends the series, so the failure after it is reported again, while the repeat a
        // minute later is not.
        report.succeeded(QDateTime(tag, QTime(9, 1, 2)));
        QVERIFY(!report.failing());
        QCOMPARE(report.state_text(), QStringLiteral("übertragen um 09:01:02"));
        QVERIFY(report.failed(QDateTime(tag, QTime(9, 2)), "Zeitüberschreitung"));
        QVERIFY(!report.failed(QDateTime(tag, QTime(9, 3)), "Zeitüberschreitung"));
        QVERIFY(report.failing());
        // The state shows the latest failure, 09:03 and not 09:02, even though that one was not
        // reported, together with the last success.
        QCOMPARE(report.state_text(),
                 QStringLiteral("fehlgeschlagen um 09:03:00: Zeitüberschreitung (zuletzt übertragen um 09:01:02)"));
    }
};

KOVRA_TEST_MAIN(TestSwlt)
#include "tst_swlt.moc"
