/*
 * Builds the program's SQLite schema and carries the user's own age-group templates from one
 * database into another. One static list names each object in creation order; the object's name
 * lists, the lookup by name and the creation itself all derive from it. Statements go through
 * `run` on one connection that `connect` opens and `disconnect` closes, apart from the thread
 * connections of KovraDatabase. To carry templates over, `keep_ak_templates` must run on the old
 * database before `restore_ak_templates` runs on the new one, on the same object, because the rows
 * wait in its memory.
 */
#include "database/initdb.h"

#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/logs.h"
#include "database/database.h"
#include "database/initdb_sqlite.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

using Creation = QString (InitKovraDatabase::*)(bool);
using RunCreation = QString (InitKovraDatabase::*)(int, bool);

// One object of the schema, or with `create_for_run` one for each run, its name a pattern
// with the run's number for %1.
struct SchemaEntry
{
    const char *kind;
    const char *name;
    // Exactly one of the two pointers is set and the other is nullptr; the code tells the two
    // sorts of entry apart by testing `create`.
    Creation create;
    RunCreation create_for_run;
};

// The object's name and the method come from the same identifier, so a name without a creation
// method does not compile.
#define KOVRA_OBJECT(kind, name) {kind, #name, &InitKovraDatabase::name, nullptr}
// The pattern is passed as text because "%1" cannot be part of an identifier, so here name and
// method have to be matched by hand.
#define KOVRA_OBJECT_PER_RUN(kind, pattern, creation) {kind, pattern, nullptr, &InitKovraDatabase::creation}

// Creation order: tables (with their reference rows), views, triggers, indexes.
const SchemaEntry schema_entries[] = {
    KOVRA_OBJECT("table", schema_version),
    KOVRA_OBJECT("table", quistor_stationen),
    KOVRA_OBJECT("table", altersklassen_vorlagen),
    KOVRA_OBJECT("table", altersklassen_vorlagen_altersklassen),
    KOVRA_OBJECT("table", starter),
    KOVRA_OBJECT("table", startreihenfolge),
    KOVRA_OBJECT("table", zeiten_log),
    KOVRA_OBJECT("table", ereignis_log),
    KOVRA_OBJECT("table", dsv_punktelisten),
    KOVRA_OBJECT("table", dsv_punkte),
    KOVRA_OBJECT("table", veranstaltungen),
    KOVRA_OBJECT("table", wettkampfmodus),
    KOVRA_OBJECT("table", wertungsmodus),
    KOVRA_OBJECT("table", wettkaempfe),
    KOVRA_OBJECT("table", wettkampf_altersklassen),
    KOVRA_OBJECT("table", wettkaempfer),
    KOVRA_OBJECT("table", zeiten_gueltigkeit),
    KOVRA_OBJECT("table", zeiten),
    KOVRA_OBJECT("view", v_starter),
    KOVRA_OBJECT("view", v_startliste),
    KOVRA_OBJECT("view", v_ergebnisliste),
    KOVRA_OBJECT("view", v_starter_for_zeiten),
    KOVRA_OBJECT("trigger", starter_berechne_ak),
    KOVRA_OBJECT("trigger", starter_berechne_ak2),
    KOVRA_OBJECT("trigger", veranstaltungen_insert),
    KOVRA_OBJECT("trigger", v_starter_ak_update),
    KOVRA_OBJECT("trigger", v_starter_ak_update_2),
    KOVRA_OBJECT("trigger", v_starter_sn_update),
    KOVRA_OBJECT_PER_RUN("trigger", "v_startliste_sp%1_update", v_startliste_sp_update),
    KOVRA_OBJECT("trigger", v_startliste_ak_update),
    KOVRA_OBJECT("trigger", v_startliste_sn_update),
    KOVRA_OBJECT_PER_RUN("trigger", "v_ergebnisliste_z%1g_update", v_ergebnisliste_zg_update),
    KOVRA_OBJECT_PER_RUN("trigger", "v_ergebnisliste_k%1_update", v_ergebnisliste_k_update),
    KOVRA_OBJECT("trigger", zeiten_remove_duplicate_nas),
    KOVRA_OBJECT("index", wettkaempfe_idx_veranstaltungs_id),
    KOVRA_OBJECT("index", wettkaempfe_uidx_veranstaltungs_id_code),
    KOVRA_OBJECT("index", wettkampf_altersklassen_idx_wettkampf_id),
    KOVRA_OBJECT("index", altersklassen_vorlagen_altersklassen_idx_vorlagen_id),
    KOVRA_OBJECT("index", ereignis_log_idx_geraete_index_geraete_name_station),
    KOVRA_OBJECT("index", wettkaempfer_idx_veranstaltungs_id),
    KOVRA_OBJECT("index", starter_idx_berechnete_altersklassen_id),
    KOVRA_OBJECT("index", startreihenfolge_idx_starter_id),
    KOVRA_OBJECT("index", starter_idx_wettkampf_id),
    KOVRA_OBJECT("index", starter_idx_wettkaempfer_id),
    KOVRA_OBJECT("index", starter_idx_wettkampf_altersklassen_id),
    KOVRA_OBJECT("index", starter_idx_startnummer),
    KOVRA_OBJECT("index", starter_idx_wettkampf_id_startnummer),
    KOVRA_OBJECT("index", zeiten_idx_starter_id),
    KOVRA_OBJECT("index", zeiten_idx_wettkampf_id_lauf_nr_geraete_name),
    KOVRA_OBJECT("index", zeiten_idx_wettkampf_id_lauf_nr_gueltig),
    KOVRA_OBJECT("index", zeiten_idx_geraete_index_zeitstempel_start),
    KOVRA_OBJECT("index", zeiten_log_idx_datum_station_geraete_index),
    KOVRA_OBJECT("index", dsv_punkte_idx_list_id),
    KOVRA_OBJECT("index", dsv_punkte_idx_dsv_id),
};

#undef KOVRA_OBJECT_PER_RUN
#undef KOVRA_OBJECT

// A single object under its final name. `entry` points into the static array and stays valid;
// `lauf` is 0 for an object that does not belong to a run.
struct SchemaObject
{
    const char *kind;
    QString name;
    const SchemaEntry *entry;
    int lauf;

    QString create(InitKovraDatabase &schema, bool execute) const
    {
        return entry->create ? (schema.*(entry->create))(execute) : (schema.*(entry->create_for_run))(lauf, execute);
    }
};

// Every object in creation order, those of the runs expanded.
const QList<SchemaObject> &schema_objects()
{
    // Built once on first use and not changed afterwards, so the pointers `find_object` hands out
    // stay valid.
    static const QList<SchemaObject> objects = [] {
        QList<SchemaObject> all;
        for (const SchemaEntry &entry : schema_entries) {
            if (entry.create) {
                all.append({entry.kind, QString::fromLatin1(entry.name), &entry, 0});
                continue;
            }
            // Runs count from 1: for run 2, "v_startliste_sp%1_update" becomes
            // "v_startliste_sp2_update", and the same number is later passed to the creation
            // method.
            for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf)
                all.append({entry.kind, QString::fromLatin1(entry.name).arg(lauf), &entry, lauf});
        }
        return all;
    }();
    return objects;
}

// Keeps the order of the schema list, which `create_tables` relies on when it walks these names.
QStringList object_names(const char *kind)
{
    QStringList names;
    for (const SchemaObject &object : schema_objects())
        if (qstrcmp(object.kind, kind) == 0)
            names.append(object.name);
    return names;
}

// The comparison is exact and case-sensitive; a name outside the schema gives nullptr.
const SchemaObject *find_object(const QString &name)
{
    for (const SchemaObject &object : schema_objects())
        if (name == object.name)
            return &object;
    return nullptr;
}

// A missing file counts as success; only a file that exists and cannot be deleted throws.
void remove_if_exists(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw KovraDatabaseException(tr("Die Datei %1 konnte nicht gelöscht werden.").arg(path));
}

} // namespace

// Equals the last entry of MIGRATIONS, so a new schema version has to be entered in both places.
const QString InitKovraDatabase::CURRENT_SCHEMA_VERSION = QStringLiteral("2026-12-17_09-00");

// In ascending order; the fixed-width, zero-padded form makes the order as text the same as the
// order in time.
const QStringList InitKovraDatabase::MIGRATIONS = {
    QStringLiteral("2025-01-14_09-03"), QStringLiteral("2025-01-15_07-09"), QStringLiteral("2025-01-20_07-35"),
    QStringLiteral("2025-01-20_17-50"), QStringLiteral("2025-02-23_07-33"), QStringLiteral("2025-05-24_11-57"),
    QStringLiteral("2025-08-11_07-34"), QStringLiteral("2025-11-18_12-54"), QStringLiteral("2026-01-01_08-49"),
    QStringLiteral("2026-01-04_18-48"), QStringLiteral("2026-01-29_07-07"), QStringLiteral("2026-01-31_05-24"),
    QStringLiteral("2026-02-16_13-27"), QStringLiteral("2026-02-19_08-33"), QStringLiteral("2026-03-14_08-38"),
    QStringLiteral("2026-08-10_23-12"), QStringLiteral("2026-12-16_00-30"), QStringLiteral("2026-12-16_21-45"),
    QStringLiteral("2026-12-17_09-00"),
};

// Only fills the name lists; the database file is not touched before `connect`.
InitKovraDatabase::InitKovraDatabase(const QString &db_path)
    : db_path(db_path), tables(object_names("table")), views(object_names("view")),
      triggers(object_names("trigger")), indexes(object_names("index"))
{
}

// Closes a connection that is still open, such as the one `restore_ak_templates` leaves behind.
InitKovraDatabase::~InitKovraDatabase()
{
    disconnect();
}

void InitKovraDatabase::connect()
{
    // A second call does nothing, so methods may call this without knowing whether a connection is
    // open.
    if (connection)
        return;
    const QString absolute = QFileInfo(db_path).absoluteFilePath();
    qInfo().noquote() << "connecting with sqlite3 to database at " + absolute;
    // Only done when the database file itself is absent: beside an existing file the WAL can hold
    // committed changes not yet folded back, and deleting it would lose them.
    if (!QFileInfo::exists(db_path)) {
        // A stale WAL of a former file of this name must never be replayed into the new one.
        remove_if_exists(db_path + QStringLiteral("-wal"));
        remove_if_exists(db_path + QStringLiteral("-shm"));
    }
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(db_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed.
        // Without one the text comes from the result code, and closing a null handle does nothing.
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw KovraDatabaseException(text);
    }
    sqlite3_busy_timeout(db, 5000);
    try {
        const QList<QVariantList> mode = sqlite_query(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        if (mode.size() != 1 || mode.first().size() != 1 || mode.first().first().toString() != QLatin1String("wal"))
            throw KovraDatabaseException(tr("Die Datenbank konnte nicht im WAL Modus geöffnet werden"));
        sqlite_query(db, QStringLiteral("PRAGMA foreign_keys = ON"));
        for (const QString &limit : KovraDatabase::journal_limits)
            sqlite_query(db, limit);
    } catch (...) {
        // The member is not set yet, so `disconnect` would not find this handle; it has to be
        // closed here.
        sqlite3_close(db);
        throw;
    }
    // Assigned last, so a connection that is set has passed the whole setup.
    connection = db;
}

void InitKovraDatabase::disconnect()
{
    if (!connection)
        return;
    // SQLite reports 0 here while a transaction is open.
    if (!sqlite3_get_autocommit(connection)) {
        qWarning() << "rolling back an unfinished transaction";
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    qInfo() << "closing database connection";
    // Unlike `sqlite3_close`, this does not refuse when a statement is still unfinalized: the
    // handle is released with the last one, so the pointer can be dropped at once.
    sqlite3_close_v2(connection);
    connection = nullptr;
}

sqlite3 *InitKovraDatabase::require_connection()
{
    if (!connection)
        throw KovraLogicException(tr("Die Datenbankverbindung ist nicht geöffnet."));
    return connection;
}

// Parameter keys are written without the colon here ("id" for ":id"), unlike those of
// KovraDatabase. Throws KovraLogicException when no connection is open.
QList<QVariantList> InitKovraDatabase::run(const QString &sql, const QVariantMap &params)
{
    QElapsedTimer timer;
    timer.start();
    const QList<QVariantList> rows = sqlite_query(require_connection(), sql, params);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // The limit is 1 ms, far below the 100 ms of KovraDatabase: a statement of 2.5 ms is logged as
    // "0.002500". The SQL is filled in last, so a percent sign in it is not taken for a
    // placeholder, and it is cut to 255 characters.
    if (seconds > 0.001)
        qCWarning(lcSlowQueries).noquote() << QStringLiteral("SQL statement took %1 seconds to execute: %2")
                                                  .arg(seconds, 0, 'f', 6)
                                                  .arg(sql.left(255));
    return rows;
}

// With `execute` false this only returns the trimmed SQL and needs no connection. With true it
// runs the SQL, then the reference rows in the given order, and returns an empty string.
QString InitKovraDatabase::create_object(const QString &name, const QString &sql, bool execute,
                                         std::initializer_list<const char *> reference_rows)
{
    qInfo().noquote() << name;
    const QString text = sql.trimmed();
    if (!execute)
        return text;
    run(text);
    for (const char *rows : reference_rows)
        run(QString::fromUtf8(rows).trimmed());
    return QString();
}

// Asks for the text only, so the database stays unchanged; an unknown name gives a null string.
QString InitKovraDatabase::creation_text(const QString &name)
{
    const SchemaObject *object = find_object(name);
    return object ? object->create(*this, false) : QString();
}

// The name must be one of the schema's, as those from the four name lists are: the result of the
// lookup is used without a check.
void InitKovraDatabase::create_by_name(const QString &name)
{
    find_object(name)->create(*this, true);
}

// `work` must not begin a transaction of its own, since SQLite does not nest them. IMMEDIATE takes
// the write lock at the start, so a competing writer shows up here and not halfway through the
// work. BEGIN stands outside the try because its failure leaves nothing to roll back.
void InitKovraDatabase::run_in_transaction(const std::function<void()> &work)
{
    run(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
    try {
        work();
        // Inside the try, so that a failing COMMIT is rolled back as well.
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        // SQLite ends the transaction by itself after some errors, such as a full disk, and a
        // ROLLBACK would then fail. The plain call ignores its result, so the first error is the
        // one that reaches the caller.
        if (connection && !sqlite3_get_autocommit(connection))
            sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void InitKovraDatabase::create_tables()
{
    qInfo() << "creating tables, views and triggers";
    connect();
    try {
        // One transaction: a failure leaves no half-built schema behind.
        run_in_transaction([this] {
            for (const QString &name : tables)
                create_by_name(name);
            qInfo() << "finished creating tables";
            for (const QString &name : views)
                create_by_name(name);
            qInfo() << "finished creating views";
            // Triggers follow the views because some of them are attached to a view, which must
            // exist by then.
            for (const QString &name : triggers)
                create_by_name(name);
            qInfo() << "finished creating triggers";
            for (const QString &name : indexes)
                create_by_name(name);
            qInfo() << "finished creating indexes";
        });
        // Comes after the commit, as SQLite cannot checkpoint while this connection is inside a
        // write transaction.
        checkpoint();
        qInfo() << "optimizing database";
        run(QStringLiteral("PRAGMA optimize=0x10002"));
    } catch (const KovraError &error) {
        qCritical().noquote() << error.message;
        disconnect();
        throw;
    }
    disconnect();
}

// The version of the library loaded at run time, which can differ from the one in the header used
// for building.
QString InitKovraDatabase::sqlite_library_version()
{
    return QString::fromLatin1(sqlite3_libversion());
}

void InitKovraDatabase::checkpoint()
{
    // Without a connection this silently does nothing, where `run` would throw.
    if (!connection)
        return;
    qInfo() << "performing database checkpoint action";
    sqlite_checkpoint(connection);
}

// Fills both lists from the database at `db_path` and closes the connection on success and on
// failure, so the file is released afterwards.
void InitKovraDatabase::keep_ak_templates()
{
    qInfo() << "keep_ak_templates";
    try {
        connect();
        // Templates with ids up to 3 are left out here, and their classes in the next query.
        altersklassen_vorlagen_temp =
            run(QStringLiteral("SELECT id, name, beschreibung FROM altersklassen_vorlagen WHERE id > 3 ORDER BY id"));
        // The column order is a contract with `restore_templates_in_transaction`, which reads
        // these rows by position: 0 is the id, 1 the template's id.
        altersklassen_vorlagen_altersklassen_temp =
            run(QStringLiteral("SELECT id, vorlagen_id, altersklasse, altersklasse_kurz, geschlecht, alter_von, "
                               "alter_bis, startreihenfolge_a, startreihenfolge_b, relative_staerke "
                               "FROM altersklassen_vorlagen_altersklassen WHERE vorlagen_id > 3 ORDER BY id"));
    } catch (const KovraError &error) {
        qCritical().noquote() << error.message;
        disconnect();
        throw KovraDatabaseException(
            tr("Die eigenen Altersklassen-Vorlagen konnten nicht gesichert werden: %1").arg(error.message));
    }
    disconnect();
}

void InitKovraDatabase::restore_ak_templates()
{
    qInfo() << "restore_ak_templates";
    // Without kept templates the database is not even opened.
    if (altersklassen_vorlagen_temp.isEmpty())
        return;
    try {
        connect();
        // Templates and classes are stored together or not at all; the kept rows stay in memory
        // either way.
        run_in_transaction([this] { restore_templates_in_transaction(); });
    } catch (const KovraError &error) {
        qCritical().noquote() << error.message;
        throw KovraDatabaseException(
            tr("Die eigenen Altersklassen-Vorlagen konnten nicht wiederhergestellt werden: %1").arg(error.message));
    }
}

void InitKovraDatabase::restore_templates_in_transaction()
{
    // A kept id that is taken in the new database (a built-in template or class) gets a new one;
    // the classes follow their template's new id.
    QMap<qlonglong, qlonglong> new_template_ids;
    // Each check runs right before its insert, so ids given out earlier in the loop count as taken
    // too. If 4 is taken and becomes 5, a kept 5 is then taken and may become 6; the map holds 4
    // to 5 and 5 to 6, keyed by the kept ids, so the two are not mixed up.
    for (const QVariantList &vorlage : altersklassen_vorlagen_temp) {
        const bool taken = !run(QStringLiteral("SELECT 1 FROM altersklassen_vorlagen WHERE id = :id"),
                                {{QStringLiteral("id"), vorlage.at(0)}})
                                .isEmpty();
        // A NULL id lets the database choose one. RETURNING reports the id in both cases, so every
        // kept template gets an entry in the map.
        const QList<QVariantList> inserted =
            run(QStringLiteral("INSERT INTO altersklassen_vorlagen (id, name, beschreibung) "
                               "VALUES (:id, :name, :beschreibung) RETURNING id"),
                {{QStringLiteral("id"), taken ? QVariant() : vorlage.at(0)},
                 {QStringLiteral("name"), vorlage.at(1)},
                 {QStringLiteral("beschreibung"), vorlage.at(2)}});
        new_template_ids.insert(vorlage.at(0).toLongLong(), inserted.first().first().toLongLong());
    }
    static const QStringList columns = {
        QStringLiteral("id"),          QStringLiteral("vorlagen_id"),        QStringLiteral("altersklasse"),
        QStringLiteral("altersklasse_kurz"), QStringLiteral("geschlecht"),   QStringLiteral("alter_von"),
        QStringLiteral("alter_bis"),   QStringLiteral("startreihenfolge_a"), QStringLiteral("startreihenfolge_b"),
        QStringLiteral("relative_staerke")};
    // The pattern supplies the first colon and the separator the others: "id, vorlagen_id, ..."
    // beside ":id, :vorlagen_id, ...".
    const QString insert = QStringLiteral("INSERT INTO altersklassen_vorlagen_altersklassen (%1) VALUES (:%2)")
                               .arg(columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
    for (const QVariantList &klasse : altersklassen_vorlagen_altersklassen_temp) {
        QVariantMap params;
        // Names and values are paired by position only, so `columns` must list the same columns in
        // the same order as the query that kept the classes.
        for (int i = 0; i < columns.size(); ++i)
            params.insert(columns.at(i), klasse.at(i));
        if (!run(QStringLiteral("SELECT 1 FROM altersklassen_vorlagen_altersklassen WHERE id = :id"),
                 {{QStringLiteral("id"), klasse.at(0)}})
                 .isEmpty())
            params.insert(QStringLiteral("id"), QVariant());
        // Replaces the kept template id set in the loop above. A class whose template is not in
        // the map keeps its old template id.
        params.insert(QStringLiteral("vorlagen_id"),
                      new_template_ids.value(klasse.at(1).toLongLong(), klasse.at(1).toLongLong()));
        run(insert, params);
    }
}
