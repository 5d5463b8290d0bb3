/*
 * Runs KovraWebservices against fake HTTP and TLS servers and compares what the client returns or
 * throws with what the server received and what the logs say. A case usually starts a server,
 * enters its address for one system in the shared m_config, builds a client with settings() and
 * sends a request; failure_of() turns an exception into its kind and text. init() puts hosts and
 * credentials back and notes the length of the call log, so new_calls() shows the current case
 * alone. After the last case the logs are searched for the secrets that were sent.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "core/exceptions.h"
#include "core/logs.h"
#include "core/q_worker.h"
#include "webservices/kovra.h"

#include "support/failuretext.h"
#include "support/fakehttpserver.h"
#include "support/testcertificates.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include <memory>

namespace {

// The colon inside the password shows whether "user:password" is split at the first colon. The
// same text is searched for in the logs at the end.
const QString kPassword = QStringLiteral("Pa55:wort-geheim");

QString read_text(const QString &path)
{
    QFile file(path);
    // An unreadable file counts as empty, so init() gets the offset 0 as long as there is no call
    // log.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString calls_log()
{
    return read_text(DataFolders::data_path() + "/webservice_calls.log");
}

QString main_log()
{
    return read_text(DataFolders::data_path() + "/kovra.log");
}

FakeHttpResponse with_type(const QByteArray &body, const QByteArray &type)
{
    // Only the content type differs from a normal JSON answer, so differences in the result come
    // from that header.
    FakeHttpResponse r = FakeHttpResponse::json(body);
    r.contentType = type;
    return r;
}

} // namespace

class TestKovraWebservices : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestCertificates> m_certs;
    // Shared by all cases: a value set in one stays for the next unless init() resets it.
    KovraConfig m_config;
    // Counted in characters of the decoded text, not in bytes of the file, because new_calls()
    // passes it to mid() on the same decoded text.
    qsizetype m_callsLogStart = 0;

    KovraWebservicesSettings settings(bool withCertificate = true) const
    {
        KovraWebservicesSettings s;
        s.association_contact = "kontakt@verband.example";
        // The servers' certificate is accepted only through this test authority;
        // untrustedServerIsAConnectionError() clears the list to make the handshake fail.
        s.ca_certificates = {m_certs->certificate("ca-cert.pem")};
        if (withCertificate)
            s.client_certificate = m_certs->path("client-cert.pem");
        // Short limits keep the cases with a stalled handshake or an absent answer quick, even
        // where the client connects twice.
        s.connect_timeout_ms = 300;
        s.read_timeout_ms = 300;
        return s;
    }

    FakeTls server_tls(bool requireClientCertificate = true) const
    {
        FakeTls tls{m_certs->certificate("server-cert.pem"), m_certs->key("server-key.pem"), {}};
        // With an authority set here the server asks for a client certificate. Cases about the
        // server's own certificate or about redirects leave it out, so the client's certificate
        // plays no part in their outcome.
        if (requireClientCertificate)
            tls.client_ca = {m_certs->certificate("ca-cert.pem")};
        return tls;
    }

    // Points `system` at the server.
    void use(const QString &system, const FakeHttpServer &server) { m_config.set(system, "host", server.baseUrl()); }

    // The lines the current test added to "webservice_calls.log", without their time stamps.
    QStringList new_calls() const
    {
        QStringList lines;
        for (const QString &line : calls_log().mid(m_callsLogStart).split('\n', Qt::SkipEmptyParts))
            lines << line.section(' ', 2);
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder has to exist before logging is set up, since the log files are written into
        // it.
        DataFolders::create();
        KovraLogs::setup(DataFolders::data_path(), {false, {}});
        m_certs = std::make_unique<TestCertificates>();
        QVERIFY2(m_certs->isValid(), qPrintable(m_certs->error()));
        // A null key is caught here, because Qt Test runs no case after a failed initTestCase();
        // otherwise it would surface as puzzling handshake errors.
        QVERIFY(!m_certs->key("server-key.pem").isNull());
    }

    void init()
    {
        m_callsLogStart = calls_log().size();
        // Port 1 on the local machine normally has no listener, so a case that forgets use() gets
        // a refused connection instead of reaching a real host.
        for (const char *system : {"VelmorDownload", "MeldesystemRKM", "VelmorLivetiming", "Test"})
            m_config.set(system, "host", "http://127.0.0.1:1");
        // Undoes the short or malformed values of the access data cases. A system without the
        // option stays without it, so none is added by this loop.
        for (const char *system : {"VelmorDownload", "MeldesystemRKM"})
            if (m_config.has_option(system, "basic_auth"))
                m_config.set(system, "basic_auth", "user:" + kPassword);
    }

    void cleanupTestCase()
    {
        // Logging ends before the files are read, so no line can be added after its file was
        // searched.
        KovraLogs::shutdown();
        // No log written by these tests holds a password or a basic-auth value.
        const QByteArray basic = ("user:" + kPassword).toUtf8().toBase64();
        // The trailing star also takes in rotated files, such as a name ending in ".log.1".
        const QStringList logs = QDir(DataFolders::data_path()).entryList({"*.log*"}, QDir::Files);
        // Without this check an empty folder would let the loop below pass without having looked
        // at anything.
        QVERIFY(logs.contains("webservice_calls.log"));
        for (const QString &name : logs) {
            const QString text = read_text(DataFolders::data_path() + "/" + name);
            QVERIFY2(!text.contains(kPassword), qPrintable(name));
            // A basic-auth header carries the credentials in base64, which a search for the plain
            // password would not find.
            QVERIFY2(!text.contains(QString::fromLatin1(basic)), qPrintable(name));
            // The year is sent as a query value by two cases; the logs may show it only as
            // "seit=***".
            QVERIFY2(!text.contains("seit=2025"), qPrintable(name));
        }
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("expectJson");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        const QByteArray json = R"({"version": "1.5.0", "firmware": [3, 1]})";
        // In Qt 6, QVariant compares numbers of different types by value, so these int entries
        // also match a parser's 64-bit integers.
        QVariantMap parsed{{"version", "1.5.0"}, {"firmware", QVariantList{3, 1}}};
        QTest::newRow("json") << QByteArray("application/json; charset=utf-8") << true << "r" << QVariant(parsed);
        // The key tells how the body was treated: "r" holds parsed JSON, "raw" an unparsed body. A
        // JSON body that was not asked for stays a QByteArray, while text/plain is decoded to a
        // QString.
        QTest::newRow("json not expected") << QByteArray("application/json") << false << "raw" << QVariant(json);
        QTest::newRow("text") << QByteArray("text/plain; charset=utf-8") << true << "raw"
                              << QVariant(QString::fromUtf8(json));
        QTest::newRow("bytes") << QByteArray("application/octet-stream") << true << "raw" << QVariant(json);
    }

    void answers()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(bool, expectJson);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        FakeHttpServer server([&](const FakeHttpRequest &) {
            return with_type(R"({"version": "1.5.0", "firmware": [3, 1]})", contentType);
        });
        use("Test", server);
        KovraWebservices client(m_config, settings());
        const QVariantMap answer = client._do_request("/info", {}, "GET", {}, "Test", expectJson);
        // A QVariantMap lists its keys in ascending order, so this comparison also proves that
        // there are no further entries.
        QCOMPARE(answer.keys(), QStringList({"elapsed", key}));
        QVERIFY(answer.value("elapsed").toDouble() >= 0);
        // Compared before the value, so text delivered as bytes is reported as a wrong type and
        // not just as an unequal value.
        QCOMPARE(answer.value(key).typeId(), expected.typeId());
        QCOMPARE(answer.value(key), expected);
        // value(0) gives an empty request if none arrived, so the comparison fails instead of the
        // test crashing.
        QCOMPARE(server.requests().value(0).path, QString("/info"));
        QCOMPARE(server.requests().value(0).method, QByteArray("GET"));
    }

    void requestAndResponseAreLoggedWithoutQueryValues()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("[]"); });
        use("Test", server);
        KovraWebservices client(m_config, settings());
        client._do_request("/a", {}, "GET", {}, "Test");
        // The value covers three encodings: "Ä" becomes %C3%84, the blank "+", and "&" %26 so that
        // it does not begin another parameter. "seit" stays before "name", an order that a map
        // sorted by key would reverse.
        client._do_request("/b", {{"seit", "2025"}, {"name", "Ä b&c"}}, "GET", {}, "Test");
        QCOMPARE(server.requests().value(0).query.isEmpty(), true);
        QCOMPARE(server.requests().value(1).query.queryItemValue("seit"), QString("2025"));
        // Form encoding: a blank becomes "+".
        QVERIFY(server.requests().value(1).query.toString(QUrl::FullyEncoded).endsWith("&name=%C3%84+b%26c"));
        const QStringList calls = new_calls();
        // Two requests with a REQUEST and a RESPONSE line each; the body of a successful answer is
        // not logged.
        QCOMPARE(calls.size(), 4);
        // The question mark is logged even without parameters, although the server saw no query.
        QCOMPARE(calls.at(0), "REQUEST: GET " + server.baseUrl() + "/a?");
        QVERIFY(calls.at(1).startsWith("RESPONSE: Status 200, response time: 00."));
        QCOMPARE(calls.at(2), "REQUEST: GET " + server.baseUrl() + "/b?seit=***&name=***");
        // main_log() returns the whole file and not just this case's lines; the server's address
        // in the text ties the entry to this request.
        QVERIFY(main_log().contains("INFO after request GET " + server.baseUrl() + "/b?seit=***&name=*** status code: 200, response time: 00"));
    }

    void errorStatusIsLoggedAndRaised()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::text("kaputt", 500); });
        use("Test", server);
        KovraWebservices client(m_config, settings());
        // The last argument names the function for the user and adds the opening sentence of the
        // message. Without it the text starts at "HTTP request failed."
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "GET", {}, "Test", true, {}, "Testabruf"); });
        QCOMPARE(kind, QString("KovraApplicationError"));
        QCOMPARE(text, QString("Beim Versuch, die Funktion \"Testabruf\" auszuführen, ist folgender Fehler aufgetreten:\n"
                               "HTTP request failed. Status: 500 Internal Server Error"));
        const QStringList calls = new_calls();
        // One line more than for a success: a failed status also logs the body, here and as a
        // warning in the main log.
        QCOMPARE(calls.size(), 3);
        QVERIFY(calls.at(1).startsWith("RESPONSE: Status 500, response time: "));
        QCOMPARE(calls.at(2), QString("RESPONSE body: kaputt"));
        QVERIFY(main_log().contains(" WARNING RESPONSE body: kaputt\n"));
    }

    void closedPortIsAConnectionError()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            // Port 0 lets the system pick a free port. The block closes the listener again, so the
            // request below meets a port known to refuse connections.
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        m_config.set("Test", "host", QString("http://127.0.0.1:%1").arg(port));
        KovraWebservices client(m_config, settings());
        // The password travels as a query value, so the final search of the logs covers the
        // failure path too.
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {{"pw", kPassword}}, "GET", {}, "Test"); });
        QCOMPARE(kind, QString("KovraConnectionError"));
        QCOMPARE(text, QString("HTTP request failed. Die Verbindung zu http://127.0.0.1:%1 wurde abgelehnt.").arg(port));
        QCOMPARE(new_calls().last(), QString("RESPONSE: ConnectionError"));
    }

    void connectionDroppedAtOnceIsTriedOnceMore_data()
    {
        QTest::addColumn<int>("drops");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("first dropped") << 1 << true;
        // 100 is far more than the client attempts, so each of its connections is dropped.
        QTest::newRow("every one dropped") << 100 << false;
    }

    void connectionDroppedAtOnceIsTriedOnceMore()
    {
        QFETCH(int, drops);
        QFETCH(bool, succeeds);
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{}"); });
        server.dropNextConnections(drops);
        use("Test", server);
        KovraWebservices client(m_config, settings());
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "POST", "daten", "Test"); });
        QCOMPARE(kind, succeeds ? QString() : QString("KovraConnectionError"));
        // Two connections in both rows: one drop and then a success, or two drops and no third
        // attempt.
        QCOMPARE(server.connectionCount(), 2);
        // A dropped connection delivered no request, so the second attempt does not make the
        // server process the POST twice.
        QCOMPARE(server.requests().size(), succeeds ? 1 : 0);
    }

    void droppedWithoutAnswerIsAConnectionError()
    {
        // Here the server has received the request before it hangs up, whereas
        // dropNextConnections() closes without taking one.
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::drop(); });
        use("Test", server);
        KovraWebservices client(m_config, settings());
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "POST", "zeiten", "Test"); });
        QCOMPARE(kind, QString("KovraConnectionError"));
        QVERIFY2(text.contains("unerwartet beendet"), qPrintable(text));
        QCOMPARE(new_calls().last(), QString("RESPONSE: ConnectionError"));
    }

    void answerThatNeverComesIsAReadTimeout()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::hang(); });
        use("Test", server);
        KovraWebservices client(m_config, settings());
        QElapsedTimer timer;
        timer.start();
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "GET", {}, "Test"); });
        // Generous against the read limit of 300 ms, but low enough to notice a client that waits
        // without its own limit.
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(kind, QString("KovraApplicationError"));
        QVERIFY(text.contains("hat nicht rechtzeitig geantwortet"));
        // No second attempt after a read time-out: the server already has the request and may be
        // working on it. The error is therefore also of another kind than for a failed connection.
        QCOMPARE(server.connectionCount(), 1);
        QCOMPARE(new_calls().last(), QString("RESPONSE: ReadTimeout"));
    }

    void stalledHandshakeIsAConnectTimeout()
    {
        // A plain server never answers the TLS greeting: the connection is never set up.
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{}"); });
        // use() would enter the server's plain http address; the https scheme is what makes the
        // client wait for a TLS reply.
        m_config.set("Test", "host", QString("https://127.0.0.1:%1").arg(server.port()));
        KovraWebservices client(m_config, settings());
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "GET", {}, "Test"); });
        QCOMPARE(kind, QString("KovraConnectionError"));
        QVERIFY2(text.contains("Zeitüberschreitung beim Verbindungsaufbau"), qPrintable(text));
        // Setting up the connection is tried twice. The server may count the second one slightly
        // after the client gave up, hence the waiting comparison.
        QTRY_COMPARE(server.connectionCount(), 2);
    }

    void clientCertificateReachesTheServer()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json(R"([{"id": 7}])"); },
                              server_tls());
        use("MeldesystemRKM", server);
        KovraWebservices client(m_config, settings());
        const QVariantMap answer = client.meldesystem_get_veranstaltungen(2025);
        // The JSON array arrives as a list under "r", and its first object as a map.
        QCOMPARE(answer.value("r").toList().value(0).toMap().value("id").toInt(), 7);
        const FakeHttpRequest request = server.requests().value(0);
        QCOMPARE(request.path, QString("/webservice/veranstaltungen.html"));
        QCOMPARE(request.query.queryItemValue("seit"), QString("2025"));
        // The name the server read from the certificate proves that the client presented it during
        // the handshake.
        QCOMPARE(request.client_certificate, QString("Velmor Client"));

        client.meldesystem_get_meldungen(42);
        QCOMPARE(server.requests().value(1).path, QString("/webservice/meldungen.html"));
        QCOMPARE(server.requests().value(1).query.queryItemValue("veranstaltung"), QString("42"));
        // The id is written out in this line, whereas the logged request address masks query
        // values.
        QVERIFY(main_log().contains(" INFO meldesystem_get_meldungen mit veranstaltungs_id 42\n"));
    }

    void untrustedServerIsAConnectionError()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{}"); },
                              server_tls(false));
        use("Test", server);
        KovraWebservicesSettings s = settings();
        s.ca_certificates.clear();
        KovraWebservices client(m_config, s);
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "GET", {}, "Test"); });
        QCOMPARE(kind, QString("KovraConnectionError"));
        QVERIFY2(text.contains("sichere Verbindung"), qPrintable(text));
        // The handshake fails before any HTTP is sent, so the server counts connections but no
        // request.
        QVERIFY(server.requests().isEmpty());
        QTRY_COMPARE(server.connectionCount(), 2);
    }

    void missingAccessDataIsRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("basicAuth"); // null: none configured
        QTest::addColumn<bool>("certificate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("registration without certificate")
            << "MeldesystemRKM" << QString() << false
            << "Für den Abruf von Daten aus dem Meldesystem des Skiverbandes Quernau ist eine Datei mit Zugangsdaten "
               "erforderlich. Bitte wende dich an\nkontakt@verband.example\nwenn du das RKM Meldesystem nutzen möchtest.";
        QTest::newRow("live timing without certificate")
            << "VelmorLivetiming" << QString() << false << "Velmor Live-Timing-Dienst ist eine Datei mit Zugangsdaten";
        // "ab" and "a:" are treated as no credentials at all, although the second has a colon.
        // "abcdef" passes that check and is refused for its form, with a message that shows the
        // expected pattern.
        QTest::newRow("short basic_auth") << "VelmorDownload" << "ab" << true
                                          << "Es sind keine Zugangsdaten für \"VelmorDownload\" hinterlegt.";
        QTest::newRow("basic_auth without colon") << "VelmorDownload" << "abcdef" << true << "Benutzer:Passwort";
        // A client certificate alone is not enough for this system when its basic_auth is
        // unusable.
        QTest::newRow("short basic_auth with certificate") << "MeldesystemRKM" << "a:" << true
                                                           << "Es sind keine Zugangsdaten für \"MeldesystemRKM\"";
    }

    void missingAccessDataIsRefusedBeforeConnecting()
    {
        QFETCH(QString, system);
        QFETCH(QString, basicAuth);
        QFETCH(bool, certificate);
        QFETCH(QString, expected);
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{}"); });
        use(system, server);
        // Null leaves the option as init() left it, which differs from setting an empty value.
        if (!basicAuth.isNull())
            m_config.set(system, "basic_auth", basicAuth);
        KovraWebservices client(m_config, settings(certificate));
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "GET", {}, system); });
        QCOMPARE(kind, QString("KovraRuntimeException"));
        QVERIFY2(text.contains(expected), qPrintable(text));
        QCOMPARE(server.connectionCount(), 0);
        // The request is logged before the access data is checked, so a refusal leaves a REQUEST
        // line without a RESPONSE.
        QCOMPARE(new_calls(), QStringList{"REQUEST: GET " + server.baseUrl() + "/x?"});
    }

    void basicAuthIsSentWithGetOnly()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{}"); });
        use("VelmorDownload", server);
        m_config.set("VelmorDownload", "basic_auth", "user:" + kPassword);
        KovraWebservices client(m_config, settings());
        client.get_latest_versions();
        // Same system and same credentials as the GET above, so the absent header is due to the
        // method.
        client._do_request("/post", {}, "POST", "x", "VelmorDownload");
        const QList<FakeHttpRequest> requests = server.requests();
        QCOMPARE(requests.value(0).path, QString("/latest_versions.json"));
        // Split at the first colon only: the password keeps its own.
        QCOMPARE(requests.value(0).headers.value("authorization"), "Basic " + ("user:" + kPassword).toUtf8().toBase64());
        QVERIFY(!requests.value(1).headers.contains("authorization"));
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("expected"); // empty: see the multipart checks
        // A string is sent as plain text even if it looks like JSON; the content type follows the
        // type of the QVariant.
        QTest::newRow("text") << "POST" << QVariant(R"({"rennen": 1})") << false << QByteArray("text/plain; charset=utf-8")
                              << QByteArray(R"({"rennen": 1})");
        // A map is form-encoded: "1 2" becomes "1+2", and "ä&" becomes "%C3%A4%26".
        QTest::newRow("form") << "POST" << QVariant(QVariantMap{{"a", "1 2"}, {"b", "ä&"}}) << false
                              << QByteArray("application/x-www-form-urlencoded") << QByteArray("a=1+2&b=%C3%A4%26");
        QTest::newRow("put") << "PUT" << QVariant("inhalt") << false << QByteArray("text/plain; charset=utf-8")
                             << QByteArray("inhalt");
        // DELETE sends no body even if one is given. The empty content type matches any header, so
        // this row checks method and body only.
        QTest::newRow("delete") << "DELETE" << QVariant("ignoriert") << false << QByteArray() << QByteArray();
        QTest::newRow("multipart") << "POST" << QVariant(QVariantMap{{"feld", "wert"}}) << true
                                   << QByteArray("multipart/form-data; boundary=") << QByteArray();
    }

    void bodies()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, body);
        QFETCH(bool, withFile);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, expected);
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{}"); });
        use("Test", server);
        KovraWebservices client(m_config, settings());
        QMap<QString, KovraUpload> files;
        if (withFile)
            files.insert("datei", {"zeiten \"1\".csv", QByteArray("a;b\r\n1;2\r\n")});
        client._do_request("/upload", {}, method, body, "Test", true, files);
        const FakeHttpRequest request = server.requests().value(0);
        QCOMPARE(request.method, method.toLatin1());
        QVERIFY(request.headers.value("content-type").startsWith(contentType));
        if (!withFile) {
            QCOMPARE(request.body, expected);
            return;
        }
        // The client chooses the boundary, so the expected body can only be put together after
        // reading it from the header.
        const QByteArray boundary = request.headers.value("content-type").mid(contentType.size());
        QVERIFY(!boundary.isEmpty());
        // Plain fields come before files. The file's own final line break is kept and followed by
        // the one that belongs to the delimiter, hence two in a row before the closing boundary.
        QCOMPARE(request.body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"feld\"\r\n\r\nwert\r\n"
                               "--" + boundary + "\r\nContent-Disposition: form-data; name=\"datei\"; "
                               "filename=\"zeiten %221%22.csv\"\r\n\r\na;b\r\n1;2\r\n\r\n--" + boundary + "--\r\n");
    }

    void unsupportedMethodIsRefused()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{}"); });
        use("Test", server);
        KovraWebservices client(m_config, settings());
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "PATCH", {}, "Test"); });
        QCOMPARE(kind, QString("KovraApplicationError"));
        QCOMPARE(text, QString("HTTP request failed. HTTP method PATCH not implemented"));
        // The method is checked before a connection is opened.
        QCOMPARE(server.connectionCount(), 0);
    }

    void forbiddenRegistrationAsksForActivation()
    {
        // The server asks for a certificate and settings() supplies one, so the refusal comes from
        // the 403 status and not from the handshake.
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::text("nein", 403); }, server_tls());
        use("MeldesystemRKM", server);
        KovraWebservices client(m_config, settings());
        const auto [kind, text] = failure_of([&] { client.meldesystem_get_meldungen(1); });
        QCOMPARE(kind, QString("KovraRuntimeException"));
        QVERIFY(text.startsWith("Für den Abruf von Daten aus dem Meldesystem des Skiverbandes Quernau ist eine "
                                "Freischaltung erforderlich. Bitte wende dich an\nkontakt@verband.example\n"));
        // Only the REQUEST line is logged: a 403 from this system becomes an instruction for the
        // user, without the status and body lines that a 500 leaves.
        QCOMPARE(new_calls().size(), 1);
    }

    void brokenJsonIsAnError()
    {
        // Status and content type are those of a good answer, so the parser alone can raise the
        // error.
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json("{kein json"); });
        use("Test", server);
        KovraWebservices client(m_config, settings());
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "GET", {}, "Test"); });
        QCOMPARE(kind, QString("KovraApplicationError"));
        QVERIFY(text.contains("kein gültiges JSON"));
    }

    void redirects()
    {
        // Declared first because the handlers of the later servers refer to it; locals are
        // destroyed in reverse order, so it outlives them.
        FakeHttpServer other([](const FakeHttpRequest &) { return FakeHttpResponse::json(R"({"wo": "anders"})"); });
        FakeHttpServer server([&](const FakeHttpRequest &request) {
            if (request.path == "/same") {
                FakeHttpResponse r = FakeHttpResponse::json("", 302);
                // A path without a host has to be resolved against the address of the request. Its
                // query value must not reach the call log either.
                r.headers.insert("Location", "/ziel?token=1");
                return r;
            }
            if (request.path == "/cross") {
                FakeHttpResponse r = FakeHttpResponse::json("", 307);
                r.headers.insert("Location", (other.baseUrl() + "/ziel").toUtf8());
                return r;
            }
            return FakeHttpResponse::json(R"({"wo": "hier"})");
        });
        use("VelmorDownload", server);
        m_config.set("VelmorDownload", "basic_auth", "user:" + kPassword);
        KovraWebservices client(m_config, settings());

        QCOMPARE(client._do_request("/same", {}, "GET", {}, "VelmorDownload").value("r").toMap().value("wo"), QVariant("hier"));
        QCOMPARE(server.requests().value(1).path, QString("/ziel"));
        // The target is on the same server, so the credentials go along; the redirect to the other
        // server below must lose them.
        QVERIFY(server.requests().value(1).headers.contains("authorization"));
        QVERIFY(!calls_log().contains("token=1"));

        QCOMPARE(client._do_request("/cross", {}, "GET", {}, "VelmorDownload").value("r").toMap().value("wo"), QVariant("anders"));
        QVERIFY(!other.requests().value(0).headers.contains("authorization"));

        // From https to http is never followed.
        FakeHttpServer downgrade([&](const FakeHttpRequest &) {
            FakeHttpResponse r = FakeHttpResponse::json("", 302);
            r.headers.insert("Location", (other.baseUrl() + "/unsicher").toUtf8());
            return r;
        }, server_tls(false));
        // The client was built before this host was entered, so the case relies on the client
        // reading the shared configuration at the time of the request.
        use("Test", downgrade);
        const auto [kind, text] = failure_of([&] { client._do_request("/x", {}, "GET", {}, "Test"); });
        QCOMPARE(kind, QString("KovraApplicationError"));
        QVERIFY(text.contains("Weiterleitung"));
        // The single request is the one from "/cross", so nothing was sent after the refused
        // redirect.
        QCOMPARE(other.requests().size(), 1);
    }

    void runsInsideWorkers()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::json(R"({"version": "2.0"})"); });
        use("VelmorDownload", server);
        m_config.set("VelmorDownload", "basic_auth", "user:" + kPassword);
        // Each worker's function holds its own share, so the client lives until the last of them
        // is gone.
        auto client = std::make_shared<KovraWebservices>(m_config, settings());
        QThreadPool pool;
        // Six workers on three threads make requests overlap and also reuse threads, all through
        // one client.
        pool.setMaxThreadCount(3);
        QStringList versions;
        for (int i = 0; i < 6; ++i) {
            auto *worker = new Worker("get_latest_versions", [client] { return QVariant(client->get_latest_versions()); });
            // The receiver is the signals object, which was created in this thread. The results
            // are therefore delivered here through the event loop, and the list needs no lock.
            QObject::connect(worker->is_signals, &WorkerSignals::result, worker->is_signals,
                             [&](const QVariant &value) { versions << value.toMap().value("r").toMap().value("version").toString(); });
            pool.start(worker);
        }
        QVERIFY(pool.waitForDone(10000));
        // waitForDone() does not run this thread's event loop, so queued results come in only
        // while this comparison keeps trying.
        QTRY_COMPARE(versions, QStringList(6, "2.0"));
        QCOMPARE(server.requests().size(), 6);
        // Called when the pool has finished, so no request is under way any more.
        client->shutdown();
    }
};

KOVRA_TEST_MAIN(TestKovraWebservices)
#include "tst_kovra.moc"
