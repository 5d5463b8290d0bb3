/*
 * Checks when KovraTransaction stores, rolls back, nests and locks, with the small table `probe`
 * as evidence. A fresh database is made before each test and dropped afterwards. rows() and add()
 * use the default connection, the one the guard works on, while OtherConnection opens the same
 * file a second time to show what the guard keeps out. Most tests put the guard in a block of its
 * own, so that its destructor has run before the result is checked.
 */
#include "database/database.h"
#include "database/transaction.h"
#include "support/testdb.h"
#include "support/testmain.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <stdexcept>

namespace {
// Counts on the connection that holds the transaction, so rows not yet committed are included.
int rows()
{
    return KovraDatabase::select_one_field(QStringLiteral("SELECT count(*) FROM probe")).toInt();
}
void add(int value)
{
    KovraDatabase::exec(QStringLiteral("INSERT INTO probe (value) VALUES (:v)"), {{QStringLiteral(":v"), value}});
}
} // namespace

class TestTransaction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commit_stores_and_leaving_without_commit_rolls_back();
    void an_exception_rolls_back();
    void nested_guard_is_a_savepoint();
    void refused_commit_rolls_back_and_raises();
    void a_write_after_a_read_is_not_refused_by_another_connections_commit();
    void staging_in_temp_tables_leaves_the_database_to_other_connections();
    void an_event_loop_inside_a_transaction_is_reported();

private:
    std::unique_ptr<TestDb> m_db;
};

void TestTransaction::init()
{
    m_db = std::make_unique<TestDb>();
    m_db->open_default_connection();
    // UNIQUE gives the tests a simple way to make a write fail: adding the same value twice.
    KovraDatabase::exec(QStringLiteral("CREATE TABLE probe (value INTEGER UNIQUE)"));
}

void TestTransaction::cleanup()
{
    m_db.reset();
}

void TestTransaction::commit_stores_and_leaving_without_commit_rolls_back()
{
    {
        KovraTransaction transaction;
        QVERIFY(!transaction.is_nested());
        QVERIFY(KovraTransaction::in_transaction());
        add(1);
        transaction.commit();
    }
    QVERIFY(!KovraTransaction::in_transaction());
    {
        KovraTransaction transaction;
        // The block ends without commit(), so the destructor rolls back. Value 2 disappears and
        // just the committed 1 is counted.
        add(2);
    }
    QVERIFY(!KovraTransaction::in_transaction());
    QCOMPARE(rows(), 1);
}

void TestTransaction::an_exception_rolls_back()
{
    try {
        KovraTransaction transaction;
        add(1);
        // The second 1 breaks the UNIQUE rule and throws. Leaving the try block destroys the
        // guard, which also takes back the first 1, so the table ends up empty.
        add(1);
        transaction.commit();
        QFAIL("the duplicate went in");
    } catch (const KovraDuplicateKeyException &) {
    }
    QVERIFY(!KovraTransaction::in_transaction());
    QCOMPARE(rows(), 0);
}

void TestTransaction::nested_guard_is_a_savepoint()
{
    {
        KovraTransaction outer;
        add(1);
        {
            KovraTransaction inner;
            QVERIFY(inner.is_nested());
            add(2);
        }
        // Leaving the inner guard without commit() undoes just value 2; value 1 of the outer
        // transaction is still there.
        QCOMPARE(rows(), 1);
        {
            KovraTransaction inner;
            add(3);
            inner.commit();
        }
        // Committing the inner guard ends its savepoint only. The outer transaction stays open
        // until its own commit, which stores 1 and 3.
        QVERIFY(KovraTransaction::in_transaction());
        outer.commit();
    }
    QCOMPARE(rows(), 2);
    {
        KovraTransaction outer;
        {
            KovraTransaction inner;
            add(4);
            // An inner commit is not final: the outer guard leaves without one, so value 4 is lost
            // and the count stays at 2.
            inner.commit();
        }
    }
    QCOMPARE(rows(), 2);
}

void TestTransaction::refused_commit_rolls_back_and_raises()
{
    KovraDatabase::exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    KovraDatabase::exec(QStringLiteral(
        "CREATE TABLE child (parent_id INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED)"));
    {
        KovraTransaction transaction;
        add(1);
        // There is no parent 7, but the deferred foreign key accepts the row for now and is
        // checked at the commit.
        KovraDatabase::exec(QStringLiteral("INSERT INTO child VALUES (7)"));
        QVERIFY_THROWS_EXCEPTION(KovraDatabaseException, transaction.commit());
    }
    // SQLite keeps the transaction open after such a refused commit, so the guard has to roll back
    // itself. The valid row added before goes as well.
    QVERIFY(!KovraTransaction::in_transaction());
    QCOMPARE(rows(), 0);
}

namespace {

// Another connection to the database file that does not wait for a lock.
struct OtherConnection
{
    explicit OtherConnection(const QString &path)
    {
        // No busy timeout is set, so SQLite reports a lock at once and the test does not hang.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherConnection() { sqlite3_close(db); }
    bool exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    sqlite3 *db = nullptr;
};

} // namespace

void TestTransaction::a_write_after_a_read_is_not_refused_by_another_connections_commit()
{
    OtherConnection other(m_db->path());
    KovraTransaction transaction;
    // The read comes first on purpose. A transaction that took its write lock only at the first
    // write would let the other connection commit in between, and its own write would then be
    // refused.
    QCOMPARE(rows(), 0);
    // Either this commit or the write below is refused: the transaction holds the lock already.
    QVERIFY(!other.exec("INSERT INTO probe (value) VALUES (7)"));
    add(1);
    transaction.commit();
    QCOMPARE(rows(), 1);
}

void TestTransaction::staging_in_temp_tables_leaves_the_database_to_other_connections()
{
    OtherConnection other(m_db->path());
    // Temporary tables live in a database private to the connection, not in the shared file.
    KovraDatabase::exec(QStringLiteral("CREATE TEMP TABLE staged (value INTEGER)"));
    {
        // TempOnly takes no write lock on the database file, so the other connection can store its
        // 7 while this transaction is open.
        KovraTransaction staging(KovraTransaction::Writes::TempOnly);
        KovraDatabase::exec(QStringLiteral("INSERT INTO temp.staged VALUES (1)"));
        QVERIFY(other.exec("INSERT INTO probe (value) VALUES (7)"));
        staging.commit();
    }
    QCOMPARE(rows(), 1);
    QCOMPARE(KovraDatabase::select_one_field(QStringLiteral("SELECT count(*) FROM temp.staged")).toInt(), 1);
}

void TestTransaction::an_event_loop_inside_a_transaction_is_reported()
{
#ifndef QT_NO_DEBUG
    // QT_NO_DEBUG is not defined in a debug build, where the report would end the program, so the
    // test can run only in a release build.
    QSKIP("A debug build asserts here.");
#endif
    // Outside a transaction the loop runs unreported.
    QTest::qWait(1);
    const QRegularExpression report(QStringLiteral("^Eine Ereignisschleife läuft, während eine Datenbank-Transaktion "
                                                   "offen ist"));
    {
        KovraTransaction transaction;
        QTest::ignoreMessage(QtCriticalMsg, report);
        // The timer gives the loop an event to wake up for; WaitForMoreEvents could otherwise
        // block.
        QTimer::singleShot(0, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        transaction.commit();
    }
    // The watch ends with the transaction, and a savepoint has none of its own.
    QTest::qWait(1);
    {
        KovraTransaction outer;
        {
            KovraTransaction inner;
            inner.commit();
        }
        outer.commit();
    }
    QTest::qWait(1);
}

KOVRA_TEST_MAIN(TestTransaction)
#include "tst_transaction.moc"
