/*
 * Runs a second SQLite connection on its own thread and reports its lock and commits through
 * atomics, until stop() or the destructor joins it.
 */
#include "support/otherwriter.h"

#include <sqlite3.h>

#include <chrono>

// The thread is the last member, so the flags it uses are initialised before it runs.
OtherWriter::OtherWriter(const QString &path, int hold_ms) : m_thread([this, path, hold_ms] { run(path, hold_ms); }) {}

OtherWriter::~OtherWriter()
{
    stop();
}

void OtherWriter::stop()
{
    m_stop = true;
    // This waits out a hold in full, since only the insert loop looks at the flag; a second call
    // finds nothing to join.
    if (m_thread.joinable())
        m_thread.join();
}

void OtherWriter::run(const QString &path, int hold_ms)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 1000);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS fremd (x INTEGER)", nullptr, nullptr, nullptr);
    if (hold_ms > 0) {
        // IMMEDIATE takes the write lock at once, without waiting for a first write.
        m_held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
        m_released = true;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    while (hold_ms == 0 && !m_stop) {
        if (sqlite3_exec(db, "INSERT INTO fremd VALUES (1)", nullptr, nullptr, nullptr) == SQLITE_OK)
            ++m_commits;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sqlite3_close(db);
}
