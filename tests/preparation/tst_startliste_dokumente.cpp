/*
 * Checks the HTML of the start lists for both runs and of the bib distribution list, and the
 * loaders that read their rows from the database. The document tests build rows in memory, let
 * StartListDocuments turn them into HTML, and mostly compare the text that lines() gets out of it;
 * page breaks, borders and escaping are checked in the HTML itself. Only the last test needs a
 * database, which PreparationFixture provides.
 */
#include "preparation/start_list_documents.h"

#include "preparation_fixture.h"
#include "support/testmain.h"

#include <QTextDocument>

namespace {

using Mode = Kovra::Startreihenfolge;
using Order = ResultModes::Reihenfolge;

// The angle brackets and the ampersand are there to show that the heading is escaped.
const EventHeading kopf{"Cup <Nord> & Süd", "Oberdorf", QDate(2025, 1, 5)};

// Rows get the same club and birth year and no points or code, so a test sets only what it is
// about. Rows with an equal order, 5 by default, share a heading when the list is grouped by start
// order.
StartListRow row(const QVariant &bib, const QString &name, const QString &sex = "w", const QString &group = "wU12",
                     const QString &verband = QString(), const QVariant &order = 5)
{
    return {bib, group, name, 2014, "SC Berg", verband, sex, QVariant(), "", order};
}

// The document's text lines as a reader sees them, non-breaking spaces as blanks.
QStringList lines(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    // Each table cell ends up on a line of its own. A contains() on the result therefore compares
    // a whole cell, while filter() also finds parts of one.
    return document.toPlainText().replace(QChar(0xa0), QLatin1Char(' ')).split(QLatin1Char('\n'));
}

} // namespace

class TestStartlistenDokumente : public QObject
{
    Q_OBJECT

private slots:
    void run_1_headings_per_mode_data();
    void run_1_headings_per_mode();
    void run_1_head_lists_forerunners_and_escapes_texts();
    void long_clubs_and_names_are_cut();
    void f_value_turns_on_code_and_points();
    void distribution_lists_have_a_page_per_club();
    void run_2_headings_and_times_data();
    void run_2_headings_and_times();
    void loaders_read_the_race_in_list_order();
};

void TestStartlistenDokumente::run_1_headings_per_mode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("age groups") << int(Mode::ak_aufsteigend) << QStringList{"wU12", "mU12", "D"};
    // The rows are w, m, w, and "weiblich" comes twice: a heading is written whenever the value
    // changes from one row to the next, and rows are not regrouped.
    QTest::newRow("sex") << int(Mode::d_h_alle_gelost)
                         << QStringList{"weiblich (alle Altersklassen)", "männlich (alle Altersklassen)",
                                        "weiblich (alle Altersklassen)"};
    // The first two rows have no association and get no heading, so only BSV is left.
    QTest::newRow("association") << int(Mode::verband) << QStringList{"BSV"};
    // The orders are 5, 5, 7. The first two rows share the heading stored under 5 in the map
    // passed to lauf_1().
    QTest::newRow("start order") << int(Mode::nur_sr_gleiche_zusammen)
                                 << QStringList{"Schülerinnen U12, Schüler U12", "Damen"};
}

void TestStartlistenDokumente::run_1_headings_per_mode()
{
    QFETCH(int, mode);
    QFETCH(QStringList, headings);
    const QList<StartListRow> rows{row(1, "A", "w", "wU12", ""), row(2, "B", "m", "mU12", "", 5),
                                       row(3, "C", "w", "D", "BSV", 7)};
    const QString html = StartListDocuments::lauf_1(kopf, "12 Slalom (SL)", mode, 0, rows,
                                                      {{5, "Schülerinnen U12, Schüler U12"}, {7, "Damen"}});
    const QStringList text = lines(html);
    QStringList found;
    // Collects the headings of all four modes, not just the one under test, so a heading of
    // another mode would make the comparison fail.
    for (const QString &line : text)
        if (line.startsWith("weiblich") || line.startsWith("männlich") || line == "BSV" || line == "wU12"
            || line == "mU12" || line == "D" || line.startsWith("Schülerinnen") || line == "Damen")
            found.append(line);
    QCOMPARE(found, headings);
    // Only the first row under each heading has the line above its cells.
    QCOMPARE(html.count("border-top-style: solid"), headings.size() * 5);
}

void TestStartlistenDokumente::run_1_head_lists_forerunners_and_escapes_texts()
{
    StartListRow forerunner = row("V1", "Vor, Läufer");
    forerunner.verein = "SC Tal";
    const QList<StartListRow> rows{forerunner, row(1, "<b>Böse</b> & Co")};
    const QString html = StartListDocuments::lauf_1(kopf, "12 Slalom <SL>", 1, 0, rows, {});
    const QStringList text = lines(html);
    QVERIFY(text.contains("Cup <Nord> & Süd"));
    QVERIFY(text.contains("Oberdorf, 05.01.2025"));
    QVERIFY(text.contains("Startliste"));
    QVERIFY(text.contains("12 Slalom <SL> - 1. Durchgang"));
    QVERIFY(text.contains("Vorläufer: Vor, Läufer (SC Tal)"));
    QVERIFY(text.contains("<b>Böse</b> & Co"));
    // Once only: the forerunner is named in the head and must not appear again as a table row.
    QCOMPARE(text.filter("Vor, Läufer").size(), 1);
    QVERIFY(!html.contains("<b>Böse"));
    QCOMPARE(text.filter("Stnr").size(), 1);
}

void TestStartlistenDokumente::long_clubs_and_names_are_cut()
{
    // Clubs may have 21 characters and names 30. One more cuts the text to one character below the
    // limit and adds "…": 22 become 20 plus "…", 31 become 29 plus "…". The second row sits
    // exactly on both limits and stays whole.
    StartListRow twenty_two = row(1, QString(31, 'N'));
    twenty_two.verein = QString(22, 'K');
    StartListRow twenty_one = row(2, QString(30, 'M'));
    twenty_one.verein = QString(21, 'L');
    const QStringList text = lines(StartListDocuments::lauf_1(kopf, "RS", 1, 0, {twenty_two, twenty_one}, {}));
    QVERIFY(text.contains(QString(20, 'K') + "…"));
    QVERIFY(text.contains(QString(21, 'L')));
    QVERIFY(text.contains(QString(29, 'N') + "…"));
    QVERIFY(text.contains(QString(30, 'M')));
}

void TestStartlistenDokumente::f_value_turns_on_code_and_points()
{
    StartListRow points = row(1, "A");
    points.punkte = 12.5;
    points.code = "00123";
    StartListRow odd = row(2, "B");
    // Points that are no number are not dropped but shown between question marks.
    odd.punkte = "n/a";
    const QList<StartListRow> rows{points, odd, row(3, "C")};
    // Any difference between the two documents comes from the F value, 730 here and 0 below; the
    // rows are the same.
    const QStringList with = lines(StartListDocuments::lauf_1(kopf, "SL", 1, 730, rows, {}));
    QVERIFY(with.contains("Code"));
    QVERIFY(with.contains("Punkte"));
    QVERIFY(with.contains("00123"));
    QVERIFY(with.contains("12.50"));
    QVERIFY(with.contains("? n/a ?"));
    const QStringList without = lines(StartListDocuments::lauf_1(kopf, "SL", 1, 0, rows, {}));
    QVERIFY(!without.contains("Code"));
    QVERIFY(!without.contains("Punkte"));
    QVERIFY(!without.contains("12.50"));
    QVERIFY(!without.contains("00123"));
}

void TestStartlistenDokumente::distribution_lists_have_a_page_per_club()
{
    StartListRow other = row(4, "Tal, Toni");
    other.verein = "SC Tal";
    const QString html =
        StartListDocuments::verteilliste(kopf, "12 Slalom (SL)", {row("V1", "Vor"), row(2, "Berg, Bea"), other});
    // Two clubs need one break between their pages and none after the last.
    QCOMPARE(html.count("page-break-after: always"), 1);
    QTextDocument document;
    document.setHtml(html);
    QVERIFY(document.toPlainText().contains("Startnummern-Verteilliste"));
    const QStringList text = lines(html);
    // The title is repeated on each of the two pages.
    QCOMPARE(text.filter("Startnummern-Verteilliste").size(), 2);
    QVERIFY(text.contains("SC Tal"));
    // Unlike in the start list, a forerunner is listed here with the bib, on the page of the club.
    QVERIFY(text.contains("V1"));
    QVERIFY(text.contains("Tal, Toni"));
    QVERIFY(html.indexOf("Berg, Bea") < html.indexOf("page-break"));
    QVERIFY(html.indexOf("Tal, Toni") > html.indexOf("page-break"));
}

void TestStartlistenDokumente::run_2_headings_and_times_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("as in run 1") << int(Order::Startnummern) << QStringList{};
    QTest::newRow("per class") << int(Order::ZeitenProKlasse) << QStringList{"Damen", "Herren"};
    // The headings here are the bare letters, not "weiblich" and "männlich" as in run 1.
    QTest::newRow("per sex") << int(Order::Fis30) << QStringList{"w", "m"};
}

void TestStartlistenDokumente::run_2_headings_and_times()
{
    QFETCH(int, order);
    QFETCH(QStringList, headings);
    // Times are in hundredths of a second: 6507 is 65.07 s and prints as 1:05,07, and 987 prints
    // as 9,87. A status other than OK replaces the time, so DQ is shown and not 5000.
    const QList<Run2Row> rows{{3, "Schnell, Sara", 2000, "SC Berg", "BSV", "Damen", "w", 6507, "OK"},
                                 {5, "Raus, Rita", 2001, "SC Berg", "BSV", "Damen", "w", 5000, "DQ"},
                                 {"V2", "Vor, Vroni", 1999, "SC Berg", "", "Herren", "m", 0, "OK"},
                                 {7, "Mann, Max", 1990, "SC & Co", "BSV", "Herren", "m", 987, "OK"}};
    const QString html = StartListDocuments::lauf_2(kopf, "12 Slalom (SL)", Order(order), rows);
    const QStringList text = lines(html);
    QVERIFY(text.contains("12 Slalom (SL) - 2. Durchgang"));
    QVERIFY(text.contains("  1:05,07"));
    QVERIFY(text.contains("  DQ"));
    QVERIFY(text.contains("  9,87"));
    QVERIFY(text.contains("SC & Co"));
    // The forerunner V2 is left out of the run 2 list even though the caller passes the row.
    QVERIFY(text.filter("Vroni").isEmpty());
    QStringList found;
    for (const QString &line : text)
        if (line == "Damen" || line == "Herren" || line == "w" || line == "m")
            found.append(line);
    QCOMPARE(found, headings);
}

void TestStartlistenDokumente::loaders_read_the_race_in_list_order()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id, 2);
    f.exec("UPDATE wettkaempfe SET f_wert = 730");
    // The groups are made so that the orders contradict each other: A has bib 1 but belongs to the
    // group with order 9, B has bib 2 and the group with order 1.
    const int late = f.group(race_id, "D", "w", 21, 99, 9, 0, true, "Damen");
    const int early = f.group(race_id, "wU12", "w", 10, 11, 1, -5, true, "Schülerinnen U12");
    const int a = f.runner(race_id, "A", late, 1);
    const int b = f.runner(race_id, "B", early, 2);
    f.runner(race_id, "V", QVariant(), "V1");
    // Position 9999 in run 2 keeps B out of the run 2 list below.
    f.exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (:a, 1, 2), (:b, 1, 1),"
           " (:a, 2, 1), (:b, 2, 9999)",
           {{":a", a}, {":b", b}});
    // Two times for the same run: the loader must return a single row for A, with the valid 4000
    // and not the disqualified 5000.
    f.time(a, 1, 5000, "DQ");
    f.time(a, 1, 4000);

    // Generic because the loaders for run 1 and run 2 return different row types.
    auto names = [](const auto &rows) {
        QStringList result;
        for (const auto &row : rows)
            result.append(row.name);
        return result;
    };
    QCOMPARE(names(StartListDocuments::zeilen_lauf_1(race_id, 1)), (QStringList{"V, Vor", "B, Vor", "A, Vor"}));
    // Mode 7 turns the two around compared with mode 1. Only the first two names are compared, so
    // the place of the forerunner is left open.
    QCOMPARE(names(StartListDocuments::zeilen_lauf_1(race_id, 7)).mid(0, 2), (QStringList{"A, Vor", "B, Vor"}));
    QCOMPARE(StartListDocuments::zeilen_lauf_1(race_id, 7).first().startreihenfolge_a.toInt(), 9);
    const QList<Run2Row> run_2 = StartListDocuments::zeilen_lauf_2(race_id);
    QCOMPARE(names(run_2), QStringList{"A, Vor"});
    QCOMPARE(run_2.first().zeit_1_gueltig, QStringLiteral("OK"));
    QCOMPARE(run_2.first().zeit_1.toInt(), 4000);
    QCOMPARE(StartListDocuments::f_wert(race_id), 730);
    QCOMPARE(StartListDocuments::veranstaltung(event_id)->datum_von, QDate(2025, 1, 10));
    // An unknown event gives an empty result, so callers have to test it before they use it.
    QVERIFY(!StartListDocuments::veranstaltung(event_id + 1));
}

KOVRA_TEST_MAIN(TestStartlistenDokumente)
#include "tst_startliste_dokumente.moc"
