/*
 * Checks the way of a race from the dialog to the database and back. Wettkampf::datensatz turns a
 * RaceInput into a table record, Wettkampf::speichern inserts or updates it, and
 * RaceInput::aus_datensatz rebuilds the dialog values from a stored row. Most saving tests start
 * from filled_input and change what they need; putting the returned id into wettkampf_id turns the
 * next save into an edit. The remaining tests cover the date limits and the texts of the race
 * selection box.
 */
#include "preparation/wettkampf.h"

#include "core/exceptions.h"
#include "database/database.h"
#include "preparation_fixture.h"
#include "support/testmain.h"

namespace {

// The input carries no wettkampf_id, so saving it as it stands inserts a new race.
RaceInput filled_input(int event_id)
{
    RaceInput input;
    input.veranstaltungs_id = event_id;
    input.disziplin = QStringLiteral("RS");
    input.name = QStringLiteral("Riesenslalom");
    input.code = QStringLiteral("7");
    input.laeufe = 2;
    input.datum = QDate(2025, 1, 11);
    input.startzeit = QTime(9, 30);
    input.startzeit2 = QTime(12, 15);
    input.modus = 2;
    input.modus_auslosung = 4;
    input.modus_wertung = -1;
    input.startwerk_de_vnr = 4711;
    input.min_zuschlag = 15;
    input.max_punkte = 80;
    input.penalty = 20;
    input.schiedsrichter = QStringLiteral("Ref");
    input.rennleiter = QStringLiteral("Boss");
    input.trainer = QStringLiteral("Coach");
    input.zeitnehmer = QStringLiteral("Uhr");
    // The values are positional: strecke, laenge, homo, hoehe_start, hoehe_ziel, kurssetzer, tore,
    // richtungsaenderungen, wetter, schnee, temp. Run 2 fills just the first and the sixth, which
    // shows how blanks are stored.
    input.lauf_daten[0] = {"Nordhang", "1200", "H-1", "1500", "1100", "Setzer", "40", "38", "sonnig", "hart", "-5"};
    input.lauf_daten[1] = {"Südhang", "", "", "", "", "Zweiter", "", "", "", "", ""};
    return input;
}

} // namespace

class TestWettkampf : public QObject
{
    Q_OBJECT

private slots:
    void record_holds_the_dialog_values_and_ordered_json();
    void f_value_follows_the_discipline_data();
    void f_value_follows_the_discipline();
    void stored_race_reads_back_into_the_dialog();
    void save_adjusts_runs_and_startwerk_number_data();
    void save_adjusts_runs_and_startwerk_number();
    void save_refuses_a_race_without_name_code_or_discipline();
    void edit_keeps_the_fields_the_dialog_does_not_show();
    void new_race_gets_the_federation_groups_data();
    void new_race_gets_the_federation_groups();
    void refused_insert_stores_nothing();
    void date_limits_data();
    void date_limits();
    void box_text_data();
    void box_text();
    void box_entries_for_none_one_and_several_races();
};

void TestWettkampf::record_holds_the_dialog_values_and_ordered_json()
{
    const TableWettkaempfe::Entity race = Wettkampf::datensatz(filled_input(3));
    QCOMPARE(race.id, QVariant());
    QCOMPARE(race.veranstaltungs_id, QVariant(3));
    // Dates and times are stored as text, the date in ISO form and the times without seconds.
    QCOMPARE(race.datum, QVariant("2025-01-11"));
    QCOMPARE(race.startzeit, QVariant("09:30"));
    QCOMPARE(race.startzeit2, QVariant("12:15"));
    QCOMPARE(race.modus_wertung, QVariant(-1));
    // Columns without a dialog value stay null in the record, apart from alle_startberechtigt_2,
    // which becomes 0.
    QCOMPARE(race.startzeit3, QVariant());
    QCOMPARE(race.livetiming_id, QVariant());
    QCOMPARE(race.alle_startberechtigt_2, QVariant(0));
    // The JSON keys are run numbers starting at 1, whereas lauf_daten is indexed from 0.
    QCOMPARE(race.strecke, QVariant(R"({"1":"Nordhang","2":"Südhang"})"));
    // The comparison is on the exact text, so the order of the keys counts. A QJsonObject would
    // sort them and put hoehe_start before laenge. Blank values of run 2 are written as empty
    // strings and not left out.
    QCOMPARE(race.streckendaten,
             QVariant(R"({"1":{"laenge":"1200","homo":"H-1","hoehe_start":"1500","hoehe_ziel":"1100"},)"
                      R"("2":{"laenge":"","homo":"","hoehe_start":"","hoehe_ziel":""}})"));
    QCOMPARE(race.meteo, QVariant(R"({"1":{"wetter":"sonnig","schnee":"hart","temp":"-5"},)"
                                  R"("2":{"wetter":"","schnee":"","temp":""}})"));
    QCOMPARE(race.kurssetzer, QVariant(R"({"1":"Setzer","2":"Zweiter"})"));
    QCOMPARE(race.tore, QVariant(R"({"1":{"tore":"40","richtungsaenderungen":"38"},)"
                                 R"("2":{"tore":"","richtungsaenderungen":""}})"));
}

void TestWettkampf::f_value_follows_the_discipline_data()
{
    QTest::addColumn<QString>("disziplin");
    QTest::addColumn<QVariant>("f_wert");
    QTest::newRow("SL") << "SL" << QVariant(730);
    QTest::newRow("RS") << "RS" << QVariant(1010);
    QTest::newRow("SG") << "SG" << QVariant(1190);
    QTest::newRow("A") << "A" << QVariant(1250);
    // These disciplines are stored like the others but have no F value, so the column is null and
    // not 0.
    QTest::newRow("RC") << "RC" << QVariant();
    QTest::newRow("SC") << "SC" << QVariant();
    QTest::newRow("none") << "" << QVariant();
}

void TestWettkampf::f_value_follows_the_discipline()
{
    QFETCH(QString, disziplin);
    QFETCH(QVariant, f_wert);
    RaceInput input;
    input.disziplin = disziplin;
    const TableWettkaempfe::Entity race = Wettkampf::datensatz(input);
    QCOMPARE(race.f_wert, f_wert);
    // An empty discipline is stored as null, not as an empty string.
    QCOMPARE(race.disziplin, disziplin.isEmpty() ? QVariant() : QVariant(disziplin));
}

void TestWettkampf::stored_race_reads_back_into_the_dialog()
{
    PreparationFixture f;
    const int id = Wettkampf::speichern(filled_input(f.event()));
    const RaceInput back = RaceInput::aus_datensatz(*KovraDatabase::fetch_entity<TableWettkaempfe>(id));
    QCOMPARE(back.lauf_daten[0].strecke, QStringLiteral("Nordhang"));
    QCOMPARE(back.lauf_daten[0].richtungsaenderungen, QStringLiteral("38"));
    QCOMPARE(back.lauf_daten[0].temp, QStringLiteral("-5"));
    QCOMPARE(back.lauf_daten[1].kurssetzer, QStringLiteral("Zweiter"));
    QCOMPARE(back.startzeit2, QTime(12, 15));
    QCOMPARE(back.modus_wertung, -1);
    QCOMPARE(back.startwerk_de_vnr, 4711);

    // A race of the federation file: only run 1 in the JSON, nothing else filled in.
    f.exec("UPDATE wettkaempfe SET strecke = '{\"1\": \"Alm\"}', streckendaten = NULL, laeufe = 0, penalty = 0,"
           " startzeit = '10:05:00', modus_auslosung = 'Startreihenfolge.verband' WHERE id = :id",
           {{":id", id}});
    // Reading must cope with rows the dialog did not write: a JSON with one run, a null column, a
    // time with seconds and an order stored as text.
    const RaceInput imported =
        RaceInput::aus_datensatz(*KovraDatabase::fetch_entity<TableWettkaempfe>(id));
    QCOMPARE(imported.lauf_daten[0].strecke, QStringLiteral("Alm"));
    QCOMPARE(imported.lauf_daten[1].strecke, QString());
    QCOMPARE(imported.lauf_daten[0].laenge, QString());
    // Values of 0 are replaced on reading: the number of runs becomes 1 and the penalty 30.
    QCOMPARE(imported.laeufe, 1);
    QCOMPARE(imported.penalty, 30);
    QCOMPARE(imported.startzeit, QTime(10, 5));
    // The text "Startreihenfolge.verband" is mapped to the number the dialog uses for that order.
    QCOMPARE(imported.modus_auslosung, 6);
}

void TestWettkampf::save_adjusts_runs_and_startwerk_number_data()
{
    QTest::addColumn<int>("laeufe");
    QTest::addColumn<int>("startwerk");
    QTest::addColumn<QVariant>("startzeit2");
    QTest::addColumn<QVariant>("startzeit3");
    QTest::addColumn<QVariant>("startwerk_de_vnr");
    // The number of runs decides which start times survive: one run clears the second and third,
    // two runs clear the third. A Startwerk number is kept when positive, as 12 is here; 0 and -1
    // become null.
    QTest::newRow("1 run") << 1 << 12 << QVariant() << QVariant() << QVariant(12);
    QTest::newRow("2 runs") << 2 << 0 << QVariant("12:15") << QVariant() << QVariant();
    QTest::newRow("3 runs") << 3 << -1 << QVariant("12:15") << QVariant("14:00") << QVariant();
}

void TestWettkampf::save_adjusts_runs_and_startwerk_number()
{
    QFETCH(int, laeufe);
    QFETCH(int, startwerk);
    QFETCH(QVariant, startzeit2);
    QFETCH(QVariant, startzeit3);
    QFETCH(QVariant, startwerk_de_vnr);
    PreparationFixture f;
    RaceInput input = filled_input(f.event());
    input.wettkampf_id = Wettkampf::speichern(input);
    // The dialog input has no third start time, so it is put straight into the row. The second
    // save then has something to keep or to clear.
    f.exec("UPDATE wettkaempfe SET startzeit3 = '14:00'");
    input.laeufe = laeufe;
    input.startwerk_de_vnr = startwerk;
    Wettkampf::speichern(input);
    const auto race = *KovraDatabase::fetch_entity<TableWettkaempfe>(input.wettkampf_id);
    // Comparing as text avoids depending on the type the database returns; a null reads as an
    // empty string on both sides.
    QCOMPARE(race.startzeit2.toString(), startzeit2.toString());
    QCOMPARE(race.startzeit3.toString(), startzeit3.toString());
    QCOMPARE(race.startwerk_de_vnr.toString(), startwerk_de_vnr.toString());
}

void TestWettkampf::save_refuses_a_race_without_name_code_or_discipline()
{
    PreparationFixture f;
    RaceInput input;
    input.veranstaltungs_id = f.event();
    try {
        Wettkampf::speichern(input);
        QFAIL("saved");
    } catch (const KovraRuntimeException &error) {
        QCOMPARE(error.message, QStringLiteral("Fehler beim Speichern des Rennens:\nDas Rennen muss entweder einen "
                                               "Namen, einen Code oder eine Disziplin haben"));
    }
    // The check comes before anything is stored, so the refused race leaves no row behind.
    QCOMPARE(f.value("SELECT count(*) FROM wettkaempfe").toInt(), 0);
    // One of the three values is enough, and a code alone makes the race valid.
    input.code = QStringLiteral("5");
    QVERIFY(Wettkampf::speichern(input) > 0);
}

void TestWettkampf::edit_keeps_the_fields_the_dialog_does_not_show()
{
    PreparationFixture f;
    RaceInput input = filled_input(f.event());
    input.wettkampf_id = Wettkampf::speichern(input);
    // These are columns that datensatz leaves null or 0. An edit that wrote its record over the
    // whole row would wipe them.
    f.exec("UPDATE wettkaempfe SET livetiming_id = 99, punkteliste = 'DSVA2503.txt', modus_auslosung_2 = 3,"
           " alle_startberechtigt_2 = 1");
    input.name = QStringLiteral("Neu");
    Wettkampf::speichern(input);
    const auto race = *KovraDatabase::fetch_entity<TableWettkaempfe>(input.wettkampf_id);
    QCOMPARE(race.name.toString(), QStringLiteral("Neu"));
    QCOMPARE(race.livetiming_id.toInt(), 99);
    QCOMPARE(race.punkteliste.toString(), QStringLiteral("DSVA2503.txt"));
    QCOMPARE(race.modus_auslosung_2.toInt(), 3);
    QCOMPARE(race.alle_startberechtigt_2.toInt(), 1);
    QCOMPARE(race.modus_wertung.toInt(), -1);
}

void TestWettkampf::new_race_gets_the_federation_groups_data()
{
    QTest::addColumn<int>("modus");
    QTest::addColumn<int>("groups");
    // The mode decides whether groups are created: 2 and 43 bring the full set of 38, 8 and 53
    // bring none.
    QTest::newRow("DSV points race") << 2 << 38;
    QTest::newRow("pupils cat. 3") << 43 << 38;
    QTest::newRow("club race") << 8 << 0;
    QTest::newRow("kids cross") << 53 << 0;
}

void TestWettkampf::new_race_gets_the_federation_groups()
{
    QFETCH(int, modus);
    QFETCH(int, groups);
    PreparationFixture f;
    RaceInput input = filled_input(f.event());
    input.modus = modus;
    const int id = Wettkampf::speichern(input);
    QCOMPARE(f.value("SELECT count(*) FROM wettkampf_altersklassen WHERE wettkampf_id = :id", {{":id", id}}).toInt(),
             groups);
    // The groups are created inactive, so a new race starts without an active class.
    QCOMPARE(f.value("SELECT count(*) FROM wettkampf_altersklassen WHERE active = 1").toInt(), 0);
}

void TestWettkampf::refused_insert_stores_nothing()
{
    PreparationFixture f;
    const RaceInput input = filled_input(f.event());
    Wettkampf::speichern(input);
    // A second race with the same number in the event, and a copy refused by the database.
    try {
        // The input still has no id, so this is a second insert with code "7" in the same event
        // and not an edit.
        Wettkampf::speichern(input);
        QFAIL("saved twice");
    } catch (const KovraRuntimeException &error) {
        QVERIFY(error.message.startsWith(QStringLiteral("Fehler beim Speichern des Rennens:\nDieses Rennen ist in der Veranstaltung bereits eingetragen.")));
    }
    // The trigger makes the database refuse the age groups. Mode 2 is needed for this, because a
    // race without groups would not fire it.
    f.exec("CREATE TRIGGER refuse BEFORE INSERT ON wettkampf_altersklassen BEGIN SELECT RAISE(ABORT, 'nein'); END");
    RaceInput other = input;
    other.code = QStringLiteral("8");
    QVERIFY_THROWS_EXCEPTION(KovraRuntimeException, Wettkampf::speichern(other));
    // Just the first race remains: when its groups cannot be stored, the second race must not stay
    // behind without them.
    QCOMPARE(f.value("SELECT count(*) FROM wettkaempfe").toInt(), 1);
}

void TestWettkampf::date_limits_data()
{
    QTest::addColumn<QVariant>("von");
    QTest::addColumn<QVariant>("bis");
    QTest::addColumn<QDate>("min");
    QTest::addColumn<QDate>("max");
    const QDate today(2025, 3, 1);
    QTest::newRow("10 to 12 January") << QVariant("2025-01-10") << QVariant("2025-01-12") << QDate(2025, 1, 10)
                                      << QDate(2025, 1, 12);
    // With the last day missing, the range ends seven days after the first: 10 January gives 17
    // January.
    QTest::newRow("no last day") << QVariant("2025-01-10") << QVariant("") << QDate(2025, 1, 10) << QDate(2025, 1, 17);
    QTest::newRow("no dates") << QVariant() << QVariant() << today.addYears(-20) << today.addYears(20);
    // Neither text is a date in ISO form with two-digit months, so both count as missing and the
    // range is 20 years either side of today.
    QTest::newRow("not a date") << QVariant("10.01.2025") << QVariant("2025-1-12") << today.addYears(-20)
                                << today.addYears(20);
}

void TestWettkampf::date_limits()
{
    QFETCH(QVariant, von);
    QFETCH(QVariant, bis);
    QFETCH(QDate, min);
    QFETCH(QDate, max);
    // The current day is passed in, which keeps the expected dates independent of the clock.
    const DateRange range = Wettkampf::tabellen_datumsbereich(von, bis, QDate(2025, 3, 1));
    QCOMPARE(range.min_date, min);
    QCOMPARE(range.max_date, max);

    const DateRange dialog = Wettkampf::dialog_datumsbereich(von, bis);
    // The dialog replaces each missing end on its own with a fixed date. For "no last day" this
    // gives 10 January 2025 to 1 January 2050, where the table range ends on 17 January.
    QCOMPARE(dialog.min_date, von == QVariant("2025-01-10") ? QDate(2025, 1, 10) : QDate(2020, 1, 1));
    QCOMPARE(dialog.max_date, bis == QVariant("2025-01-12") ? QDate(2025, 1, 12) : QDate(2050, 1, 1));
}

void TestWettkampf::box_text_data()
{
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("disziplin");
    QTest::addColumn<QString>("text");
    QTest::newRow("all") << QVariant("12") << QVariant("Slalom") << QVariant("SL") << "12 Slalom (SL)";
    // An empty part takes its separator with it: no leading space without a code, no brackets
    // without a discipline.
    QTest::newRow("no number") << QVariant("") << QVariant("Slalom") << QVariant("SL") << "Slalom (SL)";
    QTest::newRow("name only") << QVariant() << QVariant("Kids") << QVariant() << "Kids";
}

void TestWettkampf::box_text()
{
    QFETCH(QVariant, code);
    QFETCH(QVariant, name);
    QFETCH(QVariant, disziplin);
    QFETCH(QString, text);
    QCOMPARE(Wettkampf::box_text(code, name, disziplin), text);
}

void TestWettkampf::box_entries_for_none_one_and_several_races()
{
    PreparationFixture f;
    const int event_id = f.event();
    // Queries the entries anew on each call, so the same lambda shows the state after each insert.
    // The number behind "=" is the race id, or 0 for an entry that is no race.
    auto texts = [&] {
        QStringList result;
        for (const BoxEntry &item : Wettkampf::box_eintraege(event_id))
            result.append(QStringLiteral("%1=%2").arg(item.text).arg(item.data));
        return result;
    };
    QCOMPARE(texts(), QStringList{"Keine Wettkämpfe=0"});
    const int first = f.race(event_id, 1, 8, "Slalom", "SL");
    // The update has no condition and would touch each race, so it has to come before the second
    // one is added.
    f.exec("UPDATE wettkaempfe SET code = '12'");
    QCOMPARE(texts(), QStringList{QStringLiteral("12 Slalom (SL)=%1").arg(first)});
    const int second = f.race(event_id, 1, 8, "Kids", QVariant());
    // A prompt with the value 0 comes first once there is a choice to make; a single race is
    // offered without it.
    QCOMPARE(texts(), (QStringList{"Bitte Wettkampf auswählen=0", QStringLiteral("12 Slalom (SL)=%1").arg(first),
                                   QStringLiteral("Kids=%1").arg(second)}));
}

KOVRA_TEST_MAIN(TestWettkampf)
#include "tst_wettkampf.moc"
