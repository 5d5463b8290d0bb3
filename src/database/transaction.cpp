#include "database/transaction.h"

#include "database/database.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

bool KovraTransaction::in_transaction()
{
    sqlite3 *connection = KovraDatabase::sqlite_handle();
    return connection && !sqlite3_get_autocommit(connection);
}

KovraTransaction::KovraTransaction()
{
    if (in_transaction()) {
        // Unique among the guards alive at once, since each has its own address.
        m_savepoint = QStringLiteral("kovra_%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        KovraDatabase::exec(QStringLiteral("SAVEPOINT %1").arg(m_savepoint));
    } else {
        KovraDatabase::exec(QStringLiteral("BEGIN"));
    }
}

KovraTransaction::~KovraTransaction()
{
    if (m_open)
        rollback();
}

void KovraTransaction::commit()
{
    if (!m_open)
        throw KovraLogicException(QStringLiteral("Die Transaktion ist bereits abgeschlossen."));
    try {
        KovraDatabase::exec(is_nested() ? QStringLiteral("RELEASE SAVEPOINT %1").arg(m_savepoint)
                                        : QStringLiteral("COMMIT"));
    } catch (...) {
        rollback();
        throw;
    }
    m_open = false;
}

void KovraTransaction::rollback() noexcept
{
    m_open = false;
    // A failed statement can make SQLite end the transaction by itself; then nothing is left.
    if (!in_transaction())
        return;
    QSqlQuery query(KovraDatabase::connection());
    const bool ok = is_nested()
        ? query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(m_savepoint))
              && query.exec(QStringLiteral("RELEASE SAVEPOINT %1").arg(m_savepoint))
        : query.exec(QStringLiteral("ROLLBACK"));
    if (!ok)
        qWarning().noquote() << QStringLiteral("Rollback failed: %1").arg(query.lastError().text());
}
