#pragma once
// A thin RAII layer over libsqlite3: the schema manager's private connection and what the
// access layer runs directly on the SQLite connection behind Qt's.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

// Raises the connection's last error: KovraDuplicateKeyException for a unique or primary-key
// violation, KovraDatabaseException otherwise. The message is the German text for SQLite's code;
// SQLite's own text stays in sqlite3_errmsg for the log.
[[noreturn]] void raise_sqlite_error(sqlite3 *db);

class SqliteStatement
{
public:
    // Prepares the first statement of `sql`.
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Binds by name; keys may be given with or without the leading ':'.
    void bind(const QVariantMap &params);
    void bind(int index, const QVariant &value);
    // The same without copying texts: `value` must live until the statement has run.
    void bind_lasting(int index, const QVariant &value);
    // Makes the statement ready to run again, its values unbound.
    void reset();
    // Steps once; true while a row is available.
    bool step();
    QVariantList row() const;
    // Runs to the end and returns all rows.
    QList<QVariantList> fetch_all();

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs one statement and returns its rows.
QList<QVariantList> sqlite_query(sqlite3 *db, const QString &sql, const QVariantMap &params = {});
// Runs a text of any number of statements in order; stops at the first failing one.
void sqlite_exec_script(sqlite3 *db, const QString &sql);
// Runs "PRAGMA wal_checkpoint(TRUNCATE)", so the main file holds every committed change, and logs
// the outcome; never raises.
void sqlite_checkpoint(sqlite3 *db);
