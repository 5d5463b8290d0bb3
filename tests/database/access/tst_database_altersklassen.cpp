/*
 * Checks how altersklassen_aus_vorlage_zuweisen replaces the age groups of one race with those of
 * a template. Each test starts from a database with two races, one old group in each, and a
 * starter assigned to the old group of race 1. The tests cover the successful replacement, a
 * failure halfway through and a call inside an open transaction.
 */
#include "database/database.h"
#include "database/transaction.h"
#include "support/testdb.h"
#include "support/testmain.h"

class TestDatabaseAltersklassen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void template_groups_replace_the_race_groups_inactive();
    void refused_copy_leaves_the_old_groups();
    void inside_a_transaction_it_is_a_savepoint();

private:
    // Counts only the groups of race 1. The condition is inserted into the SQL as it stands, so it
    // must be a complete expression.
    int groups(const QString &condition = QStringLiteral("true"));
    std::unique_ptr<TestDb> m_db;
};

void TestDatabaseAltersklassen::init()
{
    m_db = std::make_unique<TestDb>();
    m_db->open_default_connection();
    auto exec = [](const QString &sql) { KovraDatabase::exec(sql); };
    exec("INSERT INTO veranstaltungen (id, bezeichnung, datum_von) VALUES (1, 'Cup', '2025-01-10')");
    exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name) VALUES (1, 1, 'Slalom'), (2, 1, 'RS')");
    // Group 501 is the one to be replaced. Group 502 belongs to race 2 and must survive.
    exec("INSERT INTO wettkampf_altersklassen (id, wettkampf_id, altersklasse, altersklasse_kurz, geschlecht,"
         " alter_von, alter_bis, startreihenfolge_a, active) VALUES (501, 1, 'Alt', 'A', 'w', 0, 99, 1, 1),"
         " (502, 2, 'Andere', 'X', 'w', 0, 99, 1, 1)");
    exec("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein)"
         " VALUES (1, 1, 'A', 'a', 'w', 2000, 'SC')");
    exec("INSERT INTO starter (id, wettkampf_id, wettkaempfer_id, wettkampf_altersklassen_id) VALUES (1, 1, 1, 501)");
}

void TestDatabaseAltersklassen::cleanup()
{
    m_db.reset();
}

int TestDatabaseAltersklassen::groups(const QString &condition)
{
    return KovraDatabase::select_one_field(
               QStringLiteral("SELECT count(*) FROM wettkampf_altersklassen WHERE wettkampf_id = 1 AND %1").arg(condition))
        .toInt();
}

void TestDatabaseAltersklassen::template_groups_replace_the_race_groups_inactive()
{
    KovraDatabase::altersklassen_aus_vorlage_zuweisen(1, 1);
    QCOMPARE(groups(), 38);
    // The old group was active, so a count of 0 also shows that it is gone and not merely joined
    // by the new ones.
    QCOMPARE(groups("active = 1"), 0);
    QCOMPARE(groups("altersklasse_kurz = 'wU12' AND alter_von = 10 AND alter_bis = 11 AND startreihenfolge_a = 5"
                    " AND startreihenfolge_b = 13 AND relative_staerke = -5"),
             1);
    // The starter must remain, but without a group, since the one it referred to no longer exists.
    QVERIFY(KovraDatabase::select_one_field("SELECT wettkampf_altersklassen_id FROM starter").isNull());
    QCOMPARE(KovraDatabase::select_one_field("SELECT count(*) FROM wettkampf_altersklassen WHERE wettkampf_id = 2").toInt(), 1);
}

void TestDatabaseAltersklassen::refused_copy_leaves_the_old_groups()
{
    // Lets the copy fail at the group H. RAISE(ABORT) undoes just the current statement, so
    // restoring the old group and the starter's assignment depends on the function's own rollback.
    KovraDatabase::exec("CREATE TRIGGER refuse BEFORE INSERT ON wettkampf_altersklassen"
                        " WHEN NEW.altersklasse_kurz = 'H' BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END");
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, KovraDatabase::altersklassen_aus_vorlage_zuweisen(1, 1));
    QCOMPARE(groups(), 1);
    QCOMPARE(groups("id = 501 AND active = 1"), 1);
    QCOMPARE(KovraDatabase::select_one_field("SELECT wettkampf_altersklassen_id FROM starter").toInt(), 501);
}

void TestDatabaseAltersklassen::inside_a_transaction_it_is_a_savepoint()
{
    {
        // Never committed, so leaving the block rolls it back. If the function committed for
        // itself, the 24 groups of template 3 would remain after the block instead of the single
        // old one.
        KovraTransaction import;
        KovraDatabase::altersklassen_aus_vorlage_zuweisen(1, 3);
        QVERIFY(KovraTransaction::in_transaction());
        QCOMPARE(groups(), 24);
    }
    QCOMPARE(groups(), 1);
}

KOVRA_TEST_MAIN(TestDatabaseAltersklassen)
#include "tst_database_altersklassen.moc"
