/*
 * Builds small races directly in SQL and checks how start order is read and written. One test
 * reads the age-group names that belong to each start-order number; the other two save a starting
 * order for a run, once with success and once against a trigger that refuses it. Those two start
 * from the data of two_races() and read the outcome through positions(), which gives one
 * "starter:position" string per row.
 */
#include "database/database.h"
#include "support/testdb.h"
#include "support/testmain.h"

class TestDatabaseStartliste : public QObject
{
    Q_OBJECT

private slots:
    void groups_by_start_order_of_assigned_groups();
    void starting_order_replaces_the_runs_positions();
    void failed_starting_order_keeps_the_old_positions();
};

void TestDatabaseStartliste::groups_by_start_order_of_assigned_groups()
{
    TestDb db;
    db.open_default_connection();
    auto exec = [](const QString &sql) { KovraDatabase::exec(sql); };
    exec("INSERT INTO veranstaltungen (id, bezeichnung, datum_von) VALUES (1, 'Cup', '2025-01-10')");
    exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name) VALUES (1, 1, 'Slalom'), (2, 1, 'RS')");
    // The last value is the start-order number: groups 1 and 2 share 5, group 3 has 7 and group 4
    // has 8. Group 5 has 1, but in race 2.
    exec("INSERT INTO wettkampf_altersklassen (id, wettkampf_id, altersklasse, altersklasse_kurz, geschlecht,"
         " alter_von, alter_bis, startreihenfolge_a) VALUES"
         " (1, 1, 'Schülerinnen U12', 'wU12', 'w', 10, 11, 5),"
         " (2, 1, 'Schüler U12', 'mU12', 'm', 10, 11, 5),"
         " (3, 1, 'Damen', 'D', 'w', 21, 99, 7),"
         " (4, 1, 'Herren', 'H', 'm', 21, 99, 8),"
         " (5, 2, 'Damen', 'D', 'w', 21, 99, 1)");
    exec("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) VALUES"
         " (1, 1, 'A', 'a', 'w', 2014, 'SC'), (2, 1, 'B', 'b', 'm', 2014, 'SC'), (3, 1, 'C', 'c', 'w', 2014, 'SC'),"
         " (4, 1, 'D', 'd', 'w', 1990, 'SC')");
    // Group 4 has no starter; group 5 belongs to another race.
    exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id) VALUES (1, 1), (1, 2), (1, 3), (1, 4), (2, 4)");
    // Competitors 1 and 3 go to group 1, competitor 2 to group 2 and competitor 4 to group 3. Two
    // starters in group 1 show that its name is still listed once. The WHERE matters because
    // competitor 4 starts in both races.
    exec("UPDATE starter SET wettkampf_altersklassen_id = CASE wettkaempfer_id WHEN 1 THEN 1 WHEN 2 THEN 2"
         " WHEN 3 THEN 1 ELSE 3 END WHERE wettkampf_id = 1");
    exec("UPDATE starter SET wettkampf_altersklassen_id = 5 WHERE wettkampf_id = 2");

    const QMap<int, QString> groups = KovraDatabase::fetch_altersklassen_gruppen(1);
    // QMap returns its keys in ascending order. 8 is missing because group 4 has no starter, and 1
    // because it belongs to race 2.
    QCOMPARE(groups.keys(), (QList<int>{5, 7}));
    // The test does not rely on an order among names that share a number, so it sorts them before
    // comparing.
    QStringList names = groups.value(5).split(QStringLiteral(", "));
    names.sort();
    QCOMPARE(names, (QStringList{"Schüler U12", "Schülerinnen U12"}));
    QCOMPARE(groups.value(7), QStringLiteral("Damen"));
    // A race that does not exist gives an empty map, not an error.
    QVERIFY(KovraDatabase::fetch_altersklassen_gruppen(99).isEmpty());
}

namespace {

// Race 1 with starters 1 to 3 and race 2 with starter 4; every starter has run-1 position 5 and
// run-2 position 9.
void two_races()
{
    auto exec = [](const QString &sql) { KovraDatabase::exec(sql); };
    exec("INSERT INTO veranstaltungen (id, bezeichnung, datum_von) VALUES (1, 'Cup', '2025-01-10')");
    exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name) VALUES (1, 1, 'Slalom'), (2, 1, 'RS')");
    exec("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) VALUES"
         " (1, 1, 'A', 'a', 'w', 2000, 'SC'), (2, 1, 'B', 'b', 'w', 2000, 'SC'), (3, 1, 'C', 'c', 'w', 2000, 'SC')");
    exec("INSERT INTO starter (id, wettkampf_id, wettkaempfer_id) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3), (4, 2, 1)");
    // One row per starter comes from the SELECT. The shared value 9 for run 2 is larger than any
    // position the tests save, so old and new rows can be told apart.
    exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) SELECT id, 1, 5 FROM starter");
    exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) SELECT id, 2, 9 FROM starter");
}

// Joining id and position shows in one string who holds which place, and the ORDER BY makes the
// list comparable. A select without a value becomes an empty list.
QVariantList positions(int lauf)
{
    return KovraDatabase::select(QStringLiteral("SELECT starter_id || ':' || startposition FROM startreihenfolge"
                                                " WHERE lauf = :lauf ORDER BY starter_id"),
                                 {{QStringLiteral(":lauf"), lauf}})
        .value_or(QVariantList());
}

} // namespace

void TestDatabaseStartliste::starting_order_replaces_the_runs_positions()
{
    TestDb db;
    db.open_default_connection();
    two_races();
    // Starter 3 is no longer entitled; starter 2 is listed twice and keeps its later position.
    KovraDatabase::save_starting_order({2, 1, 2}, 1, 2);
    QCOMPARE(positions(2), (QVariantList{"1:2", "2:3", "4:9"}));
    QCOMPARE(positions(1), (QVariantList{"1:5", "2:5", "3:5", "4:5"}));
    // An empty list is a valid order: it clears run 2 of race 1 and leaves the other race alone.
    KovraDatabase::save_starting_order({}, 1, 2);
    QCOMPARE(positions(2), QVariantList{"4:9"});
}

void TestDatabaseStartliste::failed_starting_order_keeps_the_old_positions()
{
    TestDb db;
    db.open_default_connection();
    two_races();
    // The trigger must come after two_races(), whose own inserts it would refuse. RAISE(ABORT)
    // undoes just the failing statement, so old rows removed by an earlier statement come back
    // only if the whole save is rolled back.
    KovraDatabase::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON startreihenfolge"
                                       " BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, KovraDatabase::save_starting_order({3, 2, 1}, 1, 2));
    QCOMPARE(positions(2), (QVariantList{"1:9", "2:9", "3:9", "4:9"}));
}

KOVRA_TEST_MAIN(TestDatabaseStartliste)
#include "tst_database_startliste.moc"
