/*
 * Runs one HTTP request at a time to its end and turns the result into log lines, error texts,
 * exceptions or JSON. exchange() blocks its caller and puts everything that happened into a
 * Result, which the later functions only read. Failures without an accepted answer get their text
 * from transport_error_text(); an unwanted status goes through refuse_status(), a body through
 * json_body(). The network managers are kept per thread and shared by its successive exchanges.
 */
#include "core/http_exchange.h"

#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/logs.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QThreadStorage>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// How often a running exchange asks whether it is cancelled.
constexpr int cancel_check_ms = 100;

// Both start null and are made on first use, kept apart because the proxy is a setting of the
// manager, not of a request.
struct ThreadSessions
{
    QNetworkAccessManager *proxied = nullptr;
    QNetworkAccessManager *direct = nullptr;
};

// The managers of the calling thread; QThreadStorage deletes them when the thread ends.
QNetworkAccessManager &thread_session(bool use_proxy)
{
    static QThreadStorage<ThreadSessions *> sessions;
    if (!sessions.hasLocalData())
        sessions.setLocalData(new ThreadSessions);
    ThreadSessions &own = *sessions.localData();
    // A reference to the slot, so that the manager created below is stored for later calls on this
    // thread and its open connections can be reused.
    QNetworkAccessManager *&manager = use_proxy ? own.proxied : own.direct;
    if (!manager) {
        manager = new QNetworkAccessManager;
        if (!use_proxy)
            manager->setProxy(QNetworkProxy::NoProxy);
    }
    return *manager;
}

QByteArray form_value(const QString &text)
{
    // The space is named as one to encode and its %20 then becomes "+"; a real plus sign is
    // already %2B by then, so "a b+c" gives "a+b%2Bc".
    return QUrl::toPercentEncoding(text, "", " ").replace("%20", "+");
}

} // namespace

namespace HttpExchange {

// Waits in a local event loop while the reply's signals and the timers work on the locals of this
// frame. Whatever ends the exchange early sets `expired` and aborts the reply, whose finished
// signal leaves the loop. Timeouts and network failures are returned in the outcome, not thrown.
// For GET and DELETE the body is not sent.
Result exchange(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body,
                const Options &options)
{
    QNetworkAccessManager &session = thread_session(options.use_proxy);
    QNetworkReply *reply = nullptr;
    if (method == "GET")
        reply = session.get(request);
    else if (method == "DELETE")
        reply = session.deleteResource(request);
    else
        reply = session.sendCustomRequest(request, method, body);

    Result result;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    bool sent = false;
    bool headArrived = false;
    enum class Expired { No, Connect, Read, Total, Cancelled, TooLarge } expired = Expired::No;
    qint64 announced = -1;
    qint64 received = 0;
    // The body as it arrives, kept up to the bound: what goes past it ends the exchange.
    const auto take_body = [&] {
        const QByteArray piece = reply->readAll();
        received += piece.size();
        // received counts everything read while result.body stops at the bound. With a bound of
        // 100 and two pieces of 60, the body takes 60 and then 40, received is 120, and the
        // exchange ends as TooLarge.
        const qint64 room = options.max_body_bytes - result.body.size();
        result.body += piece.left(std::max<qint64>(room, 0));
        if (received > options.max_body_bytes && expired == Expired::No) {
            expired = Expired::TooLarge;
            reply->abort();
        }
    };
    QTimer connectTimer;
    QTimer readTimer;
    QTimer totalTimer;
    QTimer cancelCheck;
    connectTimer.setSingleShot(true);
    readTimer.setSingleShot(true);
    totalTimer.setSingleShot(true);
    const auto end_on = [&](QTimer &timer, Expired reason) {
        // The reason is captured by value because this parameter is gone when the timer fires.
        QObject::connect(&timer, &QTimer::timeout, reply, [&, reason] {
            expired = reason;
            reply->abort();
        });
    };
    end_on(connectTimer, Expired::Connect);
    end_on(readTimer, Expired::Read);
    end_on(totalTimer, Expired::Total);
    QObject::connect(&cancelCheck, &QTimer::timeout, reply, [&] {
        if (options.cancelled()) {
            expired = Expired::Cancelled;
            reply->abort();
        }
    });
    // Until the request is sent the connect limit holds; from here on the read limit does.
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [&] {
        sent = true;
        connectTimer.stop();
        readTimer.start(options.read_timeout_ms);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // The signal can come more than once; only the first sets the time, which thus leaves out
        // the body.
        if (!headArrived) {
            headArrived = true;
            result.elapsed_us = clock.nsecsElapsed() / 1000;
        }
        // Restarted at each sign of life, so the limit is on silence, not on the whole answer;
        // before requestSent the timer is idle and must stay so.
        if (readTimer.isActive())
            readTimer.start(options.read_timeout_ms);
        bool numeric = false;
        announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&numeric);
        if (!numeric)
            announced = -1;
        if (announced > options.max_body_bytes && expired == Expired::No) {
            expired = Expired::TooLarge;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (readTimer.isActive())
            readTimer.start(options.read_timeout_ms);
        take_body();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connectTimer.start(options.connect_timeout_ms);
    if (options.total_timeout_ms > 0)
        totalTimer.start(options.total_timeout_ms);
    if (options.cancelled)
        cancelCheck.start(cancel_check_ms);
    // A reply that has already finished will not emit finished again, and the loop would never
    // end. User input is held back while other events are handled.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    connectTimer.stop();
    readTimer.stop();
    totalTimer.stop();
    cancelCheck.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.error = reply->error();
    if (!headArrived)
        result.elapsed_us = clock.nsecsElapsed() / 1000;
    // These reasons come before the status because they may strike after the headers arrived.
    // Otherwise a status is enough for Answer: 404 counts as one, with Qt's error kept in
    // result.error.
    if (expired == Expired::Read) {
        result.outcome = Result::Outcome::ReadTimeout;
    } else if (expired == Expired::Total) {
        result.outcome = Result::Outcome::TotalTimeout;
    } else if (expired == Expired::Cancelled) {
        result.outcome = Result::Outcome::Cancelled;
    } else if (status.isValid() && (expired == Expired::No || expired == Expired::TooLarge)) {
        // Fetches what is still unread; this can pass the bound and set TooLarge, so the outcome
        // is chosen after it.
        if (expired == Expired::No)
            take_body();
        result.outcome = expired == Expired::No ? Result::Outcome::Answer : Result::Outcome::TooLarge;
        result.status = status.toInt();
        result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        result.content_type = reply->rawHeader("Content-Type");
        result.location = reply->rawHeader("Location");
        result.headers = reply->rawHeaderPairs();
        // Without an announced length the count is the size only if the exchange was not cut
        // short; -1 marks it as unknown.
        result.body_size = announced >= 0 ? announced : (expired == Expired::No ? received : -1);
        result.body_limit = options.max_body_bytes;
    } else {
        result.connect_timed_out = expired == Expired::Connect;
        // `sent` separates a connection lost after the request went out from one that never got
        // that far.
        result.outcome = sent ? Result::Outcome::Dropped : Result::Outcome::ConnectFailed;
    }
    // Finished, so it can go at once; nothing may reach the lambdas of this frame any more.
    reply->disconnect();
    delete reply;
    return result;
}

void clear_connections(bool use_proxy)
{
    thread_session(use_proxy).clearConnectionCache();
}

QByteArray form_encode(const KovraQuery &pairs)
{
    QByteArrayList parts;
    for (const auto &[name, value] : pairs)
        parts << form_value(name) + '=' + form_value(value);
    return parts.join('&');
}

QString response_time(qint64 microseconds)
{
    const qint64 seconds = (microseconds / 1000000) % 60;
    const qint64 micros = microseconds % 1000000;
    // Two digits, with microseconds only when there are some: 2500000 gives "02.500000", 3000000
    // gives "03".
    QString text = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    if (micros != 0)
        text += QStringLiteral(".%1").arg(micros, 6, 10, QLatin1Char('0'));
    return text;
}

void log_request(const QString &method, const QString &address)
{
    qDebug().noquote() << "before " + method + " request to " + address;
    qCInfo(lcWebserviceCalls).noquote() << "REQUEST: " + method + " " + address;
}

QString error_prefix(const QString &description)
{
    const QString prefix = QStringLiteral("HTTP request failed. ");
    if (description.isEmpty())
        return prefix;
    return tr("Beim Versuch, die Funktion \"{description}\" auszuführen, ist folgender Fehler aufgetreten:\n")
               .replace("{description}", description)
           + prefix;
}

QString transport_error_text(const Result &result, const QString &server)
{
    // The known reasons are tested first because after abort() result.error says only that the
    // operation was cancelled; the remaining outcomes go by Qt's code.
    if (result.outcome == Result::Outcome::ReadTimeout)
        return tr("Der Server {server} hat nicht rechtzeitig geantwortet.").replace("{server}", server);
    if (result.outcome == Result::Outcome::TooLarge)
        return tr("Die Antwort von {server} ist größer als {size}; so große Antworten nimmt das Programm nicht an.")
            .replace("{server}", server)
            .replace("{size}", size_text(result.body_limit));
    if (result.connect_timed_out)
        return tr("Zeitüberschreitung beim Verbindungsaufbau zu {server}.").replace("{server}", server);
    return network_error_text(result.error, server);
}

void throw_connection_error(const QString &text)
{
    qCWarning(lcWebserviceCalls) << "RESPONSE: ConnectionError";
    throw KovraConnectionError(text);
}

void log_answer(const QString &method, const QString &address, const Result &result)
{
    qInfo().noquote() << "after request " + method + " " + address + " status code: " + QString::number(result.status)
                             + ", response time: " + response_time(result.elapsed_us) + "s";
}

void log_accepted(const Result &result, StatusLine line)
{
    const QString status = QString::number(result.status);
    const QString time = response_time(result.elapsed_us);
    if (line == StatusLine::CodeAndReason)
        qCInfo(lcWebserviceCalls).noquote() << "RESPONSE: Status " + status + " " + QString::fromUtf8(result.reason)
                                                   + " , response time: " + time + "s";
    else
        qCInfo(lcWebserviceCalls).noquote() << "RESPONSE: Status " + status + ", response time: " + time + "s";
}

void refuse_status(const Result &result, const QString &prefix)
{
    const QString status = QString::number(result.status);
    qCWarning(lcWebserviceCalls).noquote()
        << "RESPONSE: Status " + status + ", response time: " + response_time(result.elapsed_us) + "s";
    qCWarning(lcWebserviceCalls).noquote() << "RESPONSE body: " + log_excerpt(result.body, result.body_size);
    // The body goes to the log alone, as an excerpt; the exception's text has just the prefix,
    // status and reason.
    throw KovraApplicationError(prefix + "Status: " + status + " " + QString::fromUtf8(result.reason));
}

QVariantMap answer_record(const Result &result)
{
    return {{QStringLiteral("elapsed"), result.elapsed_seconds()}};
}

QVariant json_body(const Result &result, const QString &prefix, const QString &broken)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(result.body, &error);
    // `broken` is a template whose {error} takes the parser's message; it is copied since
    // replace() works in place.
    if (error.error != QJsonParseError::NoError)
        throw KovraApplicationError(prefix + QString(broken).replace("{error}", error.errorString()));
    return json.toVariant();
}

} // namespace HttpExchange
