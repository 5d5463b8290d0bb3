/*
 * Checks how the start order of run 2 follows from the run-1 results, and what is stored from it.
 * Each test fills a Race with runners whose bib, time and state make the expected order easy to
 * read. startliste_lauf_2 returns groups of runners, which Race::bibs flattens for comparison,
 * while startliste_lauf_2_erstellen writes positions to startreihenfolge and the chosen order to
 * wettkaempfe. Runners must be added before either call, since both work from the stored run-1
 * rows.
 */
#include "preparation/startliste_lauf_2.h"

#include "core/exceptions.h"
#include "database/database.h"
#include "preparation_fixture.h"
#include "support/testmain.h"

namespace {

using Order = ResultModes::Reihenfolge;

// A race of two runs with the groups "Damen" (w) and "Herren" (m).
struct Race
{
    // The order of these members matters: each initialiser uses the ones above it, so the fixture
    // has to exist before the race and the race before its groups.
    PreparationFixture f;
    int id = f.race(f.event(), 2);
    int damen = f.group(id, "D", "w", 21, 99, 1, 0, true, "Damen");
    int herren = f.group(id, "H", "m", 21, 99, 2, 0, true, "Herren");

    // A runner named by its bib with a run-1 time in hundredths (none for a missing time row).
    int add(const QVariant &bib, const QString &sex, const QVariant &hundredths, const QString &state = "OK",
            const QVariant &group = QVariant())
    {
        const QVariant group_id = group.isValid() ? group : QVariant(sex == "w" ? damen : herren);
        const int starter = f.runner(id, QStringLiteral("N%1").arg(bib.toString()), group_id, bib, QVariant(), sex);
        // An invalid time with state "OK" writes no run-1 row at all, while the same with "NiZ" or
        // "NaS" still writes a row carrying the state.
        if (hundredths.isValid() || state != "OK")
            f.time(starter, 1, hundredths, state);
        return starter;
    }

    // The bibs in start order.
    QList<int> bibs(bool alle, Order order)
    {
        QList<int> result;
        for (const Run2Group &group : startliste_lauf_2(id, alle, order))
            for (const Run2Runner &runner : group.starter)
                result.append(runner.startnummer);
        return result;
    }
};

QList<int> range(int from, int to)
{
    QList<int> numbers;
    // Counts in either direction with both ends included: range(30, 1) gives 30 down to 1,
    // range(31, 35) counts up, and equal ends give one number.
    for (int n = from; from <= to ? n <= to : n >= to; from <= to ? ++n : --n)
        numbers.append(n);
    return numbers;
}

} // namespace

class TestStartlisteLauf2 : public QObject
{
    Q_OBJECT

private slots:
    void fis30_reverses_the_best_30_women_then_the_men();
    void tie_with_the_30th_joins_the_reversed_block();
    void nur15_leaves_the_slower_men_out();
    void with_all_the_disqualified_come_last_in_the_walk_data();
    void with_all_the_disqualified_come_last_in_the_walk();
    void per_class_orders_data();
    void per_class_orders();
    void never_entitled();
    void refusals_data();
    void refusals();
    void one_run_still_stores_the_chosen_order();
    void starter_with_two_run_1_rows_gets_one_position();
};

void TestStartlisteLauf2::fis30_reverses_the_best_30_women_then_the_men()
{
    Race race;
    // Bibs 1 to 35 are the women, fastest first; the men 101 and 102 start after them.
    for (int bib = 35; bib >= 1; --bib)
        race.add(bib, "w", 5000 + bib * 10);
    race.add(101, "m", 4000);
    race.add(102, "m", 4100);
    // The groups of this order are keyed by sex, unlike the per-class orders further down, whose
    // keys are class names.
    const Run2StartList groups = startliste_lauf_2(race.id, false, Order::Fis30);
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.first().key, QStringLiteral("w"));
    // The 30 fastest women (5010 to 5300) start in reverse, then 31 to 35 in order of time. Both
    // men fall within their own best 30, so the slower 102 starts before 101.
    QCOMPARE(race.bibs(false, Order::Fis30), (range(30, 1) + range(31, 35) + QList<int>{102, 101}));

    startliste_lauf_2_erstellen(race.id, false, Order::Fis30);
    // Positions run on across the groups: 35 women, then bib 102 on 36, so bib 101 gets 37.
    QCOMPARE(race.f.value("SELECT startposition FROM startreihenfolge sr JOIN starter s ON s.id = sr.starter_id"
                          " WHERE sr.lauf = 2 AND s.startnummer = 101")
                 .toInt(),
             37);
    QCOMPARE(race.f.value("SELECT modus_auslosung_2 || '/' || alle_startberechtigt_2 FROM wettkaempfe").toString(),
             QStringLiteral("3/0"));
}

void TestStartlisteLauf2::tie_with_the_30th_joins_the_reversed_block()
{
    Race race;
    // Bibs 30 and 31 both get 5300. The 30th best time is thus shared, the reversed block grows to
    // 31 runners, and bib 32 with 5320 starts behind it.
    for (int bib = 1; bib <= 32; ++bib)
        race.add(bib, "w", bib == 31 ? 5000 + 30 * 10 : 5000 + bib * 10);
    QCOMPARE(race.bibs(false, Order::Fis30), (QList<int>{31} + range(30, 1) + QList<int>{32}));
}

void TestStartlisteLauf2::nur15_leaves_the_slower_men_out()
{
    Race race;
    // Times fall as bibs rise, from 5990 for bib 1 to 5800 for bib 20. The 15 fastest are
    // therefore bibs 6 to 20, and reversing them puts bib 6 first.
    for (int bib = 1; bib <= 20; ++bib)
        race.add(bib, "m", 6000 - bib * 10);
    // Bib 20 is the fastest; bibs 1 to 5 are the five slowest.
    QCOMPARE(race.bibs(false, Order::Nur15), range(6, 20));
    startliste_lauf_2_erstellen(race.id, false, Order::Nur15);
    // Runners left out by the order get no row for run 2.
    QCOMPARE(race.f.value("SELECT count(*) FROM startreihenfolge WHERE lauf = 2").toInt(), 15);
}

void TestStartlisteLauf2::with_all_the_disqualified_come_last_in_the_walk_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("bibs");
    // 14 valid women (bib 1 fastest), DQ 20 and NiZ 21.
    QTest::newRow("Fis15") << int(Order::Fis15) << (QList<int>{20} + range(14, 1) + QList<int>{21});
    // The disqualified runner ranks 15th behind the 14 valid times and so opens the reversed
    // block. The NiZ runner ranks 16th, which means behind the block in Fis15 and out of the list
    // here.
    QTest::newRow("Nur15") << int(Order::Nur15) << (QList<int>{20} + range(14, 1));
}

void TestStartlisteLauf2::with_all_the_disqualified_come_last_in_the_walk()
{
    QFETCH(int, order);
    QFETCH(QList<int>, bibs);
    Race race;
    for (int bib = 1; bib <= 14; ++bib)
        race.add(bib, "w", 5000 + bib);
    // The disqualified time is the fastest of all, so a ranking that looked at the time alone
    // would put this runner at the end of the block.
    race.add(20, "w", 4000, "DQ");
    race.add(21, "w", QVariant(), "NiZ");
    QCOMPARE(race.bibs(true, Order(order)), bibs);
    QCOMPARE(race.bibs(false, Order(order)), range(14, 1));
}

void TestStartlisteLauf2::per_class_orders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("alle");
    QTest::addColumn<QList<int>>("bibs");
    // Damen: bibs 3 (5300), 5 (DQ), 8 (5100), 9 (5300); Herren: 4 (4000), 6 (4500).
    QTest::newRow("as in run 1") << int(Order::Startnummern) << false << QList<int>{3, 8, 9, 4, 6};
    QTest::newRow("bibs reversed per class") << int(Order::StartnummernProKlasse) << false << QList<int>{9, 8, 3, 6, 4};
    // Bibs 3 and 9 share 5300, and the lower bib starts first even though the times are reversed.
    QTest::newRow("times reversed per class") << int(Order::ZeitenProKlasse) << false << QList<int>{3, 9, 8, 6, 4};
    // Bib 5 leads the women because a disqualification ranks behind the slowest valid time,
    // whatever its own time of 5000 says.
    QTest::newRow("times reversed, all") << int(Order::ZeitenProKlasse) << true << QList<int>{5, 3, 9, 8, 6, 4};
}

void TestStartlisteLauf2::per_class_orders()
{
    QFETCH(int, order);
    QFETCH(bool, alle);
    QFETCH(QList<int>, bibs);
    Race race;
    race.add(3, "w", 5300);
    race.add(4, "m", 4000);
    race.add(5, "w", 5000, "DQ");
    race.add(6, "m", 4500);
    race.add(8, "w", 5100);
    race.add(9, "w", 5300);
    const Run2StartList groups = startliste_lauf_2(race.id, alle, Order(order));
    QCOMPARE(groups.first().key, QStringLiteral("Damen"));
    QCOMPARE(race.bibs(alle, Order(order)), bibs);
}

void TestStartlisteLauf2::never_entitled()
{
    Race race;
    race.add(1, "w", 5000);
    // NaS keeps a runner out even when all are entitled, unlike DQ and NiZ.
    race.add(2, "w", QVariant(), "NaS");
    race.add(3, "w", QVariant());
    // A bib that is not a number excludes a runner just as a missing bib does, although both times
    // here would beat bib 1.
    race.add("V1", "w", 4000);
    race.add(QVariant(), "w", 4500);
    QCOMPARE(race.bibs(true, Order::Fis30), QList<int>{1});
}

void TestStartlisteLauf2::refusals_data()
{
    QTest::addColumn<int>("laeufe");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("with_starter");
    QTest::addColumn<QString>("message");
    QTest::newRow("no starter") << 2 << "OK" << false << "Dieser Wettkampf hat keine Starter";
    QTest::newRow("one run") << 1 << "OK" << true << "Für diesen Wettkampf ist nur ein Lauf eingestellt";
    QTest::newRow("no valid time") << 2 << "DQ" << true << "Dieser Wettkampf hat keine gültigen Zeiten aus dem 1. Lauf";
}

void TestStartlisteLauf2::refusals()
{
    QFETCH(int, laeufe);
    QFETCH(QString, state);
    QFETCH(bool, with_starter);
    QFETCH(QString, message);
    Race race;
    // The race is created with two runs, so the number under test is written over it afterwards.
    race.f.exec("UPDATE wettkaempfe SET laeufe = :l", {{":l", laeufe}});
    if (with_starter)
        race.add(1, "w", 5000, state);
    try {
        startliste_lauf_2(race.id);
        QFAIL("computed");
    } catch (const KovraLogicException &error) {
        QCOMPARE(error.message, message);
    }
}

void TestStartlisteLauf2::one_run_still_stores_the_chosen_order()
{
    Race race;
    const int starter = race.add(1, "w", 5000);
    race.f.exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (:s, 2, 7)", {{":s", starter}});
    race.f.exec("UPDATE wettkaempfe SET laeufe = 1");
    // The call is refused because the race has one run, yet the order and the entitlement flag are
    // stored (6 for Nur30, 1 for all). The position 7 already in the table must survive.
    QVERIFY_THROWS_EXCEPTION(KovraLogicException, startliste_lauf_2_erstellen(race.id, true, Order::Nur30));
    QCOMPARE(race.f.value("SELECT modus_auslosung_2 || '/' || alle_startberechtigt_2 FROM wettkaempfe").toString(),
             QStringLiteral("6/1"));
    QCOMPARE(race.f.value("SELECT startposition FROM startreihenfolge WHERE lauf = 2").toInt(), 7);
}

void TestStartlisteLauf2::starter_with_two_run_1_rows_gets_one_position()
{
    Race race;
    const int twice = race.add(1, "w", 5200, "DQ");
    race.f.time(twice, 1, 5400);
    race.f.time(twice, 1, 5300);
    race.add(2, "w", 5250);
    QCOMPARE(race.f.value("SELECT count(*) FROM v_ergebnisliste WHERE starter_id = :s", {{":s", twice}}).toInt(), 3);
    const Run2StartList groups = startliste_lauf_2(race.id, false, Order::Fis30);
    // Bib 1 counts with 5300, the better of its two valid times, and as the slower runner starts
    // before bib 2 with 5250. Had the disqualified 5200 counted, the order would be 2, 1.
    QCOMPARE(race.bibs(false, Order::Fis30), (QList<int>{1, 2}));
    QCOMPARE(groups.first().starter.first().sortierwert, 5300);
    startliste_lauf_2_erstellen(race.id, false, Order::Fis30);
    // Three result rows for one starter must not lead to three positions.
    QCOMPARE(race.f.column("SELECT startposition FROM startreihenfolge WHERE lauf = 2 ORDER BY startposition"),
             (QVariantList{1, 2}));
}

KOVRA_TEST_MAIN(TestStartlisteLauf2)
#include "tst_startliste_lauf_2.moc"
