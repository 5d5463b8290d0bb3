/*
 * Checks what the created schema itself does: its objects and reference rows, the text SQLite
 * stores for them, the connection settings, and the behaviour of triggers, keys, generated columns
 * and updatable views. Most tests need an event with a race, which the Race fixture inserts, and
 * then write through plain SQL and read back what the database made of it. Errors are caught by
 * database_error and judged by a part of their translated message. The last two tests take user
 * templates through keeping, dropping, creating and restoring, in that order. Many expected values
 * build on the ids and defaults of a freshly created database.
 */
#include "core/exceptions.h"
#include "database/initdb.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSqlQuery>

namespace {

// A small race fixture: one event, one race with the classes of a template, and helpers to add
// competitors and starters.
struct Race
{
    // Inserts the event first, then the race, then the race's classes, because each refers to the
    // one before. With vorlage = 0 the race stays without classes.
    explicit Race(TestDb &db, const QString &datum_von = QStringLiteral("2025-01-04"),
                  const QVariant &season_start = QVariant(), int vorlage = 1)
        : db(db)
    {
        QVariantMap event{{QStringLiteral("von"), datum_von}};
        // Event names are unique, so the number of existing events goes into the name: the first
        // fixture in a database becomes 'Test 0', the second 'Test 1'.
        QString sql = QStringLiteral("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Test ' || (SELECT "
                                     "count(*) FROM veranstaltungen), :von) RETURNING id");
        // The column for the season start is named only when a value is given. Otherwise the
        // default of the table applies, which an explicit NULL would not allow, as that column
        // refuses NULL.
        if (season_start.isValid()) {
            sql = QStringLiteral("INSERT INTO veranstaltungen (bezeichnung, datum_von, startdatum_wettkampfjahr) "
                                 "VALUES ('Test', :von, :start) RETURNING id");
            event.insert(QStringLiteral("start"), season_start);
        }
        veranstaltung = db.value(sql, event).toLongLong();
        wettkampf = db.value(QStringLiteral("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin) "
                                            "VALUES (:v, 'Slalom', 'SL') RETURNING id"),
                             {{QStringLiteral("v"), veranstaltung}})
                        .toLongLong();
        // Copies the classes of a template into the race. Nothing sets active here, so the classes
        // start out inactive and a test that needs an active one switches it on itself.
        if (vorlage > 0)
            db.query(
                QStringLiteral(
                    "INSERT INTO wettkampf_altersklassen (wettkampf_id, altersklasse, altersklasse_kurz, geschlecht, "
                    "alter_von, alter_bis, startreihenfolge_a, startreihenfolge_b, relative_staerke) "
                    "SELECT :w, altersklasse, altersklasse_kurz, geschlecht, alter_von, alter_bis, "
                    "startreihenfolge_a, startreihenfolge_b, relative_staerke "
                    "FROM altersklassen_vorlagen_altersklassen WHERE vorlagen_id = :t"),
                {{QStringLiteral("w"), wettkampf}, {QStringLiteral("t"), vorlage}});
    }

    // The competitor belongs to the fixture's event and always has the first name 'Vorname', which
    // is why names such as 'Muster, Vorname' appear in the expected values. Returns the new id.
    qlonglong competitor(const QString &name, const QString &sex, int jahrgang)
    {
        return db
            .value(QStringLiteral(
                       "INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) "
                       "VALUES (:v, :n, 'Vorname', :g, :j, 'Skiclub Musterdorf') RETURNING id"),
                   {{QStringLiteral("v"), veranstaltung},
                    {QStringLiteral("n"), name},
                    {QStringLiteral("g"), sex},
                    {QStringLiteral("j"), jahrgang}})
            .toLongLong();
    }

    // Inserting the row sets off the trigger that computes the starter's class from the event
    // date, the year of birth and the sex. Without a start number NULL is stored.
    qlonglong starter(qlonglong wettkaempfer, const QVariant &startnummer = QVariant())
    {
        return db
            .value(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) "
                                  "VALUES (:w, :k, :sn) RETURNING id"),
                   {{QStringLiteral("w"), wettkampf},
                    {QStringLiteral("k"), wettkaempfer},
                    {QStringLiteral("sn"), startnummer}})
            .toLongLong();
    }

    qlonglong klasse(const QString &kurz)
    {
        return db
            .value(QStringLiteral(
                       "SELECT id FROM wettkampf_altersklassen WHERE wettkampf_id = :w AND altersklasse_kurz = :k"),
                   {{QStringLiteral("w"), wettkampf}, {QStringLiteral("k"), kurz}})
            .toLongLong();
    }

    // Short name of the starter's computed class, "" for none.
    QString computed(qlonglong starter_id)
    {
        // The LEFT JOIN keeps the row of a starter without a class. Its short name is then NULL,
        // which toString turns into the empty text that the tests expect for "no class".
        return db
            .value(QStringLiteral("SELECT wak.altersklasse_kurz FROM starter s LEFT JOIN wettkampf_altersklassen wak "
                                  "ON wak.id = s.berechnete_altersklassen_id WHERE s.id = :s"),
                   {{QStringLiteral("s"), starter_id}})
            .toString();
    }

    // Only a reference, so the TestDb has to be declared before the fixture and outlive it.
    TestDb &db;
    qlonglong veranstaltung = 0;
    qlonglong wettkampf = 0;
};

// Returns the message of a KovraDatabaseException, or an empty text if f went through. Tests use
// it both ways: isEmpty() for success and contains() for the kind of failure. Exceptions outside
// that class pass through.
template <typename F> QString database_error(F &&f)
{
    try {
        f();
    } catch (const KovraDatabaseException &error) {
        return error.message;
    }
    return QString();
}

} // namespace

// Each test creates its own database, so ids start from the same values every time and may be
// written into the expected results.
class TestInitdbSchema : public QObject {
    Q_OBJECT

private slots:
    // The schema manager logs every creation step; only warnings matter here.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.info=false")); }
    void creates_every_object_with_its_reference_rows();
    void stores_the_recorded_schema_text();
    void connection_settings();
    void disconnect_rolls_back_an_open_transaction();
    void failed_creation_leaves_no_half_built_schema();
    void creation_operation_returns_its_text_only_when_not_executing();
    void event_end_date_trigger();
    void race_defaults_and_unique_keys_data();
    void race_defaults_and_unique_keys();
    void cascades_and_restrictions();
    void age_around_the_season_start_data();
    void age_around_the_season_start();
    void starter_recomputed_on_year_or_sex_change();
    void generated_columns();
    void not_at_start_clean_up_data();
    void not_at_start_clean_up();
    void v_starter_updates_data();
    void v_starter_updates();
    void v_startliste_rows_and_updates();
    void v_ergebnisliste_rows_and_updates_data();
    void v_ergebnisliste_rows_and_updates();
    void v_ergebnisliste_reads_only_the_race_filtered_for();
    void v_starter_for_zeiten_rows();
    void user_templates_survive_a_rebuild();
    void restore_gives_colliding_ids_new_ones();
};

// Pins the contents of a fresh database: number of objects, reference tables, class templates and
// version. Other tests rely on these values, for instance on mode 8 as the default or on the first
// free ids after the templates.
void TestInitdbSchema::creates_every_object_with_its_reference_rows()
{
    TestDb db;
    // Names beginning with sqlite_ belong to SQLite itself, such as the indexes it makes for
    // UNIQUE constraints, and are not counted.
    const QList<QVariantList> counts = db.query(QStringLiteral(
        "SELECT type, count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' GROUP BY type ORDER BY type"));
    QCOMPARE(counts,
             (QList<QVariantList>{{QStringLiteral("index"), 20},
                                  {QStringLiteral("table"), 18},
                                  {QStringLiteral("trigger"), 21},
                                  {QStringLiteral("view"), 4}}));
    // The templates fill the class ids without gaps: 1 to 38, 39 to 76 and 77 to 100. Classes of a
    // user therefore start at 101 and templates of a user at 4, which the rebuild tests at the end
    // use as their limits.
    QCOMPARE(db.query(QStringLiteral(
                 "SELECT vorlagen_id, count(*), min(id), max(id) FROM altersklassen_vorlagen_altersklassen "
                 "GROUP BY vorlagen_id ORDER BY vorlagen_id")),
             (QList<QVariantList>{{1, 38, 1, 38}, {2, 38, 39, 76}, {3, 24, 77, 100}}));
    // group_concat takes the rows as they come, so the order is fixed by a sorted subquery inside.
    // The same pattern is used for the other lists here.
    QCOMPARE(db.value(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM quistor_stationen ORDER BY id)")),
             QVariant(QStringLiteral("-128,-1,0,1,2,4,8,16,32,64,128")));
    QCOMPARE(db.value(QStringLiteral(
                 "SELECT group_concat(gueltig) FROM (SELECT gueltig FROM zeiten_gueltigkeit ORDER BY sort_order)")),
             QVariant(QStringLiteral("OK,NiZ,DQ,AdS,NaS")));
    QCOMPARE(db.query(QStringLiteral("SELECT version FROM schema_version")),
             (QList<QVariantList>{{InitKovraDatabase::CURRENT_SCHEMA_VERSION}}));
    QCOMPARE(db.value(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM wettkampfmodus ORDER BY id)")),
             QVariant(QStringLiteral("2,6,8,41,42,43,53,101")));
    QCOMPARE(db.value(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM wertungsmodus ORDER BY id)")),
             QVariant(QStringLiteral("-2,-1,0")));
    QCOMPARE(db.value(QStringLiteral("SELECT name FROM altersklassen_vorlagen WHERE id = 2")),
             QVariant(QStringLiteral("RKM Reihenfolge B: Senioren Ü60 ‣ Schüler ‣ Senioren U60 ‣ D/H")));
    // Template 2 keeps order B in both columns, the over-60 classes first.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM altersklassen_vorlagen_altersklassen WHERE vorlagen_id = 2 "
                                     "AND startreihenfolge_a = startreihenfolge_b")),
             QVariant(38));
    QCOMPARE(db.value(QStringLiteral(
                 "SELECT group_concat(altersklasse_kurz) FROM (SELECT altersklasse_kurz FROM "
                 "altersklassen_vorlagen_altersklassen WHERE vorlagen_id = 2 AND startreihenfolge_a <= 10 "
                 "ORDER BY startreihenfolge_a)")),
             QVariant(QStringLiteral("DÜ80,DÜ75,DÜ70,DÜ65,DÜ60,HÜ80,HÜ75,HÜ70,HÜ65,HÜ60")));
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")), QVariant(QStringLiteral("wal")));
    QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")), QVariant(QStringLiteral("ok")));
    // The object lists that the schema class keeps must add up to what was created: 20 + 18 + 21 +
    // 4 = 63.
    QCOMPARE(db.schema().tables.size() + db.schema().views.size() + db.schema().triggers.size() +
                 db.schema().indexes.size(),
             63);
}

// The whole stored schema, object by object in creation order, against the recorded text: the
// per-run objects are made from one pattern each, and what SQLite stores must stay what older
// databases and the migrations hold, to the byte. A migration changes schema.sql with it.
void TestInitdbSchema::stores_the_recorded_schema_text()
{
    // Reads the objects by rowid, the order in which they were created, so that moving a creation
    // step also counts as a change.
    TestDb db;
    QStringList stored;
    const QString objects = QStringLiteral("SELECT type, name, sql FROM sqlite_schema ORDER BY rowid");
    for (const QVariantList &row : db.query(objects)) {
        const QString name = row.at(1).toString();
        stored << QStringLiteral("-- %1 %2").arg(row.at(0).toString(), name);
        // Indexes that SQLite makes by itself have no creation text. They appear with their
        // heading line alone and have no counterpart in creation_text.
        if (row.at(2).isNull())
            continue;
        stored << row.at(2).toString() + QLatin1Char(';');
        // The text that the program gives for an object without running it must equal the stored
        // one exactly.
        QCOMPARE(db.schema().creation_text(name), row.at(2).toString());
    }
    QFile file(QFINDTESTDATA("schema.sql"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QStringList recorded = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Joined, closed with a line break and split again, so that the list ends with an empty entry
    // just as a file ending in a line break does.
    const QStringList lines = (stored.join(QLatin1Char('\n')) + QLatin1Char('\n')).split(QLatin1Char('\n'));
    // Compares only up to the shorter length, so the first differing line is reported with its
    // number. The sizes are compared afterwards, which catches lines missing at the end.
    for (qsizetype i = 0; i < qMin(lines.size(), recorded.size()); ++i)
        QVERIFY2(lines.at(i) == recorded.at(i),
                 qPrintable(QStringLiteral("line %1: %2 | recorded: %3").arg(i + 1).arg(lines.at(i), recorded.at(i))));
    QCOMPARE(lines.size(), recorded.size());
}

void TestInitdbSchema::connection_settings()
{
    TestDb db;
    InitKovraDatabase &schema = db.schema();
    schema.connect();
    schema.connect();
    QVERIFY(schema.is_connected());
    QCOMPARE(db.value(QStringLiteral("PRAGMA foreign_keys")), QVariant(1));
    QCOMPARE(db.value(QStringLiteral("PRAGMA busy_timeout")), QVariant(5000));
    // In bytes: 2 * 1024 * 1024, the size to which SQLite cuts back the write-ahead log after it
    // has been reset.
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_size_limit")), QVariant(2097152));
    QCOMPARE(db.value(QStringLiteral("PRAGMA wal_autocheckpoint")), QVariant(500));
    schema.disconnect();
    schema.disconnect();
    QVERIFY(!schema.is_connected());

    // An in-memory database cannot use WAL.
    InitKovraDatabase memory(QStringLiteral(":memory:"));
    // SQLite answers the request for WAL with another journal mode here instead of an error, so
    // connect has to look at the answer. It then raises its own error and leaves no connection
    // open.
    QCOMPARE(database_error([&] { memory.connect(); }),
             QStringLiteral("Die Datenbank konnte nicht im WAL Modus geöffnet werden"));
    QVERIFY(!memory.is_connected());

    // The same file on Qt's default connection sees the real triggers.
    QSqlQuery query(db.open_default_connection());
    QVERIFY(
        query.exec(QStringLiteral("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Qt', '2025-01-04')")));
    QVERIFY(query.exec(QStringLiteral("SELECT datum_bis FROM veranstaltungen")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("2025-01-04"));
    QVERIFY(!query.exec(QStringLiteral("INSERT INTO wettkaempfe (veranstaltungs_id, name) VALUES (99, 'x')")));
    // The program's connection keeps its write-ahead log small as well.
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_size_limit")) && query.next());
    QCOMPARE(query.value(0), QVariant(2097152));
}

// BEGIN and INSERT run on the connection that disconnect closes. The following count opens a new
// one and must not see the row that was never committed.
void TestInitdbSchema::disconnect_rolls_back_an_open_transaction()
{
    TestDb db;
    db.query(QStringLiteral("BEGIN"));
    db.query(QStringLiteral("INSERT INTO veranstaltungen (bezeichnung) VALUES ('halb')"));
    db.schema().disconnect();
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM veranstaltungen")), QVariant(0));
}

// The table zeiten already exists, so the creation fails when it gets there. All objects made
// before that point must be rolled back, the foreign table must stay, and the connection must be
// closed.
void TestInitdbSchema::failed_creation_leaves_no_half_built_schema()
{
    TestDb db(false);
    db.query(QStringLiteral("CREATE TABLE zeiten (x)"));
    db.schema().disconnect();
    QVERIFY(!database_error([&] { db.schema().create_tables(); }).isEmpty());
    QVERIFY(!db.schema().is_connected());
    QCOMPARE(db.value(QStringLiteral("SELECT group_concat(name) FROM sqlite_schema")),
             QVariant(QStringLiteral("zeiten")));
}

// Called with false, a creation step only returns its SQL. It must not even open the database,
// which would create the file. An unknown name gives an empty text and no error.
void TestInitdbSchema::creation_operation_returns_its_text_only_when_not_executing()
{
    TestDb db(false);
    const QString text = db.schema().veranstaltungen_insert(false);
    QVERIFY(text.startsWith(QLatin1String("CREATE TRIGGER veranstaltungen_insert")));
    QVERIFY(text.endsWith(QLatin1String("END")));
    QVERIFY(!QFile::exists(db.path()));
    QCOMPARE(db.schema().creation_text(QStringLiteral("veranstaltungen_insert")), text);
    QVERIFY(db.schema().creation_text(QStringLiteral("gibt_es_nicht")).isEmpty());
}

// The trigger copies the start date into the end date on insert, and only if none was given. Row 1
// shows that a later change of the start is not followed: the start moves to February, the end
// stays on 4 January.
void TestInitdbSchema::event_end_date_trigger()
{
    TestDb db;
    db.query(QStringLiteral("INSERT INTO veranstaltungen (id, bezeichnung, datum_von) VALUES (1, 'A', '2025-01-04')"));
    db.query(QStringLiteral("INSERT INTO veranstaltungen (id, bezeichnung) VALUES (2, 'B')"));
    db.query(QStringLiteral("INSERT INTO veranstaltungen (id, bezeichnung, datum_von, datum_bis) VALUES (3, 'C', "
                            "'2025-01-04', '2025-01-06')"));
    db.query(QStringLiteral("UPDATE veranstaltungen SET datum_von = '2025-02-01' WHERE id = 1"));
    // Row 2 has no start date and so gets no end date, row 3 keeps its own. All three take the
    // default season start, of which only month and day matter for the classes.
    QCOMPARE(db.query(QStringLiteral(
                 "SELECT datum_von, datum_bis, startdatum_wettkampfjahr FROM veranstaltungen ORDER BY id")),
             (QList<QVariantList>{
                 {QStringLiteral("2025-02-01"), QStringLiteral("2025-01-04"), QStringLiteral("2020-07-01")},
                 {QVariant(), QVariant(), QStringLiteral("2020-07-01")},
                 {QStringLiteral("2025-01-04"), QStringLiteral("2025-01-06"), QStringLiteral("2020-07-01")}}));
    // Event names are unique without regard to case, so 'a' collides with the 'A' of row 1.
    QVERIFY(database_error([&] {
                db.query(QStringLiteral("INSERT INTO veranstaltungen (bezeichnung) VALUES ('a')"));
            }).contains(QLatin1String("bereits")));
    QVERIFY(database_error([&] {
                db.query(QStringLiteral(
                    "INSERT INTO veranstaltungen (bezeichnung, startdatum_wettkampfjahr) VALUES ('D', NULL)"));
            }).contains(QLatin1String("Pflichtfeld")));
}

// Two rules are tested together: within an event a code may occur once, regardless of case, unless
// it is empty; and name, discipline and code must not all be equal.
void TestInitdbSchema::race_defaults_and_unique_keys_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("accepted");
    // (name, disziplin, code) of two races of one event
    QTest::newRow("same code, other name") << "'A', 'SL', 'X1'"
                                           << "'B', 'RS', 'x1'" << false;
    // The empty code alone would be allowed twice, as the last row shows. Here it is the equality
    // of all three values that is refused.
    QTest::newRow("same name, empty code") << "'A', 'SL', ''"
                                           << "'A', 'SL', ''" << false;
    // NULL is never equal to NULL in a unique index, so two races without any code may agree in
    // everything else.
    QTest::newRow("same name, NULL code") << "'A', 'SL', NULL"
                                          << "'A', 'SL', NULL" << true;
    QTest::newRow("two empty codes") << "'A', 'SL', ''"
                                     << "'B', 'SL', ''" << true;
}

void TestInitdbSchema::race_defaults_and_unique_keys()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, accepted);
    TestDb db;
    db.query(QStringLiteral("INSERT INTO veranstaltungen (id, bezeichnung) VALUES (1, 'E')"));
    // The test data is put into the statement as SQL text, quotes included, because a bound
    // parameter could not stand for three values at once.
    db.query(
        QStringLiteral("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, code) VALUES (1, %1)").arg(first));
    QCOMPARE(db.query(QStringLiteral("SELECT laeufe, modus, modus_wertung, alle_startberechtigt_2 FROM wettkaempfe")),
             (QList<QVariantList>{{1, 8, 0, 0}}));
    const QString error = database_error([&] {
        db.query(QStringLiteral("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, code) VALUES (1, %1)")
                     .arg(second));
    });
    QCOMPARE(error.isEmpty(), accepted);
}

// Walks through what happens to dependent rows: reference values in use cannot be deleted, unknown
// ones cannot be entered, and deleting an event takes its races, competitors and starters with it,
// while measured times stay.
void TestInitdbSchema::cascades_and_restrictions()
{
    TestDb db;
    Race race(db);
    const qlonglong starter = race.starter(race.competitor(QStringLiteral("Muster"), QStringLiteral("w"), 2014), 7);
    db.query(QStringLiteral("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (:s, 1, 1)"),
             {{QStringLiteral("s"), starter}});
    db.query(QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, gueltig) VALUES (:s, :w, 1, 'OK')"),
             {{QStringLiteral("s"), starter}, {QStringLiteral("w"), race.wettkampf}});

    // Mode 8 is in use without being named, since the race of the fixture took it as the default.
    QVERIFY(database_error([&] {
                db.query(QStringLiteral("DELETE FROM wettkampfmodus WHERE id = 8"));
            }).contains(QLatin1String("verweist auf einen Eintrag")));
    QVERIFY(database_error([&] {
                db.query(QStringLiteral("DELETE FROM zeiten_gueltigkeit WHERE gueltig = 'OK'"));
            }).contains(QLatin1String("verweist auf einen Eintrag")));
    // Mode 51 is not among the ids in wettkampfmodus, so the foreign key refuses it.
    QVERIFY(database_error([&] {
                db.query(
                    QStringLiteral("INSERT INTO wettkaempfe (veranstaltungs_id, name, modus) VALUES (:v, 'FIS', 51)"),
                    {{QStringLiteral("v"), race.veranstaltung}});
            }).contains(QLatin1String("verweist auf einen Eintrag")));
    QVERIFY(database_error([&] {
                db.query(QStringLiteral("INSERT INTO zeiten (gueltig) VALUES ('XX')"));
            }).contains(QLatin1String("verweist auf einen Eintrag")));

    // Deleting the computed class of a starter empties the reference and keeps the starter.
    db.query(QStringLiteral("DELETE FROM wettkampf_altersklassen WHERE altersklasse_kurz = 'wU12'"));
    QCOMPARE(db.query(QStringLiteral("SELECT berechnete_altersklassen_id FROM starter")),
             (QList<QVariantList>{{QVariant()}}));

    // Deleting this one row has to clear five tables, some of them through several steps: event,
    // competitor, starter, start order.
    db.query(QStringLiteral("DELETE FROM veranstaltungen"));
    for (const char *table : {"wettkaempfe", "wettkaempfer", "starter", "startreihenfolge", "wettkampf_altersklassen"})
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), QVariant(0));
    // Times outlive their starter and race.
    QCOMPARE(db.query(QStringLiteral("SELECT starter_id, wettkampf_id FROM zeiten")),
             (QList<QVariantList>{{QVariant(), race.wettkampf}}));

    db.query(QStringLiteral("INSERT INTO dsv_punktelisten (id, kategorie, dateiname, kalenderwoche) VALUES (1, 'DSV "
                            "Aktive', 'DSVA2503.txt', '2025KW03')"));
    db.query(QStringLiteral("INSERT INTO dsv_punkte VALUES (1, 4711, 'Muster', 'Eva', 2000, 'SC', 'BSV', NULL, 'w')"));
    // The file name of a points list is unique without regard to case, so the second list fails
    // although category and week differ.
    QVERIFY(database_error([&] {
                db.query(QStringLiteral("INSERT INTO dsv_punktelisten (kategorie, dateiname, kalenderwoche) VALUES "
                                        "('DSV Kinder', 'dsva2503.TXT', 'x')"));
            }).contains(QLatin1String("bereits")));
    // A changed id is passed on to the points, where list_id goes from 1 to 9. Deleting the list
    // then deletes its points too.
    db.query(QStringLiteral("UPDATE dsv_punktelisten SET id = 9"));
    QCOMPARE(db.value(QStringLiteral("SELECT list_id FROM dsv_punkte")), QVariant(9));
    db.query(QStringLiteral("DELETE FROM dsv_punktelisten"));
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM dsv_punkte")), QVariant(0));
}

// The expected classes fit an age of event year minus year of birth, less one before the season
// start. For someone born in 2015 and an event in 2025 that is 9 on 30 June and 10 on 1 July,
// which moves the class from wU10 to wU12.
void TestInitdbSchema::age_around_the_season_start_data()
{
    QTest::addColumn<QString>("datum_von");
    QTest::addColumn<QVariant>("season_start");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<int>("jahrgang");
    QTest::addColumn<int>("vorlage");
    QTest::addColumn<QString>("klasse");
    // An invalid QVariant makes the fixture leave out the season start, so the table's default of
    // 1 July applies.
    const QVariant defaultStart;
    QTest::newRow("day before season start") << "2025-06-30" << defaultStart << "w" << 2015 << 1 << "wU10";
    QTest::newRow("on season start") << "2025-07-01" << defaultStart << "w" << 2015 << 1 << "wU12";
    // In January the season that began the year before is still running: 2025 - 2014 - 1 = 10, so
    // wU12.
    QTest::newRow("january, season of the year before") << "2025-01-04" << defaultStart << "w" << 2014 << 1 << "wU12";
    // Only month and day of the season start count, not its year 2000. On 4 January the season has
    // begun, so nothing is taken off: 2025 - 2015 = 10.
    QTest::newRow("season start 1 January")
        << "2025-01-04" << QVariant(QStringLiteral("2000-01-01")) << "w" << 2015 << 1 << "wU12";
    // A text that is no date does not stop the insert. The event counts as before the season start
    // even in December, which gives 9 and therefore wU10.
    QTest::newRow("unreadable season start counts as before")
        << "2025-12-06" << QVariant(QStringLiteral("Sommer")) << "w" << 2015 << 1 << "wU10";
    QTest::newRow("sex without regard to case") << "2025-07-01" << defaultStart << "M" << 2015 << 1 << "mU12";
    QTest::newRow("too young for every class") << "2025-07-01" << defaultStart << "w" << 2020 << 1 << "";
    QTest::newRow("no start date") << "" << defaultStart << "w" << 2015 << 1 << "";
    // Template 3 has classes whose age ranges overlap, so more than one fits an age of 20. The
    // trigger has to settle on one of them in a fixed way.
    QTest::newRow("overlapping ranges take the lower") << "2025-07-01" << defaultStart << "m" << 2005 << 3 << "U23m";
    QTest::newRow("race without classes") << "2025-07-01" << defaultStart << "w" << 2015 << 0 << "";
}

// The insert names class id 1 on purpose. In the race without classes this id does not exist; the
// row is accepted only because the trigger replaces the value before SQLite checks foreign keys at
// the end of the statement.
void TestInitdbSchema::age_around_the_season_start()
{
    QFETCH(QString, datum_von);
    QFETCH(QVariant, season_start);
    QFETCH(QString, sex);
    QFETCH(int, jahrgang);
    QFETCH(int, vorlage);
    QFETCH(QString, klasse);
    TestDb db;
    Race race(db, datum_von, season_start, vorlage);
    const qlonglong competitor = race.competitor(QStringLiteral("Muster"), sex, jahrgang);
    // A value given in the insert is overwritten by the trigger.
    const qlonglong starter =
        db.value(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, berechnete_altersklassen_id) "
                                "VALUES (:w, :k, 1) RETURNING id"),
                 {{QStringLiteral("w"), race.wettkampf}, {QStringLiteral("k"), competitor}})
            .toLongLong();
    QCOMPARE(race.computed(starter), klasse);
}

// Changing year or sex must recompute the class in every race the competitor starts in, not just
// in one.
void TestInitdbSchema::starter_recomputed_on_year_or_sex_change()
{
    TestDb db;
    Race race(db, QStringLiteral("2025-01-04"));
    Race other(db, QStringLiteral("2025-07-01"));
    // Moves the second race into the event of the first, because the competitor belongs to that
    // event and is to start in both races. From here on the date of the first event decides for
    // both.
    db.query(QStringLiteral("UPDATE wettkaempfe SET veranstaltungs_id = :v WHERE id = :w"),
             {{QStringLiteral("v"), race.veranstaltung}, {QStringLiteral("w"), other.wettkampf}});
    const qlonglong competitor = race.competitor(QStringLiteral("Muster"), QStringLiteral("w"), 2014);
    const qlonglong first = race.starter(competitor);
    const qlonglong second = other.starter(competitor);
    QCOMPARE(race.computed(first), QStringLiteral("wU12"));

    db.query(QStringLiteral("UPDATE wettkaempfer SET geschlecht = 'm' WHERE id = :k"),
             {{QStringLiteral("k"), competitor}});
    QCOMPARE(race.computed(first), QStringLiteral("mU12"));
    QCOMPARE(race.computed(second), QStringLiteral("mU12"));

    // Born in 2012, the competitor is 2025 - 2012 - 1 = 12 in January 2025, which gives mU14.
    db.query(QStringLiteral("UPDATE wettkaempfer SET jahrgang = 2012 WHERE id = :k"),
             {{QStringLiteral("k"), competitor}});
    QCOMPARE(race.computed(first), QStringLiteral("mU14"));

    // A changed event date is followed only after the competitor is touched.
    db.query(QStringLiteral("UPDATE veranstaltungen SET datum_von = '2026-07-01'"));
    QCOMPARE(race.computed(first), QStringLiteral("mU14"));
    // Setting the year to itself is enough, since the trigger fires for a column named in SET even
    // when its value stays the same. With the new date the age is 2026 - 2012 = 14, hence mU16.
    db.query(QStringLiteral("UPDATE wettkaempfer SET jahrgang = jahrgang"));
    QCOMPARE(race.computed(first), QStringLiteral("mU16"));
    QCOMPARE(db.value(QStringLiteral("SELECT complete_name FROM wettkaempfer")),
             QVariant(QStringLiteral("Muster, Vorname")));
    db.query(QStringLiteral("UPDATE wettkaempfer SET vorname = 'Eva'"));
    QCOMPARE(db.value(QStringLiteral("SELECT complete_name FROM wettkaempfer")),
             QVariant(QStringLiteral("Muster, Eva")));
    // complete_name is generated from name and first name, so it follows a change of either and
    // cannot be written directly.
    QVERIFY(
        !database_error([&] { db.query(QStringLiteral("UPDATE wettkaempfer SET complete_name = 'x'")); }).isEmpty());
}

// Run and split times are differences of timestamps divided by 100 as whole numbers: 123456
// becomes 1234 and 50000 becomes 500. A missing timestamp gives NULL, equal ones give 0, and a
// finish before the start gives -1234, cut off towards zero.
void TestInitdbSchema::generated_columns()
{
    TestDb db;
    db.query(QStringLiteral(
        "INSERT INTO zeiten (id, zeitstempel_start, zeitstempel_ziel, zeitstempel_zz1) VALUES "
        "(1, 360000000, 360123456, 360050000), (2, 360000000, NULL, NULL), (3, 360000000, 360000000, NULL), "
        "(4, 360123456, 360000000, NULL)"));
    QCOMPARE(db.query(QStringLiteral("SELECT zeit, zwischenzeit1 FROM zeiten ORDER BY id")),
             (QList<QVariantList>{{1234, 500}, {QVariant(), QVariant()}, {0, QVariant()}, {-1234, QVariant()}}));
    // Neither an UPDATE nor an INSERT may write a generated column. This is also why a backup has
    // to leave these columns out.
    QVERIFY(!database_error([&] { db.query(QStringLiteral("UPDATE zeiten SET zeit = 5")); }).isEmpty());
    QVERIFY(
        !database_error([&] { db.query(QStringLiteral("INSERT INTO zeiten (zwischenzeit2) VALUES (5)")); }).isEmpty());
    const QString created = db.value(QStringLiteral("SELECT created FROM zeiten WHERE id = 1")).toString();
    QVERIFY2(QDateTime::fromString(created, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid(), qPrintable(created));
    // Race, run, device index and start timestamp together are unique, so the same measurement
    // cannot be stored twice. The statement fails although both rows come in one INSERT.
    QVERIFY(database_error([&] {
                db.query(QStringLiteral("INSERT INTO zeiten (wettkampf_id, lauf_nr, geraete_index, zeitstempel_start) "
                                        "VALUES (1, 1, 3, 5), (1, 1, 3, 5)"));
            }).contains(QLatin1String("bereits")));
}

// A NaS row with device index -1 gives way once another status arrives for the same starter and
// run. The rows change one condition at a time: device index, run, starter and the status that is
// inserted.
void TestInitdbSchema::not_at_start_clean_up_data()
{
    QTest::addColumn<QString>("existing"); // gueltig, geraete_index, lauf_nr, starter
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<bool>("removed");
    QTest::newRow("real time removes hand-made NaS") << "'NaS', -1, 1, 1"
                                                     << "'OK', 5, 1, 1" << true;
    QTest::newRow("NiZ removes it too") << "'NaS', -1, 1, 1"
                                        << "'NiZ', 5, 1, 1" << true;
    // A device index of 0 does not mark the row as entered by hand, so it stays.
    QTest::newRow("NaS with device index stays") << "'NaS', 0, 1, 1"
                                                 << "'OK', 5, 1, 1" << false;
    QTest::newRow("other run stays") << "'NaS', -1, 2, 1"
                                     << "'OK', 5, 1, 1" << false;
    QTest::newRow("other starter stays") << "'NaS', -2, 1, 2"
                                         << "'OK', 5, 1, 1" << false;
    QTest::newRow("inserted NaS removes nothing") << "'NaS', -1, 1, 1"
                                                  << "'NaS', -1, 1, 1" << false;
    // A comparison with NULL is neither true nor false, so a row without a status must not set off
    // the deletion.
    QTest::newRow("inserted NULL status removes nothing") << "'NaS', -1, 1, 1"
                                                          << "NULL, 5, 1, 1" << false;
    QTest::newRow("inserted without starter removes nothing") << "'NaS', -1, 1, 1"
                                                              << "'OK', 5, 1, NULL" << false;
}

void TestInitdbSchema::not_at_start_clean_up()
{
    QFETCH(QString, existing);
    QFETCH(QString, inserted);
    QFETCH(bool, removed);
    TestDb db;
    Race race(db);
    // In a new database the two starters get the ids 1 and 2, which the test data uses as fixed
    // numbers.
    race.starter(race.competitor(QStringLiteral("A"), QStringLiteral("w"), 2014), 1);
    race.starter(race.competitor(QStringLiteral("B"), QStringLiteral("w"), 2014), 2);
    const QString insert = QStringLiteral(
        "INSERT INTO zeiten (wettkampf_id, gueltig, geraete_index, lauf_nr, starter_id) VALUES (%1, %2)");
    db.query(insert.arg(race.wettkampf).arg(existing));
    // Remembers the id of the first row, so that the check below follows this very row and not
    // merely the number of rows.
    const qlonglong nas = db.value(QStringLiteral("SELECT max(id) FROM zeiten")).toLongLong();
    db.query(insert.arg(race.wettkampf).arg(inserted));
    QCOMPARE(
        db.value(QStringLiteral("SELECT count(*) FROM zeiten WHERE id = :id"), {{QStringLiteral("id"), nas}}).toInt(),
        removed ? 0 : 1);
    // Linking a later row to the starter deletes nothing.
    if (inserted.endsWith(QLatin1String("NULL"))) {
        db.query(QStringLiteral("UPDATE zeiten SET starter_id = 1 WHERE starter_id IS NULL"));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM zeiten")), QVariant(2));
    }
}

// Writing a class by its short name is checked against the race and the starter: it must be active
// and of the same sex, otherwise the assigned class is empty. Upper and lower case do not matter,
// so 'wu12' finds wU12.
void TestInitdbSchema::v_starter_updates_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("assigned"); // short name of the assigned class afterwards
    QTest::addColumn<QVariant>("startnummer");
    QTest::newRow("active class of own sex") << "wettkampf_altersklasse = 'wu12'"
                                             << "wU12" << QVariant(7);
    QTest::newRow("inactive class") << "wettkampf_altersklasse = 'wU14'"
                                    << "" << QVariant(7);
    QTest::newRow("class of the other sex") << "wettkampf_altersklasse = 'mU12'"
                                            << "" << QVariant(7);
    QTest::newRow("no short name of the race") << "wettkampf_altersklasse = 'XYZ'"
                                               << "" << QVariant(7);
    // Writing the id bypasses the check of the short name: wU14 is inactive in this test and is
    // assigned all the same.
    QTest::newRow("class by id")
        << "wettkampf_altersklassen_id = (SELECT id FROM wettkampf_altersklassen WHERE altersklasse_kurz = 'wU14')"
        << "wU14" << QVariant(7);
    // A start number consisting of digits is stored as a number even if it is given as text, so 12
    // is compared as an integer. 'A3' stays text.
    QTest::newRow("start number of digits") << "startnummer = '12'"
                                            << "" << QVariant(12);
    QTest::newRow("start number with a letter") << "startnummer = 'A3'"
                                                << "" << QVariant(QStringLiteral("A3"));
}

void TestInitdbSchema::v_starter_updates()
{
    QFETCH(QString, set);
    QFETCH(QString, assigned);
    QFETCH(QVariant, startnummer);
    TestDb db;
    Race race(db);
    // Activates the same age class for both sexes, so that the row with the other sex fails
    // because of the sex and not because the class is inactive.
    db.query(
        QStringLiteral("UPDATE wettkampf_altersklassen SET active = 1 WHERE altersklasse_kurz IN ('wU12', 'mU12')"));
    const qlonglong starter = race.starter(race.competitor(QStringLiteral("Muster"), QStringLiteral("w"), 2014), 7);
    db.query(QStringLiteral("UPDATE v_starter SET %1 WHERE id = :id").arg(set), {{QStringLiteral("id"), starter}});
    // The assigned and the computed class are separate columns. Whatever is assigned, the computed
    // one stays wU12.
    QCOMPARE(db.query(QStringLiteral(
                 "SELECT ifnull(wettkampf_altersklasse, ''), berechnete_altersklasse, startnummer FROM v_starter")),
             (QList<QVariantList>{{assigned, QStringLiteral("wU12"), startnummer}}));
    // A view can be written only through the columns that have a trigger. For the others SQLite
    // refuses the update, and the message names the view.
    QVERIFY(database_error([&] {
                db.query(QStringLiteral("UPDATE v_starter SET name = 'x'"));
            }) == QStringLiteral("Die Ansicht \"v_starter\" kann nicht geändert werden."));
}

// Shows the positions that the view makes up for runs without an entry, then writes each updatable
// column once and reads it back from the table behind it.
void TestInitdbSchema::v_startliste_rows_and_updates()
{
    TestDb db;
    Race race(db);
    const qlonglong a = race.starter(race.competitor(QStringLiteral("A"), QStringLiteral("w"), 2014), 5);
    const qlonglong b =
        race.starter(race.competitor(QStringLiteral("B"), QStringLiteral("w"), 2014), QStringLiteral("V1"));
    const qlonglong c = race.starter(race.competitor(QStringLiteral("C"), QStringLiteral("m"), 2014), 3);
    db.query(QStringLiteral("INSERT INTO startreihenfolge VALUES (:s, 1, 1)"), {{QStringLiteral("s"), a}});
    // Without an entry in startreihenfolge the position is 9999 plus the start number: 5 gives
    // 10004 and 3 gives 10002. 'V1' has no numeric value and stays at 9999. The query has no ORDER
    // BY, so the order of the rows is the view's own.
    QCOMPARE(db.query(QStringLiteral("SELECT starter_id, startposition_1, startposition_2, startposition_4, "
                                     "wettkampf_altersklasse FROM v_startliste")),
             (QList<QVariantList>{{b, 9999, 9999, 9999, QVariant()},
                                  {a, 1, 10004, 10004, QVariant()},
                                  {c, 10002, 10002, 10002, QVariant()}}));

    // set is the assignment written through the view, check the query that reads the result for
    // the same starter.
    struct Case
    {
        const char *set;
        const char *check;
        QVariant expected;
    };
    // The cases run one after another on the same starter and build on each other. The second
    // write to run 2 must change the row made by the first: "1/7" means one row, now with position
    // 7.
    const Case cases[] = {
        {"startposition_2 = 5", "SELECT startposition FROM startreihenfolge WHERE starter_id = :s AND lauf = 2", 5},
        {"startposition_2 = 7",
         "SELECT count(*) || '/' || max(startposition) FROM startreihenfolge WHERE starter_id = :s AND lauf = 2",
         QStringLiteral("1/7")},
        {"startposition_3 = 2", "SELECT startposition FROM startreihenfolge WHERE starter_id = :s AND lauf = 3", 2},
        {"startposition_4 = 9", "SELECT startposition FROM startreihenfolge WHERE starter_id = :s AND lauf = 4", 9},
        {"startposition_1 = 4", "SELECT startposition FROM startreihenfolge WHERE starter_id = :s AND lauf = 1", 4},
        {"startnummer = 11", "SELECT startnummer FROM starter WHERE id = :s", 11},
        {"wettkampf_altersklassen_id = (SELECT id FROM wettkampf_altersklassen WHERE altersklasse_kurz = 'mU16')",
         "SELECT wettkampf_altersklasse FROM v_startliste WHERE starter_id = :s", QStringLiteral("mU16")},
    };
    for (const Case &test : cases) {
        db.query(QStringLiteral("UPDATE v_startliste SET %1 WHERE starter_id = :s").arg(QLatin1String(test.set)),
                 {{QStringLiteral("s"), c}});
        QCOMPARE(db.value(QString::fromLatin1(test.check), {{QStringLiteral("s"), c}}), test.expected);
    }
    // A class id that does not exist passes through the view's trigger and is refused by the
    // foreign key of the table behind it.
    QVERIFY(database_error([&] {
                db.query(
                    QStringLiteral("UPDATE v_startliste SET wettkampf_altersklassen_id = 9999 WHERE starter_id = :s"),
                    {{QStringLiteral("s"), c}});
            }).contains(QLatin1String("verweist auf einen Eintrag")));
}

void TestInitdbSchema::v_ergebnisliste_rows_and_updates_data()
{
    QTest::addColumn<QString>("set");
    // Also decides which starter is written to: 0 means the one without a finish, any other value
    // the one with two times in the first run.
    QTest::addColumn<QVariant>("zeit"); // selects the view row by its run time
    QTest::addColumn<QString>("changed"); // "id:gueltig:kommentar" of every times row afterwards
    // Both rows of this starter share the second run, but only time 1 may change, not time 2,
    // which belongs to the same run.
    QTest::newRow("status of one of two times")
        << "zeit_1_gueltig = 'DQ'" << QVariant(4567) << "1:DQ:,2:OK:,3:OK:,4:AdS:";
    QTest::newRow("comment of the other time")
        << "kommentar_1 = 'Tor 5'" << QVariant(4601) << "1:OK:,2:OK:Tor 5,3:OK:,4:AdS:";
    // A time of 0 in the view stands for a missing finish. The update finds the row but must leave
    // every stored time as it is, so time 4 keeps its AdS.
    QTest::newRow("status of a run without finish")
        << "zeit_1_gueltig = 'DQ'" << QVariant(0) << "1:OK:,2:OK:,3:OK:,4:AdS:";
}

// A starter with two valid times in one run appears twice in the results. An update through the
// view has to reach the time shown in the chosen row and no other.
void TestInitdbSchema::v_ergebnisliste_rows_and_updates()
{
    QFETCH(QString, set);
    QFETCH(QVariant, zeit);
    QFETCH(QString, changed);
    TestDb db;
    Race race(db);
    const qlonglong runner = race.starter(race.competitor(QStringLiteral("A"), QStringLiteral("w"), 2014), 1);
    const qlonglong idle = race.starter(race.competitor(QStringLiteral("B"), QStringLiteral("w"), 2014), 2);
    db.query(QStringLiteral(
                 "INSERT INTO zeiten (id, starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, "
                 "gueltig) VALUES "
                 "(1, :s, :w, 1, 0, 456700, 'OK'), (2, :s, :w, 1, 0, 460100, 'OK'), (3, :s, :w, 2, 0, 500000, 'OK'), "
                 "(4, :i, :w, 1, 0, NULL, 'AdS')"),
             {{QStringLiteral("s"), runner}, {QStringLiteral("i"), idle}, {QStringLiteral("w"), race.wettkampf}});
    // Timestamps divided by 100 give the times 4567, 4601 and 5000. Runs without a time are filled
    // with 0 and NaS, although no such row exists in zeiten.
    QCOMPARE(db.query(QStringLiteral(
                 "SELECT starter_id, zeit_1, zeit_1_gueltig, zeit_2, zeit_3, zeit_3_gueltig FROM v_ergebnisliste")),
             (QList<QVariantList>{{runner, 4567, QStringLiteral("OK"), 5000, 0, QStringLiteral("NaS")},
                                  {runner, 4601, QStringLiteral("OK"), 5000, 0, QStringLiteral("NaS")},
                                  {idle, 0, QStringLiteral("AdS"), 0, 0, QStringLiteral("NaS")}}));
    const qlonglong target = zeit.toInt() == 0 ? idle : runner;
    // The row is picked by all of its shown times, since the starter alone would match two rows.
    // The last run times are 0 for both starters.
    db.query(QStringLiteral("UPDATE v_ergebnisliste SET %1 WHERE starter_id = :s AND zeit_1 = :z AND zeit_2 = :z2 AND "
                            "zeit_3 = 0 AND zeit_4 = 0")
                 .arg(set),
             {{QStringLiteral("s"), target},
              {QStringLiteral("z"), zeit},
              {QStringLiteral("z2"), target == runner ? 5000 : 0}});
    QCOMPARE(db.value(QStringLiteral("SELECT group_concat(id || ':' || gueltig || ':' || ifnull(kommentar, '')) FROM "
                                     "(SELECT * FROM zeiten ORDER BY id)"))
                 .toString(),
             changed);
    // Even through the view a status has to exist in zeiten_gueltigkeit; the foreign key of the
    // table decides.
    QVERIFY(database_error([&] {
                db.query(QStringLiteral("UPDATE v_ergebnisliste SET zeit_2_gueltig = 'XX' WHERE zeit_2 = 5000"));
            }).contains(QLatin1String("verweist auf einen Eintrag")));
}

// A race's rows are grouped from that race's starters alone, found through the race's index.
void TestInitdbSchema::v_ergebnisliste_reads_only_the_race_filtered_for()
{
    // The last column of each plan row is SQLite's description of the step. The filter on
    // wettkampf_id can act before the grouping because the view groups by that column too; without
    // it in the GROUP BY, the rows of other races would have to be grouped first.
    TestDb db;
    QStringList plan;
    for (const QVariantList &row :
         db.query(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM v_ergebnisliste WHERE wettkampf_id = 7")))
        plan << row.last().toString();
    QVERIFY2(plan.contains(QStringLiteral("SEARCH s USING INDEX starter_idx_wettkampf_id (wettkampf_id=?)")),
             qPrintable(plan.join(QLatin1Char('\n'))));
}

// The view sorts by start number, not by order of entry, and NULL comes first. The label joins
// discipline, race, number and name; without a number the whole label is NULL, since joining text
// with NULL gives NULL.
void TestInitdbSchema::v_starter_for_zeiten_rows()
{
    TestDb db;
    Race race(db);
    race.starter(race.competitor(QStringLiteral("B"), QStringLiteral("w"), 2014), 9);
    race.starter(race.competitor(QStringLiteral("A"), QStringLiteral("w"), 2014), 3);
    race.starter(race.competitor(QStringLiteral("C"), QStringLiteral("w"), 2014));
    QCOMPARE(db.query(QStringLiteral("SELECT startnummer, for_delegate FROM v_starter_for_zeiten")),
             (QList<QVariantList>{{QVariant(), QVariant()},
                                  {3, QStringLiteral("SL - Slalom - 3 - A, Vorname")},
                                  {9, QStringLiteral("SL - Slalom - 9 - B, Vorname")}}));
}

void TestInitdbSchema::user_templates_survive_a_rebuild()
{
    TestDb db;
    // Covers the awkward values: a quote in the name, a missing description, and template 5, which
    // has no classes and must be kept all the same.
    db.query(QStringLiteral("INSERT INTO altersklassen_vorlagen VALUES (4, 'Vereins''meisterschaft', 'mit "
                            "Beschreibung'), (5, 'Leer', NULL)"));
    db.query(QStringLiteral("INSERT INTO altersklassen_vorlagen_altersklassen (id, vorlagen_id, altersklasse, "
                            "altersklasse_kurz, geschlecht, "
                            "alter_von, alter_bis, startreihenfolge_a) VALUES (101, 4, 'Kinder', 'K', 'w', 0, 10, 1)"));
    // The built-in templates have the ids 1 to 3 and their classes 1 to 100. What lies above
    // belongs to the user.
    const QString kept_templates = QStringLiteral("SELECT * FROM altersklassen_vorlagen WHERE id > 3 ORDER BY id");
    const QString kept_classes =
        QStringLiteral("SELECT * FROM altersklassen_vorlagen_altersklassen WHERE id > 100 ORDER BY id");
    const QList<QVariantList> templates = db.query(kept_templates);
    const QList<QVariantList> classes = db.query(kept_classes);

    InitKovraDatabase &schema = db.schema();
    // The order is fixed: the templates are read before the file is deleted and written only once
    // the tables exist again. All four calls go to the same schema object, because the database
    // cannot carry the rows across its own deletion.
    schema.keep_ak_templates();
    schema.drop_database();
    schema.create_tables();
    schema.restore_ak_templates();
    QCOMPARE(db.query(kept_templates), templates);
    QCOMPARE(db.query(kept_classes), classes);
    // 100 classes created with the schema and the one of the user; the built-in ones must not come
    // back twice.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM altersklassen_vorlagen_altersklassen")), QVariant(101));

    // Without the template tables keeping fails loudly, so the caller can decide.
    TestDb empty(false);
    QVERIFY(database_error([&] { empty.schema().keep_ak_templates(); }).contains(QLatin1String("Die Tabelle \"altersklassen_vorlagen\" gibt es nicht.")));
    QVERIFY(!empty.schema().is_connected());
}

// Restoring must not insist on the old ids. The new database may have given them to other rows,
// and these rows must survive unchanged.
void TestInitdbSchema::restore_gives_colliding_ids_new_ones()
{
    TestDb db;
    // Template 3 deleted, so a user's classes took the ids 77 and up.
    db.query(QStringLiteral("DELETE FROM altersklassen_vorlagen WHERE id = 3"));
    db.query(QStringLiteral("INSERT INTO altersklassen_vorlagen VALUES (4, 'Eigene', NULL)"));
    db.query(QStringLiteral(
        "INSERT INTO altersklassen_vorlagen_altersklassen (vorlagen_id, altersklasse, altersklasse_kurz, geschlecht, "
        "alter_von, alter_bis, startreihenfolge_a) VALUES (4, 'Kinder', 'K', 'w', 0, 10, 1)"));
    InitKovraDatabase &schema = db.schema();
    schema.keep_ak_templates();
    schema.drop_database();
    schema.create_tables();
    // A stale template of the same id in the way: the kept one gets a new id, its class follows.
    db.query(QStringLiteral("INSERT INTO altersklassen_vorlagen VALUES (4, 'Im Weg', NULL)"));
    schema.restore_ak_templates();
    // Template id 4 is taken, so the kept one becomes 5. Its class had id 77, which now belongs to
    // template 3, and moves above 100. The join leaves out 'Im Weg', because that template has no
    // classes.
    QCOMPARE(
        db.query(QStringLiteral("SELECT v.id, v.name, k.id > 100, k.altersklasse FROM altersklassen_vorlagen v "
                                "JOIN altersklassen_vorlagen_altersklassen k ON k.vorlagen_id = v.id WHERE v.id > 3")),
        (QList<QVariantList>{{5, QStringLiteral("Eigene"), 1, QStringLiteral("Kinder")}}));
    // Template 3 still has its 24 classes, so none of them was overwritten by the restored one.
    QCOMPARE(
        db.value(QStringLiteral("SELECT count(*) FROM altersklassen_vorlagen_altersklassen WHERE vorlagen_id = 3")),
        QVariant(24));

    // A failing restore raises and leaves nothing of itself.
    db.query(QStringLiteral("DELETE FROM altersklassen_vorlagen WHERE id > 3"));
    // The name differs from the kept 'Eigene' only in case, which is enough to make the restore
    // fail. The kept rows are still there after the first restore, so the same call can be
    // repeated.
    db.query(QStringLiteral("INSERT INTO altersklassen_vorlagen VALUES (9, 'eigene', NULL)"));
    QVERIFY(!database_error([&] { schema.restore_ak_templates(); }).isEmpty());
    // The three built-in templates and the one just inserted make 4; the failed restore has added
    // nothing.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM altersklassen_vorlagen")), QVariant(4));
}

KOVRA_TEST_MAIN(TestInitdbSchema)
#include "tst_initdb_schema.moc"
