/*
 * Checks how age groups are kept as templates, imported into a race, activated and given to
 * starters. A starter row holds two groups: berechnete_altersklassen_id is the one calculated from
 * sex and age, wettkampf_altersklassen_id the one assigned, and much of what is tested is how the
 * first becomes the second. Test functions that need a database create their own
 * PreparationFixture, call the functions under test and read the tables back with SQL, so no test
 * relies on rows of another.
 */
#include "preparation/altersklassen.h"
#include "preparation/altersklassen_vorlagen.h"

#include "core/exceptions.h"
#include "preparation_fixture.h"
#include "support/testmain.h"

namespace {

QStringList active_names(PreparationFixture &f, int race_id)
{
    QStringList names;
    // Sorting by short name makes the result independent of ids and start order; expected lists
    // have to be in that order too.
    for (const QVariant &name : f.column("SELECT altersklasse_kurz FROM wettkampf_altersklassen"
                                         " WHERE wettkampf_id = :r AND active = 1 ORDER BY altersklasse_kurz",
                                         {{":r", race_id}}))
        names.append(name.toString());
    return names;
}

} // namespace

class TestAltersklassen : public QObject
{
    Q_OBJECT

private slots:
    void templates_are_created_copied_renamed_and_deleted();
    void names_differing_only_in_case_are_refused();
    void group_of_the_same_name_is_refused_with_its_text();
    void template_import_then_all_assigns_the_calculated_groups();
    void import_asks_before_replacing_groups();
    // A slot ending in _data is no test of its own: Qt Test calls it to fill the table for the
    // slot of the same name, which then runs once for each row.
    void three_per_group_data();
    void three_per_group();
    void merge_data();
    void merge();
    void dh_only_without_d_and_h_keeps_the_assignments();
    void assignment_without_all_keeps_assigned_groups();
    void marked_activation_and_deactivation();
    void recomputation_follows_edited_groups();
};

void TestAltersklassen::templates_are_created_copied_renamed_and_deleted()
{
    PreparationFixture f;
    const int own = AltersklassenVorlagen::anlegen("Vereinsmeisterschaft");
    // A new database already holds three templates, so the first one created here gets a higher
    // id.
    QVERIFY(own > 3);
    AltersklassenVorlagen::altersklasse_hinzufuegen(own, {"Bambini", "B", "w", 3, 6, 2, -8});
    // The values passed above hold just one start order, so the second is set directly. 17 occurs
    // nowhere else in the row, which shows that the copy takes this column along.
    f.exec("UPDATE altersklassen_vorlagen_altersklassen SET startreihenfolge_b = 17 WHERE vorlagen_id = :v", {{":v", own}});

    const int copy = AltersklassenVorlagen::kopieren(own, "Kopie");
    // The columns are joined without separators: Bambini, B, w, 3, 6, 2, 17 and -8. In SQL a NULL
    // in any of them would make the whole text NULL, so a column left out of the copy can't go
    // unnoticed.
    QCOMPARE(f.column("SELECT altersklasse || altersklasse_kurz || geschlecht || alter_von || alter_bis ||"
                      " startreihenfolge_a || startreihenfolge_b || relative_staerke"
                      " FROM altersklassen_vorlagen_altersklassen WHERE vorlagen_id = :v",
                      {{":v", copy}}),
             QVariantList{QStringLiteral("BambiniBw36217-8")});

    AltersklassenVorlagen::umbenennen(copy, "Umbenannt");
    QCOMPARE(f.value("SELECT name FROM altersklassen_vorlagen WHERE id = :v", {{":v", copy}}).toString(),
             QStringLiteral("Umbenannt"));

    QString asked;
    // The callback declines, so loeschen must return false and keep the template; the texts it was
    // given are compared afterwards.
    QVERIFY(!AltersklassenVorlagen::loeschen(copy, "Umbenannt", [&](const QString &title, const QString &text) {
        asked = title + '|' + text;
        return false;
    }));
    QCOMPARE(asked, QStringLiteral("Altersklassen-Vorlage löschen?|Soll die Altersklassen-Vorlage \"Umbenannt\" "
                                   "wirklich gelöscht werden?"));
    QVERIFY(AltersklassenVorlagen::loeschen(copy, "Umbenannt", agree));
    // Id 0 stands for no template: the result is false even though the callback would agree.
    QVERIFY(!AltersklassenVorlagen::loeschen(0, "", agree));
    // Deleting the template must take its groups along. The count of four that follows is the
    // three supplied templates plus the first one created here, whose copy is gone.
    QCOMPARE(f.value("SELECT count(*) FROM altersklassen_vorlagen_altersklassen WHERE vorlagen_id = :v", {{":v", copy}})
                 .toInt(),
             0);
    QCOMPARE(f.value("SELECT count(*) FROM altersklassen_vorlagen").toInt(), 4);
}

void TestAltersklassen::names_differing_only_in_case_are_refused()
{
    PreparationFixture f;
    // The three calls spell one existing name in different case. Creating and copying report the
    // collision with a text of their own, while renaming is checked by its exception type.
    QCOMPARE(message_of([] { AltersklassenVorlagen::anlegen("fis/dwo"); }),
             QStringLiteral("Anlegen fehlgeschlagen. Hinweis: der Name muss eindeutig sein."));
    QCOMPARE(message_of([] { AltersklassenVorlagen::kopieren(1, "FIS/dwo"); }),
             QStringLiteral("Kopieren fehlgeschlagen. Hinweis: der Name muss eindeutig sein."));
    QVERIFY_THROWS_EXCEPTION(KovraDuplicateKeyException, AltersklassenVorlagen::umbenennen(3, "Fis/Dwo"));
    // None of the refused calls may leave a template behind.
    QCOMPARE(f.value("SELECT count(*) FROM altersklassen_vorlagen").toInt(), 3);
}

void TestAltersklassen::group_of_the_same_name_is_refused_with_its_text()
{
    PreparationFixture f;
    const int race_id = f.race(f.event());
    Altersklassen::altersklasse_hinzufuegen(race_id, {"Damen", "D", "w", 21, 99, 1, 0});
    // Adding a group to a race does not activate it.
    QCOMPARE(f.value("SELECT active FROM wettkampf_altersklassen").toInt(), 0);
    // Short name and lower age differ from the first group, so the long name, equal except for
    // case, is what collides.
    const QString message = message_of([&] { Altersklassen::altersklasse_hinzufuegen(race_id, {"damen", "D2", "w", 30, 99, 1, 0}); });
    QVERIFY2(message.startsWith("Speichern der Altersklasse fehlgeschlagen:\nDiese Altersklasse ist bereits eingetragen."), qPrintable(message));
}

void TestAltersklassen::template_import_then_all_assigns_the_calculated_groups()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id);
    // This group takes everyone from 0 to 99 and is assigned to both starters, so the import has
    // something to replace and assignments to clear.
    const int old_group = f.group(race_id, "Alt", "w", 0, 99, 1);
    // Ages in the season of 10 January 2025 (season start 1 July): 2024 minus the birth year.
    const int girl = f.starter(race_id, f.competitor(event_id, "Kind", "w", 2014), old_group);
    const int man = f.starter(race_id, f.competitor(event_id, "Mann", "m", 1990), old_group);

    QVERIFY(Altersklassen::vorlage_importieren(race_id, 1, agree));
    // 38 is the size of template 1 alone: the old group is gone, not added to.
    QCOMPARE(f.value("SELECT count(*) FROM wettkampf_altersklassen WHERE wettkampf_id = :r", {{":r", race_id}}).toInt(), 38);
    QVERIFY(active_names(f, race_id).isEmpty());
    // The import empties the assigned group but fills the calculated one at once. The girl is 2024
    // - 2014 = 10 and falls into wU12, the man is 2024 - 1990 = 34 and falls into H30.
    QCOMPARE(f.value("SELECT count(*) FROM starter WHERE wettkampf_altersklassen_id IS NOT NULL").toInt(), 0);
    auto calculated = [&](int starter) {
        return f.value("SELECT wak.altersklasse_kurz FROM starter s JOIN wettkampf_altersklassen wak"
                       " ON wak.id = s.berechnete_altersklassen_id WHERE s.id = :s",
                       {{":s", starter}})
            .toString();
    };
    QCOMPARE(calculated(girl), QStringLiteral("wU12"));
    QCOMPARE(calculated(man), QStringLiteral("H30"));

    // The return value is the number of groups activated. With every group active, both starters
    // are assigned exactly their calculated group.
    QCOMPARE(Altersklassen::aktivieren(race_id, Altersklassen::Aktivierung::all), 38);
    QCOMPARE(f.value("SELECT count(*) FROM starter WHERE wettkampf_altersklassen_id = berechnete_altersklassen_id").toInt(), 2);
}

void TestAltersklassen::import_asks_before_replacing_groups()
{
    PreparationFixture f;
    const int race_id = f.race(f.event());
    // The template is missing in the first call and the race in the second; id 0 means nothing is
    // selected.
    QCOMPARE(message_of([&] { Altersklassen::vorlage_importieren(race_id, 0, agree); }),
             QStringLiteral("Bitte zuerst auf der linken Seite eine Vorlage aus der Dropdown-Liste auswählen."));
    QCOMPARE(message_of([&] { Altersklassen::vorlage_importieren(0, 1, agree); }),
             QStringLiteral("Bitte zuerst oben eine Veranstaltung und ein Rennen aus den Dropdown-Listen auswählen."));

    int questions = 0;
    const Bestaetigung count_and_decline = [&](const QString &title, const QString &text) {
        ++questions;
        // Declines only when the title fits and the text has five lines with the right ending. Any
        // other question is agreed to, the second import then goes through and the test fails
        // there.
        return !(title == QStringLiteral("Wettkampf-Altersklassen überschreiben?")
                 && text.split('\n').size() == 5 && text.endsWith("überschrieben werden?"));
    };
    // A race without groups is filled without a question. The second import finds groups and asks;
    // after the refusal the 24 groups of template 3 are still there.
    QVERIFY(Altersklassen::vorlage_importieren(race_id, 3, count_and_decline));
    QCOMPARE(questions, 0);
    QVERIFY(!Altersklassen::vorlage_importieren(race_id, 1, count_and_decline));
    QCOMPARE(questions, 1);
    QCOMPARE(f.value("SELECT count(*) FROM wettkampf_altersklassen").toInt(), 24);
}

void TestAltersklassen::three_per_group_data()
{
    // Groups in start order as "sex:age to:calculated starters"; the groups activated.
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("activated");
    // Starters are added up in start order until there are three: 1, 2, then 3 at g2, which takes
    // in the younger ones.
    QTest::newRow("1, 1 and 1") << QStringList{"w:9:1", "w:11:1", "w:13:1"} << QStringList{"g2"};
    // The total stays at 2, and the last group of the set is activated for those left over, though
    // it has no starters of its own.
    QTest::newRow("2 then 0") << QStringList{"w:9:2", "w:11:0"} << QStringList{"g1"};
    QTest::newRow("a set without groups") << QStringList{"m:9:3"} << QStringList{"g0"};
    // With a total of 0 there is nobody left over, so no group is activated.
    QTest::newRow("nobody") << QStringList{"w:9:0", "m:40:0"} << QStringList{};
    // As the end of the younger set g0 is activated with its 2. In the older set the same 2 count
    // again: 2 + 1 = 3 activates g1, and the 2 left over activate g2. Counted just once, they
    // would leave either g0 or g1 inactive.
    QTest::newRow("21 counts in both sets") << QStringList{"w:21:2", "w:30:1", "w:40:2"}
                                            << QStringList{"g0", "g1", "g2"};
}

void TestAltersklassen::three_per_group()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, activated);
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id);
    for (int i = 0; i < groups.size(); ++i) {
        const QStringList parts = groups.at(i).split(':');
        const int bis = parts.at(1).toInt();
        // Groups start out active, so the test also shows that aktivieren switches off those it
        // does not choose, such as g0 and g1 in the first row.
        const int group = f.group(race_id, QStringLiteral("g%1").arg(i), parts.at(0), bis - 1, bis, i + 1, QVariant(), true);
        for (int n = 0; n < parts.at(2).toInt(); ++n) {
            const int starter = f.starter(race_id, f.competitor(event_id, QStringLiteral("n%1_%2").arg(i).arg(n), parts.at(0)));
            // The competitors are born in 2000 and aged 24, outside the ranges of these groups.
            // The calculated group is therefore set by hand to get the wanted counts.
            f.exec("UPDATE starter SET berechnete_altersklassen_id = :g WHERE id = :s", {{":g", group}, {":s", starter}});
        }
    }
    Altersklassen::aktivieren(race_id, Altersklassen::Aktivierung::min_3_per_ak);
    QCOMPARE(active_names(f, race_id), activated);
}

void TestAltersklassen::merge_data()
{
    // The starter's inactive calculated group (sex w) and the active groups as "sex:strength";
    // the strength of the group assigned, empty for none.
    QTest::addColumn<QVariant>("calculated");
    QTest::addColumn<QStringList>("active");
    QTest::addColumn<QVariant>("assigned");
    // Stronger means closer to 0, and the nearest such group wins: from -6 that is -5, ahead of -1
    // and 0.
    QTest::newRow("-6 gets -5") << QVariant(-6) << QStringList{"w:-5", "w:-1", "w:0"} << QVariant(-5);
    // Positive strengths also go towards 0: 2 is taken, 6 lies on the far side of 4.
    QTest::newRow("4 gets 2") << QVariant(4) << QStringList{"w:0", "w:2", "w:6"} << QVariant(2);
    QTest::newRow("equal strength is a candidate") << QVariant(-3) << QStringList{"w:-3", "w:-1"} << QVariant(-3);
    QTest::newRow("nothing stronger") << QVariant(-3) << QStringList{"w:-4"} << QVariant();
    // Both groups lie further from 0 than the starter's own, so neither is stronger.
    QTest::newRow("strength 0 stays without") << QVariant(0) << QStringList{"w:-1", "w:1"} << QVariant();
    QTest::newRow("no strength stays without") << QVariant() << QStringList{"w:0"} << QVariant();
    // The men's group would be nearer at -5 but is passed over; the capital W still counts as the
    // same sex.
    QTest::newRow("other sex is no candidate") << QVariant(-6) << QStringList{"m:-5", "W:-2"} << QVariant(-2);
}

void TestAltersklassen::merge()
{
    QFETCH(QVariant, calculated);
    QFETCH(QStringList, active);
    QFETCH(QVariant, assigned);
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id);
    const int own = f.group(race_id, "own", "w", 10, 11, 1, calculated, false);
    for (int i = 0; i < active.size(); ++i) {
        const QStringList parts = active.at(i).split(':');
        f.group(race_id, QStringLiteral("a%1").arg(i), parts.at(0), 20 + 2 * i, 21 + 2 * i, 2 + i, parts.at(1).toInt());
    }
    const int starter = f.starter(race_id, f.competitor(event_id, "Läuferin", "w"));
    // Born in 2000, the starter is 24 and would fit the third active group, aged 24 to 25. Setting
    // the calculated group to the inactive one forces the choice by strength.
    f.exec("UPDATE starter SET berechnete_altersklassen_id = :g", {{":g", own}});
    Altersklassen::zuordnen(race_id, true);
    const QVariant strength = f.value("SELECT wak.relative_staerke FROM starter s JOIN wettkampf_altersklassen wak"
                                      " ON wak.id = s.wettkampf_altersklassen_id WHERE s.id = :s",
                                      {{":s", starter}});
    // A starter without a group finds no row in the join, which has to arrive as an invalid
    // QVariant. Otherwise toInt brings the database's number to the type used in the data rows.
    QCOMPARE(strength.isValid() ? QVariant(strength.toInt()) : QVariant(), assigned);
}

void TestAltersklassen::dh_only_without_d_and_h_keeps_the_assignments()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id);
    const int group = f.group(race_id, "wU12", "w", 10, 11, 1);
    f.starter(race_id, f.competitor(event_id, "Kind", "w", 2014), group);
    QCOMPARE(message_of([&] { Altersklassen::aktivieren(race_id, Altersklassen::Aktivierung::dh_only); }),
             QStringLiteral("Diesem Wettkampf sind keine Altersklassen mit den Kurznamen \"D\" und \"H\" zugeordnet"));
    // The group was created active, so the failed call has switched it off all the same, while the
    // starter's assignment is untouched.
    QVERIFY(active_names(f, race_id).isEmpty());
    QCOMPARE(f.value("SELECT wettkampf_altersklassen_id FROM starter").toInt(), group);

    // One of the two short names is enough, and its case doesn't matter: a lone "d" is activated.
    f.group(race_id, "d", "w", 21, 99, 2, 0, false);
    QCOMPARE(Altersklassen::aktivieren(race_id, Altersklassen::Aktivierung::dh_only), 1);
    QCOMPARE(active_names(f, race_id), QStringList{"d"});
}

void TestAltersklassen::assignment_without_all_keeps_assigned_groups()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id);
    const int calculated = f.group(race_id, "wU12", "w", 10, 11, 1);
    const int other = f.group(race_id, "D", "w", 21, 99, 2);
    const int kept = f.starter(race_id, f.competitor(event_id, "Kept", "w", 2014), other);
    const int fresh = f.starter(race_id, f.competitor(event_id, "Fresh", "w", 2014));
    // With false, zuordnen fills in starters without a group and leaves the others alone; with
    // true it also replaces the group that differs from the calculated one.
    Altersklassen::zuordnen(race_id, false);
    auto assigned = [&](int starter) {
        return f.value("SELECT wettkampf_altersklassen_id FROM starter WHERE id = :s", {{":s", starter}}).toInt();
    };
    QCOMPARE(assigned(kept), other);
    QCOMPARE(assigned(fresh), calculated);
    Altersklassen::zuordnen(race_id, true);
    QCOMPARE(assigned(kept), calculated);
}

void TestAltersklassen::marked_activation_and_deactivation()
{
    PreparationFixture f;
    const int race_id = f.race(f.event());
    const int a = f.group(race_id, "A", "w", 1, 2, 1, QVariant(), false);
    const int b = f.group(race_id, "B", "w", 3, 4, 2, QVariant(), false);
    const int foreign = f.group(f.race(f.event("Andere")), "F", "w", 1, 2, 1, QVariant(), false);
    // Without a race nothing is activated and no error is thrown, unlike marked without ids below.
    QCOMPARE(Altersklassen::aktivieren(0, Altersklassen::Aktivierung::all), 0);
    QCOMPARE(message_of([&] { Altersklassen::aktivieren(race_id, Altersklassen::Aktivierung::marked); }),
             QStringLiteral("Es wurden keine Zeilen zum Hinzufügen markiert"));
    // Three ids are passed but the result is 2: the group of the other race is ignored.
    QCOMPARE(Altersklassen::aktivieren(race_id, Altersklassen::Aktivierung::marked, {a, b, foreign}), 2);
    QCOMPARE(Altersklassen::aktive_altersklassen(race_id), (QList<int>{a, b}));
    QCOMPARE(Altersklassen::deaktivieren(race_id, {b}), 1);
    QCOMPARE(active_names(f, race_id), QStringList{"A"});
    QCOMPARE(message_of([&] { Altersklassen::deaktivieren(race_id, {}); }),
             QStringLiteral("Es wurden keine Zeilen zum Entfernen markiert"));
}

void TestAltersklassen::recomputation_follows_edited_groups()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id);
    const int u12 = f.group(race_id, "wU12", "w", 10, 11, 1);
    const int u14 = f.group(race_id, "wU14", "w", 12, 13, 2);
    const int competitor = f.competitor(event_id, "Kind", "w", 2014);
    const int starter = f.starter(race_id, competitor);
    Altersklassen::zuordnen(race_id, true);
    QCOMPARE(f.value("SELECT wettkampf_altersklassen_id FROM starter").toInt(), u12);
    // Edited ranges: the stored groups stay until the race is recomputed.
    f.exec("UPDATE wettkampf_altersklassen SET alter_von = alter_von - 2, alter_bis = alter_bis - 2 WHERE id = :g",
           {{":g", u12}});
    // The girl is 10. The first group now covers 8 to 9 and the second 10 to 13, so a new
    // calculation has to move her from the one to the other.
    f.exec("UPDATE wettkampf_altersklassen SET alter_von = 10 WHERE id = :g", {{":g", u14}});
    QCOMPARE(f.value("SELECT berechnete_altersklassen_id FROM starter").toInt(), u12);
    // Recomputing renews the assigned group along with the calculated one, without a further call
    // of zuordnen.
    Altersklassen::neu_berechnen(race_id);
    QCOMPARE(f.value("SELECT berechnete_altersklassen_id FROM starter WHERE id = :s", {{":s", starter}}).toInt(), u14);
    QCOMPARE(f.value("SELECT wettkampf_altersklassen_id FROM starter WHERE id = :s", {{":s", starter}}).toInt(), u14);
    QCOMPARE(Altersklassen::starter_wettkaempfer(race_id), QList<int>{competitor});
}

KOVRA_TEST_MAIN(TestAltersklassen)
#include "tst_altersklassen.moc"
