/*
 * Answers the live-timing requests from one handler: route_of names the route, answer() records
 * the request and gives the scripted reply or a default one. The HTTP server's thread runs
 * answer() while the callers' threads script replies and read requests, so m_mutex guards the maps
 * and the race counter.
 */
#include "support/fakelivetiming.h"

#include <QMutexLocker>

namespace {

std::optional<FakeLivetiming::Route> route_of(const FakeHttpRequest &request)
{
    if (request.method == "POST" && request.path == QLatin1String("/api/connect"))
        return FakeLivetiming::Route::Connect;
    if (request.method == "POST" && request.path == QLatin1String("/api/times"))
        return FakeLivetiming::Route::Times;
    if (request.method == "POST" && request.path == QLatin1String("/api/disconnect"))
        return FakeLivetiming::Route::Disconnect;
    // What follows the prefix is not checked: "/api/race/7" and "/api/race/" are both this route.
    if (request.method == "DELETE" && request.path.startsWith(QLatin1String("/api/race/")))
        return FakeLivetiming::Route::Delete;
    return std::nullopt;
}

} // namespace

FakeLivetiming::FakeLivetiming(const std::optional<FakeTls> &tls, quint16 port)
    : m_server([this](const FakeHttpRequest &request) { return answer(request); }, tls, port)
{
}

void FakeLivetiming::script(Route route, const FakeHttpResponse &response)
{
    QMutexLocker lock(&m_mutex);
    m_scripted.insert(route, response);
}

QList<FakeHttpRequest> FakeLivetiming::requests(Route route) const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.value(route);
}

FakeHttpResponse FakeLivetiming::answer(const FakeHttpRequest &request)
{
    const auto route = route_of(request);
    // A request without a route, such as a GET of "/api/times", leaves no entry in m_requests.
    if (!route)
        return FakeHttpResponse::text("nicht gefunden", 404);
    QMutexLocker lock(&m_mutex);
    // Recorded first, so requests with a scripted reply are listed too; those replies use up no
    // race id.
    m_requests[*route].append(request);
    if (m_scripted.contains(*route))
        return m_scripted.value(*route);
    switch (*route) {
    case Route::Connect:
        return FakeHttpResponse::json("{\"race_id\": " + QByteArray::number(m_next_race_id++) + "}");
    case Route::Times:
        return FakeHttpResponse::json("{\"success\": true}");
    case Route::Disconnect:
    case Route::Delete:
        break;
    }
    return FakeHttpResponse::json("{}");
}
