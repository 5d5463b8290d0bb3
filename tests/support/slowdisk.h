#pragma once

#include <QString>

// A disk whose flushes take as long as the test says: while the object lives, SQLite's default
// file system is one that waits before each flush, so every connection opened meanwhile waits in
// its commits as on a slow or busy disk, on whichever thread commits. Connections opened before
// keep the real one; those opened meanwhile may outlive the object (they flush at once again).
// It can also refuse to open files for one thread, as a disk that a thread cannot reach.
class SlowDisk
{
public:
    SlowDisk();
    ~SlowDisk();
    SlowDisk(const SlowDisk &) = delete;
    SlowDisk &operator=(const SlowDisk &) = delete;

    // How long each flush takes from now on; none at first.
    void set_flush_ms(int ms);
    // The flushes so far, on every thread.
    int flushes() const;
    // From now on a thread of this name opens no file (SQLite's "cannot open"); empty: every
    // thread opens again.
    void refuse_opens_on(const QString &thread_name);
};
