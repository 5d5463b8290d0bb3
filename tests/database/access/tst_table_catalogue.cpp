// Every catalogue against the real schema: the catalogue's columns, the record's fields and the
// database's columns agree, and the label entries name the headers of Qt's relational model.

#include "database/database.h"
#include "database/table_catalogue.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_timing.h"
#include "database/table_definitions_views.h"
#include "database/timing_tables_guard.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>

#include <functional>
#include <memory>

namespace {
// Carries a table type through a QTest data row: rows hold values, not types, so the type is
// reduced to a way of making the table description and the field names of its record.
struct Catalogue
{
    // A factory instead of a finished object, because a unique_ptr cannot be copied and the value
    // in a QVariant must be copyable.
    std::function<std::unique_ptr<AbstractTableInfo>()> make;
    QStringList fields;
};

// T has to derive from AbstractTableInfo, be default-constructible and have a nested Entity with a
// static field_names().
template <class T>
Catalogue catalogue()
{
    return {[] { return std::make_unique<T>(); }, T::Entity::field_names()};
}
} // namespace

Q_DECLARE_METATYPE(Catalogue)

class TestTableCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void catalogue_matches_schema_data();
    void catalogue_matches_schema();
    void catalogue_lists_every_entry_once();
    void records_leave_out_what_the_database_computes();

private:
    // One database serves the whole class, so rows stored by one test are still there for the
    // next.
    std::unique_ptr<TestDb> m_db;
};

// The guard is opened on the handle of the default connection, so that connection must exist
// first.
void TestTableCatalogue::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    KovraDatabase::open_default_connection(m_db->path());
    // The records of the times are stored as the intake's writer stores them.
    TimingTablesGuard::allow(KovraDatabase::sqlite_handle());
}

// The connection is closed and removed before the TestDb goes. QSqlDatabase::database() is used as
// a temporary so that no copy is left when removeDatabase() runs; Qt warns about a connection
// still in use otherwise.
void TestTableCatalogue::cleanupTestCase()
{
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_db.reset();
}

// Each tag doubles as the expected table name, since the test compares it with table_name. A new
// table needs a row here and a higher count in catalogue_lists_every_entry_once().
void TestTableCatalogue::catalogue_matches_schema_data()
{
    QTest::addColumn<Catalogue>("entry");
    QTest::newRow("veranstaltungen") << catalogue<TableVeranstaltungen>();
    QTest::newRow("wettkaempfe") << catalogue<TableWettkaempfe>();
    QTest::newRow("wettkampfmodus") << catalogue<TableWettkampfmodus>();
    QTest::newRow("altersklassen_vorlagen") << catalogue<TableAltersklassenVorlagen>();
    QTest::newRow("altersklassen_vorlagen_altersklassen") << catalogue<TableAltersklassenVorlagenAltersklassen>();
    QTest::newRow("wettkampf_altersklassen") << catalogue<TableWettkampfAltersklassen>();
    QTest::newRow("wettkaempfer") << catalogue<TableWettkaempfer>();
    QTest::newRow("dsv_punkte") << catalogue<TableDsvPunkte>();
    QTest::newRow("dsv_punktelisten") << catalogue<TableDsvPunktelisten>();
    QTest::newRow("starter") << catalogue<TableStarter>();
    QTest::newRow("startreihenfolge") << catalogue<TableStartreihenfolge>();
    QTest::newRow("v_starter") << catalogue<TableVStarter>();
    QTest::newRow("v_startliste") << catalogue<TableVStartliste>();
    QTest::newRow("v_ergebnisliste") << catalogue<TableVErgebnisliste>();
    QTest::newRow("zeiten") << catalogue<TableZeiten>();
    QTest::newRow("zeiten_log") << catalogue<TableZeitenLog>();
    QTest::newRow("ereignis_log") << catalogue<TableEreignisLog>();
    QTest::newRow("zeiten_gueltigkeit") << catalogue<TableZeitenGueltigkeit>();
    QTest::newRow("quistor_stationen") << catalogue<TableQuistorStationen>();
}

void TestTableCatalogue::catalogue_matches_schema()
{
    QFETCH(Catalogue, entry);
    const std::unique_ptr<AbstractTableInfo> table = entry.make();
    QCOMPARE(table->table_name, QString::fromLatin1(QTest::currentDataTag()));

    // The record's field list is the common reference: first the catalogue and then the schema
    // must match it in names and in order, so a column moved in just one place fails here.
    QCOMPARE(table->real_column_names(), entry.fields);
    // table_xinfo is used because the plain table_info leaves out generated columns. It works for
    // views too, so the v_ tables take the same path.
    const QVariantList database_columns = *KovraDatabase::select(
        QStringLiteral("SELECT name FROM pragma_table_xinfo(:table) ORDER BY cid"), {{":table", table->table_name}});
    QStringList names;
    for (const QVariant &name : database_columns)
        names.append(name.toString());
    QCOMPARE(names, entry.fields);
    // Generated columns of the schema are known as such: inserts and updates leave them out.
    const QVariantList generated = *KovraDatabase::select(
        QStringLiteral("SELECT name FROM pragma_table_xinfo(:table) WHERE hidden IN (2, 3) ORDER BY cid"),
        {{":table", table->table_name}});
    // In `hidden`, 2 marks a virtual generated column and 3 a stored one; ordinary columns have 0.
    QStringList generated_names;
    for (const QVariant &name : generated)
        generated_names.append(name.toString());
    QStringList catalogue_generated;
    for (const QString &name : table->real_column_names())
        if (table->columns.value(name).generated_always)
            catalogue_generated.append(name);
    QCOMPARE(catalogue_generated, generated_names);

    // Positions run from 0, label entries only after the last column.
    QStringList labels;
    for (int i = 0; i < table->column_count(); ++i) {
        const ColumnInfo &column = table->column(i);
        QCOMPARE(column.position, i);
        // For example, the record of wettkaempfe has 31 fields, so positions 0 to 30 must be real
        // columns and those from 31 on label entries.
        QCOMPARE(column.is_virtual, i >= entry.fields.size());
        if (column.is_virtual)
            labels.append(column.name);
    }

    // Qt itself serves as the judge of the label names: the model gets the catalogue's relations
    // and is then asked what it calls the joined columns.
    QSqlRelationalTableModel model;
    model.setTable(table->table_name);
    QList<int> relation_positions;
    for (int i = 0; i < table->column_count(); ++i) {
        if (table->column(i).has_relation()) {
            // A relation makes the model show the related table's column in place of the foreign
            // key, at the same position. That is why the header can later be read at the position
            // collected here.
            model.setRelation(i, table->column(i).relation);
            relation_positions.append(i);
        }
    }
    QCOMPARE(table->has_relations, !relation_positions.isEmpty());
    // Each relation needs exactly one label entry.
    QCOMPARE(labels.size(), relation_positions.size());
    // The record carries the joined names only once the query has run. Qt renames display columns
    // whose names clash, and the catalogue has to repeat the resulting name exactly.
    QVERIFY2(model.select(), qPrintable(model.lastError().text()));
    QStringList headers;
    for (int position : relation_positions)
        headers.append(model.record().fieldName(position));
    // Labels must follow the order of the relation columns, as both lists are built by ascending
    // position.
    QCOMPARE(headers, labels);
}

void TestTableCatalogue::catalogue_lists_every_entry_once()
{
    QStringList listed;
    for (const CatalogueEntry &entry : table_catalogue()) {
        listed.append(entry.table_name);
        // The argument true must arrive in the table as apply_maxlength, which the next line
        // checks.
        QCOMPARE(entry.make(true)->table_name, entry.table_name);
        QVERIFY(entry.make(true)->apply_maxlength);
    }
    QCOMPARE(listed.size(), 19);
    // A set drops duplicates, so 19 here as well as above means that no table is listed twice.
    QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()).size(), 19);
    QCOMPARE(make_table_info(QStringLiteral("zeiten"))->table_name, QStringLiteral("zeiten"));
    // A name outside the catalogue gives a null pointer, so callers have to check the result.
    QVERIFY(!make_table_info(QStringLiteral("schema_version")));
}

// Records as a caller builds them: copied from a fetched row (with its computed values) or new
// with the defaulted columns left unset.
void TestTableCatalogue::records_leave_out_what_the_database_computes()
{
    // Only the name is set; the season start is left unset and must come from the column default,
    // here 2020-07-01.
    const qint64 event = KovraDatabase::insert_entity(
        TableVeranstaltungen::table_name, TableVeranstaltungen::Entity{.bezeichnung = "Vereinsmeisterschaft"});
    QCOMPARE(KovraDatabase::fetch_entity<TableVeranstaltungen>(event)->startdatum_wettkampfjahr,
             QVariant(QStringLiteral("2020-07-01")));

    // complete_name is computed by the database. The outdated value given here must be left out of
    // the INSERT, since SQLite refuses a value for a generated column.
    const qint64 competitor = KovraDatabase::insert_entity(
        TableWettkaempfer::table_name,
        TableWettkaempfer::Entity{.veranstaltungs_id = event, .name = "Muster", .vorname = "Max", .geschlecht = "m",
                                  .jahrgang = 2012, .verein = "SC Musterdorf", .complete_name = "veraltet"});
    QCOMPARE(KovraDatabase::select_one_field(QStringLiteral("SELECT complete_name FROM wettkaempfer WHERE id = :id"),
                                             {{":id", competitor}}),
             QVariant(QStringLiteral("Muster, Max")));

    // The 999 and the 1 are decoys for computed columns. The stored time is (1123400 - 1000000) /
    // 100 = 1234 and the split time (1050000 - 1000000) / 100 = 500.
    const qint64 id = KovraDatabase::insert_entity(
        TableZeiten::table_name, TableZeiten::Entity{.lauf_nr = 1, .zeitstempel_start = 1000000,
                                                     .zeitstempel_ziel = 1123400, .zeit = 999, .gueltig = "OK",
                                                     .zeitstempel_zz1 = 1050000, .zwischenzeit1 = 1});
    std::optional<TableZeiten::Entity> time = KovraDatabase::fetch_entity<TableZeiten>(id);
    QVERIFY(time);
    QCOMPARE(time->zeit.toInt(), 1234);
    QCOMPARE(time->zwischenzeit1.toInt(), 500);
    QVERIFY(!time->created.toString().isEmpty());

    time->zeitstempel_ziel = 1223400;
    time->kommentar = QStringLiteral("Handzeit");
    // The fetched record still holds the old time 1234, which the update has to leave out. The
    // database then computes (1223400 - 1000000) / 100 = 2234 from the new finish stamp.
    QCOMPARE(KovraDatabase::update_entity(TableZeiten::table_name, *time), 1);
    time = KovraDatabase::fetch_entity<TableZeiten>(id);
    QCOMPARE(time->zeit.toInt(), 2234);
    QCOMPARE(time->kommentar, QVariant(QStringLiteral("Handzeit")));
}

KOVRA_TEST_MAIN(TestTableCatalogue)
#include "tst_table_catalogue.moc"
