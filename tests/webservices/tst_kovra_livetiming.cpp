/*
 * Tests the live timing calls of KovraWebservices at two levels: the JSON bodies LivetimingBody
 * builds are compared byte for byte, and the client's calls are run against a FakeLivetiming
 * started inside each test. Small builders supply one race, one event and four result rows, so
 * that a test states just the values it varies. Tests with a client first start the fake service,
 * then write its address into the shared config, then construct the client. What was sent is read
 * back from the requests the fake recorded.
 */
#include "core/config.h"
#include "core/exceptions.h"
#include "webservices/kovra.h"
#include "webservices/kovra_livetiming.h"

#include "support/failuretext.h"
#include "support/fakelivetiming.h"
#include "support/testcertificates.h"
#include "support/testmain.h"

#include <functional>
#include <memory>

using Route = FakeLivetiming::Route;

namespace {

// The name and scoring mode are parameters because the name and mode test varies them; the other
// fields are fixed and reappear literally in the body expected by connectBody. Changing one here
// means changing that text too.
TableWettkaempfe::Entity wettkampf(const QVariant &name = QStringLiteral("Slalom Kinder"), const QVariant &modus = 0)
{
    TableWettkaempfe::Entity w;
    w.datum = QStringLiteral("2025-02-01");
    w.code = QStringLiteral("SL1234");
    w.laeufe = 2;
    w.name = name;
    w.modus_wertung = modus;
    w.disziplin = QStringLiteral("SL");
    return w;
}

// The title holds an umlaut on purpose, so that connectBody also covers the escaping of non-ASCII
// characters.
TableVeranstaltungen::Entity veranstaltung(const QVariant &bezeichnung = QStringLiteral("Vereinsmeisterschaft Müllerhütte"))
{
    TableVeranstaltungen::Entity v;
    v.ort = QStringLiteral("Oberstdorf");
    v.bezeichnung = bezeichnung;
    return v;
}

// A NULL read through the database driver.
const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

// Result rows as the results engine gives them: a runner of two runs with intermediates, a
// forerunner, a runner of 1920 without association and intermediates, and one without a bib.
QList<OrderedRecord> rows()
{
    // Only the first row has keys for the second to fourth run, and no row has intermediates for
    // runs 3 and 4, which exercises the filling of absent keys. Bibs come as a number, as text
    // with and without a letter, and as NULL. The request tests take the first row alone, so it
    // must stay one that is sent.
    return {
        {{"ak_kurz", "U14"}, {"zeit_1", "00:01:23,45"}, {"zeit_2", "NaS"}, {"zeit_3", ""}, {"zeit_4", ""},
         {"startnummer", 7}, {"name", "Müller, Anna"}, {"jahrgang", 2012}, {"geschlecht", "w"},
         {"verein", "SC Öd"}, {"verband", "SVQ"}, {"zeit_1_zwischenzeit_1", "00:00:40,12"},
         {"zeit_1_zwischenzeit_2", ""}, {"zeit_1_zwischenzeit_3", ""}, {"zeit_2_zwischenzeit_1", ""},
         {"zeit_2_zwischenzeit_2", ""}, {"zeit_2_zwischenzeit_3", ""}},
        {{"ak_kurz", ""}, {"zeit_1", "00:00:59,00"}, {"startnummer", "V1"}, {"name", "Vor, Läufer"},
         {"jahrgang", 1990}, {"geschlecht", "m"}, {"verein", "SC"}, {"verband", ""}},
        {{"ak_kurz", kNull}, {"zeit_1", "DQ"}, {"startnummer", "12"}, {"name", "Alt, Hans"}, {"jahrgang", 1920},
         {"geschlecht", "m"}, {"verein", "SV \"Tal\""}, {"verband", kNull}},
        {{"ak_kurz", "U16"}, {"zeit_1", "AdS"}, {"startnummer", kNull}, {"name", "Ohne, Nummer"},
         {"jahrgang", 2010}, {"geschlecht", "w"}, {"verein", "SC"}, {"verband", ""}},
    };
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data feeds its rows to the slot of
// the same name without that ending, so such a pair has to be renamed together.
class TestKovraLivetiming : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestCertificates> m_certs;
    // Shared by the tests and overwritten by use(); between tests it still holds the address of a
    // service that no longer exists.
    KovraConfig m_config;

    // Needs m_certs, so it can't be called before initTestCase has run. The CA is handed over as a
    // loaded certificate, the client certificate as a file path. With false the path keeps its
    // default, which is the case missingClientCertificateSendsNothing needs.
    KovraWebservicesSettings settings(bool with_certificate = true) const
    {
        KovraWebservicesSettings s;
        s.ca_certificates = {m_certs->certificate("ca-cert.pem")};
        if (with_certificate)
            s.client_certificate = m_certs->path("client-cert.pem");
        // One second per phase keeps a hanging call from stalling the test run.
        s.connect_timeout_ms = 1000;
        s.read_timeout_ms = 1000;
        return s;
    }

    void use(FakeLivetiming &service) { m_config.set("VelmorLivetiming", "host", service.server().baseUrl()); }

private Q_SLOTS:
    // QTest runs this once before the other tests, and a failure here keeps them from running, so
    // they may dereference m_certs unchecked.
    void initTestCase()
    {
        m_certs = std::make_unique<TestCertificates>();
        QVERIFY2(m_certs->isValid(), qPrintable(m_certs->error()));
    }

    void connectBody()
    {
        QCOMPARE(LivetimingBody::connect(wettkampf(), veranstaltung(), "Start 10:00 – Ziel"),
                 QByteArray(R"({"date":"2025-02-01","place":"Oberstdorf","code":"SL1234","runs":2,)"
                            R"("name":"Vereinsmeisterschaft M\u00fcllerh\u00fctte \u2014 Slalom Kinder",)"
                            R"("mode":"addition","discipline":"SL","infotext":"Start 10:00 \u2013 Ziel"})"));
    }

    void connectNameAndMode_data()
    {
        QTest::addColumn<QVariant>("bezeichnung");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("modus");
        QTest::addColumn<QByteArray>("expected");
        // The values are wrapped in QVariant because the columns are declared with that type and
        // QTest rejects a value of another type. The dash appears only if both halves have text;
        // empty and NULL count alike as missing.
        QTest::newRow("both halves") << QVariant("Cup") << QVariant("RS") << QVariant(0)
                                     << QByteArray(R"("name":"Cup \u2014 RS","mode":"addition")");
        QTest::newRow("no event title") << QVariant("") << QVariant("RS") << QVariant(-1)
                                        << QByteArray(R"("name":"RS","mode":"best_run")");
        // Of the modes tried, -1 gives best_run, also as the text "-1" in the last row, while 0
        // and -2 give addition.
        QTest::newRow("no race name") << QVariant("Cup") << kNull << QVariant(-2)
                                      << QByteArray(R"("name":"Cup","mode":"addition")");
        QTest::newRow("neither") << kNull << QVariant("") << QVariant("-1")
                                 << QByteArray(R"("name":"","mode":"best_run")");
    }

    void connectNameAndMode()
    {
        QFETCH(QVariant, bezeichnung);
        QFETCH(QVariant, name);
        QFETCH(QVariant, modus);
        QFETCH(QByteArray, expected);
        const QByteArray body = LivetimingBody::connect(wettkampf(name, modus), veranstaltung(bezeichnung), QString());
        // A fragment is enough here, but it spans two keys, so name and mode must stay next to
        // each other in the body.
        QVERIFY2(body.contains(expected), body.constData());
    }

    void timesBodyLeavesOutRunnersWithoutWholeBib()
    {
        // Must come before the call that logs. QTest fails the test if the message never appears,
        // so this also checks that the year 1920 is reported, although the runner is still sent
        // with it.
        QTest::ignoreMessage(QtCriticalMsg, "invalid competitor year of birth: 1920");
        // Of four rows two remain: bib 7 and the text "12", which is sent as the number 12. "V1"
        // and NULL are no whole numbers, so those runners are dropped. Decimal commas turn into
        // points, 00:01:23,45 into 00:01:23.45, while "NaS" and "DQ" pass unchanged. Every runner
        // gets four times and twelve intermediates, with absent keys and NULL written as empty
        // strings.
        QCOMPARE(LivetimingBody::times(42, rows()),
                 QByteArray(R"({"race_id":42,"competitors":[)"
                            R"({"bib":7,"name":"M\u00fcller, Anna","gender":"w","year_of_birth":2012,)"
                            R"("club":"SC \u00d6d","association":"SVQ","age_group":"U14",)"
                            R"("time_1":"00:01:23.45","time_2":"NaS","time_3":"","time_4":"",)"
                            R"("intermediate_1_1":"00:00:40.12","intermediate_1_2":"","intermediate_1_3":"",)"
                            R"("intermediate_2_1":"","intermediate_2_2":"","intermediate_2_3":"",)"
                            R"("intermediate_3_1":"","intermediate_3_2":"","intermediate_3_3":"",)"
                            R"("intermediate_4_1":"","intermediate_4_2":"","intermediate_4_3":""},)"
                            R"({"bib":12,"name":"Alt, Hans","gender":"m","year_of_birth":1920,)"
                            "\"club\":\"SV \\\"Tal\\\"\",\"association\":\"\",\"age_group\":\"\","
                            R"("time_1":"DQ","time_2":"","time_3":"","time_4":"",)"
                            R"("intermediate_1_1":"","intermediate_1_2":"","intermediate_1_3":"",)"
                            R"("intermediate_2_1":"","intermediate_2_2":"","intermediate_2_3":"",)"
                            R"("intermediate_3_1":"","intermediate_3_2":"","intermediate_3_3":"",)"
                            R"("intermediate_4_1":"","intermediate_4_2":"","intermediate_4_3":""}]})"));
        QCOMPARE(LivetimingBody::disconnect(42), QByteArray(R"({"race_id":42})"));
    }

    void callsReachTheService()
    {
        FakeLivetiming service;
        use(service);
        KovraWebservices client(m_config, settings());

        QCOMPARE(client.live_timing_connect(wettkampf(), veranstaltung(), "Info").value("r").toMap().value("race_id"), QVariant(1));
        // value(0) yields a default request if none was recorded, so a missing call shows up as a
        // failed comparison instead of an out-of-range access.
        const FakeHttpRequest connect = service.requests(Route::Connect).value(0);
        QCOMPARE(connect.method, QByteArray("POST"));
        // Comparing with LivetimingBody shows that the client sends that body unchanged; its
        // content is checked in connectBody.
        QCOMPARE(connect.body, LivetimingBody::connect(wettkampf(), veranstaltung(), "Info"));

        const QList<OrderedRecord> one{rows().first()};
        QCOMPARE(client.live_timing_send_times(1, one).value("r").toMap().value("success"), QVariant(true));
        QCOMPARE(service.requests(Route::Times).value(0).body, LivetimingBody::times(1, one));

        client.live_timing_disconnect(1);
        QCOMPARE(service.requests(Route::Disconnect).value(0).body, QByteArray(R"({"race_id":1})"));

        client.live_timing_delete(1);
        const FakeHttpRequest deleted = service.requests(Route::Delete).value(0);
        // Deleting carries the race id in the path, unlike disconnecting, which posts it in the
        // body.
        QCOMPARE(deleted.method, QByteArray("DELETE"));
        QCOMPARE(deleted.path, QString("/api/race/1"));
        QVERIFY(deleted.body.isEmpty());
        // Four calls, four requests: the client adds none of its own, such as a repeat.
        QCOMPARE(service.server().requests().size(), 4);
    }

    void errorStatusNamesTheOperation_data()
    {
        // The route travels as an int because it also serves as the index into the calls of the
        // test.
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("description");
        QTest::newRow("connect") << int(Route::Connect) << "Velmor Livetiming verbinden";
        QTest::newRow("times") << int(Route::Times) << "Laufzeiten zum Livetiming übertragen";
        QTest::newRow("disconnect") << int(Route::Disconnect) << "Verbindung zum Livetiming trennen";
        QTest::newRow("delete") << int(Route::Delete) << "Rennen aus Livetiming löschen";
    }

    void errorStatusNamesTheOperation()
    {
        QFETCH(int, route);
        QFETCH(QString, description);
        FakeLivetiming service;
        service.script(Route(route), FakeHttpResponse::json(R"({"error": "kaputt"})", 500));
        use(service);
        const KovraWebservices client(m_config, settings());
        // The order must follow the numeric values of Route, since calls[route] picks the call
        // that hits the scripted route. A new enumerator in between would pair a call with the
        // wrong description.
        const std::function<void()> calls[] = {
            [&] { client.live_timing_connect(wettkampf(), veranstaltung()); },
            [&] { client.live_timing_send_times(3, {rows().first()}); },
            [&] { client.live_timing_disconnect(3); },
            [&] { client.live_timing_delete(3); },
        };
        const auto [kind, text] = failure_of(calls[route]);
        QCOMPARE(kind, QString("KovraApplicationError"));
        // The text is built from the operation's description and the HTTP status; the "kaputt"
        // from the response body doesn't appear in it.
        QCOMPARE(text, "Beim Versuch, die Funktion \"" + description
                           + "\" auszuführen, ist folgender Fehler aufgetreten:\nHTTP request failed. Status: 500 "
                             "Internal Server Error");
    }

    void missingClientCertificateSendsNothing()
    {
        FakeLivetiming service;
        use(service);
        const KovraWebservices client(m_config, settings(false));
        const auto [kind, text] = failure_of([&] { client.live_timing_connect(wettkampf(), veranstaltung()); });
        QCOMPARE(kind, QString("KovraRuntimeException"));
        QVERIFY2(text.contains("Velmor Live-Timing-Dienst ist eine Datei mit Zugangsdaten"), qPrintable(text));
        // Counting connections is stricter than counting requests: the client has to give up
        // before it even opens a socket.
        QCOMPARE(service.server().connectionCount(), 0);
    }

    void clientCertificateOpensTheTlsService()
    {
        // The same CA is given to the service here and to the client through settings(), so each
        // side has it for checking the other's certificate.
        FakeLivetiming service(FakeTls{m_certs->certificate("server-cert.pem"), m_certs->key("server-key.pem"),
                                       {m_certs->certificate("ca-cert.pem")}});
        use(service);
        const KovraWebservices client(m_config, settings());
        QCOMPARE(client.live_timing_connect(wettkampf(), veranstaltung()).value("r").toMap().value("race_id"), QVariant(1));
        // The name the service recorded from the certificate proves that the client presented it,
        // which the successful answer alone would not show.
        QCOMPARE(service.requests(Route::Connect).value(0).client_certificate, QString("Velmor Client"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included after
// the definition, or the link fails.
KOVRA_TEST_MAIN(TestKovraLivetiming)
#include "tst_kovra_livetiming.moc"
