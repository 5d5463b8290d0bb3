// Result rows of fixture races; expectations worked out by hand from the row rules.

#include "results/ergebnisse.h"
#include "support/racefixture.h"
#include "support/testmain.h"

using ModusKlasse = Ergebnisse::ModusKlasse;
using ModusVerband = Ergebnisse::ModusVerband;
using ModusGesamtzeit = Ergebnisse::ModusGesamtzeit;

namespace {

// Holds a string, not an invalid QVariant. Tests that compare it directly with a rank therefore
// check the type too: an int or a missing value would not be equal to it.
const QVariant none = QStringLiteral("");

// Collects one key from each row in list order, so an expected list also pins the sorting. Because
// toString() flattens types, an int 1 and a text "1" look the same here; tests that care about the
// type read value() themselves.
QStringList column(const QList<OrderedRecord> &rows, const QString &key)
{
    QStringList list;
    for (const OrderedRecord &row : rows)
        list.append(row.value(key).toString());
    return list;
}

} // namespace

// QTest::addColumn needs the type known to the meta-type system, and association_choice_data() has
// a column of it. The macro specialises a Qt template, so it has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestErgebnisliste : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test. A slot with the suffix _data is not a test itself:
    // it fills the table for the slot of the same name, which then runs once per row. Renaming one
    // of a pair without the other breaks the link.
    void keys_and_types();
    void run_texts_and_totals_data();
    void run_texts_and_totals();
    void association_ranks_share_and_restart();
    void association_choice_data();
    void association_choice();
    void penalty_one_run();
    void race_points_are_rounded_once();
    void names_of_equal_runners_in_german_order();
    void penalty_winner_mark_data();
    void penalty_winner_mark();
    void penalty_lists_not_made_data();
    void penalty_lists_not_made();
    void penalty_by_start_order();
    void start_order_groups();
    void team_rows();
    void intermediates_in_long_format();
};

// Pins the full set of keys, their order, and the type or text of the values. Consumers that rely
// on column order are affected by whatever makes this fail.
void TestErgebnisliste::keys_and_types()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2});
    const int damen = fx.klasse("Damen", "D", "w", 1);
    fx.zeiten(
        fx.starter(
            {.name = "Berg", .vorname = "Anna", .verband = "SVX", .code = "D123", .punkte = 45.67, .klasse = damen}),
        "OK 5000, OK 5100");
    // Leaves name, association, code and list points unset, so this row shows how absent data
    // appears. It is 1,00 slower in total, which puts it last.
    fx.zeiten(fx.starter({.klasse = damen}), "OK 5000, OK 5200");

    const QList<OrderedRecord> rows =
        Ergebnisse::ergebnisliste({.wettkampf_id = race, .lauf = 2, .f_wert = 1010, .zwischenzeiten = true});
    QCOMPARE(rows.size(), 2);
    // The four zeit_ and kommentar_ columns are there although the race has two runs. The
    // intermediate columns, by contrast, exist only for runs 1 and 2, three for each.
    const QStringList keys{"ak",
                           "ak_kurz",
                           "rang",
                           "rang_verband",
                           "zeit_1",
                           "zeit_2",
                           "zeit_3",
                           "zeit_4",
                           "kommentar_1",
                           "kommentar_2",
                           "kommentar_3",
                           "kommentar_4",
                           "gesamt",
                           "startnummer",
                           "name",
                           "jahrgang",
                           "geschlecht",
                           "verein",
                           "verband",
                           "gestartet",
                           "diff",
                           "rennpunkte",
                           "listenpunkte",
                           "klasse",
                           "code",
                           "teamzeit",
                           "rennpunkte_gerundet",
                           "zeit_1_zwischenzeit_1",
                           "zeit_1_zwischenzeit_2",
                           "zeit_1_zwischenzeit_3",
                           "zeit_2_zwischenzeit_1",
                           "zeit_2_zwischenzeit_2",
                           "zeit_2_zwischenzeit_3"};
    QCOMPARE(rows.first().keys(), keys);

    const OrderedRecord anna = rows.first();
    QCOMPARE(anna.value("ak").toString(), QStringLiteral("Damen"));
    QCOMPARE(anna.value("ak_kurz").toString(), QStringLiteral("D"));
    // A ranked row carries a real int. Unranked rows carry a text instead, so code reading this
    // key has to cope with both types.
    QCOMPARE(anna.value("rang").typeId(), QMetaType::Int);
    QCOMPARE(anna.value("rang").toInt(), 1);
    QCOMPARE(anna.value("zeit_1").toString(), QStringLiteral("50,00"));
    // Run 3 does not exist in a race of two runs; its column stays, with an empty text.
    QCOMPARE(anna.value("zeit_3").toString(), QString());
    // Times are entered in hundredths: 5000 + 5100 = 10100, which is 101.00 seconds or 1:41,00.
    QCOMPARE(anna.value("gesamt").toString(), QStringLiteral("1:41,00"));
    QCOMPARE(anna.value("name").toString(), QStringLiteral("Berg, Anna"));
    // The test sets no year of birth for this starter, so 2010 comes from the fixture's defaults.
    QCOMPARE(anna.value("jahrgang").toInt(), 2010);
    QCOMPARE(anna.value("verband").toString(), QStringLiteral("SVX"));
    // The flag is delivered as an int, not as a bool.
    QCOMPARE(anna.value("gestartet").typeId(), QMetaType::Int);
    QCOMPARE(anna.value("gestartet").toInt(), 1);
    QCOMPARE(anna.value("listenpunkte").toDouble(), 45.67);
    QCOMPARE(anna.value("klasse").toString(), QStringLiteral("Damen"));
    QCOMPARE(anna.value("code").toString(), QStringLiteral("D123"));
    QCOMPARE(anna.value("rennpunkte").toDouble(), 0.0);
    // The default mode ranks within the chosen association; none is chosen.
    QCOMPARE(anna.value("rang_verband"), none);

    const OrderedRecord second = rows.last();
    QCOMPARE(second.value("diff").toString(), QStringLiteral("+1,00"));
    // Worked from the totals 102.00 and 101.00: (102.00 / 101.00 - 1) × 1010 = 10.0. The factor
    // 1010 makes the result come out even.
    QCOMPARE(second.value("rennpunkte").toDouble(), 10.0);
    // The rounded points are a text with two decimals and a point, unlike the times, which use a
    // comma.
    QCOMPARE(second.value("rennpunkte_gerundet").toString(), QStringLiteral("10.00"));
    QCOMPARE(second.value("verband").toString(), QString());
    QCOMPARE(second.value("listenpunkte").toString(), QString());
    QCOMPARE(second.value("code").toString(), QString());
}

// Each row describes the runs of bib 2 against the fixed leader. The rank column is a QVariant so
// that one table can hold both int ranks and the blank text.
void TestErgebnisliste::run_texts_and_totals_data()
{
    QTest::addColumn<int>("laeufe");
    QTest::addColumn<int>("wertung");
    QTest::addColumn<QString>("runs");
    QTest::addColumn<QStringList>("texts"); // zeit_1, zeit_2, gesamt, diff
    QTest::addColumn<QVariant>("rank");
    // A leader with 50,00 in every run is always ranked first.
    const int addition = int(ModusGesamtzeit::Addition);
    QTest::newRow("valid run") << 1 << addition << "OK 5050" << QStringList{"50,50", "", "50,50", "+0,50"}
                               << QVariant(2);
    // The disqualified time 4000 would beat the leader's 5000, so counting it by mistake would
    // show up in total and rank. With a single run the total shows the bare state, without a run
    // number.
    QTest::newRow("DQ, one run") << 1 << addition << "DQ 4000" << QStringList{"DQ", "", "DQ", ""} << none;
    // The dash leaves run 2 without an entry. It reads as NaS, and in a race of several runs the
    // total names the run that failed: NaS2.
    QTest::newRow("no run-2 row") << 2 << addition << "OK 5000, -" << QStringList{"50,00", "NaS", "NaS2", ""} << none;
    // When both runs fail, the first one decides the total, hence NiZ1 and not DQ2.
    QTest::newRow("NiZ then DQ") << 2 << addition << "NiZ, DQ 5000" << QStringList{"NiZ", "DQ", "NiZ1", ""} << none;
    QTest::newRow("on course") << 2 << addition << "OK 5000, AdS" << QStringList{"50,00", "AdS", "AdS2", ""} << none;
    // 5000 + 5100 = 10100 against the leader's 10000 gives +1,00.
    QTest::newRow("two valid runs") << 2 << addition << "OK 5000, OK 5100"
                                    << QStringList{"50,00", "51,00", "1:41,00", "+1,00"} << QVariant(2);
    // Only valid runs compete for the best time. The DQ run with 4000 is passed over, 5100 counts,
    // and the gap to the leader's best 5000 is +1,00.
    QTest::newRow("best run after DQ") << 2 << int(ModusGesamtzeit::Best) << "DQ 4000, OK 5100"
                                       << QStringList{"DQ", "51,00", "51,00", "+1,00"} << QVariant(2);
    // Without a valid run there is no best time, even though the DQ run has 4000 recorded. The
    // total falls back to the first failed run, as it does when adding.
    QTest::newRow("best run, none valid")
        << 2 << int(ModusGesamtzeit::Best) << "NiZ, DQ 4000" << QStringList{"NiZ", "DQ", "NiZ1", ""} << none;
}

void TestErgebnisliste::run_texts_and_totals()
{
    QFETCH(int, laeufe);
    QFETCH(int, wertung);
    QFETCH(QString, runs);
    QFETCH(QStringList, texts);
    QFETCH(QVariant, rank);
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = laeufe, .modus_wertung = wertung});
    // The leader is given two times even in the one-run cases. The expected gap of +0,50 there
    // holds only if his total is 50,00, so a second time must not leak into a one-run result.
    fx.zeiten(fx.starter({.startnummer = 1}), "OK 5000, OK 5000");
    fx.zeiten(fx.starter({.startnummer = 2}), runs);

    // One common group makes bib 2 rank directly against bib 1. The mode has to be passed to the
    // query as well as stored with the race.
    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste({.wettkampf_id = race,
                                                                 .lauf = laeufe,
                                                                 .ak_modus = ModusKlasse::AlleZusammen,
                                                                 .wertungsmodus = ModusGesamtzeit(wertung)});
    const OrderedRecord row = zeile_mit_startnummer(rows, 2);
    QCOMPARE((QStringList{row.value("zeit_1").toString(), row.value("zeit_2").toString(),
                          row.value("gesamt").toString(), row.value("diff").toString()}),
             texts);
    // Compares the QVariant itself, so a rank delivered as text "2" would fail as well.
    QCOMPARE(row.value("rang"), rank);
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("rang"), QVariant(1));
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("diff").toString(), QString());
}

// Covers shared places overall and within the chosen association, and the restart of both counters
// for the next group.
void TestErgebnisliste::association_ranks_share_and_restart()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    // No sex is given for bibs 1 to 5; they end up in the group "w" by the fixture's default.
    fx.zeiten(fx.starter({.verband = "SVX", .startnummer = 1}), "OK 5000");
    fx.zeiten(fx.starter({.verband = "SVX", .startnummer = 2}), "OK 5000");
    fx.zeiten(fx.starter({.verband = "SVY", .startnummer = 3}), "OK 5050");
    fx.zeiten(fx.starter({.verband = "SVX", .startnummer = 4}), "OK 5100");
    fx.zeiten(fx.starter({.verband = "SVX", .startnummer = 5}), "DQ");
    fx.zeiten(fx.starter({.geschlecht = "m", .verband = "SVY", .startnummer = 6}), "OK 4900");
    fx.zeiten(fx.starter({.geschlecht = "m", .verband = "SVX", .startnummer = 7}), "OK 5000");

    // Choosing SVX here does not filter the list: the SVY runners stay in it with their overall
    // rank and only get no association rank.
    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste(
        {.wettkampf_id = race, .verband = QStringLiteral("SVX"), .ak_modus = ModusKlasse::NachGeschlecht});
    // Bibs 1 and 2 are tied, so their mutual order is left open by skipping the first two rows.
    QCOMPARE(startnummern(rows).mid(2), (QList<int>{3, 4, 5, 6, 7}));
    // Two runners share rank 1, so the next gets 3 and not 2. The DQ row has no rank, and the men
    // begin again at 1.
    QCOMPARE(column(rows, "rang"), (QStringList{"1", "1", "3", "4", "", "1", "2"}));
    // Tied association winners both get 1, the next is 3; the men start again at 1.
    QCOMPARE(column(rows, "rang_verband"), (QStringList{"1", "1", "", "3", "", "", "1"}));
    // When grouped by sex, this column holds the sex and not the name of a class.
    QCOMPARE(column(rows, "klasse"), (QStringList{"w", "w", "w", "w", "w", "m", "m"}));
}

// Separates three inputs that are easily merged: no choice at all, the choice of runners without
// an association, and a named association. Replacing the optional by a plain string would lose the
// first distinction.
void TestErgebnisliste::association_choice_data()
{
    QTest::addColumn<std::optional<QString>>("verband");
    QTest::addColumn<QStringList>("ranks");
    QTest::newRow("nothing chosen") << std::optional<QString>() << QStringList{"", "", ""};
    QTest::newRow("empty text") << std::optional<QString>(QString()) << QStringList{"1", "", "2"};
    QTest::newRow("an association") << std::optional<QString>(QStringLiteral("SVX")) << QStringList{"", "1", ""};
}

void TestErgebnisliste::association_choice()
{
    QFETCH(std::optional<QString>, verband);
    QFETCH(QStringList, ranks);
    RaceFixture fx;
    const int race = fx.wettkampf({});
    // Times rise from starter to starter, so the rows come out in the order they were entered and
    // the expected ranks can be read by position.
    fx.zeiten(fx.starter({}), "OK 5000");
    fx.zeiten(fx.starter({.verband = "SVX"}), "OK 5100");
    // An association given as empty text counts together with one left unset: these are the ranks
    // 1 and 2 in the "empty text" case.
    fx.zeiten(fx.starter({.verband = ""}), "OK 5200");

    const QList<OrderedRecord> rows =
        Ergebnisse::ergebnisliste({.wettkampf_id = race, .verband = verband, .ak_modus = ModusKlasse::AlleZusammen});
    QCOMPARE(column(rows, "rang_verband"), ranks);
}

// Shows which results are replaced by the penalty time and which are not: NiZ and a valid run
// slower than the limit are, a valid run below it and NaS are not.
void TestErgebnisliste::penalty_one_run()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.modus_wertung = int(ModusGesamtzeit::Penalty)});
    fx.zeiten(fx.starter({.startnummer = 1}), "OK 5000");
    fx.zeiten(fx.starter({.startnummer = 2}), "NiZ");
    fx.zeiten(fx.starter({.startnummer = 3}), "NaS");
    // 7000 lies above the limit of 6500 and is cut down to it; 5500 for bib 5 lies below and stays
    // as it is.
    fx.zeiten(fx.starter({.startnummer = 4}), "OK 7000");
    fx.zeiten(fx.starter({.startnummer = 5}), "OK 5500");
    fx.zeiten(fx.starter({.geschlecht = "x", .startnummer = 6}), "DQ 4000");

    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste(
        {.wettkampf_id = race, .ak_modus = ModusKlasse::NachGeschlecht, .wertungsmodus = ModusGesamtzeit::Penalty});
    // Women's penalty time 5000 × 1.3 = 6500; NiZ and the slow run both count it.
    const OrderedRecord niz = zeile_mit_startnummer(rows, 2);
    QCOMPARE(niz.value("zeit_1").toString(), QStringLiteral("*1:05,00"));
    QCOMPARE(niz.value("gesamt").toString(), QStringLiteral("*1:05,00"));
    // A total containing a penalty time gets this word instead of the numeric gap of 15,00.
    QCOMPARE(niz.value("diff").toString(), QStringLiteral("Penalty"));
    // The replaced NiZ and the capped slow run both total 6500, so they share rank 3 behind 5000
    // and 5500.
    QCOMPARE(niz.value("rang"), QVariant(3));
    QCOMPARE(zeile_mit_startnummer(rows, 4).value("zeit_1").toString(), QStringLiteral("*1:05,00"));
    QCOMPARE(zeile_mit_startnummer(rows, 4).value("rang"), QVariant(3));
    QCOMPARE(zeile_mit_startnummer(rows, 5).value("diff").toString(), QStringLiteral("+5,00"));
    QCOMPARE(zeile_mit_startnummer(rows, 5).value("rang"), QVariant(2));
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("diff").toString(), QString());
    // Not having started earns no penalty time, so the state stays visible and the row remains
    // unranked.
    const OrderedRecord nas = zeile_mit_startnummer(rows, 3);
    QCOMPARE(nas.value("zeit_1").toString(), QStringLiteral("NaS"));
    QCOMPARE(nas.value("rang"), none);
    // Neither "m" nor "w": no penalty time, no "*".
    QCOMPARE(zeile_mit_startnummer(rows, 6).value("zeit_1").toString(), QStringLiteral("DQ"));
    QCOMPARE(zeile_mit_startnummer(rows, 6).value("rang"), none);
    // No man has a valid time yet: no penalty time to count, the man keeps his state.
    const int herr = fx.starter({.geschlecht = "m", .startnummer = 7});
    fx.zeiten(herr, "NiZ");
    const OrderedRecord ohne_bestzeit = zeile_mit_startnummer(
        Ergebnisse::ergebnisliste(
            {.wettkampf_id = race, .ak_modus = ModusKlasse::NachGeschlecht, .wertungsmodus = ModusGesamtzeit::Penalty}),
        7);
    QCOMPARE(ohne_bestzeit.value("zeit_1").toString(), QStringLiteral("NiZ"));
    QCOMPARE(ohne_bestzeit.value("gesamt").toString(), QStringLiteral("NiZ"));
    QCOMPARE(ohne_bestzeit.value("diff").toString(), QString());
    QCOMPARE(ohne_bestzeit.value("rang"), none);
}

void TestErgebnisliste::race_points_are_rounded_once()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    fx.zeiten(fx.starter({.startnummer = 1}), "OK 6003");
    fx.zeiten(fx.starter({.startnummer = 2}), "OK 6023");
    fx.zeiten(fx.starter({.startnummer = 3}), "NiZ");
    // (60.23 / 60.03 - 1) × 1010 = 3.364984…: stored with three decimals, shown once rounded.
    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste({.wettkampf_id = race, .f_wert = 1010});
    QCOMPARE(zeile_mit_startnummer(rows, 2).value("rennpunkte").toDouble(), 3.365);
    QCOMPARE(zeile_mit_startnummer(rows, 2).value("rennpunkte_gerundet").toString(), QStringLiteral("3.36"));
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("rennpunkte_gerundet").toString(), QStringLiteral("0.00"));
    // A runner without a valid time gets an empty text, which keeps him apart from the winner's
    // 0.00.
    QCOMPARE(zeile_mit_startnummer(rows, 3).value("rennpunkte_gerundet").toString(), QString());
}

// Nobody gets a time, so all are equal and only the name decides the order. Umlauts sort like
// their base letter and ß like ss: Äbi comes before Abt because i precedes t, and Straße before
// Strauss because s precedes u. Sorting by code point would put Äbi last.
void TestErgebnisliste::names_of_equal_runners_in_german_order()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    // The entry order differs from the expected one, so an unsorted list cannot pass.
    for (const char *name : {"Strauss", "Schmid", "Straße", "Abt", "Schäfer", "Äbi"})
        fx.starter({.name = QString::fromUtf8(name)});
    QStringList namen;
    // The column joins surname and first name with a comma; only the part before it is compared.
    for (const OrderedRecord &row :
         Ergebnisse::ergebnisliste({.wettkampf_id = race, .ak_modus = ModusKlasse::AlleZusammen}))
        namen.append(row.value("name").toString().section(QLatin1Char(','), 0, 0));
    QCOMPARE(namen, QStringList({"Äbi", "Abt", "Schäfer", "Schmid", "Straße", "Strauss"}));
}

// In both cases the winner's own total contains a penalty time. For two runs, bib 1 has 5000 +
// 5200 = 10200, or 1:42,00, ahead of 6300 + 4000 = 10300 and 5500 + 4900 = 10400. For three runs
// he has 4000 + 4000 + 5200 = 13200, ahead of 14000 and 14100. With his recorded 7000 he would
// have 15000 and fall behind both.
void TestErgebnisliste::penalty_winner_mark_data()
{
    QTest::addColumn<int>("laeufe");
    QTest::addColumn<QStringList>("runs"); // bibs 1, 2, 3
    QTest::addColumn<QStringList>("totals");
    // Two runs: penalty times 6500 and 5200; the leader (bib 1) does not finish run 2.
    QTest::newRow("two runs") << 2 << QStringList{"OK 5000, NiZ", "OK 6300, OK 4000", "OK 5500, OK 4900"}
                              << QStringList{"1:42,00", "1:43,00", "1:44,00"};
    // Three runs: penalty time 5200 each; the leader's slow DQ time would give negative diffs.
    QTest::newRow("three runs") << 3
                                << QStringList{"OK 4000, OK 4000, DQ 7000", "OK 5000, OK 5000, OK 4000",
                                               "OK 4500, OK 4500, OK 5100"}
                                << QStringList{"2:12,00", "2:20,00", "2:21,00"};
}

void TestErgebnisliste::penalty_winner_mark()
{
    QFETCH(int, laeufe);
    QFETCH(QStringList, runs);
    QFETCH(QStringList, totals);
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = laeufe, .modus_wertung = int(ModusGesamtzeit::Penalty)});
    // Bibs follow the position in the list, so entry i belongs to bib i + 1, in runs as well as in
    // totals.
    for (int i = 0; i < runs.size(); ++i)
        fx.zeiten(fx.starter({.startnummer = i + 1}), runs.at(i));

    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste({.wettkampf_id = race,
                                                                 .lauf = laeufe,
                                                                 .ak_modus = ModusKlasse::NachGeschlecht,
                                                                 .wertungsmodus = ModusGesamtzeit::Penalty});
    QCOMPARE(startnummern(rows).first(), 1);
    // With a penalty time in the winner's total, gaps are withheld from all rows, his own
    // included, although the others have ordinary totals.
    QCOMPARE(column(rows, "diff"), (QStringList{"N/A", "N/A", "N/A"}));
    // The winner's mark sits on his last run, the one he did not finish validly, so the column
    // name depends on the number of runs.
    QCOMPARE(zeile_mit_startnummer(rows, 1).value(QStringLiteral("zeit_%1").arg(laeufe)).toString().first(1),
             QStringLiteral("*"));
    QCOMPARE((QStringList{zeile_mit_startnummer(rows, 1).value("gesamt").toString(),
                          zeile_mit_startnummer(rows, 2).value("gesamt").toString(),
                          zeile_mit_startnummer(rows, 3).value("gesamt").toString()}),
             totals);
}

void TestErgebnisliste::penalty_lists_not_made_data()
{
    QTest::addColumn<int>("verband_modus");
    QTest::addColumn<int>("ak_modus");
    QTest::addColumn<QString>("info");
    const QString association =
        QStringLiteral("Keine Penalty-Ergebnisliste, wenn Ergebnis auf einen Verband eingeschränkt");
    const QString genders = QStringLiteral("Keine Penalty-Ergebnisliste, wenn Ergebnis ohne Geschlechtertrennung");
    // Each row pairs a refused combination with the reason logged for it. The class mode here
    // would be acceptable by itself; the restriction to one association is what stops the list.
    QTest::newRow("one association") << int(ModusVerband::NurEinVerband) << int(ModusKlasse::NachAltersklasse)
                                     << association;
    QTest::newRow("all together") << int(ModusVerband::Alle) << int(ModusKlasse::AlleZusammen) << genders;
    // A team list is refused even when grouped by sex is asked for, and with the same message as
    // the list of all together.
    QTest::newRow("team list") << int(ModusVerband::Teamwertung) << int(ModusKlasse::NachGeschlecht) << genders;
}

void TestErgebnisliste::penalty_lists_not_made()
{
    QFETCH(int, verband_modus);
    QFETCH(int, ak_modus);
    QFETCH(QString, info);
    RaceFixture fx;
    const int race = fx.wettkampf({.modus_wertung = int(ModusGesamtzeit::Penalty)});
    // One valid result exists, so an empty list can only come from the refusal and not from an
    // empty race.
    fx.zeiten(fx.starter({.verband = "SVX"}), "OK 5000");

    // Has to precede the call. Qt Test then swallows this exact message and fails the test if it
    // never arrives, which makes the line a check of the logged reason.
    QTest::ignoreMessage(QtInfoMsg, qPrintable(info));
    // SVX is passed in all three cases, yet only the first is refused for the association: the
    // association mode decides, not the mere presence of a name.
    QVERIFY(Ergebnisse::ergebnisliste({.wettkampf_id = race,
                                       .verband = QStringLiteral("SVX"),
                                       .verband_modus = ModusVerband(verband_modus),
                                       .ak_modus = ModusKlasse(ak_modus),
                                       .wertungsmodus = ModusGesamtzeit::Penalty})
                .isEmpty());
}

// Both classes share start position 1 and so form one group. No time comes near the limits of 6500
// and 6370, so the ranks show the separation by class undisturbed by penalties.
void TestErgebnisliste::penalty_by_start_order()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.modus_wertung = int(ModusGesamtzeit::Penalty)});
    const int girls = fx.klasse("Jugend w", "wJ", "w", 1);
    const int boys = fx.klasse("Jugend m", "mJ", "m", 1);
    fx.zeiten(fx.starter({.geschlecht = "w", .startnummer = 1, .klasse = girls}), "OK 5000");
    fx.zeiten(fx.starter({.geschlecht = "w", .startnummer = 2, .klasse = girls}), "OK 5200");
    fx.zeiten(fx.starter({.geschlecht = "m", .startnummer = 3, .klasse = boys}), "OK 4900");
    fx.zeiten(fx.starter({.geschlecht = "m", .startnummer = 4, .klasse = boys}), "OK 5100");

    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste({.wettkampf_id = race,
                                                                 .ak_modus = ModusKlasse::NachStartreihenfolge,
                                                                 .wertungsmodus = ModusGesamtzeit::Penalty});
    // One start-order group, ranked per class: two rank sequences listed by rank.
    QCOMPARE(column(rows, "rang"), (QStringList{"1", "1", "2", "2"}));
    // The joined heading names m before w although the girls' class was created first.
    QCOMPARE(column(rows, "ak"), QStringList(4, QStringLiteral("Jugend m, Jugend w")));
    // Measured against the best of the own class: 5100 - 4900 here and 5200 - 5000 for bib 2.
    // Against the fastest of the whole group, bib 2 would show +3,00.
    QCOMPARE(zeile_mit_startnummer(rows, 4).value("diff").toString(), QStringLiteral("+2,00"));
    QCOMPARE(zeile_mit_startnummer(rows, 2).value("diff").toString(), QStringLiteral("+2,00"));
}

// Damen and Herren share start position 2, Jugend w has position 1, and bib 4 has no class at all.
void TestErgebnisliste::start_order_groups()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    const int damen = fx.klasse("Damen", "D", "w", 2);
    const int herren = fx.klasse("Herren", "H", "m", 2);
    const int jugend = fx.klasse("Jugend w", "wJ", "w", 1);
    fx.zeiten(fx.starter({.geschlecht = "w", .startnummer = 1, .klasse = damen}), "OK 5000");
    fx.zeiten(fx.starter({.geschlecht = "m", .startnummer = 2, .klasse = herren}), "OK 4800");
    fx.zeiten(fx.starter({.geschlecht = "w", .startnummer = 3, .klasse = jugend}), "OK 5200");
    fx.zeiten(fx.starter({.geschlecht = "m", .startnummer = 4}), "OK 4900");

    // The association is given but empty. As no starter here has one, all of them are counted in
    // rang_verband.
    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste(
        {.wettkampf_id = race, .verband = QString(), .ak_modus = ModusKlasse::NachStartreihenfolge});
    // Runners without a class come first, then position 1, then position 2, where the faster bib 2
    // stands before bib 1.
    QCOMPARE(startnummern(rows), (QList<int>{4, 3, 2, 1}));
    QCOMPARE(column(rows, "ak"), (QStringList{"", "Jugend w", "Damen, Herren", "Damen, Herren"}));
    // In this mode the column holds the start position as a number, not the class name; without a
    // class it is the blank text.
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("klasse"), QVariant(2));
    QCOMPARE(zeile_mit_startnummer(rows, 4).value("klasse"), none);
    // Without penalty scoring, the sexes are ranked together inside a group: Herren 4800 gets 1
    // and Damen 5000 gets 2.
    QCOMPARE(column(rows, "rang"), (QStringList{"1", "1", "1", "2"}));
    QCOMPARE(column(rows, "diff"), (QStringList{"", "", "", "+2,00"}));
    // The association counter restarts with every group.
    QCOMPARE(column(rows, "rang_verband"), (QStringList{"1", "1", "1", "2"}));
}

// Rows are sorted by team while ranks and gaps still refer to the whole class, so the rank column
// is not ascending.
void TestErgebnisliste::team_rows()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    const int klasse = fx.klasse("Damen", "D", "w", 1);
    fx.zeiten(fx.starter({.verband = "SVA", .startnummer = 1, .klasse = klasse}), "OK 5000");
    fx.zeiten(fx.starter({.verband = "SVA", .startnummer = 2, .klasse = klasse}), "OK 5200");
    fx.zeiten(fx.starter({.verband = "SVB", .startnummer = 3, .klasse = klasse}), "OK 4900");
    fx.zeiten(fx.starter({.verband = "SVB", .startnummer = 4, .klasse = klasse}), "OK 5400");
    fx.zeiten(fx.starter({.verband = "SVB", .startnummer = 5, .klasse = klasse}), "NiZ");
    fx.zeiten(fx.starter({.startnummer = 6, .klasse = klasse}), "OK 4800");

    // SVB is passed but does not narrow the list: SVA is listed too, and each team gets its own
    // association ranks.
    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste({.wettkampf_id = race,
                                                                 .verband = QStringLiteral("SVB"),
                                                                 .verband_modus = ModusVerband::Teamwertung,
                                                                 .ak_modus = ModusKlasse::NachAltersklasse,
                                                                 .team_size = 2});
    // SVA leads because its team time is lower, although SVB has the faster single runner. Bib 6
    // has no association and comes last despite the best time of all.
    QCOMPARE(startnummern(rows), (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(column(rows, "rang"), (QStringList{"3", "4", "2", "5", "", "1"}));
    // Gaps are taken from the fastest in the class, bib 6 with 4800, not from the best of the
    // team.
    QCOMPARE(column(rows, "diff"), (QStringList{"+2,00", "+4,00", "+1,00", "+6,00", "", ""}));
    // In a team list this column carries the association; the class name is found under "ak".
    QCOMPARE(column(rows, "klasse"), (QStringList{"SVA", "SVA", "SVB", "SVB", "SVB", ""}));
    // The two best of each team are added: 5000 + 5200 = 10200 and 4900 + 5400 = 10300. Bib 5 has
    // no valid time but still shows the time of his team.
    QCOMPARE(column(rows, "teamzeit"), (QStringList{"1:42,00", "1:42,00", "1:43,00", "1:43,00", "1:43,00", ""}));
    QCOMPARE(column(rows, "rang_verband"), (QStringList{"1", "2", "1", "2", "", "1"}));
    QCOMPARE(zeile_mit_startnummer(rows, 1).value("ak").toString(), QStringLiteral("Damen"));
}

// Checks the long time format together with gaps among the intermediate times.
void TestErgebnisliste::intermediates_in_long_format()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2});
    const int starter = fx.starter({});
    // The second value is absent on purpose of the slot: the third must stay in column 3 and not
    // move up.
    fx.zeit(starter, 1, {.hundertstel = 6540, .zwischenzeiten = {2000, std::nullopt, 4000}});
    fx.zeit(starter, 2, {.hundertstel = 6000, .zwischenzeiten = {std::nullopt, 3000, std::nullopt}});

    const OrderedRecord row =
        Ergebnisse::ergebnisliste({.wettkampf_id = race, .lauf = 2, .zeitformat = "long", .zwischenzeiten = true})
            .first();
    // Taken relative to "teamzeit", so the check covers the tail of the record only. All three
    // columns appear per run, even where no time was recorded.
    QCOMPARE(row.keys().mid(row.keys().indexOf("teamzeit") + 1),
             (QStringList{"rennpunkte_gerundet", "zeit_1_zwischenzeit_1", "zeit_1_zwischenzeit_2",
                          "zeit_1_zwischenzeit_3",
                          "zeit_2_zwischenzeit_1", "zeit_2_zwischenzeit_2", "zeit_2_zwischenzeit_3"}));
    // 6540 hundredths are 65.40 seconds; hours and leading zeros are always written in this
    // format. The total is 6540 + 6000 = 12540, or 2:05,40.
    QCOMPARE(row.value("zeit_1").toString(), QStringLiteral("00:01:05,40"));
    QCOMPARE(row.value("gesamt").toString(), QStringLiteral("00:02:05,40"));
    QCOMPARE(row.value("zeit_1_zwischenzeit_1").toString(), QStringLiteral("00:00:20,00"));
    QCOMPARE(row.value("zeit_1_zwischenzeit_2").toString(), QString());
    QCOMPARE(row.value("zeit_1_zwischenzeit_3").toString(), QStringLiteral("00:00:40,00"));
    QCOMPARE(row.value("zeit_2_zwischenzeit_2").toString(), QStringLiteral("00:00:30,00"));
}

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file; without
// it the meta-object code would be undefined at link time.
KOVRA_TEST_MAIN(TestErgebnisliste)
#include "tst_ergebnisliste.moc"
