/*
 * Checks how competitors become starters of a race, by selection or by their registered
 * disciplines, and how they are removed again. Every test that touches tables builds a
 * PreparationFixture, creates event, race and competitors in that order because each needs the id
 * of the one before, calls Starter and then reads the tables with SQL. Refusals are checked by the
 * text of their exception.
 */
#include "preparation/starter.h"

#include "core/exceptions.h"
#include "preparation_fixture.h"
#include "support/testmain.h"

class TestStarter : public QObject
{
    Q_OBJECT

private slots:
    void adding_twice_gives_one_starter();
    void selection_takes_list_points_registration_does_not();
    void registration_match_data();
    void registration_match();
    void registered_competitors_become_starters();
    void missing_selection_and_race_are_refused();
    void removed_starter_loses_position_time_stays();
};

void TestStarter::adding_twice_gives_one_starter()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id);
    const int a = f.competitor(event_id, "Alpha");
    const int b = f.competitor(event_id, "Beta");
    QCOMPARE(Starter::hinzufuegen(race_id, {a}), 1);
    // Only one starter exists yet, so no WHERE is needed. The number 4 marks the row: if adding
    // again replaced it, the number would be gone.
    f.exec("UPDATE starter SET startnummer = 4");
    // Of a, b, a only b is new, so the result is 1. Starters already present and repeats within
    // one call are skipped, not refused.
    QCOMPARE(Starter::hinzufuegen(race_id, {a, b, a}), 1);
    QCOMPARE(f.value("SELECT count(*) FROM starter").toInt(), 2);
    QCOMPARE(f.value("SELECT startnummer FROM starter WHERE wettkaempfer_id = :a", {{":a", a}}).toInt(), 4);
}

void TestStarter::selection_takes_list_points_registration_does_not()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id, 1, 8, "Slalom", "SL");
    f.exec("INSERT INTO dsv_punktelisten (id, kategorie, dateiname, kalenderwoche) VALUES (1, 'DSV Aktive', 'DSVA2503.txt', '2025KW03')");
    f.exec("INSERT INTO dsv_punkte (list_id, dsv_id, name, vorname, jahrgang, verein, verband, punkte, geschlecht)"
           " VALUES (1, 123, 'Alpha', 'Vor', 2000, 'SC', 'BSV', 56.7, 'w')");
    // "00123" has to find the list entry with dsv_id 123, so leading zeros must not matter.
    const int by_selection = f.competitor(event_id, "Alpha", "w", 2000, "SC Berg", QVariant(), "00123");
    // Has the same number as the list entry and could get its points too. That they stay NULL is
    // due only to the way this competitor is added.
    const int registered = f.competitor(event_id, "Alpha", "w", 2000, "SC Tal", QVariant(), "123");
    const int without_code = f.competitor(event_id, "Gamma");
    // Registers this competitor alone, so the call for registered competitors below does not touch
    // the two selected ones.
    f.exec("UPDATE wettkaempfer SET disziplinen_meldesystem = 'SL' WHERE id = :id", {{":id", registered}});

    Starter::hinzufuegen(race_id, {by_selection, without_code});
    Starter::gemeldete_hinzufuegen(race_id);
    auto points = [&](int competitor) {
        return f.value("SELECT punkte FROM starter WHERE wettkaempfer_id = :c", {{":c", competitor}});
    };
    QCOMPARE(points(by_selection).toDouble(), 56.7);
    QVERIFY(points(registered).isNull());
    QVERIFY(points(without_code).isNull());
}

// An entry counts if it equals the race's name or its discipline exactly. The text is split at
// commas without trimming: "Slalom, RS" gives "Slalom" and " RS", and the second, with its blank,
// does not match RS.
void TestStarter::registration_match_data()
{
    QTest::addColumn<QString>("registered");
    QTest::addColumn<bool>("slalom");
    QTest::addColumn<bool>("rs");
    QTest::newRow("name and discipline") << "Slalom,RS" << true << true;
    QTest::newRow("letter case counts") << "slalom" << false << false;
    QTest::newRow("blanks count") << "Slalom, RS" << true << false;
    QTest::newRow("empty") << "" << false << false;
    // The two number rows show that a registration by number does not count.
    QTest::newRow("race number") << "12" << false << false;
    QTest::newRow("Startwerk number") << "4711" << false << false;
}

void TestStarter::registration_match()
{
    QFETCH(QString, registered);
    QFETCH(bool, slalom);
    QFETCH(bool, rs);
    // Two races: "Slalom" (SL, number 12) and "Riesen" (RS, Startwerk 4711).
    QCOMPARE(Starter::ist_gemeldet(registered, "Slalom", "SL"), slalom);
    QCOMPARE(Starter::ist_gemeldet(registered, "Riesen", "RS"), rs);
}

void TestStarter::registered_competitors_become_starters()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id, 1, 8, "Slalom", "SL");
    // Gives the race exactly the two numbers that the competitor "Nein" has registered, so a match
    // by number would show up as a second starter.
    f.exec("UPDATE wettkaempfe SET code = '12', startwerk_de_vnr = 4711");
    const int yes = f.competitor(event_id, "Ja");
    const int no = f.competitor(event_id, "Nein");
    // The matching entry comes second, so looking at the first one alone would not be enough.
    f.exec("UPDATE wettkaempfer SET disziplinen_meldesystem = 'RS,Slalom' WHERE id = :id", {{":id", yes}});
    f.exec("UPDATE wettkaempfer SET disziplinen_meldesystem = '12,4711' WHERE id = :id", {{":id", no}});
    QCOMPARE(Starter::gemeldete_hinzufuegen(race_id), 1);
    QCOMPARE(f.column("SELECT wettkaempfer_id FROM starter"), QVariantList{yes});

    // With nobody registered the call throws instead of returning 0. The starter added above stays
    // in the table but does not prevent this.
    f.exec("UPDATE wettkaempfer SET disziplinen_meldesystem = NULL");
    try {
        Starter::gemeldete_hinzufuegen(race_id);
        QFAIL("added");
    } catch (const KovraRuntimeException &error) {
        QCOMPARE(error.message, QStringLiteral("Keine für diese Disziplin gemeldeten Wettkämpfer gefunden"));
    }
}

void TestStarter::missing_selection_and_race_are_refused()
{
    PreparationFixture f;
    // There is no race 1 either, yet the message is about the selection: an empty selection is
    // refused whether or not the race exists.
    QCOMPARE(message_of([] { Starter::hinzufuegen(1, {}); }), QStringLiteral("Es wurden keine Zeilen zum Hinzufügen markiert"));
    QCOMPARE(message_of([] { Starter::entfernen(1, {}); }), QStringLiteral("Es wurden keine Zeilen zum Entfernen markiert"));
    // Race id 0 means that no race is chosen.
    QCOMPARE(message_of([] { Starter::gemeldete_hinzufuegen(0); }),
             QStringLiteral("Bitte zuerst eine Veranstaltung mit Rennen auswählen."));
}

void TestStarter::removed_starter_loses_position_time_stays()
{
    PreparationFixture f;
    const int race_id = f.race(f.event());
    const int starter_id = f.runner(race_id, "Alpha", QVariant(), 1);
    const int other = f.runner(race_id, "Beta", QVariant(), 2);
    f.exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (:s, 1, 1), (:o, 1, 2)",
           {{":s", starter_id}, {":o", other}});
    f.time(starter_id, 1, 4567);
    // entfernen() takes competitor ids, not starter ids. The id has to be read now, because the
    // starter row is gone afterwards.
    const int competitor = f.value("SELECT wettkaempfer_id FROM starter WHERE id = :s", {{":s", starter_id}}).toInt();

    QCOMPARE(Starter::entfernen(race_id, {competitor}), 1);
    QCOMPARE(f.column("SELECT starter_id FROM startreihenfolge"), QVariantList{other});
    // The time must survive without its starter: the row stays and only its starter_id becomes
    // NULL. The competitor stays as well, so two are still counted below.
    QCOMPARE(f.value("SELECT count(*) FROM zeiten WHERE starter_id IS NULL AND zeit = 4567").toInt(), 1);
    QCOMPARE(f.value("SELECT count(*) FROM wettkaempfer").toInt(), 2);
}

KOVRA_TEST_MAIN(TestStarter)
#include "tst_starter.moc"
