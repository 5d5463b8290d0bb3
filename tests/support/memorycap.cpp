/*
 * Lowers the soft address-space limit to the present size plus an allowance, and puts the old
 * limits back on destruction.
 */
#include "support/memorycap.h"

#include <QFile>

#include <unistd.h>

MemoryCap::MemoryCap(qint64 extra_bytes)
{
    getrlimit(RLIMIT_AS, &m_before);
    QFile statm("/proc/self/statm");
    statm.open(QIODevice::ReadOnly);
    // The first field of statm is the total program size in pages.
    const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
    rlimit cap = m_before;
    cap.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + extra_bytes);
    m_capped = setrlimit(RLIMIT_AS, &cap) == 0;
}

MemoryCap::~MemoryCap()
{
    setrlimit(RLIMIT_AS, &m_before);
}
