/*
 * Drives the websocket client against a fake device on the local machine and checks how it
 * connects, pings, logs, hands frames on and reopens a dead link. A received frame is written to
 * the log files and queued, then handed on through message_received, where the receiver set up in
 * init stores it with the intake in ereignis_log. Client and intake read their time from m_now, so
 * the tests move the clock by hand while the sockets run in real time. Results that need the event
 * loop are awaited with the QTRY macros.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "core/logs.h"
#include "database/database.h"
#include "timing/intake.h"
#include "timing/websockets.h"

#include "support/fakequistor.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>

#include <memory>

#include <time.h>

namespace {

// A file that cannot be opened gives an empty string, so a check that expects a line in it fails.
QString read_text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Processor time of the calling thread in microseconds: 1 s and 2500000 ns give 1002500. Time
// spent asleep or waiting for a processor is not counted, unlike with a wall clock.
qint64 thread_cpu_us()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Reads the whole file again at each call, which lets QTRY_VERIFY poll for a line that arrives
// later.
QString main_log()
{
    return read_text(DataFolders::data_path() + "/kovra.log");
}

// Rows come in the order they were stored. With one column each row is a plain value, with several
// it is a list of its own. A failed query looks the same as an empty table.
QVariantList ereignis_log(const QString &columns)
{
    return KovraDatabase::select("SELECT " + columns + " FROM ereignis_log ORDER BY id").value_or(QVariantList());
}

// Builds a timestamp frame as the device sends it, with the numbers as strings. Without a name the
// key "n" is missing altogether, which is a different case from an empty name. The time has four
// decimals on purpose, one more than is stored.
QString timestamp(int m, bool with_name = true)
{
    QJsonObject data{{"c", "128"}, {"i", "17"}, {"m", QString::number(m)}, {"t", "10:11:12.3456"}, {"d", "2025-01-27"}};
    if (with_name)
        data.insert("n", "7");
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"type", "timestamp"}, {"data", data}}).toJson(QJsonDocument::Compact));
}

} // namespace

class TestKovraWebsockets : public QObject
{
    Q_OBJECT

    KovraConfig m_config;
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<FakeQuistor> m_fake;
    // The clock of client and intake, moved on with addSecs. It is not set back between tests, so
    // compare with values read from it and not with a fixed time.
    QDateTime m_now = QDateTime(QDate(2025, 1, 27), QTime(10, 0), Qt::UTC);
    std::unique_ptr<KovraWebsockets> m_client;
    std::unique_ptr<EventIntake> m_intake;
    // The text of each frame that was handed on, in order, whether or not it could be parsed.
    QStringList m_handed_on;

    // The first heartbeat opens the socket. Both ends are awaited because the client may report
    // the connection before the fake has counted it, and a frame sent in between could get lost.
    void connect_client()
    {
        m_client->quistor_websocket_do_ping();
        QTRY_COMPARE(m_client->websocket_client->state(), QAbstractSocket::ConnectedState);
        QTRY_COMPARE(m_fake->websocket_client_count(), 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The folder has to exist before the logs are opened in it. The log files are shared by
        // the tests of this class, so a test may find lines of an earlier one.
        DataFolders::create();
        KovraLogs::setup(DataFolders::data_path(), {false, {}});
    }

    void cleanupTestCase() { KovraLogs::shutdown(); }

    void init()
    {
        // In memory where the system offers it: these tests measure the handling of the frames,
        // not the flush latency of a shared disk.
        m_db = std::make_unique<TestDb>(true, QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QString());
        m_db->open_default_connection();
        m_fake = std::make_unique<FakeQuistor>();
        // The addresses point to the fake before the client is built. Some tests change the URL
        // later and rely on the client using the new one when it next opens.
        m_config.set("Quistor", "websocket_url", m_fake->websocket_url());
        m_config.set("Quistor", "simulator_address", m_fake->simulator_address());
        m_client = std::make_unique<KovraWebsockets>(m_config, [this] { return m_now; });
        m_intake = std::make_unique<EventIntake>([this] { return m_now; });
        m_handed_on.clear();
        // As the window does: the intake stores each impulse that is handed on.
        connect(m_client.get(), &KovraWebsockets::message_received, this, [this](const QString &m) {
            // Recorded before parsing, so that frames which are no impulse are counted too.
            m_handed_on << m;
            if (const std::optional<Impulse> impulse = EventIntake::parse(m))
                m_intake->take(*impulse, Heat{});
        });
    }

    void cleanup()
    {
        // Torn down against the flow of the data: the client goes first, so that it cannot hand a
        // frame to an intake or a database that is already gone.
        m_client.reset();
        m_intake.reset();
        m_fake.reset();
        m_db.reset();
    }

    void agesFollowTheInjectedClock()
    {
        // With no ping, pong or frame so far, the age is huge instead of 0, so a new client does
        // not pass for one that was just active.
        QVERIFY(m_client->get_last_activity_seconds(true) > 1e9);
        // The first heartbeat only opens the socket; once it is connected, the next one pings.
        connect_client();
        QVERIFY(!m_client->quistor_last_ping.has_value());
        m_client->quistor_websocket_do_ping();
        QVERIFY(m_client->quistor_last_ping.has_value());
        QTRY_VERIFY(m_client->quistor_last_pong.has_value());
        // Copied, because the member is overwritten by the next ping and the old value is compared
        // below.
        const double ping = *m_client->quistor_last_ping;
        QCOMPARE(ping, m_now.toMSecsSinceEpoch() / 1000.0);

        // Without pong or frame, a ping 2 s ago still keeps the next heartbeat from pinging.
        m_client->quistor_last_pong.reset();
        m_now = m_now.addSecs(2);
        // With true the client's own ping counts as activity, 2 s ago. Without it only what the
        // device sent counts, and the pong was just cleared.
        QCOMPARE(m_client->get_last_activity_seconds(true), 2.0);
        QVERIFY(m_client->get_last_activity_seconds() > 1e9);
        m_client->quistor_websocket_do_ping();
        QCOMPARE(*m_client->quistor_last_ping, ping);
        // 2 s and 4 s make 6 s since the last ping, enough for the heartbeat to ping again, so the
        // stamp moves to ping + 6.
        m_now = m_now.addSecs(4);
        m_client->quistor_websocket_do_ping();
        QCOMPARE(*m_client->quistor_last_ping, ping + 6);
        QTRY_VERIFY(m_client->quistor_last_pong.has_value());
        QCOMPARE(m_client->get_last_activity_seconds(), 0.0);
    }

    void anOversizedFrameIsLoggedCut()
    {
        connect_client();
        // 49 characters come before the name and 3 after it, which makes a frame of 70052
        // characters.
        const QString frame = "{\"type\": \"timestamp\", \"data\": {\"c\": \"128\", \"n\": \"" + QString(70000, 'x') + "\"}}";
        m_fake->send_frames({frame});
        QTRY_COMPARE(m_handed_on.size(), 1);
        // The cut concerns the log only; the receiver gets the full frame. It has no stamp, time
        // or date, so nothing of it may reach the table.
        QCOMPARE(m_handed_on.first().size(), frame.size());
        QVERIFY(ereignis_log("id").isEmpty());
        const QString events = read_text(DataFolders::data_path() + "/websocket_events.log");
        QVERIFY(events.contains(frame.left(1000) + QStringLiteral(" … (gekürzt, %1 Zeichen)\n").arg(frame.size())));
        // The 1001st character must not be in the log, which pins the cut to exactly 1000.
        QVERIFY(!events.contains(frame.left(1001)));
    }

    void framesAreLoggedStoredAndHandedOn()
    {
        connect_client();
        // Four kinds of frames: two that are not JSON, a timestamp without a name, and JSON of
        // another type. All four are handed on, but only the timestamp is stored.
        m_fake->send_frames({"abc", "kein json", timestamp(4151234, false), R"({"type": "status", "data": {}})"});
        QTRY_COMPARE(m_handed_on.size(), 4);
        QCOMPARE(m_handed_on.first(), QString("abc"));
        QCOMPARE(*m_client->quistor_last_websocket_received, m_now.toMSecsSinceEpoch() / 1000.0);
        // The strings become numbers and the missing name becomes empty text. The fourth decimal
        // is cut off, not rounded: 12.3456 is stored as 12.345.
        QCOMPARE(ereignis_log("geraete_zeitstempel, station, geraete_index, geraete_name, geraete_zeit"),
                 QVariantList({QVariantList{4151234, 128, 17, "", "2025-01-27 10:11:12.345"}}));
        const QString events = read_text(DataFolders::data_path() + "/websocket_events.log");
        QVERIFY(events.contains(" abc\n"));
        QVERIFY(events.contains(" " + timestamp(4151234, false) + "\n"));
        const QString log = main_log();
        QVERIFY(log.contains("INFO websocket message received: abc\n"));
        // "kein json" earns a warning, while "abc", which is no JSON either, must pass without
        // one.
        QVERIFY(log.contains("WARNING Nachricht der Anlage nicht ausgewertet, sie ist keine Gerätenachricht: kein json\n"));
        QVERIFY(!log.contains("Gerätenachricht: abc\n"));
    }

    void burstIsHandledInOrderWithoutFreezing()
    {
        connect_client();
        // The window's own work for an impulse (its commit, the tables that follow) takes the GUI
        // thread's processor for a while: 1000 frames handled in one go would hold it a third of a
        // second.
        connect(m_client.get(), &KovraWebsockets::message_received, this, [] {
            // Burns 300 µs of this thread's processor time for each frame. A sleep would not do,
            // because it uses no processor time and the measurement below would miss it.
            const qint64 until = thread_cpu_us() + 300;
            while (thread_cpu_us() < until) {
            }
        });
        // Per gap between two ticks of a 5 ms timer, the processor time the GUI thread spent in it:
        // the event loop held by the handling. The wall-clock gap also holds the time a loaded
        // machine leaves the thread waiting for a processor, which the slices of the handling
        // cannot shorten.
        qint64 last_tick = thread_cpu_us();
        qint64 longest_busy_us = 0;
        QElapsedTimer since_tick;
        qint64 longest_wait = 0;
        QTimer ticker;
        // If the handling holds the event loop, the tick comes late and the processor time since
        // the last one is large. The longest such gap is kept.
        connect(&ticker, &QTimer::timeout, this, [&] {
            const qint64 now = thread_cpu_us();
            longest_busy_us = std::max(longest_busy_us, now - last_tick);
            last_tick = now;
            longest_wait = std::max(longest_wait, since_tick.restart());
        });
        ticker.start(5);
        // Has to run before the first tick, since restart needs a started timer. Ticks arrive only
        // once the event loop turns, in the wait below.
        since_tick.start();
        QStringList frames;
        for (int i = 0; i < 1000; ++i)
            frames << timestamp(1000000 + i);
        m_fake->send_frames(frames);
        QTRY_COMPARE_WITH_TIMEOUT(m_handed_on.size(), 1000, 30000);
        ticker.stop();
        // Compares the whole list, so a lost, doubled or swapped frame fails here, and the stored
        // stamps are checked in the same way.
        QCOMPARE(m_handed_on, frames);
        QVariantList expected;
        for (int i = 0; i < 1000; ++i)
            expected << 1000000 + i;
        QCOMPARE(ereignis_log("geraete_zeitstempel"), expected);
        const QString figures =
            QStringLiteral("busy %1 ms, wall %2 ms").arg(longest_busy_us / 1000).arg(longest_wait);
        qInfo().noquote() << "longest gap of the GUI thread's timer during the burst: " + figures;
        // A slice ends after 10 ms of the clock, so it never holds more processor time than that,
        // however loaded the machine; the socket's own reading of a large chunk comes on top.
        QVERIFY2(longest_busy_us <= 100000, qPrintable(figures));
    }

    void aSlowReceiverGetsTheEventLoopBackBetweenFrames()
    {
        // Each frame keeps its receiver busier than a slice lasts (as a finish's own commit on a
        // slow disk does): the event loop must run before the next frame is handed on.
        bool loop_ran = true;
        int handed_on_without_loop = 0;
        // Each frame clears the flag and posts a call that sets it again, which can run only when
        // the event loop turns. If the next frame finds the flag still cleared, it came without a
        // turn in between and is counted. The flag starts as true so that the first frame does not
        // count.
        connect(m_client.get(), &KovraWebsockets::message_received, this, [&] {
            handed_on_without_loop += loop_ran ? 0 : 1;
            loop_ran = false;
            QMetaObject::invokeMethod(this, [&] { loop_ran = true; }, Qt::QueuedConnection);
            QThread::msleep(20);
        });
        QStringList frames;
        for (int i = 0; i < 4; ++i) {
            frames << timestamp(3000000 + i);
            // Given straight to the client, without a connection, so that all four frames are
            // waiting before the event loop runs.
            m_client->quistor_websocket_message_received(frames.last());
        }
        QTRY_COMPARE(m_handed_on.size(), 4);
        QCOMPARE(m_handed_on, frames);
        QCOMPARE(handed_on_without_loop, 0);
        QCOMPARE(ereignis_log("id").size(), 4);
    }

    void closeHandlesWhatWaits()
    {
        for (int i = 0; i < 50; ++i)
            m_client->quistor_websocket_message_received(timestamp(2000000 + i));
        // The frames are only queued on arrival. Nothing has turned the event loop yet, so none is
        // stored.
        QVERIFY(ereignis_log("id").isEmpty());
        // Close has to work off the queue itself before it returns, as no event loop runs between
        // this call and the checks. Otherwise impulses still waiting at closing time would be
        // lost.
        m_client->quistor_websocket_close();
        QCOMPARE(ereignis_log("id").size(), 50);
        QCOMPARE(m_handed_on.size(), 50);
    }

    void anOpenUnderWayIsLeftAloneForTenSeconds()
    {
        // Accepts connections but never answers the handshake.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            // One signal can stand for several waiting connections, so all of them are taken.
            // Keeping the sockets open without an answer leaves the client in the middle of its
            // handshake.
            while (QTcpSocket *socket = silent.nextPendingConnection()) {
                ++connections;
                held << socket;
            }
        });
        m_config.set("Quistor", "websocket_url", QStringLiteral("ws://127.0.0.1:%1/ws").arg(silent.serverPort()));
        m_client->quistor_websocket_do_ping();
        QTRY_COMPARE(connections, 1);
        // The TCP connection stands, but to the websocket it is still an open under way, because
        // the handshake has no answer.
        QCOMPARE(m_client->websocket_client->state(), QAbstractSocket::ConnectingState);

        // Close leaves an open that is under way alone as well.
        m_client->quistor_websocket_close();
        QCOMPARE(m_client->websocket_client->state(), QAbstractSocket::ConnectingState);

        m_now = m_now.addSecs(6);
        m_client->quistor_websocket_do_ping();
        // Gives a wrong second connection time to show up before the count is checked.
        QTest::qWait(100);
        QCOMPARE(connections, 1);
        // 6 s and 5 s make 11 s since the open began, past the ten seconds, so the heartbeat gives
        // it up and starts a new one.
        m_now = m_now.addSecs(5);
        m_client->quistor_websocket_do_ping();
        QTRY_COMPARE(connections, 2);
    }

    void aSilentLinkIsReopenedOnlyWhenItsPingsGoUnanswered_data()
    {
        // The two rows take the same steps in time and differ only in whether the fake still
        // answers after the connection was made.
        QTest::addColumn<bool>("swallowing");
        QTest::newRow("a link that answers is kept") << false;
        QTest::newRow("a link that swallows everything is reopened") << true;
    }

    void aSilentLinkIsReopenedOnlyWhenItsPingsGoUnanswered()
    {
        QFETCH(bool, swallowing);
        QSignalSpy notices(m_client.get(), &KovraWebsockets::link_notice);
        connect_client();
        // Set only once the link stands, so that what goes silent is a working connection.
        m_fake->swallow_websocket(swallowing);
        // The heartbeat pings every 6 s of silence; each pong counts as an answer.
        for (int second = 6; second <= 12; second += 6) {
            m_now = m_now.addSecs(6);
            m_client->quistor_websocket_do_ping();
            // The pong must be at least as new as the ping, because an older pong stays set and
            // would pass a mere check for a value.
            if (!swallowing)
                QTRY_VERIFY(m_client->quistor_last_pong.has_value() && *m_client->quistor_last_pong >= *m_client->quistor_last_ping);
        }
        QTest::qWait(100);
        // After 12 s and two heartbeats the link is kept in both rows, even when nothing was
        // answered.
        QCOMPARE(m_client->websocket_client->state(), QAbstractSocket::ConnectedState);
        // The third step makes 18 s of silence, the number the notice has to give. Only now may
        // the silent link be dropped.
        m_now = m_now.addSecs(6);
        m_client->quistor_websocket_do_ping();
        if (!swallowing) {
            QTRY_VERIFY(*m_client->quistor_last_pong >= *m_client->quistor_last_ping);
            QCOMPARE(m_client->websocket_client->state(), QAbstractSocket::ConnectedState);
            QVERIFY(notices.isEmpty());
            return;
        }
        const QString line = "Die Anlage antwortet seit 18.0 s weder mit Nachrichten noch auf Pings; die Verbindung wird "
                             "neu aufgebaut.";
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toString(), line);
        QVERIFY(main_log().contains("WARNING websocket: " + line));
        // The new connection is under way at once.
        QVERIFY(m_client->websocket_client->state() != QAbstractSocket::ConnectedState);
        // The fake answers again, so that the new handshake can complete.
        m_fake->swallow_websocket(false);
        QTRY_COMPARE(m_client->websocket_client->state(), QAbstractSocket::ConnectedState);
    }

    void aFrameMarkedCompressedClosesTheLinkWithItsReasonTold()
    {
        // A server that completes the handshake and then sends a text frame with RSV1 set.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            held << socket;
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                const QByteArray request = socket->readAll();
                // 19 is the length of "Sec-WebSocket-Key: ", and the key ends at the carriage
                // return. The client checks the answer derived from it and would refuse the
                // handshake if it did not match.
                const QByteArray key = request.mid(request.indexOf("Sec-WebSocket-Key: ") + 19).split('\r').first();
                const QByteArray accept =
                    QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
                socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
                // 0xC1 is the final-frame bit 0x80, RSV1 0x40 and the text opcode 0x01 together;
                // 0x03 is the payload length. The literal is split because "\x03abc" would read a,
                // b and c as further hex digits.
                socket->write(QByteArray("\xC1\x03" "abc", 5));
            });
        });
        m_config.set("Quistor", "websocket_url", QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.serverPort()));
        QSignalSpy notices(m_client.get(), &KovraWebsockets::link_notice);
        m_client->quistor_websocket_do_ping();
        QTRY_COMPARE(notices.size(), 1);
        const QString line = notices.first().first().toString();
        // Only the start is compared, since the reason after the code is worded elsewhere. The
        // payload of the bad frame must not be handed on.
        QVERIFY2(line.startsWith("Die Verbindung zur Anlage wurde geschlossen (Code 1002: "), qPrintable(line));
        QVERIFY(main_log().contains("websocket closed: code 1002"));
        QVERIFY(m_handed_on.isEmpty());
    }

    void refusedAndDroppedConnectionsAreLogged()
    {
        m_fake->refuse_websocket_clients(true);
        // Earlier tests may have left such lines in the shared log, so the test looks for an
        // increase and not for the line itself.
        const qsizetype before = main_log().count("WARNING websocket error code: ");
        m_client->quistor_websocket_do_ping();
        QTRY_VERIFY(main_log().count("WARNING websocket error code: ") > before);
        QTRY_COMPARE(m_client->websocket_client->state(), QAbstractSocket::UnconnectedState);

        const qsizetype refused = main_log().count("WARNING websocket error code: ");
        m_fake->refuse_websocket_clients(false);
        // Moves past the ten seconds for which an open is left alone, so that the next heartbeat
        // may try again.
        m_now = m_now.addSecs(11);
        connect_client();
        m_fake->drop_websocket_clients();
        QTRY_COMPARE(m_client->websocket_client->state(), QAbstractSocket::UnconnectedState);
        // Measured from the new count, so the dropped connection has to add a line of its own to
        // those of the refusal.
        QTRY_VERIFY(main_log().count("WARNING websocket error code: ") > refused);
        m_now = m_now.addSecs(6);
        connect_client();
    }

    void developerTriggerOnlyReachesTheSimulator()
    {
        connect_client();
        m_client->quistor_websocket_mock_trigger_event("START");
        QTRY_COMPARE(m_fake->received_frames(), QStringList{"START"});
        // The fake answers START with an impulse of station 1, which takes the normal way through
        // the client into the table.
        QTRY_COMPARE(ereignis_log("station"), QVariantList({1}));

        // An unknown type is logged as an error. The last check of this test shows that it was
        // never sent.
        m_client->quistor_websocket_mock_trigger_event("FINISH");
        QVERIFY(main_log().contains("ERROR illegal event type requested (allowed: START, STOP)\n"));

        // Pointed at the real device: nothing is sent, nothing opened.
        m_client->quistor_websocket_close();
        QTRY_COMPARE(m_client->websocket_client->state(), QAbstractSocket::UnconnectedState);
        // The URL no longer matches the simulator's address, and that alone has to stop the
        // trigger.
        m_config.set("Quistor", "websocket_url", "ws://192.168.4.1/ws");
        m_client->quistor_websocket_mock_trigger_event("STOP");
        QCOMPARE(m_client->websocket_client->state(), QAbstractSocket::UnconnectedState);
        // A frame sent by mistake would need a moment to arrive; without the wait the check could
        // pass too early.
        QTest::qWait(100);
        QCOMPARE(m_fake->received_frames(), QStringList{"START"});
    }
};

KOVRA_TEST_MAIN(TestKovraWebsockets)
#include "tst_websockets.moc"
