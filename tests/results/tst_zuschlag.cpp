// The race penalty on fixture races; A, B, C and the penalties are worked out by hand from the
// federation's formula.

#include "results/zuschlag.h"
#include "support/htmltables.h"
#include "support/racefixture.h"
#include "support/testmain.h"

using Status = Zuschlag::Status;

namespace {

// Every race in this file is created with this modus; the tests vary the F-value, the runs and the
// minimum around it.
constexpr int federation_race = 2;

// Keeps the order of the list, so comparing the result with expected bibs checks the sorting as
// well as the selection. A bib that is not a number comes out as 0.
QList<int> bibs(const QList<Zuschlag::Laeufer> &laeufer)
{
    QList<int> list;
    for (const Zuschlag::Laeufer &l : laeufer)
        list.append(l.startnummer.toInt());
    return list;
}

// The table row whose first cell holds `first` (a rank or running number).
QStringList row_starting(const HtmlTable &table, const QString &first)
{
    // The search starts at the header row and the first match wins, so with tied ranks the upper
    // row is returned.
    for (int r = 0; r < table.rows.size(); ++r)
        if (table.texts(r).value(0) == first)
            return table.texts(r);
    // With no match the caller's mid(3) yields an empty list, so the comparison fails with a
    // readable message instead of reading past the end.
    return {};
}

// Five women with list points 10 to 50 and the given runs.
void five_women(RaceFixture &fx, const QStringList &runs)
{
    // The points add up to 150, so A and B are both 150 when all five are ranked and have started.
    // `runs` needs an entry for each of the five.
    for (int i = 0; i < 5; ++i)
        fx.zeiten(fx.starter({.startnummer = i + 1, .punkte = 10.0 * (i + 1)}), runs.at(i));
}

} // namespace

// Lets Status be a column type for addColumn and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Status)

class TestZuschlag : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per data row,
    // so the two names must change together.
    void not_computed_data();
    void not_computed();
    void best_ten_top_up_cap_and_starters();
    void too_few_ranked_women_leave_the_men_alone();
    void too_few_with_points();
    void berechne_zuschlag_data();
    void berechne_zuschlag();
    void best_run_race_counts_added_times();
    void four_runs_count_no_race_points();
};

void TestZuschlag::not_computed_data()
{
    QTest::addColumn<QVariant>("f_wert");
    QTest::addColumn<bool>("starters");
    QTest::addColumn<Status>("status");
    // The first three rows have complete results, so the status can come from the F-value alone. A
    // missing value and one as low as 99 are treated alike.
    QTest::newRow("no F-value") << QVariant() << true << Status::FWertFehlt;
    QTest::newRow("F-value 50") << QVariant(50) << true << Status::FWertFehlt;
    QTest::newRow("F-value 99") << QVariant(99) << true << Status::FWertFehlt;
    // Here the F-value is usable, so the status has to come from the missing results.
    QTest::newRow("no result rows") << QVariant(730) << false << Status::NochNichtBerechnet;
}

void TestZuschlag::not_computed()
{
    QFETCH(QVariant, f_wert);
    QFETCH(bool, starters);
    QFETCH(Status, status);
    RaceFixture fx;
    const int race = fx.wettkampf({.modus = federation_race, .f_wert = f_wert});
    if (starters)
        five_women(fx, QStringList(5, QStringLiteral("OK 5000")));

    Zuschlagsberechnung berechnung(race);
    // A failed calculation gives both sexes the same status, although only women were entered, and
    // leaves the penalty at 0.
    QVERIFY(!berechnung.calculate());
    QCOMPARE(berechnung.fuer("w").status, status);
    QCOMPARE(berechnung.fuer("m").status, status);
    QCOMPARE(berechnung.fuer("w").angewandter_zuschlag, 0.0);
    const QString text = HtmlDocument(berechnung.to_html()).text;
    // The message is expected once under each heading, hence 2. The headings themselves are
    // printed for either status.
    QCOMPARE(text.count(QStringLiteral("Es wurde kein F-Wert angegeben, Zuschlagsberechnung nicht möglich.")),
             status == Status::FWertFehlt ? 2 : 0);
    QVERIFY(text.contains(QStringLiteral("Zuschlagsberechnung Damen")));
    QVERIFY(text.contains(QStringLiteral("Zuschlagsberechnung Herren")));
}

void TestZuschlag::best_ten_top_up_cap_and_starters()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.modus = federation_race, .f_wert = 730});
    // Bib, run, list points (none: no points; 9999.99 also means none).
    const QList<std::tuple<int, QString, QVariant>> women{{1, "OK 5000", 20.0},
                                                          {2, "OK 5100", 300.0},
                                                          {3, "OK 5200", QVariant()},
                                                          {4, "OK 5300", 35.5},
                                                          {5, "OK 5400", QVariant()},
                                                          {6, "OK 5500", 10.0},
                                                          {7, "OK 5600", QVariant()},
                                                          {8, "OK 5700", 9999.99},
                                                          {9, "OK 5800", QVariant()},
                                                          {10, "OK 5900", QVariant()},
                                                          {11, "OK 6000", 5.0},
                                                          {12, "DQ", 1.0},
                                                          {13, "NaS", 0.5}};
    // Bibs 1 to 11 finish in bib order, 100 hundredths apart, so bib and rank agree. Bib 11 just
    // misses the best ten, but her 5 points still matter for the starters.
    for (const auto &[bib, run, points] : women)
        fx.zeiten(fx.starter({.startnummer = bib, .punkte = points}), run);

    Zuschlagsberechnung berechnung(race);
    QVERIFY(berechnung.calculate());
    QCOMPARE(berechnung.f_wert, 730);
    const Zuschlag &damen = berechnung.fuer("w");
    QCOMPARE(damen.status, Status::OK);
    QCOMPARE(bibs(damen.beste_10_klassiert), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Four of the ten have points (bib 2 capped at 250); bib 10 has the most race points of the
    // others and tops them up at the cap.
    QCOMPARE(bibs(damen.niedrigste_5_listenpunkte_klassiert), (QList<int>{6, 1, 4, 2, 10}));
    // 10 + 20 + 35.5 + 250 + 250: the second 250 is the top-up for bib 10, who has no points of
    // her own.
    QCOMPARE(damen.wert_a, 565.5);
    // Race points (t / 5000 - 1) × 730: 73.0 + 0 + 43.8 + 14.6 + 131.4.
    QCOMPARE(damen.wert_c, 262.8);
    // Run-1 starters by capped points: the DQ runner counts, the NaS runner does not.
    QCOMPARE(bibs(damen.niedrigste_5_listenpunkte_gestartet), (QList<int>{12, 11, 6, 1, 4}));
    // 1 + 5 + 10 + 20 + 35.5. Had the NaS runner's 0.5 been counted, bib 4 would have dropped out
    // and the sum would be 36.5.
    QCOMPARE(damen.wert_b, 71.5);
    // (565.5 + 71.5 - 262.8) / 10. The race sets no minimum, so the applied value is the same.
    QCOMPARE(damen.berechneter_zuschlag, 37.42);
    QCOMPARE(damen.angewandter_zuschlag, 37.42);
    // No man was entered. That leaves the women's result untouched and does not make calculate()
    // fail.
    QCOMPARE(berechnung.fuer("m").status, Status::ZuWenigLaeuferInWertung);

    const HtmlDocument html(berechnung.to_html());
    QVERIFY(html.text.contains(QStringLiteral("F-Wert: 730")));
    QVERIFY(html.text.contains(
        QStringLiteral("Es waren zu wenig Läufer in der Wertung, Zuschlagsberechnung nicht möglich.")));
    // All three tables are the women's: best ten, starters and formula. The men's part has the
    // message in their place.
    QCOMPARE(html.tables.size(), 3);
    const HtmlTable &best_ten = html.tables.at(0);
    QCOMPARE(best_ten.texts(0), (QStringList{"Rang", "Code", "Name", "Listenpunkte", "Beste 5", "Diff", "Rennpunkte"}));
    // mid(3) skips rank, code and name. The list points are printed uncapped, and the value that
    // counts stands in brackets where it differs from them.
    QCOMPARE(row_starting(best_ten, "2").mid(3), (QStringList{"300.00", "(250.00)", "+1,00", "14.60"}));
    QCOMPARE(row_starting(best_ten, "10").mid(3), (QStringList{"", "(250.00)", "+9,00", "131.40"}));
    QCOMPARE(row_starting(best_ten, "6").mid(3), (QStringList{"10.00", "10.00", "+5,00", "73.00"}));
    // Counted runners are told apart by bib, not by their (here empty) codes.
    QCOMPARE(row_starting(best_ten, "3").mid(3), (QStringList{"", "", "+2,00", ""}));
    // The 9999.99 is printed as an empty cell, just like missing points. The time difference still
    // appears, because it does not depend on being counted.
    QCOMPARE(row_starting(best_ten, "8").mid(3), (QStringList{"", "", "+7,00", ""}));
    // Row 0 is the header and rows 1 to 10 are the runners, so the sums A and C are in row 11.
    QCOMPARE(best_ten.texts(11), (QStringList{"", "", "", "", "565.50", "", "262.80"}));

    const HtmlTable &starters = html.tables.at(1);
    QCOMPARE(starters.texts(0), (QStringList{"Rang", "Code", "Name", "Listenpunkte", "Rennergebnis"}));
    // The rank in this table is the place by list points. The race result is in the last column,
    // as a rank or, for the DQ runner, as the status.
    QCOMPARE(row_starting(starters, "1").mid(3), (QStringList{"1.00", "DQ"}));
    QCOMPARE(row_starting(starters, "2").mid(3), (QStringList{"5.00", "11"}));
    QCOMPARE(starters.texts(6).mid(3, 1), QStringList{"71.50"});

    const HtmlTable &formula = html.tables.at(2);
    // The computed penalty is printed with three decimals, the applied one further down with two.
    QCOMPARE(formula.texts(0),
             (QStringList{"Berechneter Zuschlag:", "(", "565.50", "+", "71.50", "-", "262.80", ") / 10 =", "37.420"}));
    QCOMPARE(formula.texts(1), (QStringList{"", "", "A", "", "B", "", "C", "", ""}));
    QCOMPARE(formula.texts(4), (QStringList{"Angewandter Zuschlag:", "37.42"}));
    QVERIFY(formula.rows.at(4).at(1).bold);
}

void TestZuschlag::too_few_ranked_women_leave_the_men_alone()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.modus = federation_race, .f_wert = 730, .min_zuschlag = 20});
    for (int i = 0; i < 4; ++i)
        fx.zeiten(fx.starter({.punkte = 10}), "OK 5000");
    // A fifth woman starts but has no valid time. Four ranked women are too few, however many
    // started.
    fx.zeiten(fx.starter({.punkte = 10}), "NiZ");
    for (int i = 0; i < 5; ++i)
        fx.zeiten(fx.starter({.geschlecht = "m", .punkte = 10.0 * (i + 1)}),
                  QStringLiteral("OK %1").arg(5000 + 100 * i));

    Zuschlagsberechnung berechnung(race);
    // One sex without a penalty is no failure: calculate() returns true and the reason is in that
    // sex's status.
    QVERIFY(berechnung.calculate());
    QCOMPARE(berechnung.fuer("w").status, Status::ZuWenigLaeuferInWertung);
    const Zuschlag &herren = berechnung.fuer("m");
    QCOMPARE(herren.status, Status::OK);
    // A = B = 150, C = 14.6 + 29.2 + 43.8 + 58.4: (300 - 146) / 10 = 15.4, below the minimum.
    QCOMPARE(herren.wert_c, 146.0);
    QCOMPARE(herren.berechneter_zuschlag, 15.4);
    QCOMPARE(herren.angewandter_zuschlag, 20.0);
    const QString text = HtmlDocument(berechnung.to_html()).text;
    QCOMPARE(text.count(QStringLiteral("Es waren zu wenig Läufer in der Wertung, Zuschlagsberechnung nicht möglich.")),
             1);
    QVERIFY(text.contains(QStringLiteral("Minimum Zuschlag:")));
}

void TestZuschlag::too_few_with_points()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.modus = federation_race, .f_wert = 730});
    // Only bibs 1, 2 and 11 have points, and 11 finishes eleventh. Two runners with points among
    // the first ten are too few, whereas four were enough for a top-up above.
    for (int i = 1; i <= 11; ++i)
        fx.zeiten(fx.starter({.punkte = i <= 2 || i == 11 ? QVariant(10.0 * i) : QVariant()}),
                  QStringLiteral("OK %1").arg(5000 + i));

    Zuschlagsberechnung berechnung(race);
    QVERIFY(berechnung.calculate());
    QCOMPARE(berechnung.fuer("w").status, Status::ZuWenigLaeuferMitPunkten);
    QVERIFY(HtmlDocument(berechnung.to_html())
                .text.contains(QStringLiteral(
                    "Es waren zu wenig Läufer mit Punkten unter den ersten 10, Zuschlagsberechnung nicht möglich.")));
}

void TestZuschlag::berechne_zuschlag_data()
{
    // `computed` is (a + b - c) / 10 rounded to three decimals, for example (300 + 200 - 48.77) /
    // 10 = 45.123.
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("computed");
    QTest::addColumn<QStringList>("printed"); // computed, rounded, minimum, applied
    QTest::newRow("minimum applies") << 300.0 << 200.0 << 48.77 << 60.0 << 45.123
                                     << QStringList{"45.123", "45.12", "60.00", "60.00"};
    QTest::newRow("above the minimum") << 400.0 << 300.0 << 100.0 << 20.0 << 60.0
                                       << QStringList{"60.000", "60.00", "20.00", "60.00"};
    // 0.0625 and 0.1875 are exact halves in binary: both go to the even digit.
    QTest::newRow("half down to even") << 0.625 << 0.0 << 0.0 << 0.0 << 0.062
                                       << QStringList{"0.062", "0.06", "0.00", "0.06"};
    QTest::newRow("half up to even") << 1.875 << 0.0 << 0.0 << 0.0 << 0.188
                                     << QStringList{"0.188", "0.19", "0.00", "0.19"};
}

void TestZuschlag::berechne_zuschlag()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    QFETCH(double, minimum);
    QFETCH(double, computed);
    QFETCH(QStringList, printed);
    Zuschlag zuschlag(QStringLiteral("w"), minimum);
    zuschlag.wert_a = a;
    zuschlag.wert_b = b;
    zuschlag.wert_c = c;
    zuschlag.berechne_zuschlag();
    QCOMPARE(zuschlag.berechneter_zuschlag, computed);
    // The applied value keeps its three decimals, such as 0.188; the rounding to 0.19 happens only
    // in the printed text.
    QCOMPARE(zuschlag.angewandter_zuschlag, std::max(computed, minimum));

    RaceFixture fx;
    Zuschlagsberechnung berechnung(fx.wettkampf({.modus = federation_race, .f_wert = 730}));
    // calculate() is not called. The values set by hand go into the first slot, whose formula
    // table is the third one printed.
    berechnung.zuschlag[0] = zuschlag;
    const HtmlTable formula = HtmlDocument(berechnung.to_html()).tables.at(2);
    QCOMPARE((QStringList{formula.texts(0).last(), formula.texts(2).last(), formula.texts(3).last(),
                          formula.texts(4).last()}),
             printed);
    QCOMPARE(formula.texts(2).first(), QStringLiteral("Gerundet:"));
}

void TestZuschlag::best_run_race_counts_added_times()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2, .modus = federation_race, .modus_wertung = -1, .f_wert = 1010});
    // Totals 10000, 10200, 10200, 10400, 10600; bib 2 has the best single run.
    five_women(fx,
               {"OK 5000, OK 5000", "OK 4800, OK 5400", "OK 5100, OK 5100", "OK 5200, OK 5200", "OK 5300, OK 5300"});

    // Were the best single run the measure, bib 2 would lead with 4800 and bib 1 would have race
    // points. By total time bib 1 leads and counts 0.
    Zuschlagsberechnung berechnung(race);
    QVERIFY(berechnung.calculate());
    const Zuschlag &damen = berechnung.fuer("w");
    // C = 0 + 20.2 + 20.2 + 40.4 + 60.6; (150 + 150 - 141.4) / 10.
    QCOMPARE(damen.wert_c, 141.4);
    QCOMPARE(damen.berechneter_zuschlag, 15.86);
    QCOMPARE(bibs(damen.beste_10_klassiert).first(), 1);
}

void TestZuschlag::four_runs_count_no_race_points()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 4, .modus = federation_race, .f_wert = 730});
    five_women(fx, QStringList(5, QStringLiteral("OK 5000, OK 5000, OK 5000, OK 5000")));

    Zuschlagsberechnung berechnung(race);
    QVERIFY(berechnung.calculate());
    const Zuschlag &damen = berechnung.fuer("w");
    QCOMPARE(damen.status, Status::OK);
    QCOMPARE(damen.wert_c, 0.0);
    // With C at 0 the formula gives (150 + 150 - 0) / 10.
    QCOMPARE(damen.berechneter_zuschlag, 30.0);
    const HtmlTable best_ten = HtmlDocument(berechnung.to_html()).tables.at(0);
    // The times are all equal, so C would be 0 in any case. The empty last cell shows that no race
    // points were given at all, while the sum is still printed as 0.00.
    QCOMPARE(row_starting(best_ten, "1").mid(3), (QStringList{"10.00", "10.00", "", ""}));
    QCOMPARE(best_ten.texts(6).last(), QStringLiteral("0.00"));
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included at
// the end.
KOVRA_TEST_MAIN(TestZuschlag)
#include "tst_zuschlag.moc"
