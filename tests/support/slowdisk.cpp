/*
 * Puts a thin layer between SQLite and its default file system (VFS) that delays each sync and can
 * refuse opens by thread name. The constructor registers a copy of the default VFS with its own
 * open function; slow_open places the real file behind a wrapper, and the wrapper's method table
 * forwards calls to it. Delay, count and refused name are process-wide, since SQLite calls in from
 * whichever thread uses a file, and files may outlive the SlowDisk.
 */
#include "support/slowdisk.h"

#include <QMutex>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> flush_ms{0};
QBasicMutex refused_mutex;
// Read and written only under refused_mutex, because a QString must not be read while another
// thread assigns it.
QString refused_thread;
std::atomic<int> flush_count{0};
sqlite3_vfs *real_vfs = nullptr;
sqlite3_vfs slow_vfs;

// The real file lies right behind the wrapper, in the memory SQLite gives for both.
struct SlowFile
{
    // Must stay the first member: SQLite hands back a plain sqlite3_file pointer, which real_file
    // casts to SlowFile.
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real_file(sqlite3_file *file)
{
    return reinterpret_cast<SlowFile *>(file)->real;
}

const sqlite3_io_methods &real_methods(sqlite3_file *file)
{
    return *real_file(file)->pMethods;
}

int slow_sync(sqlite3_file *file, int flags)
{
    // Counted before the wait, so a test can notice a flush that is still under way.
    ++flush_count;
    std::this_thread::sleep_for(std::chrono::milliseconds(flush_ms.load()));
    return real_methods(file).xSync(real_file(file), flags);
}

int shm_map(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    return real_methods(file).xShmMap(real_file(file), region, size, extend, memory);
}

int fetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **memory)
{
    // A null pointer with SQLITE_OK tells SQLite that nothing is mapped, and it reads through
    // xRead instead.
    if (!real_methods(file).xFetch) {
        *memory = nullptr;
        return SQLITE_OK;
    }
    return real_methods(file).xFetch(real_file(file), offset, amount, memory);
}

int unfetch(sqlite3_file *file, sqlite3_int64 offset, void *memory)
{
    return real_methods(file).xUnfetch ? real_methods(file).xUnfetch(real_file(file), offset, memory) : SQLITE_OK;
}

// The entries follow the field order of sqlite3_io_methods. Version 3 announces the shared-memory
// and fetch entries, so SQLite may call them.
const sqlite3_io_methods slow_methods = {
    3,
    [](sqlite3_file *f) { return real_methods(f).xClose(real_file(f)); },
    [](sqlite3_file *f, void *data, int amount, sqlite3_int64 offset) {
        return real_methods(f).xRead(real_file(f), data, amount, offset);
    },
    [](sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset) {
        return real_methods(f).xWrite(real_file(f), data, amount, offset);
    },
    [](sqlite3_file *f, sqlite3_int64 size) { return real_methods(f).xTruncate(real_file(f), size); },
    slow_sync,
    [](sqlite3_file *f, sqlite3_int64 *size) { return real_methods(f).xFileSize(real_file(f), size); },
    [](sqlite3_file *f, int lock) { return real_methods(f).xLock(real_file(f), lock); },
    [](sqlite3_file *f, int lock) { return real_methods(f).xUnlock(real_file(f), lock); },
    [](sqlite3_file *f, int *reserved) { return real_methods(f).xCheckReservedLock(real_file(f), reserved); },
    [](sqlite3_file *f, int op, void *arg) { return real_methods(f).xFileControl(real_file(f), op, arg); },
    [](sqlite3_file *f) { return real_methods(f).xSectorSize(real_file(f)); },
    [](sqlite3_file *f) { return real_methods(f).xDeviceCharacteristics(real_file(f)); },
    shm_map,
    [](sqlite3_file *f, int offset, int n, int flags) { return real_methods(f).xShmLock(real_file(f), offset, n, flags); },
    [](sqlite3_file *f) { real_methods(f).xShmBarrier(real_file(f)); },
    [](sqlite3_file *f, int remove) { return real_methods(f).xShmUnmap(real_file(f), remove); },
    fetch,
    unfetch,
};

int slow_open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *out_flags)
{
    auto *slow = reinterpret_cast<SlowFile *>(file);
    {
        const QMutexLocker lock(&refused_mutex);
        if (!refused_thread.isEmpty() && QThread::currentThread()->objectName() == refused_thread) {
            // Null methods keep SQLite from calling xClose, which would follow the real pointer
            // that is not set yet.
            slow->base.pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    // The first byte after the wrapper: with 8-byte pointers SlowFile takes 16 bytes, so the real
    // file starts at offset 16. The szOsFile set in the constructor reserves room for both.
    slow->real = reinterpret_cast<sqlite3_file *>(slow + 1);
    const int result = real_vfs->xOpen(real_vfs, name, slow->real, flags, out_flags);
    // SQLite closes only a file that has its methods.
    slow->base.pMethods = slow->real->pMethods ? &slow_methods : nullptr;
    return result;
}

} // namespace

SlowDisk::SlowDisk()
{
    // Done once per process: a second lookup while slow_vfs is registered would find slow_vfs
    // itself, and its open would then call itself.
    if (!real_vfs) {
        real_vfs = sqlite3_vfs_find(nullptr);
        slow_vfs = *real_vfs;
        slow_vfs.zName = "slowdisk";
        slow_vfs.pNext = nullptr;
        slow_vfs.szOsFile = int(sizeof(SlowFile)) + real_vfs->szOsFile;
        slow_vfs.xOpen = slow_open;
    }
    flush_ms = 0;
    sqlite3_vfs_register(&slow_vfs, 1);
}

SlowDisk::~SlowDisk()
{
    refuse_opens_on(QString());
    flush_ms = 0;
    // The real VFS becomes SQLite's default again. The static tables stay in place, as files still
    // open go on using them.
    sqlite3_vfs_unregister(&slow_vfs);
}

void SlowDisk::set_flush_ms(int ms)
{
    flush_ms = ms;
}

int SlowDisk::flushes() const
{
    return flush_count;
}

void SlowDisk::refuse_opens_on(const QString &thread_name)
{
    const QMutexLocker lock(&refused_mutex);
    refused_thread = thread_name;
}
