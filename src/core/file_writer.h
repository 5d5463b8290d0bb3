#pragma once
// Writes a file whole or not at all. Everything goes through QSaveFile, and every write and the
// final flush are checked before the commit: QSaveFile::commit() does not see a failure of the
// flush it makes itself, so on a full disk it would put an empty file in place of the old one.
// On any failure the temporary file is dropped, an existing file stays as it was, and
// KovraRuntimeException carries a German text naming the file and the reason.
//
//   KovraFileWriter file(path);
//   QTextStream out(&file.device());
//   out << ...;
//   out.flush();
//   file.commit();

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <optional>

class KovraFileWriter
{
public:
    // Opens the temporary file; `permissions`, when given, hold before the first byte is written.
    explicit KovraFileWriter(const QString &path, std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    KovraFileWriter(const KovraFileWriter &) = delete;
    KovraFileWriter &operator=(const KovraFileWriter &) = delete;

    // For writers that stream into a device (QTextStream, QXmlStreamWriter); flush them before commit().
    QIODevice &device() { return m_file; }
    void write(const QByteArray &bytes);
    // Puts the new file in place, or throws when any write, the flush or the replacement failed.
    void commit();

    // The whole file in one step.
    static void write_file(const QString &path, const QByteArray &bytes,
                           std::optional<QFileDevice::Permissions> permissions = std::nullopt);

private:
    [[noreturn]] void fail() const;

    QSaveFile m_file;
};
