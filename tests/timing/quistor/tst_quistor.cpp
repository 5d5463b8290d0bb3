/*
 * Exercises the client of the timing device over real HTTP against a fake device in the same
 * process. Each test gets a new fake, whose address is written into the configuration; a client
 * made from that configuration sends its request, and the test compares the fake's journal, the
 * returned map, the error text or the log files. Faults set on the fake stand for bad answers,
 * delays and silence. The log files are shared by the whole run and are searched for the password
 * at the end.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "core/exceptions.h"
#include "core/logs.h"
#include "core/q_worker.h"
#include "timing/quistor.h"

#include "support/failuretext.h"
#include "support/fakequistor.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <functional>
#include <memory>

using Call = std::function<QVariantMap(const QuistorWebservices &)>;
// Lets the test tables carry the call to make and the fault to set as columns.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(FakeQuistor::Fault)

namespace {

// Used wherever a test must prove that a password stays out of texts; `cleanupTestCase` searches
// the logs for this very value.
const QString kPassword = QStringLiteral("geheim123");

QString read_text(const QString &path)
{
    // A file that cannot be opened reads as empty text, so a check for an expected log line simply
    // fails.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QDateTime at(int hours, int minutes, int seconds, int ms, int offset_seconds)
{
    // A fixed offset is used instead of a time zone, so the results do not depend on the zone of
    // the machine.
    return QDateTime(QDate(2025, 1, 27), QTime(hours, minutes, seconds, ms), Qt::OffsetFromUTC, offset_seconds);
}

// The `sec` a wall-clock time of 27 January 2025 is sent as.
QString local_seconds(int hours, int minutes, int seconds)
{
    // The wall-clock time is counted as if it were UTC. 10:15:30 gives 1737972930, although at an
    // offset of one hour the real moment is 1737969330.
    return QString::number(QDateTime(QDate(2025, 1, 27), QTime(hours, minutes, seconds), Qt::UTC).toSecsSinceEpoch());
}

} // namespace

class TestQuistorWebservices : public QObject
{
    Q_OBJECT

    KovraConfig m_config;
    std::unique_ptr<FakeQuistor> m_fake;
    QDateTime m_now = at(10, 15, 30, 250, 3600);

    std::unique_ptr<QuistorWebservices> client()
    {
        // The client asks this function for the time, so a test sets the clock by assigning
        // `m_now`.
        return std::make_unique<QuistorWebservices>(m_config, [this] { return m_now; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The data folder has to exist before the logs are set up in it.
        DataFolders::create();
        KovraLogs::setup(DataFolders::data_path(), {false, {}});
    }

    void init()
    {
        m_fake = std::make_unique<FakeQuistor>();
        // Each fake has its own address, so the configuration must be pointed at the new one
        // before a client makes a call.
        m_config.set("Quistor", "host", m_fake->host());
    }

    void cleanup() { m_fake.reset(); }

    void cleanupTestCase()
    {
        // The logs are closed first, so that the files are complete when they are searched. This
        // runs after the last test and so covers what the tests before it logged.
        KovraLogs::shutdown();
        const QStringList logs = QDir(DataFolders::data_path()).entryList({"*.log*"}, QDir::Files);
        // Without this check the search would also succeed if the log of the calls had never been
        // written.
        QVERIFY(logs.contains("webservice_calls.log"));
        for (const QString &name : logs)
            QVERIFY2(!read_text(DataFolders::data_path() + "/" + name).contains(kPassword), qPrintable(name));
    }

    void operationsSendTheirQuery_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        const auto row = [](const char *name, Call call, const char *method, const char *path, const char *query) {
            QTest::newRow(name) << call << QByteArray(method) << QString(path) << QByteArray(query);
        };
        using Q = const QuistorWebservices &;
        row("queue and status", [](Q c) { return c.timing_get_queue_pending_and_status(); }, "GET", "/timing/",
            "action=get_name_queue_and_running_times");
        // Covers the characters that would break a query: `+` becomes `%2B`, `&` becomes `%26`,
        // `ä` its two UTF-8 bytes and the space a `+`.
        row("queue add", [](Q c) { return c.timing_post_queue_pending_add("a+b&ä c", 3); }, "POST", "/timing/",
            "action=queue_pending_name&name=a%2Bb%26%C3%A4+c&index=3");
        row("queue remove", [](Q c) { return c.timing_post_queue_pending_remove(4); }, "POST", "/timing/",
            "action=remove_pending_name&index=4");
        row("set name", [](Q c) { return c.timing_post_set_name("VL 1", 17); }, "POST", "/timing/",
            "action=set_name&name=VL+1&index=17");
        row("dnf", [](Q c) { return c.timing_post_dnf(17); }, "POST", "/timing/", "action=cancel&index=17");
        row("all events", [](Q c) { return c.timing_get_all_events(); }, "GET", "/timing/results/", "action=all_events");
        // Without a second argument the amount is 2.
        row("neighbours", [](Q c) { return c.timing_get_neighbors(17); }, "GET", "/timing/results/",
            "action=neighbors&index=17&amount=2");
        row("neighbours of five", [](Q c) { return c.timing_get_neighbors(17, 5); }, "GET", "/timing/results/",
            "action=neighbors&index=17&amount=5");
        // An empty time is still sent as a parameter with no value, not left out.
        row("swap", [](Q c) { return c.timing_post_swap_events(3774768, "1737972930", 0, ""); }, "POST",
            "/timing/results/", "action=swap&master1=3774768&seconds1=1737972930&master2=0&seconds2=");
        row("resend", [](Q c) { return c.timing_post_resend_events(); }, "POST", "/timing/results/",
            "action=resend_events&amount=2");
        row("event log", [](Q c) { return c.get_fis_qsr(); }, "GET", "/FIS", "");
        row("system info", [](Q c) { return c.get_system_info(); }, "GET", "/system/", "");
        // The caller names only the boundary and the time; the station sent is 128.
        row("window", [](Q c) { return c.timing_post_set_window("begin", ""); }, "POST", "/timing/",
            "action=setWindow&station=128&boundary=begin&time=");
        row("concurrent timers", [](Q c) { return c.timing_post_set_concurrent_timers(6); }, "POST", "/timing/",
            "action=setConcurrentTimers&value=6");
        row("running partition", [](Q c) { return c.system_get_running_partition(); }, "GET", "/system/",
            "action=getRunningPartition");
        row("loudspeaker 1", [](Q c) { return c.system_post_set_loudspeaker(1); }, "POST", "/system/",
            "action=set_loudspeaker&speaker_on=1");
        row("loudspeaker 0", [](Q c) { return c.system_post_set_loudspeaker(0); }, "POST", "/system/",
            "action=set_loudspeaker&speaker_off=1");
        // Only 1 switches the loudspeaker on; another number, such as this 2, is sent as off.
        row("loudspeaker 2", [](Q c) { return c.system_post_set_loudspeaker(2); }, "POST", "/system/",
            "action=set_loudspeaker&speaker_off=1");
        row("channel", [](Q c) { return c.system_post_switch_channel("2"); }, "POST", "/system/",
            "action=switch_channel&channel=2");
        // Serials 1 and 128 are sent even when no interim station is chosen.
        row("stations none", [](Q c) { return c.system_post_set_stations(StationFlags()); }, "POST", "/system/",
            "action=update_slaves&serial0=1&serial1=128");
        // Chosen interim stations follow with consecutive parameter numbers and rising serials, 2
        // and then 4, whatever order the flags are written in.
        row("stations 2 and 1",
            [](Q c) { return c.system_post_set_stations(StationFlags::INTERIM_2 | StationFlags::INTERIM_1); }, "POST",
            "/system/", "action=update_slaves&serial0=1&serial1=128&serial2=2&serial3=4");
        row("full reset", [](Q c) { return c.system_post_full_reset(); }, "POST", "/system/", "action=full_reset");
        row("restart", [](Q c) { return c.system_post_restart(); }, "POST", "/system/", "action=restart");
        // The password is encoded like the other values, and this request carries no `action`.
        row("wlan password", [](Q c) { return c.system_post_wlan_password("geheim 1&2"); }, "POST", "/system/wifi/",
            "wifiPassword=geheim+1%262");
    }

    void operationsSendTheirQuery()
    {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        // Gives the event log two bytes that are neither text nor JSON; the fault concerns only
        // the row that asks for `/FIS`.
        m_fake->set_fault("/FIS", "", FakeQuistor::Fault::status(200, "\x01\x02", "application/octet-stream"));
        const auto c = client();
        const QVariantMap answer = call(*c);
        QVERIFY(answer.value("elapsed").toDouble() >= 0);
        // A JSON answer is returned parsed under `r`, the event log as received under `raw`.
        QVERIFY(answer.contains(path == "/FIS" ? "raw" : "r"));
        const QList<FakeQuistor::JournalEntry> journal = m_fake->journal();
        // Exactly one request: an operation neither repeats itself nor asks for anything
        // beforehand. The query is compared undecoded, so order and encoding of the parameters
        // count as well.
        QCOMPARE(journal.size(), 1);
        QCOMPARE(journal.first().method, method);
        QCOMPARE(journal.first().path, path);
        QCOMPARE(journal.first().raw_query, query);
    }

    void clockIsSetToTheLocalWallClock_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("query");
        // The milliseconds travel in `usec` as a decimal number: 250 ms are sent as `250.0`.
        QTest::newRow("winter, a quarter second")
            << at(10, 15, 30, 250, 3600) << ("action=date_time&sec=" + local_seconds(10, 15, 30).toLatin1() + "&usec=250.0");
        // At an offset of two hours the wall clock still counts, and 999 ms must not round the
        // seconds up to the next day.
        QTest::newRow("summer, nearly the next second")
            << at(23, 59, 59, 999, 7200) << ("action=date_time&sec=" + local_seconds(23, 59, 59).toLatin1() + "&usec=999.0");
        QTest::newRow("whole second") << at(0, 0, 0, 0, 0)
                                      << ("action=date_time&sec=" + local_seconds(0, 0, 0).toLatin1() + "&usec=0.0");
    }

    void clockIsSetToTheLocalWallClock()
    {
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, query);
        m_now = now;
        // The fake drops this state only when it accepts the new time, so the check below shows
        // that the command was understood and not merely sent.
        m_fake->set_clock_unset(true);
        client()->system_post_set_datetime();
        QCOMPARE(m_fake->journal().value(0).raw_query, query);
        QVERIFY(!m_fake->clock_unset());
        // Cuts the number out of the expected query: the second parameter without its four
        // characters `sec=`.
        const QString sec = QString::fromLatin1(query.split('&').value(1).mid(4));
        QVERIFY(read_text(DataFolders::data_path() + "/kovra.log")
                    .contains("INFO Setze die aktuelle Tageszeit auf der Quistor Anlage auf " + sec + "\n"));
    }

    void answersFollowTheLabel_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("action");
        QTest::addColumn<FakeQuistor::Fault>("fault");
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // The label of the answer decides its form: JSON comes back as a map under `r`, plain text
        // as bytes under `raw`. The event log stays raw even when it is labelled JSON, as the last
        // row shows.
        QTest::newRow("json") << "/system/" << "" << FakeQuistor::Fault::status(200, R"({"serial": "0"})")
                              << Call([](const QuistorWebservices &c) { return c.get_system_info(); }) << "r"
                              << QVariant(QVariantMap{{"serial", "0"}});
        QTest::newRow("text/plain") << "/system/" << "" << FakeQuistor::Fault::text_plain("Ok")
                                    << Call([](const QuistorWebservices &c) { return c.get_system_info(); }) << "raw"
                                    << QVariant(QByteArray("Ok"));
        QTest::newRow("event log labelled json")
            << "/FIS" << "" << FakeQuistor::Fault::status(200, R"({"events": []})")
            << Call([](const QuistorWebservices &c) { return c.get_fis_qsr(); }) << "raw"
            << QVariant(QByteArray(R"({"events": []})"));
    }

    void answersFollowTheLabel()
    {
        QFETCH(QString, path);
        QFETCH(QString, action);
        QFETCH(FakeQuistor::Fault, fault);
        QFETCH(Call, call);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        m_fake->set_fault(path, action, fault);
        const QVariantMap answer = call(*client());
        // A map lists its keys in sorted order, so `elapsed` comes first. Comparing the whole list
        // also rules out that both `r` and `raw` are present.
        QCOMPARE(answer.keys(), QStringList({"elapsed", key}));
        // The type is checked on its own, because a raw answer has to stay bytes and must not turn
        // into text.
        QCOMPARE(answer.value(key).typeId(), value.typeId());
        QCOMPARE(answer.value(key), value);
    }

    void setNameAddsWhatItSent()
    {
        const QVariantMap answer = client()->timing_post_set_name("12", 17);
        // The device's own answer stays untouched under `r`; name and index are put next to it, so
        // a caller can tell which request the answer belongs to.
        QCOMPARE(answer.value("r").toMap().value("result"), QVariant("Ok"));
        QCOMPARE(answer.value("new_name"), QVariant("12"));
        QCOMPARE(answer.value("index"), QVariant(17));
    }

    void failures_data()
    {
        QTest::addColumn<FakeQuistor::Fault>("fault");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ending");
        // The status decides before the content does: valid JSON does not turn a 404 into an
        // answer.
        QTest::newRow("404 with json") << FakeQuistor::Fault::status(404, R"({"error": "no"})") << "KovraApplicationError"
                                       << "HTTP request failed. Status: 404 Not Found";
        QTest::newRow("500") << FakeQuistor::Fault::status(500, "kaputt", "text/plain") << "KovraApplicationError"
                             << "HTTP request failed. Status: 500 Internal Server Error";
        // A redirect is not followed but reported as a failure.
        QTest::newRow("redirect") << FakeQuistor::Fault::status(302, "") << "KovraApplicationError"
                                  << "HTTP request failed. Status: 302 Found";
        // Here the answer itself cannot be parsed, which is reported as the same kind of error as
        // a bad status.
        QTest::newRow("invalid json") << FakeQuistor::Fault::invalid_json() << "KovraApplicationError"
                                      << "Die Antwort der Zeitnahmeanlage ist kein gültiges JSON";
    }

    void failures()
    {
        QFETCH(FakeQuistor::Fault, fault);
        QFETCH(QString, kind);
        QFETCH(QString, ending);
        m_fake->set_fault("/system/", "", fault);
        const auto [thrown, text] = failure_of([&] { client()->get_system_info(); });
        QCOMPARE(thrown, kind);
        // The text begins with the name of the operation as the user knows it, then gives the
        // cause on the next line.
        QVERIFY2(text.startsWith("Beim Versuch, die Funktion \"Systeminformationen abrufen\" auszuführen, ist "
                                 "folgender Fehler aufgetreten:\nHTTP request failed. "),
                 qPrintable(text));
        QVERIFY2(text.contains(ending), qPrintable(text));
    }

    void stalledDeviceTimesOut_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("action");
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("least_ms");
        QTest::addColumn<int>("most_ms");
        // A timer may fire up to a twentieth early; a loaded machine only makes a call take longer.
        // So the short wait must merely end before the long one could have, and the long one
        // within a few of its own lengths.
        constexpr int short_wait = QuistorWebservices::timeout_ms;
        constexpr int long_wait = QuistorWebservices::long_read_timeout_ms;
        QTest::newRow("system info") << "/system/" << "" << Call([](const QuistorWebservices &c) { return c.get_system_info(); })
                                     << short_wait * 9 / 10 << long_wait * 9 / 10;
        // This request has the long limit, so it must outlast nine tenths of it; the system
        // information must have given up by then.
        QTest::newRow("all events") << "/timing/results/" << "all_events"
                                    << Call([](const QuistorWebservices &c) { return c.timing_get_all_events(); })
                                    << long_wait * 9 / 10 << long_wait * 3;
    }

    void stalledDeviceTimesOut()
    {
        QFETCH(QString, path);
        QFETCH(QString, action);
        QFETCH(Call, call);
        QFETCH(int, least_ms);
        QFETCH(int, most_ms);
        m_fake->set_fault(path, action, FakeQuistor::Fault::stall());
        QElapsedTimer timer;
        timer.start();
        const auto [kind, text] = failure_of([&] { call(*client()); });
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(kind, QString("KovraConnectionError"));
        QVERIFY2(elapsed >= least_ms && elapsed <= most_ms, qPrintable(QString::number(elapsed)));
        const QString server = m_fake->host().mid(7);
        QVERIFY2(text.endsWith("Die Zeitnahmeanlage unter " + server + " hat nicht rechtzeitig geantwortet."),
                 qPrintable(text));
        // A call that timed out is not sent a second time.
        QCOMPARE(m_fake->journal().size(), 1);
    }

    void stoppedDeviceRefuses()
    {
        m_fake->stop();
        // The password request is used because its address contains the secret, which a message
        // quoting the address would reveal.
        const auto [kind, text] = failure_of([&] { client()->system_post_wlan_password(kPassword); });
        QCOMPARE(kind, QString("KovraConnectionError"));
        QVERIFY2(text.endsWith("Die Verbindung zu " + m_fake->host().mid(7) + " wurde abgelehnt."), qPrintable(text));
        QVERIFY(!text.contains(kPassword));
        // Even the path is missing from the message, which names nothing but the host.
        QVERIFY(!text.contains("wifi"));
        QVERIFY(m_fake->journal().isEmpty());
        QVERIFY(read_text(DataFolders::data_path() + "/kovra.log").contains("WARNING RESPONSE: ConnectionError\n"));
        // The configuration is left alone, so the fake has to come back at the same address. The
        // call then shows that an earlier refusal does not keep later ones from working.
        m_fake->start();
        QCOMPARE(client()->get_system_info().value("r").toMap().value("serial"), QVariant("0"));
    }

    void connectTimeoutNamesOnlyTheHost()
    {
        // A listening socket whose backlog is full never completes a further handshake.
        QTcpServer full;
        // Port 0 lets the system choose a free port.
        QVERIFY(full.listen(QHostAddress::LocalHost, 0));
        full.setMaxPendingConnections(0);
        full.pauseAccepting();
        // The sockets are kept until the test ends, because closing them would free places in the
        // backlog. 300 of them are meant to fill it.
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        for (int i = 0; i < 300; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QHostAddress::LocalHost, full.serverPort());
        }
        // Gives the waiting connections time to take their places before the client tries.
        QTest::qWait(200);
        m_config.set("Quistor", "host", QStringLiteral("http://127.0.0.1:%1").arg(full.serverPort()));
        const auto [kind, text] = failure_of([&] { client()->system_post_wlan_password(kPassword); });
        // How a full backlog behaves is up to the system. If the call succeeded or failed in
        // another way, the case did not come about and there is nothing to check.
        if (kind.isEmpty() || !text.contains("timed out"))
            QSKIP("The system completed the handshake anyway.");
        QCOMPARE(kind, QString("KovraConnectionError"));
        QVERIFY2(text.endsWith(QStringLiteral("Connection to 127.0.0.1:%1 timed out. Die Zeitnahmeanlage ist nicht erreichbar.")
                                   .arg(full.serverPort())),
                 qPrintable(text));
    }

    void passwordReachesNoLogNorErrorText()
    {
        // A failing call is the harder case, since the request is then written to both logs and an
        // error text is made as well.
        m_fake->set_fault("/system/wifi/", "", FakeQuistor::Fault::status(404, R"({"error": "unknown"})"));
        const auto [kind, text] = failure_of([&] { client()->system_post_wlan_password(kPassword); });
        QCOMPARE(kind, QString("KovraApplicationError"));
        QVERIFY(!text.contains(kPassword));
        // The device does get the real password; it is replaced by `***` only in what is logged.
        QCOMPARE(m_fake->journal().value(0).raw_query, "wifiPassword=" + kPassword.toLatin1());
        const QString calls = read_text(DataFolders::data_path() + "/webservice_calls.log");
        QVERIFY(calls.contains(" REQUEST: POST " + m_fake->host() + "/system/wifi/?wifiPassword=***\n"));
        QVERIFY(read_text(DataFolders::data_path() + "/kovra.log")
                    .contains("after request POST " + m_fake->host() + "/system/wifi/?wifiPassword=*** status code: 404"));
        // The same call without the fault takes the path of a success, whose log lines are covered
        // by the search in `cleanupTestCase`.
        m_fake->clear_faults();
        client()->system_post_wlan_password(kPassword);
        QCOMPARE(m_fake->wifi_password(), kPassword);
    }

    void successIsLogged()
    {
        client()->timing_post_queue_pending_add("12", 0);
        const QString calls = read_text(DataFolders::data_path() + "/webservice_calls.log");
        const QString request = m_fake->host() + "/timing/?action=queue_pending_name&name=12&index=0";
        QVERIFY(calls.contains(" REQUEST: POST " + request + "\n"));
        // The seconds have two digits and six decimals, which may be missing: `00.012345s` fits,
        // and so does `00s`.
        QVERIFY(calls.contains(QRegularExpression(" RESPONSE: Status 200 OK , response time: \\d\\d(\\.\\d{6})?s\n")));
        QVERIFY(read_text(DataFolders::data_path() + "/kovra.log").contains("after request POST " + request + " status code: 200"));
    }

    void changedHostIsUsedNext()
    {
        FakeQuistor other;
        // The client is kept across the change on purpose: it has to look up the host for each
        // call rather than remember the first one.
        const auto c = client();
        c->get_system_info();
        m_config.set("Quistor", "host", other.host());
        c->get_system_info();
        QCOMPARE(m_fake->journal().size(), 1);
        QCOMPARE(other.journal().size(), 1);
    }

    void devicePoolKeepsTheOrder()
    {
        // Holds back the answer to the first request, so that a second one sent in parallel would
        // reach the device clearly before it.
        m_fake->set_fault("/timing/", "queue_pending_name", FakeQuistor::Fault::delay(300));
        // Both workers share the client, which lives until the last of them has let go of it.
        std::shared_ptr<const QuistorWebservices> shared = client();
        auto pool = create_device_pool();
        QStringList answered;
        pool->start(new Worker("timing_post_queue_pending_add", [shared] {
            return QVariant(shared->timing_post_queue_pending_add("12", 0));
        }));
        pool->start(new Worker("timing_get_queue_pending_and_status", [shared] {
            return QVariant(shared->timing_get_queue_pending_and_status());
        }));
        QVERIFY(pool->waitForDone(5000));
        const QList<FakeQuistor::JournalEntry> journal = m_fake->journal();
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal.at(0).raw_query, QByteArray("action=queue_pending_name&name=12&index=0"));
        QCOMPARE(journal.at(1).raw_query, QByteArray("action=get_name_queue_and_running_times"));
        // The second request arrives at least the length of the delay after the first, so it was
        // sent only once the first had been answered. The order in the journal alone could have
        // come about by chance.
        QVERIFY(journal.at(0).time.msecsTo(journal.at(1).time) >= 300);
    }

    // What later tests of the device page rely on: the fake acts on the commands.
    void fakeActsOnTheCommands()
    {
        // Each impulse a second after the one before, so that no two stamps are equal.
        auto device_time = std::make_shared<QDateTime>(at(10, 0, 0, 0, 3600));
        // The assignment moves the stored time on and returns it, so the first reading is 10:00:01
        // and the next 10:00:02.
        m_fake->set_clock([device_time] { return *device_time = device_time->addSecs(1); });
        const auto c = client();
        QWebSocket listener;
        QStringList frames;
        connect(&listener, &QWebSocket::textMessageReceived, this, [&](const QString &text) { frames << text; });
        listener.open(QUrl(m_fake->websocket_url()));
        // The listener must be connected before the first impulse, or the count of frames further
        // down would fall short.
        QTRY_COMPARE(m_fake->websocket_client_count(), 1);

        QVariantList times = c->timing_get_queue_pending_and_status().value("r").toMap().value("times").toList();
        QCOMPARE(times.size(), 1);
        // With nobody on course the list is not empty but holds one entry with the index 65535.
        QCOMPARE(times.first().toMap().value("index"), QVariant("65535"));

        c->timing_post_queue_pending_add("12", 0);
        c->timing_post_queue_pending_add("13", 1);
        // A start takes the first name from the queue and the next free index, so 12 leaves before
        // 13 and both are gone from the queue afterwards.
        const FakeQuistor::Event start12 = m_fake->trigger_start();
        const FakeQuistor::Event start13 = m_fake->trigger_start();
        QCOMPARE(start12.n, QString("12"));
        QCOMPARE(start13.i, QString::number(start12.i.toInt() + 1));
        const QVariantMap status = c->timing_get_queue_pending_and_status().value("r").toMap();
        QVERIFY(status.value("queue").toList().isEmpty());
        QCOMPARE(status.value("times").toList().size(), 2);
        const FakeQuistor::Event finish12 = m_fake->trigger_finish();
        const FakeQuistor::Event finish13 = m_fake->trigger_finish();
        // A finish belongs to the runner who has been on course longest, here 12.
        QCOMPARE(finish12.i, start12.i);

        // An event is named by its stamp and its seconds together. The swap exchanges the runners
        // of the two finishes, not their places in the list.
        c->timing_post_swap_events(finish12.m.toLongLong(), finish12.tv_sec, finish13.m.toLongLong(), finish13.tv_sec);
        const QVariantList events = c->timing_get_all_events().value("r").toMap().value("events").toList();
        QCOMPARE(events.size(), 4);
        // The events are two starts and two finishes. The third one, the earlier finish, was 12's
        // and now carries index and name of 13.
        QCOMPARE(events.at(2).toMap().value("i"), QVariant(start13.i));
        QCOMPARE(events.at(2).toMap().value("n"), QVariant("13"));
        const QVariantList neighbours = c->timing_get_neighbors(start12.i.toInt(), 1).value("r").toMap().value("events").toList();
        QCOMPARE(neighbours.size(), 4);
        QVERIFY(neighbours.first().toMap().contains("tv_sec"));

        // One frame for each of the four impulses; this is awaited first, so that the frames sent
        // again can be told apart.
        QTRY_COMPARE(frames.size(), 4);
        c->timing_post_resend_events();
        QTRY_COMPARE(frames.size(), 6);
        const QList<FakeQuistor::Event> stored = m_fake->events();
        // The resent frames are the last two events as they are stored now, after the swap.
        QCOMPARE(frames.mid(4), QStringList({FakeQuistor::timestamp_frame(stored.at(2)),
                                             FakeQuistor::timestamp_frame(stored.at(3))}));

        c->system_post_set_stations(StationFlags::INTERIM_2);
        QVariantMap info = c->get_system_info().value("r").toMap();
        // A chosen station appears with its serial, 4 for the second interim station, and one that
        // was not chosen has no entry.
        QCOMPARE(info.value("interim_2"), QVariant("4"));
        QVERIFY(!info.contains("interim_1"));
        c->system_post_set_loudspeaker(0);
        c->timing_post_set_window("end", "90");
        info = c->get_system_info().value("r").toMap();
        QCOMPARE(info.value("loudspeaker"), QVariant("off"));
        // Station and boundary are part of the key, so the end of the window is kept apart from
        // its beginning.
        QCOMPARE(info.value("timeWindow_128_end"), QVariant("90"));
    }
};

KOVRA_TEST_MAIN(TestQuistorWebservices)
#include "tst_quistor.moc"
