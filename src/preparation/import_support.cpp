#include "preparation/import_support.h"

#include "core/error_text.h"
#include "core/helper.h"
#include "database/database.h"

#include <QFile>

QByteArray read_import_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KovraApplicationError(tr("Die Datei {file} konnte nicht geöffnet werden: {error}")
                                        .replace("{file}", path)
                                        .replace("{error}", file_error_text(file)));
    return file.readAll();
}

StagingTable::StagingTable(const QString &name, const QStringList &columns)
    : m_name(QStringLiteral("temp.") + name), m_columns(columns.size())
{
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

QList<QStringView> split_lines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}
