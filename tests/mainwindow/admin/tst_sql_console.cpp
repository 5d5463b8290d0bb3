/*
 * Runs statements through the SQL console on a fresh test database and checks the text that comes
 * back. A single statement gives a timing line followed by CSV rows, a count of affected rows or
 * an error text; text with several semicolons runs as a script, which gives a fixed message and
 * throws when a statement fails. The last test writes a backup, deletes the rows and restores them
 * from the file.
 */
#include "support/testdb.h"
#include "support/testmain.h"
#include "ui/sql_console.h"

#include "database/database.h"

#include <QRegularExpression>

class TestSqlConsole : public QObject
{
    Q_OBJECT

private:
    // Cuts the first line, whose milliseconds differ from run to run, so that the rest can be
    // compared exactly. The pattern is anchored at the start; text without that line comes back
    // unchanged.
    static QString without_timing(const QString &result)
    {
        static const QRegularExpression timing("^SQL Query completed in \\d+ ms\\n");
        QString rest = result;
        return rest.remove(timing);
    }

private slots:
    void structure_words_need_their_blank_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("changing");
        // Case does not matter, but the blank after the word does: dropout begins with drop and
        // still does not count.
        QTest::newRow("drop table") << "DROP TABLE x" << true;
        QTest::newRow("create view") << "create view v as select 1" << true;
        QTest::newRow("alter") << "Alter table x add y" << true;
        QTest::newRow("dropped column name") << "SELECT dropout FROM x" << false;
        QTest::newRow("select") << "SELECT 1" << false;
    }

    void structure_words_need_their_blank()
    {
        QFETCH(QString, sql);
        QFETCH(bool, changing);
        QCOMPARE(SqlConsole::is_structure_changing(sql), changing);
    }

    void select_shows_header_and_rows_as_csv()
    {
        TestDb db;
        QSqlDatabase connection = db.open_default_connection();
        // The values cover the escapes: a quote becomes backslash and quote, a backslash is
        // doubled, and NULL is printed as the quoted word NULL. The number in id stays without
        // quotes.
        KovraDatabase::exec("INSERT INTO veranstaltungen (id, bezeichnung, ort) VALUES "
                            "(1, 'Cup \"Nord\"', NULL), (2, 'Back\\slash', 'Tal')");
        const QString result = SqlConsole::execute("SELECT id, bezeichnung, ort FROM veranstaltungen ORDER BY id;",
                                                   connection, db.schema());
        QVERIFY(result.startsWith("SQL Query completed in "));
        QCOMPARE(without_timing(result), QString("\"id\",\"bezeichnung\",\"ort\"\n"
                                                 "1,\"Cup \\\"Nord\\\"\",\"NULL\"\n"
                                                 "2,\"Back\\\\slash\",\"Tal\"\n"));
        // Without rows the header is left out as well, so nothing follows the timing line.
        QCOMPARE(without_timing(SqlConsole::execute("SELECT id FROM veranstaltungen WHERE id = 9", connection,
                                                    db.schema())),
                 QString());
    }

    void single_statements_report_rows_or_errors()
    {
        TestDb db;
        QSqlDatabase connection = db.open_default_connection();
        QCOMPARE(without_timing(SqlConsole::execute(
                     "INSERT INTO veranstaltungen (bezeichnung) VALUES ('A'), ('B')", connection, db.schema())),
                 QString("Affected Rows: 2"));
        // SQLite keeps the count of the last changing statement across a DROP.
        QVERIFY(without_timing(SqlConsole::execute("DROP TABLE dsv_punkte", connection, db.schema()))
                    .startsWith("Affected Rows: "));
        QVERIFY(!db.value("SELECT count(*) FROM sqlite_master WHERE name = 'dsv_punkte'").toBool());
        const QString error = without_timing(SqlConsole::execute("SELECT * FROM fehlt", connection, db.schema()));
        QVERIFY2(error.startsWith("1 ") && error.contains("no such table"), qPrintable(error));
    }

    void several_semicolons_run_as_script()
    {
        TestDb db;
        QSqlDatabase connection = db.open_default_connection();
        // A script has no timing line in its result, so the text is compared whole.
        const QString result = SqlConsole::execute(
            "INSERT INTO veranstaltungen (bezeichnung) VALUES ('Skript'); SELECT 1;", connection, db.schema());
        QCOMPARE(result, QString("Das SQL-Skript wurde ausgeführt.\nFalls Änderungen an der Struktur der Datenbank "
                                 "vorgenommen wurden, bitte das Programm neu starten!"));
        QCOMPARE(db.value("SELECT count(*) FROM veranstaltungen WHERE bezeichnung = 'Skript'").toInt(), 1);
        // A single failing statement returns its error as text; inside a script the same error is
        // thrown to the caller.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 SqlConsole::execute("SELECT 1; SELECT * FROM fehlt;", connection, db.schema()));
    }

    void backup_then_restore_brings_the_rows_back()
    {
        TestDb db;
        db.open_default_connection();
        KovraDatabase::exec("INSERT INTO veranstaltungen (id, bezeichnung) VALUES (5, 'Gesichert')");
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
        const QString path = SqlConsole::backup_file_name(db.folder(), when);
        QCOMPARE(path, db.folder() + "/velmor_db_backup_2026-01-02_03-04-05.sql");
        KovraDatabase::checkpoint();
        db.schema().backup_database(path);
        // The row is deleted after the backup, so finding it at the end proves that it came from
        // the file.
        KovraDatabase::exec("DELETE FROM veranstaltungen");
        db.close_default_connection();

        db.schema().restore_database(path);
        QCOMPARE(db.value("SELECT bezeichnung FROM veranstaltungen WHERE id = 5").toString(), QString("Gesichert"));
    }
};

KOVRA_TEST_MAIN(TestSqlConsole)
#include "tst_sql_console.moc"
