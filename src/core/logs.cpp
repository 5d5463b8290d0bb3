#include "core/logs.h"

Q_LOGGING_CATEGORY(lcWebsocketEvents, "websocket_events")
Q_LOGGING_CATEGORY(lcWebserviceCalls, "webservice_calls")
Q_LOGGING_CATEGORY(lcSlowQueries, "slow_queries")
