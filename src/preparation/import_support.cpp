/*
 * Keeps an import bounded in memory and its final store short. A file is read in pieces up to a
 * byte limit and a text is split into lines without copying; rows can then wait in a temporary
 * table until the real transaction. Around that transaction the disk sync and the age-group
 * trigger can be set aside: the sync setting changes outside the transaction, the trigger inside
 * it, with restore() before the commit.
 */
#include "preparation/import_support.h"

#include "core/error_text.h"
#include "core/helper.h"
#include "database/database.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

[[noreturn]] void too_large(const QString &path, qint64 max_bytes, const QString &kind)
{
    throw KovraApplicationError(tr("Die Datei {file} ist größer als {size}; so groß ist keine {kind}. Es wurde "
                                   "nichts importiert.")
                                    .replace("{file}", QFileInfo(path).fileName())
                                    .replace("{size}", size_text(max_bytes))
                                    .replace("{kind}", kind));
}

} // namespace

void check_import_file_size(const QString &path, qint64 max_bytes, const QString &kind)
{
    // A file that does not exist has size 0 and passes; read_import_file then reports it when
    // opening fails.
    if (QFileInfo(path).size() > max_bytes)
        too_large(path, max_bytes, kind);
}

QByteArray read_import_file(const QString &path, qint64 max_bytes, const QString &kind)
{
    check_import_file_size(path, max_bytes, kind);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KovraApplicationError(tr("Die Datei {file} konnte nicht geöffnet werden: {error}")
                                        .replace("{file}", path)
                                        .replace("{error}", file_error_text(file)));
    // Read in pieces, so a file that grows while it is read, or one that is no plain file, stops at
    // the bound all the same.
    constexpr qint64 piece = 1024 * 1024;
    QByteArray content;
    content.reserve(std::min(file.size(), max_bytes));
    // An empty read can mean the end or a failure, so the error is tested after the loop. At most
    // one piece beyond the limit is held before the file is refused.
    for (QByteArray bytes = file.read(piece); !bytes.isEmpty(); bytes = file.read(piece)) {
        content += bytes;
        if (content.size() > max_bytes)
            too_large(path, max_bytes, kind);
    }
    if (file.error() != QFileDevice::NoError)
        throw KovraApplicationError(tr("Die Datei {file} konnte nicht gelesen werden: {error}")
                                        .replace("{file}", path)
                                        .replace("{error}", file_error_text(file)));
    return content;
}

StagingTable::StagingTable(const QString &name, const QStringList &columns)
    : m_name(QStringLiteral("temp.") + name), m_columns(columns.size())
{
    // Clears a leftover of the same name. TEMP tables belong to one connection, so the object has
    // to be made, used and destroyed on one thread.
    KovraDatabase::exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_name);
    KovraDatabase::exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(name, columns.join(QStringLiteral(", "))));
}

StagingTable::~StagingTable()
{
    try {
        KovraDatabase::exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_name);
    } catch (const KovraError &e) {
        qWarning().noquote() << QStringLiteral("%1 nicht entfernt: %2").arg(m_name, e.message);
    }
}

QString StagingTable::insert_statement() const
{
    QStringList values;
    for (qsizetype i = 1; i <= m_columns; ++i)
        values << u'?' + QString::number(i);
    return QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(m_name, values.join(QStringLiteral(", ")));
}

// The reference year is the event's year, or the one before if the event begins earlier in the
// calendar year than the competition year does. With a start of 1 July, 10 November 2024 and 20
// January 2025 both give 2024, so a competitor born in 2010 counts as 14. Of overlapping groups
// the one with the lowest starting age wins; without a match the result is NULL.
QString calculated_age_group(const QString &race, const QString &competitor)
{
    // The race's year of reference is a subquery of its own, which SQLite computes once per
    // statement rather than once per starter.
    return QStringLiteral(
               "(SELECT wak.id FROM wettkampf_altersklassen wak WHERE wak.wettkampf_id = %1 "
               "AND wak.geschlecht = %2.geschlecht AND ((SELECT CAST(strftime('%Y', v.datum_von) AS INTEGER) + CASE WHEN "
               "strftime('%m%d', v.datum_von) >= strftime('%m%d', v.startdatum_wettkampfjahr) THEN 0 ELSE -1 END "
               "FROM wettkaempfe wk JOIN veranstaltungen v ON v.id = wk.veranstaltungs_id WHERE wk.id = %1) "
               "- %2.jahrgang) BETWEEN wak.alter_von AND wak.alter_bis ORDER BY wak.alter_von, wak.alter_bis LIMIT 1)")
        .arg(race, competitor);
}

namespace {

const QString starter_trigger = QStringLiteral("starter_berechne_ak");

} // namespace

StarterTriggerSetAside::StarterTriggerSetAside()
    : m_sql(KovraDatabase::select_one_field(
                QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = :name"),
                {{QStringLiteral(":name"), starter_trigger}})
                .toString())
{
    if (!m_sql.isEmpty())
        KovraDatabase::exec(QStringLiteral("DROP TRIGGER ") + starter_trigger);
}

void StarterTriggerSetAside::restore()
{
    // The text is emptied before it runs, so a second call does nothing, as does a call when no
    // trigger was found.
    if (!m_sql.isEmpty())
        KovraDatabase::exec(std::exchange(m_sql, QString()));
}

CommitWithoutSync::CommitWithoutSync()
    : m_before(KovraDatabase::select_one_field(QStringLiteral("PRAGMA synchronous")).toString())
{
    // SQLite refuses this change inside a transaction, so the object has to be made before the
    // transaction begins and destroyed after it ends.
    KovraDatabase::exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

CommitWithoutSync::~CommitWithoutSync()
{
    try {
        KovraDatabase::exec(QStringLiteral("PRAGMA synchronous = ") + m_before);
    } catch (const KovraError &e) {
        qWarning().noquote() << "PRAGMA synchronous konnte nicht zurückgesetzt werden:" << e.message;
    }
}

bool TextLines::next(QStringView &line)
{
    if (m_start >= m_text.size())
        return false;
    for (qsizetype i = m_start; i < m_text.size(); ++i) {
        if (m_text.at(i) != u'\r' && m_text.at(i) != u'\n')
            continue;
        line = m_text.sliced(m_start, i - m_start);
        if (m_text.at(i) == u'\r' && i + 1 < m_text.size() && m_text.at(i + 1) == u'\n')
            ++i;
        m_start = i + 1;
        return true;
    }
    // Text after the last line end is a line too, while a text that closes with a line end yields
    // no extra empty line.
    line = m_text.sliced(m_start);
    m_start = m_text.size();
    return true;
}

