/*
 * Exercises the administrative side of InitKovraDatabase against real SQLite files: checking a
 * stored schema, backing up and restoring, running scripts, migrating, dropping the database and
 * adding test data. A test typically builds a TestDb, bends its contents through db.query, closes
 * the connection with db.schema().disconnect() and then calls the operation under test. Closing
 * first matters because db.query and the schema object share one connection, and uncommitted or
 * write-ahead data would otherwise lie outside the main file. The checks then read the database
 * again, often comparing versions() with a tail of InitKovraDatabase::MIGRATIONS or asking
 * assert_schema() whether the result matches the program's schema.
 */
#include "core/exceptions.h"
#include "database/initdb.h"
#include "support/fullfilesystem.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLoggingCategory>

namespace {

// The migration scripts are looked up beside the test executable and not in the working directory,
// so the build has to place resources/sql there for the migration tests to run.
QString sql_folder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources/sql");
}

// A file that cannot be opened gives an empty array, which can never equal the 32 bytes of a
// SHA-256 digest. A database that vanished during a restore therefore shows up as a difference.
QByteArray file_hash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Replaces the whole file, since WriteOnly truncates what was there. QVERIFY returns only from
// this helper: if opening fails, the test is marked as failed but its caller carries on with the
// next line.
void write_file(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Everything a database holds: the stored creation texts and every row of every table.
QList<QVariantList> contents(TestDb &db)
{
    // The creation texts come first, so a lost index, view or trigger changes the result even when
    // every row is the same.
    QList<QVariantList> all = db.query(QStringLiteral("SELECT type, name, sql FROM sqlite_schema ORDER BY name"));
    for (const QVariantList &table :
         db.query(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name")))
        all += db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table.first().toString()));
    return all;
}

// Turns the error code of a KovraDbSchemaException into a return value that QCOMPARE can show. 0
// stands for a call that returned normally; an exception of another type is not caught here and
// ends the test.
int database_code(const std::function<void()> &f)
{
    try {
        f();
    } catch (const KovraDbSchemaException &error) {
        return error.code;
    }
    return 0;
}

// Lists the recorded versions in ascending order. They start with year, month and day at fixed
// width, so text order is also order in time and last() is the newest one.
QStringList versions(TestDb &db)
{
    QStringList names;
    for (const QVariantList &row : db.query(QStringLiteral("SELECT version FROM schema_version ORDER BY version")))
        names.append(row.first().toString());
    // The query has opened the schema's connection; closing it again lets the caller go straight
    // on to operations on the file.
    db.schema().disconnect();
    return names;
}

} // namespace

// Each slot builds its own TestDb, so the tests share no database and can run alone or in any
// order. A slot whose name ends in _data fills the table of rows for the slot of the same name
// without that ending.
class TestInitdbAdmin : public QObject {
    Q_OBJECT

private slots:
    // Only info messages are silenced. Warnings and critical messages must still get through,
    // because several tests announce them with QTest::ignoreMessage, and an announced message that
    // never comes fails the test.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.info=false")); }
    void fresh_database_checks_ok();
    void empty_file_is_reported_empty();
    void unknown_and_differing_objects_are_reported();
    void diff_sql_shows_blanks_in_a_unified_diff();
    void backup_and_restore_round_trip();
    void backup_on_a_full_disk_keeps_the_old_file();
    void failed_restore_leaves_the_database_untouched_data();
    void failed_restore_leaves_the_database_untouched();
    void older_backup_is_migrated_when_restored();
    void failing_script_leaves_nothing_of_it();
    void execute_and_execute_script();
    void migrations_data();
    void migrations();
    void missing_migration_stops_the_loop();
    void version_table_created_for_an_old_database();
    void the_results_view_of_the_version_before_is_made_anew();
    void added_indexes_come_with_their_migration_data();
    void added_indexes_come_with_their_migration();
    void drop_database_and_stale_wal();
    void create_test_data_once_only();
    void failed_test_data_leaves_nothing();
};

// A database just created must match the program's own definitions in every category and object by
// object, and the check must close its connection afterwards.
void TestInitdbAdmin::fresh_database_checks_ok()
{
    TestDb db;
    const QMap<QString, QString> report = db.schema().check_schema();
    for (const char *field : {"tables", "views", "triggers", "indexes"})
        QCOMPARE(report.value(QLatin1String(field)), QStringLiteral("OK"));
    const QStringList details =
        report.value(QStringLiteral("object_details")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line per object: 18 tables, 4 views, 21 triggers and 20 indexes make 63. Adding an
    // object to the schema means raising this number and the 62 further down.
    QCOMPARE(details.size(), 63);
    for (const QString &line : details)
        QVERIFY2(line.endsWith(QLatin1String(" OK")), qPrintable(line));
    QCOMPARE(details.first(), QStringLiteral("Tabelle schema_version OK"));
    QCOMPARE(details.last(), QStringLiteral("Index dsv_punkte_idx_dsv_id OK"));
    QVERIFY(db.schema().assert_schema());
    QVERIFY(!db.schema().is_connected());
}

// An empty database has its own error code, apart from that for a differing schema, and the report
// then lists each of the 18 tables as missing.
void TestInitdbAdmin::empty_file_is_reported_empty()
{
    TestDb db(false);
    QCOMPARE(database_code([&] { db.schema().assert_schema(); }), KovraDbSchemaException::schema_empty);
    const QMap<QString, QString> report = db.schema().check_schema();
    QCOMPARE(report.value(QStringLiteral("tables")).count(QStringLiteral("Tabelle fehlt: ")), 18);
    QVERIFY(report.value(QStringLiteral("indexes")).contains(QLatin1String("Index fehlt: zeiten_idx_starter_id")));
    // With no stored object to compare there is no definition that could differ, so the details
    // shrink to a single OK.
    QCOMPARE(report.value(QStringLiteral("object_details")), QStringLiteral("OK"));

    // A file that is no database is an error, never an empty database that invites re-initialising.
    TestDb broken(false);
    // 4096 bytes of 'x' are as long as a common database page but lack the header that SQLite
    // expects at the start of a file.
    write_file(broken.path(), QByteArray(4096, 'x'));
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, broken.schema().assert_schema());
}

// Sets up three deviations at once: an index the program does not know, a view with one column
// fewer, and an index that differs only in its blanks. The first two must be reported, the third
// must not.
void TestInitdbAdmin::unknown_and_differing_objects_are_reported()
{
    TestDb db;
    db.query(QStringLiteral("CREATE INDEX extra_idx ON zeiten (gueltig)"));
    db.query(QStringLiteral("DROP VIEW v_starter_for_zeiten"));
    db.query(QStringLiteral(
        "CREATE VIEW v_starter_for_zeiten (id, startnummer) AS\nSELECT s.id, s.startnummer\nFROM starter s"));
    // Only indentation and trailing blanks differ: no difference.
    db.query(QStringLiteral("DROP INDEX starter_idx_startnummer"));
    db.query(QStringLiteral("CREATE INDEX   starter_idx_startnummer ON starter (startnummer)   "));
    db.schema().disconnect();

    const QMap<QString, QString> report = db.schema().check_schema();
    QCOMPARE(report.value(QStringLiteral("indexes")), QStringLiteral("Unbekannter Index: extra_idx"));
    // The view counts as OK here although its text differs, because this field goes by names: the
    // view exists. The differing definition appears only in object_details.
    QCOMPARE(report.value(QStringLiteral("views")), QStringLiteral("OK"));
    const QString details = report.value(QStringLiteral("object_details"));
    QVERIFY(details.contains(QLatin1String("Index starter_idx_startnummer OK")));
    QVERIFY(details.contains(QStringLiteral("Die Definition von v_starter_for_zeiten weicht ab:--- \n+++ \n@@ ")));
    // Lines with a minus come from the program's definition, lines with a plus from the database.
    // Blanks are printed as a visible sign so that differences in spacing can be read.
    QVERIFY(details.contains(QStringLiteral("-CREATE␣VIEW␣v_starter_for_zeiten␣(id,␣startnummer,␣for_delegate)␣AS\n")));
    QVERIFY(details.contains(QStringLiteral("+CREATE␣VIEW␣v_starter_for_zeiten␣(id,␣startnummer)␣AS\n")));
    // Of the 63 known objects only the changed view is not OK, which leaves 62. The unknown index
    // gets no OK line of its own.
    QCOMPARE(details.count(QLatin1String(" OK\n")), 62);

    // With true the same check raises an error instead of returning its report; assert_schema ends
    // with the same code.
    QCOMPARE(database_code([&] { db.schema().check_schema(true); }), KovraDbSchemaException::schema_diff);
    QCOMPARE(database_code([&] { db.schema().assert_schema(); }), KovraDbSchemaException::schema_diff);
    QVERIFY(!db.schema().is_connected());
}

// Blanks at the ends of a line and runs of blanks inside it do not count, so "a  b" equals "  a b"
// and a tab before c is ignored. Line breaks do count, as the last case shows.
void TestInitdbAdmin::diff_sql_shows_blanks_in_a_unified_diff()
{
    QVERIFY(InitKovraDatabase::diff_sql(QStringLiteral("a  b\n\tc "), QStringLiteral("  a b\nc")).isEmpty());
    const QString program = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    const QString stored = QStringLiteral("1\n2 x\n3\n4\n5\n6\n7\n8\n9\n10\n11");
    QCOMPARE(InitKovraDatabase::diff_sql(program, stored),
             QStringLiteral("--- \n+++ \n"
                            "@@ -1,5 +1,5 @@\n 1\n-2\n+2␣x\n 3\n 4\n 5\n"
                            "@@ -9,4 +9,3 @@\n 9\n 10\n 11\n-12\n"));
    // A line division that differs is a difference.
    QCOMPARE(InitKovraDatabase::diff_sql(QStringLiteral("a\nb"), QStringLiteral("a b")),
             QStringLiteral("--- \n+++ \n@@ -1,2 +1 @@\n-a\n-b\n+a␣b\n"));
}

// The rows are chosen to be hard to write as SQL text: a quote, a line break inside a value, a
// blob, a NULL and a real number. After the restore every creation text and every row must be
// equal to the state before.
void TestInitdbAdmin::backup_and_restore_round_trip()
{
    TestDb db;
    db.schema().create_test_data();
    db.query(
        QStringLiteral("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) "
                       "VALUES (1, 1, 'O''Brien', 'Zeile\neins', 'w', 2014, 'Skiclub Musterdorf')"));
    db.query(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) VALUES (1, 1, 'A1')"));
    db.query(QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, "
                            "zeitstempel_ziel, gueltig, kommentar) "
                            "VALUES (1, 1, 1, 360000000, 360123456, 'OK', x'00ff')"));
    db.query(QStringLiteral("INSERT INTO dsv_punktelisten VALUES (1, 'DSV Aktive', 'DSVA2503.txt', '2025KW03')"));
    db.query(QStringLiteral("INSERT INTO dsv_punkte VALUES (1, 4711, 'Muster', 'Eva', 2000, 'SC', 'BSV', 12.5, 'w')"));
    // The insert trigger computes this column, so it is emptied by hand. If triggers were active
    // during the restore, they would fill it again and the NULL would be lost.
    db.query(QStringLiteral("UPDATE starter SET berechnete_altersklassen_id = NULL"));
    const QList<QVariantList> before = contents(db);
    db.schema().disconnect();

    const QString backup = db.folder() + QStringLiteral("/backup.sql");
    db.schema().backup_database(backup);
    QFile file(backup);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("PRAGMA foreign_keys=OFF;"));
    QCOMPARE(lines.at(1), QStringLiteral("BEGIN TRANSACTION;"));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("COMMIT;"));
    QCOMPARE(lines.last(), QStringLiteral("PRAGMA foreign_keys=ON;"));
    // Generated columns are left out and computed again.
    QVERIFY(!lines.filter(QStringLiteral("INSERT INTO \"zeiten\"")).first().contains(QLatin1String("\"zeit\"")));

    // Takes the database away from the backed-up state, so that a restore which did nothing could
    // not pass the comparison below.
    db.query(QStringLiteral("DELETE FROM veranstaltungen"));
    db.schema().disconnect();
    db.schema().restore_database(backup);
    QVERIFY(!db.schema().is_connected());
    QCOMPARE(contents(db), before);
    // The generated column is computed anew from the two timestamps: 360123456 - 360000000 =
    // 123456, and divided by 100 as a whole number that is 1234.
    QCOMPARE(db.value(QStringLiteral("SELECT zeit FROM zeiten")), QVariant(1234));
    // No trigger fired while the rows went back in.
    QCOMPARE(db.value(QStringLiteral("SELECT berechnete_altersklassen_id FROM starter")), QVariant());
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")), QVariant(QStringLiteral("wal")));
    // The file with the ending .restore beside the database must be gone after success, just as
    // after the failures tested further down.
    QVERIFY(!QFile::exists(db.path() + QStringLiteral(".restore")));
}

// A backup that runs out of space must raise an error that names the target path, and the backup
// already standing there must keep its contents. The old file is written before the disk is
// filled, while there is still room for it.
void TestInitdbAdmin::backup_on_a_full_disk_keeps_the_old_file()
{
    FullFileSystem disk;
    KOVRA_REQUIRE_FULL_FILE_SYSTEM(disk);
    TestDb db;
    const QString backup = disk.path() + QStringLiteral("/backup.sql");
    write_file(backup, "alte Sicherung");
    disk.fill();
    try {
        db.schema().backup_database(backup);
        QFAIL("the backup reported success");
    } catch (const KovraError &error) {
        QVERIFY2(error.message.contains(backup), qPrintable(error.message));
    }
    QFile file(backup);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("alte Sicherung"));
    // Apart from the filler that uses up the space, only the old backup may remain; a half-written
    // file beside it would appear in this list.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList({QStringLiteral("backup.sql"), QStringLiteral("filler")}));
}

// Every row is a backup that has to be refused. The column is a QByteArray and not a QString so
// that the bytes that are not valid UTF-8 reach the file unchanged.
void TestInitdbAdmin::failed_restore_leaves_the_database_untouched_data()
{
    QTest::addColumn<QByteArray>("backup");
    const QByteArray open = "PRAGMA foreign_keys=OFF;\n";
    const QByteArray close = "PRAGMA foreign_keys=ON;\n";
    QTest::newRow("not UTF-8") << open + "INSERT INTO x VALUES ('\xff\xfe');\n" + close;
    QTest::newRow("no opening frame") << "BEGIN TRANSACTION;\nCOMMIT;\n" + close;
    QTest::newRow("no closing frame") << open + "BEGIN TRANSACTION;\nCOMMIT;\n";
    // The frame is intact here, but ATTACH would open a second file. The test looks for other.db
    // afterwards to make sure that it was never created.
    QTest::newRow("ATTACH") << open + "ATTACH DATABASE 'other.db' AS other;\nCREATE TABLE other.t (x);\n" + close;
    QTest::newRow("failing statement") << open +
            "BEGIN TRANSACTION;\nCREATE TABLE t (x);\nINSERT INTO nix VALUES (1);\nCOMMIT;\n" + close;
    QTest::newRow("cut before its COMMIT") << open +
            "BEGIN TRANSACTION;\nCREATE TABLE schema_version (version varchar(32) NOT NULL PRIMARY KEY);\n"
            "INSERT INTO schema_version VALUES ('2026-08-10_23-12');\n" + close;
    // This script is valid SQL and commits, so running it cannot fail. It has to be refused
    // because its result is not the program's schema.
    QTest::newRow("foreign table") << open + "BEGIN TRANSACTION;\nCREATE TABLE fremd (x);\nINSERT INTO fremd VALUES (1);\n"
                                             "COMMIT;\n" + close;
    // Nothing between the frame lines would mean an empty database in place of the user's data.
    QTest::newRow("frame lines only") << open + close;
    // Foreign keys are off while a backup runs, so inserting 5 without a matching row in a
    // succeeds at that moment.
    QTest::newRow("dangling reference") << open +
            "BEGIN TRANSACTION;\nCREATE TABLE a (id INTEGER PRIMARY KEY);\n"
            "CREATE TABLE b (a_id REFERENCES a(id));\nINSERT INTO b VALUES (5);\nCOMMIT;\n" +
            close;
}

void TestInitdbAdmin::failed_restore_leaves_the_database_untouched()
{
    QFETCH(QByteArray, backup);
    TestDb db;
    db.schema().create_test_data();
    // Closing the last connection moves the write-ahead log into the main file. Only then does the
    // hash cover the test data and stay comparable after the refused restore.
    db.schema().disconnect();
    const QByteArray before = file_hash(db.path());
    const QString path = db.folder() + QStringLiteral("/backup.sql");
    write_file(path, backup);
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, db.schema().restore_database(path));
    QCOMPARE(file_hash(db.path()), before);
    QVERIFY(!QFile::exists(db.folder() + QStringLiteral("/other.db")));
    QVERIFY(!QFile::exists(db.path() + QStringLiteral(".restore")));
    // Counting opens the database again, so it comes after the hash and the file checks. The three
    // races are those of create_test_data.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM wettkaempfe")), QVariant(3));
}

// Only the version row is set back; the tables already have their current form. The backup carries
// the old version with it, and the restore has to run the later migrations over what it read.
void TestInitdbAdmin::older_backup_is_migrated_when_restored()
{
    TestDb db;
    db.query(QStringLiteral("UPDATE schema_version SET version = '2025-11-18_12-54'"));
    db.schema().disconnect();
    const QString backup = db.folder() + QStringLiteral("/backup.sql");
    db.schema().backup_database(backup);
    db.schema().restore_database(backup);
    // The single version row was changed and not added to, so the list starts with the old
    // version. It stands at index 7 of MIGRATIONS, and the entries from index 8 on are the
    // migrations recorded after it.
    QCOMPARE(versions(db), QStringList{QStringLiteral("2025-11-18_12-54")} + InitKovraDatabase::MIGRATIONS.mid(8));
    QVERIFY(db.schema().assert_schema());
}

// execute_file runs a script as one unit. The first two statements here are valid and only the
// third fails, yet neither the version row nor the changed station name may remain.
void TestInitdbAdmin::failing_script_leaves_nothing_of_it()
{
    TestDb db;
    const QString path = db.folder() + QStringLiteral("/script.sql");
    write_file(path,
               "-- drei Anweisungen\nINSERT INTO schema_version VALUES ('2099-01-01_00-00');\n"
               "UPDATE quistor_stationen SET name = 'X' WHERE id = 0;\nINSERT INTO nix VALUES (1);\n");
    // Messages have to be announced before the call that logs them. The first names script and
    // cause, the second tells that everything was rolled back.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^Error executing .*script.sql: Die Tabelle \"nix\" gibt es nicht.$")));
    QTest::ignoreMessage(QtCriticalMsg, "All statements from the above script were rolled back");
    QVERIFY(!db.schema().execute_file(path));
    QVERIFY(!db.schema().is_connected());
    QCOMPARE(versions(db), QStringList{InitKovraDatabase::CURRENT_SCHEMA_VERSION});
    QCOMPARE(db.value(QStringLiteral("SELECT name FROM quistor_stationen WHERE id = 0")),
             QVariant(QStringLiteral("Master")));

    // A script that leaves a dangling reference is refused as a whole.
    write_file(path, "INSERT INTO wettkaempfe (veranstaltungs_id, name) VALUES (99, 'x');\n");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Error executing .*Fremdschlüssel")));
    QTest::ignoreMessage(QtCriticalMsg, "All statements from the above script were rolled back");
    QVERIFY(!db.schema().execute_file(path));
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM wettkaempfe")), QVariant(0));

    // A script that cannot be read raises an exception, while a script that fails on the way makes
    // execute_file return false. Callers have to handle both.
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException,
                             db.schema().execute_file(db.folder() + QStringLiteral("/fehlt.sql")));
}

// execute returns no value when a query has no rows, which is not the same as a list of empty
// rows. Parameters are passed by name without the colon that they carry in the SQL text.
void TestInitdbAdmin::execute_and_execute_script()
{
    TestDb db;
    db.schema().connect();
    QVERIFY(!db.schema().execute(QStringLiteral("SELECT id FROM veranstaltungen")).has_value());
    QCOMPARE(db.schema().execute(QStringLiteral("SELECT :a + 1, NULL"), {{QStringLiteral("a"), 41}}).value(),
             (QList<QVariantList>{{42, QVariant()}}));
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, db.schema().execute(QStringLiteral("SELECT * FROM nix")));
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^SQL statement took [0-9.]+ seconds to execute: WITH RECURSIVE")));
    // Counting up to 300000 by recursion only serves to keep SQLite busy long enough for the
    // warning about slow statements.
    db.schema().execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) SELECT count(*) FROM n"));
    db.schema().disconnect();

    db.schema().execute_script(QString());
    QVERIFY(!db.schema().is_connected());
    // Unlike execute_file, execute_script keeps what ran before the error: A and B stay, the third
    // statement fails and C is never reached.
    QVERIFY_THROWS_EXCEPTION(
        KovraDatabaseException,
        db.schema().execute_script(QStringLiteral("INSERT INTO veranstaltungen (bezeichnung) VALUES ('A');\n"
                                                  "INSERT INTO veranstaltungen (bezeichnung) VALUES ('B');\n"
                                                  "INSERT INTO nix VALUES (1);\n"
                                                  "INSERT INTO veranstaltungen (bezeichnung) VALUES ('C');")));
    QCOMPARE(db.value(QStringLiteral("SELECT group_concat(bezeichnung) FROM veranstaltungen")),
             QVariant(QStringLiteral("A,B")));
}

void TestInitdbAdmin::migrations_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("run");
    const int alle = int(InitKovraDatabase::MIGRATIONS.size());
    QTest::newRow("empty version table") << "" << alle;
    // The version itself has already been applied, hence the -1. It has index 7, so of n
    // migrations n - 8 are left to run.
    QTest::newRow("middle version") << "2025-11-18_12-54"
                                    << alle - int(InitKovraDatabase::MIGRATIONS.indexOf("2025-11-18_12-54")) - 1;
    QTest::newRow("current version") << InitKovraDatabase::CURRENT_SCHEMA_VERSION << 0;
    QTest::newRow("later version") << "2099-01-01_00-00" << 0;
}

// Sets only the version table back and leaves the current tables in place. Every migration script
// therefore has to cope with objects that already have their later form, and must still end at the
// schema that assert_schema accepts.
void TestInitdbAdmin::migrations()
{
    QFETCH(QString, stored);
    QFETCH(int, run);
    TestDb db;
    db.query(QStringLiteral("DELETE FROM schema_version"));
    if (!stored.isEmpty())
        db.query(QStringLiteral("INSERT INTO schema_version VALUES (:v)"), {{QStringLiteral("v"), stored}});
    db.schema().disconnect();
    const QStringList done = db.schema().migrate(sql_folder());
    // The migrations that ran are the last ones of the list. With run = 0 the start equals the
    // size and the expected list is empty.
    QCOMPARE(done, InitKovraDatabase::MIGRATIONS.mid(InitKovraDatabase::MIGRATIONS.size() - run));
    // A version later than the program's own stays the highest, while an empty table ends at the
    // current version. Comparing as text is enough for this format.
    QCOMPARE(versions(db).last(), qMax(stored, InitKovraDatabase::CURRENT_SCHEMA_VERSION));
    QVERIFY(db.schema().assert_schema());
}

// Works on a copy of the script folder, since one script is removed and later replaced and the
// other tests need the original folder complete.
void TestInitdbAdmin::missing_migration_stops_the_loop()
{
    TestDb db;
    const QString folder = db.folder() + QStringLiteral("/sql");
    QDir().mkpath(folder);
    for (const QString &name : QDir(sql_folder()).entryList(QDir::Files))
        QVERIFY(QFile::copy(sql_folder() + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
    QVERIFY(QFile::remove(folder + QStringLiteral("/2026-01-29_07-07.sql")));
    db.query(QStringLiteral("UPDATE schema_version SET version = '2025-11-18_12-54'"));
    db.schema().disconnect();
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("2026-01-29_07-07.sql konnte nicht gelesen werden")));
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, db.schema().migrate(folder));
    // The migrations before the gap keep their effect and their version row. The next call
    // therefore starts right at the script that stopped this one.
    QCOMPARE(versions(db).last(), QStringLiteral("2026-01-04_18-48"));

    // A failing script stops the loop just as well.
    write_file(folder + QStringLiteral("/2026-01-29_07-07.sql"), "INSERT INTO nix VALUES (1);\n");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Error executing ")));
    QTest::ignoreMessage(QtCriticalMsg, "All statements from the above script were rolled back");
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, db.schema().migrate(folder));
    QCOMPARE(versions(db).last(), QStringLiteral("2026-01-04_18-48"));
}

// Without a version table nothing is known about the state of the database, so migrate creates the
// table and runs the complete list.
void TestInitdbAdmin::version_table_created_for_an_old_database()
{
    TestDb db;
    db.query(QStringLiteral("DROP TABLE schema_version"));
    db.schema().disconnect();
    QCOMPARE(db.schema().migrate(sql_folder()), InitKovraDatabase::MIGRATIONS);
    QVERIFY(db.schema().assert_schema());
}

// Builds the earlier view by replacing its GROUP BY in the stored text. The replaced words must
// match that text literally, so a change to the view's grouping has to be followed here.
void TestInitdbAdmin::the_results_view_of_the_version_before_is_made_anew()
{
    TestDb db;
    // The view as the version before it had it; dropping the view drops its update triggers too.
    const QString before = db.value(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'v_ergebnisliste'"))
                               .toString()
                               .replace(QStringLiteral("GROUP BY s.id, s.wettkampf_id,"), QStringLiteral("GROUP BY s.id,"));
    db.query(QStringLiteral("DROP VIEW v_ergebnisliste"));
    db.query(before);
    db.query(QStringLiteral("UPDATE schema_version SET version = '2026-08-10_23-12'"));
    // Creating the view again does not bring back the triggers that went with it. The migration
    // has to create all 8 of them along with the view.
    QCOMPARE(db.schema().check_schema().value(QStringLiteral("triggers")).count(QStringLiteral("Trigger fehlt")), 8);
    db.schema().disconnect();
    QCOMPARE(db.schema().migrate(sql_folder()),
             InitKovraDatabase::MIGRATIONS.mid(InitKovraDatabase::MIGRATIONS.indexOf("2026-12-16_00-30")));
    QVERIFY(db.schema().assert_schema());
}

// before names the last version that lacks the indexes in added, so the migration that creates
// them is the next one to run.
void TestInitdbAdmin::added_indexes_come_with_their_migration_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("by bib and state") << "2026-12-16_00-30"
                                      << QStringList{"starter_idx_wettkampf_id_startnummer",
                                                     "zeiten_idx_wettkampf_id_lauf_nr_geraete_name",
                                                     "zeiten_idx_wettkampf_id_lauf_nr_gueltig"};
    QTest::newRow("of the merge") << "2026-12-16_21-45"
                                  << QStringList{"zeiten_idx_geraete_index_zeitstempel_start",
                                                 "zeiten_log_idx_datum_station_geraete_index"};
}

void TestInitdbAdmin::added_indexes_come_with_their_migration()
{
    QFETCH(QString, before);
    QFETCH(QStringList, added);
    TestDb db;
    for (const QString &index : added)
        db.query(QStringLiteral("DROP INDEX ") + index);
    db.query(QStringLiteral("UPDATE schema_version SET version = '%1'").arg(before));
    const QString missing = db.schema().check_schema().value(QStringLiteral("indexes"));
    // Shows first that the indexes are really missed. Otherwise the closing assert_schema would
    // say nothing about the migration.
    for (const QString &index : added)
        QVERIFY2(missing.contains(QStringLiteral("Index fehlt: ") + index), qPrintable(missing));
    db.schema().disconnect();
    QCOMPARE(db.schema().migrate(sql_folder()), InitKovraDatabase::MIGRATIONS.mid(InitKovraDatabase::MIGRATIONS.indexOf(before) + 1));
    QVERIFY(db.schema().assert_schema());
}

// Log and shared-memory files left from another database lie beside a path where no database
// exists yet. Creating the tables has to succeed all the same, and dropping must remove the log
// together with the main file.
void TestInitdbAdmin::drop_database_and_stale_wal()
{
    TestDb db(false);
    write_file(db.path() + QStringLiteral("-wal"), "stale");
    write_file(db.path() + QStringLiteral("-shm"), "stale");
    db.schema().create_tables();
    QVERIFY(db.schema().assert_schema());
    db.schema().drop_database();
    QVERIFY(!QFile::exists(db.path()));
    QVERIFY(!QFile::exists(db.path() + QStringLiteral("-wal")));
}

void TestInitdbAdmin::create_test_data_once_only()
{
    TestDb db;
    db.schema().create_test_data();
    // create_test_data leaves its connection open, so tests that go on to work with the file
    // itself call disconnect first.
    QVERIFY(db.schema().is_connected());
    QCOMPARE(db.query(QStringLiteral("SELECT id, startwerk_de_passwort FROM veranstaltungen")),
             (QList<QVariantList>{{1, QVariant()}}));
    QCOMPARE(
        db.query(QStringLiteral(
            "SELECT id, name, code, laeufe, modus, modus_auslosung, modus_wertung, f_wert, "
            "json_extract(streckendaten, '$.1.laenge'), json_extract(tore, '$.2.tore') FROM wettkaempfe ORDER BY id")),
        (QList<QVariantList>{
            {1, QStringLiteral("Riesenslalom"), QStringLiteral("1001DRHR"), 2, 2, 4, 0, 1010, 1200, 34},
            {2, QStringLiteral("Schüler-Slalom"), QStringLiteral("1001MSBS"), 2, 43, 5, 0, 730, 400, 34},
            {3, QStringLiteral("Jedermannrennen"), QVariant(), 1, 8, 1, 0, QVariant(), QVariant(), QVariant()}}));
    QCOMPARE(db.value(QStringLiteral("SELECT disziplinen_meldesystem FROM veranstaltungen")),
             QVariant(QStringLiteral("Slalom,Kids' Cross")));
    // The second call has to fail with the error for duplicate keys and its own message, and the
    // counts below show that it added neither an event nor a race.
    try {
        db.schema().create_test_data();
        QFAIL("a second insert of the test data must fail");
    } catch (const KovraDuplicateKeyException &error) {
        QCOMPARE(error.message,
                 QStringLiteral("Die Testdaten sind bereits angelegt: Die Testveranstaltung steht schon in der Datenbank."));
    }
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM veranstaltungen")), QVariant(1));
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM wettkaempfe")), QVariant(3));
}

// A trigger refuses the races, which depend on an event. The event must vanish with them, so both
// belong to one transaction; the text given to RAISE appears in the message after a blank line.
void TestInitdbAdmin::failed_test_data_leaves_nothing()
{
    TestDb db;
    db.query(QStringLiteral(
        "CREATE TRIGGER refuse_races BEFORE INSERT ON wettkaempfe BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
    try {
        db.schema().create_test_data();
        QFAIL("the refused insert must fail");
    } catch (const KovraDatabaseException &error) {
        QCOMPARE(error.message, QStringLiteral("Die Testdaten konnten nicht angelegt werden.\n\nabgelehnt"));
    }
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM veranstaltungen")), QVariant(0));
}

KOVRA_TEST_MAIN(TestInitdbAdmin)
#include "tst_initdb_admin.moc"
