#include "core/config.h"
#include "timing/quistor.h"

#include "support/tempdatafolder.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

#include <csignal>

namespace {

// The HTTP status of a GET, or -1 without an answer.
int http_status(const QString &url)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
        return -1;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->deleteLater();
    return status.isValid() ? status.toInt() : -1;
}

bool port_answers(const QUrl &url)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    return socket.waitForConnected(2000);
}

// The pid of the child of `parent` whose program is `name`; 0 when there is none.
qint64 child_named(qint64 parent, const QString &name)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &pid : children.readAll().split(' ')) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
        if (!pid.isEmpty() && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.toUtf8())
            return pid.toLongLong();
    }
    return 0;
}

// The number of races in the database file, read with a connection of its own; -1 when it cannot be read.
int races_in(const QString &file)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery races(db);
            if (races.exec("SELECT count(*) FROM wettkaempfe") && races.next())
                count = races.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("demo");
    return count;
}

} // namespace

// scripts/demo as a newcomer starts it, here without a screen and with the programs already built.
class TestDemoScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void the_trial_reaches_the_fakes_and_ends_with_the_program()
    {
        const TempDataFolder folders;
        const QString data = folders.home() + "/cache/velmor-demo/data/Velmor";
        // What a former trial left in the local configuration: the fake device's old address and a theme.
        QVERIFY(QDir().mkpath(data));
        QFile local(data + "/kovra.ini.local");
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write("[Kovra]\ntheme = 2\n\n[Quistor]\nhost = http://127.0.0.1:9\n");
        local.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELMOR_BIN", QCoreApplication::applicationDirPath());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess demo;
        demo.setProcessEnvironment(environment);
        demo.start("bash", {KOVRA_SOURCE_DIR "/scripts/demo"});
        QVERIFY(demo.waitForStarted());
        // Whatever fails, the script stops what it started.
        const auto stop = qScopeGuard([&demo] {
            demo.terminate();
            demo.waitForFinished(15000);
        });
        QString printed;
        QTRY_VERIFY2_WITH_TIMEOUT((printed += QString::fromUtf8(demo.readAllStandardOutput()))
                                      .contains("Das Programm schließen beendet auch die Fakes."),
                                  qPrintable(printed + demo.readAllStandardError()), 30000);

        KovraConfig config;
        config.read_local(data + "/kovra.ini.local");
        QVERIFY(config.has_option("Kovra", "theme"));
        QCOMPARE(config.get("Kovra", "theme"), QString("2"));
        const QUrl websocket(config.get("Quistor", "websocket_url"));
        const QuistorWebservices device(config);
        QCOMPARE(device.get_system_info().value("r").toMap().value("serial"), QVariant("0"));
        QWebSocket listener;
        listener.open(websocket);
        QTRY_COMPARE(listener.state(), QAbstractSocket::ConnectedState);
        QVERIFY(http_status(config.get("VelmorLivetiming", "host")) > 0);
        QCOMPARE(http_status(config.get("Punktelisten", "dsv_host") + "/punktelisten/zip"), 200);

        // The program opened the trial's database, holding the test data, and follows the fake device.
        QCOMPARE(races_in(data + "/velmor.sqlite"), 3);
        // A start typed into the script's terminal reaches the program once its websocket is open.
        const auto logged_start = [&data] {
            QFile events(data + "/websocket_events.log");
            return events.open(QIODevice::ReadOnly) && events.readAll().contains("\"c\":\"1\"");
        };
        QElapsedTimer waited;
        waited.start();
        while (!logged_start() && waited.elapsed() < 20000) {
            demo.write("start\n");
            QTest::qWait(1000);
        }
        QVERIFY(logged_start());
        // A second trial is refused while this one runs, and leaves its database as it is.
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start("bash", {KOVRA_SOURCE_DIR "/scripts/demo"});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);
        const QString refusal = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(refusal.contains("läuft bereits"), qPrintable(refusal));
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QCOMPARE(races_in(data + "/velmor.sqlite"), 3);

        // Neither the user's data folder nor the documents folder is touched.
        QVERIFY(!QDir(folders.home() + "/data").exists("Velmor"));
        QVERIFY(!QDir(folders.home() + "/Documents").exists("Velmor"));
        QVERIFY(QDir(folders.home() + "/cache/velmor-demo/Dokumente").exists("Velmor"));

        // The program ends (here by a signal): the script stops the fakes and ends with it.
        const qint64 velmor = child_named(demo.processId(), "velmor");
        QVERIFY(velmor > 0);
        QCOMPARE(::kill(pid_t(velmor), SIGTERM), 0);
        QVERIFY(demo.waitForFinished(15000));
        QCOMPARE(demo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(demo.exitCode(), 128 + SIGTERM);
        for (const QString &address : {config.get("Quistor", "host"), config.get("Quistor", "websocket_url"),
                                       config.get("VelmorLivetiming", "host"), config.get("Punktelisten", "dsv_host")})
            QVERIFY2(!port_answers(QUrl(address)), qPrintable(address));
    }
};

KOVRA_TEST_MAIN(TestDemoScript)
#include "tst_demo_script.moc"
