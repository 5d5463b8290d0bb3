#include "database/wal_checkpointer.h"

#include <QByteArray>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>

#include <sqlite3.h>

#include <atomic>

namespace {

// Pages of the log after which it is folded back: about 2 MB. A log that still grows beyond the
// second mark, as while the program writes without a pause, is folded back at once, as SQLite
// itself would do.
constexpr int grenze = 500;
constexpr int hoechstens = 900;

class Checkpointer
{
public:
    Checkpointer() { m_pool.setMaxThreadCount(1); }

    void nach_commit(const QByteArray &datei, int seiten)
    {
        if (seiten < grenze || m_laeuft.exchange(true))
            return;
        m_pool.start([this, datei] {
            falten(datei);
            m_laeuft = false;
        });
    }

private:
    // PASSIVE: readers and the program's writes go on meanwhile. Passes follow each other until
    // one finds nothing new: the program's next write starts the log anew only when everything in
    // it was folded back, and a commit just after the first pass would leave it one step behind.
    static void falten(const QByteArray &datei)
    {
        sqlite3 *db = nullptr;
        // A new connection finds the log when it first reads the database.
        if (sqlite3_open_v2(datei.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr) == SQLITE_OK) {
            int vorher = -1;
            for (int durchgang = 0; durchgang < 20; ++durchgang) {
                int log = 0;
                int gefaltet = 0;
                const int ergebnis = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &gefaltet);
                // Busy: the program's own commit folds the log back just now.
                if (ergebnis != SQLITE_OK) {
                    if (ergebnis != SQLITE_BUSY)
                        qWarning().noquote() << "WAL checkpoint failed:" << sqlite3_errmsg(db);
                    break;
                }
                if (log == vorher && gefaltet == log)
                    break;
                vorher = log;
                QThread::msleep(20);
            }
        }
        sqlite3_close(db);
    }

    QThreadPool m_pool;
    std::atomic<bool> m_laeuft{false};
};

// One for the program's one connection; its pool finishes a checkpoint under way at exit.
Checkpointer &checkpointer()
{
    static Checkpointer instance;
    return instance;
}

// The mark of a connection that never folds back itself.
char fenster;

int nach_commit(void *marke, sqlite3 *connection, const char *schema, int seiten)
{
    if (seiten >= hoechstens && marke != &fenster)
        sqlite3_wal_checkpoint_v2(connection, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else
        checkpointer().nach_commit(QByteArray(sqlite3_db_filename(connection, schema)), seiten);
    return SQLITE_OK;
}

} // namespace

namespace WalCheckpointer {

void uebernehmen(sqlite3 *connection, bool fensterthread)
{
    sqlite3_wal_hook(connection, nach_commit, fensterthread ? &fenster : nullptr);
}

} // namespace WalCheckpointer
