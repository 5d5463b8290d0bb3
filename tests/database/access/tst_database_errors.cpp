/*
 * Provokes failures in the database, file and network layers and compares the text meant for the
 * user with the expected German wording. The database rows carry closures that run against a fresh
 * TestDb inside database_failure(), which turns the thrown exception into a string. Result codes
 * that get no provoking closure go straight to database_error_text(). The last test writes to a
 * filled file system, to show that the German reason also survives the way through the file
 * writer.
 */
#include "core/error_text.h"
#include "core/file_writer.h"
#include "database/database.h"

#include "support/fullfilesystem.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <sqlite3.h>

namespace {

// SQLite asks this callback while it compiles a statement, so once it is installed even "SELECT 1"
// fails before it can run.
int deny_everything(void *, int, const char *, const char *, const char *, const char *)
{
    return SQLITE_DENY;
}

// The German text of the database error `fn` throws; "" when it throws none.
QString database_failure(const std::function<void()> &fn)
{
    // Just KovraDatabaseException is turned into text; any other exception passes through to the
    // test. A closure that throws nothing yields "", which matches no expected text, so a failure
    // that does not happen shows up as a mismatch.
    try {
        fn();
    } catch (const KovraDatabaseException &e) {
        return e.message;
    }
    return {};
}

} // namespace

using Failure = std::function<void(TestDb &)>;
// QTest keeps row values in QVariant, which needs the closure type to be known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(Failure)

// The failures the program meets reach the user in German; SQLite's own text stays in the log.
class TestDatabaseErrors : public QObject
{
    Q_OBJECT

private slots:
    // Building the rows runs none of the closures; they are stored here and called later by the
    // test. `original` is the part of SQLite's own message that must turn up in the log.
    void database_failures_are_german_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("original");

        // The test has already stored the same Ada Arm for event 1, so this insert breaks the
        // unique rule. SQLite's message goes on with column names, and `original` holds just its
        // beginning.
        QTest::newRow("person twice") << Failure([](TestDb &) {
            KovraDatabase::exec("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, jahrgang, geschlecht, "
                                "verein) VALUES (1, 'Arm', 'Ada', 2010, 'w', 'SC')");
        }) << "Diese Person ist bereits eingetragen (gleicher Name, Vorname, Jahrgang und Verein in dieser "
              "Veranstaltung)."
                                      << "UNIQUE constraint failed: wettkaempfer";
        // Pinning the page limit to the current page count keeps the file from growing. The insert
        // then needs far more than the free space: 200000 random bytes become 400000 hex
        // characters.
        QTest::newRow("disk full") << Failure([](TestDb &) {
            KovraDatabase::exec("PRAGMA max_page_count = " + QString::number(KovraDatabase::select_one_field(
                                                                                  "PRAGMA page_count")
                                                                                  .toInt()));
            KovraDatabase::exec("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES "
                                "(hex(randomblob(200000)), '2026-01-01')");
        }) << "Der Datenträger ist voll: Die Änderung wurde nicht gespeichert."
                                   << "database or disk is full";
        // The authorizer belongs to one connection, so it has to be set on the very handle that
        // select() uses afterwards.
        QTest::newRow("not authorized") << Failure([](TestDb &) {
            sqlite3_set_authorizer(KovraDatabase::sqlite_handle(), deny_everything, nullptr);
            KovraDatabase::select("SELECT 1");
        }) << "Diese Anweisung ist nicht erlaubt."
                                        << "not authorized";
        // The parser stops at the "=" that follows WHERE, and this token must come back quoted in
        // the German text.
        QTest::newRow("syntax error") << Failure([](TestDb &) {
            KovraDatabase::select("SELECT * FROM veranstaltungen WHERE = 1");
        }) << "Die Anweisung ist fehlerhaft (Syntaxfehler bei \"=\")."
                                      << "near \"=\": syntax error";
        QTest::newRow("no such table") << Failure([](TestDb &) { KovraDatabase::select("SELECT * FROM nix"); })
                                       << "Die Tabelle \"nix\" gibt es nicht." << "no such table: nix";
        // The read connection is a named object because it has to be alive while the DELETE runs;
        // as a temporary it would be gone after its own line, and the write would no longer meet
        // it.
        QTest::newRow("read-only") << Failure([](TestDb &db) {
            const KovraReadConnection reading(db.path());
            KovraDatabase::exec("DELETE FROM veranstaltungen");
        }) << "Die Datenbank-Datei ist schreibgeschützt: Die Änderung wurde nicht gespeichert."
                                   << "attempt to write a readonly database";
        // The connections are closed before the file is overwritten, so that none keeps working on
        // the old content. 4096 times 'x' has no SQLite header. The -wal and -shm files go too,
        // because a leftover log could supply valid pages again. SQLite reads the header on first
        // access rather than on opening, hence the select after the reopen.
        QTest::newRow("not a database") << Failure([](TestDb &db) {
            db.close_default_connection();
            db.schema().disconnect();
            QFile file(db.path());
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(QByteArray(4096, 'x'));
            file.close();
            QFile::remove(db.path() + "-wal");
            QFile::remove(db.path() + "-shm");
            db.open_default_connection();
            KovraDatabase::select("SELECT count(*) FROM sqlite_schema");
        }) << "Die Datei ist keine Datenbank."
                                        << "file is not a database";
    }

    void database_failures_are_german()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, german);
        QFETCH(QString, original);
        TestDb db;
        // Event 1 and this competitor are what the "person twice" row collides with; they are
        // stored before the default connection opens.
        db.query("INSERT INTO veranstaltungen (id, bezeichnung, datum_von) VALUES (1, 'Cup', '2026-01-01')");
        db.query("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, jahrgang, geschlecht, verein) "
                 "VALUES (1, 'Arm', 'Ada', 2010, 'w', 'SC')");
        db.open_default_connection();
        // The expectation must be set before the failing call. QTest fails the test if no such
        // critical message arrives, so this line proves that SQLite's text is logged. Escaping
        // makes the text match literally, and without anchors a longer message matches as well.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(original)));
        QCOMPARE(database_failure([&] { failure(db); }), german);
    }

    // These codes are handed to database_error_text() directly, without a statement that fails, so
    // no database is opened for them.
    void codes_without_a_failure_of_their_own_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("german");
        // An extended code: the low byte of 778 is 10, the general SQLITE_IOERR. The row checks
        // that such a code still gets the text for read and write errors.
        QTest::newRow("disk I/O error") << int(SQLITE_IOERR_WRITE)
                                        << "Der Datenträger meldet einen Lese- oder Schreibfehler: Die Änderung "
                                           "wurde nicht gespeichert.";
        QTest::newRow("locked") << int(SQLITE_BUSY) << "Die Datenbank ist gerade durch einen anderen Vorgang belegt. "
                                                       "Bitte noch einmal versuchen.";
        QTest::newRow("starter twice") << int(SQLITE_CONSTRAINT_UNIQUE)
                                       << "Diese Person ist bereits als Starter dieses Rennens eingetragen.";
        // SQLITE_MISMATCH has the value 20, which is the number shown in brackets when no specific
        // text fits.
        QTest::newRow("unknown code") << int(SQLITE_MISMATCH) << "Die Datenbank hat die Anweisung abgelehnt (Fehler 20).";
    }

    void codes_without_a_failure_of_their_own()
    {
        QFETCH(int, code);
        QFETCH(QString, german);
        // The text for a duplicate depends on the table named in the message, so this code needs a
        // realistic one. sqlite3_errstr() gives a general phrase without table or columns, which
        // is enough for the other codes.
        const QString original = code == SQLITE_CONSTRAINT_UNIQUE
            ? QStringLiteral("UNIQUE constraint failed: starter.wettkampf_id, starter.wettkaempfer_id")
            : QString::fromUtf8(sqlite3_errstr(code));
        QCOMPARE(database_error_text(code, original), german);
    }

    void file_and_network_failures_are_german_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("german");
        QTest::newRow("read-only file system") << "Read-only file system" << "Der Datenträger ist schreibgeschützt.";
        QTest::newRow("disk full") << "No space left on device" << "Der Datenträger ist voll.";
        QTest::newRow("permission") << "Permission denied" << "Keine Berechtigung.";
        // Text that is not one of the known English phrases comes back unchanged: this one has no
        // full stop at the end, while the translation of "Permission denied" gets one.
        QTest::newRow("already German") << "Keine Berechtigung" << "Keine Berechtigung";
    }

    void file_and_network_failures_are_german()
    {
        QFETCH(QString, system);
        QFETCH(QString, german);
        QCOMPARE(file_error_text(system), german);
        // This check uses no column of the row, so it simply repeats with each one. The address
        // must appear in the sentence as it was passed.
        QCOMPARE(network_error_text(QNetworkReply::ConnectionRefusedError, "https://host.example"),
                 "Die Verbindung zu https://host.example wurde abgelehnt.");
    }

    // The reason of a refused write names the cause in German.
    void full_disk_reaches_the_writer_in_german()
    {
        FullFileSystem fs;
        KOVRA_REQUIRE_FULL_FILE_SYSTEM(fs);
        // The space has to be used up before the write, otherwise the 200000 bytes could fit and
        // no exception would come.
        fs.fill();
        try {
            KovraFileWriter::write_file(fs.path() + "/export.csv", QByteArray(200000, 'x'));
            QFAIL("the write went through");
        } catch (const KovraRuntimeException &e) {
            QVERIFY2(e.message.contains("Der Datenträger ist voll."), qPrintable(e.message));
            // The German reason must replace the system's English one, not just stand beside it.
            QVERIFY2(!e.message.contains("No space left"), qPrintable(e.message));
        }
    }
};

// The moc output is included below because a Q_OBJECT class defined in a .cpp file needs its
// meta-object code in the same translation unit.
KOVRA_TEST_MAIN(TestDatabaseErrors)
#include "tst_database_errors.moc"
