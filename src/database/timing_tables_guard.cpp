/*
 * Checks writes to the timing tables while a statement is being prepared. SQLite calls authorize
 * for the actions it compiles on a guarded connection; unrelated ones pass, and a write to be
 * reported is logged and then denied or let through as refuses() decides. The bookkeeping between
 * calls is kept per thread, while the release switch is atomic because it applies to all threads.
 */
#include "database/timing_tables_guard.h"

#include <QByteArray>
#include <QtDebug>

#include <sqlite3.h>

#include <atomic>

namespace {

std::atomic<bool> refuse_in_release{false};

bool refuses()
{
#ifdef QT_NO_DEBUG
    return refuse_in_release;
#else
    return true;
#endif
}

bool is_timing_table(const char *table)
{
    return qstrcmp(table, "zeiten") == 0 || qstrcmp(table, "zeiten_log") == 0 || qstrcmp(table, "ereignis_log") == 0;
}

// SQLite asks while it prepares one statement on the thread's connection, in the order of the
// statement's parts: the foreign keys' own changes come right after the delete of their parent
// row, behind the deletes of other tables the delete cascades into.
thread_local bool after_starter_delete = false;

// A counter rather than a flag, so that SetUpRows objects may nest; each has to be destroyed on
// the thread that created it.
thread_local int rows_set_up = 0;

const char *action_name(int action)
{
    return action == SQLITE_INSERT ? "INSERT INTO" : action == SQLITE_UPDATE ? "UPDATE" : "DELETE FROM";
}

int authorize(void *, int action, const char *table, const char *column, const char *database, const char *trigger)
{
    // For other action codes the string arguments mean something else, so they must not be read as
    // table and column before this return.
    if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE)
        return SQLITE_OK;
    // A temporary table of the same name belongs to the schema temp and is not held to the rule.
    const bool timing = is_timing_table(table) && qstrcmp(database, "main") == 0;
    const bool starter_set_null = after_starter_delete && action == SQLITE_UPDATE && qstrcmp(table, "zeiten") == 0
                                  && qstrcmp(column, "starter_id") == 0 && !trigger;
    if (action == SQLITE_DELETE && qstrcmp(table, "starter") == 0)
        after_starter_delete = true;
    else if (action != SQLITE_DELETE || timing)
        after_starter_delete = false;
    if (!timing || starter_set_null || rows_set_up > 0)
        return SQLITE_OK;
    qCritical().noquote() << QStringLiteral("%1 %2%3 auf einer anderen Verbindung als der des Schreibers der Zeiten%4")
                                 .arg(QLatin1String(action_name(action)), QString::fromUtf8(table),
                                      trigger ? QStringLiteral(" (durch %1)").arg(QString::fromUtf8(trigger)) : QString(),
                                      refuses() ? QStringLiteral(": abgelehnt") : QString());
    return refuses() ? SQLITE_DENY : SQLITE_OK;
}

} // namespace

void TimingTablesGuard::install(sqlite3 *connection)
{
    // A connection holds one authorizer, so this replaces any set before; allow() clears it with a
    // null callback.
    sqlite3_set_authorizer(connection, &authorize, nullptr);
}

void TimingTablesGuard::allow(sqlite3 *connection)
{
    sqlite3_set_authorizer(connection, nullptr, nullptr);
}

void TimingTablesGuard::refuse_in_every_build()
{
    refuse_in_release = true;
}

TimingTablesGuard::SetUpRows::SetUpRows()
{
    ++rows_set_up;
}

TimingTablesGuard::SetUpRows::~SetUpRows()
{
    --rows_set_up;
}
