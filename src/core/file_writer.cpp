/*
 * Sends bytes into QSaveFile's temporary file and replaces the target only in commit(); each
 * failed step goes to fail(), which throws, and a writer destroyed without commit() leaves the
 * target alone.
 */
#include "core/file_writer.h"

#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/helper.h"

KovraFileWriter::KovraFileWriter(const QString &path, std::optional<QFileDevice::Permissions> permissions)
    : m_file(path)
{
    // Permissions are set only after open() has created the temporary file, hence the order.
    if (!m_file.open(QIODevice::WriteOnly) || (permissions && !m_file.setPermissions(*permissions)))
        fail();
}

void KovraFileWriter::write(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size())
        fail();
}

void KovraFileWriter::commit()
{
    // error() brings up a failed write made through device(), which write() never saw.
    if (m_file.error() != QFileDevice::NoError || !m_file.flush() || !m_file.commit())
        fail();
}

void KovraFileWriter::write_file(const QString &path, const QByteArray &bytes,
                                 std::optional<QFileDevice::Permissions> permissions)
{
    KovraFileWriter file(path, permissions);
    file.write(bytes);
    file.commit();
}

void KovraFileWriter::fail() const
{
    throw KovraRuntimeException(tr("Die Datei \"{file}\" konnte nicht geschrieben werden: {reason}\n"
                                   "Eine schon vorhandene Datei bleibt unverändert.")
                                    .replace(QLatin1String("{file}"), m_file.fileName())
                                    .replace(QLatin1String("{reason}"), file_error_text(m_file)));
}
