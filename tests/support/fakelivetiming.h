#pragma once

#include "support/fakehttpserver.h"

#include <QMap>
#include <QMutex>

#include <optional>

// The Velmor live-timing service on 127.0.0.1: POST "/api/connect", "/api/times" and
// "/api/disconnect", DELETE "/api/race/<id>". Unless a reply is scripted, connect answers a new
// race id (1, 2, ...), times {"success": true}, disconnect and delete {}; other addresses 404.
class FakeLivetiming
{
public:
    enum class Route { Connect, Times, Disconnect, Delete };

    explicit FakeLivetiming(const std::optional<FakeTls> &tls = std::nullopt, quint16 port = 0);

    // The reply of every further request of `route`.
    void script(Route route, const FakeHttpResponse &response);
    // The requests of one route, oldest first.
    QList<FakeHttpRequest> requests(Route route) const;
    FakeHttpServer &server() { return m_server; }

private:
    FakeHttpResponse answer(const FakeHttpRequest &request);

    mutable QMutex m_mutex;
    QMap<Route, FakeHttpResponse> m_scripted;
    QMap<Route, QList<FakeHttpRequest>> m_requests;
    int m_next_race_id = 1;
    FakeHttpServer m_server; // last: it calls answer() until it is gone
};
