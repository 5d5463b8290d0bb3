#include "database/wal_checkpointer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>

#include <sqlite3.h>

#include <atomic>

namespace {

// Pages of the log after which it is folded back: about 2 MB. A log that still grows beyond the
// second mark, as while the program writes without a pause, is folded back at once, as SQLite
// itself would do.
constexpr int hand_over_pages = 500;
constexpr int most_pages = 900;

// PASSIVE: readers and the program's writes go on meanwhile. Passes follow each other until
// one finds nothing new: the program's next write starts the log anew only when everything in
// it was folded back, and a commit just after the first pass would leave it one step behind.
void fold_back(const QByteArray &file)
{
    sqlite3 *db = nullptr;
    // A new connection finds the log when it first reads the database.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr) == SQLITE_OK) {
        int previous = -1;
        for (int pass = 0; pass < 20; ++pass) {
            int log = 0;
            int folded = 0;
            const int result = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &folded);
            // Busy: the program's own commit folds the log back just now.
            if (result != SQLITE_OK) {
                if (result != SQLITE_BUSY)
                    qWarning().noquote() << "WAL checkpoint failed:" << sqlite3_errmsg(db);
                break;
            }
            if (log == previous && folded == log)
                break;
            previous = log;
            QThread::msleep(20);
        }
    }
    sqlite3_close(db);
}

// The application's checkpointer, a child of the application object; the commits of every
// thread hand it their log.
class Checkpointer : public QObject
{
public:
    explicit Checkpointer(QObject *application) : QObject(application)
    {
        m_pool.setMaxThreadCount(1);
        const QMutexLocker lock(&s_mutex);
        s_current = this;
    }

    // Commits from now on fold back only at the second mark; the checkpoint under way ends first.
    ~Checkpointer() override
    {
        {
            const QMutexLocker lock(&s_mutex);
            s_current = nullptr;
        }
        m_pool.waitForDone();
    }

    static bool folding()
    {
        const QMutexLocker lock(&s_mutex);
        return s_current && s_current->m_running;
    }

    // False while no application runs.
    static bool hand_over(const QByteArray &file)
    {
        const QMutexLocker lock(&s_mutex);
        if (s_current)
            s_current->start(file);
        return s_current != nullptr;
    }

private:
    void start(const QByteArray &file)
    {
        if (m_running.exchange(true))
            return;
        m_pool.start([this, file] {
            fold_back(file);
            m_running = false;
        });
    }

    static QBasicMutex s_mutex;
    static Checkpointer *s_current;
    std::atomic<bool> m_running{false};
    QThreadPool m_pool;
};

QBasicMutex Checkpointer::s_mutex;
Checkpointer *Checkpointer::s_current = nullptr;

void make_checkpointer()
{
    new Checkpointer(QCoreApplication::instance());
}

// The mark of the window's connection, which folds back itself only without a checkpointer.
char window_mark;

int after_commit(void *mark, sqlite3 *connection, const char *schema, int pages)
{
    if (pages < hand_over_pages)
        return SQLITE_OK;
    if ((pages < most_pages || mark == &window_mark)
        && Checkpointer::hand_over(QByteArray(sqlite3_db_filename(connection, schema))))
        return SQLITE_OK;
    if (pages >= most_pages)
        sqlite3_wal_checkpoint_v2(connection, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

} // namespace

// Every application object gets one as it is made.
Q_COREAPP_STARTUP_FUNCTION(make_checkpointer)

namespace WalCheckpointer {

void take_over(sqlite3 *connection, bool window_thread)
{
    sqlite3_wal_hook(connection, after_commit, window_thread ? &window_mark : nullptr);
}

bool idle()
{
    return !Checkpointer::folding();
}

} // namespace WalCheckpointer
