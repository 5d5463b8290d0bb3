/*
 * Tests the program's start-up from outside: a test prepares a throwaway home folder, runs the
 * helper program startup_child in it with scripted answers to the message boxes, and checks the
 * exit status, the boxes shown, the log and the files left behind. Home provides the folders and
 * the environment; launch() starts the child, and start() also waits for it and turns its
 * tab-separated output and its log into a Run. Databases, locks and settings must be in place
 * before the child they are meant for starts. Tests that need a program still running call
 * launch() themselves and end the child with kill().
 */
#include "core/exceptions.h"
#include "database/initdb.h"
#include "database/initdb_probe.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

namespace {

// What one finished start left to check. The defaults describe a start that reported nothing, and
// start() returns them as they are when the child has to be killed.
struct Run
{
    // Stays -1 when the child timed out or crashed, so a comparison with the expected 0 or 1 fails
    // in both cases.
    int status = -1;
    QStringList boxes; // "title|text"
    QStringList log;   // lines of kovra.log
    QMap<QString, QString> fonts; // family name used by the program -> family it resolves to
    // Empty when the child printed no TITLE line; the tests read that as "no window was opened".
    QString title;                // of the main window
    QString stderr_text;
};

// A home folder of its own for each start, with the program's two folders inside.
class Home
{
public:
    // Creates the folders that launch() later names in the child's environment and writes a local
    // configuration without extras, so a test calls write_local() only when it needs settings of
    // its own.
    Home()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("data/Velmor"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Documents"));
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
        QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
        // The runtime folder is opened to its owner only, as Qt expects of XDG_RUNTIME_DIR.
        QFile::setPermissions(m_dir.path() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);        write_local({});
    }

    // The local configuration: the download host on loopback, where nothing answers, and `extra`.
    void write_local(const QByteArray &extra) const
    {
        QFile local(data() + QStringLiteral("/kovra.ini.local"));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write("[VelmorDownload]\nhost = http://127.0.0.1:9\n\n" + extra);
    }
    // Valid only as long as this Home lives, because the temporary folder is removed together with
    // m_dir.
    QString path() const { return m_dir.path(); }
    QString data() const { return m_dir.path() + QStringLiteral("/data/Velmor"); }
    QString db() const { return data() + QStringLiteral("/velmor.sqlite"); }

    // A database file made outside the program, with a plain SQLite connection.
    void write_db(const QStringList &statements) const
    {
        {
            // The connection has a name of its own, so the default connection of the test process
            // is not replaced.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fremd"));
            db.setDatabaseName(this->db());
            QVERIFY(db.open());
            for (const QString &statement : statements) {
                QSqlQuery query(db);
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
            }
        }
        // Comes after the inner block because Qt wants every QSqlDatabase and QSqlQuery on a
        // connection destroyed before the connection is removed. Removing it also closes the file
        // before the child opens it.
        QSqlDatabase::removeDatabase(QStringLiteral("fremd"));
    }

    // The main database file only; changes still waiting in the -wal file beside it do not show
    // here. A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray db_bytes() const
    {
        QFile file(db());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QByteArray log_bytes() const
    {
        QFile file(data() + QStringLiteral("/kovra.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts the program with these box answers and returns at once; `prefix` runs the child
    // under another program (setpriv).
    std::unique_ptr<QProcess> launch(const QStringList &answers, const QStringList &prefix = {}) const
    {
        // Starts from the test's own environment and replaces the folders. Setting HOME alone
        // would not be enough, because XDG variables inherited from the session take precedence
        // over it and would lead the child to the user's real data.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), path() + QStringLiteral("/Documents"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path() + QStringLiteral("/runtime"));
        // Lets the child create windows on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        auto child = std::make_unique<QProcess>();
        child->setProcessEnvironment(env);
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_child");
        // With a prefix, its first entry becomes the program and the rest go before the child's
        // path: {"setpriv", "--reuid=nobody"} and the answer "ok" run setpriv with --reuid=nobody,
        // the path of startup_child and ok.
        if (prefix.isEmpty())
            child->start(program, answers);
        else
            child->start(prefix.first(), prefix.mid(1) + QStringList{program} + answers);
        return child;
    }

    // Runs start-up with these box answers to its end.
    Run start(const QStringList &answers, const QStringList &prefix = {}) const
    {
        const std::unique_ptr<QProcess> child = launch(answers, prefix);
        Run run;
        // A child that waits for an answer it was not given would hang the test, so it is killed
        // after 60 seconds. The second wait lets it end before its folder is removed, and the
        // caller gets a Run with status -1.
        if (!child->waitForFinished(60000)) {
            child->kill();
            child->waitForFinished();
            return run;
        }
        // exitCode() means something only after a normal exit; a crash is reported as -1 instead.
        run.status = child->exitStatus() == QProcess::NormalExit ? child->exitCode() : -1;
        run.stderr_text = QString::fromUtf8(child->readAllStandardError());
        // The child reports on standard output, one item a line, with a tag and tab-separated
        // fields. Lines without a known tag are ignored, so other output does no harm.
        for (const QString &line : QString::fromUtf8(child->readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("TITLE\t")))
                run.title = line.section(QLatin1Char('\t'), 1);
            if (line.startsWith(QLatin1String("FONT\t")))
                run.fonts.insert(line.section(QLatin1Char('\t'), 1, 1), line.section(QLatin1Char('\t'), 2));
            // A box's line breaks arrive as the two characters \n, since a real one would end the
            // record. The line BOX, Fehler, A\nB with tabs between becomes "Fehler|A", a line
            // break and "B". The last field runs to the end of the line, so tabs inside the text
            // survive.
            if (line.startsWith(QLatin1String("BOX\t")))
                run.boxes << line.section(QLatin1Char('\t'), 1, 1) + QLatin1Char('|')
                                 + line.section(QLatin1Char('\t'), 2).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        }
        // Read after the child has ended, so its last lines are included. Without a log file
        // run.log stays empty.
        QFile log(data() + QStringLiteral("/kovra.log"));
        if (log.open(QIODevice::ReadOnly))
            run.log = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return run;
    }

private:
    QTemporaryDir m_dir;
};

// The box titles in the order shown, cut at the first "|", so further bars in a box's text do not
// matter.
QStringList titles(const Run &run)
{
    QStringList result;
    for (const QString &box : run.boxes)
        result << box.section(QLatin1Char('|'), 0, 0);
    return result;
}

// The names of the migrations in the order the log reports them. Duplicates are kept, so a
// migration that ran twice makes a comparison with the expected list fail.
QStringList migrations_run(const Run &run)
{
    QStringList names;
    for (const QString &line : run.log) {
        // The marker is 16 characters long counting its final space, so mid(at + 16) starts at the
        // migration's name and section() ends it at the next space. The count is in QString
        // characters, where "ü" is one, not in UTF-8 bytes.
        const int at = line.indexOf(QStringLiteral("Führe Migration "));
        if (at >= 0)
            names << line.mid(at + 16).section(QLatin1Char(' '), 0, 0);
    }
    return names;
}

} // namespace

// The slots build their own Home objects, so no files pass from one test to another and the order
// of the tests does not matter. Qt Test runs a slot once for each row of the slot with the same
// name plus _data; the two names have to be changed together.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void a_new_database_is_created_and_the_window_opens()
    {
        Home home;
        const Run run = home.start({QStringLiteral("yes")});
        QCOMPARE(run.status, 0);
        // The whole list is compared, so an unexpected extra box fails the test, and the index in
        // the next line is known to exist.
        QCOMPARE(titles(run), (QStringList{"Keine Datenbank vorhanden", "Information"}));
        QVERIFY(run.boxes[1].endsWith(QStringLiteral("Die Datenbank wurde initialisiert.")));
        QVERIFY(QFileInfo(home.db()).isFile());
        QVERIFY(!run.log.isEmpty());
        QVERIFY2(run.log.first().contains(QStringLiteral(" INFO starting program ")), qPrintable(run.log.first()));
        QVERIFY(run.log[1].contains(QStringLiteral(" INFO in working directory ")));
        QVERIFY(run.log.join('\n').contains(QStringLiteral("bootstrapping finished, showing application window")));
        QVERIFY(run.log.join('\n').contains(QStringLiteral("finished cleaning up")));
        QVERIFY(migrations_run(run).isEmpty());
        QCOMPARE(run.title, QStringLiteral("Velmor - Zeitnahme für Alpine Skirennen"));
        // The expected family is read from the font file itself, because the name the program asks
        // for need not be the one stored in the file. A family the child did not report gives an
        // empty string and fails the comparison.
        for (const auto &[family, file] : {std::pair{"English Towne", "EnglishTowne.ttf"}, std::pair{"Playball", "Playball.ttf"}}) {
            const int id = QFontDatabase::addApplicationFont(QCoreApplication::applicationDirPath()
                                                             + QStringLiteral("/resources/fonts/") + file);
            // addApplicationFont() returns -1 on failure, and then the family list would be empty
            // and first() invalid.
            QVERIFY(id >= 0);
            QCOMPARE(run.fonts.value(QString::fromLatin1(family)), QFontDatabase::applicationFontFamilies(id).first());
        }
        QVERIFY2(run.log.last().endsWith(QStringLiteral(" INFO exiting")), qPrintable(run.log.last()));
    }

    void the_configured_theme_is_applied_data()
    {
        QTest::addColumn<QByteArray>("theme");
        QTest::addColumn<QString>("stored");
        // Theme 0 follows the system, which is light offscreen, and is stored as the light theme 3.
        QTest::newRow("dark extreme contrast") << QByteArray("2") << "2";
        // Neither 7 nor "dunkel" may survive in the file: the program has to write 3 in their
        // place, while the 2 of the first row has to stay.
        QTest::newRow("unknown id follows the system") << QByteArray("7") << "3";
        QTest::newRow("no number follows the system") << QByteArray("dunkel") << "3";
    }

    void the_configured_theme_is_applied()
    {
        QFETCH(QByteArray, theme);
        QFETCH(QString, stored);
        Home home;
        home.write_local("[Kovra]\ntheme = " + theme + "\n");
        const Run run = home.start({QStringLiteral("yes")});
        QCOMPARE(run.status, 0);
        QFile local(home.data() + "/kovra.ini.local");
        QVERIFY(local.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(local.readAll());
        // The line breaks on both sides tie the match to a complete line, so "theme = 2" is not
        // found inside "theme = 20".
        QVERIFY2(text.contains("\ntheme = " + stored + "\n"), qPrintable(text));
    }

    void the_configured_language_translates_the_form()
    {
        Home home;
        home.write_local("[Kovra]\nlang = en\n");
        const Run run = home.start({QStringLiteral("yes")});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.title, QStringLiteral("Velmor - Timing for Alpine Ski Races"));
    }

    void declining_creation_ends_without_a_database_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("box closed") << "none";
    }
    void declining_creation_ends_without_a_database()
    {
        QFETCH(QString, answer);
        Home home;
        const Run run = home.start({answer});
        QCOMPARE(run.status, 0);
        QCOMPARE(titles(run), QStringList{"Keine Datenbank vorhanden"});
        // Ending by the user's choice counts as success, status 0, and must not leave even an
        // empty file, which would bring up a different question at the next start.
        QVERIFY(!QFileInfo::exists(home.db()));
    }

    void an_unreadable_database_ends_with_the_rights_box()
    {
        // Root is not held back by file permissions, so the child must run as another user to meet
        // the error, and only root can switch to one.
        if (::geteuid() != 0)
            QSKIP("needs root to start the child as the unprivileged user nobody");
        Home home;
        // A QTemporaryDir is open to its owner only, so nobody could not even reach the database.
        // Qt's permission flags are hexadecimal digits for owner, user, group and other, hence
        // 0x7777 and not octal 0777. The write permission also lets the child create its log.
        for (const QString &dir : {home.path(), home.path() + "/data", home.data(), home.path() + "/Documents",
                                   home.path() + "/config"})
            QVERIFY(QFile::setPermissions(dir, QFileDevice::Permissions(0x7777)));
        QFile db(home.db());
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.write("nur für root");
        db.close();
        // Only the database file stays closed to others, so the failure comes from the file and
        // not from the folders around it.
        QVERIFY(db.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QProcess probe;
        // Tries the switch with the harmless command true first, so a system that lacks setpriv or
        // forbids the switch skips the test instead of failing it.
        probe.start(QStringLiteral("setpriv"), {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "true"});
        if (!probe.waitForFinished(5000) || probe.exitCode() != 0)
            QSKIP("setpriv cannot switch to the user nobody here");
        const QString runtime = home.path() + "/runtime";
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::Permissions(0x7777)));

        const Run run = home.start({QStringLiteral("ok")}, {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        QCOMPARE(run.status, 1);
        QCOMPARE(titles(run), QStringList{"Fehler"});
        QCOMPARE(run.boxes[0], QStringLiteral("Fehler|Die Datenbank-Datei \"%1\" ist vorhanden, aber nicht schreib- und "
                                              "lesbar.\nBitte die Dateirechte überprüfen!\nDas Programm wird beendet.")
                                   .arg(home.db()));
        QVERIFY(run.log.join('\n').contains(
            QStringLiteral("ERROR Lese-/Schreibzugriff auf Datenbank-Datei \"%1\" nicht möglich!").arg(home.db())));
        // The test itself still runs as root and can read the file back, to show that the failed
        // start did not alter it.
        QVERIFY(db.open(QIODevice::ReadOnly));
        QCOMPARE(db.readAll(), QByteArray("nur für root"));
    }

    void an_empty_version_table_runs_every_migration_in_order()
    {
        Home home;
        try {
            // initdb lives inside the try block, so it is gone before the program opens the same
            // file.
            InitKovraDatabase initdb(home.db());
            initdb.connect();
            initdb.create_tables();
            initdb.connect();
            // The tables are already complete, but without a row in schema_version no migration
            // counts as done. The start below must therefore run the whole list over tables that
            // exist.
            initdb.execute(QStringLiteral("DELETE FROM schema_version"));
            initdb.disconnect();
        } catch (const KovraError &error) {
            QFAIL(qPrintable(error.message));
        }
        // No answers are passed because no box is expected; the check for empty boxes below
        // confirms it.
        const Run run = home.start({});
        QCOMPARE(run.status, 0);
        QCOMPARE(migrations_run(run), InitKovraDatabase::MIGRATIONS);

        QVERIFY(run.boxes.isEmpty());
        QVERIFY(run.log.last().endsWith(QStringLiteral(" INFO exiting")));
    }

    void an_empty_database_file_asks_no_keeps_it_empty_and_cancel_ends()
    {
        Home home;
        QFile db(home.db());
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.close();
        const Run run = home.start({QStringLiteral("no")});
        QCOMPARE(run.status, 0);
        QCOMPARE(titles(run), QStringList{"Datenbank leer"});
        // "no" still opens the window, unlike "cancel" in the second start. Both end with status
        // 0, so the title is what tells them apart.
        QVERIFY(!run.title.isEmpty());
        QVERIFY(read_database_file_contents(home.db()).is_empty());
        // So the next start offers to create it again.
        const Run again = home.start({QStringLiteral("cancel")});
        QCOMPARE(again.status, 0);
        QCOMPARE(titles(again), QStringList{"Datenbank leer"});
        QVERIFY(again.log.join('\n').contains(QStringLiteral("ERROR User interrupt")));
        QVERIFY(again.title.isEmpty());
    }

    void a_database_of_a_newer_program_version_asks_first_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Abbrechen") << "cancel" << false;
        QTest::newRow("Weiter") << "extra" << true;
    }
    void a_database_of_a_newer_program_version_asks_first()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        Home home;
        try {
            InitKovraDatabase initdb(home.db());
            initdb.create_tables();
            initdb.connect();
            // A version far in the future stands for a database written by a later program; the
            // row is added to those create_tables() wrote.
            initdb.execute(QStringLiteral("INSERT INTO schema_version (version) VALUES ('2099-01-01_00-00')"));
        } catch (const KovraError &error) {
            QFAIL(qPrintable(error.message));
        }
        const Run run = home.start({answer});
        QCOMPARE(run.status, 0);
        // value(0) gives an empty string when no box was shown, so the test fails with a readable
        // message instead of an index out of range. The index in the next line relies on this
        // check.
        QCOMPARE(titles(run).value(0), QStringLiteral("Neuere Datenbank"));
        QVERIFY2(run.boxes[0].contains("2099-01-01_00-00") && run.boxes[0].contains(InitKovraDatabase::CURRENT_SCHEMA_VERSION),
                 qPrintable(run.boxes[0]));
        QCOMPARE(!run.title.isEmpty(), opens);
    }

    void another_programs_database_is_left_untouched()
    {
        Home home;
        home.write_db({"CREATE TABLE kunden (name TEXT)", "INSERT INTO kunden VALUES ('Meier')"});
        // Taken after write_db() has closed its connection, so the bytes are the final state
        // before the start.
        const QByteArray before = home.db_bytes();
        const Run run = home.start({});
        QCOMPARE(run.status, 1);
        QCOMPARE(titles(run), QStringList{"Fehler"});
        QVERIFY2(run.boxes[0].contains(home.db()) && run.boxes[0].contains("keine Renndatenbank"), qPrintable(run.boxes[0]));
        QVERIFY(run.title.isEmpty());
        QCOMPARE(home.db_bytes(), before);
        // A -wal file would show that the program had worked on the foreign database in
        // write-ahead mode, even with the main file unchanged.
        QVERIFY(!QFileInfo::exists(home.db() + "-wal"));
    }

    void a_failed_creation_after_datenbank_leer_shows_its_error()
    {
        Home home;
        // No table, so the database counts as empty; creating the program's view of that name fails.
        home.write_db({"CREATE VIEW v_starter AS SELECT 1 AS x"});
        const Run run = home.start({QStringLiteral("yes")});
        QCOMPARE(run.status, 1);
        QCOMPARE(titles(run), (QStringList{"Datenbank leer", "Fehler"}));
        // Only the beginning is compared, because the database's own error text follows it.
        QVERIFY2(run.boxes[1].startsWith("Fehler|Fehler beim Initialisieren der Datenbank: "), qPrintable(run.boxes[1]));
    }

    void a_broken_local_configuration_names_file_and_line()
    {
        Home home;
        home.write_local("[Kovra]\ntheme = 1\ntheme = 2\n");
        const Run run = home.start({});
        QCOMPARE(run.status, 1);
        QCOMPARE(titles(run), QStringList{"Fehler"});
        const QString local = home.data() + "/kovra.ini.local";
        QVERIFY2(run.boxes[0].contains(local) && run.boxes[0].contains("Zeile 6"), qPrintable(run.boxes[0]));
        // The log is there first, so the failure is in it.
        QVERIFY2(run.log.join('\n').contains(local), qPrintable(run.log.join('\n')));
    }

    void a_second_start_on_the_data_folder_ends_without_touching_the_database()
    {
        Home home;
        // Declared after home, so it is destroyed first: if a check fails and the test returns
        // early, QProcess kills the child before the folder is removed.
        const std::unique_ptr<QProcess> first = home.launch({QStringLiteral("yes"), QStringLiteral("hold")});
        QByteArray printed;
        // The macro evaluates the expression repeatedly, and reading empties the buffer, so the
        // pieces are collected in printed; "TITLE" may arrive split over two reads. The title is
        // the sign that start-up is over and the database and lock are in use.
        QTRY_VERIFY_WITH_TIMEOUT((printed += first->readAllStandardOutput()).contains("TITLE\t"), 60000);
        const QString lock = home.data() + "/kovra.lock";
        // Held for a day by a program that still runs, the lock is not stale.
        QFile held(lock);
        // ReadWrite keeps the contents, where WriteOnly alone would empty the lock. Nothing is
        // written, so closing does not renew the time set here.
        QVERIFY(held.open(QIODevice::ReadWrite));
        QVERIFY(held.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        held.close();
        const QByteArray db = home.db_bytes();
        // New data goes into the -wal file first, so comparing the main file alone would miss a
        // write by the second start.
        const QDateTime wal_written = QFileInfo(home.db() + "-wal").lastModified();
        const Run second = home.start({});
        QCOMPARE(second.status, 1);
        QCOMPARE(second.boxes, QStringList{QStringLiteral("Fehler|Velmor läuft bereits mit der Datenbank \"%1\" (Prozess %2).")
                                               .arg(home.db())
                                               .arg(first->processId())});
        QVERIFY(second.title.isEmpty());
        QCOMPARE(home.db_bytes(), db);
        QCOMPARE(QFileInfo(home.db() + "-wal").lastModified(), wal_written);
        // The running program's log is left to it: the second start neither wrote into it nor
        // rotated it.
        QCOMPARE(home.log_bytes().count("INFO starting program "), 1);

        // A program that ended without removing its lock leaves it to the next start, which
        // removes it when it ends.
        first->kill();
        // Waiting also collects the ended process; until then its number would still exist and the
        // lock could look as if it were held.
        QVERIFY(first->waitForFinished());
        QVERIFY(QFileInfo::exists(lock));
        const Run third = home.start({});
        QCOMPARE(third.status, 0);
        QVERIFY(third.boxes.isEmpty());
        QVERIFY(!third.title.isEmpty());
        QVERIFY(!QFileInfo::exists(lock));
    }

    void a_second_data_folder_linked_to_the_same_database_ends_without_touching_it()
    {
        Home first_home;
        QCOMPARE(first_home.start({QStringLiteral("yes")}).status, 0);
        const std::unique_ptr<QProcess> first = first_home.launch({QStringLiteral("hold")});
        QByteArray printed;
        QTRY_VERIFY_WITH_TIMEOUT((printed += first->readAllStandardOutput()).contains("TITLE\t"), 60000);
        Home second_home;
        // On Linux this makes a symbolic link. The second folder has no lock of its own, so the
        // refusal has to come from the database both folders share.
        QVERIFY(QFile::link(first_home.db(), second_home.db()));
        const QByteArray db = first_home.db_bytes();

        const Run second = second_home.start({});
        QCOMPARE(second.status, 1);
        QCOMPARE(titles(second), QStringList{"Fehler"});
        QVERIFY2(second.boxes.first().contains(QStringLiteral("läuft bereits mit der Datenbank")), qPrintable(second.boxes.first()));
        QVERIFY(second.title.isEmpty());
        QCOMPARE(first_home.db_bytes(), db);
        first->kill();
        QVERIFY(first->waitForFinished());
    }

    void a_lock_of_another_computer_is_taken_over_only_when_the_user_says_so_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::newRow("kept") << "no" << 1;
        QTest::newRow("taken over") << "yes" << 0;
    }

    void a_lock_of_another_computer_is_taken_over_only_when_the_user_says_so()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        Home home;
        QCOMPARE(home.start({QStringLiteral("yes")}).status, 0);
        // The data folder came from the laptop that failed in the middle of the race.
        const QString lock = home.data() + "/kovra.lock";
        QFile foreign(lock);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("4242\nvelmor\nlaptop-zielhaus\n");
        // Writes the buffered text out before the time is set; otherwise close() would write it
        // afterwards and the file would carry the current time instead of 31.01.2026 09:15.
        QVERIFY(foreign.flush());
        QVERIFY(foreign.setFileTime(QDateTime(QDate(2026, 1, 31), QTime(9, 15)), QFileDevice::FileModificationTime));
        foreign.close();
        const QByteArray log = home.log_bytes();

        const Run run = home.start({answer});
        QCOMPARE(run.status, status);
        QCOMPARE(titles(run).value(0), QString("Datenbank von einem anderen Computer gesperrt"));
        QVERIFY2(run.boxes.first().contains("\"laptop-zielhaus\"") && run.boxes.first().contains("seit 31.01.2026 09:15")
                     && run.boxes.first().contains(home.db()),
                 qPrintable(run.boxes.first()));
        // The window opens exactly when the lock is taken over: status 0 needs a title, status 1
        // must have none.
        QCOMPARE(run.title.isEmpty(), status != 0);
        if (status != 0) {
            // A refused start must leave no trace in the log, which still belongs to whoever holds
            // the lock.
            QCOMPARE(home.log_bytes(), log);
            QVERIFY(QFileInfo::exists(lock));
        } else {
            // Taken over, and removed again when the program ended.
            QVERIFY(!QFileInfo::exists(lock));
        }
    }

    void an_unusable_data_folder_shows_its_error()
    {
        Home home;
        // A plain file takes the place of the data folder, so neither configuration, log nor
        // database can be created below it. The error can reach the user only through the box,
        // which has to name the path.
        QVERIFY(QDir(home.data()).removeRecursively());
        QFile blocker(home.data());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Run run = home.start({});
        QCOMPARE(run.status, 1);
        QCOMPARE(titles(run), QStringList{"Fehler"});
        QVERIFY2(run.boxes[0].contains(home.data()), qPrintable(run.boxes[0]));
    }
};

// The moc output is included at the end because the Q_OBJECT class is defined in this source file
// and not in a header.
KOVRA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
