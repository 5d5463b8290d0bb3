#pragma once
// A transaction on the calling thread's connection (KovraDatabase::connection) that is rolled
// back unless `commit()` is reached, so an exception (or an early return) never leaves half of a
// change stored.
// Opened inside another transaction it becomes a savepoint: an import can wrap operations
// that bring their own guard, and only the outermost commit makes the change durable.
//
// The outermost guard takes the database's write lock at once (BEGIN IMMEDIATE), waiting for it
// as long as its connection waits for a lock. A transaction that read first would have to
// upgrade to writing at its first write, and SQLite refuses that upgrade at once, without waiting,
// whenever another connection committed since the read. A guard that writes only the
// connection's TEMP tables (an import's staging) takes no lock of the database.
//
// No modal box, dialog or nested event loop may run while a transaction is open: what arrives
// meanwhile (a device finish) would join it and vanish with its rollback. Show the box after
// the commit or the rollback. The outermost guard watches its thread's event loop: a debug
// build asserts when the loop runs, any build logs it.
//
//   KovraTransaction transaction;
//   KovraDatabase::exec(...);
//   KovraDatabase::exec(...);
//   transaction.commit();

#include <QMetaObject>
#include <QString>

class KovraTransaction
{
public:
    enum class Writes { Database, TempOnly };

    // Throws KovraDatabaseException when the transaction or savepoint cannot be opened (the
    // write lock not taken within the connection's wait counts as busy).
    explicit KovraTransaction(Writes writes = Writes::Database);
    ~KovraTransaction();
    KovraTransaction(const KovraTransaction &) = delete;
    KovraTransaction &operator=(const KovraTransaction &) = delete;

    // Makes the change part of the enclosing transaction, or durable when there is none.
    // Throws KovraDatabaseException when the database refuses the commit; the change is then
    // rolled back.
    void commit();

    // True when this guard is a savepoint inside a transaction opened elsewhere.
    bool is_nested() const { return !m_savepoint.isEmpty(); }

    // True while a transaction is open on the calling thread's connection.
    static bool in_transaction();

    // The rule above, for code about to run `what` (a box, a dialog, an event loop): asserts in
    // a debug build and logs in any build while a transaction is open.
    static void assert_none_open(const char *what);

private:
    void rollback() noexcept;
    void watch_event_loop();
    void end_watch();

    QString m_savepoint;
    bool m_open = true;
    // The outermost guard's watch of the event loop: it must neither wait nor wake.
    QMetaObject::Connection m_about_to_block;
    QMetaObject::Connection m_awake;
};
