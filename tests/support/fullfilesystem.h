#pragma once

#include <QString>
#include <QTemporaryDir>

// A tiny tmpfs (64 KiB unless `size` says otherwise, as "8m") mounted for the object's lifetime,
// so that a test can fill it up and see what the program does on a full disk. Only root may
// mount; elsewhere `is_mounted()` is false and `why_not()` tells the reason for the test's skip
// message.
class FullFileSystem
{
public:
    explicit FullFileSystem(const QString &size = QStringLiteral("64k"));
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool is_mounted() const { return m_mounted; }
    QString why_not() const { return m_why_not; }
    QString path() const;
    // Takes every free block with a filler file; afterwards no write finds room.
    void fill();
    // Removes the filler: the room is back.
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why_not;
};

// Skips the running test unless the full file system could be mounted.
#define KOVRA_REQUIRE_FULL_FILE_SYSTEM(fs)                                                           \
    do {                                                                                             \
        if (!(fs).is_mounted())                                                                      \
            QSKIP(qPrintable(QStringLiteral("needs a small tmpfs, which root may mount: ") + (fs).why_not())); \
    } while (false)
