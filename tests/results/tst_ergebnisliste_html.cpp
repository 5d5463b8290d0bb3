// The printed result list, read back through Qt's rich-text engine: its tables are walked
// cell by cell, so the checks see what the printed page shows.

#include "database/database.h"
#include "results/ergebnisse.h"
#include "support/htmltables.h"
#include "support/racefixture.h"
#include "support/testmain.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

using ModusKlasse = Ergebnisse::ModusKlasse;
using ModusVerband = Ergebnisse::ModusVerband;
using ModusGesamtzeit = Ergebnisse::ModusGesamtzeit;

namespace {

// Passed as the race's `modus`. In the header rows below, value 2 adds a "Punkte" column to the
// last run's list unless the race is scored by penalty; value 8 gives no such column, even in a
// last run.
constexpr int club_race = 8;
constexpr int federation_race = 2;

// The choices for one printed list, with defaults so that a test names just what it changes. The
// tests fill it with designated initializers, which C++ requires in declaration order, so moving a
// member breaks those calls.
struct Liste
{
    int lauf = 1;
    ModusVerband verband_modus = ModusVerband::Alle;
    ModusKlasse ak_modus = ModusKlasse::NachAltersklasse;
    QString verband{};
    int team_size = 1;
    bool zwischenzeiten = false;
    bool show_penalty = true;
};

// Joins the choices with the stored event and race. The fetched race is dereferenced at once, so
// `race` must already be in the database and the connection must still be open.
Ergebnisse::Druckauswahl druckauswahl(const RaceFixture &fx, int race, const Liste &liste)
{
    return {.veranstaltung = fx.veranstaltung(),
            .wettkampf = *KovraDatabase::fetch_entity<TableWettkaempfe>(race),
            .lauf = liste.lauf,
            .ak_modus = liste.ak_modus,
            .verband_modus = liste.verband_modus,
            .verband = liste.verband,
            .team_size = liste.team_size,
            .zwischenzeiten = liste.zwischenzeiten,
            .show_penalty = liste.show_penalty};
}

// Reads the list's rows for the same choices. The F-value and the scoring mode come from the
// stored race and not from `Liste`, so a test sets them when it creates the race.
QList<OrderedRecord> rows_for(int race, const Liste &liste)
{
    const auto wettkampf = *KovraDatabase::fetch_entity<TableWettkaempfe>(race);
    return Ergebnisse::ergebnisliste({.wettkampf_id = race,
                                      .lauf = liste.lauf,
                                      .verband = liste.verband,
                                      .verband_modus = liste.verband_modus,
                                      .ak_modus = liste.ak_modus,
                                      .f_wert = wettkampf.f_wert,
                                      .wertungsmodus = ModusGesamtzeit(wettkampf.modus_wertung.toInt()),
                                      .team_size = liste.team_size,
                                      .zwischenzeiten = liste.zwischenzeiten});
}

// One `liste` goes into both the page choices and the row query. If the two differed, the header
// could promise columns or groups that the rows were not read for. Without a third argument it
// prints run 1 by age class, with no association chosen.
QString render(const RaceFixture &fx, int race, const Liste &liste = {})
{
    return Ergebnisse::ergebnisliste_html(druckauswahl(fx, race, liste), rows_for(race, liste));
}

// The first table whose first cell reads `first`.
HtmlTable table_starting(const HtmlDocument &document, const QString &first)
{
    // `value(0)` yields an empty string when the first row has no cells, so such a table is passed
    // over instead of being indexed out of range. With no match the caller gets a default-built
    // table.
    for (const HtmlTable &table : document.tables)
        if (table.texts(0).value(0) == first)
            return table;
    return {};
}

// The first table whose first row holds a cell reading `text`.
HtmlTable table_containing(const HtmlDocument &document, const QString &text)
{
    // `contains` on a string list compares whole cells, so "Bestzeit" must be a cell's full text.
    // The penalty table needs this search because its header begins with two blank cells, which
    // `table_starting` could not tell apart.
    for (const HtmlTable &table : document.tables)
        if (table.texts(0).contains(text))
            return table;
    return {};
}

// Depends on "Rang" being the leftmost header cell in all column layouts, with or without
// association rank, code or intermediates.
HtmlTable result_table(const HtmlDocument &document)
{
    return table_starting(document, QStringLiteral("Rang"));
}

// The result table's heading rows (a cell spanning several columns), as texts.
QList<QStringList> headings(const HtmlTable &table)
{
    QList<QStringList> list;
    // Starts at 1 to leave out the header. A row counts as a heading by the span of its first cell
    // alone, so "Damen" and the two-cell "Team: SVA" row both qualify, while a starter's row
    // begins with a cell of its own column.
    for (int r = 1; r < table.rows.size(); ++r)
        if (table.rows.at(r).first().span > 1)
            list.append(table.texts(r));
    return list;
}

// Every row covers exactly the header's columns: a span too wide would add a column.
void verify_columns(const HtmlTable &table)
{
    // Header cells each fill one column, so their number is the expected width. The cast is there
    // because QCOMPARE wants both sides of one type and a list's size is a `qsizetype`.
    QCOMPARE(table.columns, int(table.rows.first().size()));
    for (const QList<HtmlCell> &row : table.rows) {
        int spans = 0;
        // A row that is too short fails here too: the column count of the table alone would not
        // show it. A two-cell team heading whose first cell spans 4 passes when the second covers
        // exactly the rest.
        for (const HtmlCell &cell : row)
            spans += cell.span;
        QCOMPARE(spans, table.columns);
    }
}

} // namespace

// Qt Test keeps data columns as metatypes, and these two structs are used as column types by the
// jury test and the last test. The macro has to stand outside any namespace and before those uses.
Q_DECLARE_METATYPE(RaceFixture::Rennen)
Q_DECLARE_METATYPE(Ergebnisse::Auswahl)

class TestErgebnislisteHtml : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots as tests in this order and takes a slot ending in `_data` as the
    // row source for the slot of the same name. Rename the two together, or the test loses its
    // rows and its QFETCH calls find nothing.
    void header_cells_data();
    void header_cells();
    void group_headings_data();
    void group_headings();
    void not_placed_section();
    void data_values_are_escaped_and_shortened();
    void title_and_blocks_data();
    void title_and_blocks();
    void association_headings_data();
    void association_headings();
    void penalty_heading_data();
    void penalty_heading();
    void jury_and_course_block_data();
    void jury_and_course_block();
    void render_step_reads_no_database();
    void pieces_hold_the_list_row_by_row();
    void one_reading_prints_what_separate_readings_print_data();
    void one_reading_prints_what_separate_readings_print();
};

// Enum values travel as `int`, which needs no metatype declaration; the test casts them back.
void TestErgebnislisteHtml::header_cells_data()
{
    QTest::addColumn<int>("laeufe");
    QTest::addColumn<int>("lauf");
    QTest::addColumn<int>("modus");
    QTest::addColumn<int>("wertung");
    QTest::addColumn<int>("verband_modus");
    QTest::addColumn<bool>("code");
    QTest::addColumn<bool>("zwischenzeiten");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<bool>("bold_times");

    const QStringList person{"Name, Vorname", "JG", "Verein"};
    const int alle = int(ModusVerband::Alle);
    // The plain layout that the other rows vary: run 1 of 1, so the time stands in a single "Zeit"
    // column.
    QTest::newRow("club race") << 1 << 1 << club_race << 0 << alle << true << false
                               << QStringList{"Rang", "Stnr", "Code"} + person + QStringList{"Verb.", "Zeit", "Diff"}
                               << false;
    QTest::newRow("no code") << 1 << 1 << club_race << 0 << alle << false << false
                             << QStringList{"Rang", "Stnr"} + person + QStringList{"Verb.", "Zeit", "Diff"} << false;
    // Before the last run the federation race prints the same columns as the club race: no run
    // columns, no total and no points.
    QTest::newRow("federation, run 1 of 2")
        << 2 << 1 << federation_race << 0 << alle << true << false
        << QStringList{"Rang", "Stnr", "Code"} + person + QStringList{"Verb.", "Zeit", "Diff"} << false;
    QTest::newRow("federation, last run") << 2 << 2 << federation_race << 0 << alle << true << false
                                          << QStringList{"Rang", "Stnr", "Code"} + person
                                                 + QStringList{"Verb.", "1.DG", "2.DG", "Gesamt", "Diff", "Punkte"}
                                          << false;
    // Penalty scoring removes "Punkte" although `modus` is still the federation value and the race
    // has an F-value. The rest matches the row above.
    QTest::newRow("penalty race, last run")
        << 2 << 2 << federation_race << int(ModusGesamtzeit::Penalty) << int(ModusVerband::Alle) << true << false
        << QStringList{"Rang", "Stnr", "Code"} + person + QStringList{"Verb.", "1.DG", "2.DG", "Gesamt", "Diff"}
        << false;
    // The association rank gets a column right after "Rang", headed with the association's own
    // short name. The test passes "SVX" in all rows, so it is the mode and not the name that
    // brings the column.
    QTest::newRow("association rank") << 1 << 1 << club_race << 0 << int(ModusVerband::MitVerbandswertung) << true
                                      << false
                                      << QStringList{"Rang", "SVX", "Stnr", "Code"} + person
                                             + QStringList{"Verb.", "Zeit", "Diff"}
                                      << false;
    // Keeps the "SVX" column but drops "Verb.", since the starters are grouped by association and
    // the heading rows name it.
    QTest::newRow("team list") << 1 << 1 << club_race << 0 << int(ModusVerband::Teamwertung) << true << false
                               << QStringList{"Rang", "SVX", "Stnr", "Code"} + person + QStringList{"Zeit", "Diff"}
                               << false;
    // Intermediates are asked for, but the fixture stores them for run 2 and this list is for run
    // 1. No ZZ column may appear, and the times stay in normal weight.
    QTest::newRow("intermediates, none stored")
        << 2 << 1 << club_race << 0 << alle << true << true
        << QStringList{"Rang", "Stnr", "Code"} + person + QStringList{"Verb.", "Zeit", "Diff"} << false;
    // The first starter has channel 3 and the second has channel 1, so the header is the union of
    // both, in channel order and without the unused channel 2. The intermediates stand before the
    // time of the run they belong to, and the run times turn bold.
    QTest::newRow("intermediates, two runs")
        << 2 << 2 << club_race << 0 << alle << true << true
        << QStringList{"Rang", "Stnr", "Code"} + person
               + QStringList{"Verb.", "1.DG", "ZZ1", "ZZ3", "2.DG", "Gesamt", "Diff"}
        << true;
}

void TestErgebnislisteHtml::header_cells()
{
    QFETCH(int, laeufe);
    QFETCH(int, lauf);
    QFETCH(int, modus);
    QFETCH(int, wertung);
    QFETCH(int, verband_modus);
    QFETCH(bool, code);
    QFETCH(bool, zwischenzeiten);
    QFETCH(QStringList, header);
    QFETCH(bool, bold_times);
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = laeufe, .modus = modus, .modus_wertung = wertung, .f_wert = 730});
    // One class for both starters gives the table exactly one heading row in the class layouts;
    // both belong to SVX, so the team layout has one as well. The leader lookup below counts on
    // that.
    const int klasse = fx.klasse("Damen", "D", "w", 1);
    // Intermediates in run 2 only: channels 1 and 3.
    const int first = fx.starter({.verband = "SVX", .code = code ? QVariant("D1") : QVariant(), .klasse = klasse});
    fx.zeit(first, 1, "OK", 5000);
    // The position in the list is the channel: two empty places and then 2500 puts the value on
    // channel 3.
    fx.zeit(first, 2, {.hundertstel = 5000, .zwischenzeiten = {std::nullopt, std::nullopt, 2500}});
    const int second = fx.starter({.verband = "SVX", .klasse = klasse});
    fx.zeit(second, 1, "OK", 5100);
    fx.zeit(second, 2, {.hundertstel = 5100, .zwischenzeiten = {1000, std::nullopt, std::nullopt}});

    const HtmlTable table = result_table(HtmlDocument(render(fx, race,
                                                             {.lauf = lauf,
                                                              .verband_modus = ModusVerband(verband_modus),
                                                              .verband = "SVX",
                                                              .zwischenzeiten = zwischenzeiten})));
    QCOMPARE(table.texts(0), header);
    verify_columns(table);
    // The index is taken from the expected header, which is correct because QCOMPARE has already
    // left the function if the printed header differs. A last-run list has no "Zeit" column, so
    // the first run's column is used there.
    const int run_time = int(header.indexOf(lauf == 1 ? "Zeit" : "1.DG"));
    // Row 0 is the header, row 1 the class or team heading, row 2 the fastest starter. Times are
    // stored in hundredths, so 5000 reads "50,00".
    const QList<HtmlCell> leader = table.rows.at(2);
    QCOMPARE(leader.at(run_time).text, QStringLiteral("50,00"));
    QCOMPARE(leader.at(run_time).bold, bold_times);
}

// The fixture has two women (50,00 and 51,00) and two men (49,00 and 52,00). Women come first in
// the class and gender layouts although a man is fastest, so group order does not follow the times
// there.
void TestErgebnislisteHtml::group_headings_data()
{
    QTest::addColumn<int>("verband_modus");
    QTest::addColumn<int>("ak_modus");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::newRow("by class") << int(ModusVerband::Alle) << int(ModusKlasse::NachAltersklasse)
                              << QList<QStringList>{{"Damen"}, {"Herren"}};
    QTest::newRow("by class with association rank")
        << int(ModusVerband::MitVerbandswertung) << int(ModusKlasse::NachAltersklasse)
        << QList<QStringList>{{"Damen"}, {"Herren"}};
    QTest::newRow("by gender") << int(ModusVerband::Alle) << int(ModusKlasse::NachGeschlecht)
                               << QList<QStringList>{{"weiblich (alle Altersklassen)"},
                                                     {"männlich (alle Altersklassen)"}};
    // With the default team size of 1 a team's time is its best single time: SVA has 50,00 and
    // 49,00 and gets 49,00, SVB has just 51,00. The man without an association goes into the last
    // group, whose time cell is blank.
    QTest::newRow("team list") << int(ModusVerband::Teamwertung) << int(ModusKlasse::NachAltersklasse)
                               << QList<QStringList>{{"Team: SVA", "Teamzeit: 49,00"},
                                                     {"Team: SVB", "Teamzeit: 51,00"},
                                                     {"keinem Team zugeordnet", ""}};
}

void TestErgebnislisteHtml::group_headings()
{
    QFETCH(int, verband_modus);
    QFETCH(int, ak_modus);
    QFETCH(QList<QStringList>, expected);
    RaceFixture fx;
    const int race = fx.wettkampf({});
    const int damen = fx.klasse("Damen", "D", "w", 1);
    const int herren = fx.klasse("Herren", "H", "m", 2);
    fx.zeiten(fx.starter({.geschlecht = "w", .verband = "SVA", .klasse = damen}), "OK 5000");
    fx.zeiten(fx.starter({.geschlecht = "w", .verband = "SVB", .klasse = damen}), "OK 5100");
    fx.zeiten(fx.starter({.geschlecht = "m", .verband = "SVA", .klasse = herren}), "OK 4900");
    fx.zeiten(fx.starter({.geschlecht = "m", .klasse = herren}), "OK 5200");

    const HtmlTable table = result_table(HtmlDocument(
        render(fx, race,
               {.verband_modus = ModusVerband(verband_modus), .ak_modus = ModusKlasse(ak_modus), .verband = "SVA"})));
    QCOMPARE(headings(table), expected);
    verify_columns(table);
    // The heading comparison sees texts alone, so the split between team name and team time is
    // checked here by its span.
    if (ModusVerband(verband_modus) == ModusVerband::Teamwertung)
        QCOMPARE(table.rows.at(1).first().span, 4);
}

// Five starters cover the ways through two runs: Alpha finishes both, Beta does not start, Delta
// fails in run 1, Epsilon fails in run 1 and is disqualified in run 2, Gamma is disqualified in
// run 2.
void TestErgebnislisteHtml::not_placed_section()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2});
    fx.zeiten(fx.starter({.name = "Alpha", .startnummer = 1}), "OK 5000, OK 5000");
    fx.zeiten(fx.starter({.name = "Beta", .startnummer = 2}), "NaS, NaS");
    const int gamma = fx.starter({.name = "Gamma", .verband = "SVX", .startnummer = 3});
    fx.zeit(gamma, 1, "OK", 5100);
    // The disqualified run carries a stored time of 40,00. Neither that time nor a sum with run
    // 1's 51,00 may be printed: the cell reads "DQ" and the total "DQ2".
    fx.zeit(gamma, 2, {.gueltig = "DQ", .hundertstel = 4000, .kommentar = "Torfehler Tor 12"});
    fx.zeiten(fx.starter({.name = "Delta", .startnummer = 4}), "NiZ, -");
    // Out in run 1 and started run 2 all the same: listed once, where he went out.
    fx.zeiten(fx.starter({.name = "Epsilon", .startnummer = 5}), "NiZ, DQ");

    const HtmlDocument document(render(fx, race, {.lauf = 2}));
    QVERIFY(!result_table(document).texts(0).contains("Code"));
    // Table and footer agree: a runner out in run 1 was not due in run 2, so that cell is empty.
    const HtmlTable results = result_table(document);
    const QStringList header = results.texts(0);
    // Finds columns by header text, so the expectations survive a change of column order. An
    // unknown starter gives an empty list and a missing column gives an empty string; either makes
    // the comparison fail instead of reading out of range.
    const auto run_cells = [&](const QString &name) {
        for (int r = 1; r < results.rows.size(); ++r) {
            const QStringList cells = results.texts(r);
            if (cells.contains(name))
                return QStringList{cells.value(header.indexOf("1.DG")), cells.value(header.indexOf("2.DG")),
                                   cells.value(header.indexOf("Gesamt"))};
        }
        return QStringList();
    };
    // The total joins the status with the run it happened in. Beta has "NaS" stored for both runs,
    // but the second cell is blank and the total names run 1.
    QCOMPARE(run_cells("Beta, Vorname"), QStringList({"NaS", "", "NaS1"}));
    QCOMPARE(run_cells("Delta, Vorname"), QStringList({"NiZ", "", "NiZ1"}));
    QCOMPARE(run_cells("Epsilon, Vorname"), QStringList({"NiZ", "DQ", "NiZ1"}));
    QCOMPARE(run_cells("Gamma, Vorname"), QStringList({"51,00", "DQ", "DQ2"}));
    const HtmlTable table = table_starting(document, "Nicht am Start 1. Durchgang");
    QVERIFY(document.text.contains("Nicht platzierte Teilnehmer"));
    // One section per status and run, in run order, with "[keine]" for a section without starters.
    // Epsilon's second status is left out of the run 2 disqualifications. Number 5 stands before
    // number 4, so the expected rows must not be re-sorted by start number.
    const QList<QStringList> expected{
        {"Nicht am Start 1. Durchgang"},  {"", "2", "", "Beta, Vorname", "2010", "SC Tal", ""},
        {"Nicht im Ziel 1. Durchgang"},   {"", "5", "", "Epsilon, Vorname", "2010", "SC Tal", ""},
        {"", "4", "", "Delta, Vorname", "2010", "SC Tal", ""},
        {"Disqualifiziert 1. Durchgang"}, {"[keine]"},
        {"Nicht am Start 2. Durchgang"},  {"[keine]"},
        {"Nicht im Ziel 2. Durchgang"},   {"[keine]"},
        {"Disqualifiziert 2. Durchgang"}, {"", "3", "", "Gamma, Vorname", "2010", "SC Tal", "SVX", "Torfehler Tor 12"},
    };
    // The sizes are compared first, so a missing or extra row fails here and the loop can index
    // both sides.
    QCOMPARE(table.rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        QStringList cells = table.texts(r);
        // Trims blank cells just down to the expected length. The remark is the eighth cell, so a
        // seven-cell expectation accepts a blank remark, while a filled one stays and fails the
        // comparison.
        while (cells.size() > expected.at(r).size() && cells.last().isEmpty())
            cells.removeLast();
        QCOMPARE(cells, expected.at(r));
    }
    QCOMPARE(table.rows.at(0).first().span, 6);
}

// The names hold characters that mean markup in HTML. Since the page is read back through the
// rich-text engine, an unescaped `<b>` would vanish from the text and become formatting, and an
// unescaped `<Nord>` would be lost.
void TestErgebnislisteHtml::data_values_are_escaped_and_shortened()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.name = "Cup <Nord> & Süd"});
    // The two names lie on either side of the club limit: 25 letters are cut to 20 plus an
    // ellipsis, 21 letters are printed in full. A shortened name is therefore as long as the
    // longest uncut one.
    const QString club25 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
    const QString club21 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");
    fx.zeiten(
        fx.starter({.name = "<b>Anna & Co", .vorname = "X", .verein = club25, .verband = "S&V", .startnummer = 1}),
        "OK 5000");
    fx.zeiten(
        fx.starter({.name = "Maximiliane-Theresa", .vorname = "von Hohenzollern", .verein = club21, .startnummer = 2}),
        "OK 5100");
    const int dq = fx.starter({.name = "Dora", .startnummer = 3});
    fx.zeit(dq, 1, {.gueltig = "DQ", .kommentar = "<Tor 3> & mehr"});

    const HtmlDocument document(
        render(fx, race, {.verband_modus = ModusVerband::MitVerbandswertung, .verband = "S&V"}));
    QVERIFY(document.text.contains("mit Verbandswertung für: S&V"));
    QVERIFY(document.text.contains("Ergebnisliste - Cup <Nord> & Süd (RS)"));
    const HtmlTable table = result_table(document);
    // These starters have no class, so no heading row comes between and row 1 is already the
    // winner. Without codes the columns are rank, association rank, start number, name, year,
    // club, association: the name is cell 3 and the club cell 5.
    const QStringList anna = table.texts(1);
    QCOMPARE(table.texts(0).mid(3, 4), (QStringList{"Name, Vorname", "JG", "Verein", "Verb."}));
    QCOMPARE(anna.at(3), QStringLiteral("<b>Anna & Co, X"));
    // Together with the text check this shows that `<b>` was printed as characters: taken as a
    // tag, it would have made the cell bold.
    QVERIFY(!table.rows.at(1).at(3).bold);
    QCOMPARE(anna.at(5), club25.left(20) + QStringLiteral("…"));
    QCOMPARE(anna.at(6), QStringLiteral("S&V"));
    const QStringList long_name = table.texts(2);
    // The full name has 37 characters and is cut to 29 plus the ellipsis, 30 in total.
    QCOMPARE(long_name.at(3), QStringLiteral("Maximiliane-Theresa, von Hohenzollern").left(29) + QStringLiteral("…"));
    QCOMPARE(long_name.at(5), club21);
    // One run gives three sections. The first two hold a heading and "[keine]" each, rows 0 to 3;
    // row 4 is the disqualified heading and row 5 is Dora.
    QVERIFY(table_starting(document, "Nicht am Start 1. Durchgang").texts(5).contains("<Tor 3> & mehr"));
}

// Varies race mode, run and F-value to show what decides about the run number in the title, the
// jury block and the penalty page. The club race has an F-value as well and still gets no penalty
// page.
void TestErgebnislisteHtml::title_and_blocks_data()
{
    QTest::addColumn<int>("modus");
    QTest::addColumn<int>("laeufe");
    QTest::addColumn<int>("lauf");
    QTest::addColumn<QVariant>("f_wert");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("jury");
    QTest::addColumn<bool>("penalty_page");
    QTest::newRow("club race") << club_race << 1 << 1 << QVariant(730) << "Ergebnisliste - Riesenslalom (RS)" << true
                               << false;
    // A list printed before the last run names its run in the title and leaves out both the jury
    // block and the penalty page.
    QTest::newRow("federation, run 1 of 2") << federation_race << 2 << 1 << QVariant(730)
                                            << "Ergebnisliste - Riesenslalom (RS) - 1. Durchgang" << false << false;
    QTest::newRow("federation, last run")
        << federation_race << 2 << 2 << QVariant(730) << "Ergebnisliste - Riesenslalom (RS)" << true << true;
    // Without an F-value the penalty page goes, while the jury block stays.
    QTest::newRow("federation without F-value")
        << federation_race << 1 << 1 << QVariant() << "Ergebnisliste - Riesenslalom (RS)" << true << false;
}

void TestErgebnislisteHtml::title_and_blocks()
{
    QFETCH(int, modus);
    QFETCH(int, laeufe);
    QFETCH(int, lauf);
    QFETCH(QVariant, f_wert);
    QFETCH(QString, title);
    QFETCH(bool, jury);
    QFETCH(bool, penalty_page);
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = laeufe, .modus = modus, .f_wert = f_wert, .schiedsrichter = "Huber"});
    // Five starters with points, all with valid times, give the penalty calculation something to
    // work on.
    for (int i = 0; i < 5; ++i)
        fx.zeiten(fx.starter({.punkte = 10}), "OK 5000, OK 5000");

    const QString html = render(fx, race, {.lauf = lauf});
    const HtmlDocument document(html);
    // The line break after the title is part of the check: if " - 1. Durchgang" followed where it
    // is not expected, the shorter title would no longer match.
    QVERIFY(document.text.startsWith("Vereinsmeisterschaft\nTal, 18.01.2025\n" + title + "\n"));
    QCOMPARE(document.text.contains("Kampfgericht/Jury"), jury);
    QCOMPARE(document.text.contains("Zuschlagsberechnung Damen"), penalty_page);
    // The break is a style in the markup and leaves no trace in the document's text, so it is
    // looked for in the HTML itself.
    QCOMPARE(html.contains("page-break-after: always"), penalty_page);
    if (penalty_page) {
        QVERIFY(document.text.contains(
            "Vereinsmeisterschaft\nTal, 18.01.2025\nRiesenslalom (RS)\nZuschlagsberechnung Damen"));
        // The page's heading comes after the break, not at the foot of the list before it.
        QTextDocument printed;
        printed.setHtml(html);
        QTextBlock block = printed.begin();
        // Stops at the first block with a break after it, or runs off the end into an invalid
        // block if there is none. The policy is a set of flags, hence the bit test. Validity has
        // to be checked before `next()` is used.
        while (block.isValid() && !(block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter))
            block = block.next();
        QVERIFY(block.isValid());
        QVERIFY2(block.next().text().startsWith("Vereinsmeisterschaft"), qPrintable(block.next().text()));
    }
}

void TestErgebnislisteHtml::association_headings_data()
{
    QTest::addColumn<int>("verband_modus");
    QTest::addColumn<int>("team_size");
    QTest::addColumn<QString>("heading");
    QTest::newRow("one association") << int(ModusVerband::NurEinVerband) << 1 << "Verbandswertung für: SVX";
    QTest::newRow("team of one") << int(ModusVerband::Teamwertung) << 1 << "Teamwertung: Beste Zeit pro Team";
    // The wording follows the chosen team size and not the number of times at hand: the fixture
    // has one starter, yet the heading speaks of the best 3.
    QTest::newRow("team of three") << int(ModusVerband::Teamwertung) << 3
                                   << "Teamwertung: Summe der besten 3 Zeiten pro Team";
}

void TestErgebnislisteHtml::association_headings()
{
    QFETCH(int, verband_modus);
    QFETCH(int, team_size);
    QFETCH(QString, heading);
    RaceFixture fx;
    const int race = fx.wettkampf({});
    fx.zeiten(fx.starter({.verband = "SVX"}), "OK 5000");

    const HtmlDocument document(
        render(fx, race, {.verband_modus = ModusVerband(verband_modus), .verband = "SVX", .team_size = team_size}));
    // Title, heading and both line breaks are matched as one string, so the heading has to be a
    // line of its own directly below the title.
    QVERIFY2(document.text.contains("Ergebnisliste - Riesenslalom (RS)\n" + heading + "\n"), qPrintable(document.text));
}

void TestErgebnislisteHtml::penalty_heading_data()
{
    QTest::addColumn<int>("lauf");
    QTest::addColumn<bool>("show_penalty");
    QTest::addColumn<QList<QStringList>>("rows");
    // The columns for one run. A second run appends three more: its label, best time and penalty.
    // The expected penalties are 1.3 times the best time, for example 1:00,00 gives 1:18,00.
    const QStringList header{"", "", "Bestzeit", "Penalty"};
    // Women's best 50,00 and 51,00 (penalty 1:05,00 and 1:06,30); the man has no valid run 2.
    QTest::newRow("run 1") << 1 << true
                           << QList<QStringList>{header,
                                                 {"Mädchen", "1.DG", "50,00", "1:05,00"},
                                                 {"Buben", "1.DG", "1:00,00", "1:18,00"}};
    // A list for run 3 shows the figures of runs 1 and 2, not of run 3. The boys' row is gone
    // altogether, although their run 1 was valid.
    QTest::newRow("three runs show two") << 3 << true
                                         << QList<QStringList>{
                                                header + QStringList{"", "Bestzeit", "Penalty"},
                                                {"Mädchen", "1.DG", "50,00", "1:05,00", "2.DG", "51,00", "1:06,30"}};
    // With the penalty switched off no rows are expected, and the page carries a longer sentence
    // in place of the short one.
    QTest::newRow("list without penalty") << 3 << false << QList<QStringList>{};
}

void TestErgebnislisteHtml::penalty_heading()
{
    QFETCH(int, lauf);
    QFETCH(bool, show_penalty);
    QFETCH(QList<QStringList>, rows);
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 3, .modus_wertung = int(ModusGesamtzeit::Penalty)});
    fx.zeiten(fx.starter({}), "OK 5000, OK 5100, OK 5200");
    // Slower than the first woman in all three runs, so a best time taken from the wrong starter
    // would show.
    fx.zeiten(fx.starter({}), "OK 5500, OK 5600, OK 5700");
    fx.zeiten(fx.starter({.geschlecht = "m"}), "OK 6000, NiZ, NiZ");

    const HtmlDocument document(
        render(fx, race, {.lauf = lauf, .ak_modus = ModusKlasse::NachGeschlecht, .show_penalty = show_penalty}));
    QCOMPARE(document.text.contains("Rennen mit Penalty-Wertung, Ergebnisse ohne Penalty-Berechnung:"), !show_penalty);
    const HtmlTable table = table_containing(document, "Bestzeit");
    QList<QStringList> texts;
    for (int r = 0; show_penalty && r < table.rows.size(); ++r)
        texts.append(table.texts(r));
    QCOMPARE(texts, rows);
    // The line break tells this sentence from the longer one for lists without penalty, which
    // begins with the same words.
    if (show_penalty)
        QVERIFY(document.text.contains("Rennen mit Penalty-Wertung\n"));
}

void TestErgebnislisteHtml::jury_and_course_block_data()
{
    QTest::addColumn<RaceFixture::Rennen>("rennen");
    QTest::addColumn<QList<QStringList>>("rows");
    // Course data is JSON keyed by run number. With one run the jury stands on the left and the
    // technical data on the right, and the shorter side is filled up with blank cells. Course
    // setter, gates and start time follow below on the left.
    QTest::newRow("one run")
        << RaceFixture::Rennen{.startzeit = "10:00",
                               .schiedsrichter = "Huber",
                               .rennleiter = "Maier",
                               .strecke = R"({"1": "Hang Nord"})",
                               .streckendaten = R"({"1": {"hoehe_start": 1200, "hoehe_ziel": 900}})",
                               .meteo = R"({"1": {"wetter": "sonnig", "schnee": "hart", "temp": "-3"}})",
                               .kurssetzer = R"({"1": "Berger"})",
                               .tore = R"({"1": {"tore": 30, "richtungsaenderungen": 28}})"}
        << QList<QStringList>{{"Kampfgericht/Jury", "Technische Daten"},
                              {"Schiedsrichter/TD", "Huber", "Strecke", "Hang Nord"},
                              {"Rennleiter", "Maier", "Höhe Start/Ziel", "1200 / 900"},
                              {"", "", "Wetter/Schnee", "sonnig / hart"},
                              {"", "", "Temperatur", "-3"},
                              {"Kurssetzer", "Berger", "", ""},
                              {"Tore / RA", "30 / 28", "", ""},
                              {"Startzeit", "10:00", "", ""}};
    // With two runs the lower part splits into halves, one per run. Run 1 has no gate data: its
    // label stays and the value is blank, so the halves remain level. As no technical data is
    // given, that heading is blank too.
    QTest::newRow("two runs") << RaceFixture::Rennen{.laeufe = 2,
                                                     .startzeit = "10:00",
                                                     .startzeit2 = "13:00",
                                                     .trainer = "Schmid",
                                                     .kurssetzer = R"({"1": "Berger", "2": "Wolf"})",
                                                     .tore = R"({"2": {"tore": 31, "richtungsaenderungen": 29}})"}
                              << QList<QStringList>{{"Kampfgericht/Jury", "", ""},
                                                    {"Trainervertreter", "Schmid", "", ""},
                                                    {"1. Durchgang", "2. Durchgang"},
                                                    {"Kurssetzer", "Berger", "Kurssetzer", "Wolf"},
                                                    {"Tore / RA", "", "Tore / RA", "31 / 29"},
                                                    {"Startzeit", "10:00", "Startzeit", "13:00"}};
}

// Calls the block's own function with nothing but the race id, so the table is checked apart from
// the result list. The count of one is verified before `first()` is called.
void TestErgebnislisteHtml::jury_and_course_block()
{
    QFETCH(RaceFixture::Rennen, rennen);
    QFETCH(QList<QStringList>, rows);
    RaceFixture fx;
    const int race = fx.wettkampf(rennen);
    const HtmlDocument document(Ergebnisse::kopfdaten_html(race));
    QCOMPARE(document.tables.size(), 1);
    const HtmlTable &table = document.tables.first();
    QList<QStringList> texts;
    for (int r = 0; r < table.rows.size(); ++r)
        texts.append(table.texts(r));
    QCOMPARE(texts, rows);
}

// Prints the list once with the connection open and once after closing it. Whatever needs the
// database, the choices, the rows and the collected page data, has to be fetched before the close.
void TestErgebnislisteHtml::render_step_reads_no_database()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2, .modus = federation_race, .f_wert = 730, .rennleiter = "Maier"});
    for (int i = 0; i < 6; ++i)
        fx.zeiten(fx.starter({.punkte = 20 + i}), QStringLiteral("OK %1, OK 5000").arg(5000 + 10 * i));
    const Liste liste{.lauf = 2, .zwischenzeiten = true};
    const Ergebnisse::Druckauswahl auswahl = druckauswahl(fx, race, liste);
    const QList<OrderedRecord> rows = rows_for(race, liste);
    const QString together = Ergebnisse::ergebnisliste_html(auswahl, rows);
    const Ergebnisse::Druckdaten daten = Ergebnisse::ergebnisliste_html_daten(auswahl);

    fx.db().close_default_connection();
    // The three-argument form gets its data handed in. If it queried anything itself, it would
    // meet a closed connection here and could not match the earlier page.
    QCOMPARE(Ergebnisse::ergebnisliste_html(auswahl, daten, rows), together);
    // Makes sure the compared page contains the penalty part, so the match covers that as well and
    // not just the result table.
    QVERIFY(together.contains("Zuschlagsberechnung Herren"));
}

void TestErgebnislisteHtml::pieces_hold_the_list_row_by_row()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2, .modus = federation_race, .f_wert = 730});
    // The starters below use the class numbers 1 and 2 directly instead of the values returned
    // here, so these two have to remain the first classes created, in this order.
    fx.klasse("Damen", "D", "w", 1);
    fx.klasse("Herren", "H", "m", 2);
    // Indexes 0 to 3 are women and 4 to 6 men, with times rising by a tenth of a second. Two more
    // starters without a valid result add rows to the not-placed sections.
    for (int i = 0; i < 7; ++i)
        fx.zeiten(fx.starter({.geschlecht = i < 4 ? "w" : "m", .klasse = i < 4 ? 1 : 2}),
                  QStringLiteral("OK %1, OK 5000").arg(5000 + 10 * i));
    fx.zeiten(fx.starter({.klasse = 1}), "NiZ");
    fx.zeiten(fx.starter({.klasse = 1}), "OK 5000, DQ 5100");
    const Liste liste{.lauf = 2};
    const Ergebnisse::Druckauswahl auswahl = druckauswahl(fx, race, liste);
    const QList<OrderedRecord> rows = rows_for(race, liste);
    const Ergebnisse::Druckdaten daten = Ergebnisse::ergebnisliste_html_daten(auswahl);
    const QString whole = Ergebnisse::ergebnisliste_html(auswahl, daten, rows);
    // A size of 0 means no splitting: one piece, equal to the whole page.
    QCOMPARE(Ergebnisse::ergebnisliste_html_teile(auswahl, daten, rows, 0), QStringList{whole});

    const QStringList teile = Ergebnisse::ergebnisliste_html_teile(auswahl, daten, rows, 3);
    QVERIFY(teile.size() > 3);
    // The lazy match ends at the nearest closing tag, so neighbouring rows are not swallowed as
    // one. The dot does not match a line break, so a row is found if it opens with a plain `<tr>`
    // and stays on one line.
    const QRegularExpression zeile("<tr>.*?</tr>");
    const auto zeilen = [&zeile](const QString &html) {
        QStringList found;
        for (const QRegularExpressionMatch &match : zeile.globalMatch(html))
            found << match.captured();
        return found;
    };
    QStringList gesammelt;
    for (qsizetype i = 0; i < teile.size(); ++i) {
        // A piece has to be a complete body of its own, so that it can be read without its
        // neighbours.
        QVERIFY(teile.at(i).startsWith("<body") && teile.at(i).endsWith("</body>\n"));
        // Every piece after the first goes on with a table.
        if (i > 0)
            QVERIFY2(teile.at(i).section('\n', 1, 1).startsWith("<table"), qPrintable(teile.at(i)));
        gesammelt << zeilen(teile.at(i));
    }
    // Joined in order, the rows of the pieces must equal those of the whole page. A lost, doubled
    // or moved row fails, and so does a table header repeated at the start of a later piece.
    QCOMPARE(gesammelt, zeilen(whole));
    QVERIFY(teile.last().contains("Zuschlagsberechnung Herren"));
}

void TestErgebnislisteHtml::one_reading_prints_what_separate_readings_print_data()
{
    QTest::addColumn<Ergebnisse::Auswahl>("auswahl");

    // The starting selection for all rows. The race does not exist yet, so its id is filled in by
    // the test, along with the F-value where a row sets none.
    const Ergebnisse::Auswahl nach_klasse{.lauf = 2, .verband = "SV1"};
    // Works on a copy, so a change made for one row does not leak into the next.
    const auto mit = [&nach_klasse](const std::function<void(Ergebnisse::Auswahl &)> &aendern) {
        Ergebnisse::Auswahl auswahl = nach_klasse;
        aendern(auswahl);
        return auswahl;
    };
    QTest::newRow("by class, association rank") << nach_klasse;
    QTest::newRow("by gender") << mit([](auto &a) { a.ak_modus = ModusKlasse::NachGeschlecht; });
    QTest::newRow("all together") << mit([](auto &a) { a.ak_modus = ModusKlasse::AlleZusammen; });
    QTest::newRow("by start order") << mit([](auto &a) { a.ak_modus = ModusKlasse::NachStartreihenfolge; });
    QTest::newRow("long times, intermediates") << mit([](auto &a) {
        a.zeitformat = "long";
        a.zwischenzeiten = true;
    });
    QTest::newRow("one association") << mit([](auto &a) { a.verband_modus = ModusVerband::NurEinVerband; });
    QTest::newRow("teams") << mit([](auto &a) {
        a.verband_modus = ModusVerband::Teamwertung;
        a.team_size = 2;
    });
    QTest::newRow("best run") << mit([](auto &a) { a.wertungsmodus = ModusGesamtzeit::Best; });
    // Differs from the 730 stored with the race; the test keeps it, as it fills in an F-value just
    // where none is set.
    QTest::newRow("other F-value") << mit([](auto &a) { a.f_wert = 500; });
    QTest::newRow("first run") << mit([](auto &a) { a.lauf = 1; });
}

// The race penalty may count the list's own statement rows: in the order it ranks the genders,
// ties by German name order, whatever order the list itself reads.
void TestErgebnislisteHtml::one_reading_prints_what_separate_readings_print()
{
    QFETCH(Ergebnisse::Auswahl, auswahl);
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2, .modus = federation_race, .f_wert = 730});
    // The last argument is the class order, so the list reads U14 before U16, while the overall
    // ranking of the women mixes the two.
    const int u14 = fx.klasse("Mädchen U14", "U14", "w", 1);
    const int u16 = fx.klasse("Mädchen U16", "U16", "w", 2);
    const int buben = fx.klasse("Buben U16", "B16", "m", 3);
    // The fastest women are in the class listed last. "Äbi" and "Adler" tie, and in German
    // order "Äbi" comes first; only two runners without points are among the five counted
    // starters.
    const QList<std::tuple<QString, int, QString, QVariant>> damen{
        {"Xaver", u16, "OK 5000, OK 5000", {}},   {"Äbi", u16, "OK 5100, OK 5000", {}},
        {"Zorn", u16, "OK 5300, OK 5000", 30.0},  {"Adler", u14, "OK 5050, OK 5050", {}},
        {"Berg", u14, "OK 5200, OK 5000", 10.0},  {"Dorn", u14, "OK 5400, OK 5000", 20.0},
        {"Egger", u14, "NiZ", {}},                {"Fuchs", u14, "OK 5500, DQ", {}},
        {"Gruber", u14, "NaS", {}}};
    // The comparison goes by character code, not by German order: Adler, Berg and Dorn come before
    // "E" and join SV1, while "Äbi" sorts behind it and joins SV2. The tied pair is thus split
    // between two associations.
    for (const auto &[name, klasse, laeufe, punkte] : damen)
        fx.zeiten(fx.starter({.name = name, .verband = name < "E" ? "SV1" : "SV2", .punkte = punkte, .klasse = klasse}),
                  laeufe);
    // Six men in a single class with points from 0 to 75. The first one's 0.0 is a real value,
    // unlike the empty points of some women.
    for (int i = 0; i < 6; ++i)
        fx.zeiten(fx.starter({.geschlecht = "m", .verband = "SV1", .punkte = 15.0 * i, .klasse = buben}),
                  QStringLiteral("OK %1, OK 5000").arg(4900 + 50 * i));
    auswahl.wettkampf_id = race;
    if (auswahl.f_wert.isNull())
        auswahl.f_wert = 730;
    // Built from the same selection as the rows, so both ways of printing get equal input. The
    // association is optional in the selection but a plain string here, so an unset one becomes an
    // empty string.
    const Ergebnisse::Druckauswahl druck{.veranstaltung = fx.veranstaltung(),
                                         .wettkampf = *KovraDatabase::fetch_entity<TableWettkaempfe>(race),
                                         .lauf = auswahl.lauf,
                                         .ak_modus = auswahl.ak_modus,
                                         .verband_modus = auswahl.verband_modus,
                                         .verband = auswahl.verband.value_or(QString()),
                                         .team_size = auswahl.team_size,
                                         .zwischenzeiten = auswahl.zwischenzeiten};

    // The joint reading returns rows and page data together; the lines below fetch the two
    // separately. First the rows have to agree, then the finished pages.
    const Ergebnisse::Druckliste gemeinsam = Ergebnisse::druckliste(auswahl, druck);
    const QList<OrderedRecord> starter = Ergebnisse::ergebnisliste(auswahl);
    QCOMPARE(gemeinsam.starter.size(), starter.size());
    QVERIFY(gemeinsam.starter == starter);
    const QString html = Ergebnisse::ergebnisliste_html(druck, Ergebnisse::ergebnisliste_html_daten(druck), starter);
    QCOMPARE(Ergebnisse::ergebnisliste_html(druck, gemeinsam.daten, gemeinsam.starter), html);
    // Run 1 of 2 has no penalty page, so there is no table of counted starters to look at.
    if (auswahl.lauf == 1)
        return;
    // The women's five counted starters: the three with points, then by rank and name.
    const HtmlTable starters = HtmlDocument(gemeinsam.daten.zuschlag).tables.value(1);
    QStringList namen;
    for (int r = 1; r <= 5; ++r)
        namen << starters.texts(r).value(2);
    // Berg, Dorn and Zorn come by points: 10, 20, 30. Two places remain, and Xaver takes the
    // first. Äbi and Adler tie for the other, which goes to Äbi in German order; by character code
    // Adler would have been first.
    QCOMPARE(namen, (QStringList{"Berg, Vorname", "Dorn, Vorname", "Zorn, Vorname", "Xaver, Vorname", "Äbi, Vorname"}));
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included here, after the declaration, or the test will not link.
KOVRA_TEST_MAIN(TestErgebnislisteHtml)
#include "tst_ergebnisliste_html.moc"
