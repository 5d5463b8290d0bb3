/*
 * Builds the texts the error classes carry: each message is stored as QString and again as UTF-8,
 * and derived constructors compose theirs before handing it to KovraError.
 */
#include "core/exceptions.h"

#include "core/helper.h"

KovraError::KovraError(const QString &message) : message(message), m_what(message.toUtf8())
{
}

const char *KovraError::what() const noexcept
{
    // Points into m_what, so it stays valid only as long as this object; a later change to message
    // does not reach it.
    return m_what.constData();
}

KovraCancelled::KovraCancelled() : KovraError(tr("Der Vorgang wurde abgebrochen.")) {}

KovraDbSchemaException::KovraDbSchemaException(const QString &text, int code)
    : KovraError(QStringLiteral("Schema Error %1: %2").arg(code).arg(text)), code(code)
{
}

namespace {

QString config_file_message(const QString &file, int line, const QString &reason)
{
    const QString text = line > 0 ? tr("Fehler in der Konfigurationsdatei \"{file}\", Zeile {line}: {reason}")
                                  : tr("Die Konfigurationsdatei \"{file}\" kann nicht gelesen werden: {reason}");
    return QString(text).replace(QLatin1String("{file}"), file)
        .replace(QLatin1String("{line}"), QString::number(line))
        .replace(QLatin1String("{reason}"), reason);
}

} // namespace

KovraConfigFileException::KovraConfigFileException(const QString &file, int line, const QString &reason)
    : KovraRuntimeException(config_file_message(file, line, reason)), file(file), line(line), reason(reason)
{
}
