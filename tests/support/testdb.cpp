/*
 * Gives a test two separate ways into one temporary database file: the schema manager's own
 * connection, used by query() and value(), and Qt's default connection, opened on request. Members
 * are destroyed in reverse order after the destructor has closed the default connection, so the
 * schema manager goes before its folder is removed.
 */
#include "support/testdb.h"

#include "database/database.h"
#include "database/timing_tables_guard.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

TestDb::TestDb(bool create, const QString &parent_folder)
    : m_dir(parent_folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/kovra-XXXXXX")
                                    : parent_folder + QStringLiteral("/kovra-XXXXXX"))
{
    m_schema = std::make_unique<InitKovraDatabase>(path());
    if (create)
        m_schema->create_tables();
}

TestDb::~TestDb()
{
    close_default_connection();
}

QString TestDb::folder() const
{
    return m_dir.path();
}

QString TestDb::path() const
{
    return m_dir.filePath(QStringLiteral("kovra.db"));
}

InitKovraDatabase &TestDb::schema()
{
    return *m_schema;
}

QList<QVariantList> TestDb::query(const QString &sql, const QVariantMap &params)
{
    m_schema->connect();
    // When execute returns no value the list is empty too, so a caller cannot tell that from a
    // result without rows.
    return m_schema->execute(sql, params).value_or(QList<QVariantList>());
}

QVariant TestDb::value(const QString &sql, const QVariantMap &params)
{
    const QList<QVariantList> rows = query(sql, params);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

QSqlDatabase TestDb::open_default_connection()
{
    // The program's own opening, so tests see the same settings (extended error codes among them).
    // It may write the timing tables: a test of the times store plays the writer's part.
    if (!m_default_open) {
        // Opening comes first, because the permission is granted on the SQLite handle of the open
        // connection.
        KovraDatabase::open_default_connection(path());
        TimingTablesGuard::allow(KovraDatabase::sqlite_handle());
        m_default_open = true;
    }
    return QSqlDatabase::database();
}

void TestDb::close_default_connection()
{
    if (!m_default_open)
        return;
    // The temporary handle is gone at the end of this statement, as removeDatabase needs. Callers
    // must likewise drop their copies and queries first.
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    m_default_open = false;
}
