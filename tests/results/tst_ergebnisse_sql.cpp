// The generated result statement, run on fixture races; every expectation is worked out by hand
// from the ranking rules (states first, then the total; ties share a rank).

#include "database/database.h"
#include "results/ergebnisse.h"
#include "support/racefixture.h"
#include "support/testmain.h"

using ModusKlasse = Ergebnisse::ModusKlasse;
using ModusGesamtzeit = Ergebnisse::ModusGesamtzeit;

namespace {

// Runs a statement with the race id bound and returns one map per row, keyed by column name.
// Entries in extra are added to the parameters and would replace one of the same name. A select
// without a result becomes an empty list, so callers notice it through their checks on row count
// or bib order.
QList<QVariantMap> run(const QString &sql, int wettkampf_id, const QVariantMap &extra = {})
{
    QVariantMap params{{QStringLiteral(":wettkampf_id"), wettkampf_id}};
    params.insert(extra);
    QList<QVariantMap> rows;
    for (const QVariant &row :
         KovraDatabase::select(sql, params, KovraDatabase::ReturnType::Dict).value_or(QVariantList()))
        rows.append(row.toMap());
    return rows;
}

bool is_null(const QVariant &value)
{
    return value.toString().isEmpty();
}

} // namespace

// Each test fills its own fixture race, runs a generated statement on it and looks rows up by bib
// or by position. A slot ending in _data supplies the rows for the slot of the same name, which Qt
// Test then calls once per row. Both must stay private slots to be found.
class TestErgebnisseSql : public QObject
{
    Q_OBJECT

private slots:
    void ranks_follow_states_then_totals();
    void newest_row_counts_and_run_zero_is_ignored();
    void final_order_per_class_mode_data();
    void final_order_per_class_mode();
    void race_points_and_their_guard_data();
    void race_points_and_their_guard();
    void best_run_mode();
    void penalty_statement();
    void penalty_times();
    void penalty_factor_is_checked_data();
    void penalty_factor_is_checked();
    void team_sums();
    void used_intermediates();
};

// Nine runners cover the order of states and totals. States are compared run by run before any
// time, so bib 9 with (1, 5) still ranks ahead of bib 6 with (2, 1), although bib 6 has the
// fastest second run.
void TestErgebnisseSql::ranks_follow_states_then_totals()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2});
    const QList<std::pair<int, QString>> runners{
        {1, "OK 5000, OK 5000"}, // total 10000
        {2, "OK 4000, OK 6000"}, // the same total: shares rank 1
        {3, "OK 5000, OK 5100"}, // 10100: rank 3, not 2
        {4, "OK 4000, NiZ"},     // states (1, 2)
        {5, "OK 4500, DQ 3000"}, // states (1, 3), its fast DQ time does not count
        {6, "NiZ, OK 3000"},     // states (2, 1) after every valid run 1
        {7, "NaS, -"},           // a "NaS" row, then no row
        {8, "-, -"},             // no rows at all sorts after the "NaS" row
        {9, "OK 5000, NaS"},     // states (1, 5)
    };
    for (const auto &[bib, laeufe] : runners)
        fx.zeiten(fx.starter({.startnummer = bib}), laeufe);

    const QList<QVariantMap> rows = run(Ergebnisse::sql_ergebnisliste(2, ModusKlasse::AlleZusammen), race);
    QCOMPARE(rows.size(), 9);
    // Maps bib to rank. Bibs 1 and 2 share rank 1, so the next rank is 3.
    const QMap<int, int> expected_rank{{1, 1}, {2, 1}, {3, 3}, {4, 4}, {5, 5}, {9, 6}, {6, 7}, {7, 8}, {8, 9}};
    for (const QVariantMap &row : rows)
        QCOMPARE(row.value("rang_gesamt").toInt(), expected_rank.value(row.value("startnummer").toInt()));
    // The first two rows are skipped because the tied bibs 1 and 2 have equal states and totals;
    // the test does not fix their order.
    QCOMPARE(startnummern(rows).mid(2), (QList<int>{3, 4, 5, 9, 6, 7, 8}));

    QCOMPARE(zeile_mit_startnummer(rows, 1).value("zeit_gesamt").toInt(), 10000);
    // Time behind the leader: 10100 - 10000 = 100. The tied bib 2 gets 0, not null.
    QCOMPARE(zeile_mit_startnummer(rows, 3).value("diff_gesamt").toInt(), 100);
    QCOMPARE(zeile_mit_startnummer(rows, 2).value("diff_gesamt").toInt(), 0);
    // One invalid run is enough to leave the total, and with it the time behind, null.
    QVERIFY(is_null(zeile_mit_startnummer(rows, 4).value("zeit_gesamt")));
    QVERIFY(is_null(zeile_mit_startnummer(rows, 4).value("diff_gesamt")));
    // The 3000 entered with the DQ is dropped from the result, while the state itself stays
    // visible.
    QVERIFY(is_null(zeile_mit_startnummer(rows, 5).value("zeit_2")));
    QCOMPARE(zeile_mit_startnummer(rows, 5).value("zeit_2_gueltig").toString(), QStringLiteral("DQ"));

    const QVariantMap without_rows = zeile_mit_startnummer(rows, 8);
    // A run without a row reports the same state as a stored "NaS", yet bib 8 still ranks after
    // bib 7, which has such a row.
    QCOMPARE(without_rows.value("zeit_1_gueltig").toString(), QStringLiteral("NaS"));
    QCOMPARE(without_rows.value("zeit_2_gueltig").toString(), QStringLiteral("NaS"));
    QVERIFY(is_null(without_rows.value("zeit_1")));
    // Neither a stored "NaS" nor missing rows count as having started. A "NiZ" in run 1 does, as
    // bib 6 shows below.
    QCOMPARE(without_rows.value("gestartet").toInt(), 0);
    QCOMPARE(zeile_mit_startnummer(rows, 7).value("gestartet").toInt(), 0);
    QCOMPARE(zeile_mit_startnummer(rows, 6).value("gestartet").toInt(), 1);
    QCOMPARE(zeile_mit_startnummer(rows, 5).value("gestartet").toInt(), 1);
}

// Several rows may exist for one starter and run; the one inserted last counts, even when it is
// slower. Rows of run 0 have no effect on the result.
void TestErgebnisseSql::newest_row_counts_and_run_zero_is_ignored()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    const int twice = fx.starter({.startnummer = 1});
    fx.zeit(twice, 1, "OK", 5000);
    // The correction is deliberately slower than the first entry: picking the best time instead of
    // the newest would give 5000 and fail below.
    fx.zeit(twice, 1, "OK", 5200);
    const int moved = fx.starter({.startnummer = 2});
    // If run 0 counted, 4000 would put bib 2 in first place. It is expected last, as not started.
    fx.zeit(moved, 0, "OK", 4000);
    const int repeated = fx.starter({.startnummer = 3});
    fx.zeit(repeated, 0, "OK", 4100);
    // Here run 0 is the faster of the two rows, so the expected 5500 shows that it does not
    // replace the time of run 1.
    fx.zeit(repeated, 1, "OK", 5500);

    const QList<QVariantMap> rows = run(Ergebnisse::sql_ergebnisliste(1, ModusKlasse::AlleZusammen), race);
    // 5200 before 5500, then the starter without a counted row.
    QCOMPARE(startnummern(rows), (QList<int>{1, 3, 2}));
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("zeit_1").toInt(), 5200);
    QCOMPARE(zeile_mit_startnummer(rows, 2).value("zeit_1_gueltig").toString(), QStringLiteral("NaS"));
    QCOMPARE(zeile_mit_startnummer(rows, 2).value("gestartet").toInt(), 0);
    QCOMPARE(zeile_mit_startnummer(rows, 3).value("zeit_1").toInt(), 5500);
}

// Each row gives a mode, the expected bib order and the ranks in that same order. The rank column
// read depends on the mode, so a restart at 1 marks the beginning of a new group.
void TestErgebnisseSql::final_order_per_class_mode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("ranks");
    // Bibs 1 and 5 women's class D (start position 2), 2 men's class H (position 2), 3 the
    // women's youth class (position 1), 4 a man without class; times 5000, 4800, 5200, 4900, 5100.
    QTest::newRow("all together") << int(ModusKlasse::AlleZusammen) << QList<int>{2, 4, 1, 5, 3}
                                  << QList<int>{1, 2, 3, 4, 5};
    // Women come first with 5000, 5100 and 5200, then the men with 4800 and 4900, although both
    // men are faster.
    QTest::newRow("by gender") << int(ModusKlasse::NachGeschlecht) << QList<int>{1, 5, 3, 2, 4}
                               << QList<int>{1, 2, 3, 1, 2};
    // The runner without a class leads, then the youth class at position 1. Damen and Herren share
    // position 2 but stay separate groups, women first, so bib 2 gets rank 1 of his own class.
    QTest::newRow("by class") << int(ModusKlasse::NachAltersklasse) << QList<int>{4, 3, 1, 5, 2}
                              << QList<int>{1, 1, 1, 2, 1};
    // Classes at the same start position are ranked as one group here: bibs 2, 1 and 5 with 4800,
    // 5000 and 5100 get ranks 1, 2 and 3 across Damen and Herren.
    QTest::newRow("by start order") << int(ModusKlasse::NachStartreihenfolge) << QList<int>{4, 3, 2, 1, 5}
                                    << QList<int>{1, 1, 1, 2, 3};
}

void TestErgebnisseSql::final_order_per_class_mode()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, ranks);
    RaceFixture fx;
    const int race = fx.wettkampf({});
    const int damen = fx.klasse("Damen", "D", "w", 2);
    const int herren = fx.klasse("Herren", "H", "m", 2);
    const int jugend = fx.klasse("Jugend w", "wJ", "w", 1);
    fx.zeiten(fx.starter({.geschlecht = "w", .startnummer = 1, .klasse = damen}), "OK 5000");
    fx.zeiten(fx.starter({.geschlecht = "m", .startnummer = 2, .klasse = herren}), "OK 4800");
    fx.zeiten(fx.starter({.geschlecht = "w", .startnummer = 3, .klasse = jugend}), "OK 5200");
    fx.zeiten(fx.starter({.geschlecht = "m", .startnummer = 4}), "OK 4900");
    fx.zeiten(fx.starter({.geschlecht = "w", .startnummer = 5, .klasse = damen}), "OK 5100");

    // The mode travels through the data table as a plain int and is turned back into the enum
    // here.
    const auto ak_modus = ModusKlasse(mode);
    const QList<QVariantMap> rows = run(Ergebnisse::sql_ergebnisliste(1, ak_modus), race);
    QCOMPARE(startnummern(rows), order);
    // The by class and by start order modes both read rang_ak; only the grouping behind it
    // differs.
    const QString rank_column = ak_modus == ModusKlasse::AlleZusammen     ? QStringLiteral("rang_gesamt")
                                : ak_modus == ModusKlasse::NachGeschlecht ? QStringLiteral("rang_mw")
                                                                          : QStringLiteral("rang_ak");
    QList<int> actual_ranks;
    for (const QVariantMap &row : rows)
        actual_ranks.append(row.value(rank_column).toInt());
    QCOMPARE(actual_ranks, ranks);
    // A starter without a class is kept in the list in all modes, with class name and class
    // position null.
    QVERIFY(is_null(zeile_mit_startnummer(rows, 4).value("altersklasse")));
    QVERIFY(is_null(zeile_mit_startnummer(rows, 4).value("ak_order")));
}

// An invalid QVariant in the points column means that no row may have points; otherwise it is the
// value for bib 2. Points are F times the time behind, divided by the best total of the gender:
// 1010 * 100 / 10000 = 10.1.
void TestErgebnisseSql::race_points_and_their_guard_data()
{
    QTest::addColumn<int>("laeufe");
    QTest::addColumn<QVariant>("f_wert");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("penalty");
    QTest::addColumn<QVariant>("points");
    // Women 5000 in every run, and 5100 in run 2 otherwise 5000; the man leads his gender.
    QTest::newRow("F 1010, two runs") << 2 << QVariant(1010) << false << false << QVariant(10.1);
    // A third run of 5000 raises the best total to 15000 while the gap stays 100: 1010 * 100 /
    // 15000 = 6.7333, expected to three decimals.
    QTest::newRow("F 1010, three runs") << 3 << QVariant(1010) << false << false << QVariant(6.733);
    QTest::newRow("F 9999") << 2 << QVariant(9999) << false << false << QVariant(99.99);
    // Zero is an accepted F value and yields 0 points, which must stay distinct from no points.
    QTest::newRow("F 0") << 2 << QVariant(0) << false << false << QVariant(0.0);
    // 9999 above is still accepted and 10000 is not, so the two rows pin the upper limit.
    QTest::newRow("F 10000") << 2 << QVariant(10000) << false << false << QVariant();
    QTest::newRow("negative F") << 2 << QVariant(-5) << false << false << QVariant();
    // The text holds a usable number but is refused all the same: the type of the variant counts,
    // not only its value.
    QTest::newRow("F as text") << 2 << QVariant(QStringLiteral("1010")) << false << false << QVariant();
    QTest::newRow("no F") << 2 << QVariant() << false << false << QVariant();
    QTest::newRow("association filter") << 2 << QVariant(1010) << true << false << QVariant();
    QTest::newRow("penalty statement") << 2 << QVariant(1010) << false << true << QVariant();
    QTest::newRow("four runs") << 4 << QVariant(1010) << false << false << QVariant();
}

// The race has four runs with times in each, and the statement covers the first laeufe of them.
// This lets one fixture serve the rows with two, three and four runs.
void TestErgebnisseSql::race_points_and_their_guard()
{
    QFETCH(int, laeufe);
    QFETCH(QVariant, f_wert);
    QFETCH(bool, filter);
    QFETCH(bool, penalty);
    QFETCH(QVariant, points);
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 4});
    fx.zeiten(fx.starter({.verband = "SVX", .startnummer = 1}), "OK 5000, OK 5000, OK 5000, OK 5000");
    fx.zeiten(fx.starter({.verband = "SVX", .startnummer = 2}), "OK 5000, OK 5100, OK 5000, OK 5000");
    fx.zeiten(fx.starter({.geschlecht = "m", .verband = "SVX", .startnummer = 3}),
              "OK 6000, OK 6000, OK 6000, OK 6000");

    // The optional stays empty except in the penalty row. The time mode is Addition in either
    // case, so it is the penalty times alone that switch the points off.
    std::optional<Ergebnisse::PenaltyZeiten> penalty_zeiten;
    if (penalty)
        penalty_zeiten = Ergebnisse::get_penalty_zeiten(race);
    const QString sql = Ergebnisse::sql_ergebnisliste(laeufe, ModusKlasse::NachGeschlecht, filter, f_wert,
                                                      ModusGesamtzeit::Addition, true, penalty_zeiten);
    QVariantMap extra;
    // The placeholder gets a value only when the filter was requested. All three runners belong to
    // SVX, so the filter removes nobody and the row count below holds for each data row.
    if (filter)
        extra.insert(":verband", "SVX");
    const QList<QVariantMap> rows = run(sql, race, extra);
    QCOMPARE(rows.size(), 3);
    // Without expected points, every row must be null, the leaders included. A 0 there would fail,
    // because is_null() does not accept it.
    if (!points.isValid()) {
        for (const QVariantMap &row : rows)
            QVERIFY2(is_null(row.value("rennpunkte")), qPrintable(row.value("rennpunkte").toString()));
        return;
    }
    QCOMPARE(zeile_mit_startnummer(rows, 2).value("rennpunkte").toDouble(), points.toDouble());
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("rennpunkte").toDouble(), 0.0);
    QVERIFY(!is_null(zeile_mit_startnummer(rows, 3).value("rennpunkte")));
    QCOMPARE(zeile_mit_startnummer(rows, 3).value("rennpunkte").toDouble(), 0.0);
}

// The total is the fastest valid run, and it is compared before the states: bib 5 wins with 4900
// despite the "NaS" in run 1. States only separate equal times, so bibs 1 and 2 with 5000 each get
// ranks 2 and 3 instead of sharing one.
void TestErgebnisseSql::best_run_mode()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2, .modus_wertung = int(ModusGesamtzeit::Best)});
    fx.zeiten(fx.starter({.startnummer = 1}), "OK 5000, OK 5200");
    fx.zeiten(fx.starter({.startnummer = 2}), "OK 5000, NiZ");     // same best, worse states
    fx.zeiten(fx.starter({.startnummer = 3}), "DQ 4000, OK 5100"); // the DQ time does not count
    fx.zeiten(fx.starter({.startnummer = 4}), "NiZ, NiZ");         // no valid run: last
    fx.zeiten(fx.starter({.startnummer = 5}), "NaS, OK 4900");

    // An F value of 730 is passed, yet no points are expected in this mode.
    const QList<QVariantMap> rows =
        run(Ergebnisse::sql_ergebnisliste(2, ModusKlasse::AlleZusammen, false, 730, ModusGesamtzeit::Best), race);
    QCOMPARE(startnummern(rows), (QList<int>{5, 1, 2, 3, 4}));
    const QList<int> ranks{1, 2, 3, 4, 5};
    // One entry fewer than there are rows, since the last runner has no total. The size check in
    // the loop keeps at(i) within the list.
    const QList<int> totals{4900, 5000, 5000, 5100};
    const QList<int> diffs{0, 100, 100, 200};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).value("rang_gesamt").toInt(), ranks.at(i));
        QVERIFY(is_null(rows.at(i).value("rennpunkte")));
        if (i < totals.size()) {
            QCOMPARE(rows.at(i).value("zeit_gesamt").toInt(), totals.at(i));
            QCOMPARE(rows.at(i).value("diff_gesamt").toInt(), diffs.at(i));
        }
    }
    QVERIFY(is_null(rows.last().value("zeit_gesamt")));
    QVERIFY(is_null(rows.last().value("diff_gesamt")));
}

// In this mode a failed run is replaced by the penalty time of that gender and run, and a slower
// valid run is cut to it. The fixture has a runner for each case, and the expected order follows
// the resulting sums.
void TestErgebnisseSql::penalty_statement()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2, .modus_wertung = int(ModusGesamtzeit::Penalty)});
    // Women: best 5000 in both runs, penalty 6500. The man alone: run 1 best 6000 (penalty
    // 7800), no valid run 2, so its penalty time is 0.
    fx.zeiten(fx.starter({.startnummer = 1}), "OK 5000, OK 5000"); // 10000
    fx.zeiten(fx.starter({.startnummer = 2}), "NiZ, OK 5200");     // 6500 + 5200 = 11700
    fx.zeiten(fx.starter({.startnummer = 3}), "OK 7000, OK 5100"); // cut: 6500 + 5100 = 11600
    fx.zeiten(fx.starter({.startnummer = 4}), "DQ 4000, OK 6000"); // 6500 + 6000 = 12500
    fx.zeiten(fx.starter({.startnummer = 5}), "NaS, OK 5000");     // no effective run 1
    fx.zeiten(fx.starter({.geschlecht = "m", .startnummer = 6}), "OK 6000, NiZ");

    const Ergebnisse::PenaltyZeiten penalty = Ergebnisse::get_penalty_zeiten(race);
    // The women's best of 5000 plus 30 percent gives 6500. It has to be fetched first because the
    // statement takes the penalty times as an argument.
    QCOMPARE(penalty.value(1).w, 6500);
    QCOMPARE(penalty.value(2).m, 0);
    const QList<QVariantMap> rows = run(Ergebnisse::sql_ergebnisliste(2, ModusKlasse::NachGeschlecht, false, 730,
                                                                      ModusGesamtzeit::Penalty, true, penalty),
                                        race);
    // The women's sums are 10000, 11600, 11700 and 12500; bib 5 has none and closes their group.
    // The man follows as a group of his own.
    QCOMPARE(startnummern(rows), (QList<int>{1, 3, 2, 4, 5, 6}));
    // The overall columns must be absent, not just null, so contains() is used here instead of
    // is_null().
    QVERIFY(!rows.first().contains("rang_gesamt"));
    QVERIFY(!rows.first().contains("zeit_gesamt"));
    QVERIFY(!rows.first().contains("diff_gesamt"));

    const QList<int> ranks{1, 2, 3, 4, 5, 1};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).value("rang_mw").toInt(), ranks.at(i));
        QVERIFY(is_null(rows.at(i).value("rennpunkte")));
    }
    // Bib 2 did not finish, bib 3 was slower than the limit and bib 4 was disqualified: all three
    // end up with the same 6500.
    QCOMPARE(zeile_mit_startnummer(rows, 2).value("zeit_1").toInt(), 6500);
    QCOMPARE(zeile_mit_startnummer(rows, 3).value("zeit_1").toInt(), 6500);
    QCOMPARE(zeile_mit_startnummer(rows, 4).value("zeit_1").toInt(), 6500);
    // Not having started earns no penalty time, unlike "NiZ" and "DQ", so the run stays empty.
    QVERIFY(is_null(zeile_mit_startnummer(rows, 5).value("zeit_1")));
    // With no valid man in run 2 the penalty time is 0, and this 0 is what replaces his "NiZ".
    QCOMPARE(zeile_mit_startnummer(rows, 6).value("zeit_2").toInt(), 0);
    // Time behind on the runs' own times: (7000 + 5100) - 10000.
    QCOMPARE(zeile_mit_startnummer(rows, 3).value("diff_mw").toInt(), 2100);
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("diff_mw").toInt(), 0);
    // Bib 2 has no time of its own in run 1, so there is nothing to subtract from, although a
    // penalty sum exists for the ranking.
    QVERIFY(is_null(zeile_mit_startnummer(rows, 2).value("diff_mw")));
}

// Penalty time is the best valid time of a gender and run plus a percentage, 30 by default, with
// fractions of a hundredth cut off. Women and men are worked out separately.
void TestErgebnisseSql::penalty_times()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2});
    fx.zeiten(fx.starter({.startnummer = 1}), "OK 4321, OK 3000");
    fx.zeiten(fx.starter({.startnummer = 2}), "OK 4400, NiZ");
    const int moved = fx.starter({.startnummer = 3});
    // Were this row counted as run 1, the women's best would drop from 4321 to 1000.
    fx.zeit(moved, 0, "OK", 1000); // not counted: no best time
    fx.zeit(moved, 1, "DQ", 2000); // not valid: no best time
    fx.zeiten(fx.starter({.geschlecht = "m", .startnummer = 4}), "NiZ, OK 5000");

    const Ergebnisse::PenaltyZeiten p30 = Ergebnisse::get_penalty_zeiten(race);
    // Runs 1 to 4 have an entry although the race has only two, so a caller can read a run that
    // was not held and gets 0.
    QCOMPARE(p30.keys(), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(p30.value(1).w_best, 4321);
    QCOMPARE(p30.value(1).w, 5617); // 5617.3 truncated
    // The only man did not finish run 1, so both his gender's best and the penalty are 0.
    QCOMPARE(p30.value(1).m_best, 0);
    QCOMPARE(p30.value(1).m, 0);
    // 3000 plus 30 percent is 3900 for the women, and 5000 plus 30 percent is 6500 for the men.
    QCOMPARE(p30.value(2).w, 3900);
    QCOMPARE(p30.value(2).m, 6500);
    QCOMPARE(p30.value(3).w, 0);
    // 3000 × 1.15 is 3449.99… in double precision; in whole numbers it is 3450.
    QCOMPARE(Ergebnisse::get_penalty_zeiten(race, 15).value(2).w, 3450);
    // 100 is the highest factor allowed and doubles the best time: 2 * 4321 = 8642.
    QCOMPARE(Ergebnisse::get_penalty_zeiten(race, 100).value(1).w, 8642);
}

// 0 and 101 lie just outside the range. 12.5 is inside it but not a whole number, and "30" is
// text. An empty variant is refused too and does not fall back to the default of 30.
void TestErgebnisseSql::penalty_factor_is_checked_data()
{
    QTest::addColumn<QVariant>("factor");
    QTest::newRow("0") << QVariant(0);
    QTest::newRow("101") << QVariant(101);
    QTest::newRow("fraction") << QVariant(12.5);
    QTest::newRow("text") << QVariant(QStringLiteral("30"));
    QTest::newRow("nothing") << QVariant();
}

// The race has no starters, so the factor must be rejected whether or not there are times to work
// on. All the bad values share one message, compared in full.
void TestErgebnisseSql::penalty_factor_is_checked()
{
    QFETCH(QVariant, factor);
    RaceFixture fx;
    const int race = fx.wettkampf({});
    try {
        Ergebnisse::get_penalty_zeiten(race, factor);
        QFAIL("no error");
    } catch (const KovraRuntimeException &error) {
        QCOMPARE(
            error.message,
            QStringLiteral("penalty_faktor ist ein Prozentwert und muss zwischen 1 und 100 liegen (Standard: 30)"));
    }
}

// A team's sum adds its three best totals, and teams are listed by that sum. Teams without enough
// totals follow, then runners without a team.
void TestErgebnisseSql::team_sums()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    int bib = 0;
    // Adds one runner with the next bib and returns that bib, so the bibs used in the checks
    // follow the order of the calls below. bib is captured by reference and keeps counting between
    // calls.
    const auto runner = [&](const QVariant &verband, const QString &laeufe) {
        fx.zeiten(fx.starter({.verband = verband, .startnummer = ++bib}), laeufe);
        return bib;
    };
    runner("SVA", "OK 5000");
    runner("SVA", "OK 5100");
    runner("SVA", "OK 5200");
    runner("SVA", "OK 5300"); // a fourth total does not count
    const int disqualified = runner("SVA", "DQ");
    runner("SVB", "OK 4900");
    runner("SVB", "OK 5000");
    runner("SVB", "OK 5050");
    runner("SVC", "OK 4800"); // two totals only: no team sum
    runner("SVC", "OK 5500");
    const int lonely = runner(QVariant(), "OK 4700");

    // The team statement is built around the plain result statement, so states, totals and overall
    // ranks come from the inner one. The 3 is the team size.
    const QString sql =
        Ergebnisse::sql_ergebnisliste_teamwertung(Ergebnisse::sql_ergebnisliste(1, ModusKlasse::AlleZusammen), 3);
    const QList<QVariantMap> rows = run(sql, race);
    QStringList teams;
    // Notes a team only when it differs from the row before. If the rows of a team were not
    // contiguous, its name would appear twice and the comparison would fail.
    for (const QVariantMap &row : rows)
        if (teams.isEmpty() || teams.last() != row.value("verband").toString())
            teams.append(row.value("verband").toString());
    QCOMPARE(teams, (QStringList{"SVB", "SVA", "SVC", ""}));
    // SVB: 4900 + 5000 + 5050 = 14950. SVA: 5000 + 5100 + 5200 = 15300, with bib 4 and the
    // disqualified runner left out but still listed.
    QCOMPARE(rows.first().value("summe_top_zeiten").toInt(), 14950);
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("summe_top_zeiten").toInt(), 15300);
    QVERIFY(is_null(zeile_mit_startnummer(rows, 9).value("summe_top_zeiten")));
    // The runner without a team is the fastest of all with 4700, yet has no sum and comes last.
    QVERIFY(is_null(zeile_mit_startnummer(rows, lonely).value("summe_top_zeiten")));
    QCOMPARE(rows.last().value("startnummer").toInt(), lonely);
    // Within a team by overall rank, the runner without total last.
    QCOMPARE(startnummern(rows).mid(3, 5), (QList<int>{1, 2, 3, 4, disqualified}));
}

// An intermediate counts as used as soon as one runner of that race and run has a time for it. The
// flags for run 1 are collected from two runners, one with the third intermediate and one with the
// first.
void TestErgebnisseSql::used_intermediates()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2});
    const int first = fx.starter({});
    fx.zeit(first, 1, {.hundertstel = 5000, .zwischenzeiten = {std::nullopt, std::nullopt, 3000}});
    fx.zeit(fx.starter({}), 1, {.hundertstel = 5100, .zwischenzeiten = {1000, std::nullopt, std::nullopt}});
    // A run with a finish time but no intermediates must report all three as unused.
    fx.zeit(first, 2, {.hundertstel = 5000});
    const int other_race = fx.wettkampf({});
    // Same run number but another race: these values must not show up in the check of run 2 of the
    // first race.
    fx.zeit(fx.starter({}), 2, {.hundertstel = 5000, .zwischenzeiten = {1000, 2000, 3000}});

    QCOMPARE(get_used_intermediates(race, 1), (std::array<bool, 3>{true, false, true}));
    QCOMPARE(get_used_intermediates(race, 2), (std::array<bool, 3>{false, false, false}));
    // Asking for a run without any rows is allowed and gives three times false.
    QCOMPARE(get_used_intermediates(race, 3), (std::array<bool, 3>{false, false, false}));
    QCOMPARE(get_used_intermediates(other_race, 2), (std::array<bool, 3>{true, true, true}));
}

KOVRA_TEST_MAIN(TestErgebnisseSql)
#include "tst_ergebnisse_sql.moc"
