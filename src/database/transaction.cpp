#include "database/transaction.h"

#include "database/database.h"

#include <QAbstractEventDispatcher>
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

void KovraTransaction::assert_none_open(const char *what)
{
    if (!in_transaction())
        return;
    qCritical().noquote() << QStringLiteral("%1 läuft, während eine Datenbank-Transaktion offen ist: was dabei "
                                            "ankommt, ginge mit einem Rollback verloren.")
                                 .arg(QString::fromUtf8(what));
    Q_ASSERT_X(false, what, "a modal box, dialog or event loop runs while a KovraTransaction is open");
}

KovraTransaction::KovraTransaction(Writes writes)
{
    if (in_transaction()) {
        // Unique among the guards alive at once, since each has its own address.
        m_savepoint = QStringLiteral("kovra_%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
        KovraDatabase::exec(QStringLiteral("SAVEPOINT %1").arg(m_savepoint));
    } else {
        // A read connection cannot take the write lock; its transactions only read.
        sqlite3 *connection = KovraDatabase::sqlite_handle();
        const bool immediate = writes == Writes::Database && connection && sqlite3_db_readonly(connection, "main") == 0;
        // Nothing is written into a file that is no longer the database's.
        if (immediate)
            KovraDatabase::check_file_in_place();
        KovraDatabase::run_kept(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        watch_event_loop();
    }
}

void KovraTransaction::watch_event_loop()
{
    // The dispatcher reports every turn of the thread's event loop, a modal box's included.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    // Once per transaction is enough to find the fault.
    const auto report = [this] {
        end_watch();
        assert_none_open("Eine Ereignisschleife");
    };
    m_about_to_block = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, report);
    m_awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, report);
}

void KovraTransaction::end_watch()
{
    QObject::disconnect(m_about_to_block);
    QObject::disconnect(m_awake);
}

KovraTransaction::~KovraTransaction()
{
    if (m_open)
        rollback();
    end_watch();
}

void KovraTransaction::commit()
{
    if (!m_open)
        throw KovraLogicException(QStringLiteral("Die Transaktion ist bereits abgeschlossen."));
    try {
        if (is_nested())
            KovraDatabase::exec(QStringLiteral("RELEASE SAVEPOINT %1").arg(m_savepoint));
        else
            KovraDatabase::run_kept(QStringLiteral("COMMIT"));
    } catch (...) {
        rollback();
        throw;
    }
    m_open = false;
    end_watch();
}

void KovraTransaction::rollback() noexcept
{
    m_open = false;
    end_watch();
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
