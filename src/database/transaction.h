#pragma once
// A transaction on the calling thread's connection (KovraDatabase::connection) that is rolled
// back unless `commit()` is reached, so an exception (or an early return) never leaves half of a
// change stored.
// Opened inside another transaction it becomes a savepoint: an import can wrap operations
// that bring their own guard, and only the outermost commit makes the change durable.
//
//   KovraTransaction transaction;
//   KovraDatabase::exec(...);
//   KovraDatabase::exec(...);
//   transaction.commit();

#include <QString>

class KovraTransaction
{
public:
    // Throws KovraDatabaseException when the transaction or savepoint cannot be opened.
    KovraTransaction();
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

private:
    void rollback() noexcept;

    QString m_savepoint;
    bool m_open = true;
};
