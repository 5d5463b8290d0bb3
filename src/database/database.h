#pragma once
// The access layer: every statement of the program's normal work runs through these static
// operations on the connection of the calling thread: the application's default connection in
// the GUI thread, the KovraThreadConnection of a worker. Placeholders are named (":name") and
// the parameter keys carry the colon. Failures carry a German text (core/error_text.h); the
// database's own text goes to the log.

#include "core/exceptions.h"

#include <QList>
#include <QMap>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;
class QSqlRecord;
class SqliteStatement;
struct sqlite3;

class KovraDatabase
{
public:
    // Row shapes of `select`. A row of one column is always its bare value.
    struct ReturnType
    {
        static inline const QString Dict = QStringLiteral("dict");
        static inline const QString List = QStringLiteral("list");
    };

    // Statements slower than this (milliseconds) are logged; the table models share the limit.
    static constexpr int slow_query_threshold = 100;
    static const QLoggingCategory &slow_query_logger();

    // The limits of the write-ahead log for every connection that writes: folded back into the
    // database every 500 pages and cut back to 2 MB afterwards, so it stays small all day long
    // (after a large import as well).
    static const QStringList journal_limits;

    // How long the default connection (the window's) waits for the lock a worker holds: a store
    // it cannot make now fails as busy, and the intake tries it again quietly, so the window
    // never stalls on a worker's transaction.
    static constexpr int window_busy_timeout_ms = 20;

    // Opens Qt's default connection on `db_file` (waiting up to 20 ms for a lock, foreign keys
    // on, WAL journal with its limits, folded back by the WalCheckpointer, SQLite's extended
    // result codes so that a violated UNIQUE constraint is told apart). The one opener of that connection for the program and its tests. Throws
    // KovraDatabaseException with the driver's text when it cannot be opened; a failing pragma
    // is only logged.
    static QSqlDatabase open_default_connection(const QString &db_file);

    // The rows of a reading statement: bare values, QVariantMaps ("dict") or QVariantLists.
    // Nothing when the query is not active after an execution without error.
    static std::optional<QVariantList> select(const QString &sql, const QVariantMap &params = {},
                                              const QString &return_as = ReturnType::List);
    // The rows of a reading statement as value lists in column order, with the column names
    // once (none without rows), for wide results read by name without a mapping per row.
    struct Table
    {
        QStringList columns;
        QList<QVariantList> rows;
        // The position of a column, -1 when the result has none of that name.
        int column(const QString &name) const { return int(columns.indexOf(name)); }
    };
    // Nothing when the query is not active after an execution without error.
    static std::optional<Table> select_table(const QString &sql, const QVariantMap &params = {});

    // The rows as catalogue records, made by column position. A column count that differs from
    // the record's field count throws KovraDatabaseException.
    template <class Entity>
    static std::optional<QList<Entity>> select(const QString &sql, const QVariantMap &params = {})
    {
        QList<Entity> rows;
        if (!run_select(sql, params, [&rows](const QSqlRecord &, QVariantList values) {
                rows.append(Entity::from_values(values));
            }))
            return std::nullopt;
        return rows;
    }

    // The first column of the first row; an invalid QVariant when there is no row or no result
    // set. A NULL arrives as Qt's null QString variant.
    static QVariant select_one_field(const QString &sql, const QVariantMap &params = {});

    // The number of rows the statement inserted, changed or deleted.
    static int exec(const QString &sql, const QVariantMap &params = {});
    // Prepares the statement once and runs it with each parameter set in turn; the rows changed in
    // all. Failures are logged and thrown as by exec; the slow-statement warning covers the whole call.
    static int exec_many(const QString &sql, const QList<QVariantMap> &param_sets);

    // Runs `sql` to its end with its "?" values bound in order and returns its first row (empty
    // when it gave none). On a thread's own write connection the statement is prepared once and
    // kept until that connection closes: for the few statements run again and again, such as
    // those of every device impulse. Failures are logged and thrown as by exec.
    static QVariantList run_kept(const QString &sql, const QVariantList &values = {});

    // The same with "?" placeholders bound in order, for statements with thousands of values: Qt's
    // SQLite driver makes each "?" a named placeholder, which SQLite prepares and binds in
    // quadratic time.
    static int exec_positional(const QString &sql, const QVariantList &values);

    // The connection of the calling thread: its KovraThreadConnection while one lives, else the
    // default connection.
    static QSqlDatabase connection();
    // True when the calling thread may run statements: it has a connection of its own, or it is the
    // thread of the default connection.
    static bool thread_has_connection();
    // A query for a read of the caller's own on that connection; refused as every statement is on
    // a thread without a connection of its own.
    static QSqlQuery read_query();
    // SQLite's handle of that connection; nothing while it is not open.
    static sqlite3 *sqlite_handle();
    // A mark of the database's contents: it changes with every change on that connection and with
    // every commit of another connection.
    static QString data_mark();
    // The rows inserted, changed or deleted on that connection since it was opened,
    // those of triggers included (an edit through a view changes rows only in its trigger).
    static qint64 total_changes();
    // Throws KovraDatabaseException (SQLITE_READONLY_DBMOVED, with a German text naming the file)
    // when the file that connection opened was deleted or replaced by another file at its path
    // since: what it wrote from then on would be lost with the program's end.
    static void check_file_in_place();
    // Frees the pages that connection keeps of its earlier reads. In WAL mode another
    // connection's next commit makes them stale anyway: the window's reads after a finish would
    // otherwise hold a few hundred KB of the race's pages between finishes.
    static void release_read_pages();

    // The record of catalogue class `Table` with that id, or nothing.
    template <class Table>
    static std::optional<typename Table::Entity> fetch_entity(const QVariant &id)
    {
        using Entity = typename Table::Entity;
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE id = :id")
                                .arg(Entity::field_names().join(QStringLiteral(", ")), Table::table_name);
        const auto rows = select<Entity>(sql, {{QStringLiteral(":id"), id}});
        if (!rows || rows->size() != 1)
            return std::nullopt;
        return rows->first();
    }

    // Inserts the record and returns the new id. Left out are `id` (the database assigns it), the
    // catalogue's generated columns and every field the record leaves unset (an invalid QVariant),
    // so the database fills in its defaults.
    template <class Entity>
    static qint64 insert_entity(const QString &table_name, const Entity &entity)
    {
        return insert_fields(table_name, Entity::field_names(), entity.values());
    }

    // Writes every field but `id` and the catalogue's generated columns into the row with the
    // record's id; returns the rows changed. Throws KovraLogicException for a record without an
    // id field or without an id value.
    template <class Entity>
    static int update_entity(const QString &table_name, const Entity &entity)
    {
        return update_fields(table_name, Entity::field_names(), entity.values());
    }

    // Whole numbers as one JSON array text: a list bound as a single value and walked in the
    // statement with json_each(:name), whatever its length.
    static QString json_list(const QList<int> &values);

    // Database upkeep; failures are logged, never raised.
    static void optimize();
    static void checkpoint();

    // A time in `scale` units ("decimilli" = 1/10000 s, "milli", "centi"), truncated to
    // hundredths, as "S,CC" ("short"), "M:SS,CC" ("medium", or any length from one minute on)
    // or "00:MM:SS,CC" ("long"). No value or "" gives "". Throws KovraApplicationError for an
    // unknown scale (except for 0) and KovraRuntimeException for a text that is no whole number.
    static QString time_from_splitseconds(const QVariant &splitseconds, const QString &scale = QStringLiteral("decimilli"),
                                          const QString &length = QStringLiteral("short"));

    // Times store: the starter ids of the "NaS" rows of race and run, in table order; empty when
    // either is 0.
    static QList<int> fetch_not_at_start(int wettkampf_id, int lauf_nr);

    // Start lists: for each `startreihenfolge_a` of the groups assigned to the race's starters,
    // the long names of those groups joined by ", " (the label of a start-order group).
    static QMap<int, QString> fetch_altersklassen_gruppen(int wettkampf_id);
    // Replaces the start positions of run `lauf` of the race's starters by 1, 2, 3, ... in the
    // order of `starter_ids` (a starter listed twice keeps its later position). All or nothing.
    static void save_starting_order(const QList<int> &starter_ids, int wettkampf_id, int lauf = 2);

    // Age groups: replaces the race's groups by inactive copies of the template's groups, all or
    // nothing (the starters that pointed at the old groups lose calculated and assigned group).
    static void altersklassen_aus_vorlage_zuweisen(int wettkampf_id, int vorlagen_id);

    // `bezeichnung_kurz` of the event, `disziplin` of the race; an invalid QVariant for no row.
    static QVariant get_veranstaltung_short_name(const QVariant &v_id);
    static QVariant get_wettkampf_short_name(const QVariant &w_id);

private:
    // Called per row with the result's columns and the row's values in column order.
    using RowReader = std::function<void(const QSqlRecord &, QVariantList)>;
    static bool run_select(const QString &sql, const QVariantMap &params, const RowReader &read_row);
    static qint64 insert_fields(const QString &table_name, const QStringList &names, const QVariantList &values);
    static int update_fields(const QString &table_name, const QStringList &names, const QVariantList &values);
};

// While it lives, every KovraDatabase operation of its thread (KovraTransaction and
// KovraStatement included) runs on a connection of its own to `db_file`, so a worker works beside
// the GUI thread's connection: KovraReadConnection for a worker that only reads, and
// KovraWriteConnection (the program's settings, by default a longer wait for the GUI thread's
// short writes) for one that stores. Any thread but the one that opened the default connection
// needs one: a statement without it is refused (KovraLogicException), and so is a writing
// statement on a read connection. Made and destroyed in the same thread, one at a time per
// thread. Throws KovraDatabaseException when the file cannot be opened.
class KovraThreadConnection
{
public:
    ~KovraThreadConnection();
    // How many are open in the process, on any thread: none once every worker and the device's
    // writer let go of the database file.
    static int open_connections();
    KovraThreadConnection(const KovraThreadConnection &) = delete;
    KovraThreadConnection &operator=(const KovraThreadConnection &) = delete;

protected:
    // How long a statement waits for another connection's lock before it fails as busy.
    KovraThreadConnection(const QString &db_file, bool writable, int busy_timeout_ms);
    void keep_page_cache_small();

private:
    QString m_name;
};

class KovraReadConnection : public KovraThreadConnection
{
public:
    explicit KovraReadConnection(const QString &db_file) : KovraThreadConnection(db_file, false, 500) {}
};

class KovraWriteConnection : public KovraThreadConnection
{
public:
    // `Small` for a connection that writes a few rows at a time all day, as the device's times:
    // a cache of the full size would keep every page it appended for hours.
    enum class PageCache { Full, Small };

    explicit KovraWriteConnection(const QString &db_file, int busy_timeout_ms = 10000,
                                  PageCache cache = PageCache::Full)
        : KovraThreadConnection(db_file, true, busy_timeout_ms)
    {
        if (cache == PageCache::Small)
            keep_page_cache_small();
    }
};

// A statement prepared once on the calling thread's connection and run for many rows with its
// "?" values bound in order: an import stores tens of thousands of rows through one of these,
// inside its transaction. Failures are logged and thrown as by KovraDatabase::exec.
class KovraStatement
{
public:
    explicit KovraStatement(const QString &sql);
    ~KovraStatement();
    KovraStatement(const KovraStatement &) = delete;
    KovraStatement &operator=(const KovraStatement &) = delete;

    // Runs to its end; the first column of the first row it gave (a RETURNING id), an invalid
    // QVariant when it gave none. Values bind to "?1", "?2", ... (or the plain "?" in order).
    QVariant run(const QVariantList &values);
    // The same, the whole first row (empty when it gave none).
    QVariantList run_row(const QVariantList &values);
    // The rows the last run inserted, changed or deleted.
    int changes() const;

private:
    void log_failure() const;

    QString m_sql;
    std::unique_ptr<SqliteStatement> m_statement;
};
