#include "preparation/import_support.h"

#include "core/error_text.h"
#include "core/helper.h"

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
