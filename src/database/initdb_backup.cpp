// Backup as an SQL text dump, restore from such a dump, and deleting the database file.

#include "database/initdb.h"

#include "core/app_context.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/file_writer.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "database/initdb_sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sqlite3.h>

#include <filesystem>
#include <memory>

namespace {

const QString frame_begin = QStringLiteral("PRAGMA foreign_keys=OFF;");
const QString frame_end = QStringLiteral("PRAGMA foreign_keys=ON;");

struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// The dump reports every so many rows and hands the file a piece once it holds this many bytes.
constexpr qint64 rows_per_report = 1000;
constexpr qsizetype piece_length = 1 << 20;

QString quoted_identifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The dump between the frame lines: one transaction with every table and its rows (generated
// columns left out, they are recomputed), then indexes, triggers and views, so that no trigger
// fires while the rows go back in. Handed to `out` in pieces; `progress` counts the rows and may
// stop the dump between two of them.
void dump(sqlite3 *db, const std::function<void(const QString &)> &out, WorkerProgress *progress)
{
    out(QStringLiteral("BEGIN TRANSACTION;\n"));
    const QList<QVariantList> tables = sqlite_query(
        db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND sql IS NOT NULL "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    qint64 total = 0;
    if (progress)
        for (const QVariantList &table : tables)
            total += sqlite_query(db, QStringLiteral("SELECT count(*) FROM %1").arg(quoted_identifier(table.at(0).toString())))
                         .value(0)
                         .value(0)
                         .toLongLong();
    qint64 done = 0;
    for (const QVariantList &table : tables) {
        const QString name = table.at(0).toString();
        out(table.at(1).toString() + QStringLiteral(";\n"));
        QStringList columns;
        for (const QVariantList &column :
             sqlite_query(db, QStringLiteral("SELECT name FROM pragma_table_xinfo(:table) WHERE hidden = 0 ORDER BY cid"),
                          {{QStringLiteral("table"), name}}))
            columns.append(quoted_identifier(column.first().toString()));
        QStringList quoted;
        for (const QString &column : columns)
            quoted.append(QStringLiteral("quote(%1)").arg(column));
        const QString prefix = QStringLiteral("INSERT INTO %1(%2) VALUES(")
                                   .arg(quoted_identifier(name), columns.join(QLatin1Char(',')));
        SqliteStatement rows(db, QStringLiteral("SELECT %1 FROM %2")
                                     .arg(quoted.join(QStringLiteral(" || ',' || ")), quoted_identifier(name)));
        while (rows.step()) {
            out(prefix + rows.row().first().toString() + QStringLiteral(");\n"));
            if (progress && ++done % rows_per_report == 0) {
                progress->check();
                progress->report(done, total);
            }
        }
    }
    for (const QVariantList &object :
         sqlite_query(db, QStringLiteral("SELECT sql FROM sqlite_schema WHERE type IN ('index', 'trigger', 'view') "
                                         "AND sql IS NOT NULL ORDER BY rowid")))
        out(object.first().toString() + QStringLiteral(";\n"));
    out(QStringLiteral("COMMIT;\n"));
}

// Holds one read transaction on a connection while it lives, unless one is open already: every
// statement in it reads the same state of the database, however the other connections write
// meanwhile (in WAL mode they go on writing).
class ReadSnapshot
{
public:
    explicit ReadSnapshot(sqlite3 *db) : m_db(db), m_own(sqlite3_get_autocommit(db) != 0)
    {
        if (!m_own)
            return;
        sqlite_query(db, QStringLiteral("BEGIN"));
        // The snapshot begins with the first read.
        sqlite_query(db, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    }
    ~ReadSnapshot()
    {
        if (m_own)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    sqlite3 *m_db;
    bool m_own;
};

// A backup must not reach other files: ATTACH and DETACH are refused while it runs.
int refuse_attach(void *, int action, const char *, const char *, const char *, const char *)
{
    return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

QString read_backup(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KovraDatabaseException(tr("Die Sicherung %1 konnte nicht gelesen werden: %2").arg(path, file_error_text(file)));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        throw KovraDatabaseException(tr("Die Sicherung %1 ist keine UTF-8-Textdatei.").arg(path));
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    if (lines.first().trimmed() != frame_begin || lines.last().trimmed() != frame_end)
        throw KovraDatabaseException(tr("Die Datei %1 ist keine Datenbank-Sicherung dieses Programms.").arg(path));
    return text;
}

void remove_file(const QString &path)
{
    if (!QFile::exists(path))
        return;
    QFile file(path);
    if (!file.remove()) {
        qCritical().noquote() << "ERROR: Could not delete existing file " + path + ": " + file.errorString();
        qCritical() << "Ensure no other processes are holding the file open.";
        qCritical() << "Restore aborted.";
        throw KovraDatabaseException(tr("Die Datei %1 konnte nicht gelöscht werden: %2").arg(path, file_error_text(file)));
    }
    qInfo().noquote() << "file successfully deleted: " + path;
}

// Builds the restored database in `target` and proves it sound; raises on any failure.
void restore_into(const QString &target, const QString &script, const QString &backup)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(target.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        raise_sqlite_error(raw);
    sqlite3_busy_timeout(raw, 5000);
    sqlite_query(raw, QStringLiteral("PRAGMA journal_mode=WAL"));
    sqlite_query(raw, QStringLiteral("PRAGMA foreign_keys=OFF"));
    sqlite3_set_authorizer(raw, refuse_attach, nullptr);
    try {
        sqlite_exec_script(raw, script);
    } catch (...) {
        if (!sqlite3_get_autocommit(raw))
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_set_authorizer(raw, nullptr, nullptr);
    // A dump cut off before its COMMIT would otherwise go in half.
    if (!sqlite3_get_autocommit(raw)) {
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        throw KovraDatabaseException(
            tr("Die Sicherung %1 ist unvollständig: ihre Transaktion wird nicht abgeschlossen.").arg(backup));
    }
    const QList<QVariantList> integrity = sqlite_query(raw, QStringLiteral("PRAGMA integrity_check"));
    if (integrity.isEmpty() || integrity.first().first().toString() != QLatin1String("ok"))
        throw KovraDatabaseException(tr("Die wiederhergestellte Datenbank ist beschädigt."));
    const QList<QVariantList> violations = sqlite_query(raw, QStringLiteral("PRAGMA foreign_key_check"));
    if (!violations.isEmpty())
        throw KovraDatabaseException(tr("Die Sicherung verletzt Fremdschlüssel in Tabelle %1.")
                                         .arg(violations.first().first().toString()));
    sqlite_checkpoint(raw);
    sqlite_query(raw, QStringLiteral("PRAGMA foreign_keys=ON"));
    sqlite_query(raw, QStringLiteral("PRAGMA optimize=0x10002"));
}

// A backup written by a newer program holds a schema this one does not know, and its data may
// rely on it: it is refused, naming both versions.
void refuse_newer_schema(const QString &path, const QString &backup)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        raise_sqlite_error(raw);
    if (sqlite_query(raw, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'schema_version'"))
            .isEmpty())
        return;
    const QList<QVariantList> newest = sqlite_query(raw, QStringLiteral("SELECT max(version) FROM schema_version"));
    const QString version = newest.isEmpty() ? QString() : newest.first().value(0).toString();
    if (version > InitKovraDatabase::CURRENT_SCHEMA_VERSION)
        throw KovraDatabaseException(
            tr("Die Sicherung %1 stammt von einer neueren Programmversion: Ihre Datenbank hat den Stand %2, dieses "
               "Programm kennt nur Stände bis %3. Sie wird nicht wiederhergestellt; bitte die neuere Programmversion "
               "verwenden.")
                .arg(backup, shortened(version, 40), InitKovraDatabase::CURRENT_SCHEMA_VERSION));
}

// Only a race database of this program replaces the current one; an older version is brought
// up to date first.
void prove_race_database(const QString &path, const QString &backup)
{
    refuse_newer_schema(path, backup);
    InitKovraDatabase restored(path);
    try {
        restored.migrate(VelmorAppContext::get_resource(QStringLiteral("sql")));
        restored.assert_schema();
    } catch (const KovraError &error) {
        throw KovraDatabaseException(
            tr("Die Datei %1 enthält keine Datenbank dieses Programms und wird nicht wiederhergestellt: %2")
                .arg(backup, error.message));
    }
}

void remove_database_files(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

} // namespace

void InitKovraDatabase::drop_database()
{
    qInfo() << "drop_database";
    disconnect();
    qInfo() << "deleting current database";
    remove_file(db_path);
    remove_file(db_path + QStringLiteral("-wal"));
    remove_file(db_path + QStringLiteral("-shm"));
}

void InitKovraDatabase::backup_database(const QString &path)
{
    qInfo() << "backup_database";
    connect();
    write_backup(connection, path);
    disconnect();
}

void InitKovraDatabase::write_backup(sqlite3 *source, const QString &path, WorkerProgress *progress)
{
    const ReadSnapshot snapshot(source);
    KovraFileWriter file(path);
    qInfo().noquote() << "exporting database to " + path;
    // One buffer for the whole dump that keeps its room between pieces, so the worker asks the
    // system for no new memory piece by piece while the window goes on beside it.
    QByteArray piece;
    piece.reserve(piece_length + piece_length / 4);
    const auto add = [&file, &piece](const QString &text) {
        piece += text.toUtf8();
        if (piece.size() >= piece_length) {
            file.write(piece);
            piece.truncate(0);
        }
    };
    add(frame_begin + QLatin1Char('\n'));
    dump(source, add, progress);
    add(frame_end + QLatin1Char('\n'));
    file.write(piece);
    if (progress)
        progress->check();
    file.commit();
    qInfo().noquote() << "database export to " + path + " completed";
}

void InitKovraDatabase::restore_database(const QString &path, const std::function<void()> &before_replacing)
{
    qInfo() << "restore_database";
    disconnect();
    const QString script = read_backup(path);
    qInfo().noquote() << "restoring database from " + path;
    // The current database stays untouched until the restored one has been proven sound.
    const QString temporary = db_path + QStringLiteral(".restore");
    remove_database_files(temporary);
    try {
        restore_into(temporary, script, path);
        prove_race_database(temporary, path);
        if (before_replacing)
            before_replacing();
    } catch (...) {
        remove_database_files(temporary);
        throw;
    }
    remove_file(db_path + QStringLiteral("-wal"));
    remove_file(db_path + QStringLiteral("-shm"));
    std::error_code error;
    std::filesystem::rename(QFileInfo(temporary).filesystemAbsoluteFilePath(),
                            QFileInfo(db_path).filesystemAbsoluteFilePath(), error);
    if (error) {
        remove_database_files(temporary);
        throw KovraDatabaseException(tr("Die Datenbank-Datei konnte nicht ersetzt werden: %1")
                                         .arg(file_error_text(QString::fromStdString(error.message()))));
    }
    qInfo().noquote() << "restoring database from " + path + " completed";
}
