/*
 * Opens a SQLite file read-only, lists its tables and, if `schema_version` is among them, reads
 * the highest version stored there. The caller gets plain values, as the connection is closed on
 * return. is_foreign() then judges that list alone.
 */
#include "database/initdb_probe.h"

#include "core/exceptions.h"
#include "database/initdb_sqlite.h"

#include <sqlite3.h>

#include <memory>

bool DatabaseFileContents::is_foreign(const QStringList &own_tables) const
{
    if (is_empty() || tables.contains(QStringLiteral("schema_version")))
        return false;
    for (const QString &table : own_tables)
        if (tables.contains(table))
            return false;
    return true;
}

DatabaseFileContents read_database_file_contents(const QString &path)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands out a handle even when opening fails, so it is owned before `rc` is
    // checked.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (rc != SQLITE_OK)
        throw KovraDatabaseException(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc)));
    DatabaseFileContents contents;
    for (const QVariantList &row :
         sqlite_query(db.get(), QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name")))
        contents.tables << row.value(0).toString();
    if (contents.tables.contains(QStringLiteral("schema_version"))) {
        const QList<QVariantList> newest =
            sqlite_query(db.get(), QStringLiteral("SELECT max(version) FROM schema_version"));
        // max() over an empty table still gives one row, holding NULL, so the null check decides.
        if (!newest.isEmpty() && !newest.first().value(0).isNull())
            contents.schema_version = newest.first().value(0).toString();
    }
    return contents;
}
