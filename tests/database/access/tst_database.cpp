/*
 * Exercises the KovraDatabase functions against a small SQLite file that is built anew for each
 * test. Qt Test calls init before and cleanup after each test function and each data row, so a
 * test may change the probe table freely without affecting the next. Expected results are mostly
 * read back through scalar, which goes through plain QSqlQuery instead of the functions under
 * test. Log output is part of the contract: a message announced with ignoreMessage must arrive, or
 * the test fails. Tests with a second thread collect results there and compare them in the main
 * thread after the thread has ended.
 */
#include "core/constants.h"
#include "database/database.h"
#include "database/table_definitions.h"
#include "support/testmain.h"

#include <QFileInfo>
#include <QtEndian>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <functional>
#include <initializer_list>

namespace probe {
// The order of this list matters: values() returns the fields in it, and the selects that fill an
// Entity name their columns in the same order.
#define PROBE_FIELDS(X) X(id) X(name) X(note)
struct Entity
{
    KOVRA_ENTITY(PROBE_FIELDS)
};
#undef PROBE_FIELDS
// Passed as template argument to fetch_entity, which returns the Entity named here. The alias
// needs the probe:: prefix because it has the same name as the type it refers to.
struct Table
{
    static inline const QString table_name = QStringLiteral("probe");
    using Entity = probe::Entity;
};
// A record type without an id field.
#define PAIR_FIELDS(X) X(name) X(note)
// Serves the refusal test: update_entity has to reject a record that offers no id to select the
// row by.
struct NoId
{
    using Entity = NoId;
    KOVRA_ENTITY(PAIR_FIELDS)
};
#undef PAIR_FIELDS
} // namespace probe

namespace {
// SQL function that blocks inside the running statement, so the wait counts towards the
// statement's execution time. The argument is the wait in milliseconds.
void sleep_ms(sqlite3_context *context, int, sqlite3_value **argv)
{
    QThread::msleep(sqlite3_value_int(argv[0]));
    sqlite3_result_null(context);
}

// Returns the first column of the first row, read on the default connection. Without a row the
// result is an invalid QVariant.
QVariant scalar(const QString &sql)
{
    QSqlQuery query;
    query.exec(sql);
    query.next();
    return query.value(0);
}
} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opens_default_connection_with_foreign_keys_and_wal();
    void row_shapes();
    void null_reads_as_empty_text_and_writes_back_as_null();
    void no_rows();
    void entity_field_count_must_match();
    void duplicate_key_errors_data();
    void duplicate_key_errors();
    void syntax_error_is_logged_and_raised();
    void insert_entity_lets_the_database_assign_the_id();
    void update_entity();
    void update_entity_refusals();
    void slow_statement_is_logged();
    void enum_parameter_is_bound_as_its_value();
    void checkpoint_reports_success();
    void a_long_log_is_folded_back_after_its_commit();
    void read_connection_reads_beside_the_default_one();
    void a_thread_without_its_own_connection_is_refused();
    void kept_statements_run_again_and_close_with_their_connection();
    void both_connections_sort_names_in_german_order();
    void short_names();
    void time_from_splitseconds_data();
    void time_from_splitseconds();
    void time_from_splitseconds_errors();

private:
    // Holds the database file and its write-ahead log, so it has to outlive the default
    // connection.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    KovraDatabase::open_default_connection(m_dir->filePath(QStringLiteral("probe.db")));
    // The two constraints fail with different SQLite codes, which duplicate_key_errors relies on:
    // UNIQUE on name and PRIMARY KEY on id. As an INTEGER PRIMARY KEY, id is also the rowid, so
    // SQLite assigns the next number when it is left out.
    KovraDatabase::exec(QStringLiteral("CREATE TABLE probe (id INTEGER PRIMARY KEY, name TEXT UNIQUE, note TEXT)"));
    // Other tests count on exactly these rows: two in number, a NULL note in row 1, a text in row
    // 2, and 3 as the next free id.
    KovraDatabase::exec(QStringLiteral("INSERT INTO probe (id, name, note) VALUES (1, 'a', NULL), (2, 'b', 'x')"));
}

void TestDatabase::cleanup()
{
    {
        // The inner block ends the life of this handle before removeDatabase runs. Qt warns that
        // the connection is still in use if a QSqlDatabase copy exists at that point.
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    // Comes last because the files must be closed before the directory can be deleted on every
    // platform.
    m_dir.reset();
}

void TestDatabase::opens_default_connection_with_foreign_keys_and_wal()
{
    // SQLite keeps this setting per connection and not in the file, so it has to be switched on
    // whenever a connection is opened.
    QCOMPARE(scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The timeout is in milliseconds: a statement that meets a lock waits about 20 ms before it
    // fails as busy.
    QCOMPARE(QSqlDatabase::database().connectOptions(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=20"));
}

void TestDatabase::row_shapes()
{
    const QString ids = QStringLiteral("SELECT id FROM probe ORDER BY id");
    // A single column collapses each row to its bare value. This holds for Dict too, which then
    // returns no maps.
    QCOMPARE(*KovraDatabase::select(ids), (QVariantList{1, 2}));
    QCOMPARE(*KovraDatabase::select(ids, {}, KovraDatabase::ReturnType::Dict), (QVariantList{1, 2}));

    // The alias shows that map keys come from the result's column names: the key is label, not
    // name.
    const QString two = QStringLiteral("SELECT id, name AS label FROM probe WHERE id = :id");
    const QVariantMap params{{QStringLiteral(":id"), 2}};
    const QVariantList dict = *KovraDatabase::select(two, params, KovraDatabase::ReturnType::Dict);
    QCOMPARE(dict, (QVariantList{QVariantMap{{QStringLiteral("id"), 2}, {QStringLiteral("label"), QStringLiteral("b")}}}));
    const QVariantList list = *KovraDatabase::select(two, params);
    QCOMPARE(list, (QVariantList{QVariantList{2, QStringLiteral("b")}}));
    // QVariant compares an int 2 and a 64-bit 2 as equal, so the comparison above would not notice
    // a change of type. Ids must arrive as 64-bit integers.
    QCOMPARE(list.first().toList().first().typeId(), QMetaType::LongLong);

    const auto table = KovraDatabase::select_table(QStringLiteral("SELECT id, name AS label, note FROM probe ORDER BY id"));
    QCOMPARE(table->columns, (QStringList{"id", "label", "note"}));
    QCOMPARE(table->column(QStringLiteral("note")), 2);
    QCOMPARE(table->column(QStringLiteral("missing")), -1);
    QCOMPARE(table->rows, (QList<QVariantList>{{1, QStringLiteral("a"), QString()}, {2, QStringLiteral("b"), QStringLiteral("x")}}));
    // A null QString equals an empty one, so the row comparison cannot tell them apart. Only
    // isNull proves that the NULL is still recognisable.
    QVERIFY(table->rows.first().at(2).isNull());

    const auto entities = KovraDatabase::select<probe::Entity>(QStringLiteral("SELECT id, name, note FROM probe ORDER BY id"));
    QCOMPARE(entities->size(), 2);
    QCOMPARE(entities->at(1).name, QVariant(QStringLiteral("b")));
    QCOMPARE(entities->at(1).value(QStringLiteral("note")), QVariant(QStringLiteral("x")));
}

void TestDatabase::null_reads_as_empty_text_and_writes_back_as_null()
{
    const QVariant one = KovraDatabase::select_one_field(QStringLiteral("SELECT note FROM probe WHERE id = 1"));
    // A NULL in an existing row gives a valid QVariant holding text, while a missing row gives an
    // invalid one, as no_rows checks. Callers can tell the two cases apart by isValid.
    QVERIFY(one.isValid());
    QCOMPARE(one.typeId(), QMetaType::QString);
    QCOMPARE(one.toString(), QString());
    const QVariantList row = KovraDatabase::select(QStringLiteral("SELECT id, note FROM probe WHERE id = 1"))->first().toList();
    QCOMPARE(row.at(1).toString(), QString());
    const QVariantMap dict = KovraDatabase::select(QStringLiteral("SELECT id, note FROM probe WHERE id = 1"), {},
                                                   KovraDatabase::ReturnType::Dict)->first().toMap();
    QCOMPARE(dict.value(QStringLiteral("note")).toString(), QString());

    // A fetched record written back keeps its NULL; an empty text stays an empty text.
    const auto entity = KovraDatabase::fetch_entity<probe::Table>(1);
    QVERIFY(entity);
    // The result is 1 although no value changes, because SQLite counts the rows an UPDATE matches,
    // not those that end up different.
    QCOMPARE(KovraDatabase::update_entity(probe::Table::table_name, *entity), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT note IS NULL FROM probe WHERE id = 1")).toInt(), 1);
    probe::Entity empty = *entity;
    // An empty but non-null QString: the difference between this and QString() decides whether ''
    // or NULL is stored.
    empty.note = QStringLiteral("");
    KovraDatabase::update_entity(probe::Table::table_name, empty);
    // quote() gives two quote marks for an empty text and the word NULL for a NULL. Reading the
    // note directly would give an empty string in both cases.
    QCOMPARE(scalar(QStringLiteral("SELECT quote(note) FROM probe WHERE id = 1")).toString(), QStringLiteral("''"));
}

void TestDatabase::no_rows()
{
    const QString sql = QStringLiteral("SELECT id, name FROM probe WHERE id = 99");
    // No match is not an error: select still returns a list, just an empty one.
    QCOMPARE(*KovraDatabase::select(sql), QVariantList());
    QVERIFY(!KovraDatabase::select_one_field(sql).isValid());
    QVERIFY(!KovraDatabase::fetch_entity<probe::Table>(99));
    // An UPDATE without RETURNING produces no result row, so there is no field to return, whether
    // or not it changed anything.
    QVERIFY(!KovraDatabase::select_one_field(QStringLiteral("UPDATE probe SET note = 'y' WHERE id = 99")).isValid());
}

void TestDatabase::entity_field_count_must_match()
{
    // The entity has three fields; two columns are refused here and four below, so surplus columns
    // are not silently dropped either.
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException,
                             KovraDatabase::select<probe::Entity>(QStringLiteral("SELECT id, name FROM probe")));
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException,
                             KovraDatabase::select<probe::Entity>(QStringLiteral("SELECT id, name, note, 1 FROM probe")));
}

void TestDatabase::duplicate_key_errors_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("duplicate");
    // RETURNING makes the INSERT a statement with a result, so the same text suits the two select
    // functions as well as exec.
    const QString unique = QStringLiteral("INSERT INTO probe (name) VALUES ('a') RETURNING id");
    const QString primary = QStringLiteral("INSERT INTO probe (id, name) VALUES (1, 'c') RETURNING id");
    // Three operations times two statements give six data rows. Only a clash on the UNIQUE name is
    // expected as a duplicate key; the taken primary key is not.
    for (const char *operation : {"select", "select_one_field", "exec"}) {
        QTest::addRow("%s unique", operation) << operation << unique << true;
        QTest::addRow("%s primary key", operation) << operation << primary << false;
    }
}

void TestDatabase::duplicate_key_errors()
{
    QFETCH(QString, operation);
    QFETCH(QString, sql);
    QFETCH(bool, duplicate);
    // 2067 is SQLite's extended code for a UNIQUE violation and 1555 the one for a primary key.
    // The statement is escaped because its parentheses would otherwise act as regular expression
    // groups. Both arguments are filled in by one arg call, so text from the first is not searched
    // for place markers.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^SQL Error Code %1: .*constraint failed.* - Statement: %2$")
                                                .arg(duplicate ? "2067" : "1555", QRegularExpression::escape(sql))));
    const auto run = [&] {
        if (operation == QLatin1String("select"))
            KovraDatabase::select(sql);
        else if (operation == QLatin1String("select_one_field"))
            KovraDatabase::select_one_field(sql);
        else
            KovraDatabase::exec(sql);
    };
    try {
        run();
        QFAIL("no exception");
    } catch (const KovraDuplicateKeyException &) {
        // Reaching this handler with the primary key statement fails the test: that clash has to
        // arrive as KovraDatabaseException with the German text compared below.
        QVERIFY(duplicate);
    } catch (const KovraDatabaseException &error) {
        QVERIFY(!duplicate);
        QCOMPARE(error.message, QStringLiteral("Dieser Eintrag ist bereits vorhanden."));
    }
    // The failed INSERT must leave the two starting rows as they were.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM probe")).toInt(), 2);
}

void TestDatabase::syntax_error_is_logged_and_raised()
{
    // A failing statement has to do both: write the code and the full statement to the log, and
    // throw.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^SQL Error Code 1: .* - Statement: SELEC id$")));
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, KovraDatabase::exec(QStringLiteral("SELEC id")));
}

void TestDatabase::insert_entity_lets_the_database_assign_the_id()
{
    // The id 1 given here is already taken. The insert succeeds only because the field is ignored
    // and SQLite assigns the highest id plus one, 2 + 1 = 3.
    const qint64 id = KovraDatabase::insert_entity(probe::Table::table_name,
                                                   probe::Entity{.id = 1, .name = QStringLiteral("c")});
    QCOMPARE(id, 3);
    const auto stored = KovraDatabase::fetch_entity<probe::Table>(id);
    QCOMPARE(stored->name.toString(), QStringLiteral("c"));
    // The note was never set in the record, and an unset field is stored as NULL.
    QCOMPARE(scalar(QStringLiteral("SELECT note IS NULL FROM probe WHERE id = 3")).toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(KovraDuplicateKeyException,
                             KovraDatabase::insert_entity(probe::Table::table_name, probe::Entity{.name = "c"}));
}

void TestDatabase::update_entity()
{
    // Has to be announced before the call that logs it, since ignoreMessage only applies to later
    // messages.
    QTest::ignoreMessage(QtInfoMsg, "rows affected: 1");
    QCOMPARE(KovraDatabase::update_entity(probe::Table::table_name,
                                          probe::Entity{.id = 2, .name = QStringLiteral("B"), .note = QStringLiteral("n")}),
             1);
    QCOMPARE(KovraDatabase::fetch_entity<probe::Table>(2)->values(),
             (QVariantList{2, QStringLiteral("B"), QStringLiteral("n")}));

    // An unknown id is no exception: the call warns with table and id and returns 0, so the caller
    // has to look at the count.
    QTest::ignoreMessage(QtWarningMsg, "affected rows war nicht 1 bei update_entity (Tabelle: probe, ID: 42)");
    QCOMPARE(KovraDatabase::update_entity(probe::Table::table_name, probe::Entity{.id = 42, .name = "z"}), 0);
}

void TestDatabase::update_entity_refusals()
{
    // Null, zero and empty text all count as an empty id. They must be refused before an UPDATE is
    // run, unlike 42 above, which is a usable id without a row.
    for (const QVariant &id : {QVariant(), QVariant(0), QVariant(QStringLiteral(""))}) {
        try {
            KovraDatabase::update_entity(probe::Table::table_name, probe::Entity{.id = id, .name = "z"});
            QFAIL("no exception");
        } catch (const KovraLogicException &error) {
            QCOMPARE(error.message, QStringLiteral("update_entity mit leerer id aufgerufen"));
        }
    }
    try {
        KovraDatabase::update_entity(probe::Table::table_name, probe::NoId{.name = "z"});
        QFAIL("no exception");
    } catch (const KovraLogicException &error) {
        QCOMPARE(error.message, QStringLiteral("update_entity nur möglich für Tabellen mit \"id\""));
    }
    // Each refused record carried the name z, so a single match would mean that one of them was
    // written after all.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM probe WHERE name = 'z'")).toInt(), 0);
}

void TestDatabase::slow_statement_is_logged()
{
    // Qt hands out the connection's sqlite3 pointer inside a QVariant. data() points to that
    // stored pointer, hence the extra dereference. The function registered next exists only on
    // this connection and goes away when cleanup closes it.
    const QVariant handle = QSqlDatabase::database().driver()->handle();
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.data());
    QCOMPARE(sqlite3_create_function(db, "sleep_ms", 1, SQLITE_UTF8, nullptr, sleep_ms, nullptr, nullptr), SQLITE_OK);

    // The filler makes the statement longer than the 255 characters that are logged: 23 characters
    // up to the opening quote, 300 x and the closing quote are 324. The log therefore shows the
    // first 23 characters and 232 x, and the $ in the pattern proves that nothing follows.
    const QString slow = QStringLiteral("SELECT sleep_ms(150), '%1'").arg(QString(300, QLatin1Char('x')));
    const QString logged = QRegularExpression::escape(slow.left(255));
    // One announcement for each of the three calls below, as each is used up by one message. The
    // pattern accepts times from 0.15 to just under 0.2 seconds, so a heavily loaded machine can
    // miss it.
    for (int run = 0; run < 3; ++run) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
                                               QStringLiteral("^SQL statement took 0\\.1[5-9]\\d* seconds to execute: %1$").arg(logged)));
    }
    KovraDatabase::select(slow);
    KovraDatabase::select_one_field(slow);
    KovraDatabase::exec(slow);
    // From here on such a warning fails the test, which shows that a statement of about 1 ms stays
    // below the logging threshold.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("SQL statement took")));
    KovraDatabase::select(QStringLiteral("SELECT sleep_ms(1)"));
}

void TestDatabase::enum_parameter_is_bound_as_its_value()
{
    // The enum is bound as its number. The note column has TEXT affinity, so SQLite stores that
    // number as the text 101.
    KovraDatabase::exec(QStringLiteral("UPDATE probe SET note = :note WHERE id = 1"),
                        {{QStringLiteral(":note"), QVariant::fromValue(Kovra::Rennkategorie::PistenbuchDe)}});
    QCOMPARE(scalar(QStringLiteral("SELECT note FROM probe WHERE id = 1")).toString(), QStringLiteral("101"));
}

void TestDatabase::checkpoint_reports_success()
{
    QTest::ignoreMessage(QtInfoMsg, "Führe SQLite Checkpoint aus");
    // The frame counts depend on what was written before, so the pattern only asks for digits.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Checkpoint successful. WAL frames: \\d+, Frames checkpointed: \\d+$")));
    KovraDatabase::checkpoint();
    QTest::ignoreMessage(QtInfoMsg, "Optimiere SQLite Datenbank");
    KovraDatabase::optimize();
}

// A commit that takes the log past 500 pages (but not past 900, where it would fold back itself)
// leaves the log to the checkpointer: once that has folded it back, the next write starts the
// log anew, and the log's header counts one more checkpoint.
void TestDatabase::a_long_log_is_folded_back_after_its_commit()
{
    // SQLite puts the log beside the database file and names it by adding -wal.
    const QString log = m_dir->filePath(QStringLiteral("probe.db-wal"));
    // Bytes 12 to 15 of the log's header: its checkpoint sequence number, big-endian.
    const auto sequence_after_a_write = [&log] {
        // The write matters as much as the reading: SQLite restarts the log with a new header only
        // when something is written after a complete checkpoint. If the file cannot be opened the
        // result is 0, which never counts as an increase.
        KovraDatabase::exec(QStringLiteral("UPDATE probe SET note = random() WHERE id = 1"));
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? qFromBigEndian<quint32>(file.read(16).constData() + 12) : 0;
    };
    KovraDatabase::exec(QStringLiteral("CREATE TABLE ballast (b BLOB)"));
    // With pages of 4096 bytes only one blob of 3000 fits on a page, so 600 rows take about 600
    // pages. That lies between the two limits of 500 and 900. As a single statement it is also a
    // single commit.
    KovraDatabase::exec(QStringLiteral("INSERT INTO ballast WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                       "WHERE i < 600) SELECT randomblob(3000) FROM n"));
    const quint32 before = sequence_after_a_write();
    QVERIFY(QFileInfo(log).size() > 600 * 4096);
    // The macro evaluates its expression again until it holds or time runs out, so each attempt
    // writes once more. Waiting without writing would not help, because the header would stay
    // unchanged.
    QTRY_VERIFY(sequence_after_a_write() > before);
}

void TestDatabase::read_connection_reads_beside_the_default_one()
{
    // Filled in the thread and checked outside it, since a failing QVERIFY would merely return
    // from the lambda.
    QVariant name;
    bool write_refused = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // While this object lives, the KovraDatabase calls in this thread run on its connection.
        // It must be destroyed in the same thread, here at the end of the lambda.
        const KovraReadConnection lesen(m_dir->filePath(QStringLiteral("probe.db")));
        name = KovraDatabase::select_one_field(QStringLiteral("SELECT name FROM probe WHERE id = 2"));
        try {
            // RETURNING makes the DELETE look like a query, so the refusal has to come from the
            // connection being read-only and not from the form of the statement.
            KovraDatabase::select(QStringLiteral("DELETE FROM probe RETURNING id"));
        } catch (const KovraDatabaseException &) {
            write_refused = true;
        }
    }));
    thread->start();
    QVERIFY(thread->wait(10000));
    QCOMPARE(name, QVariant(QStringLiteral("b")));
    QVERIFY(write_refused);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM probe")).toInt(), 2);
    // The thread's connection must be deregistered with its object; only the default one may
    // remain.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{QLatin1String(QSqlDatabase::defaultConnection)});
    // A missing file has to be an error. SQLite could otherwise create an empty database under
    // that name.
    QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, KovraReadConnection(m_dir->filePath(QStringLiteral("fehlt.db"))));
}

void TestDatabase::a_thread_without_its_own_connection_is_refused()
{
    QStringList refusals;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Four entry points are tried one after the other, each in its own try block, so that one
        // refusal does not keep the others from running.
        for (const auto &statement : std::initializer_list<std::function<void()>>{
                 [] { KovraDatabase::exec(QStringLiteral("DELETE FROM probe")); },
                 [] { KovraDatabase::select_one_field(QStringLiteral("SELECT count(*) FROM probe")); },
                 [] { KovraDatabase::select(QStringLiteral("SELECT name FROM probe")); },
                 [] { KovraDatabase::exec_positional(QStringLiteral("DELETE FROM probe WHERE id = ?"), {1}); }}) {
            try {
                statement();
            } catch (const KovraLogicException &error) {
                refusals << error.message;
            }
        }
    }));
    // Set before the start because the name appears in the expected message.
    thread->setObjectName(QStringLiteral("Auswertung"));
    thread->start();
    QVERIFY(thread->wait(10000));
    // Four equal messages mean that none of the calls got through; a missing refusal would shorten
    // the list.
    QCOMPARE(refusals, QStringList(4, QStringLiteral("Datenbankzugriff im Thread \"Auswertung\" ohne eigene Verbindung: "
                                                     "nur der Thread, der die Datenbank geöffnet hat, darf sie benutzen.")));
    // Two of the statements were DELETEs, so the full count confirms that they were stopped before
    // reaching the table.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM probe")).toInt(), 2);
}

void TestDatabase::kept_statements_run_again_and_close_with_their_connection()
{
    const QString insert = QStringLiteral("INSERT INTO probe (name) VALUES (?) RETURNING name");
    QVariantList runs;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        const KovraWriteConnection schreiben(m_dir->filePath(QStringLiteral("probe.db")));
        // The same text runs three times with different values. The third run hits the UNIQUE name
        // c and must throw without harming the connection, which is used again afterwards.
        for (const QString &name : {QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("c")}) {
            try {
                // The explicit QVariant adds the returned row as one element. Without it, the list
                // operator would append the row's values one by one.
                runs << QVariant(KovraDatabase::run_kept(insert, {name}));
            } catch (const KovraDuplicateKeyException &) {
                runs << QStringLiteral("doppelt");
            }
        }
        // Two starting rows plus c and d make 4, with d as the greatest name. The failed third run
        // adds nothing.
        runs << QVariant(KovraDatabase::run_kept(QStringLiteral("SELECT count(*), max(name) FROM probe")));
    }));
    thread->start();
    QVERIFY(thread->wait(10000));
    QCOMPARE(runs, (QVariantList{QVariantList{QStringLiteral("c")}, QVariantList{QStringLiteral("d")},
                                 QStringLiteral("doppelt"), QVariantList{4, QStringLiteral("d")}}));
    // Only a file no other connection holds leaves the write-ahead log: no kept statement outlived its connection.
    QCOMPARE(scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).toString(), QStringLiteral("delete"));
}

void TestDatabase::both_connections_sort_names_in_german_order()
{
    KovraDatabase::exec(QStringLiteral("CREATE TABLE namen (name TEXT)"));
    KovraDatabase::exec(QStringLiteral("INSERT INTO namen VALUES ('Strauss'), ('Schmid'), ('Straße'), ('abt'), "
                                       "('Schäfer'), ('Äbi'), (NULL), (12)"));
    // NULL is replaced by a dash only in the output; sorting still sees the NULL.
    const QString sql = QStringLiteral("SELECT IFNULL(name, '-') FROM namen ORDER BY name COLLATE deutsch");
    // DIN 5007-1: umlauts as their vowel, ß as ss, case ignored; NULL and numbers before texts.
    const QVariantList german{"-", 12, "Äbi", "abt", "Schäfer", "Schmid", "Straße", "Strauss"};
    // Äbi counts as abi and precedes abt, since i comes before t. Schäfer counts as schafer and
    // precedes Schmid. Straße counts as strasse and precedes Strauss, since s comes before u.
    QCOMPARE(KovraDatabase::select(sql).value_or(QVariantList()), german);
    QVariantList read;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // SQLite knows a collation only on the connection it was registered on, so the read
        // connection needs deutsch as well; without it the query would fail.
        const KovraReadConnection lesen(m_dir->filePath(QStringLiteral("probe.db")));
        read = KovraDatabase::select(sql).value_or(QVariantList());
    }));
    thread->start();
    QVERIFY(thread->wait(10000));
    QCOMPARE(read, german);
}

void TestDatabase::short_names()
{
    // The two tables hold just the columns needed here. The expected values show which column
    // supplies the short name: bezeichnung_kurz for one, disziplin for the other.
    KovraDatabase::exec(QStringLiteral("CREATE TABLE veranstaltungen (id INTEGER PRIMARY KEY, bezeichnung_kurz TEXT)"));
    KovraDatabase::exec(QStringLiteral("CREATE TABLE wettkaempfe (id INTEGER PRIMARY KEY, disziplin TEXT)"));
    KovraDatabase::exec(QStringLiteral("INSERT INTO veranstaltungen VALUES (1, 'VM 2026')"));
    KovraDatabase::exec(QStringLiteral("INSERT INTO wettkaempfe VALUES (5, 'RS')"));
    QCOMPARE(KovraDatabase::get_veranstaltung_short_name(1).toString(), QStringLiteral("VM 2026"));
    QCOMPARE(KovraDatabase::get_wettkampf_short_name(5).toString(), QStringLiteral("RS"));
    // An unknown id gives an invalid QVariant, not an empty text.
    QVERIFY(!KovraDatabase::get_veranstaltung_short_name(2).isValid());
    QVERIFY(!KovraDatabase::get_wettkampf_short_name(6).isValid());
}

void TestDatabase::time_from_splitseconds_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("expected");
    // The first three rows hold no value in different forms and give an empty text. Zero is a real
    // time and is written out in the rows after them.
    QTest::newRow("nothing") << QVariant() << "decimilli" << "short" << "";
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "centi" << "long" << "";
    QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>()) << "centi" << "medium" << "";
    QTest::newRow("zero short") << QVariant(0) << "decimilli" << "short" << "0,00";
    QTest::newRow("zero medium") << QVariant(0) << "milli" << "medium" << "0:00,00";
    QTest::newRow("zero long") << QVariant("0") << "centi" << "long" << "00:00:00,00";
    // Zero is formatted without the scale being checked. The same scale with 5 throws, as the
    // error test shows.
    QTest::newRow("zero unknown scale") << QVariant(0) << "hours" << "short" << "0,00";
    // 1234567 / 10000 = 123.4567 seconds, that is 2 minutes and 3.45 seconds after cutting off the
    // rest. Short and medium differ only below one minute, where short drops the minutes: 5,12
    // against 0:05,12.
    QTest::newRow("decimilli short") << QVariant(1234567) << "decimilli" << "short" << "2:03,45";
    QTest::newRow("decimilli medium") << QVariant(1234567) << "decimilli" << "medium" << "2:03,45";
    QTest::newRow("decimilli long") << QVariant(1234567) << "decimilli" << "long" << "00:02:03,45";
    QTest::newRow("centi short") << QVariant(512) << "centi" << "short" << "5,12";
    QTest::newRow("centi medium") << QVariant(512) << "centi" << "medium" << "0:05,12";
    QTest::newRow("centi long") << QVariant(512) << "centi" << "long" << "00:00:05,12";
    QTest::newRow("negative text") << QVariant("-512") << "centi" << "short" << "-5,12";
    // -1.239 seconds becomes -1,23: digits are cut off towards zero, neither rounded nor moved to
    // the next lower value.
    QTest::newRow("negative truncated") << QVariant(-1239) << "milli" << "short" << "-1,23";
    QTest::newRow("milli truncated") << QVariant(59999) << "milli" << "short" << "59,99";
    QTest::newRow("below a hundredth") << QVariant(50) << "decimilli" << "short" << "0,00";
    QTest::newRow("59,99 long") << QVariant(5999) << "centi" << "long" << "00:00:59,99";
    QTest::newRow("one minute short") << QVariant(6000) << "centi" << "short" << "1:00,00";
    QTest::newRow("stored table time") << QVariant(123456) << "centi" << "medium" << "20:34,56";
    // 600000 / 100 = 6000 seconds = 100 minutes. The minutes are not carried into the hours, which
    // stay at 00 while the minutes grow to three digits.
    QTest::newRow("100 minutes long") << QVariant(600000) << "centi" << "long" << "00:100:00,00";
    // 726500 seconds are 12108 minutes and 20 seconds. The input exceeds the range of a 32-bit
    // int, so it has to be passed and calculated with 64 bits.
    QTest::newRow("no hours") << QVariant(qint64(7265000000)) << "decimilli" << "short" << "12108:20,00";
}

void TestDatabase::time_from_splitseconds()
{
    QFETCH(QVariant, value);
    QFETCH(QString, scale);
    QFETCH(QString, length);
    QFETCH(QString, expected);
    QCOMPARE(KovraDatabase::time_from_splitseconds(value, scale, length), expected);
}

void TestDatabase::time_from_splitseconds_errors()
{
    // Without further arguments the value is read as decimilli; read as centi, the same number
    // would give 205:45,67.
    QCOMPARE(KovraDatabase::time_from_splitseconds(1234567), QStringLiteral("2:03,45"));
    try {
        KovraDatabase::time_from_splitseconds(5, QStringLiteral("hours"));
        QFAIL("no exception");
    } catch (const KovraApplicationError &error) {
        QCOMPARE(error.message, QStringLiteral("unbekannter Wert für \"scale\": hours"));
    }
    // Text is accepted when it is a whole number, like -512 above. A decimal comma makes it
    // unreadable and raises an exception instead of yielding an empty time.
    QVERIFY_THROWS_EXCEPTION(KovraRuntimeException, KovraDatabase::time_from_splitseconds(QStringLiteral("1,5")));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
KOVRA_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
