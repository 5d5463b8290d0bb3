/*
 * Checks which bib is suggested as the next to start, given the short names on show. The table
 * tests hand queue, course, results, start list and marks straight to `next_bib`; the last test
 * has `next_bib_of_heat` read order and marks from a database. An empty optional means that there
 * is no suggestion, which differs from falling back to the first bib.
 */
#include "database/database.h"
#include "support/testdb.h"
#include "support/testmain.h"
#include "timing/next_runner.h"

// Lets a column of the test table hold an optional bib.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Runner 4 (bib 3) is marked not at start; starters 9 and 5 have no bib.
const QList<StartlistRunner> startlist = {{9, ""}, {2, "1"}, {3, "2"}, {4, "3"}, {5, ""}, {6, "5"}, {7, "6"}};
// These are runner ids, not bibs; the list has no bib 4 that could be confused with this one.
const QSet<int> not_at_start = {4};

} // namespace

class TestNextRunner : public QObject
{
    Q_OBJECT

private slots:
    void follows_the_start_list_data();
    void follows_the_start_list();
    void passes_over_a_first_runner_not_at_start();
    void reads_start_order_and_marks_of_the_heat();
};

void TestNextRunner::follows_the_start_list_data()
{
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QStringList>("on_course");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<std::optional<QString>>("expected");

    const std::optional<QString> none;
    QTest::newRow("nothing shown: the first with a bib") << QStringList() << QStringList() << QStringList()
                                                          << std::optional<QString>("1");
    // The queue goes before the course: its last entry is 1, so 2 follows, although 5 is on
    // course.
    QTest::newRow("queue's last") << QStringList{"5", "1"} << QStringList{"5"} << QStringList() << std::optional<QString>("2");
    // The forerunner `VL1` is not in the list, yet the answer is the first bib; the unknown bib 42
    // further down gives none.
    QTest::newRow("forerunner last: the first") << QStringList{"2", "VL1"} << QStringList() << QStringList()
                                                << std::optional<QString>("1");
    // After bib 2 come runner 4, marked, and runner 5, without a bib; the next that fits is bib 5.
    QTest::newRow("not at start and no bib passed") << QStringList{"2"} << QStringList() << QStringList()
                                                    << std::optional<QString>("5");
    QTest::newRow("last on course") << QStringList() << QStringList{"2", "1"} << QStringList()
                                    << std::optional<QString>("2");
    // Results are read from the front: the empty name is skipped, 5 is taken and 6 follows it.
    QTest::newRow("newest result with a name") << QStringList() << QStringList() << QStringList{"", "5", "1"}
                                               << std::optional<QString>("6");
    QTest::newRow("results without names") << QStringList() << QStringList() << QStringList{"", ""}
                                           << std::optional<QString>("1");
    QTest::newRow("last bib of the list") << QStringList{"6"} << QStringList() << QStringList() << none;
    QTest::newRow("bib of another race") << QStringList{"42"} << QStringList() << QStringList() << none;
}

void TestNextRunner::follows_the_start_list()
{
    QFETCH(QStringList, queue);
    QFETCH(QStringList, on_course);
    QFETCH(QStringList, results);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(NextRunner::next_bib({queue, on_course, results}, startlist, not_at_start), expected);
}

void TestNextRunner::passes_over_a_first_runner_not_at_start()
{
    // The fallback to the first runner obeys the marks too: bib 3 heads the list but is passed
    // over.
    const QList<StartlistRunner> absent_first = {{4, "3"}, {2, "1"}, {3, "2"}};
    QCOMPARE(NextRunner::next_bib({}, absent_first, not_at_start), std::optional<QString>("1"));
}

void TestNextRunner::reads_start_order_and_marks_of_the_heat()
{
    TestDb db;
    db.open_default_connection();
    const auto exec = [](const QString &sql) { KovraDatabase::exec(sql); };
    exec("INSERT INTO veranstaltungen (id, bezeichnung, datum_von) VALUES (1, 'Cup', '2026-01-10')");
    exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name) VALUES (1, 1, 'RS'), (2, 1, 'SL')");
    exec("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) VALUES"
         " (1, 1, 'A', 'a', 'w', 2010, 'SC'), (2, 1, 'B', 'b', 'w', 2010, 'SC'), (3, 1, 'C', 'c', 'w', 2010, 'SC'),"
         " (4, 1, 'D', 'd', 'w', 2010, 'SC')");
    // Competitor 1 starts in both races, with bib 1 in the first and bib 7 in the second.
    exec("INSERT INTO starter (id, wettkampf_id, wettkaempfer_id, startnummer) VALUES"
         " (1, 1, 1, 1), (2, 1, 2, 2), (3, 1, 3, 3), (4, 1, 4, 4), (5, 2, 1, 7)");
    // Run 2 goes in reverse; bib 2 is not at start in run 2 only.
    exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (4, 2, 1), (3, 2, 2), (2, 2, 3), (1, 2, 4)");
    exec("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, gueltig, geraete_index, geraete_name) VALUES"
         " (2, 1, 2, 'NaS', -2, '2')");

    const ShownShortNames queued_3{{"3"}, {}, {}};
    // Run 1 has no stored start order, and the runners follow each other by bib: 4 comes after 3.
    QCOMPARE(NextRunner::next_bib_of_heat(queued_3, 1, 1), std::optional<QString>("4"));
    // Run 2 goes 4, 3, 2, 1. After 3 comes 2, which is marked for this run, so 1 is next.
    QCOMPARE(NextRunner::next_bib_of_heat(queued_3, 1, 2), std::optional<QString>("1"));
    QCOMPARE(NextRunner::next_bib_of_heat({}, 1, 2), std::optional<QString>("4"));
    // Race 2 has only bib 7, so the queued 3 is unknown there.
    QCOMPARE(NextRunner::next_bib_of_heat(queued_3, 2, 1), std::optional<QString>());
}

KOVRA_TEST_MAIN(TestNextRunner)
#include "tst_next_runner.moc"
