#pragma once
// Caps the process's address space while it lives, so a reader whose memory grows with what a
// file claims instead of what it holds fails at once (std::bad_alloc) instead of taking the
// machine's memory.

#include <QtGlobal>

#include <sys/resource.h>

class MemoryCap
{
public:
    // The cap lies `extra_bytes` above what the process takes now.
    explicit MemoryCap(qint64 extra_bytes);
    ~MemoryCap();
    MemoryCap(const MemoryCap &) = delete;
    MemoryCap &operator=(const MemoryCap &) = delete;

    bool capped() const { return m_capped; }

private:
    rlimit m_before{};
    bool m_capped = false;
};
