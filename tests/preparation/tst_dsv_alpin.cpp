/*
 * Runs the import of an alpine race from an .mdb file against fake mdb-tables and mdb-export
 * programs and checks the stored rows by SQL. A test lays out a folder of CSV tables with serve(),
 * which names it to the fake tools through the environment; read() then turns the tables into a
 * file object, and import() writes that into the event created by init(). Environment, working
 * directory and database are shared state of the process, so init() sets them up before a test and
 * cleanup() puts PATH and the directory back.
 */
#include "core/command_runner.h"
#include "core/exceptions.h"
#include "preparation/dsv_alpin.h"

#include "support/failuretext.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Goes to the front of PATH in init(), so that these programs are found before installed ones of
// the same name.
const QString kFakeTools = QStringLiteral(KOVRA_FAKE_MDBTOOLS);
// One CSV file per table. Tests work on the copy made by serve() and leave this folder as it is.
const QString kSlalom = QStringLiteral(KOVRA_MDB_FIXTURES) + "/mdb_slalom";

// Table -> content replacing the fixture's; a null content removes the table.
using Tables = QMap<QString, QByteArray>;

// Returns the raw bytes, so a test can replace a row by its exact text and serve the result
// without a change of encoding.
QByteArray read_all(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Type 8 is stored as modus 8, with modus_auslosung and f_wert left null, as types() shows.
const QByteArray kBewerbTyp8 = "bname,typ,ort\n\"Clubrennen\",8,\"Quernau\"\n";

} // namespace

// Qt Test calls init() and cleanup() around each data row too, so the rows of one table do not see
// each other's races or folders.
class TestDsvAlpin : public QObject
{
    Q_OBJECT

    QByteArray m_path;
    // Working directory at the start. Several tests change into m_dir so that relative names
    // resolve there; cleanup() leaves it again before the next init() deletes that folder by
    // replacing m_dir.
    QString m_cwd;
    // Holds the served tables, the log of tool calls and the folders a test adds, so one deletion
    // removes them together.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDb> m_db;
    // Event that the imports write into; a new id is fetched for each test because the database is
    // new as well.
    qint64 m_event = 0;
    // Counts how often the importer asked for an answer, summed over the imports of one test. It
    // shows whether an existing race was recognised.
    int m_questions = 0;

    // A fixture folder: the slalom file with some tables replaced, served by the fake tools.
    void serve(const Tables &changes = {})
    {
        // init() has already served the plain fixture when a test serves its changes. QFile::copy
        // does not overwrite, so without emptying the folder the changed files of an earlier call
        // would stay.
        const QString folder = m_dir->filePath("tables");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString &name : QDir(kSlalom).entryList({"*.csv"}))
            QFile::copy(kSlalom + "/" + name, folder + "/" + name);
        // A key that the fixture lacks adds a table. Null and empty differ here: QByteArray()
        // leaves the table out, while an empty but non-null value writes an empty file.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            // Removing first serves both cases. It also avoids writing to a copy that has
            // inherited read-only permissions from the fixture.
            QFile::remove(folder + "/" + it.key() + ".csv");
            if (it.value().isNull())
                continue;
            QFile f(folder + "/" + it.key() + ".csv");
            f.open(QIODevice::WriteOnly);
            f.write(it.value());
        }
        qputenv("FAKE_MDB_DIR", folder.toUtf8());
    }

    // Built anew for each read, so a test that changes PATH between two reads gets no state from
    // the earlier source.
    MdbToolsSource source() const { return MdbToolsSource(CommandRunner::production(), {}, {}, 20000); }

    // The tests create no rennen.mdb. The path only has to reach the tools, which answer with the
    // tables in the served folder.
    DsvAlpinFile read(const QString &path = "rennen.mdb")
    {
        MdbToolsSource tools = source();
        return DsvAlpinImporter::read_mdb(path, tools);
    }

    // Returns the number of imported starters, or nullopt when the question was answered with
    // Abbrechen. As that is the default answer, an unexpected question makes a comparison such as
    // import() with 5 fail instead of silently replacing a race.
    std::optional<int> import(ImportAnswer answer = ImportAnswer::Abbrechen)
    {
        return DsvAlpinImporter::dsv_alpin_mdb_import(read(), m_event, [&] {
            ++m_questions;
            return answer;
        });
    }

    // Newest race first, which matters in headerFields(), where a second race joins the first. The
    // column name goes into the SQL text unchanged, so pass fixed names.
    QVariant race(const QString &column) { return m_db->value("SELECT " + column + " FROM wettkaempfe ORDER BY id DESC"); }

    // The left join keeps starters without an assigned group, such as Eck, with null in the last
    // column. secondImport() picks a starter by position and so relies on the order by name.
    QList<QVariantList> starters()
    {
        return m_db->query("SELECT w.name, s.startnummer, s.punkte, a.altersklasse FROM starter s "
                           "JOIN wettkaempfer w ON w.id = s.wettkaempfer_id "
                           "LEFT JOIN wettkampf_altersklassen a ON a.id = s.wettkampf_altersklassen_id ORDER BY w.name");
    }

    // Takes the first column of each row, in the order the query gives.
    QStringList names(const QString &sql)
    {
        QStringList result;
        for (const QVariantList &row : m_db->query(sql))
            result << row.value(0).toString();
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Saved before the first init() changes it. Building on the current value instead would
        // lengthen PATH with each test.
        m_path = qgetenv("PATH");
        m_cwd = QDir::currentPath();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("PATH", kFakeTools.toUtf8() + ":" + m_path);
        qputenv("FAKE_MDB_LOG", m_dir->filePath("calls.log").toUtf8());
        // toolFailures() sets this variable and cleanup() does not clear it, so without this line
        // the tests after it would fail as well.
        qunsetenv("FAKE_MDB_FAIL");
        // Needs m_dir, and so comes after the new folder is made.
        serve();
        m_db = std::make_unique<TestDb>();
        m_db->open_default_connection();
        // The date matters for the groups: in January 2025 the season still counts from 2024.
        // Birth years 2013 to 2014 are therefore stored as alter_bis 11 and alter_von 10, which
        // slalomOfType2() turns back into years.
        m_event = m_db->value("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2025-01-15') "
                              "RETURNING id").toLongLong();
        m_questions = 0;
    }

    void cleanup()
    {
        // The database goes first, so the next init() can open a new default connection.
        m_db.reset();
        qputenv("PATH", m_path);
        QDir::setCurrent(m_cwd);
    }

    // A file name with a leading dash would look like an option to a command line tool. The
    // absolute path starts with the folder instead, and the tab-separated log shows that it
    // arrives as one argument.
    void toolsGetTheAbsolutePathAsOneArgument()
    {
        // The name is relative, so the expected absolute path depends on the working directory.
        QDir::setCurrent(m_dir->path());
        read("-rennen.mdb");
        const QString path = m_dir->filePath("-rennen.mdb");
        const QStringList calls = QString::fromUtf8(read_all(m_dir->filePath("calls.log"))).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(calls.first(), "mdb-tables\t" + path);
        QCOMPARE(calls.at(1), "mdb-export\t-T\t%Y-%m-%d %H:%M:%S\t" + path + "\ttblBewerb");
        // Fits one listing plus one export for each of tblBewerb, tblDisziplin, tblTeilnehmer,
        // tblKlasse and tblListenkopf. Reading a table twice would raise the count.
        QCOMPARE(calls.size(), 6);
    }

    void missingTools()
    {
        // This folder will hold one of the two tools, so the first command can be found while the
        // second is missing.
        const QString only_tables = m_dir->filePath("bin");
        QDir().mkpath(only_tables);
        QFile::link(kFakeTools + "/mdb-tables", only_tables + "/mdb-tables");
        // This folder is not created, so neither tool is found and the message names the whole
        // package.
        qputenv("PATH", m_dir->filePath("empty").toUtf8());
        QCOMPARE(failure_text([&] { read(); }), "'mdbtools' ist nicht installiert oder nicht im PATH.\nEs kann mit 'apt "
                                               "install mdbtools' bzw. 'brew install mdbtools' installiert werden.");
        // PATH now consists of this folder alone. The last check can therefore find mdb-export
        // only through the folder list passed to it.
        qputenv("PATH", only_tables.toUtf8());
        QCOMPARE(failure_text([&] { read(); }), "mdb-export nicht gefunden. Bitte mdbtools installieren.");
        // The folders searched after PATH.
        QCOMPARE(MdbToolsSource::find_mdb_command("mdb-export", {kFakeTools}), kFakeTools + "/mdb-export");
    }

    void toolFailures_data()
    {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mdb-tables") << QByteArray("mdb-tables")
                                    << "Die Datei konnte nicht verarbeitet werden.\n\nCouldn't open database.";
        // The placeholder stands for the absolute path, known only once the temporary folder
        // exists; toolFailures() fills it in. The message for mdb-tables has no placeholder and
        // passes through arg() unchanged.
        QTest::newRow("mdb-export") << QByteArray("mdb-export")
                                    << "'mdb-export %1' war nicht erfolgreich:\n\nError: Table does not exist in this "
                                       "database.";
    }

    void toolFailures()
    {
        QFETCH(QByteArray, tool);
        QFETCH(QString, expected);
        // Names the tool that is to fail. With mdb-export the listing still succeeds, so the error
        // comes from the later step.
        qputenv("FAKE_MDB_FAIL", tool);
        QDir::setCurrent(m_dir->path());
        QCOMPARE(failure_text([&] { read(); }), expected.arg(m_dir->filePath("rennen.mdb")));
    }

    // Quotes decide the type: a quoted value stays text, an unquoted number becomes a number. Race
    // codes depend on this, as 0123 would lose its zero as an integer.
    void exportParser()
    {
        // Covers CRLF and LF line ends, doubled quotes, a comma and a line break inside quotes,
        // and a blank last line.
        const MdbTable table = MdbToolsSource::parse_export("nr,name,pkte,leer,datum\r\n"
                                                            "\"0123\",\"Sa \"\"Alt\"\", Berg\",12.5,,\"2025-01-15 00:00:00\"\r\n"
                                                            "7,\"zwei\nZeilen\",33,\"\",\n\n");
        QCOMPARE(table.columns, (QStringList{"nr", "name", "pkte", "leer", "datum"}));
        // The break inside the quoted name does not start a row, and the blank line at the end
        // does not count as one.
        QCOMPARE(table.rows.size(), 2);
        const QVariantMap first = table.rows.first();
        QCOMPARE(first.value("nr").typeId(), QMetaType::QString);
        QCOMPARE(first.value("nr"), QVariant("0123"));
        QCOMPARE(first.value("name"), QVariant("Sa \"Alt\", Berg"));
        QCOMPARE(first.value("pkte"), QVariant(12.5));
        // Nothing between two commas is null, not an empty string.
        QVERIFY(!first.value("leer").isValid());
        QCOMPARE(first.value("datum"), QVariant("2025-01-15 00:00:00"));
        const QVariantMap second = table.rows.last();
        // The unquoted 7 is an integer, while 12.5 in the row above is a floating point value in
        // its column: types are chosen per value, not per column.
        QCOMPARE(second.value("nr").typeId(), QMetaType::LongLong);
        QCOMPARE(second.value("name"), QVariant("zwei\nZeilen"));
        // Here the field was a quoted empty string, which gives null just like the missing value.
        QVERIFY(!second.value("leer").isValid());
        QVERIFY(!second.value("datum").isValid());
    }

    // Each row breaks one condition and leaves the other tables as in the fixture, so the message
    // can be traced to that condition.
    void checks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Tables>("tables");
        QTest::addColumn<QString>("expected");
        // The suffix is compared with its case: .MDB is refused although the tables are complete.
        QTest::newRow("suffix") << "rennen.MDB" << Tables() << "Bitte wählen Sie eine .mdb Datei aus";
        // The null content makes serve() leave the table out of the folder.
        QTest::newRow("tables") << "rennen.mdb" << Tables{{"tblTeilnehmer", QByteArray()}}
                                << "Die Datei %1 enthält nicht die erwarteten Tabellen.";
        QTest::newRow("two competitions") << "rennen.mdb" << Tables{{"tblBewerb", "bname,typ\n\"A\",2\n\"B\",2\n"}}
                                          << "Zur Zeit wird nur der Import von Dateien unterstützt, die genau einen "
                                             "Wettbewerb enthalten.";
        // The column is called name instead of bname; the row itself would be valid.
        QTest::newRow("columns") << "rennen.mdb" << Tables{{"tblBewerb", "name,typ\n\"A\",2\n"}}
                                 << "Die Tabelle tblBewerb enthält nicht die erwarteten Spalten.";
        QTest::newRow("type") << "rennen.mdb" << Tables{{"tblBewerb", "bname,typ\n\"A\",3\n"}}
                              << "Der Wettkampf hat einen nicht unterstützten Typ: 3";
        // Both rows have aktiv set to 1, and the message ends with their number, 2.
        QTest::newRow("two active") << "rennen.mdb"
                                    << Tables{{"tblDisziplin", "dtyp,aktiv,bewerbsbezeichnung\n3,1,\"SL\"\n2,1,\"RS\"\n"}}
                                    << "Nicht erwartete Anzahl an aktiven Zeilen in der Tabelle tblDisziplin: 2";
        // One active row, so the count is right and the check reaches dtyp 5. headerFields() shows
        // that dtyp 2 is accepted as RS.
        QTest::newRow("discipline") << "rennen.mdb" << Tables{{"tblDisziplin", "dtyp,aktiv,bewerbsbezeichnung\n5,1,\"X\"\n"}}
                                    << "Der Wettkampf hat eine nicht unterstützte Disziplin: 5";
    }

    void checks()
    {
        QFETCH(QString, path);
        QFETCH(Tables, tables);
        QFETCH(QString, expected);
        // Replaces the plain fixture served by init().
        serve(tables);
        QDir::setCurrent(m_dir->path());
        QCOMPARE(failure_text([&] { read(path); }), expected.arg(m_dir->filePath(path)));
    }

    void slalomOfType2()
    {
        QCOMPARE(import(), 5);
        // The event had no race yet, so there was nothing to ask about.
        QCOMPARE(m_questions, 0);
        QCOMPARE(m_db->query("SELECT modus, modus_auslosung, f_wert, max_punkte, laeufe, name, disziplin, code, "
                             "zeitnehmer, schiedsrichter, rennleiter, trainer, startzeit, startzeit2 FROM wettkaempfe"),
                 (QList<QVariantList>{{2, 4, 730, 250, 2, "Slalom Schüler", "SL", "0123", "Zeitnahme Quernau",
                                       "Max Richter (SC Quernau)", "Rita Leiter", "Tom Trainer (TSV Berg)", "10:00",
                                       "12:30"}}));
        // These columns hold JSON as text and are compared literally, so the order of keys and the
        // numbers written as strings are part of what is expected.
        QCOMPARE(race("strecke"), QVariant(R"({"1":"Hangweg"})"));
        QCOMPARE(race("streckendaten"), QVariant(R"({"1":{"laenge":"540","hoehe_start":"1450","hoehe_ziel":"1280"}})"));
        // The delimiter j is needed because the value contains a closing bracket followed by a
        // quote, which would end a plain raw string early.
        QCOMPARE(race("kurssetzer"), QVariant(R"j({"1":"Kurt Setzer (SC Quernau)","2":"Karl Zweiter"})j"));
        QCOMPARE(race("tore"), QVariant(R"({"1":{"tore":"45","richtungsaenderungen":"43"},)"
                                        R"("2":{"tore":"47","richtungsaenderungen":"44"}})"));
        QCOMPARE(race("meteo"), QVariant(R"({"1":{"wetter":"sonnig","schnee":"hart","temp":"-5 / -2"}})"));
        // The event's season began in 2024: ages are counted from that year.
        QCOMPARE(m_db->query("SELECT altersklasse, altersklasse_kurz, geschlecht, 2024 - alter_bis, 2024 - alter_von, "
                             "startreihenfolge_a, startreihenfolge_b, relative_staerke, active "
                             "FROM wettkampf_altersklassen ORDER BY id"),
                 (QList<QVariantList>{{"Schülerinnen U12", "Schülerinnen U12", "w", 2013, 2014, 2, 2, 0, 1},
                                      {"Mädchen U10", "Mädchen U10", "w", 2015, 2016, 1, 1, 0, 1},
                                      {"Damen", "Damen", "w", 1900, 2012, 3, 3, 0, 1}}));
        // Missing points stay null instead of becoming 0, as for Chor. Eck fits none of the three
        // groups and is imported all the same.
        QCOMPARE(starters(), (QList<QVariantList>{{"Arm", 1, 12.5, "Mädchen U10"},
                                                  {"Bein", 2, 20.25, "Schülerinnen U12"},
                                                  {"Chor", 3, {}, "Damen"},
                                                  {"Dorn", 4, 33, "Damen"},
                                                  {"Eck", 5, {}, {}}}));
        // disziplinen_meldesystem carries the code of the race, 0123, with its leading zero.
        QCOMPARE(m_db->query("SELECT name, geschlecht, verein, verband, code, disziplinen_meldesystem "
                             "FROM wettkaempfer WHERE name IN ('Bein', 'Chor') ORDER BY name"),
                 (QList<QVariantList>{{"Bein", "w", "TSV Berg", "RKM", "815", "0123"},
                                      {"Chor", "w", "SC \"Alt\" Quernau", "SVS", "4712", "0123"}}));
    }

    void types_data()
    {
        QTest::addColumn<QByteArray>("bewerb");
        QTest::addColumn<QVariantList>("expected");
        // Type 4 is stored as modus 43, not under its own number, and keeps f_wert 730 without a
        // modus_auslosung.
        QTest::newRow("pupils") << QByteArray("bname,typ\n\"Schüler\",4\n") << QVariantList{43, {}, 730};
        QTest::newRow("club race") << kBewerbTyp8 << QVariantList{8, {}, {}};
    }

    void types()
    {
        QFETCH(QByteArray, bewerb);
        QFETCH(QVariantList, expected);
        // Only the competition table changes, so the five starters stay the same for both types.
        serve({{"tblBewerb", bewerb}});
        QCOMPARE(import(), 5);
        QCOMPARE(m_db->query("SELECT modus, modus_auslosung, f_wert FROM wettkaempfe"), QList<QVariantList>{expected});
    }

    // Type 0 is not turned away as unsupported like type 3 in checks_data(). It fails on a
    // reference to an entry that does not exist, and no race or competitor may be left behind.
    void fisTypeWritesNothing()
    {
        serve({{"tblBewerb", "bname,typ\n\"FIS\",0\n"}});
        const QString message = failure_text([&] { import(); });
        QVERIFY2(message.contains("Der Eintrag verweist auf einen Eintrag, den es nicht gibt"), qPrintable(message));
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkaempfe"), QVariant(0));
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkaempfer"), QVariant(0));
    }

    // Nein still updates the race and its starters but keeps competitors missing from the file. Ja
    // also removes those, here Alt, though not when the event has a second race. Abbrechen leaves
    // the state of the first import.
    void secondImport_data()
    {
        QTest::addColumn<ImportAnswer>("answer");
        QTest::addColumn<bool>("otherRace");
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<QStringList>("competitors");
        QTest::addColumn<QList<QVariantList>>("armStarter");
        // Sorted by name, because the test compares with a sorted query. Alt and Andere come
        // before Arm and can simply be put in front.
        const QStringList file{"Arm", "Bein", "Chor", "Dorn", "Eck", "Neu"};
        QTest::newRow("no updates") << ImportAnswer::Nein << false << std::optional<int>(6)
                                    << (QStringList{"Alt"} + file) << QList<QVariantList>{{"Arm", 11, 9.5, "Mädchen U10"}};
        QTest::newRow("yes, only race") << ImportAnswer::Ja << false << std::optional<int>(6) << file
                                        << QList<QVariantList>{{"Arm", 11, 9.5, "Mädchen U10"}};
        QTest::newRow("yes, two races") << ImportAnswer::Ja << true << std::optional<int>(6)
                                        << (QStringList{"Alt", "Andere"} + file)
                                        << QList<QVariantList>{{"Arm", 11, 9.5, "Mädchen U10"}};
        // The first five names leave out Neu, who occurs only in the second file; Arm keeps number
        // 1 and 12.5 points.
        QTest::newRow("cancel") << ImportAnswer::Abbrechen << false << std::optional<int>()
                                << (QStringList{"Alt"} + file.mid(0, 5))
                                << QList<QVariantList>{{"Arm", 1, 12.5, "Mädchen U10"}};
    }

    void secondImport()
    {
        QFETCH(ImportAnswer, answer);
        QFETCH(bool, otherRace);
        QFETCH(std::optional<int>, count);
        QFETCH(QStringList, competitors);
        QFETCH(QList<QVariantList>, armStarter);
        // Belongs to the event but starts in no race, and is not in the file either.
        m_db->query("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) "
                    "VALUES (:v, 'Alt', 'Anton', 'm', 1970, 'SC')", {{":v", m_event}});
        // The different code 0999 keeps the importer from taking this race for the one in the
        // file.
        if (otherRace) {
            const QVariant other = m_db->value("INSERT INTO wettkaempfe (veranstaltungs_id, name, code) "
                                               "VALUES (:v, 'RS', '0999') RETURNING id", {{":v", m_event}});
            const QVariant andere = m_db->value("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, "
                                                "geschlecht, jahrgang, verein) VALUES (:v, 'Andere', 'A', 'w', 2000, "
                                                "'SC') RETURNING id", {{":v", m_event}});
            m_db->query("INSERT INTO starter (wettkampf_id, wettkaempfer_id) VALUES (:w, :k)", {{":w", other}, {":k", andere}});
        }
        QCOMPARE(import(), 5);
        QByteArray teilnehmer = read_all(kSlalom + "/tblTeilnehmer.csv");
        // The search text must match the fixture's row exactly, since replace() does nothing
        // otherwise. Arm would then keep number 1 and 12.5 points, and the rows expecting 11 and
        // 9.5 would fail.
        teilnehmer.replace("\"Arm\",\"Ada\",2015,\"W\",\"SC Quernau\",\"RKM\",4711,,2,,,,,1,12.5,,",
                           "\"Arm\",\"Ada\",2015,\"W\",\"SC Quernau\",\"RKM\",4711,,2,,,,,11,9.5,,");
        teilnehmer += "\"Neu\",\"Nele\",2014,\"W\",\"SC Quernau\",\"RKM\",4720,,1,,,,,6,,,\n";
        serve({{"tblTeilnehmer", teilnehmer}});

        QCOMPARE(import(answer), count);
        // Two imports, one question: only the second one met a race with the same code.
        QCOMPARE(m_questions, 1);
        QCOMPARE(names("SELECT name FROM wettkaempfer ORDER BY name"), competitors);
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkaempfe WHERE code = '0123'"), QVariant(1));
        // Still three groups, so those of the replaced race do not remain beside the new ones.
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkampf_altersklassen"), QVariant(3));
        // With the second race Andere sorts before Arm, so the first row is skipped. Alt has no
        // starter and does not shift the position.
        QCOMPARE(starters().mid(otherRace ? 1 : 0, 1), armStarter);
    }

    void failureAfterReplacingKeepsTheOldRace()
    {
        QCOMPARE(import(), 5);
        // The last name is empty, which passes the reading of the file but violates a required
        // field on storing.
        serve({{"tblTeilnehmer", "nachname,vorname,jahrgang,sex,verein\n,\"Ohne Namen\",2010,\"W\",\"SC\"\n"}});
        QVERIFY(failure_text([&] { import(ImportAnswer::Ja); }).contains("Das Pflichtfeld \"name\" ist nicht gefüllt."));
        // Race, groups and starters must be as the first import left them, although the answer Ja
        // allowed replacing them.
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkaempfe"), QVariant(1));
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkampf_altersklassen"), QVariant(3));
        QCOMPARE(starters().size(), 5);
    }

    void withoutClassesTheRaceGetsTheTemplate()
    {
        // Only the heading row: the table exists with its columns, so the checks pass, but it
        // defines no group.
        serve({{"tblKlasse", "id,klname,geschlecht,bis_jahrgang,sortpos\n"}});
        QCOMPARE(import(), 5);
        // The groups come from the template and are inactive, so none of them is assigned to a
        // starter.
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkampf_altersklassen WHERE active = 0"), QVariant(38));
        QCOMPARE(m_db->value("SELECT count(*) FROM wettkampf_altersklassen WHERE active = 1"), QVariant(0));
        // Assigned groups stay empty; the calculated ones follow the template.
        QCOMPARE(m_db->query("SELECT a.altersklasse_kurz, s.wettkampf_altersklassen_id FROM starter s "
                             "JOIN wettkaempfer w ON w.id = s.wettkaempfer_id "
                             "JOIN wettkampf_altersklassen a ON a.id = s.berechnete_altersklassen_id "
                             "WHERE w.name = 'Arm'"),
                 (QList<QVariantList>{{"wU10", {}}}));
    }

    void headerFields()
    {
        QByteArray kopf = read_all(kSlalom + "/tblListenkopf.csv");
        // Removes the first of the two temperatures. The second keeps its place behind the slash,
        // giving " / -2" instead of "-5 / -2".
        kopf.replace("3,45,\"-5\"\n", "");
        kopf += "3,99,\"unbekannt\"\n";
        serve({{"tblListenkopf", kopf}, {"tblBewerb", kBewerbTyp8}});
        // Must be announced before the import. The test also fails if the warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, "tblListenkopf: nicht vorgesehene Feld-ID 99 mit dem Wert \"unbekannt\"");
        QCOMPARE(import(), 5);
        QCOMPARE(race("meteo"), QVariant(R"({"1":{"wetter":"sonnig","schnee":"hart","temp":" / -2"}})"));
        // Without the course name the competition's place stands in; rows of other disciplines count not.
        serve({{"tblListenkopf", "disziplin,id,value\n3,15,\"Hangweg\"\n3,99,\"anders\"\n"},
               {"tblDisziplin", "dtyp,aktiv,bewerbsbezeichnung,durchgaenge\n2,1,\"RS\",1\n"}});
        QCOMPARE(import(), 5);
        QCOMPARE(race("strecke"), QVariant(R"({"1":"Quernau"})"));
        QCOMPARE(race("disziplin"), QVariant("RS"));
        // An empty code cannot identify the race, which is why the next import has to match by
        // other fields.
        QCOMPARE(race("code"), QVariant(""));
        // A race without number is found again by name and discipline.
        QCOMPARE(import(), std::nullopt);
        // Three imports, one question: the second one differed from the first race and was added
        // without asking.
        QCOMPARE(m_questions, 1);
    }
};

KOVRA_TEST_MAIN(TestDsvAlpin)
#include "tst_dsv_alpin.moc"
