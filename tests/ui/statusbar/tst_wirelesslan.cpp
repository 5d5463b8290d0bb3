/*
 * Feeds fixed tool output to WirelessLan::parse, and runs whole probes through the production
 * CommandRunner to see what reaches the callback and the log. The probes that start a tool find a
 * shell script through a changed PATH, which belongs to the whole process and has to be put back
 * afterwards. Results arrive through a callback, so these cases wait for a name that is no longer
 * empty. One WlanProbeLog handed to successive probes decides whether a failure is new enough to
 * be logged.
 */
#include "ui/wirelesslan.h"

#include "support/testmain.h"

#include "core/command_runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

// The network names read from the platforms' tools.
class TestWirelessLan : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<int>("system");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("name");
        const int windows = int(WirelessLan::System::Windows);
        const int linux = int(WirelessLan::System::Linux);
        const int macos = int(WirelessLan::System::MacOs);
        // Byte 0x82 is é in the OEM code pages 437 and 850 and is not valid UTF-8 here, so a UTF-8
        // decoder would fail this row.
        QTest::newRow("windows foreign network")
            << windows
            << QByteArray("    Name                   : WLAN\r\n    SSID                   : Caf\x82 Alpen\r\n"
                          "    BSSID                  : aa:bb:cc:dd:ee:ff\r\n")
            << "Café Alpen, aa:bb:cc:dd:ee:ff";
        // The output has a BSSID here too, yet only the SSID is expected, unlike the foreign
        // network above.
        QTest::newRow("windows device network first")
            << windows << QByteArray("    SSID                   : Quistor-Master-01\r\n    BSSID                  : 11:22\r\n")
            << "Quistor-Master-01";
        QTest::newRow("iwconfig") << linux
                                  << QByteArray("lo        no wireless extensions.\n\n"
                                                "wlan0     IEEE 802.11  ESSID:\"Quistor-Ziel\"  \n"
                                                "          Mode:Managed  Frequency:2.412 GHz\n")
                                  << "Quistor-Ziel";
        // Without an association the value stands unquoted; it has to give an empty name, not
        // "off/any".
        QTest::newRow("iwconfig not associated")
            << linux << QByteArray("wlan0     IEEE 802.11  ESSID:off/any  \n") << "";
        // The BSSID comes first because its line does; the Windows row has both the other way
        // round.
        QTest::newRow("airport") << macos
                                 << QByteArray("     agrCtlRSSI: -50\n          BSSID: 1:2:3\n           SSID: Zuhause\n")
                                 << "1:2:3, Zuhause";
    }

    void parse()
    {
        QFETCH(int, system);
        QFETCH(QByteArray, output);
        QFETCH(QString, name);
        QCOMPARE(WirelessLan::parse(WirelessLan::System(system), output), name);
    }

    void other_systems_have_no_probe()
    {
        QVERIFY(WirelessLan::probe_program(WirelessLan::System::Other).isEmpty());
        QString name;
        QObject context;
        WlanProbeLog log;
        WirelessLan::get_current_ssid(*CommandRunner::production(), &context, log, [&name](const QString &found) { name = found; },
                                      WirelessLan::System::Other);
        // Compared without running the event loop, so the callback must have been called before
        // get_current_ssid() returned.
        QCOMPARE(name, QString("unknown"));
    }

    void a_hanging_tool_gives_unknown()
    {
        // A stand-in for the tool that never ends; the probe gives up after its time-out.
        const QString dir = QDir::tempPath() + "/kovra_wlan_probe";
        QDir().mkpath(dir);
        QFile tool(dir + "/iwconfig");
        QVERIFY(tool.open(QIODevice::WriteOnly));
        // With exec the sleep replaces the shell, so ending the tool's process leaves no sleeping
        // child behind.
        tool.write("#!/bin/sh\nexec sleep 30\n");
        tool.close();
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // The folder goes first to win over an installed iwconfig; the old PATH stays behind it
        // because the script needs sleep.
        qputenv("PATH", dir.toUtf8() + ':' + path);
        QString name;
        QObject context;
        WlanProbeLog log;
        QElapsedTimer timer;
        timer.start();
        WirelessLan::get_current_ssid(*CommandRunner::production(), &context, log, [&name](const QString &found) { name = found; },
                                      WirelessLan::System::Linux);
        // Still empty right after the call: the probe must not block its caller.
        QVERIFY(name.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(name, QString("unknown"), 10000);
        // A coarse timer may fire up to 5 % early.
        QVERIFY(timer.elapsed() >= WirelessLan::timeout_ms * 9 / 10);
        qputenv("PATH", path);
    }

    void a_lasting_failure_is_logged_once()
    {
        // The statusbar probes every 5 s; a machine without the tool must not fill the log.
        const QString dir = QDir::tempPath() + "/kovra_wlan_probe_log";
        // A script left by an aborted run would make the first probe succeed.
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        const QByteArray path = qgetenv("PATH");
        // PATH is replaced, not extended, so an installed iwconfig is out of reach. The script
        // below manages with the shell's own echo.
        qputenv("PATH", dir.toUtf8());
        s_probe_lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collect_probe_lines);
        WlanProbeLog log;
        QObject context;
        const auto probe = [&] {
            QString name;
            // The test's folder is the only place the tool is looked for.
            WirelessLan::get_current_ssid(*CommandRunner::production(), &context, log,
                                          [&name](const QString &found) { name = found; }, WirelessLan::System::Linux,
                                          {});
            // "no answer" keeps a callback that never came apart from a probe that answered
            // "unknown".
            return QTest::qWaitFor([&name] { return !name.isEmpty(); }, 10000) ? name : QString("no answer");
        };
        const QString missing = probe();
        probe();
        QFile tool(dir + "/iwconfig");
        tool.open(QIODevice::WriteOnly);
        tool.write("#!/bin/sh\necho 'wlan0     IEEE 802.11  ESSID:\"Quistor-Ziel\"'\n");
        tool.close();
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString found = probe();
        probe();
        tool.remove();
        probe();
        // Handler and PATH are restored before the comparisons, because a failing QCOMPARE returns
        // from the function at once.
        qInstallMessageHandler(previous);
        qputenv("PATH", path);
        QCOMPARE(missing, QString("unknown"));
        QCOMPARE(found, QString("Quistor-Ziel"));
        // Five probes give three lines: failed, failed again (silent), works, works again
        // (silent), failed.
        QCOMPARE(s_probe_lines, (QStringList{"WLAN probe failed: not started", "WLAN probe works again",
                                             "WLAN probe failed: not started"}));
    }

private:
    // Static because a Qt message handler is a plain function without an object to store into.
    static inline QStringList s_probe_lines;

    static void collect_probe_lines(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (text.startsWith("WLAN probe"))
            s_probe_lines << text;
    }
};

KOVRA_TEST_MAIN(TestWirelessLan)
#include "tst_wirelesslan.moc"
