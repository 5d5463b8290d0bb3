/*
 * Checks the table descriptions by themselves, without opening a database: relations and editors,
 * column positions, display flags and the record structs. Expected positions and counts are plain
 * numbers, so inserting or moving a column in a definition means updating them here. The tests
 * build their own objects and share no state, so their order does not matter.
 */
#include "core/exceptions.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_timing.h"
#include "database/table_definitions_views.h"
#include "support/testmain.h"

#include <stdexcept>

class TestTableDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void relation_columns_get_the_relational_editor();
    void column_names_hold_every_entry_in_position_order();
    void positions_and_lookups();
    void positions_of_named_columns_data();
    void positions_of_named_columns();
    void start_order_column_of_a_run_data();
    void start_order_column_of_a_run();
    void editors_and_flags();
    void disziplin_kurznamen();
    void entity_record_abilities();
};

void TestTableDefinitions::relation_columns_get_the_relational_editor()
{
    const TableWettkaempfe wettkaempfe;
    QVERIFY(wettkaempfe.has_relations);
    // Column 1 refers to another table and gets the relational editor, while column 2 has no such
    // editor and keeps the one for its own input.
    QCOMPARE(wettkaempfe.column(1).delegate.kind, EditorKind::QSqlRelationalDelegate);
    QCOMPARE(wettkaempfe.column(1).relation.tableName(), QStringLiteral("veranstaltungen"));
    QCOMPARE(wettkaempfe.column(2).delegate.kind, EditorKind::DisziplinInputDelegate);

    const TableZeiten zeiten;
    QVERIFY(zeiten.has_relations);
    // A relation does not force the standard editor: this column has a relational editor of its
    // own.
    QCOMPARE(zeiten.column(1).delegate.kind, EditorKind::ZeitenStartnummerRelationalDelegate);

    QVERIFY(!TableVeranstaltungen().has_relations);
    QVERIFY(!TableVErgebnisliste().has_relations);
    QCOMPARE(TableVErgebnisliste().model_class, QStringLiteral("VResultsTableModel"));
    QCOMPARE(TableVStarter().model_class, QStringLiteral("VStarterTableModel"));
    QCOMPARE(TableVStartliste().model_class, QStringLiteral("VStartlisteTableModel"));
    // An empty model_class is the normal case; the three views above name a model of their own.
    QVERIFY(TableWettkaempfe().model_class.isEmpty());
}

void TestTableDefinitions::column_names_hold_every_entry_in_position_order()
{
    const TableStarter starter;
    const auto names = starter.column_names();
    QCOMPARE(names.size(), starter.column_count());
    // The count includes the two label entries at positions 9 and 10, not just the stored columns.
    QCOMPARE(names.size(), 11);
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(names.at(i).first, starter.column(i).name);
        QCOMPARE(starter.column(i).position, i);
    }
    // Both labels show the same column of the related table. Qt counts such duplicates down, so
    // the earlier one gets the table name and "_2", and the later one keeps the plain name.
    QCOMPARE(names.at(9), (QPair<QString, QString>{"wettkampf_altersklassen_altersklasse_kurz_2", "AK berechnet"}));
    QCOMPARE(names.at(10), (QPair<QString, QString>{"altersklasse_kurz", "AK zugewiesen"}));
}

void TestTableDefinitions::positions_and_lookups()
{
    const TableZeitenLog log;
    QCOMPARE(log.get_column_number(QStringLiteral("quistor_stationen_name_2")), 8);
    QCOMPARE(log.column(log.column_count() - 1).name, QStringLiteral("quistor_stationen_name_2"));
    QVERIFY(log.column(8).is_virtual);
    // The label at 8 is the last entry, so 9 and -1 are the first positions outside on either
    // side. Both throw, as does an unknown name; a lookup has no "not found" value to test for.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, log.column(log.column_count()));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, log.column(-1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, log.get_column_number(QStringLiteral("nope")));
    QCOMPARE(log.real_column_names(), TableZeitenLog::Entity::field_names());
}

// The rows pick columns whose position is easy to get wrong: repeated groups per run, names that
// occur in both logs at different places, and labels behind the stored columns.
void TestTableDefinitions::positions_of_named_columns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("position");
    QTest::newRow("startposition_2") << "v_startliste" << "startposition_2" << 13;
    // Each run takes three columns here, starting with the state of run 1 at 12: run 3 is at 12 +
    // 2 * 3 = 18, and the comment of run 4 at 13 + 3 * 3 = 22.
    QTest::newRow("zeit_3_gueltig") << "v_ergebnisliste" << "zeit_3_gueltig" << 18;
    QTest::newRow("kommentar_4") << "v_ergebnisliste" << "kommentar_4" << 22;
    QTest::newRow("zz3 of run 4") << "v_ergebnisliste" << "zeit_4_zwischenzeit_3" << 34;
    QTest::newRow("log stamp") << "zeiten_log" << "geraete_zeitstempel" << 1;
    QTest::newRow("log device time") << "zeiten_log" << "geraete_zeit" << 6;
    QTest::newRow("log created") << "zeiten_log" << "created" << 7;
    QTest::newRow("events stamp") << "ereignis_log" << "geraete_zeitstempel" << 1;
    QTest::newRow("events device time") << "ereignis_log" << "geraete_zeit" << 5;
    QTest::newRow("events created") << "ereignis_log" << "created" << 6;
    // wettkaempfe has 31 stored columns at 0 to 30, so 33 lies among the label entries.
    QTest::newRow("race label") << "wettkaempfe" << "wertungsmodus" << 33;
    QTest::newRow("times label") << "zeiten" << "startnummer" << 20;
}

void TestTableDefinitions::positions_of_named_columns()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, position);
    std::unique_ptr<AbstractTableInfo> info;
    if (table == TableVStartliste::table_name)
        info = std::make_unique<TableVStartliste>();
    else if (table == TableVErgebnisliste::table_name)
        info = std::make_unique<TableVErgebnisliste>();
    else if (table == TableZeitenLog::table_name)
        info = std::make_unique<TableZeitenLog>();
    else if (table == TableEreignisLog::table_name)
        info = std::make_unique<TableEreignisLog>();
    else if (table == TableWettkaempfe::table_name)
        info = std::make_unique<TableWettkaempfe>();
    else
        info = std::make_unique<TableZeiten>();
    // The last branch above takes any other name as zeiten. This check catches a row whose table
    // has no branch of its own.
    QCOMPARE(info->table_name, table);
    QCOMPARE(info->get_column_number(column), position);
}

void TestTableDefinitions::start_order_column_of_a_run_data()
{
    QTest::addColumn<int>("lauf");
    QTest::addColumn<QString>("column");
    QTest::newRow("first run") << 1 << "startposition_1";
    QTest::newRow("second run") << 2 << "startposition_2";
    QTest::newRow("last run") << 4 << "startposition_4";
    // Runs outside 1 to 4 fall back to the first column instead of throwing, so a caller gets a
    // usable column name in any case.
    QTest::newRow("no run") << 0 << "startposition_1";
    QTest::newRow("beyond the last run") << 5 << "startposition_1";
}

void TestTableDefinitions::start_order_column_of_a_run()
{
    QFETCH(int, lauf);
    QFETCH(QString, column);
    QCOMPARE(TableVStartliste::startposition(lauf), column);
}

void TestTableDefinitions::editors_and_flags()
{
    const TableVeranstaltungen veranstaltungen;
    const ColumnInfo &saison = veranstaltungen.column(13);
    QCOMPARE(saison.delegate.kind, EditorKind::DateInputDelegate);
    // The year is needed to make a date, but the display format shows day and month only.
    QCOMPARE(saison.delegate.default_date, QDate(2020, 7, 1));
    QCOMPARE(saison.delegate.custom_display_format, QStringLiteral("d. MMMM"));
    // Two line breaks, so the tooltip has three lines.
    QCOMPARE(saison.tooltip.count(QLatin1Char('\n')), 2);
    QVERIFY(veranstaltungen.column(0).hidden && veranstaltungen.column(0).generated);

    // Only `bezeichnung` of an event is required in the add-record dialog.
    QStringList required;
    for (int i = 0; i < veranstaltungen.column_count(); ++i) {
        const ColumnInfo &c = veranstaltungen.column(i);
        // A user has to fill in a column only if nothing else can: it is not generated, not
        // hidden, may not be null and has no default.
        if (!c.generated && !c.hidden && !c.nullable && !c.has_default)
            required.append(c.name);
    }
    QCOMPARE(required, QStringList{"bezeichnung"});

    // Only the four state and four comment columns of the results are editable.
    const TableVErgebnisliste ergebnisse;
    QList<int> editable;
    for (int i = 0; i < ergebnisse.column_count(); ++i) {
        // Both flags count, because a generated column is not editable even if it is marked as
        // mutable.
        if (ergebnisse.column(i).is_mutable && !ergebnisse.column(i).generated)
            editable.append(i);
    }
    // State and comment stand side by side for each run, three positions apart: 12 and 13, 15 and
    // 16, and so on. The column between two pairs, such as 14, must stay read-only.
    QCOMPARE(editable, (QList<int>{12, 13, 15, 16, 18, 19, 21, 22}));
    QCOMPARE(ergebnisse.column(25).hidden, true);
    QCOMPARE(ergebnisse.column(24).hidden, false);
    QVERIFY(ergebnisse.column(23).is_milliseconds);

    const TableVStartliste startliste;
    // The comparison works both ways: column 2 must be bold and the others must not be.
    for (int i = 0; i < startliste.column_count(); ++i)
        QCOMPARE(startliste.column(i).display_bold, i == 2);

    QCOMPARE(TableZeitenGueltigkeit().column(2).width, 600);
    QCOMPARE(TableDsvPunkte().column(7).display_alignment, QStringLiteral("right"));
    QVERIFY(TableDsvPunkte().column(7).is_decimal);
}

void TestTableDefinitions::disziplin_kurznamen()
{
    const auto &map = TableWettkaempfe::disziplin_kurznamen;
    QCOMPARE(map.size(), 8);
    QVERIFY(map.contains(QPair<QString, QString>("Kid's Cross", "KC")));
    // The entries are pairs of long and short name, so the search looks at the first half.
    // "andere" has no short form, and code that looks one up has to expect that.
    QVERIFY(std::none_of(map.cbegin(), map.cend(), [](const auto &p) { return p.first == QLatin1String("andere"); }));
}

void TestTableDefinitions::entity_record_abilities()
{
    using Entity = TableWettkaempfe::Entity;
    QCOMPARE(Entity::field_names().size(), 31);
    QCOMPARE(Entity::field_names().first(), QStringLiteral("id"));
    // Fields not named here stay invalid QVariants, which is how a record marks a value as unset.
    const Entity race{.veranstaltungs_id = 4, .disziplin = QStringLiteral("SL"), .startzeit3 = QStringLiteral("12:00:00")};
    QVERIFY(!race.id.isValid());
    QCOMPARE(race.value(QStringLiteral("disziplin")), QVariant(QStringLiteral("SL")));
    // Reading an unset field by name gives an invalid value and does not throw.
    QVERIFY(!race.value(QStringLiteral("bezeichnung_kurz")).isValid());
    Entity copy = race;
    // Changing the copy must not reach back into the original, which is checked two lines below.
    copy.startzeit3 = QVariant();
    QVERIFY(!copy.startzeit3.isValid());
    QCOMPARE(race.startzeit3.toString(), QStringLiteral("12:00:00"));

    QVariantList values(Entity::field_names().size());
    // from_values() assigns by position in field_names(), and index 2 is disziplin.
    values[2] = QStringLiteral("RS");
    QCOMPARE(Entity::from_values(values).disziplin.toString(), QStringLiteral("RS"));
    // 30 values for 31 fields are refused as a whole, so a record is never filled from a row that
    // is too short.
    values.removeLast();
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, Entity::from_values(values));
}

KOVRA_TEST_MAIN(TestTableDefinitions)
#include "tst_table_definitions.moc"
