#pragma once
// The program logs through Qt's message functions: qDebug/qInfo/qWarning/qCritical reach the main
// log. The three named logs are logging categories; their records go to their own file and
// also to the main log.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWebsocketEvents) // "websocket_events.log"
Q_DECLARE_LOGGING_CATEGORY(lcWebserviceCalls) // "webservice_calls.log"
Q_DECLARE_LOGGING_CATEGORY(lcSlowQueries)     // "slow_queries.log"
