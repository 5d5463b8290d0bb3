#pragma once
// What the imports share: reading the chosen file and reporting a failure.

#include "core/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtDebug>

// Throws KovraApplicationError naming the file when it is larger than `max_bytes`: "… so groß ist
// keine {kind}." (`kind` as "Teilnehmerliste"), before anything of it is read.
void check_import_file_size(const QString &path, qint64 max_bytes, const QString &kind);

// The file's bytes; throws KovraApplicationError naming the file when it cannot be read or is
// larger than `max_bytes` (checked before, and while, reading it).
QByteArray read_import_file(const QString &path, qint64 max_bytes, const QString &kind);

// A table of the calling thread's own TEMP schema for an import's rows: it is filled without the
// race database's write lock, so the transaction that then stores the rows in a few statements is
// short, and the window's own stores (a device finish) wait for it only briefly. Made anew and
// dropped when it goes.
class StagingTable
{
public:
    // `columns`: the column definitions, in the order of the values of `insert_statement`.
    StagingTable(const QString &name, const QStringList &columns);
    ~StagingTable();
    StagingTable(const StagingTable &) = delete;
    StagingTable &operator=(const StagingTable &) = delete;

    // "temp.<name>", for the statements that read it.
    const QString &name() const { return m_name; }
    // An insert of one row, its values bound in column order.
    QString insert_statement() const;

private:
    QString m_name;
    qsizetype m_columns;
};

// The lines of a text one after the other, as views into it: a line ends at CR LF, LF or CR, and
// the line end belongs to no line. Holds nothing but its place, however many lines there are.
class TextLines
{
public:
    explicit TextLines(QStringView text) : m_text(text) {}
    // The next line; false after the last.
    bool next(QStringView &line);

private:
    QStringView m_text;
    qsizetype m_start = 0;
};

// The calculated age group of a new starter of the race bound as `race` (an SQL parameter such as
// "?1"), whose competitor's row is `competitor` in the statement: what the schema's trigger on
// starters computes, as a subquery a set-based store runs for all its rows at once.
QString calculated_age_group(const QString &race, const QString &competitor);

// Sets the schema's trigger that computes a new starter's age group aside within the calling
// thread's open transaction, for a store that computes the group itself (calculated_age_group):
// run once per row, the trigger costs a large store most of its time under the write lock. The
// trigger is put back as it was by restore(), before the transaction commits; a transaction that
// rolls back puts it back by itself. No other connection ever sees the schema without it.
class StarterTriggerSetAside
{
public:
    StarterTriggerSetAside();
    StarterTriggerSetAside(const StarterTriggerSetAside &) = delete;
    StarterTriggerSetAside &operator=(const StarterTriggerSetAside &) = delete;

    void restore();

private:
    QString m_sql;
};


// Lets the commits of the calling thread's connection, while it lives, leave the write-ahead log
// unsynced (synchronous=NORMAL): a large store's commit would otherwise wait under the write lock
// for the disk to take its whole log. The database stays whole on a power cut either way; the
// store is on the disk with the checkpoint its log hands on to the checkpointer right after, or
// with the next commit that syncs, such as the timing writer's. The setting before is restored.
class CommitWithoutSync
{
public:
    CommitWithoutSync();
    ~CommitWithoutSync();
    CommitWithoutSync(const CommitWithoutSync &) = delete;
    CommitWithoutSync &operator=(const CommitWithoutSync &) = delete;

private:
    QString m_before;
};

// Runs `fn`. A failure is logged as "{what} fehlgeschlagen: {text}" and passed on as
// KovraApplicationError with its text; a KovraConnectionError stays what it is, and the user's
// Abbrechen (KovraCancelled) passes unchanged.
template <class Fn>
auto logging_failures(const QString &what, Fn fn)
{
    try {
        return fn();
    } catch (const KovraCancelled &) {
        throw;
    } catch (const KovraConnectionError &e) {
        qWarning().noquote() << what + QStringLiteral(" fehlgeschlagen: ") + e.message;
        throw;
    } catch (const KovraError &e) {
        qWarning().noquote() << what + QStringLiteral(" fehlgeschlagen: ") + e.message;
        throw KovraApplicationError(e.message);
    }
}
