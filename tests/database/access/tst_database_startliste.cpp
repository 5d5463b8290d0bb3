#include "database/database.h"
#include "support/testdb.h"
#include "support/testmain.h"

class TestDatabaseStartliste : public QObject
{
    Q_OBJECT

private slots:
    void groups_by_start_order_of_assigned_groups();
};

void TestDatabaseStartliste::groups_by_start_order_of_assigned_groups()
{
    TestDb db;
    db.open_default_connection();
    auto exec = [](const QString &sql) { KovraDatabase::exec(sql); };
    exec("INSERT INTO veranstaltungen (id, bezeichnung, datum_von) VALUES (1, 'Cup', '2025-01-10')");
    exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name) VALUES (1, 1, 'Slalom'), (2, 1, 'RS')");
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
    exec("UPDATE starter SET wettkampf_altersklassen_id = CASE wettkaempfer_id WHEN 1 THEN 1 WHEN 2 THEN 2"
         " WHEN 3 THEN 1 ELSE 3 END WHERE wettkampf_id = 1");
    exec("UPDATE starter SET wettkampf_altersklassen_id = 5 WHERE wettkampf_id = 2");

    const QMap<int, QString> groups = KovraDatabase::fetch_altersklassen_gruppen(1);
    QCOMPARE(groups.keys(), (QList<int>{5, 7}));
    QStringList names = groups.value(5).split(QStringLiteral(", "));
    names.sort();
    QCOMPARE(names, (QStringList{"Schüler U12", "Schülerinnen U12"}));
    QCOMPARE(groups.value(7), QStringLiteral("Damen"));
    QVERIFY(KovraDatabase::fetch_altersklassen_gruppen(99).isEmpty());
}

KOVRA_TEST_MAIN(TestDatabaseStartliste)
#include "tst_database_startliste.moc"
