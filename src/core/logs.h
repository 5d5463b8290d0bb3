#pragma once
// The program logs through Qt's message functions: qDebug/qInfo/qWarning/qCritical reach the main
// log. The three named logs are logging categories; their records go to their own file and
// also to the main log.
//
// After KovraLogs::setup() every record goes, as "2026-12-15 07:39:00,123 INFO text", to
// "kovra.log" in the data folder and to standard output; records of a named category also go,
// as "2026-12-15 07:39:00,123 text", to its own file. Levels: qDebug DEBUG, qInfo INFO,
// qWarning WARNING, qCritical ERROR, qFatal CRITICAL. Every file turns over at local midnight.
// Any thread may log; each record is written whole. A record the main log cannot take (a full
// disk) goes to standard error instead.

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcWebsocketEvents) // "websocket_events.log"
Q_DECLARE_LOGGING_CATEGORY(lcWebserviceCalls) // "webservice_calls.log"
Q_DECLARE_LOGGING_CATEGORY(lcSlowQueries)     // "slow_queries.log"

namespace KovraLogs {

using Clock = std::function<QDateTime()>;

struct Options
{
    bool to_stdout = true;
    // Local time of each record; the system clock when empty.
    Clock clock;
};

// Opens the four log files in `data_path` and routes Qt's messages into them, level INFO.
// Throws KovraRuntimeException when a file cannot be opened (nothing is routed then).
void setup(const QString &data_path, const Options &options = {});
// DEBUG records are written while this is on.
void set_debug(bool on);
// Flushes and closes the files and gives Qt's messages back to the handler active before setup().
void shutdown();

} // namespace KovraLogs
