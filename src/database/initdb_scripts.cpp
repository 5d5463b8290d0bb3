// Single statements, SQL scripts and the schema migrations of the schema manager.

#include "database/initdb.h"

#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/initdb_sqlite.h"

#include <QFile>

#include <sqlite3.h>

namespace {

QString read_utf8_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KovraDatabaseException(
            tr("Die SQL-Datei %1 konnte nicht gelesen werden: %2").arg(path, file_error_text(file)));
    return QString::fromUtf8(file.readAll());
}

} // namespace

// An empty result comes back as nullopt, so an INSERT without RETURNING gives nullopt on success;
// a failure is logged with the full SQL and thrown on.
std::optional<QList<QVariantList>> InitKovraDatabase::execute(const QString &sql, const QVariantMap &params)
{
    qInfo().noquote() << QStringLiteral("execute with sql \"%1\" and %2 params").arg(sql.left(120)).arg(params.size());
    QList<QVariantList> rows;
    try {
        rows = run(sql, params);
    } catch (const KovraDatabaseException &error) {
        qCritical().noquote() << error.message + QStringLiteral(" when executing ") + sql;
        throw;
    }
    // Compares the first six characters as written: "insert" in lower case or a leading blank only
    // loses the log line, the result stays the same.
    static const QStringList changing = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
    if (changing.contains(sql.left(6)))
        qInfo().noquote() << QStringLiteral("rows affected: %1").arg(sqlite3_changes64(connection));
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

// Opens no transaction of its own: unless the script does, statements before a failing one stay
// committed, unlike in execute_file().
void InitKovraDatabase::execute_script(const QString &sql)
{
    qInfo() << "execute_script";
    if (sql.trimmed().isEmpty())
        return;
    connect();
    sqlite_exec_script(connection, sql);
    run(QStringLiteral("PRAGMA optimize=0x10002"));
    disconnect();
}

// Fails in two ways: an unreadable file throws, before any connection is opened, while a database
// error inside the try block is logged and returned as false. Callers must handle both.
bool InitKovraDatabase::execute_file(const QString &path)
{
    const QString script = read_utf8_file(path);
    qInfo().noquote() << "executing SQL script from " + path;
    connect();
    bool ok = true;
    try {
        // Foreign keys can only be switched outside a transaction: off while the script
        // rebuilds tables, and the check before the commit still refuses dangling references.
        run(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // The script runs inside this transaction, so it must not contain its own BEGIN or COMMIT:
        // SQLite refuses a nested BEGIN, and an early COMMIT would put the changes beyond the
        // rollback.
        run(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION"));
        sqlite_exec_script(connection, script);
        // Gives one row per dangling reference, with the table's name in the first column; no rows
        // means the commit may go ahead.
        const QList<QVariantList> violations = run(QStringLiteral("PRAGMA foreign_key_check"));
        if (!violations.isEmpty())
            throw KovraDatabaseException(
                tr("Fremdschlüssel verletzt in Tabelle %1").arg(violations.first().first().toString()));
        run(QStringLiteral("COMMIT"));
        run(QStringLiteral("PRAGMA foreign_keys=ON"));
        checkpoint();
        run(QStringLiteral("PRAGMA optimize=0x10002"));
        qInfo().noquote() << "executing SQL script from " + path + " completed";
    } catch (const KovraDatabaseException &error) {
        // Autocommit is off only while a transaction is open. An error before BEGIN, or one after
        // which SQLite has already rolled back, leaves nothing to undo.
        if (!sqlite3_get_autocommit(connection))
            sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        qCritical().noquote() << "Error executing " + path + ": " + error.message;
        qCritical() << "All statements from the above script were rolled back";
        ok = false;
    }
    disconnect();
    return ok;
}

// Returns the names of the migrations run, in order; an up-to-date database gives an empty list.
QStringList InitKovraDatabase::migrate(const QString &sql_folder)
{
    connect();
    const bool has_version_table =
        !run(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'schema_version'")).isEmpty();
    disconnect();
    const QString init_script = sql_folder + QStringLiteral("/init_schema_version.sql");
    if (!has_version_table && !execute_file(init_script))
        throw KovraDatabaseException(tr("Das SQL-Skript %1 ist fehlgeschlagen.").arg(init_script));

    connect();
    const QList<QVariantList> newest =
        run(QStringLiteral("SELECT version FROM schema_version ORDER BY version DESC LIMIT 1"));
    disconnect();
    // An empty version table gives an empty string, which sorts before every non-empty name, so
    // all migrations run.
    const QString current = newest.isEmpty() ? QString() : newest.first().first().toString();

    QStringList done;
    if (current == CURRENT_SCHEMA_VERSION)
        return done;
    qInfo() << "Die Datenbank ist nicht auf dem aktuellen Stand, führe Schema-Migration(en) aus";
    for (const QString &name : MIGRATIONS) {
        // Compares as text, not as numbers: "10" <= "9" is true and would be skipped. Names must
        // therefore sort as text in the order they are to run.
        if (name <= current)
            continue;
        qInfo().noquote() << "Führe Migration " + name + " aus";
        const QString script = sql_folder + QLatin1Char('/') + name + QStringLiteral(".sql");
        // A later version must never be stamped over a failed one.
        bool ok = false;
        try {
            ok = execute_file(script);
        } catch (const KovraDatabaseException &error) {
            qCritical().noquote() << error.message;
            throw;
        }
        // Each script commits on its own, so the migrations before the failed one stay in place.
        if (!ok)
            throw KovraDatabaseException(
                tr("Die Schema-Migration %1 ist fehlgeschlagen; die Datenbank bleibt auf dem Stand davor.").arg(name));
        done.append(name);
    }
    qInfo() << "Schema-Migration beendet";
    return done;
}
