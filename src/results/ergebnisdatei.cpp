#include "results/ergebnisdatei.h"

#include "core/exceptions.h"
#include "core/helper.h"

#include <QSaveFile>

void save_result_file(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    // commit() does not notice a failed flush of its own, so the flush is checked first.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush() || !file.commit())
        throw KovraRuntimeException(
            tr("Die Datei \"%1\" konnte nicht geschrieben werden: %2").arg(path, file.errorString()));
}
