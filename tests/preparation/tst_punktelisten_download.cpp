/*
 * Runs the two points list downloads against a local FakeHttpServer and checks the requested
 * paths, the files written, the imported lists and the texts of failures. A test starts a server
 * with a fixed response, points both hosts in m_config at it with use(), and runs a downloader
 * with short time limits from settings(). DSV archives are unpacked into a folder and then read by
 * DSVPunktelistenReader, while the Pistenbuch list comes back directly as a Punkteliste. m_config,
 * m_data and the certificates are shared by all tests of the class, so a test must call use()
 * before it downloads.
 */
#include "core/config.h"
#include "core/exceptions.h"
#include "core/q_worker.h"
#include "preparation/dsv_punktelisten.h"

#include "support/failuretext.h"
#include "support/fakehttpserver.h"
#include "support/punktelistenfixtures.h"
#include "support/testcertificates.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

using PunktelistenFixtures::line;
using PunktelistenFixtures::trailer;

namespace {

// Takes the JSON response for its content and status and only replaces the content type, so the
// same helper can send archives, plain text and HTML.
FakeHttpResponse body(const QByteArray &content, const QByteArray &type = "application/zip", int status = 200)
{
    FakeHttpResponse r = FakeHttpResponse::json(content, status);
    r.contentType = type;
    return r;
}

// Three current lists with the same single entry, plus two members that must not be extracted: a
// text file that is no list, and DSVA2502.txt, which loses to the newer DSVA2503.txt.
QByteArray dsv_zip()
{
    const QByteArray list = (line({12345, "Müller", "Jörg", "2008", "SC", "WSV", "45.20", "M"}) + "\n" + trailer() + "\n")
                                .toUtf8();
    return PunktelistenFixtures::zip({{"DSVA2503.txt", list},
                                      {"DSVSA2503.txt", list},
                                      {"DSVKA2503.txt", list},
                                      {"readme.txt", "Lies mich"},
                                      {"alt/DSVA2502.txt", list}});
}

} // namespace

class TestPunktelistenDownload : public QObject
{
    Q_OBJECT

    KovraConfig m_config;
    // Shared by several tests. dsvListsAreExtractedAndImported() compares the whole folder
    // content, so a test that leaves other files here must not run before it; Qt Test runs the
    // slots in the order of their declaration.
    QTemporaryDir m_data;
    std::unique_ptr<TestCertificates> m_certs;

    // The idle limit is well below the total limit, so a silent server always hits the idle limit
    // first. The 2000 ms reappear as "2 Sekunden" in the expected text of "dsv hangs"; change both
    // together. Without trust_test_ca the certificate list keeps its default.
    PointsListDownloadSettings settings(bool trust_test_ca = false) const
    {
        PointsListDownloadSettings s;
        if (trust_test_ca)
            s.ca_certificates = {m_certs->certificate("ca-cert.pem")};
        s.idle_timeout_ms = 2000;
        s.total_timeout_ms = 10000;
        return s;
    }

    // Each server has its own address, so both hosts are overwritten every time, whichever
    // downloader the test runs.
    void use(const FakeHttpServer &server)
    {
        m_config.set("Punktelisten", "dsv_host", server.baseUrl());
        m_config.set("Punktelisten", "pistenbuch_host", server.baseUrl());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_certs = std::make_unique<TestCertificates>();
        // A failed check in initTestCase() makes Qt Test skip the other tests, so none of them
        // works with unusable certificates.
        QVERIFY2(m_certs->isValid(), qPrintable(m_certs->error()));
    }

    void dsvListsAreExtractedAndImported()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return body(dsv_zip()); });
        use(server);
        const QStringList paths = DsvPunktelistenDownload(m_config, m_data.path(), settings()).download_and_extract();
        // value(0) yields a default request when none arrived, so the comparison fails instead of
        // reading beyond the list.
        QCOMPARE(server.requests().value(0).path, "/punktelisten/zip");
        const QString folder = m_data.path() + "/";
        // The returned paths come in the order DSVA, DSVSA, DSVKA, while the folder listing below
        // is sorted by name and has DSVKA before DSVSA.
        QCOMPARE(paths, (QStringList{folder + "DSVA2503.txt", folder + "DSVSA2503.txt", folder + "DSVKA2503.txt"}));
        QCOMPARE(QDir(m_data.path()).entryList(QDir::Files), (QStringList{"DSVA2503.txt", "DSVKA2503.txt", "DSVSA2503.txt"}));

        TestDb db;
        db.open_default_connection();
        QCOMPARE(DSVPunktelistenReader::import_lists_to_db(paths), 3);
        QCOMPARE(db.query("SELECT kategorie, kalenderwoche FROM dsv_punktelisten ORDER BY kategorie"),
                 (QList<QVariantList>{{"DSV Aktive", "2025KW03"}, {"DSV Kinder", "2025KW03"}, {"DSV Schüler", "2025KW03"}}));
    }

    // Lists are found wherever the archive keeps them, written under their file names; of two lists
    // of one kind the newer week; an archive without a list is refused, and nothing is written.
    void archiveMembers_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QStringList>("files");
        // An empty refusal means that the download must succeed. The file names have to be given
        // in alphabetical order, because they are compared with a sorted listing.
        QTest::addColumn<QString>("refusal");
        const QByteArray list = (line({12345, "Müller", "Jörg", "2008", "SC", "WSV", "45.20", "M"}) + "\n" + trailer() + "\n")
                                    .toUtf8();
        QTest::newRow("lists in a folder")
            << PunktelistenFixtures::zip({{"Punktelisten_KW03/DSVA2503.txt", list}, {"Punktelisten_KW03/DSVSA2503.txt", list}})
            << QStringList{"DSVA2503.txt", "DSVSA2503.txt"} << "";
        // The backslashes are part of the member name. Only what follows the last one may become
        // the file name.
        QTest::newRow("a list in folders named with backslashes")
            << PunktelistenFixtures::zip({{"export\\2025\\DSVKA2503.txt", list}}) << QStringList{"DSVKA2503.txt"} << "";
        QTest::newRow("an older list before the newer one")
            << PunktelistenFixtures::zip({{"alt/DSVA2502.txt", list}, {"neu/DSVA2503.txt", list}})
            << QStringList{"DSVA2503.txt"} << "";
        QTest::newRow("no list")
            << PunktelistenFixtures::zip({{"liesmich.txt", "Lies mich"}, {"Punktelisten/Erklaerung.pdf", "%PDF"}})
            << QStringList()
            << "Das DSV-Archiv enthält keine Punkteliste (keine Datei wie DSVA2503.txt, DSVSA2503.txt oder "
               "DSVKA2503.txt). Es wurde nichts gespeichert.";
    }

    void archiveMembers()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QStringList, files);
        QFETCH(QString, refusal);
        FakeHttpServer server([&](const FakeHttpRequest &) { return body(archive); });
        use(server);
        // A folder of its own for each row: files left by an earlier row would break the
        // comparison of the complete listing.
        QTemporaryDir data;
        QStringList paths;
        const QString message = failure_text([&] {
            paths = DsvPunktelistenDownload(m_config, data.path(), settings()).download_and_extract();
        });
        // failure_text() gives an empty string when nothing was thrown, which matches the empty
        // refusal of the good rows.
        QCOMPARE(message, refusal);
        QCOMPARE(QDir(data.path()).entryList(QDir::Files), files);
        QStringList names;
        for (const QString &path : std::as_const(paths))
            names << QFileInfo(path).fileName();
        names.sort();
        QCOMPARE(names, files);
        TestDb db;
        db.open_default_connection();
        // For "no list" the paths stay empty, and importing an empty list must return 0 without an
        // error.
        QCOMPARE(DSVPunktelistenReader::import_lists_to_db(paths), int(files.size()));
    }

    void failures_data()
    {
        QTest::addColumn<bool>("dsv");
        QTest::addColumn<FakeHttpResponse>("response");
        // %1 marks the server's port, which is known only once failures() has started the server.
        QTest::addColumn<QString>("expected");
        QTest::newRow("dsv 404") << true << body("weg", "text/plain", 404)
                                 << "Der Server http://127.0.0.1:%1 hat den Download abgelehnt. Status: 404 Not Found";
        QTest::newRow("dsv no zip") << true << body("<html>Wartung</html>", "text/html")
                                    << "Die Antwort von http://127.0.0.1:%1 ist kein ZIP-Archiv mit DSV-Punktelisten. "
                                       "Es wurde nichts gespeichert.";
        QTest::newRow("dsv hangs") << true << FakeHttpResponse::hang()
                                   << "Der Download von http://127.0.0.1:%1 wurde abgebrochen: 2 Sekunden lang kamen "
                                      "keine Daten.";
        const QString not_a_number = "Fehler: Pistenbuch Punktelisten Download fehlgeschlagen: Datei leer oder "
                                     "beginnt nicht mit einer Zahl";
        // The number has to be the very first character: even one blank before 100001 is refused.
        QTest::newRow("pistenbuch blank") << false << body(" 100001 Müller", "text/plain") << not_a_number;
        QTest::newRow("pistenbuch letter") << false << body("<html>", "text/html") << not_a_number;
        QTest::newRow("pistenbuch empty") << false << body("", "text/plain") << not_a_number;
        // Starts with a number and so passes the first check; only the check of the last line can
        // refuse it.
        QTest::newRow("pistenbuch no trailer")
            << false << body(line({100001, "Berg", "Paul", "2011", "TSV", "", "", "m"}, 6).toLatin1(), "text/plain")
            << "Fehler: Pistenbuch Punktelisten Download fehlgeschlagen: Datei endet nicht mit der Zeile '1000 ...'";
        QTest::newRow("pistenbuch 500") << false << body("kaputt", "text/plain", 500)
                                        << "Der Server http://127.0.0.1:%1 hat den Download abgelehnt. Status: 500 "
                                           "Internal Server Error";
    }

    void failures()
    {
        QFETCH(bool, dsv);
        QFETCH(FakeHttpResponse, response);
        QFETCH(QString, expected);
        FakeHttpServer server([&](const FakeHttpRequest &) { return response; });
        use(server);
        // The flag picks the downloader. Only the DSV one needs a target folder; the Pistenbuch
        // one returns its list.
        const QString message = dsv ? failure_text([&] {
            DsvPunktelistenDownload(m_config, m_data.path(), settings()).download_and_extract();
        })
                                    : failure_text([&] { PistenbuchPunktelistenDownload(m_config, settings()).download(); });
        // Expected texts without %1 come through arg() unchanged.
        QCOMPARE(message, expected.arg(server.port()));
    }

    void downloadEndsAfterItsTotalTime()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::hang(); });
        use(server);
        // Turns the usual limits round: the total limit of 2 s now expires before the idle limit
        // of 10 s. The server behaves as in "dsv hangs", but the message must name the total time
        // instead.
        PointsListDownloadSettings s = settings();
        s.idle_timeout_ms = 10000;
        s.total_timeout_ms = 2000;
        QCOMPARE(failure_text([&] { PistenbuchPunktelistenDownload(m_config, s).download(); }),
                 QString("Der Download von http://127.0.0.1:%1 wurde abgebrochen: Er dauerte länger als 2 Sekunden.")
                     .arg(server.port()));
    }

    void cancelEndsARunningDownload()
    {
        FakeHttpServer server([](const FakeHttpRequest &) { return FakeHttpResponse::hang(); });
        use(server);
        // Abbrechen is seen within a tenth of a second; a download that noticed it only at its own
        // time-out would end after 30 s, far beyond what a loaded machine adds.
        PointsListDownloadSettings s = settings();
        s.idle_timeout_ms = 30000;
        s.total_timeout_ms = 60000;
        WorkerProgress progress;
        // The timer belongs to this thread and can fire only while download() runs an event loop
        // here. A download that blocked the thread would never see the cancel.
        QTimer::singleShot(300, [&] { progress.cancel(); });
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(KovraCancelled, PistenbuchPunktelistenDownload(m_config, s).download(&progress));
        // The bound lies between the cancel at 0.3 s and the idle limit of 30 s, with room on both
        // sides for a slow machine.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    void pistenbuchListIsReadAsWindows1252()
    {
        FakeHttpServer server([](const FakeHttpRequest &) {
            return body(PunktelistenFixtures::pistenbuch_list("2025KW04"), "text/plain; charset=windows-1252");
        });
        use(server);
        const Punkteliste liste = PistenbuchPunktelistenDownload(m_config, settings()).download();
        QCOMPARE(server.requests().value(0).path, "/LSV-DATEIEN/lsv_SkiAlpin.txt");
        QCOMPARE(liste.eintraege.size(), 2);
        // Comes out right only if the bytes are decoded as Windows-1252; read as UTF-8 the ü would
        // be lost.
        QCOMPARE(liste.eintraege.first().name, "Müller");
        QCOMPARE(liste.eintraege.first().dsv_id, 100001);
        // The last line of the list is no entry, since only two are counted above. Its first name
        // field carries the calendar week.
        QCOMPARE(liste.letzte_zeile_vorname, "2025KW04");
    }

    void tlsTrustsTheGivenAuthorities_data()
    {
        QTest::addColumn<bool>("trust");
        QTest::newRow("test authority trusted") << true;
        QTest::newRow("unknown authority") << false;
    }

    void tlsTrustsTheGivenAuthorities()
    {
        QFETCH(bool, trust);
        // Both rows use the same server and certificate. Only the authorities passed by
        // settings(trust) differ, so they alone decide whether the connection is accepted.
        FakeHttpServer server([](const FakeHttpRequest &) { return body(dsv_zip()); },
                              FakeTls{m_certs->certificate("server-cert.pem"), m_certs->key("server-key.pem"), {}});
        use(server);
        const QString message = failure_text([&] {
            DsvPunktelistenDownload(m_config, m_data.path(), settings(trust)).download_and_extract();
        });
        QCOMPARE(message, trust ? QString()
                                : QString("Die sichere Verbindung zu https://127.0.0.1:%1 konnte nicht aufgebaut "
                                          "werden (Zertifikat oder TLS).")
                                      .arg(server.port()));
    }
};

KOVRA_TEST_MAIN(TestPunktelistenDownload)
#include "tst_punktelisten_download.moc"
