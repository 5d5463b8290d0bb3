/*
 * Draws start numbers for races in a test database and reads back what was stored. A test builds
 * event, race, age groups and starters through PreparationFixture, then calls
 * Startliste::auslosung directly or auslosung_starten, which also stores the mode, checks the
 * starters and may ask through a callback. The results come from starter (the bib) and
 * startreihenfolge (the position per run). As the order inside a draw group is random, the tests
 * compare sets or name prefixes there, and exact orders where the mode fixes them.
 */
#include "preparation/startliste.h"

#include "core/exceptions.h"
#include "preparation_fixture.h"
#include "support/testmain.h"

namespace {

using Mode = Kovra::Startreihenfolge;

// The bib is held as a number, so a text bib such as V1 reads as 0 here and needs a query of its
// own.
struct Drawn
{
    QString name;
    int bib;
    int position;
};

// The race's drawn starters in run-1 order.
QList<Drawn> drawn(PreparationFixture &f, int race_id)
{
    QList<Drawn> result;
    // The inner join on run 1 leaves out a starter without a position there, so the number of rows
    // also tells whether everyone was drawn. A row of several columns arrives as a list inside its
    // QVariant, in the order of the SELECT.
    for (const QVariant &row : f.column("SELECT w.name, s.startnummer, sr.startposition FROM starter s"
                                        " JOIN wettkaempfer w ON w.id = s.wettkaempfer_id"
                                        " JOIN startreihenfolge sr ON sr.starter_id = s.id AND sr.lauf = 1"
                                        " WHERE s.wettkampf_id = :r ORDER BY sr.startposition",
                                        {{":r", race_id}})) {
        const QVariantList v = row.toList();
        result.append({v.at(0).toString(), v.at(1).toInt(), v.at(2).toInt()});
    }
    return result;
}

QStringList names_of(const QList<Drawn> &rows)
{
    QStringList names;
    for (const Drawn &row : rows)
        names.append(row.name);
    return names;
}

} // namespace

class TestAuslosung : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each of its data rows, so a draw starts
    // from the same generator state whichever tests run before it, and a failure can be repeated.
    void init() { m_random.seed(20250110); }
    void numbering_runs_across_groups_data();
    void numbering_runs_across_groups();
    void mode_4_draws_the_best_15_and_orders_the_rest_data();
    void mode_4_draws_the_best_15_and_orders_the_rest();
    void mode_7_joins_groups_of_one_start_order();
    void mode_6_groups_by_association_without_age_groups();
    void refused_draws_change_no_bib_data();
    void refused_draws_change_no_bib();
    void mode_stays_stored_when_the_draw_is_refused_or_declined();
    void forerunner_keeps_bib_and_position();
    void failure_in_the_second_group_changes_nothing();
    void second_draw_replaces_run_1_only();

private:
    std::mt19937 m_random;
};

void TestAuslosung::numbering_runs_across_groups_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QList<int>>("bibs");
    // Numbers 1 to 18 without 3, 10, 11 and 12 leave 14, one for each starter.
    QTest::newRow("skip 3,10-12 with 14") << QList<int>{14} << "3,10-12"
                                          << QList<int>{1, 2, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 18};
    QTest::newRow("groups of 5 and 4") << QList<int>{5, 4} << "" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Blanks around the skip text are accepted. With 1 left out, the first group gets 2 and 3 and
    // the second goes on with 4.
    QTest::newRow("skip 1") << QList<int>{2, 1} << " 1 " << QList<int>{2, 3, 4};
}

void TestAuslosung::numbering_runs_across_groups()
{
    QFETCH(QList<int>, sizes);
    QFETCH(QString, skip);
    QFETCH(QList<int>, bibs);
    PreparationFixture f;
    const int race_id = f.race(f.event());
    // Created in reverse, so only the start order puts the first group first.
    for (int g = int(sizes.size()) - 1; g >= 0; --g) {
        const int group = f.group(race_id, QStringLiteral("G%1").arg(g), "w", 10 + 2 * g, 11 + 2 * g, g + 1);
        for (int i = 0; i < sizes.at(g); ++i)
            f.runner(race_id, QStringLiteral("G%1-%2").arg(g).arg(i), group);
    }
    Startliste::auslosung(race_id, int(Mode::ak_aufsteigend), skip, m_random);
    const QList<Drawn> rows = drawn(f, race_id);
    QCOMPARE(rows.size(), bibs.size());
    int first = 0;
    for (int g = 0; g < sizes.size(); ++g) {
        for (int i = first; i < first + sizes.at(g); ++i) {
            // Positions run on without gaps even where bibs are skipped: with 3 left out, the
            // third starter has position 3 and bib 4. Which runner of the group stands here is
            // random, so the name is checked by its prefix.
            QCOMPARE(rows.at(i).position, i + 1);
            QCOMPARE(rows.at(i).bib, bibs.at(i));
            QVERIFY(rows.at(i).name.startsWith(QStringLiteral("G%1-").arg(g)));
        }
        first += sizes.at(g);
    }
}

void TestAuslosung::mode_4_draws_the_best_15_and_orders_the_rest_data()
{
    // Points of the women in the order created; the names expected in blocks 1 (any order), 2 and 3.
    QTest::addColumn<QList<double>>("points");
    QTest::addColumn<int>("block_1");
    QTest::addColumn<QStringList>("block_2");
    QTest::addColumn<QStringList>("block_3");
    QList<double> tied;
    for (int i = 1; i <= 13; ++i)
        tied.append(10 + i);
    // The 13 values before are 11 to 23, so the four women with 50 share rank 14. The border after
    // 15 falls among them, and all four join the drawn block, which grows to 17. The 999 counts as
    // no points and puts w17 in the last block.
    tied << 50 << 50 << 50 << 50 << 999;
    QTest::newRow("ties at rank 14 and a 999") << tied << 17 << QStringList{} << QStringList{"w17"};
    QList<double> distinct;
    // w0 has 30 points and w19 has 1.5. Fewer points rank better, so w5 to w19 are drawn, and w4
    // (24 points) to w0 follow in the order of their points.
    for (int i = 20; i >= 1; --i)
        distinct.append(i * 1.5);
    QTest::newRow("20 distinct points") << distinct << 15 << QStringList{"w4", "w3", "w2", "w1", "w0"} << QStringList{};
    // -1 stands for a woman without points, and 9999 is treated like 999. The drawn block then
    // holds w2 alone.
    QTest::newRow("no points and 9999") << QList<double>{-1, 9999, 20} << 1 << QStringList{} << QStringList{"w0", "w1"};
}

void TestAuslosung::mode_4_draws_the_best_15_and_orders_the_rest()
{
    QFETCH(QList<double>, points);
    QFETCH(int, block_1);
    QFETCH(QStringList, block_2);
    QFETCH(QStringList, block_3);
    PreparationFixture f;
    const int race_id = f.race(f.event());
    const int women = f.group(race_id, "D", "w", 21, 99, 2);
    // The men have the lower start order, yet m0 is expected last: this mode puts women first in
    // spite of it. His 1.0 points are fewer than any woman's, so a ranking across both sexes would
    // move him forward.
    const int men = f.group(race_id, "H", "m", 21, 99, 1);
    QList<QPair<double, QString>> ranked;
    for (int i = 0; i < points.size(); ++i) {
        const QString name = QStringLiteral("w%1").arg(i);
        f.runner(race_id, name, women, QVariant(), points.at(i) < 0 ? QVariant() : QVariant(points.at(i)));
        if (points.at(i) >= 0 && points.at(i) < 999)
            ranked.append({points.at(i), name});
    }
    f.runner(race_id, "m0", men, QVariant(), 1.0, "m");
    Startliste::auslosung(race_id, int(Mode::d_h_erste_15_gelost), QString(), m_random);

    const QStringList order = names_of(drawn(f, race_id));
    QCOMPARE(order.size(), points.size() + 1);
    std::sort(ranked.begin(), ranked.end());
    QStringList best;
    for (int i = 0; i < block_1; ++i)
        best.append(ranked.at(i).second);
    QStringList first = order.mid(0, block_1);
    // Both sides are sorted since the order within block 1 is drawn; block 2 below is compared as
    // it stands.
    first.sort();
    best.sort();
    QCOMPARE(first, best);
    QCOMPARE(order.mid(block_1, block_2.size()), block_2);
    QStringList last = order.mid(block_1 + block_2.size(), block_3.size());
    last.sort();
    QCOMPARE(last, block_3);
    QCOMPARE(order.last(), QStringLiteral("m0"));
}

// Girls and boys share start order 5 and form one draw group of 20. The woman's group has 3 and
// goes first although it was created last.
void TestAuslosung::mode_7_joins_groups_of_one_start_order()
{
    PreparationFixture f;
    const int race_id = f.race(f.event());
    const int girls = f.group(race_id, "wU12", "w", 10, 11, 5);
    const int boys = f.group(race_id, "mU12", "m", 10, 11, 5);
    const int women = f.group(race_id, "D", "w", 21, 99, 3);
    for (int i = 0; i < 10; ++i) {
        f.runner(race_id, QStringLiteral("girl%1").arg(i), girls);
        f.runner(race_id, QStringLiteral("boy%1").arg(i), boys, QVariant(), QVariant(), "m");
    }
    f.runner(race_id, "woman", women);
    Startliste::auslosung(race_id, int(Mode::nur_sr_gleiche_zusammen), QString(), m_random);
    const QStringList order = names_of(drawn(f, race_id));
    QCOMPARE(order.first(), QStringLiteral("woman"));
    // One draw group: the first ten after the woman are not all of one sex.
    const QStringList next = order.mid(1, 10);
    // Separate groups would put ten girls or ten boys here. A joint draw does that by chance in 2
    // of 184756 cases, and the fixed seed keeps the outcome the same from run to run.
    QVERIFY(!next.filter("girl").isEmpty() && !next.filter("boy").isEmpty());
}

void TestAuslosung::mode_6_groups_by_association_without_age_groups()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id);
    // Associations are compared without regard to case, so bsv and BSV are one group. NULL and an
    // empty text both mean no association and come first, then the others by alphabet. No age
    // group exists here, and unlike with d_h_alle_gelost below that does not refuse the draw.
    const QList<QPair<QString, QVariant>> competitors{{"b1", "bsv"}, {"none1", QVariant()}, {"a1", "ASV"},
                                                      {"b2", "BSV"}, {"none2", ""},          {"a2", "asv"}};
    for (const auto &[name, verband] : competitors)
        f.starter(race_id, f.competitor(event_id, name, "w", 2000, "SC Berg", verband));
    Startliste::Auslosungsauftrag auftrag{race_id, "Slalom", int(Mode::verband), QString()};
    QVERIFY(Startliste::auslosung_starten(auftrag, m_random, agree));
    const QStringList order = names_of(drawn(f, race_id));
    QCOMPARE(order.size(), 6);
    for (int i = 0; i < 6; ++i)
        QVERIFY2(order.at(i).startsWith(QStringList{"none", "none", "a", "a", "b", "b"}.at(i)), qPrintable(order.join(',')));
}

void TestAuslosung::refused_draws_change_no_bib_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("skip");
    QTest::addColumn<bool>("without_group");
    QTest::addColumn<QString>("message");
    QTest::newRow("mode 5") << int(Mode::dsv_schueler_kat3) << "" << false
                            << "Die Startreihenfolge für DSV Schüler Kategorie 3 Rennen ist noch nicht implementiert.";
    QTest::newRow("descending range") << int(Mode::ak_aufsteigend) << "12-10" << false
                                      << "Ungültige Angabe: 12-10. Zahlenbereiche müssen aufsteigend angegeben werden.";
    QTest::newRow("empty piece") << int(Mode::ak_aufsteigend) << "3,,4" << false
                                 << "Ungültige Angabe: . Es dürfen nur ganze Zahlen oder Ganzzahlenbereiche (getrennt "
                                    "durch einen Bindestrich) vorkommen, die voneinander mit Kommas getrennt sind.";
    QTest::newRow("starter without group") << int(Mode::d_h_alle_gelost) << "" << true
                                           << "Es gibt Starter ohne zugewiesene Altersklasse! Bitte zuerst "
                                              "Altersklassen zuweisen.";
    QTest::newRow("no mode") << 0 << "" << false << "Bitte einen Modus für die Auslosung/Startreihenfolge auswählen.";
}

void TestAuslosung::refused_draws_change_no_bib()
{
    QFETCH(int, mode);
    QFETCH(QString, skip);
    QFETCH(bool, without_group);
    QFETCH(QString, message);
    PreparationFixture f;
    const int race_id = f.race(f.event());
    const int group = f.group(race_id, "D", "w", 21, 99, 1);
    // The old bibs 7 and 8 differ from the 1 and 2 a draw would give, so a changed bib shows up in
    // the query below.
    f.runner(race_id, "A", group, 7);
    f.runner(race_id, "B", without_group ? QVariant() : QVariant(group), 8);
    Startliste::Auslosungsauftrag auftrag{race_id, "Slalom", mode, skip};
    QCOMPARE(message_of([&] { Startliste::auslosung_starten(auftrag, m_random, agree); }),
             message);
    QCOMPARE(f.column("SELECT startnummer FROM starter ORDER BY id"), (QVariantList{7, 8}));
    QCOMPARE(f.value("SELECT count(*) FROM startreihenfolge").toInt(), 0);
}

void TestAuslosung::mode_stays_stored_when_the_draw_is_refused_or_declined()
{
    PreparationFixture f;
    const int race_id = f.race(f.event());
    const int group = f.group(race_id, "D", "w", 21, 99, 1);
    auto mode = [&] { return f.value("SELECT modus_auslosung FROM wettkaempfe").toInt(); };
    Startliste::Auslosungsauftrag auftrag{race_id, "12 Slalom (SL)", int(Mode::ak_aufsteigend), QString()};
    QCOMPARE(message_of([&] { Startliste::auslosung_starten(auftrag, m_random, nullptr); }),
             QStringLiteral("Für das Rennen \"12 Slalom (SL)\" wurden noch keine Starter ausgewählt. Bitte zuerst "
                            "Starter hinzufügen."));
    f.runner(race_id, "A", QVariant(), 3);
    // A has a bib but no group, which refuses the draw as well. The mode is stored all the same:
    // the check after it finds 1.
    QVERIFY(!message_of([&] { Startliste::auslosung_starten(auftrag, m_random, nullptr); }).isEmpty());
    QCOMPARE(mode(), 1);

    f.exec("UPDATE starter SET wettkampf_altersklassen_id = :g", {{":g", group}});
    QString question;
    auftrag.reihenfolge = int(Mode::d_h_alle_gelost);
    // Now A has a group and the bib 3, so the draw asks before it overwrites. Answering false
    // makes auslosung_starten return false, with mode 2 stored and the bib and the empty start
    // order left as they were.
    QVERIFY(!Startliste::auslosung_starten(auftrag, m_random, [&](const QString &title, const QString &text) {
        question = title + '|' + text;
        return false;
    }));
    QCOMPARE(question, QStringLiteral("Auslosung erneut durchführen?|Sollen für das Rennen \"12 Slalom (SL)\" erneut "
                                      "Startnummern ausgelost werden?\nBereits vergebene Startnummern werden "
                                      "überschrieben!"));
    QCOMPARE(mode(), 2);
    QCOMPARE(f.value("SELECT startnummer FROM starter").toInt(), 3);
    QCOMPARE(f.value("SELECT count(*) FROM startreihenfolge").toInt(), 0);

    f.exec("UPDATE wettkaempfe SET modus_auslosung = NULL");
    // Saving 0 leaves NULL in the column rather than a 0. toInt() could not tell the two apart,
    // hence isNull().
    Startliste::modus_speichern(race_id, 0);
    QVERIFY(f.value("SELECT modus_auslosung FROM wettkaempfe").isNull());
    Startliste::modus_speichern(race_id, 6);
    QCOMPARE(mode(), 6);
    QVERIFY_THROWS_EXCEPTION(KovraLogicException, Startliste::auslosung(race_id, 3, QString(), m_random));
}

void TestAuslosung::forerunner_keeps_bib_and_position()
{
    PreparationFixture f;
    const int race_id = f.race(f.event());
    const int group = f.group(race_id, "D", "w", 21, 99, 1);
    // The forerunner has a text bib, no age group and, from the next line on, position 0 in run 1.
    // In the test before this one, a runner without a group and with bib 3 is refused.
    const int forerunner = f.runner(race_id, "Vorläufer", QVariant(), "V1");
    f.exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (:s, 1, 0)", {{":s", forerunner}});
    f.runner(race_id, "A", group);
    f.runner(race_id, "B", group);
    // Neither its missing group nor its bib stops the draw or asks.
    Startliste::Auslosungsauftrag auftrag{race_id, "Slalom", int(Mode::ak_aufsteigend), QString()};
    QVERIFY(Startliste::auslosung_starten(auftrag, m_random, nullptr));
    QCOMPARE(f.value("SELECT startnummer FROM starter WHERE id = :s", {{":s", forerunner}}).toString(),
             QStringLiteral("V1"));
    const QList<Drawn> rows = drawn(f, race_id);
    QCOMPARE(rows.first().name, QStringLiteral("Vorläufer"));
    QCOMPARE(rows.first().position, 0);
    // The forerunner uses up no number: the drawn starters begin with bib 1 right behind position
    // 0.
    QCOMPARE(rows.at(1).bib, 1);
    QCOMPARE(rows.at(2).bib, 2);
}

void TestAuslosung::failure_in_the_second_group_changes_nothing()
{
    PreparationFixture f;
    const int race_id = f.race(f.event());
    const int first = f.group(race_id, "A", "w", 10, 11, 1);
    const int second = f.group(race_id, "B", "w", 12, 13, 2);
    for (int i = 0; i < 5; ++i)
        f.runner(race_id, QStringLiteral("a%1").arg(i), first, 50 + i);
    for (int i = 0; i < 4; ++i)
        f.runner(race_id, QStringLiteral("b%1").arg(i), second, 60 + i);
    // The five starters of the first group get 1 to 5 and pass; the first bib of the second group
    // is 6 and aborts. The failure thus comes when a whole group has been written, and only a
    // rollback of everything brings the old bibs back.
    f.exec("CREATE TRIGGER refuse BEFORE UPDATE OF startnummer ON starter WHEN NEW.startnummer > 5"
           " BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END");
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException,
                             Startliste::auslosung(race_id, int(Mode::ak_aufsteigend), QString(), m_random));
    QCOMPARE(f.column("SELECT startnummer FROM starter ORDER BY id"),
             (QVariantList{50, 51, 52, 53, 54, 60, 61, 62, 63}));
    QCOMPARE(f.value("SELECT count(*) FROM startreihenfolge").toInt(), 0);
}

void TestAuslosung::second_draw_replaces_run_1_only()
{
    PreparationFixture f;
    const int race_id = f.race(f.event(), 2);
    const int group = f.group(race_id, "D", "w", 21, 99, 1);
    QList<int> starters;
    for (int i = 0; i < 6; ++i)
        starters.append(f.runner(race_id, QStringLiteral("s%1").arg(i), group));
    Startliste::auslosung(race_id, int(Mode::ak_aufsteigend), QString(), m_random);
    f.exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (:s, 2, 1)", {{":s", starters.first()}});
    Startliste::auslosung(race_id, int(Mode::ak_aufsteigend), "1-3", m_random);
    // Six rows also show that the run-1 positions of the first draw are gone; had they stayed, the
    // join would return a starter twice.
    QCOMPARE(f.column("SELECT startnummer FROM starter s JOIN startreihenfolge sr ON sr.starter_id = s.id AND sr.lauf = 1"
                      " ORDER BY sr.startposition"),
             (QVariantList{4, 5, 6, 7, 8, 9}));
    QCOMPARE(f.value("SELECT count(*) FROM startreihenfolge WHERE lauf = 2").toInt(), 1);
}

KOVRA_TEST_MAIN(TestAuslosung)
#include "tst_auslosung.moc"
