#include "preparation/import_support.h"

#include "core/helper.h"

#include <QFile>

QByteArray read_import_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KovraApplicationError(tr("Die Datei {file} konnte nicht geöffnet werden: {error}")
                                        .replace("{file}", path)
                                        .replace("{error}", file.errorString()));
    return file.readAll();
}
