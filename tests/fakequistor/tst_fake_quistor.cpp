#include "core/config.h"
#include "timing/quistor.h"

#include "support/testmain.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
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
        QTRY_COMPARE(listener.state(), QAbstractSocket::ConnectedState);

        program.write("queue 12\nbattery 9\nstart\n");
        QTRY_COMPARE(frames.size(), 1);
        QVERIFY(frames.first().contains(R"("n":"12")"));
        const QVariantMap status = device.timing_get_queue_pending_and_status().value("r").toMap();
        QCOMPARE(status.value("times").toList().value(0).toMap().value("name"), QVariant("12"));
        QCOMPARE(device.get_system_info().value("r").toMap().value("battery_level"), QVariant("9"));

        // As the local simulator: a "STOP" frame finishes the runner.
        listener.sendTextMessage("STOP");
        QTRY_COMPARE(frames.size(), 2);
        QVERIFY(frames.last().contains(R"("c":"128")"));

        program.write("quit\n");
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitCode(), 0);
    }
};

KOVRA_TEST_MAIN(TestFakeQuistorProgram)
#include "tst_fake_quistor.moc"
