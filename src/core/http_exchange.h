#pragma once
// One blocking HTTP exchange for the web clients and the downloads, which run inside workers: each
// thread keeps its own network manager (so connections are reused by the calls of that thread) and
// waits for the answer in a local event loop, with a time-out for setting up the connection, one
// for every wait on the server afterwards and, where asked, one for the whole exchange. Redirects
// follow the request's own policy. Beside it the pieces every client shares: its log lines, the
// status check and the errors of a failed attempt.

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <utility>

class QNetworkRequest;
class QUrl;

// Query parameters in their order.
using KovraQuery = QList<std::pair<QString, QString>>;

namespace HttpExchange {

struct Options
{
    int connect_timeout_ms = 3000;
    int read_timeout_ms = 3000;
    // Off: the call goes straight to the server, whatever proxy the system names.
    bool use_proxy = true;
    // Above 0: the whole exchange ends after this long.
    int total_timeout_ms = 0;
    // Asked every 100 ms while waiting; true ends the exchange.
    std::function<bool()> cancelled = nullptr;
    // An answer whose body goes past this ends the exchange as soon as the server announces or
    // sends more, so no server can make the program hold or log more. None of the program's
    // servers answers with more than a few MB.
    qint64 max_body_bytes = qint64(64) * 1024 * 1024;
};

// What one attempt brought back.
struct Result
{
    // TooLarge: the answer's head came (status, headers), its body went past `max_body_bytes`;
    // `body` holds its start.
    enum class Outcome { Answer, TooLarge, ConnectFailed, Dropped, ReadTimeout, TotalTimeout, Cancelled };
    Outcome outcome = Outcome::Answer;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool connect_timed_out = false;
    int status = 0;
    QByteArray reason;
    QByteArray content_type;
    QByteArray location;
    QByteArray body;
    // The body's whole size: as the server announced it, else what arrived; -1 when a body cut
    // short had no announced size.
    qint64 body_size = 0;
    // `max_body_bytes` of the exchange.
    qint64 body_limit = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    // From sending until the answer's head arrived (or until the attempt ended).
    qint64 elapsed_us = 0;

    double elapsed_seconds() const { return double(elapsed_us) / 1e6; }
    // The server labelled the body JSON.
    bool is_json() const { return content_type.contains("application/json"); }
};

// Sends one request ("GET", "DELETE" or any other verb with `body`) and waits for its end.
Result exchange(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body,
                const Options &options);

// Drops the open connections of the calling thread's manager (`use_proxy` as in Options).
void clear_connections(bool use_proxy = true);

// "a=1&b=%C3%A4+c": each name and value percent-encoded in UTF-8, blanks as "+".
QByteArray form_encode(const KovraQuery &pairs);

// "SS" or "SS.ffffff": the seconds of the duration within its minute, for the log lines.
QString response_time(qint64 microseconds);

// The request's lines in the main log (debug) and in "webservice_calls.log"; `address` with the
// query as it may be shown (passwords masked).
void log_request(const QString &method, const QString &address);

// "HTTP request failed. ", after the German sentence naming the operation when `description`
// is given: the start of every error text of a call.
QString error_prefix(const QString &description);

// A German text for a failed attempt (or an answer too large) that names only `server` (never the address with its query,
// which may hold a password).
QString transport_error_text(const Result &result, const QString &server);

// Logs "RESPONSE: ConnectionError" and throws KovraConnectionError with `text`.
[[noreturn]] void throw_connection_error(const QString &text);

// The answer's line in the main log: "after request GET <address> status code: 200, response
// time: 05.123456s" (`address` as for log_request).
void log_answer(const QString &method, const QString &address, const Result &result);

// How "webservice_calls.log" shows an accepted status: "Status 200, response time: …", or with the
// reason as "Status 200 OK , response time: …".
enum class StatusLine { Code, CodeAndReason };
void log_accepted(const Result &result, StatusLine line);

// A refused status: warnings with the status and the body (its first 2 KB and its size when
// longer) in "webservice_calls.log", then KovraApplicationError with `prefix` + "Status: 404 Not
// Found".
[[noreturn]] void refuse_status(const Result &result, const QString &prefix);

// {"elapsed": seconds until the answer's head}: what every client's answer record starts with.
QVariantMap answer_record(const Result &result);

// The body parsed as JSON. A broken body throws KovraApplicationError with `prefix` + `broken`,
// "{error}" in it replaced by the parser's reason.
QVariant json_body(const Result &result, const QString &prefix, const QString &broken);

} // namespace HttpExchange
