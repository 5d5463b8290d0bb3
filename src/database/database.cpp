#include "database/database.h"

#include "core/error_text.h"
#include "core/helper.h"
#include "core/logs.h"
#include "database/collation.h"
#include "database/initdb_sqlite.h"
#include "database/table_catalogue.h"
#include "database/wal_checkpointer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtDebug>

#include <sqlite3.h>

#include <atomic>
#include <map>

namespace {

// SQLite's extended result code of a violated UNIQUE constraint.
const QString unique_violation = QStringLiteral("2067");

// Logs how many parameters there are, not their values, and cuts the statement at 120 characters.
void log_statement(const char *operation, const QString &sql, const QVariantMap &params)
{
    qDebug().noquote() << QStringLiteral("%1 with sql \"%2\" and %3 params")
                              .arg(QLatin1String(operation), sql.left(120))
                              .arg(params.size());
}

// The driver's own text goes to the log, a German one to the caller.
[[noreturn]] void raise_error(const QSqlError &error, const QString &sql)
{
    qCritical().noquote()
        << QStringLiteral("SQL Error Code %1: %2 - Statement: %3").arg(error.nativeErrorCode(), error.text(), sql);
    // Only a violated UNIQUE constraint counts as a duplicate key here. SQLite reports a violated
    // primary key with a code of its own, 1555, which ends in the general exception below.
    if (error.nativeErrorCode() == unique_violation)
        throw KovraDuplicateKeyException(database_error_text(error), unique_violation.toInt());
    throw KovraDatabaseException(database_error_text(error), error.nativeErrorCode().toInt());
}

// Takes a timer the caller has started. The threshold is in milliseconds and itself still counts
// as fast; an elapsed 1500 above it is logged as 1.5 seconds.
void log_if_slow(const QElapsedTimer &timer, const QString &sql)
{
    const qint64 elapsed = timer.elapsed();
    if (elapsed > KovraDatabase::slow_query_threshold)
        qWarning().noquote() << QStringLiteral("SQL statement took %1 seconds to execute: %2")
                                    .arg(QString::number(double(elapsed) / 1000.0), sql.left(255));
}

// Compares the first six characters exactly, so a statement that starts with a space, a lower-case
// verb or WITH gives no line.
void log_rows_affected(const QSqlQuery &query, const QString &sql)
{
    const QString verb = sql.left(6);
    if (verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE") || verb == QLatin1String("DELETE"))
        qInfo().noquote() << QStringLiteral("rows affected: %1").arg(query.numRowsAffected());
}

// An enum member is bound as its number; every other value as it is (no value binds NULL).
QVariant bindable(const QVariant &value)
{
    if (value.metaType().flags().testFlag(QMetaType::IsEnumeration))
        return value.toLongLong();
    return value;
}

// The connection of this thread's KovraThreadConnection, "" for the default connection, and
// whether it may write.
thread_local QString thread_connection_name;
// Set and cleared together with the name above; it has a meaning only while that name is not
// empty.
thread_local bool thread_connection_writable = false;
// The statements `run_kept` prepared on that connection; finalized before it closes.
thread_local std::map<QString, std::unique_ptr<KovraStatement>> kept_statements;

// The thread that opened the default connection: the only one that may use it.
std::atomic<QThread *> default_connection_thread{nullptr};

// A statement on a thread without a connection of its own would run on another thread's
// connection; it is refused instead. A thread with a read connection may read, one with a write
// connection may also write.
void require_own_connection(bool reading)
{
    // A thread whose own connection is read-only fails this test when it wants to write and goes
    // on to the owner check below.
    if (!thread_connection_name.isEmpty() && (reading || thread_connection_writable))
        return;
    QThread *current = QThread::currentThread();
    QThread *owner = default_connection_thread.load();
    // Until a default connection has been opened, the application's main thread counts as its
    // owner. With no application object either, there is no owner and the call is let through.
    if (!owner && QCoreApplication::instance())
        owner = QCoreApplication::instance()->thread();
    if (!owner || current == owner)
        return;
    const QString name = current->objectName().isEmpty()
                             ? QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(current), 0, 16)
                             : current->objectName();
    throw KovraLogicException(
        tr("Datenbankzugriff im Thread \"%1\" ohne eigene Verbindung: nur der Thread, der die Datenbank geöffnet "
           "hat, darf sie benutzen.")
            .arg(name));
}

// A query on the calling thread's connection, once the thread may use it.
QSqlQuery thread_query(bool reading)
{
    require_own_connection(reading);
    return QSqlQuery(KovraDatabase::connection());
}

// Prepares, binds and executes; the timer starts before the prepare.
void prepare_and_exec(QSqlQuery &query, QElapsedTimer &timer, const QString &sql, const QVariantMap &params,
                      bool measure_before_error_check)
{
    // Callers that fetch rows afterwards pass false for `measure_before_error_check` and log the
    // time themselves after the last row. The others pass true, so that a statement which was slow
    // and then failed is reported as slow too.
    timer.start();
    if (!query.prepare(sql))
        raise_error(query.lastError(), sql);
    // The map's keys carry the colon, as in ":id", because they are handed to Qt as the
    // placeholder names.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(it.key(), bindable(it.value()));
    const bool ok = query.exec();
    if (measure_before_error_check)
        log_if_slow(timer, sql);
    if (!ok)
        raise_error(query.lastError(), sql);
}

// A failure does not stop the opening: the connection stays usable, with SQLite's previous value
// for that setting.
void run_pragma(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        qCritical().noquote() << query.lastError().text() + QStringLiteral(" in ") + statement;
}

// SQLite's handle of an open connection of Qt's SQLite driver.
sqlite3 *handle_of(const QSqlDatabase &db)
{
    // Null for a closed connection or another driver. The type name is checked before the cast,
    // because reading a different kind of handle as a sqlite3 pointer would use a meaningless
    // address.
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The window's connection and the device's writer read and append a few pages at a time all day:
// with SQLite's full-sized cache they would keep every new page of the day's times for hours.
const QString small_page_cache = QStringLiteral("PRAGMA cache_size=-512");

// Gives an open connection the program's settings: SQLite's extended result codes (they tell a
// violated UNIQUE constraint, 2067, from other failures) and the German collation; for a
// connection that writes also foreign keys and the WAL journal, kept small, whose checkpoints the
// window's connection leaves to the checkpointer.
void apply_settings(QSqlDatabase &db, bool writable, bool window = false)
{
    if (sqlite3 *handle = handle_of(db)) {
        sqlite3_extended_result_codes(handle, 1);
        KovraCollation::register_on(handle);
    }
    if (!writable)
        return;
    // SQLite keeps this switch per connection and ignores it inside a transaction, so it is set
    // right after opening.
    run_pragma(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    // WAL mode is recorded in the database file itself, unlike the other settings here, which last
    // as long as the connection. That is why a read-only connection can do without this step.
    run_pragma(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    for (const QString &limit : KovraDatabase::journal_limits)
        run_pragma(db, limit);
    // A negative cache_size counts KiB, so the limit is 512 KiB whatever the page size.
    if (window)
        run_pragma(db, small_page_cache);
    if (sqlite3 *handle = handle_of(db))
        WalCheckpointer::take_over(handle, window);
}

// Opens the default connection and gives it the program's settings.
void open_with_settings(QSqlDatabase &db)
{
    if (!db.open())
        throw KovraDatabaseException(database_error_text(db.lastError()));
    apply_settings(db, true, true);
    run_pragma(db, QStringLiteral("PRAGMA optimize=0x10002"));
}

} // namespace

// The first limit counts pages, the second bytes. With pages of 4096 bytes, 500 pages are
// 2,048,000 bytes, just under the 2,097,152 bytes to which SQLite cuts the journal file back.
const QStringList KovraDatabase::journal_limits = {QStringLiteral("PRAGMA wal_autocheckpoint=500"),
                                                    QStringLiteral("PRAGMA journal_size_limit=2097152")};

const QLoggingCategory &KovraDatabase::slow_query_logger()
{
    return lcSlowQueries();
}

QSqlDatabase KovraDatabase::open_default_connection(const QString &db_file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    // Connect options take effect on opening, so they have to be set before open_with_settings().
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(KovraDatabase::window_busy_timeout_ms));
    db.setDatabaseName(db_file);
    qInfo().noquote() << "opening database in" << db_file;
    open_with_settings(db);
    // Stored once the opening has succeeded. From then on require_own_connection() refuses other
    // threads that have no connection of their own.
    default_connection_thread = QThread::currentThread();
    return db;
}

QSqlDatabase KovraDatabase::connection()
{
    // The `false` keeps Qt from opening a closed connection by itself, which would skip
    // apply_settings(). The result may therefore be closed, and sqlite_handle() is then null.
    return QSqlDatabase::database(thread_connection_name.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection)
                                                                   : thread_connection_name,
                                  false);
}

// Applies the rules of require_own_connection() for reading, but answers instead of throwing. True
// as well while no owner is known.
bool KovraDatabase::thread_has_connection()
{
    if (!thread_connection_name.isEmpty())
        return true;
    QThread *owner = default_connection_thread.load();
    if (!owner && QCoreApplication::instance())
        owner = QCoreApplication::instance()->thread();
    return !owner || QThread::currentThread() == owner;
}

// Gives out an empty query after the ownership check; preparing, error handling and logging are up
// to the caller.
QSqlQuery KovraDatabase::read_query()
{
    return thread_query(true);
}

sqlite3 *KovraDatabase::sqlite_handle()
{
    return handle_of(connection());
}

// Joins two counters because each misses what the other sees: total_changes() counts rows changed
// through this connection, and data_version moves when another connection commits. After changing
// three rows here, "12.5" becomes "15.5". Marks can be compared only if they come from the same
// open connection.
QString KovraDatabase::data_mark()
{
    return QString::number(total_changes()) + QLatin1Char('.')
           + select_one_field(QStringLiteral("PRAGMA data_version")).toString();
}

qint64 KovraDatabase::total_changes()
{
    sqlite3 *handle = sqlite_handle();
    return handle ? sqlite3_total_changes64(handle) : 0;
}

void KovraDatabase::check_file_in_place()
{
    // A thread without a right to a connection must not touch another thread's handle, so the
    // check ends quietly for it. It does so too when the database is closed or the file system
    // layer cannot answer.
    sqlite3 *handle = thread_has_connection() ? sqlite_handle() : nullptr;
    int moved = 0;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
        return;
    const QString file = QString::fromUtf8(sqlite3_db_filename(handle, "main"));
    qCritical().noquote() << QStringLiteral("Die Datenbank-Datei %1 ist nicht mehr die geöffnete Datei").arg(file);
    // Carries SQLite's own code for a moved file, so a caller can tell this case from other
    // database errors.
    throw KovraDatabaseException(tr("Die Datenbank-Datei %1 wurde gelöscht oder durch eine andere Datei ersetzt.").arg(file),
                                 SQLITE_READONLY_DBMOVED);
}

// Frees cached pages that are not in use. No data is lost; later reads fetch the pages from the
// file again.
void KovraDatabase::release_read_pages()
{
    if (sqlite3 *handle = sqlite_handle())
        sqlite3_db_release_memory(handle);
}

// Hands the rows one by one to `read_row`. An empty result returns true without a call; false
// means that the query is not active after executing, which select() and select_table() turn into
// nullopt.
bool KovraDatabase::run_select(const QString &sql, const QVariantMap &params, const RowReader &read_row)
{
    log_statement("select", sql, params);
    QSqlQuery query = thread_query(true);
    // Has to be set before executing. Qt then does not store the rows already passed, which keeps
    // memory low on long results.
    query.setForwardOnly(true);
    QElapsedTimer timer;
    prepare_and_exec(query, timer, sql, params, false);
    if (!query.isActive())
        return false;
    // The columns are read once; a record per row costs several times the statement itself on
    // wide results.
    const QSqlRecord columns = query.record();
    const int count = columns.count();
    while (query.next()) {
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(query.value(i));
        read_row(columns, std::move(values));
    }
    // next() returns false at the end and on an error alike, so only lastError() shows whether the
    // rows are complete.
    if (query.lastError().isValid())
        raise_error(query.lastError(), sql);
    log_if_slow(timer, sql);
    log_rows_affected(query, sql);
    return true;
}

// The shape of a row depends on its width: one column gives plain values, as in [1, 2], several
// give a list per row, as in [[1, "a"], [2, "b"]], or a map by column name for ReturnType::Dict.
std::optional<QVariantList> KovraDatabase::select(const QString &sql, const QVariantMap &params,
                                                  const QString &return_as)
{
    QVariantList rows;
    const bool as_dict = return_as == ReturnType::Dict;
    const bool active = run_select(sql, params, [&](const QSqlRecord &columns, QVariantList values) {
        // Tested before `as_dict`, so a single column gives plain values even when Dict is asked
        // for.
        if (values.size() == 1) {
            rows.append(values.first());
        } else if (as_dict) {
            QVariantMap row;
            // Columns need distinct names here: of two with the same name the map keeps the later
            // value.
            for (int i = 0; i < columns.count(); ++i)
                row.insert(columns.fieldName(i), values.at(i));
            rows.append(row);
        } else {
            // The explicit QVariant nests the row; appending the bare list would add its fields to
            // `rows` one after another.
            rows.append(QVariant(values));
        }
    });
    if (!active)
        return std::nullopt;
    return rows;
}

std::optional<KovraDatabase::Table> KovraDatabase::select_table(const QString &sql, const QVariantMap &params)
{
    Table table;
    const bool active = run_select(sql, params, [&table](const QSqlRecord &columns, QVariantList values) {
        // The names are taken along with the first row, so a result without rows leaves `columns`
        // empty as well.
        if (table.columns.isEmpty())
            for (int i = 0; i < columns.count(); ++i)
                table.columns.append(columns.fieldName(i));
        table.rows.append(std::move(values));
    });
    if (!active)
        return std::nullopt;
    return table;
}

// Reads the first field of the first row and drops the rest. Without a row the result is an
// invalid QVariant, which toLongLong() turns into 0.
QVariant KovraDatabase::select_one_field(const QString &sql, const QVariantMap &params)
{
    log_statement("select_one_field", sql, params);
    QSqlQuery query = thread_query(true);
    query.setForwardOnly(true);
    QElapsedTimer timer;
    prepare_and_exec(query, timer, sql, params, true);
    // An INSERT with RETURNING yields columns and so counts as a select for Qt; insert_fields()
    // gets the new id this way.
    if (query.isActive() && query.isSelect() && query.next())
        return query.value(0);
    if (query.lastError().isValid())
        raise_error(query.lastError(), sql);
    return {};
}

int KovraDatabase::exec(const QString &sql, const QVariantMap &params)
{
    log_statement("exec", sql, params);
    QSqlQuery query = thread_query(false);
    QElapsedTimer timer;
    prepare_and_exec(query, timer, sql, params, true);
    log_rows_affected(query, sql);
    return query.numRowsAffected();
}

// Prepares once and executes per parameter set. No transaction is opened here: when a set fails,
// the ones before it stay in effect unless the caller has a transaction around the call and rolls
// it back. The time logged covers all sets together.
int KovraDatabase::exec_many(const QString &sql, const QList<QVariantMap> &param_sets)
{
    log_statement("exec_many", sql, {});
    QSqlQuery query = thread_query(false);
    QElapsedTimer timer;
    timer.start();
    if (!query.prepare(sql))
        raise_error(query.lastError(), sql);
    int changed = 0;
    for (const QVariantMap &params : param_sets) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.bindValue(it.key(), bindable(it.value()));
        if (!query.exec())
            raise_error(query.lastError(), sql);
        changed += query.numRowsAffected();
    }
    log_if_slow(timer, sql);
    return changed;
}

// Returns the first row, or an empty list when there is none. On a thread connection the prepared
// statement is kept under its full SQL text, so changing values belong in `values`: a text that
// differs each time would add an entry per call.
QVariantList KovraDatabase::run_kept(const QString &sql, const QVariantList &values)
{
    QElapsedTimer timer;
    timer.start();
    QVariantList row;
    // The default connection has no KovraThreadConnection whose destructor would finalize kept
    // statements before closing, so its statement lives for this one call.
    if (thread_connection_name.isEmpty()) {
        row = KovraStatement(sql).run_row(values);
    } else {
        std::unique_ptr<KovraStatement> &kept = kept_statements[sql];
        // When the constructor throws, the map keeps an empty entry; this test makes the next call
        // prepare again.
        if (!kept)
            kept = std::make_unique<KovraStatement>(sql);
        row = kept->run_row(values);
    }
    log_if_slow(timer, sql);
    return row;
}

int KovraDatabase::exec_positional(const QString &sql, const QVariantList &values)
{
    qDebug().noquote() << QStringLiteral("exec_positional with sql \"%1\" and %2 values")
                              .arg(sql.left(120))
                              .arg(values.size());
    // SQLite's own statement on this thread's connection, inside its transaction: Qt's driver
    // would turn every "?" into a named placeholder.
    require_own_connection(false);
    sqlite3 *db = sqlite_handle();
    if (!db)
        throw KovraDatabaseException(tr("Die Datenbank ist nicht geöffnet."));
    QElapsedTimer timer;
    timer.start();
    try {
        SqliteStatement statement(db, sql);
        // SQLite numbers parameters from 1, the list from 0.
        for (qsizetype i = 0; i < values.size(); ++i)
            statement.bind(int(i + 1), bindable(values.at(i)));
        // Steps to the end so that the statement is carried out in full; any rows it returns are
        // dropped.
        while (statement.step()) {
        }
    } catch (const KovraDatabaseException &) {
        qCritical().noquote() << QStringLiteral("SQL Error Code %1: %2 - Statement: %3")
                                     .arg(sqlite3_extended_errcode(db))
                                     .arg(QString::fromUtf8(sqlite3_errmsg(db)), sql.left(255));
        throw;
    }
    log_if_slow(timer, sql);
    // SQLite updates this number on INSERT, UPDATE and DELETE. After another kind of statement it
    // is still the count of the last such change.
    const int changes = sqlite3_changes(db);
    qInfo().noquote() << QStringLiteral("rows affected: %1").arg(changes);
    return changes;
}

namespace {

// The fields a statement writes: never `id` or a generated column of the catalogue's table.
struct Written
{
    // Bare column names in the caller's order; `params` holds the same names with a colon in
    // front.
    QStringList columns;
    QVariantMap params;
};

// `names` and `values` run in parallel, so `values` must be at least as long. An insert passes
// true for `skip_unset`, and columns without a value then get their default from the schema. An
// update passes false, and an invalid value is written as NULL.
Written written_fields(const QString &table_name, const QStringList &names, const QVariantList &values,
                       bool skip_unset)
{
    const std::unique_ptr<AbstractTableInfo> table = make_table_info(table_name);
    Written written;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (name == QLatin1String("id") || (skip_unset && !values.at(i).isValid()))
            continue;
        // SQLite rejects a statement that writes a generated column. For a table the catalogue
        // does not know, nothing but `id` is filtered by name.
        if (table && table->columns.value(name).generated_always)
            continue;
        written.columns.append(name);
        written.params.insert(QLatin1Char(':') + name, values.at(i));
    }
    return written;
}

} // namespace

qint64 KovraDatabase::insert_fields(const QString &table_name, const QStringList &names, const QVariantList &values)
{
    const Written written = written_fields(table_name, names, values, true);
    // With no column left, "() VALUES ()" would not be valid SQL, hence the separate form.
    if (written.columns.isEmpty())
        return select_one_field(QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING id").arg(table_name)).toLongLong();
    // The columns a and b give "(a, b) VALUES (:a, :b)": the colon before %3 serves the first
    // name, the separator brings it for the others.
    return select_one_field(QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3) RETURNING id")
                                .arg(table_name, written.columns.join(QStringLiteral(", ")),
                                     written.columns.join(QStringLiteral(", :"))),
                            written.params)
        .toLongLong();
}

int KovraDatabase::update_fields(const QString &table_name, const QStringList &names, const QVariantList &values)
{
    const qsizetype id_index = names.indexOf(QStringLiteral("id"));
    if (id_index < 0)
        throw KovraLogicException(tr("update_entity nur möglich für Tabellen mit ") + QStringLiteral("\"id\""));
    const QVariant id = values.at(id_index);
    const QString id_text = id.toString();
    // An id that is empty or 0 is refused before any SQL runs, as it names no stored row.
    if (id_text.isEmpty() || id_text == QLatin1String("0"))
        throw KovraLogicException(tr("update_entity mit leerer id aufgerufen"));

    Written written = written_fields(table_name, names, values, false);
    QStringList assignments;
    for (const QString &column : std::as_const(written.columns))
        assignments.append(QStringLiteral("%1 = :%1").arg(column));
    // written_fields() has left `id` out of the assignments, so it is added here for the WHERE
    // clause. The columns a and b give "SET a = :a,b = :b WHERE id = :id".
    written.params.insert(QStringLiteral(":id"), id);
    const int changed = exec(
        QStringLiteral("UPDATE %1 SET %2 WHERE id = :id").arg(table_name, assignments.join(QLatin1Char(','))),
        written.params);
    // Typically 0, when no row has this id. That is logged but not thrown, so a caller who needs
    // the row to exist must check the returned count.
    if (changed != 1)
        qWarning().noquote() << QStringLiteral("affected rows war nicht 1 bei update_entity (Tabelle: %1, ID: %2)")
                                    .arg(table_name, id_text);
    return changed;
}

// The values 3, 7 give "[3,7]", an empty list "[]". A list of varying length thus fits into one
// bound parameter, for example for SQLite's json_each.
QString KovraDatabase::json_list(const QList<int> &values)
{
    QStringList numbers;
    numbers.reserve(values.size());
    for (const int value : values)
        numbers.append(QString::number(value));
    return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}

void KovraDatabase::optimize()
{
    qInfo() << "Optimiere SQLite Datenbank";
    // Asks for the right to write, since optimizing may run ANALYZE, which stores its statistics
    // in the database.
    QSqlQuery query = thread_query(false);
    // A bounded look at each index: after a big import a full ANALYZE holds the write lock long
    // enough to keep the window's stores (a device finish) waiting.
    query.exec(QStringLiteral("PRAGMA analysis_limit=1000"));
    query.exec(QStringLiteral("PRAGMA optimize"));
}

void KovraDatabase::checkpoint()
{
    qInfo() << "Führe SQLite Checkpoint aus";
    if (sqlite3 *handle = sqlite_handle())
        sqlite_checkpoint(handle);
    else
        qCritical() << "Failed to execute query: the database is not open";
}

// Turns a whole number of time units into text with hundredths; finer digits are cut off, not
// rounded. In "milli", 83456 becomes 8345 hundredths, which gives "1:23,45", or "00:01:23,45" for
// "long".
QString KovraDatabase::time_from_splitseconds(const QVariant &splitseconds, const QString &scale,
                                              const QString &length)
{
    // Result lists format several times per row: whole numbers skip the detour through text.
    qlonglong value = 0;
    // Kept apart because the digits are worked out from the magnitude; the sign is put in front at
    // the end.
    bool negative = false;
    switch (splitseconds.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        value = splitseconds.toLongLong();
        negative = value < 0;
        break;
    default: {
        const QString text = splitseconds.toString();
        // A NULL or missing time gives an empty text rather than a zero time.
        if (text.isEmpty())
            return {};
        bool ok = false;
        value = text.toLongLong(&ok);
        // Text such as "12.5" is refused instead of being cut to 12.
        if (!ok)
            throw KovraRuntimeException(tr("Keine ganze Zahl: %1").arg(text));
        negative = text.startsWith(QLatin1Char('-'));
    }
    }
    // Zero is answered before `scale` is looked at, so an unknown scale shows up only with other
    // values.
    if (value == 0) {
        if (length == QLatin1String("medium"))
            return QStringLiteral("0:00,00");
        if (length == QLatin1String("long"))
            return QStringLiteral("00:00:00,00");
        return QStringLiteral("0,00");
    }
    const qlonglong magnitude = value < 0 ? -value : value;
    qlonglong hundredths = 0;
    if (scale == QLatin1String("decimilli"))
        hundredths = magnitude / 100;
    else if (scale == QLatin1String("milli"))
        hundredths = magnitude / 10;
    else if (scale == QLatin1String("centi"))
        hundredths = magnitude;
    else
        throw KovraApplicationError(tr("unbekannter Wert für ") + QStringLiteral("\"scale\": ") + scale);

    // A minute has 6000 hundredths: 8345 splits into 1 minute, 23 seconds and 45 hundredths.
    const qlonglong minutes = hundredths / 6000;
    const qlonglong seconds = hundredths / 100 % 60;
    const qlonglong rest = hundredths % 100;
    QString out;
    out.reserve(12);
    // Pads to at least two digits, so 5 becomes "05"; larger numbers are written in full.
    const auto two = [&out](qlonglong n) {
        if (n < 10)
            out += QLatin1Char('0');
        out += QString::number(n);
    };
    if (negative)
        out += QLatin1Char('-');
    if (length == QLatin1String("long")) {
        out += QLatin1String("00:");
        two(minutes);
        out += QLatin1Char(':');
        two(seconds);
    } else if (length == QLatin1String("medium") || minutes > 0) {
        // Minutes appear for "medium" or when there are any: 4567 hundredths read "0:45,67" as
        // "medium" and "45,67" in the short form.
        out += QString::number(minutes);
        out += QLatin1Char(':');
        two(seconds);
    } else {
        out += QString::number(seconds);
    }
    out += QLatin1Char(',');
    two(rest);
    return out;
}

// An invalid QVariant when no row has this id.
QVariant KovraDatabase::get_veranstaltung_short_name(const QVariant &v_id)
{
    return select_one_field(QStringLiteral("SELECT bezeichnung_kurz FROM veranstaltungen WHERE id = :id"),
                            {{QStringLiteral(":id"), v_id}});
}

// The short name is the column `disziplin`; the result is invalid when no row has this id.
QVariant KovraDatabase::get_wettkampf_short_name(const QVariant &w_id)
{
    return select_one_field(QStringLiteral("SELECT disziplin FROM wettkaempfe WHERE id = :id"),
                            {{QStringLiteral(":id"), w_id}});
}

namespace {
// Atomic, because the connections are opened and closed on different threads.
std::atomic<int> open_thread_connections{0};
} // namespace

int KovraThreadConnection::open_connections()
{
    return open_thread_connections;
}

KovraThreadConnection::KovraThreadConnection(const QString &db_file, bool writable, int busy_timeout_ms)
{
    // Qt keeps connection names for the whole process and replaces a connection whose name is used
    // again. The shared counter gives each object its own name, starting with "kovra_thread_1".
    static std::atomic<quint64> made{0};
    const QString name = QStringLiteral("kovra_thread_%1").arg(++made);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    const QString busy = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms);
    db.setConnectOptions(writable ? busy : QStringLiteral("QSQLITE_OPEN_READONLY;") + busy);
    db.setDatabaseName(db_file);
    if (!db.open()) {
        const QString text = database_error_text(db.lastError());
        // Drops the last reference before removeDatabase(), which otherwise warns that the
        // connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw KovraDatabaseException(text);
    }
    apply_settings(db, writable);
    ++open_thread_connections;
    m_name = name;
    // From here on this thread's statements run on the new connection. The variables are
    // thread-local, so the object must be destroyed on the thread that made it, and a thread
    // should hold one at a time.
    thread_connection_name = name;
    thread_connection_writable = writable;
}

// Up to the owner of the connection: the constructor leaves the page cache at SQLite's default
// size.
void KovraThreadConnection::keep_page_cache_small()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    run_pragma(db, small_page_cache);
}

KovraThreadConnection::~KovraThreadConnection()
{
    // Comes first, since SQLite cannot fully close a connection that still has prepared
    // statements.
    kept_statements.clear();
    thread_connection_name.clear();
    thread_connection_writable = false;
    // The temporary QSqlDatabase is gone at the end of this line, so no reference is left when the
    // connection is removed.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
    --open_thread_connections;
}

KovraStatement::KovraStatement(const QString &sql) : m_sql(sql)
{
    // Asks for the right to write whatever the SQL does, so a read-only thread connection does not
    // suffice even for a SELECT. The statement belongs to this thread's connection and must be
    // destroyed before that closes.
    require_own_connection(false);
    sqlite3 *db = KovraDatabase::sqlite_handle();
    if (!db)
        throw KovraDatabaseException(tr("Die Datenbank ist nicht geöffnet."));
    try {
        m_statement = std::make_unique<SqliteStatement>(db, sql);
    } catch (const KovraDatabaseException &) {
        log_failure();
        throw;
    }
}

// Defined here, where SqliteStatement is a complete type, as the unique_ptr needs for deleting it.
KovraStatement::~KovraStatement() = default;

QVariant KovraStatement::run(const QVariantList &values)
{
    // value(0) of an empty row is an invalid QVariant, so a run without a result needs no test.
    return run_row(values).value(0);
}

// Binds `values` by position, runs the statement to its end and returns the first row, or an empty
// list. It can be called again and again on the same prepared statement.
QVariantList KovraStatement::run_row(const QVariantList &values)
{
    try {
        // SQLite refuses new bindings while a statement is still in the middle of a run.
        m_statement->reset();
        // `values` lives until the run has ended, so its texts need no copy.
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            // bindable() returns a temporary that is gone after the line, so it cannot go to
            // bind_lasting(), which counts on the value outliving the run.
            if (value.metaType().flags().testFlag(QMetaType::IsEnumeration))
                m_statement->bind(int(i + 1), bindable(value));
            else
                m_statement->bind_lasting(int(i + 1), value);
        }
        // Stepping a finished statement would run it once more.
        QVariantList first;
        if (m_statement->step()) {
            first = m_statement->row();
            // Later rows are dropped, but stepping to the end lets the statement finish and give
            // up its hold on the database.
            while (m_statement->step()) {
            }
        }
        return first;
    } catch (const KovraDatabaseException &) {
        // Logged before the reset, while the connection still reports this failure.
        log_failure();
        // A statement kept for later runs must not hold its read of the database meanwhile.
        m_statement->reset();
        throw;
    }
}

// The number belongs to the connection, not to this statement: read it right after the run, before
// another statement changes rows.
int KovraStatement::changes() const
{
    return sqlite3_changes(KovraDatabase::sqlite_handle());
}

// Reads the connection's latest error, so it must be called before anything else runs on that
// connection.
void KovraStatement::log_failure() const
{
    sqlite3 *db = KovraDatabase::sqlite_handle();
    qCritical().noquote() << QStringLiteral("SQL Error Code %1: %2 - Statement: %3")
                                 .arg(sqlite3_extended_errcode(db))
                                 .arg(QString::fromUtf8(sqlite3_errmsg(db)), m_sql.left(255));
}
