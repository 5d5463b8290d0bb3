// Every catalogue against the real schema: the catalogue's columns, the record's fields and the
// database's columns agree, and the label entries name the headers of Qt's relational model.

#include "database/database.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_timing.h"
#include "database/table_definitions_views.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>

#include <functional>
#include <memory>

namespace {
struct Catalogue
{
    std::function<std::unique_ptr<AbstractTableInfo>()> make;
    QStringList fields;
};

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

private:
    std::unique_ptr<TestDb> m_db;
};

void TestTableCatalogue::initTestCase()
{
    m_db = std::make_unique<TestDb>();
    KovraDatabase::open_default_connection(m_db->path());
}

void TestTableCatalogue::cleanupTestCase()
{
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_db.reset();
}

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

    QCOMPARE(table->real_column_names(), entry.fields);
    const QVariantList database_columns = *KovraDatabase::select(
        QStringLiteral("SELECT name FROM pragma_table_xinfo(:table) ORDER BY cid"), {{":table", table->table_name}});
    QStringList names;
    for (const QVariant &name : database_columns)
        names.append(name.toString());
    QCOMPARE(names, entry.fields);

    // Positions run from 0, label entries only after the last column.
    QStringList labels;
    for (int i = 0; i < table->column_count(); ++i) {
        const ColumnInfo &column = table->column(i);
        QCOMPARE(column.position, i);
        QCOMPARE(column.is_virtual, i >= entry.fields.size());
        if (column.is_virtual)
            labels.append(column.name);
    }

    QSqlRelationalTableModel model;
    model.setTable(table->table_name);
    QList<int> relation_positions;
    for (int i = 0; i < table->column_count(); ++i) {
        if (table->column(i).has_relation()) {
            model.setRelation(i, table->column(i).relation);
            relation_positions.append(i);
        }
    }
    QCOMPARE(table->has_relations, !relation_positions.isEmpty());
    QCOMPARE(labels.size(), relation_positions.size());
    QVERIFY2(model.select(), qPrintable(model.lastError().text()));
    QStringList headers;
    for (int position : relation_positions)
        headers.append(model.record().fieldName(position));
    QCOMPARE(headers, labels);
}

KOVRA_TEST_MAIN(TestTableCatalogue)
#include "tst_table_catalogue.moc"
