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
constexpr int grenze = 500;
constexpr int hoechstens = 900;

// PASSIVE: readers and the program's writes go on meanwhile. Passes follow each other until
// one finds nothing new: the program's next write starts the log anew only when everything in
// it was folded back, and a commit just after the first pass would leave it one step behind.
void falten(const QByteArray &datei)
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
        return s_current && s_current->m_laeuft;
    }

    // False while no application runs.
    static bool hand_over(const QByteArray &datei)
    {
        const QMutexLocker lock(&s_mutex);
        if (s_current)
            s_current->start(datei);
        return s_current != nullptr;
    }

private:
    void start(const QByteArray &datei)
    {
        if (m_laeuft.exchange(true))
            return;
        m_pool.start([this, datei] {
            falten(datei);
            m_laeuft = false;
        });
    }

    static QBasicMutex s_mutex;
    static Checkpointer *s_current;
    std::atomic<bool> m_laeuft{false};
    QThreadPool m_pool;
};

QBasicMutex Checkpointer::s_mutex;
Checkpointer *Checkpointer::s_current = nullptr;

void make_checkpointer()
{
    new Checkpointer(QCoreApplication::instance());
}

// The mark of the window's connection, which folds back itself only without a checkpointer.
char fenster;

int nach_commit(void *marke, sqlite3 *connection, const char *schema, int seiten)
{
    if (seiten < grenze)
        return SQLITE_OK;
    if ((seiten < hoechstens || marke == &fenster)
        && Checkpointer::hand_over(QByteArray(sqlite3_db_filename(connection, schema))))
        return SQLITE_OK;
    if (seiten >= hoechstens)
        sqlite3_wal_checkpoint_v2(connection, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

} // namespace

// Every application object gets one as it is made.
Q_COREAPP_STARTUP_FUNCTION(make_checkpointer)

namespace WalCheckpointer {

void uebernehmen(sqlite3 *connection, bool fensterthread)
{
    sqlite3_wal_hook(connection, nach_commit, fensterthread ? &fenster : nullptr);
}

bool idle()
{
    return !Checkpointer::folding();
}

} // namespace WalCheckpointer
