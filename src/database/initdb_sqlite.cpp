/*
 * Wraps prepared statements of libsqlite3 and turns its error codes into exceptions. A statement
 * is prepared on construction, then bound, then stepped, with row() read after each successful
 * step; sqlite_query() runs that whole path in one call. Failures on the way go through
 * raise_sqlite_error(), which reads the error state kept by the connection, so it must be called
 * before anything else uses that connection. Statements must be destroyed before their connection
 * is closed.
 */
#include "database/initdb_sqlite.h"

#include "core/error_text.h"
#include "core/exceptions.h"

#include <QtDebug>

#include <sqlite3.h>

void raise_sqlite_error(sqlite3 *db)
{
    // The extended code is needed here: the primary code is the same SQLITE_CONSTRAINT for a
    // duplicate key, a missing value or a broken reference.
    const int code = sqlite3_extended_errcode(db);
    const QString original = QString::fromUtf8(sqlite3_errmsg(db));
    qWarning().noquote() << QStringLiteral("SQLite error %1: %2").arg(code).arg(original);
    const QString text = database_error_text(code, original);
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw KovraDuplicateKeyException(text, code);
    throw KovraDatabaseException(text, code);
}

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // The length counts UTF-8 bytes, not characters: "Ü" counts as two. On failure SQLite leaves
    // `m_stmt` null, so nothing leaks although the destructor does not run after a throwing
    // constructor.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        raise_sqlite_error(db);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

// Turns the key "id" into ":id" and looks up its index. Indexes start at 1, so 0 means the
// statement has no such name. A name used several times has one index and is bound once; a
// parameter without a key stays NULL.
void SqliteStatement::bind(const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        const int index = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
        if (index == 0)
            throw KovraDatabaseException(QStringLiteral("Unbekannter Parameter %1").arg(name));
        bind(index, it.value());
    }
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the data at once, as `bytes` is gone at the end
            // of this block.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Any other type is stored as its text form; a QDate, for example, becomes "2025-01-04".
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        raise_sqlite_error(m_db);
}

// sqlite3_reset() alone keeps the bound values; clearing them also drops the pointers left by
// bind_lasting(). Its return value only repeats the error of the last step, which step() has
// already raised.
void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void SqliteStatement::bind_lasting(int index, const QVariant &value)
{
    if (value.typeId() != QMetaType::QString || value.isNull()) {
        bind(index, value);
        return;
    }
    // Points at the string inside the variant, which must also stay unchanged while bound. The
    // size is in bytes: five UTF-16 units make 10.
    const QString &text = *static_cast<const QString *>(value.constData());
    if (sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_STATIC)
        != SQLITE_OK)
        raise_sqlite_error(m_db);
}

bool SqliteStatement::step()
{
    if (!m_stmt)
        return false; // a text of only blanks or comments
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Never returns, which is why no return statement follows.
    raise_sqlite_error(m_db);
}

// Valid only after step() has returned true. The type follows each stored value, not the column's
// declaration, so one column can give a number in one row and a text in the next.
QVariantList SqliteStatement::row() const
{
    QVariantList values;
    const int count = sqlite3_column_count(m_stmt);
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            values.append(qlonglong(sqlite3_column_int64(m_stmt, i)));
            break;
        case SQLITE_FLOAT:
            values.append(sqlite3_column_double(m_stmt, i));
            break;
        case SQLITE_TEXT:
            // Copies the text, since SQLite's pointer is only good until the next step.
            values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                            sqlite3_column_bytes(m_stmt, i)));
            break;
        case SQLITE_BLOB:
            values.append(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)),
                                     sqlite3_column_bytes(m_stmt, i)));
            break;
        default:
            // NULL becomes an invalid QVariant, which bind() turns back into NULL.
            values.append(QVariant());
        }
    }
    return values;
}

QList<QVariantList> SqliteStatement::fetch_all()
{
    QList<QVariantList> rows;
    while (step())
        rows.append(row());
    return rows;
}

QList<QVariantList> sqlite_query(sqlite3 *db, const QString &sql, const QVariantMap &params)
{
    SqliteStatement statement(db, sql);
    statement.bind(params);
    return statement.fetch_all();
}

void sqlite_exec_script(sqlite3 *db, const QString &sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        raise_sqlite_error(db);
}

void sqlite_checkpoint(sqlite3 *db)
{
    QList<QVariantList> rows;
    try {
        rows = sqlite_query(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const KovraError &error) {
        qCritical().noquote() << QStringLiteral("Failed to execute query: ") + error.message;
        return;
    }
    if (rows.isEmpty() || rows.first().size() < 3) {
        qCritical() << "No results returned from the checkpoint command.";
        return;
    }
    // The columns are a busy flag, the frames in the WAL and the frames moved. A blocked
    // checkpoint raises no error but sets the flag to 1; a full success gives 0, 0, 0, as the WAL
    // is then empty, and a database not in WAL mode gives 0, -1, -1.
    const QVariantList &result = rows.first();
    if (result.at(0).toInt() == 0)
        qInfo().noquote() << QStringLiteral("Checkpoint successful. WAL frames: %1, Frames checkpointed: %2")
                                 .arg(result.at(1).toLongLong())
                                 .arg(result.at(2).toLongLong());
    else
        qCritical().noquote() << QStringLiteral("Checkpoint failed with result code: %1").arg(result.at(0).toInt());
}
