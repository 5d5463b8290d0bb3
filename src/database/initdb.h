#pragma once
// The schema manager of the race database. It works on its own direct SQLite connection, apart
// from the application's Qt connection: it creates, checks, backs up, restores and migrates the
// database file and runs SQL scripts on it.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>

class WorkerProgress;
struct sqlite3;

class InitKovraDatabase
{
public:
    static const QString CURRENT_SCHEMA_VERSION;
    static const QStringList MIGRATIONS;

    explicit InitKovraDatabase(const QString &db_path);
    ~InitKovraDatabase();
    InitKovraDatabase(const InitKovraDatabase &) = delete;
    InitKovraDatabase &operator=(const InitKovraDatabase &) = delete;

    // Opens the connection unless one is open: WAL (verified), foreign keys, busy time-out 5 s.
    void connect();
    // Closes the connection; an open transaction is rolled back, never committed half-done.
    void disconnect();
    bool is_connected() const { return connection != nullptr; }
    // The version of the SQLite library behind the direct connection.
    static QString sqlite_library_version();

    // Builds every object with its reference rows in one transaction.
    void create_tables();
    void checkpoint();

    // Keep the user's age-group templates (ids above 3) across a rebuild; the same instance must
    // keep and restore.
    void keep_ak_templates();
    void restore_ak_templates();

    // Stored object names of one kind ("table", "view", "trigger", "index"), sorted.
    QStringList show(const QString &what);
    bool assert_schema();
    // Keys "tables", "views", "triggers", "indexes", "object_details".
    QMap<QString, QString> check_schema(bool raise_on_diff = false);
    // Unified diff from the program's text `sql1` to the stored text `sql2`; empty when equal.
    static QString diff_sql(const QString &sql1, const QString &sql2);

    void drop_database();
    // Writes the backup file (an SQL text dump) whole or not at all.
    void backup_database(const QString &path);
    // The same of the database that `source`, an open connection of any thread, reads: a
    // consistent copy while other connections go on writing. `progress` counts the rows written
    // and may stop the backup; then no file is left.
    static void write_backup(sqlite3 *source, const QString &path, WorkerProgress *progress = nullptr);
    // Replaces the database by the backup at `path`. Refused, with the database untouched, when
    // the file is no backup of this program, is cut off before its COMMIT, was written at a schema
    // version newer than CURRENT_SCHEMA_VERSION (the text names both) or does not give, after the
    // migrations, the program's schema. `before_replacing` runs once the restored database
    // has been proven, just before it takes the current one's place (the caller's safety backup);
    // when it throws, nothing is replaced.
    void restore_database(const QString &path, const std::function<void()> &before_replacing = {});
    // Runs a script file in one exclusive transaction. False (logged) when a statement failed,
    // then nothing of the script remains; a file that cannot be read raises.
    bool execute_file(const QString &path);
    void execute_script(const QString &sql);
    // Runs one statement on the open connection; no value when it gave no row.
    std::optional<QList<QVariantList>> execute(const QString &sql, const QVariantMap &params = {});

    // Brings the database to CURRENT_SCHEMA_VERSION with the scripts in `sql_folder`; returns the
    // names run. Stops at the first script that fails and raises KovraDatabaseException.
    QStringList migrate(const QString &sql_folder);

    // Inserts the test event with its three races in one transaction, leaving the connection open.
    void create_test_data();

    // The expected objects in creation order.
    const QString db_path;
    const QStringList tables;
    const QStringList views;
    const QStringList triggers;
    const QStringList indexes;

    // Creation operations, one per schema object. With `execute` they create the object (and its
    // reference rows) on the open connection and return nothing; without it they return the text.
    QString veranstaltungen(bool execute = true);
    QString veranstaltungen_insert(bool execute = true);
    QString wettkaempfe(bool execute = true);
    QString wettkaempfe_idx_veranstaltungs_id(bool execute = true);
    QString wettkaempfe_uidx_veranstaltungs_id_code(bool execute = true);
    QString wettkampfmodus(bool execute = true);
    QString wertungsmodus(bool execute = true);

    QString altersklassen_vorlagen(bool execute = true);
    QString altersklassen_vorlagen_altersklassen(bool execute = true);
    QString altersklassen_vorlagen_altersklassen_idx_vorlagen_id(bool execute = true);
    QString wettkampf_altersklassen(bool execute = true);
    QString wettkampf_altersklassen_idx_wettkampf_id(bool execute = true);

    QString wettkaempfer(bool execute = true);
    QString wettkaempfer_idx_veranstaltungs_id(bool execute = true);
    QString starter(bool execute = true);
    QString starter_berechne_ak(bool execute = true);
    QString starter_berechne_ak2(bool execute = true);
    QString starter_idx_wettkampf_id(bool execute = true);
    QString starter_idx_wettkaempfer_id(bool execute = true);
    QString starter_idx_wettkampf_altersklassen_id(bool execute = true);
    QString starter_idx_berechnete_altersklassen_id(bool execute = true);
    QString starter_idx_startnummer(bool execute = true);
    QString starter_idx_wettkampf_id_startnummer(bool execute = true);
    QString startreihenfolge(bool execute = true);
    QString startreihenfolge_idx_starter_id(bool execute = true);

    QString v_starter_for_zeiten(bool execute = true);
    QString v_starter(bool execute = true);
    QString v_startliste(bool execute = true);
    QString v_ergebnisliste(bool execute = true);
    QString v_starter_ak_update(bool execute = true);
    QString v_starter_ak_update_2(bool execute = true);
    QString v_starter_sn_update(bool execute = true);
    QString v_startliste_ak_update(bool execute = true);
    QString v_startliste_sn_update(bool execute = true);
    // The objects of one run, named with its number (v_startliste_sp2_update).
    QString v_startliste_sp_update(int lauf, bool execute = true);
    QString v_ergebnisliste_zg_update(int lauf, bool execute = true);
    QString v_ergebnisliste_k_update(int lauf, bool execute = true);

    QString schema_version(bool execute = true);
    QString zeiten_gueltigkeit(bool execute = true);
    QString quistor_stationen(bool execute = true);
    QString zeiten(bool execute = true);
    QString zeiten_idx_starter_id(bool execute = true);
    QString zeiten_idx_wettkampf_id_lauf_nr_geraete_name(bool execute = true);
    QString zeiten_idx_wettkampf_id_lauf_nr_gueltig(bool execute = true);
    QString zeiten_idx_geraete_index_zeitstempel_start(bool execute = true);
    QString zeiten_remove_duplicate_nas(bool execute = true);
    QString zeiten_log(bool execute = true);
    QString zeiten_log_idx_datum_station_geraete_index(bool execute = true);
    QString ereignis_log(bool execute = true);
    QString ereignis_log_idx_geraete_index_geraete_name_station(bool execute = true);

    QString dsv_punktelisten(bool execute = true);
    QString dsv_punkte(bool execute = true);
    QString dsv_punkte_idx_list_id(bool execute = true);
    QString dsv_punkte_idx_dsv_id(bool execute = true);

    // The creation text of any expected object, by name; empty for an unknown name.
    QString creation_text(const QString &name);

private:
    // The common body of every creation operation.
    QString create_object(const QString &name, const QString &sql, bool execute,
                          std::initializer_list<const char *> reference_rows = {});
    void create_by_name(const QString &name);
    // One statement on the open connection, timed for the slow-query log.
    QList<QVariantList> run(const QString &sql, const QVariantMap &params = {});
    sqlite3 *require_connection();
    // Runs `work` in one transaction on the open connection: all of it, or nothing on an error.
    void run_in_transaction(const std::function<void()> &work);
    void restore_templates_in_transaction();
    void insert_test_data();

    sqlite3 *connection = nullptr;
    QList<QVariantList> altersklassen_vorlagen_temp;
    QList<QVariantList> altersklassen_vorlagen_altersklassen_temp;
};
