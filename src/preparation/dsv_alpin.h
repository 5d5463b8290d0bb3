#pragma once
// The federation's race administration program (DSV Alpin) keeps one race per Access database
// file (.mdb). The importer reads such a file (in a worker thread: it runs external tools) and
// then writes the race, its age groups, the event's competitors and the race's starters in one
// transaction (the window does that on a worker too, through the worker's own connection).

#include "core/orderedrecord.h"
#include "preparation/import_questions.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class CommandRunner;
struct CommandResult;
class WorkerProgress;

// One table of the file; a missing value is an invalid QVariant.
struct MdbTable
{
    QStringList columns;
    QList<QVariantMap> rows;
};

// Where the tables of a .mdb file come from.
class MdbSource
{
public:
    virtual ~MdbSource() = default;
    // Each throws KovraApplicationError with a German text.
    virtual QStringList get_tables(const QString &mdb_path) = 0;
    virtual MdbTable get_data_from_table(const QString &mdb_path, const QString &table) = 0;
};

// Reads the file with mdbtools' mdb-tables and mdb-export, started without a shell.
class MdbToolsSource : public MdbSource
{
public:
    static inline const QStringList default_extra_dirs{QStringLiteral("/opt/homebrew/bin/"),
                                                       QStringLiteral("/usr/local/bin/")};

    // A race file's largest table (its competitors) exports to well under a MB.
    static constexpr qint64 max_output_bytes = qint64(32) * 1024 * 1024;

    // `extra_dirs` are searched after PATH; a tool running longer than `timeout_ms` is killed, and
    // so is one running when `progress` is cancelled (the read then throws KovraCancelled) and
    // one whose output goes past `max_output` bytes (refused with a German text).
    explicit MdbToolsSource(std::shared_ptr<CommandRunner> runner, std::shared_ptr<const WorkerProgress> progress = {},
                            QStringList extra_dirs = default_extra_dirs, int timeout_ms = 120000,
                            qint64 max_output = max_output_bytes);

    QStringList get_tables(const QString &mdb_path) override;
    MdbTable get_data_from_table(const QString &mdb_path, const QString &table) override;

    // The absolute path of the tool; throws KovraApplicationError "{command} nicht gefunden. ...".
    static QString find_mdb_command(const QString &command, const QStringList &extra_dirs = default_extra_dirs);

    // mdb-export's output: a header row, fields separated by ",", double quotes around text (a
    // doubled quote stands for one, line breaks inside quotes belong to the field). A quoted field
    // stays text, an unquoted one is a number where it reads as one, an empty one is missing.
    static MdbTable parse_export(const QByteArray &output);

private:
    CommandResult run(const QString &program, const QStringList &arguments) const;

    std::shared_ptr<CommandRunner> m_runner;
    std::shared_ptr<const WorkerProgress> m_progress;
    QStringList m_extra_dirs;
    int m_timeout_ms;
    qint64 m_max_output;
};

// What the import takes from the file, checked and ready to be written.
struct DsvAlpinFile
{
    QString mdb_path;
    // Race columns in their order, without `veranstaltungs_id`.
    OrderedRecord wettkampf;
    // The discipline letter(s) of the active discipline ("A", "SG", "RS", "SL").
    QString disziplin;
    QList<QVariantMap> klassen;
    QList<QVariantMap> teilnehmer;
};
Q_DECLARE_METATYPE(DsvAlpinFile)

class DsvAlpinImporter
{
public:
    // Reads and checks the file (suffix ".mdb", the expected tables, one competition of a known
    // type, one active discipline of a known kind) and builds the race row. For a worker thread:
    // it touches no database. Throws KovraApplicationError with a German text.
    static DsvAlpinFile read_mdb(const QString &mdb_path, MdbSource &source);

    // How the race is written: inserted (nothing is written when the event has it already), or
    // replacing or updating the event's race of the same number (or name and discipline).
    enum class Modus { Einfuegen, Ersetzen, Aktualisieren };

    // Writes the file's race into the event, in one transaction on the calling thread's
    // connection (all or nothing, also when `progress` is cancelled before the commit); the
    // competitors are staged in the connection's TEMP schema first, so the transaction is short. Returns the
    // number of competitors imported, nothing when inserting met the race the event has already.
    // Throws KovraApplicationError with a German text.
    static std::optional<int> write(const DsvAlpinFile &datei, qint64 veranstaltungs_id, Modus modus,
                                    WorkerProgress *progress = nullptr);

    // write() in the calling thread; when the event has the race already, `duplicate_question`
    // decides: Ja replaces it, Nein updates it, Abbrechen writes nothing and gives nothing.
    static std::optional<int> dsv_alpin_mdb_import(const DsvAlpinFile &datei, qint64 veranstaltungs_id,
                                                   const std::function<ImportAnswer()> &duplicate_question);

    // The race's age groups from the file's classes (with `replace` the race's groups are deleted
    // first); returns the age-group id per class id.
    static QMap<qlonglong, qlonglong> altersklassen_import(qint64 wettkampf_id, const QList<QVariantMap> &klassen,
                                                           bool replace);

    // A race without age groups gets the inactive groups of the template "FIS/DWO" (id 1), and the
    // event's starters their calculated groups.
    static void set_wettkampf_altersklassen(qint64 wettkampf_id);
};
