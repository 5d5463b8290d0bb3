/*
 * Appends records to a file and, with the first record of a later day, moves the old content to a
 * dated copy and trims the oldest copies. The day comes from the `now` of each call; nothing here
 * locks, so calls from several threads have to be serialised by the caller.
 */
#include "core/rotating_log_file.h"

#include "core/exceptions.h"
#include "core/helper.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

RotatingLogFile::RotatingLogFile(const QString &path, const QDateTime &now) : m_path(path), m_file(path)
{
    const QFileInfo info(path);
    // A file last written before the latest midnight is moved aside by the first record.
    m_day = info.exists() ? info.lastModified().date() : now.date();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw KovraRuntimeException(tr("Die Protokolldatei \"{file}\" kann nicht geöffnet werden: {error}")
                                        .replace("{file}", path)
                                        .replace("{error}", m_file.errorString()));
}

bool RotatingLogFile::write(const QByteArray &record, const QDateTime &now)
{
    // A clock set back to an earlier day turns nothing over. rotate() names the copy by m_day, so
    // it has to run before m_day moves on.
    if (now.date() > m_day) {
        rotate();
        m_day = now.date();
    }
    // False also when the reopening in rotate() failed; the next day's turnover tries again.
    return m_file.isOpen() && m_file.write(record) == record.size();
}

void RotatingLogFile::close()
{
    m_file.close();
}

void RotatingLogFile::rotate()
{
    m_file.close();
    const QString copy = m_path + QLatin1Char('.') + m_day.toString(QStringLiteral("yyyy-MM-dd"));
    // QFile::rename() does not replace an existing file, so a copy of the same day has to go
    // first.
    QFile::remove(copy);
    QFile::rename(m_path, copy);
    remove_old_copies();
    // When the rename failed the old file simply goes on; no record is lost.
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void RotatingLogFile::remove_old_copies() const
{
    const QFileInfo info(m_path);
    const QRegularExpression dated(QLatin1Char('^') + QRegularExpression::escape(info.fileName())
                                   + QStringLiteral("\\.\\d{4}-\\d{2}-\\d{2}$"));
    QDir dir = info.absoluteDir();
    // Dates written year first sort by name as by time, so the first copy is the oldest. The
    // wildcard also finds names like "kovra.log.bak", which the pattern then spares from removal.
    QStringList copies = dir.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files, QDir::Name);
    copies.removeIf([&](const QString &name) { return !dated.match(name).hasMatch(); });
    while (copies.size() > kept_copies)
        dir.remove(copies.takeFirst());
}
