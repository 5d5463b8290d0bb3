/*
 * Runs the fake_quistor program as a child process and works it from both ends: commands go in on
 * its standard input, and their effects are read back over its HTTP API and a websocket. The
 * settings it prints at startup supply the addresses for both clients. The steps form one sequence
 * and depend on their order, because the frame list, the queue and the link state carry over from
 * one to the next.
 */
#include "core/config.h"
#include "timing/quistor.h"

#include "support/testmain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWebSocket>

class TestFakeQuistorProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printsItsSettingsAndFollowsCommands()
    {
        QProcess program;
        // Ports chosen by the system, so that the test never meets another fake.
        program.start(QCoreApplication::applicationDirPath() + "/fake_quistor", {"0", "0"});
        QVERIFY(program.waitForStarted());
        QString printed;
        // Each retry appends only the output that is new since the last read. The help text is
        // printed after the settings, so once it shows up they are all there.
        QTRY_VERIFY((printed += QString::fromUtf8(program.readAllStandardOutput())).contains("Befehle: "));
        const QRegularExpressionMatch host = QRegularExpression("\nhost = (http://127\\.0\\.0\\.1:\\d+)\n").match(printed);
        const QRegularExpressionMatch websocket =
            QRegularExpression("\nwebsocket_url = (ws://127\\.0\\.0\\.1:(\\d+)/ws)\n").match(printed);
        QVERIFY2(host.hasMatch() && websocket.hasMatch(), qPrintable(printed));
        QVERIFY(printed.startsWith("Fake-Quistor läuft. Für \"kovra.ini.local\" im Datenordner:\n[Quistor]\n"));
        QVERIFY(printed.contains("\nsimulator_address = 127.0.0.1:" + websocket.captured(2) + "\n"));

        KovraConfig config;
        config.set("Quistor", "host", host.captured(1));
        const QuistorWebservices device(config);
        QWebSocket listener;
        QStringList frames;
        connect(&listener, &QWebSocket::textMessageReceived, this, [&](const QString &text) { frames << text; });
        listener.open(QUrl(websocket.captured(1)));
        // A frame sent before the listener is connected would not reach it, so no command is
        // written until then.
        QTRY_COMPARE(listener.state(), QAbstractSocket::ConnectedState);

        program.write("queue 12\nbattery 9\nstart\n");
        QTRY_COMPARE(frames.size(), 1);
        QVERIFY(frames.first().contains(R"("n":"12")"));
        // Commands run in the order typed, so the frame from "start" shows that "queue" and
        // "battery" are done and one query each is enough.
        const QVariantMap status = device.timing_get_queue_pending_and_status().value("r").toMap();
        QCOMPARE(status.value("times").toList().value(0).toMap().value("name"), QVariant("12"));
        QCOMPARE(device.get_system_info().value("r").toMap().value("battery_level"), QVariant("9"));

        // As the local simulator: a "STOP" frame finishes the runner.
        listener.sendTextMessage("STOP");
        QTRY_COMPARE(frames.size(), 2);
        QVERIFY(frames.last().contains(R"("c":"128")"));

        // Swallowing, the link stays open and answers nothing: no pong, no frame, until it ends.
        int pongs = 0;
        connect(&listener, &QWebSocket::pong, this, [&pongs] { ++pongs; });
        program.write("swallow\nqueue 13\nstart\n");
        // No frame can tell that these commands have run, so the HTTP status is polled instead.
        QTRY_COMPARE(device.timing_get_queue_pending_and_status().value("r").toMap().value("times").toList().value(0).toMap().value("name"),
                     QVariant("13"));
        listener.ping();
        QTest::qWait(500);
        QCOMPARE(pongs, 0);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(listener.state(), QAbstractSocket::ConnectedState);
        // What was sent meanwhile is lost; the link answers again.
        program.write("swallow off\n");
        // "swallow off" prints nothing to wait for, and a ping that overtook it would be lost.
        QTest::qWait(300);
        listener.ping();
        QTRY_COMPARE(pongs, 1);
        // After a reset the device counts its timing index from 1 again.
        program.write("reset\nqueue 14\nstart\n");
        // Three, not four: the start of 13 was swallowed.
        QTRY_COMPARE(frames.size(), 3);
        QVERIFY2(frames.last().contains(R"("i":"1")"), qPrintable(frames.last()));

        program.write("quit\n");
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitCode(), 0);
    }
};

KOVRA_TEST_MAIN(TestFakeQuistorProgram)
#include "tst_fake_quistor.moc"
