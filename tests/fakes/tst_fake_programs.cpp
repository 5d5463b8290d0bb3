/*
 * Runs five helper programs as child processes and checks how their command lines answer. Each row
 * of the table names a program, its arguments, the exit status and the start of the expected
 * output. The test function starts that program in an empty temporary folder and compares status,
 * text and folder contents. Status 0 goes with help on standard output, status 2 with a refusal on
 * standard error.
 */
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The command lines of the fakes' own programs: help, and refusals that change nothing.
class TestFakePrograms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void command_line_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        // Ends in "Aufruf: " so that the program name can be appended: the refusal has to be
        // followed by the same usage line that --help begins with.
        const QString unknown = "Unbekannte Option \"--port\".\n\nAufruf: ";
        for (const QString program : {"fake_quistor", "fake_livetiming", "fake_punktelisten_server", "demo_database",
                                      "demo_settings"}) {
            const QString usage = "Aufruf: " + program;
            QTest::addRow("%s --help", qPrintable(program)) << program << QStringList{"--help"} << 0 << usage;
            QTest::addRow("%s -h", qPrintable(program)) << program << QStringList{"-h"} << 0 << usage;
            // The value 8080 follows the option, yet the message must name "--port", not the
            // value.
            QTest::addRow("%s unknown option", qPrintable(program))
                << program << QStringList{"--port", "8080"} << 2 << unknown + program;
        }
        QTest::newRow("fake_quistor one port") << "fake_quistor" << QStringList{"8080"} << 2
                                               << "Es werden keine oder zwei Ports erwartet.";
        QTest::newRow("fake_quistor port no number") << "fake_quistor" << QStringList{"acht", "0"} << 2
                                                     << "Ein Port ist eine Zahl von 0 bis 65535.";
        // 70000 is a number but lies above 65535, so it must get the same refusal as "acht".
        QTest::newRow("fake_quistor port too large") << "fake_quistor" << QStringList{"70000", "0"} << 2
                                                     << "Ein Port ist eine Zahl von 0 bis 65535.";
        QTest::newRow("fake_livetiming no folder") << "fake_livetiming" << QStringList{} << 2
                                                   << "Es werden ein Datenordner und höchstens ein Port erwartet.";
        QTest::newRow("fake_livetiming port no number") << "fake_livetiming" << QStringList{"daten", "x"} << 2
                                                        << "Der Port \"x\" ist keine Zahl von 1 bis 65535.";
        QTest::newRow("fake_punktelisten_server argument") << "fake_punktelisten_server" << QStringList{"daten"} << 2
                                                           << "Es werden keine Argumente erwartet.";
        QTest::newRow("demo_database no file") << "demo_database" << QStringList{} << 2
                                               << "Es wird genau eine Datenbankdatei erwartet.";
        QTest::newRow("demo_settings no key") << "demo_settings" << QStringList{"kovra.ini.local"} << 2
                                              << "Es werden eine Datei und mindestens ein Schlüssel erwartet.";
        // The argument has dots, but they stand in the value after the equals sign. The key "host"
        // itself has no section, so the dots must not count as the separator.
        QTest::newRow("demo_settings key without section")
            << "demo_settings" << QStringList{"kovra.ini.local", "host=http://127.0.0.1:1"} << 2
            << "\"host=http://127.0.0.1:1\" ist nicht von der Form <Abschnitt>.<Schlüssel>=<Wert>.";
    }

    void command_line()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        // Run in an empty folder, which must stay empty: no option is taken for a folder or file.
        QTemporaryDir work;
        // Declared after the folder and so destroyed before it: a program still running when a
        // check fails is killed before its working folder is removed.
        QProcess process;
        process.setWorkingDirectory(work.path());
        // The programs are looked for beside the test's own executable, so they must be built into
        // the same folder.
        process.start(QCoreApplication::applicationDirPath() + "/" + program, arguments);
        // This also fails when the program cannot be started, or when it takes the arguments and
        // keeps running for ten seconds.
        QVERIFY(process.waitForFinished(10000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        const QString printed = QString::fromUtf8(status == 0 ? process.readAllStandardOutput()
                                                              : process.readAllStandardError());
        // Just the beginning is compared, so the usage text may grow after the program name.
        QVERIFY2(printed.startsWith(output), qPrintable(printed));
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

KOVRA_TEST_MAIN(TestFakePrograms)
#include "tst_fake_programs.moc"
