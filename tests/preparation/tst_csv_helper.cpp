/*
 * Imports participant files into a fresh database and compares what is stored, asked or refused. A
 * test writes a file with file() and runs it through import(), which takes the answers to the
 * importer's questions from m_answers and records the questions in m_questions; competitors() and
 * starters() then read the result. The helpers before the class build .xlsx and .ods packages or
 * patch stored .xls files, so one list can arrive in several formats. The tests lean on a fixed
 * order in the importer: header, rows, questions, then the store as a whole.
 */
#include "core/exceptions.h"
#include "database/database.h"
#include "preparation/csv_helper.h"

#include "support/failuretext.h"
#include "support/memorycap.h"
#include "support/punktelistenfixtures.h"
#include "support/spreadsheetfixtures.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QQueue>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

// One list with values the import has to translate: sex F becomes w and M becomes m, the
// association RKMLN becomes RKM, and the quoted club holds the delimiter. Paul has no code. The
// stored result is kSpreadsheetRows.
const QByteArray kSpreadsheetCsv = "Name,Vorname,Jahrgang,Geschlecht,Verein,Verband,Code\n"
                                   "Müller,Anna,2012,F,SC Quernau,RKMLN,12345\n"
                                   "Berg,Paul,2011,M,\"TSV Berg, Abt. Ski\",RKM,\n";

// A minimal .xlsx package with the sheet data `rows` (the <row> elements) and shared strings.
QByteArray xlsx_package(const QByteArray &rows, const QList<QByteArray> &strings = {})
{
    // The texts go into the XML as they are, without escaping, so they must not hold an ampersand
    // or a less-than sign. A text's place in the list, counted from 0, is the index that cells of
    // type s refer to.
    ZipFixtures::Content items;
    for (const QByteArray &s : strings)
        items.append({"<si><t>" + s + "</t></si>"});
    return SpreadsheetFixtures::xlsx({{rows}}, items);
}

// Builds one sheet cell around ready-made inner XML, so the caller passes the value together with
// its element. An empty type leaves out the t attribute, and a cell without t holds a number in
// this format.
QByteArray cell(const char *ref, const QByteArray &type, const QByteArray &content)
{
    return QByteArray("<c r=\"") + ref + "\"" + (type.isEmpty() ? QByteArray() : " t=\"" + type + "\"") + ">" + content
           + "</c>";
}

// The table of kSpreadsheetCsv, its texts as shared strings (numbers as numbers).
QByteArray xlsx()
{
    // The index points into the list of shared strings at the end: 0 to 6 are the headers, 7 to 11
    // Anna's texts, 12 to 16 Paul's. A string put in between shifts the ones behind it.
    const auto s = [](const char *ref, int index) { return cell(ref, "s", "<v>" + QByteArray::number(index) + "</v>"); };
    const auto n = [](const char *ref, const char *value) { return cell(ref, "", QByteArray("<v>") + value + "</v>"); };
    // Paul's year is written as 2011.0 to check that a whole number with a decimal part still
    // counts as a year. His row has no cell in column G, so his code stays empty.
    return xlsx_package(
        "<row r=\"1\">" + s("A1", 0) + s("B1", 1) + s("C1", 2) + s("D1", 3) + s("E1", 4) + s("F1", 5) + s("G1", 6) + "</row>"
        "<row r=\"2\">" + s("A2", 7) + s("B2", 8) + n("C2", "2012") + s("D2", 9) + s("E2", 10) + s("F2", 11) + n("G2", "12345") + "</row>"
        "<row r=\"3\">" + s("A3", 12) + s("B3", 13) + n("C3", "2011.0") + s("D3", 14) + s("E3", 15) + s("F3", 16) + "</row>",
        {"Name", "Vorname", "Jahrgang", "Geschlecht", "Verein", "Verband", "Code", "Müller", "Anna", "F", "SC Quernau",
         "RKMLN", "Berg", "Paul", "M", "TSV Berg, Abt. Ski", "RKM"});
}

// The same table as some programs write it: inline strings, one of them in rich-text runs, and
// cells without references.
QByteArray xlsx_inline()
{
    const auto t = [](const QByteArray &text) { return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>"; };
    const auto n = [](const QByteArray &value) { return "<c><v>" + value + "</v></c>"; };
    // Without references a cell's column follows from its place in the row, so no cell may be left
    // out in the middle. Paul's surname comes as the runs Be and rg, which must be joined,
    // followed by a phonetic reading that must not end up in the name.
    return xlsx_package("<row>" + t("Name") + t("Vorname") + t("Jahrgang") + t("Geschlecht") + t("Verein") + t("Verband")
                        + t("Code") + "</row>"
                        "<row>" + t("Müller") + t("Anna") + n("2012") + t("F") + t("SC Quernau") + t("RKMLN") + n("12345") + "</row>"
                        "<row><c t=\"inlineStr\"><is><r><t>Be</t></r><r><t>rg</t></r><rPh><t>ベルク</t></rPh></is></c>"
                        + t("Paul") + n("2011") + t("M") + t("TSV Berg, Abt. Ski") + t("RKM") + "</row>");
}

// Minimal .ods parts with the same table as kSpreadsheetCsv.
QByteArray ods()
{
    const auto t = [](const QByteArray &text) {
        return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
    };
    const auto n = [](const QByteArray &value) {
        return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"><text:p>" + value
               + "</text:p></table:table-cell>";
    };
    // The second table, Notizen, must not be read. Paul's row ends in an empty cell instead of a
    // code, which has to come out like a missing one.
    const QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">)"
        R"(<office:body><office:spreadsheet><table:table table:name="Teilnehmer">)"
        "<table:table-row>" + t("Name") + t("Vorname") + t("Jahrgang") + t("Geschlecht") + t("Verein") + t("Verband") + t("Code") + "</table:table-row>"
        "<table:table-row>" + t("Müller") + t("Anna") + n("2012") + t("F") + t("SC Quernau") + t("RKMLN") + n("12345") + "</table:table-row>"
        "<table:table-row>" + t("Berg") + t("Paul") + n("2011") + t("M") + t("TSV Berg, Abt. Ski") + t("RKM") + "<table:table-cell/></table:table-row>"
        R"(</table:table><table:table table:name="Notizen"><table:table-row>)" + t("nicht importieren") + "</table:table-row></table:table>"
        "</office:spreadsheet></office:body></office:document-content>";
    return PunktelistenFixtures::zip({
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"META-INF/manifest.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
         R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
         R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"},
        {"content.xml", content},
    });
}

QString header_error(const QString &specific)
{
    return "Die erste Zeile der Datei entspricht nicht dem erwarteten Format.\n"
           "Erwartet werden (Komma-, Semikolon- oder Tab-getrennt) mindestens folgende Spalten:\n"
           "Name,Vorname,Jahrgang,Geschlecht,Verein\n"
           "(auch als Nachname, JG, M/W, Gruppe oder Team; dazu wahlweise Verband, Disziplinen, Telefon, E-Mail, "
           "Code, Startpass, Startnummer und Startposition)\n\n"
           + specific;
}

QByteArray ods_package(const QByteArray &tables)
{
    return SpreadsheetFixtures::ods({{tables}});
}

// The competitors of kSpreadsheetCsv as the import stores them into the race "Kinderrennen".
const QList<QVariantList> kSpreadsheetRows{
    {"Müller", "Anna", 2012, "w", "SC Quernau", "RKM", "Kinderrennen", "12345", {}},
    {"Berg", "Paul", 2011, "m", "TSV Berg, Abt. Ski", "RKM", "Kinderrennen", {}, {}},
};

// Returns nothing when the file cannot be opened. asTheOfficeSeesIt() checks for empty content, so
// a lost fixture fails there instead of passing as some refused file.
QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA("fixtures/" + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `content` with `from` replaced by `to`, which must be found once.
QByteArray patched(QByteArray content, const QByteArray &from, const QByteArray &to)
{
    // Anything but one match gives an empty array, and in nested calls that carries through, as
    // empty content has no match either. The test then stops on the empty content and does not run
    // on an unpatched file.
    return content.count(from) == 1 ? content.replace(from, to) : QByteArray();
}

// An .ods cell: a text, or a date shown as `shown`, with a comment when given.
QByteArray ods_text(const QByteArray &text, const QByteArray &comment = {})
{
    // The comment is a paragraph of its own that stands before the cell's text. A reader that
    // collects all paragraphs of the cell would get both, Startgeld offen and Müller.
    const QByteArray annotation =
        comment.isEmpty() ? QByteArray() : "<office:annotation><text:p>" + comment + "</text:p></office:annotation>";
    return "<table:table-cell office:value-type=\"string\">" + annotation + "<text:p>" + text + "</text:p></table:table-cell>";
}

QByteArray ods_number(const QByteArray &value)
{
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"><text:p>" + value
           + "</text:p></table:table-cell>";
}

// The stored date and the shown text are given apart, so that a test can make them differ, as with
// 2011-05-17 shown as 17.05.11.
QByteArray ods_date(const QByteArray &value, const QByteArray &shown)
{
    return "<table:table-cell office:value-type=\"date\" office:date-value=\"" + value + "\"><text:p>" + shown
           + "</text:p></table:table-cell>";
}

QByteArray ods_row(const QByteArray &cells)
{
    return "<table:table-row>" + cells + "</table:table-row>";
}

// The first table as LibreOffice writes an empty one.
const QByteArray kEmptyOdsTable = "<table:table table:name=\"Leer\"><table:table-column/><table:table-row "
                                  "table:number-rows-repeated=\"1048576\"><table:table-cell "
                                  "table:number-columns-repeated=\"1024\"/></table:table-row></table:table>";

} // namespace

// Keeps one database per test run and one temporary directory for them all. Qt Test calls a data
// function once, before init() runs for its rows, so the data functions must not use m_db, m_event
// or m_race; they describe files and expected results, and the ids are filled in by the test
// itself.
class TestCsvHelper : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    QTemporaryDir m_files;
    qint64 m_event = 0;
    qint64 m_race = 0;
    QQueue<ImportAnswer> m_answers;
    QList<ImportQuestion> m_questions;

    // The suffix of the name decides how the importer reads the file, so it matters as much as the
    // content. Truncate clears a longer file left by an earlier row, and the QFile closes on
    // return, so the bytes are on disk before the import opens the path.
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

    // Race 0 means that no race is selected. The returned number counts the competitors taken in,
    // whether new or updated.
    int import(const QString &path, qint64 race = 0)
    {
        return CsvHelper::parse_participants_file_into_db(path, m_event, race, [this](const ImportQuestion &q) {
            m_questions.append(q);
            // A question without a queued answer gets Abbrechen, so an unexpected one before the
            // store stops the import and stays visible in m_questions.
            return m_answers.isEmpty() ? ImportAnswer::Abbrechen : m_answers.dequeue();
        });
    }

    // The text of the error the import ends with, or an empty string when it succeeds.
    QString failure(const QString &path, qint64 race = 0)
    {
        return failure_text([&] { import(path, race); });
    }

    QList<QVariantList> competitors()
    {
        // The tests address these columns by number: 2 is the year, 3 the sex, 4 the club, 5 the
        // association, 6 the disciplines, 7 the code and 8 the phone. A change here breaks
        // kSpreadsheetRows and the calls of at() and mid().
        return m_db->query("SELECT name, vorname, jahrgang, geschlecht, verein, verband, disziplinen_meldesystem, "
                           "code, handy FROM wettkaempfer ORDER BY id");
    }

    QList<QVariantList> starters()
    {
        // The outer join keeps a starter who has a bib but no position in run 1; the position is
        // then NULL.
        return m_db->query("SELECT w.name, s.startnummer, r.startposition FROM starter s "
                           "JOIN wettkaempfer w ON w.id = s.wettkaempfer_id "
                           "LEFT JOIN startreihenfolge r ON r.starter_id = s.id AND r.lauf = 1 ORDER BY w.id");
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDb>();
        // The import gets no connection passed, so this database has to be the default one before
        // a test runs.
        m_db->open_default_connection();
        m_event = m_db->value("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2025-01-15') "
                              "RETURNING id").toLongLong();
        m_race = m_db->value("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin) VALUES (:v, 'Kinderrennen', "
                             "'RS') RETURNING id", {{":v", m_event}}).toLongLong();
        // An answer left over from an earlier row would otherwise be given to the first question
        // of this one.
        m_answers.clear();
        m_questions.clear();
    }

    void cleanup()
    {
        // init() builds the new TestDb before it assigns it, so without this reset the old one
        // would still exist at that moment.
        m_db.reset();
    }

    void headerErrors_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << header_error("Die erste Zeile der Datei ist leer");
        QTest::newRow("no name") << QByteArray("Jahrgang;Verein\n1;A\n")
                                 << header_error("Die erste Zeile der Datei enthält nicht das Pflichtfeld \"Name\" "
                                                 "(oder name/NAME)");
        // The line does hold the word Name, so the complaint is about the missing delimiter and
        // not about the field.
        QTest::newRow("no delimiter") << QByteArray("Name Vorname\n")
                                      << header_error("Das Spalten-Trennzeichen konnte nicht erkannt werden "
                                                      "(erlaubt: , ; TAB)");
        // Cells are not trimmed: only "Name" is recognised.
        QTest::newRow("blanks after commas") << QByteArray("Name, Vorname, Jahrgang, Geschlecht, Verein\n")
                                             << header_error("Pflichtfelder fehlen: vorname, jahrgang, geschlecht, "
                                                             "verein");
    }

    void headerErrors()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QCOMPARE(failure(file("t.csv", content), m_race), expected);
        // The header is checked before the user is asked anything, so a file that cannot be
        // imported raises no question.
        QVERIFY(m_questions.isEmpty());
    }

    // The question depends on the columns and on the race: bibs ask whether to use them, positions
    // without bibs whether to go on, and a plain list without a race whether to import it at all.
    // A plain list with a race and a list with disciplines ask nothing.
    void questions_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("withRace");
        QTest::addColumn<QList<ImportAnswer>>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("count");
        // name, bib, position per starter; "" for no starter row.
        QTest::addColumn<QStringList>("starterRows");
        QTest::addColumn<QString>("disziplinen");

        // Bibs and positions run in opposite order, 7 on position 2 and 8 on position 1, so a
        // mix-up of the two columns would show.
        const QByteArray bibs = "Name;Vorname;Jahrgang;Geschlecht;Verein;Startnummer;Startposition\n"
                                "Arm;Ada;2010;w;SC;7;2\nBein;Bo;2011;m;SC;8;1\n";
        const QByteArray positions = "Name;Vorname;Jahrgang;Geschlecht;Verein;Startpos\nArm;Ada;2010;w;SC;2\n";
        const QByteArray plain = "Name;Vorname;Jahrgang;Geschlecht;Verein\nArm;Ada;2010;w;SC\n";
        const QByteArray registered = "Name;Vorname;Jahrgang;Geschlecht;Verein;Disziplinen\nArm;Ada;2010;w;SC;SL\n";
        using A = ImportAnswer;
        const QStringList bib = {"Startnummern zuweisen"};
        QTest::newRow("bibs, no race, yes") << bibs << false << QList<A>{A::Ja} << bib << 2 << QStringList() << "";
        // Nein means something else without a race: nothing is imported, while with a race,
        // further down, the two competitors are stored without bibs.
        QTest::newRow("bibs, no race, no") << bibs << false << QList<A>{A::Nein} << bib << 0 << QStringList() << "";
        QTest::newRow("bibs, race, yes") << bibs << true << QList<A>{A::Ja} << bib << 2
                                         << QStringList{"Arm 7 2", "Bein 8 1"} << "Kinderrennen";
        QTest::newRow("bibs, race, no") << bibs << true << QList<A>{A::Nein} << bib << 2 << QStringList()
                                        << "Kinderrennen";
        QTest::newRow("bibs, race, cancel") << bibs << true << QList<A>{A::Abbrechen} << bib << 0 << QStringList()
                                            << "";
        // Positions without bibs are not used, even with Ja: the competitor is stored, but gets no
        // starter row and not the name of the race as discipline.
        QTest::newRow("positions only, yes") << positions << true << QList<A>{A::Ja} << QStringList{"Startnummern fehlen"}
                                             << 1 << QStringList() << "";
        QTest::newRow("positions only, closed") << positions << true << QList<A>{A::Abbrechen}
                                                << QStringList{"Startnummern fehlen"} << 0 << QStringList() << "";
        QTest::newRow("plain, no race, yes") << plain << false << QList<A>{A::Ja}
                                             << QStringList{"Wettkämpfer importieren"} << 1 << QStringList() << "";
        QTest::newRow("plain, no race, no") << plain << false << QList<A>{A::Nein}
                                            << QStringList{"Wettkämpfer importieren"} << 0 << QStringList() << "";
        QTest::newRow("plain, race") << plain << true << QList<A>() << QStringList() << 1 << QStringList()
                                     << "Kinderrennen";
        // The Disziplinen column already says what Ada is registered for, so the import goes ahead
        // without a question.
        QTest::newRow("registered, no race") << registered << false << QList<A>() << QStringList() << 1
                                             << QStringList() << "SL";
    }

    void questions()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, withRace);
        QFETCH(QList<ImportAnswer>, answers);
        QFETCH(QStringList, titles);
        QFETCH(int, count);
        QFETCH(QStringList, starterRows);
        QFETCH(QString, disziplinen);
        for (ImportAnswer a : answers)
            m_answers.enqueue(a);
        QCOMPARE(import(file("t.csv", content), withRace ? m_race : 0), count);
        QStringList shown;
        for (const ImportQuestion &q : m_questions)
            shown << q.title;
        QCOMPARE(shown, titles);
        QCOMPARE(int(competitors().size()), count);
        if (count > 0)
            QCOMPARE(competitors().first().at(6).toString(), disziplinen);
        QStringList rows;
        for (const QVariantList &s : starters())
            rows << QStringLiteral("%1 %2 %3").arg(s.at(0).toString(), s.at(1).toString(), s.at(2).toString());
        QCOMPARE(rows, starterRows);
    }

    void questionTexts()
    {
        // A header alone is enough to bring up the question, so the file needs no row.
        m_answers.enqueue(ImportAnswer::Abbrechen);
        import(file("t.csv", "Name;Vorname;Jahrgang;Geschlecht;Verein;Startnr\n"), m_race);
        QCOMPARE(m_questions.size(), 1);
        const ImportQuestion q = m_questions.first();
        QCOMPARE(q.answers, (QList<ImportAnswer>{ImportAnswer::Ja, ImportAnswer::Nein, ImportAnswer::Abbrechen}));
        QCOMPARE(q.default_answer, ImportAnswer::Ja);
        QCOMPARE(q.text, "Die Datei enthält eine Startnummern-Spalte.\nSollen die Wettkämpfer dem oben ausgewählten "
                         "Rennen hinzugefügt, und ggf. bereits vorhandene Startnummern überschrieben werden?\n\n"
                         "Wähle Ja/Yes, um die Startnummern zu berücksichtigen.\nWähle Nein/No, um die "
                         "Wettkämpferdaten ohne Startnummern zu importieren.\nWähle Abbrechen/Cancel, um den Vorgang "
                         "abzubrechen und nichts zu importieren.");
    }

    void valueRules()
    {
        // Header names of another program, quotes, a skipped ";;" record of a spreadsheet export,
        // an empty bib, sex in capitals and a trailing empty line.
        const QByteArray content = "Nachname;Vorname;JG;M/W;Team;Nation;Startnr;Telefon\r\n"
                                   "\"Öz;gür\";Ali;2010;F;\"SC \"\"Alt\"\"\";RKMLN;12;0170\r\n"
                                   ";;;;;;;\r\n"
                                   "Lang;Lea;2011;M;SC;GER;;\r\n"
                                   "\r\n";
        m_answers.enqueue(ImportAnswer::Ja);
        QCOMPARE(import(file("t.csv", content), m_race), 2);
        const QList<QVariantList> rows = competitors();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), (QVariantList{"Öz;gür", "Ali", 2010, "w", "SC \"Alt\"", "RKM", "Kinderrennen", {}, "0170"}));
        QCOMPARE(rows.at(1).mid(3, 3), (QVariantList{"m", "SC", "GER"}));
        // Lea's empty bib gives her no starter row, though she is stored as a competitor.
        QCOMPARE(starters().size(), 1);
        QCOMPARE(starters().first().at(1), QVariant(12));
    }

    void reimportKeepsWhatTheFileLacks()
    {
        const QString full = file("full.csv", "Name,Vorname,Jahrgang,Geschlecht,Verein,Disziplinen,Code,Handy\n"
                                              "Arm,Ada,2010,w,SC,SL,D123,0170\n");
        QCOMPARE(import(full), 1);
        QCOMPARE(import(full), 1);
        QCOMPARE(competitors().first().mid(6), (QVariantList{"SL,SL", "D123", "0170"}));
        // The short file has no Disziplinen column and no race is selected, so it is the one
        // import here that asks.
        m_answers.enqueue(ImportAnswer::Ja);
        QCOMPARE(import(file("short.csv", "Name,Vorname,Jahrgang,Geschlecht,Verein\nArm,Ada,2010,m,SC\n")), 1);
        const QList<QVariantList> rows = competitors();
        QCOMPARE(rows.size(), 1);
        // Sex is no part of what identifies a competitor: the third file says m instead of w and
        // still updates the same row.
        QCOMPARE(rows.first().at(3), QVariant("m"));
        // A column missing in the file leaves the stored value alone; it is not treated as an
        // empty one.
        QCOMPARE(rows.first().mid(6), (QVariantList{"SL,SL", "D123", "0170"}));
    }

    // Every row is checked before anything is stored; one error lists the bad rows with line,
    // column and value, and nothing is stored.
    void badValuesAreRefusedBeforeAnythingIsStored_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("expected");
        // The upper limit moves with the calendar, so the limit and the first year beyond it are
        // worked out on the day of the test.
        const QString next_year = QString::number(QDate::currentDate().year() + 1);
        const QString years = "(erwartet: ganze Zahl von 1900 bis " + QString::number(QDate::currentDate().year()) + ")";
        const QString numbers = "(erwartet: ganze Zahl von 1 bis 9999 oder leer)";
        QTest::newRow("year in words") << QByteArray("Cid;Cy;neunzehn;w;SC;;") << "Spalte \"JG\": \"neunzehn\" ist kein Jahrgang " + years;
        QTest::newRow("year too early") << QByteArray("Cid;Cy;1899;w;SC;;") << "Spalte \"JG\": \"1899\" ist kein Jahrgang " + years;
        QTest::newRow("year to come") << (QByteArray("Cid;Cy;") + next_year.toUtf8() + ";w;SC;;")
                                      << "Spalte \"JG\": \"" + next_year + "\" ist kein Jahrgang " + years;
        QTest::newRow("bib in letters") << QByteArray("Cid;Cy;2012;w;SC;abc;") << "Spalte \"Startnr\": \"abc\" ist keine Startnummer " + numbers;
        // 0 and 10000 are the first numbers outside the range on either side; 1899 and next year
        // do the same for the year of birth.
        QTest::newRow("bib 0") << QByteArray("Cid;Cy;2012;w;SC;0;") << "Spalte \"Startnr\": \"0\" ist keine Startnummer " + numbers;
        QTest::newRow("bib too high") << QByteArray("Cid;Cy;2012;w;SC;10000;") << "Spalte \"Startnr\": \"10000\" ist keine Startnummer " + numbers;
        QTest::newRow("position in letters") << QByteArray("Cid;Cy;2012;w;SC;3;x") << "Spalte \"Startpos\": \"x\" ist keine Startposition " + numbers;
        QTest::newRow("sex unknown") << QByteArray("Cid;Cy;2012;q;SC;;") << "Spalte \"Geschlecht\": \"q\" ist kein Geschlecht (erwartet: m, w oder f)";
        QTest::newRow("sex two letters") << QByteArray("Cid;Cy;2012;ww;SC;;") << "Spalte \"Geschlecht\": \"ww\" ist kein Geschlecht (erwartet: m, w oder f)";
        QTest::newRow("required cell empty") << QByteArray("Cid;;2012;w;SC;;") << "Spalte \"Vorname\": Pflichtfeld nicht gefüllt";
        // Blanks alone count as empty in a required cell, so a club of two blanks is refused like
        // a missing one.
        QTest::newRow("required cell blank") << QByteArray("Cid;Cy;2012;w;  ;;") << "Spalte \"Verein\": Pflichtfeld nicht gefüllt";
        // A record with missing fields is reported as a whole, without a column. The 7 is the
        // number of columns in the header.
        QTest::newRow("too few fields") << QByteArray("Cid;Cy;2012")
                                        << "Die Zeile entspricht nicht dem erwarteten Format (3 statt 7 Spalten): Cid;Cy;2012";
    }

    void badValuesAreRefusedBeforeAnythingIsStored()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, expected);
        // The answer stays unused: the rows are checked before the question about the bibs, and
        // m_questions has to be empty below.
        m_answers.enqueue(ImportAnswer::Ja);
        const QString path = file("t.csv", "Name;Vorname;JG;Geschlecht;Verein;Startnr;Startpos\nArm;Ada;2010;w;SC;1;1\n"
                                           "Bein;Bo;2011;M;SC;2;2\n" + record + "\n");
        const QString separator = expected.startsWith("Spalte") ? ", " : ": ";
        QCOMPARE(failure(path, m_race), "Die Datei enthält eine Zeile mit ungültigen Werten; es wurde nichts "
                                        "importiert:\n\nZeile 4" + separator + expected);
        QVERIFY(m_questions.isEmpty());
        QVERIFY(competitors().isEmpty());
    }

    void theFirstTenBadRowsAreListed()
    {
        QByteArray content = "Name;Vorname;Jahrgang;Geschlecht;Verein\n";
        for (int i = 0; i < 12; ++i)
            content += "Arm" + QByteArray::number(i) + ";Ada;" + (i % 2 ? "abc" : "2010") + ";" + (i % 2 ? "w" : "x") + ";SC\n";
        const QString message = failure(file("t.csv", content), m_race);
        const QStringList lines = message.split('\n');
        QCOMPARE(lines.first(), "Die Datei enthält 12 Zeilen mit ungültigen Werten; es wurde nichts importiert:");
        QCOMPARE(lines.value(1), "");
        QCOMPARE(lines.value(2), "Zeile 2, Spalte \"Geschlecht\": \"x\" ist kein Geschlecht (erwartet: m, w oder f)");
        QVERIFY2(lines.value(3).startsWith("Zeile 3, Spalte \"Jahrgang\": \"abc\" ist kein Jahrgang"), qPrintable(message));
        QCOMPARE(lines.value(11), "Zeile 11, Spalte \"Jahrgang\": \"abc\" ist kein Jahrgang (erwartet: ganze Zahl von 1900 bis "
                                      + QString::number(QDate::currentDate().year()) + ")");
        QCOMPARE(lines.value(12), "… und 2 weitere Zeilen.");
        QCOMPARE(lines.size(), 13);
        QVERIFY(competitors().isEmpty());
    }

    // A refusal of the database names the line and undoes the rows before it.
    void refusedRowChangesNothing()
    {
        m_db->query("CREATE TRIGGER gesperrt BEFORE INSERT ON wettkaempfer WHEN NEW.name = 'Cid' "
                    "BEGIN SELECT RAISE(ABORT, 'Dieser Name ist gesperrt'); END");
        const QString path = file("t.csv", "Name;Vorname;Jahrgang;Geschlecht;Verein\nArm;Ada;2010;w;SC\n"
                                           "Bein;Bo;2011;m;SC\nCid;Cy;2012;w;SC\n");
        QCOMPARE(failure(path, m_race), "Zeile 4 konnte nicht gespeichert werden:\nDieser Name ist gesperrt\n\nEs wurde "
                                        "nichts importiert.");
        QVERIFY(competitors().isEmpty());
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QString text = "Name;Vorname;Jahrgang;Geschlecht;Verein\nMüller;Jörg;2010;m;Skiclub Öhringen\n"
                             "Weiß;Käthe;2011;w;SV Füssen\n";
        QStringEncoder cp1252("windows-1252");
        // Without a mark in the file the encoding has to be recognised from the bytes: ü is FC in
        // this code page, 9F in Mac Roman and two bytes in UTF-8.
        QTest::newRow("cp1252") << QByteArray(cp1252.encode(text));
        QTest::newRow("utf-8 with bom") << "\xEF\xBB\xBF" + text.toUtf8();
        // Lines end in a carriage return alone, so a reader that splits at line feeds would see
        // one long header.
        QTest::newRow("cr line ends") << text.toUtf8().replace('\n', '\r');
        // "CSV (Macintosh)", which the detector takes for a Central European code page.
        QStringEncoder mac_roman("macintosh");
        QTest::newRow("mac roman, cr line ends") << QByteArray(mac_roman.encode(text)).replace('\n', '\r');
    }

    void encodings()
    {
        QFETCH(QByteArray, content);
        // Two competitors mean that the line ends were understood; the umlauts below show that the
        // encoding was.
        QCOMPARE(import(file("t.txt", content), m_race), 2);
        const QList<QVariantList> rows = competitors();
        QCOMPARE(rows.at(0).mid(0, 2), (QVariantList{"Müller", "Jörg"}));
        QCOMPARE(rows.at(0).at(4), QVariant("Skiclub Öhringen"));
        QCOMPARE(rows.at(1).mid(0, 2), (QVariantList{"Weiß", "Käthe"}));
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QByteArray binary;
        // 7919 is odd, so the values run through all 256 bytes before they repeat, 16 times in
        // 4096. That includes zero bytes and sequences that are no UTF-8.
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 7919) % 256));
        QTest::newRow("binary") << "t.csv" << binary
                                << "Die Datei t.csv ist keine lesbare Textdatei: Ihre Zeichen sind weder UTF-8 noch "
                                   "in einer anderen erkennbaren Kodierung gespeichert. Bitte die Datei als CSV in "
                                   "UTF-8 speichern.";
        // Suffixes are compared by case: .CSV is refused while .csv is accepted.
        QTest::newRow("capital suffix") << "t.CSV" << QByteArray("Name,Vorname\n")
                                        << "Nicht unterstützter Dateityp \".CSV\".\nEs werden folgende Dateitypen "
                                           "akzeptiert:\n.csv, .xls, .xlsx, .ods, .txt";
        QTest::newRow("broken xlsx") << "t.xlsx" << QByteArray("kein zip")
                                     << "Die Tabelle \"t.xlsx\" konnte nicht gelesen werden: Sie ist keine gültige "
                                        "Tabellendatei (.xlsx).";
        // A good zip archive is not enough: without the parts of a workbook it is refused like the
        // broken file above.
        QTest::newRow("zip renamed to .xlsx") << "t.xlsx" << PunktelistenFixtures::zip({{"liesmich.txt", "Name;Vorname\n"}})
                                              << "Die Tabelle \"t.xlsx\" konnte nicht gelesen werden: Sie ist keine "
                                                 "gültige Tabellendatei (.xlsx).";
        QTest::newRow("zip renamed to .ods") << "t.ods" << PunktelistenFixtures::zip({{"content.xml", "<kein/>"}})
                                             << "Die Tabelle \"t.ods\" konnte nicht gelesen werden: Sie ist keine "
                                                "gültige Tabellendatei (.ods).";
        QTest::newRow("broken xls") << "t.xls" << QByteArray("kein xls")
                                    << "Die Tabelle \"t.xls\" konnte nicht gelesen werden: keine lesbare .xls-Datei";
    }

    void unreadableFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString message = failure(file(name, content), m_race);
        QVERIFY2(message.startsWith(expected), qPrintable(message));
    }

    void spreadsheets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QFile xls(QFINDTESTDATA("fixtures/teilnehmer.xls"));
        // A failed QVERIFY leaves the data function, so without the fixture none of the rows below
        // is added.
        QVERIFY(xls.open(QIODevice::ReadOnly));
        QTest::newRow("csv") << "t.csv" << kSpreadsheetCsv;
        QTest::newRow("xls") << "t.xls" << xls.readAll();
        QTest::newRow("xlsx") << "t.xlsx" << xlsx();
        QTest::newRow("xlsx with inline strings") << "t.xlsx" << xlsx_inline();
        QTest::newRow("ods") << "t.ods" << ods();
    }

    void spreadsheets()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QCOMPARE(import(file(name, content), m_race), 2);
        QCOMPARE(competitors(), kSpreadsheetRows);
    }

    // Files as spreadsheet programs and libraries write them import what the office sees in them,
    // or are refused with a German text that says why, and nothing is stored.
    void asTheOfficeSeesIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QVariantList>>("rows");
        // The start of the refusal; "" when the file imports `rows`.
        QTest::addColumn<QString>("refusal");

        const QByteArray header = ods_text("Name") + ods_text("Vorname") + ods_text("Jahrgang") + ods_text("Geschlecht")
                                  + ods_text("Verein") + ods_text("Verband") + ods_text("Code");
        // The three comments sit where they could do harm: in the header Name, in a name and in a
        // sex. replace() changes its object, so it works on a copy of the header, which later rows
        // use again.
        QTest::newRow("ods, comments on a name, a sex and a header cell")
            << "t.ods"
            << ods_package("<table:table table:name=\"Teilnehmer\">"
                           + ods_row(QByteArray(header).replace("<text:p>Name", "<office:annotation><text:p>Pflichtspalte"
                                                                                 "</text:p></office:annotation><text:p>Name"))
                           + ods_row(ods_text("Müller", "Startgeld offen") + ods_text("Anna") + ods_number("2012")
                                     + ods_text("F", "Mädchen") + ods_text("SC Quernau") + ods_text("RKMLN")
                                     + ods_number("12345"))
                           + ods_row(ods_text("Berg") + ods_text("Paul") + ods_number("2011") + ods_text("M")
                                     + ods_text("TSV Berg, Abt. Ski") + ods_text("RKM"))
                           + "</table:table>")
            << kSpreadsheetRows << "";

        // Names, years, association and code as formulas, as LibreOffice writes them.
        const QByteArray formulas = fixture("formeln.xls");
        QTest::newRow("xls, formulas in required and optional columns") << "t.xls" << formulas << kSpreadsheetRows << "";
        // The same file without the records that hold the text results of A2 and B3.
        QTest::newRow("xls, formulas whose results the file lacks")
            << "t.xls"
            << patched(patched(formulas, QByteArrayLiteral("\x07\x02\x09\x00\x06\x00\x00M\xfcller"), QByteArray("\0\0\x09\x00\x06\x00\x00M\xfcller", 13)),
                       QByteArrayLiteral("\x07\x02\x07\x00\x04\x00\x00Paul"), QByteArray("\0\0\x07\x00\x04\x00\x00Paul", 11))
            << QList<QVariantList>()
            << "Die Datei \"t.xls\" wird nicht importiert: Die Zellen A2, B3 enthalten Formeln, deren Ergebnis nicht in "
               "der Datei gespeichert ist. Bitte die Datei in Excel oder LibreOffice öffnen und als .xlsx speichern.";
        const auto inline_text = [](const char *ref, const QByteArray &text) {
            return cell(ref, "inlineStr", "<is><t>" + text + "</t></is>");
        };
        // A2 feeds the required column Name and has no stored result, so the file is refused. F2
        // lacks its result as well, but Alter is no column of the import, and the message names A2
        // alone.
        QTest::newRow("xlsx, a formula without its result")
            << "t.xlsx"
            << xlsx_package("<row r=\"1\">" + inline_text("A1", "Name") + inline_text("B1", "Vorname")
                            + inline_text("C1", "Jahrgang") + inline_text("D1", "Geschlecht") + inline_text("E1", "Verein")
                            + inline_text("F1", "Alter") + "</row><row r=\"2\">"
                            + cell("A2", "str", "<f>CONCATENATE(\"Mül\",\"ler\")</f>") + inline_text("B2", "Anna")
                            + cell("C2", "", "<v>2012</v>") + inline_text("D2", "w") + inline_text("E2", "SC")
                            + cell("F2", "", "<f>2025-C2</f>") + "</row>")
            << QList<QVariantList>()
            << "Die Datei \"t.xlsx\" wird nicht importiert: Die Zelle A2 enthält eine Formel, deren Ergebnis nicht in "
               "der Datei gespeichert ist. Bitte die Datei in Excel oder LibreOffice öffnen und als .xlsx speichern.";

        // Years as dates showing the year or the whole date, and a date in another column.
        QList<QVariantList> dated = kSpreadsheetRows;
        // Index 6 is the column of the disciplines, which here holds a date and has to arrive as
        // the text that the sheet shows.
        dated[0][6] = "15.01.2025";
        const auto s = [](const char *ref, int index) { return cell(ref, "s", "<v>" + QByteArray::number(index) + "</v>"); };
        // The style is a position in cellXfs counted from 0; without it the value stays a plain
        // number.
        const auto n = [](const char *ref, const QByteArray &value, const QByteArray &style = {}) {
            return "<c r=\"" + QByteArray(ref) + "\"" + (style.isEmpty() ? QByteArray() : " s=\"" + style + "\"") + "><v>"
                   + value + "</v></c>";
        };
        // Day 40909 is 1 January 2012 in style 1, which shows just the year, and day 40680 is 17
        // May 2011 in style 2, a full date; the year column takes the year of both. Day 45672 is
        // 15 January 2025 in style 3 and becomes 15/01/2025 in the disciplines, in the format of
        // its cell.
        QTest::newRow("xlsx, years formatted as dates")
            << "t.xlsx"
            << SpreadsheetFixtures::xlsx(
                   {{"<row r=\"1\">" + s("A1", 0) + s("B1", 1) + s("C1", 2) + s("D1", 3) + s("E1", 4) + s("F1", 5) + s("G1", 6)
                     + s("H1", 17) + "</row>"
                     "<row r=\"2\">" + s("A2", 7) + s("B2", 8) + n("C2", "40909", "1") + s("D2", 9) + s("E2", 10)
                     + s("F2", 11) + n("G2", "12345") + n("H2", "45672", "3") + "</row>"
                     "<row r=\"3\">" + s("A3", 12) + s("B3", 13) + n("C3", "40680", "2") + s("D3", 14) + s("E3", 15)
                     + s("F3", 16) + "</row>"}},
                   {{"<si><t>Name</t></si><si><t>Vorname</t></si><si><t>Jahrgang</t></si><si><t>Geschlecht</t></si>"
                     "<si><t>Verein</t></si><si><t>Verband</t></si><si><t>Code</t></si><si><t>Müller</t></si>"
                     "<si><t>Anna</t></si><si><t>F</t></si><si><t>SC Quernau</t></si><si><t>RKMLN</t></si>"
                     "<si><t>Berg</t></si><si><t>Paul</t></si><si><t>M</t></si><si><t>TSV Berg, Abt. Ski</t></si>"
                     "<si><t>RKM</t></si><si><t>Disziplinen</t></si>"}},
                   "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\"/>"
                   "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy;@\"/></numFmts>"
                   "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
                   "<xf numFmtId=\"165\"/></cellXfs>")
            << QList<QVariantList>{{"Müller", "Anna", 2012, "w", "SC Quernau", "RKM", "15/01/2025", "12345", {}},
                                   kSpreadsheetRows.at(1)}
            << "";
        QTest::newRow("xls, years formatted as dates") << "t.xls" << fixture("jahrgang_datum.xls") << dated << "";
        // Paul's date is shown with a two-digit year, while its stored value says 2011. In the
        // disciplines the shown text 15.01.2025 is expected and not the stored 2025-01-15.
        QTest::newRow("ods, years formatted as dates")
            << "t.ods"
            << ods_package("<table:table table:name=\"Teilnehmer\">" + ods_row(header + ods_text("Disziplinen"))
                           + ods_row(ods_text("Müller") + ods_text("Anna") + ods_date("2012-01-01", "2012") + ods_text("F")
                                     + ods_text("SC Quernau") + ods_text("RKMLN") + ods_number("12345")
                                     + ods_date("2025-01-15", "15.01.2025"))
                           + ods_row(ods_text("Berg") + ods_text("Paul") + ods_date("2011-05-17T00:00:00", "17.05.11")
                                     + ods_text("M") + ods_text("TSV Berg, Abt. Ski") + ods_text("RKM"))
                           + "</table:table>")
            << dated << "";

        // C2 9F is well-formed UTF-8 for U+009F, so decoding succeeds and the check of the values
        // has to find it. It is also what a Mac Roman ü becomes when its byte 9F is taken for
        // Latin-1.
        QTest::newRow("csv, a control character in a name")
            << "t.csv" << QByteArray("Name;Vorname;Jahrgang;Geschlecht;Verein\nM\xc2\x9fller;Anna;2012;w;SC\n")
            << QList<QVariantList>()
            << "Die Datei enthält eine Zeile mit ungültigen Werten; es wurde nichts importiert:\n\nZeile 2, Spalte "
               "\"Name\": \"M\u009fller\" enthält das Steuerzeichen U+009F; die Datei ist wohl in einer anderen "
               "Kodierung gespeichert";

        // The list on the second sheet, the first one hidden, empty or holding something else.
        const QString second_sheet = "Ihr erstes Tabellenblatt \"%1\" ist ausgeblendet. Gelesen wird nur das erste "
                                     "Tabellenblatt; die Teilnehmerliste muss dort stehen. Bitte das Blatt einblenden "
                                     "oder die Liste auf das erste Tabellenblatt legen.";
        QTest::newRow("xlsx, hidden first sheet")
            << "t.xlsx"
            << SpreadsheetFixtures::xlsx({{"<row r=\"1\">" + inline_text("A1", "Name") + inline_text("B1", "Vorname")
                                           + inline_text("C1", "Jahrgang") + inline_text("D1", "Geschlecht")
                                           + inline_text("E1", "Verein") + "</row>"}},
                                         {}, {}, "state=\"hidden\"")
            << QList<QVariantList>()
            << "Die Datei \"t.xlsx\" wird nicht importiert: " + second_sheet.arg("Teilnehmer");
        // The first sheet's entry with the state byte that hides it.
        const QByteArray second_list = fixture("liste_auf_blatt_2.xls");
        // liste_auf_blatt_2.xls serves twice: patched it has a hidden first sheet, and unpatched,
        // further down, its visible first sheet holds another table.
        QTest::newRow("xls, hidden first sheet")
            << "t.xls"
            << patched(second_list, QByteArrayLiteral("\x00\x00\x0a\x00Hilfsdaten"), QByteArrayLiteral("\x01\x00\x0a\x00Hilfsdaten"))
            << QList<QVariantList>() << "Die Datei \"t.xls\" wird nicht importiert: " + second_sheet.arg("Hilfsdaten");
        // ta1 is a visible style that comes first, so the reader has to follow the table's style
        // name to ta2. The hidden sheet has a proper header and is still refused, so hiding counts
        // before content.
        QTest::newRow("ods, hidden first sheet")
            << "t.ods"
            << SpreadsheetFixtures::ods(
                   {{"<table:table table:name=\"Alt\" table:style-name=\"ta2\">" + ods_row(header) + "</table:table>"
                     "<table:table table:name=\"Teilnehmer\">" + ods_row(header) + "</table:table>"}},
                   "<style:style style:name=\"ta1\" style:family=\"table\"><style:table-properties table:display=\"true\"/>"
                   "</style:style><style:style style:name=\"ta2\" style:family=\"table\"><style:table-properties "
                   "table:display=\"false\"/></style:style>")
            << QList<QVariantList>() << "Die Datei \"t.ods\" wird nicht importiert: " + second_sheet.arg("Alt");
        const QString first_sheet = "\n\nGelesen wurde das erste Tabellenblatt \"%1\". Die Teilnehmerliste muss auf "
                                    "dem ersten Tabellenblatt stehen.";
        // The empty sheet spans 1048576 rows by repeat counts alone. It must be reported as empty,
        // not as too large.
        QTest::newRow("ods, empty first sheet")
            << "t.ods" << ods_package(kEmptyOdsTable + "<table:table table:name=\"Teilnehmer\">" + ods_row(header) + "</table:table>")
            << QList<QVariantList>() << header_error("Das erste Tabellenblatt ist leer.") + first_sheet.arg("Leer");
        QTest::newRow("xls, another table on the first sheet")
            << "t.xls" << second_list << QList<QVariantList>()
            << header_error("Die erste Zeile der Datei enthält nicht das Pflichtfeld \"Name\" (oder name/NAME)")
                   + first_sheet.arg("Hilfsdaten");
        QTest::newRow("ods, a note on the first sheet")
            << "t.ods"
            << ods_package("<table:table table:name=\"Hinweise\">" + ods_row(ods_text("Bitte ab Blatt 2 eintragen"))
                           + "</table:table><table:table table:name=\"Teilnehmer\">" + ods_row(header) + "</table:table>")
            << QList<QVariantList>()
            << header_error("Die erste Zeile der Datei enthält nicht das Pflichtfeld \"Name\" (oder name/NAME)")
                   + first_sheet.arg("Hinweise");
    }

    void asTheOfficeSeesIt()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QString, refusal);
        // Catches a missing fixture or a patch that found nothing; either would otherwise reach
        // the import as an empty file.
        QVERIFY(!content.isEmpty());
        int count = 0;
        // The count is set when import() returns, so it stays 0 after an error. An empty message
        // means that no error came.
        const QString message = failure_text([&] { count = import(file(name, content), m_race); });
        if (refusal.isEmpty()) {
            QCOMPARE(message, QString());
            QCOMPARE(count, int(rows.size()));
            QCOMPARE(competitors(), rows);
        } else {
            QVERIFY2(message.startsWith(refusal), qPrintable(message));
            QVERIFY(competitors().isEmpty());
        }
    }

    // A small file whose content lies far out is refused at once, its memory bounded by what the
    // file holds rather than by the range it spans.
    void contentBeyondTheLimitsIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("where");
        const auto t = [](const char *ref, const QByteArray &text) { return cell(ref, "inlineStr", "<is><t>" + text + "</t></is>"); };
        const QByteArray header = "<row r=\"1\">" + t("A1", "Name") + t("B1", "Vorname") + t("C1", "Jahrgang")
                                  + t("D1", "Geschlecht") + t("E1", "Verein") + "</row>";
        // XFD is column 16384 and 1048576 the last row, so a handful of cells spans the full range
        // of a sheet.
        QTest::newRow("xlsx, last cell of the sheet")
            << "gross.xlsx" << xlsx_package(header + "<row r=\"1048576\">" + cell("XFD1048576", "", "<v>1</v>") + "</row>")
            << "Zeile 1048576, Spalte 16384";
        // GT is column 7 * 26 + 20 = 202, past the limit of 200, while the row is well within its
        // own.
        QTest::newRow("xlsx, far column")
            << "gross.xlsx" << xlsx_package(header + "<row r=\"2\">" + t("A2", "Arm") + t("GT2", "x") + "</row>")
            << "Zeile 2, Spalte 202";
        // Row 100001 is the first one past the limit of 100000.
        QTest::newRow("xlsx, far row")
            << "gross.xlsx" << xlsx_package(header + "<row r=\"100001\">" + t("A100001", "Arm") + "</row>")
            << "Zeile 100001, Spalte 1";
        const auto p = [](const QByteArray &text) {
            return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
        };
        const QByteArray ods_header = "<table:table-row>" + p("Name") + p("Vorname") + p("Jahrgang") + p("Geschlecht")
                                      + p("Verein") + "</table:table-row>";
        // One cell repeated over 1048575 rows and 16384 columns stands for about 17 billion cells.
        // Unrolling it would break the memory cap, so the place has to come from the counts: row 2
        // is the first one too wide.
        QTest::newRow("ods, repeated cells")
            << "gross.ods"
            << ods_package("<table:table table:name=\"T\">" + ods_header
                           + "<table:table-row table:number-rows-repeated=\"1048575\">"
                             "<table:table-cell table:number-columns-repeated=\"16384\" office:value-type=\"string\">"
                             "<text:p>x</text:p></table:table-cell></table:table-row></table:table>")
            << "Zeile 2, Spalte 16384";
        // Here the width is fine and the height is not: the header plus 1048575 repeated rows end
        // in row 1048576, which the message names.
        QTest::newRow("ods, repeated rows")
            << "gross.ods"
            << ods_package("<table:table table:name=\"T\">" + ods_header
                           + "<table:table-row table:number-rows-repeated=\"1048575\">" + p("Arm")
                           + "</table:table-row></table:table>")
            << "Zeile 1048576, Spalte 1";
        QByteArray wide = "Name;Vorname;Jahrgang;Geschlecht;Verein\nArm;Ada;2010;w;SC";
        // SC is field 5, and 200 more delimiters put the x into field 205.
        wide += QByteArray(200, ';') + "x\n";
        QTest::newRow("csv, far column") << "breit.csv" << wide << "Zeile 2, Spalte 205";
    }

    void contentBeyondTheLimitsIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, where);
        const QString path = file(name, content);
        QVERIFY(content.size() < 4096);
        QString message;
        {
            // The cap is 256 MiB, and the inner block ends the object's life before the comparison
            // below. capped() has to be true, or the test would show nothing about memory.
            const MemoryCap cap(256 << 20);
            QVERIFY(cap.capped());
            // Catches here instead of using failure(), so that running out of memory becomes a
            // text of its own and shows up in the comparison.
            try {
                import(path, m_race);
            } catch (const KovraApplicationError &e) {
                message = e.message;
            } catch (const std::bad_alloc &) {
                message = "bad_alloc";
            }
        }
        QCOMPARE(message, "Die Datei \"" + name + "\" wird nicht importiert: Sie hat Inhalt in " + where
                              + ". Eine Teilnehmerliste darf höchstens 100000 Zeilen und 200 Spalten haben.");
        QVERIFY(competitors().isEmpty());
    }

    // A store with bibs gives every starter the calculated age group the schema's triggers give
    // (recomputed here by the competitors' one), a new starter as a known one, and leaves the
    // starters' trigger in place, also after a refusal. Its connection syncs its commits again
    // as before, once the store is done.
    void newStartersGetTheCalculatedAgeGroup()
    {
        const auto klasse = [this](const char *name, const char *geschlecht, int von, int bis) {
            return m_db->value("INSERT INTO wettkampf_altersklassen (wettkampf_id, altersklasse, altersklasse_kurz, "
                               "geschlecht, alter_von, alter_bis, startreihenfolge_a, relative_staerke, active) "
                               "VALUES (:r, :n, :n, :g, :von, :bis, 1, 0, 1) RETURNING id",
                               {{":r", m_race}, {":n", name}, {":g", geschlecht}, {":von", von}, {":bis", bis}});
        };
        // A girl born in 2012 fits both U14w and U16w, so the store has to choose between them
        // just as the triggers do.
        klasse("U14w", "w", 12, 13);
        klasse("U16w", "w", 12, 15);
        klasse("U14m", "m", 12, 13);
        const QVariant fremd = klasse("Fremd", "m", 30, 40);
        // A known starter with a group of another age: the store updates his competitor.
        const qint64 bekannt = m_db->value("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, jahrgang, "
                                           "geschlecht, verein) VALUES (:v, 'Dorn', 'Di', 2011, 'm', 'SC') RETURNING id",
                                           {{":v", m_event}}).toLongLong();
        // Dorn was born in 2011, far from the ages 30 to 40 of Fremd. If the import left his group
        // alone, the comparison with the recomputed groups would fail.
        m_db->query("INSERT INTO starter (wettkampf_id, wettkaempfer_id, berechnete_altersklassen_id) "
                    "VALUES (:r, :w, :g)", {{":r", m_race}, {":w", bekannt}, {":g", fremd}});
        // Gives 1 while the trigger exists. It is asked after the refused import and after the
        // finished one, as a store that takes the trigger away has to put it back on both ways
        // out.
        const QString trigger = "SELECT count(*) FROM sqlite_schema WHERE name = 'starter_berechne_ak'";
        const QString gruppen = "SELECT w.name, s.berechnete_altersklassen_id FROM starter s "
                                "JOIN wettkaempfer w ON w.id = s.wettkaempfer_id ORDER BY w.name";

        const QString sync = "PRAGMA synchronous";
        // In SQLite, synchronous is a setting of the connection and is not kept in the database
        // file, so it is read through KovraDatabase, before the first import.
        const QVariant sync_vorher = KovraDatabase::select_one_field(sync);
        // Bib 9 belongs to the second row, so Arm comes before the row that is refused.
        m_db->query("CREATE TRIGGER gesperrt BEFORE INSERT ON starter WHEN NEW.startnummer = 9 "
                    "BEGIN SELECT RAISE(ABORT, 'Diese Startnummer ist gesperrt'); END");
        const QByteArray kopf = "Name;Vorname;Jahrgang;Geschlecht;Verein;Startnummer\n";
        m_answers.enqueue(ImportAnswer::Ja);
        QVERIFY(failure(file("t.csv", kopf + "Arm;Ada;2012;w;SC;1\nBein;Bo;2010;m;SC;9\n"), m_race)
                    .contains("Diese Startnummer ist gesperrt"));
        // Dorn's row from the setup is the one starter left; Arm has been undone with the rest.
        QCOMPARE(m_db->value("SELECT count(*) FROM starter"), QVariant(1));
        QCOMPARE(m_db->value(trigger), QVariant(1));
        QCOMPARE(KovraDatabase::select_one_field(sync), sync_vorher);
        m_db->query("DROP TRIGGER gesperrt");

        m_answers.enqueue(ImportAnswer::Ja);
        // The five rows cover different cases: Arm has two matching groups, Bein and Eck have
        // none, Cid has one, and Dorn is the known starter.
        QCOMPARE(import(file("t.csv", kopf + "Arm;Ada;2012;w;SC;1\nBein;Bo;2010;m;SC;2\nCid;Cy;2012;m;SC;3\n"
                                             "Dorn;Di;2011;m;SC;4\nEck;Ed;1950;w;SC;5\n"),
                        m_race),
                 5);
        QCOMPARE(m_db->value(trigger), QVariant(1));
        QCOMPARE(KovraDatabase::select_one_field(sync), sync_vorher);
        const QList<QVariantList> gespeichert = m_db->query(gruppen);
        QCOMPARE(gespeichert.size(), 5);
        // Clears the groups and lets the competitors' trigger fill them again; setting jahrgang to
        // itself changes no value but fires it.
        m_db->query("UPDATE starter SET berechnete_altersklassen_id = NULL");
        m_db->query("UPDATE wettkaempfer SET jahrgang = jahrgang");
        QCOMPARE(gespeichert, m_db->query(gruppen));
        // Sorted by name, 0 is Arm, 1 Bein, 2 Cid and 4 Eck. Without these checks the comparison
        // above would also hold if both ways gave nothing but NULL.
        QVERIFY(gespeichert.at(0).at(1).isValid() && gespeichert.at(2).at(1).isValid());
        QVERIFY(gespeichert.at(1).at(1).isNull() && gespeichert.at(4).at(1).isNull());
    }

    void duplicateBibsAreReported()
    {
        // Answers the question about using the bibs. The warning comes as the second question,
        // when the queue is empty, and so gets Abbrechen from import().
        m_answers.enqueue(ImportAnswer::Ja);
        import(file("t.csv", "Name;Vorname;Jahrgang;Geschlecht;Verein;Startnummer\nArm;Ada;2010;w;SC;5\n"
                             "Bein;Bo;2011;m;SC;5\n"),
               m_race);
        QCOMPARE(m_questions.size(), 2);
        const ImportQuestion warning = m_questions.last();
        QVERIFY(warning.warning);
        QCOMPARE(warning.title, "Startnummern mehrfach vergeben");
        QCOMPARE(warning.answers, QList<ImportAnswer>{ImportAnswer::Ok});
        QCOMPARE(warning.text, "Durch den Import mit Startnummern sind nun eine oder mehrere Startnummern in diesem "
                               "Rennen mehrfach vergeben.\n\nBitte die Startliste nach dem letzten Import ggf. "
                               "manuell korrigieren.");
    }
};

KOVRA_TEST_MAIN(TestCsvHelper)
#include "tst_csv_helper.moc"
