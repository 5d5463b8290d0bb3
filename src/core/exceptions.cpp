#include "core/exceptions.h"

KovraError::KovraError(const QString &message) : message(message), m_what(message.toUtf8())
{
}

const char *KovraError::what() const noexcept
{
    return m_what.constData();
}

KovraDbSchemaException::KovraDbSchemaException(const QString &text, int code)
    : KovraError(QStringLiteral("Schema Error %1: %2").arg(code).arg(text)), code(code)
{
}
