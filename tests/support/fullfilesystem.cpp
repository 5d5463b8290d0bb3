/*
 * Mounts a small tmpfs over a temporary directory and fills or empties it through one filler file.
 * A failed mount leaves m_mounted false and the reason in m_why_not.
 */
#include "support/fullfilesystem.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

FullFileSystem::FullFileSystem(const QString &size)
{
    if (geteuid() != 0) {
        m_why_not = QStringLiteral("the test does not run as root");
        return;
    }
    const QByteArray target = QFile::encodeName(m_dir.path());
    const QByteArray options = "size=" + size.toLatin1();
    if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_why_not = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

FullFileSystem::~FullFileSystem()
{
    // Detaching lazily works even while files in it are still open. It must precede the
    // destruction of m_dir, which removes the directory itself.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString FullFileSystem::path() const
{
    return m_dir.path();
}

void FullFileSystem::fill()
{
    const QByteArray filler = QFile::encodeName(m_dir.filePath(QStringLiteral("filler")));
    // Appending lets a second fill() take up room freed since the first, instead of overwriting
    // the filler from its start.
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const QByteArray block(1024, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last partial block as well.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
}

void FullFileSystem::release()
{
    QFile::remove(m_dir.filePath(QStringLiteral("filler")));
}
