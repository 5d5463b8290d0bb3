/*
 * Plays a timing device on the loopback address: an HTTP server for its queries and commands and a
 * websocket that pushes new stamps. The trigger methods take a runner from the queue to the course
 * and off it again, store an event and push its frame; the HTTP answers read and change the same
 * lists. That state is shared by the callers' threads, the HTTP thread and the websocket thread
 * under m_mutex, while the websocket's sockets are reached through in_websocket_thread. Because
 * that call waits, m_mutex must be free before it: on_frame may need the lock over there. Faults
 * set by path and action come before the normal answer.
 */
#include "support/fakequistor.h"

#include "timing/station_flags.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <memory>

namespace {

const QString kOk = QStringLiteral("Ok");

// The parameters of a form-encoded query ("+" is a blank), by name.
QMap<QString, QString> form_params(const QByteArray &raw_query)
{
    QMap<QString, QString> params;
    for (const QByteArray &pair : raw_query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        // Blanks come before percent codes: "A+B%2B1" becomes "A B%2B1" and then "A B+1". The
        // other way round, the encoded plus would end up as a blank too.
        const auto decode = [](QByteArray part) { return QUrl::fromPercentEncoding(part.replace('+', ' ')); };
        params.insert(decode(pair.left(equals)), equals < 0 ? QString() : decode(pair.mid(equals + 1)));
    }
    return params;
}

FakeHttpResponse json(const QJsonObject &object, int status = 200)
{
    return FakeHttpResponse::json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

FakeHttpResponse result(const QString &text)
{
    return json({{"result", text}});
}

FakeHttpResponse unknown()
{
    return json({{"error", "unknown request"}}, 404);
}

// An empty name leaves out "n". With with_tv_sec the object carries "tv_sec" in place of "d" and
// "n", the shape neighbors_json() sends.
QJsonObject event_object(const FakeQuistor::Event &event, bool with_tv_sec = false)
{
    QJsonObject object{{"i", event.i}, {"c", event.c}, {"m", event.m}, {"t", event.t}, {"d", event.d}};
    if (!event.n.isEmpty())
        object.insert("n", event.n);
    if (with_tv_sec) {
        object.remove("d");
        object.remove("n");
        object.insert("tv_sec", event.tv_sec);
    }
    return object;
}

// The key of a run in a neighbour answer: a stamp of no run is a run of its own.
QString run_key(const FakeQuistor::Event &event)
{
    return event.i == QLatin1String("-1") ? event.i + QLatin1Char('/') + event.m : event.i;
}

QString fault_key(const QString &path, const QString &action)
{
    // "/timing/" and "cancel" give "/timing/?cancel"; set_fault and fault_for must build the key
    // alike.
    return path + QLatin1Char('?') + action;
}

} // namespace

FakeQuistor::Fault FakeQuistor::Fault::status(int status, const QByteArray &body, const QByteArray &type)
{
    Fault fault;
    fault.answer = FakeHttpResponse::json(body, status);
    fault.answer.contentType = type;
    return fault;
}

FakeQuistor::Fault FakeQuistor::Fault::text_plain(const QByteArray &body)
{
    return status(200, body, "text/plain; charset=utf-8");
}

FakeQuistor::Fault FakeQuistor::Fault::invalid_json()
{
    // The closing brace is left out, so a JSON parser fails although status and content type look
    // right.
    return status(200, "{\"result\": \"Ok\"", "application/json");
}

FakeQuistor::Fault FakeQuistor::Fault::delay(int ms)
{
    Fault fault;
    fault.kind = Kind::Delay;
    fault.delay_ms = ms;
    return fault;
}

FakeQuistor::Fault FakeQuistor::Fault::stall()
{
    Fault fault;
    fault.kind = Kind::Stall;
    return fault;
}

// The websocket side stands before the HTTP server is made, because a request such as
// resend_events pushes frames through it.
FakeQuistor::FakeQuistor(quint16 http_port, quint16 websocket_port)
    : m_clock([] { return QDateTime::currentDateTime(); })
{
    m_uptime.start();
    m_system = {{"serial", "0"},
                {"battery_level", "92"},
                {"channel", "1"},
                {"loudspeaker", "on"},
                {"starter_status", "Synchronised"},
                {"stopper_status", "Synchronised"},
                {"RSSI_start", "-71"},
                {"RSSI_stop", "-80"},
                {"systemSerialNumber", "QST-20417"},
                {"firmwareVersion", "v2.4.1"},
                {"timeWindow_128_begin", "5"},
                {"timeWindow_128_end", "600"}};

    m_ws_context = new QObject;
    m_ws_context->moveToThread(&m_ws_thread);
    QObject::connect(&m_ws_thread, &QThread::finished, m_ws_context, &QObject::deleteLater);
    m_ws_thread.start();
    in_websocket_thread([this, websocket_port] {
        m_ws = new QWebSocketServer(QStringLiteral("FakeQuistor"), QWebSocketServer::NonSecureMode, m_ws_context);
        // Asked at each handshake, so refuse_websocket_clients acts on later clients and leaves
        // connected ones alone.
        QObject::connect(m_ws, &QWebSocketServer::originAuthenticationRequired, m_ws,
                         [this](QWebSocketCorsAuthenticator *authenticator) { authenticator->setAllowed(!m_refuse); });
        QObject::connect(m_ws, &QWebSocketServer::newConnection, m_ws, [this] {
            while (QWebSocket *client = m_ws->nextPendingConnection()) {
                client->setParent(m_ws_context);
                m_clients.append(client);
                QObject::connect(client, &QWebSocket::textMessageReceived, client,
                                 [this](const QString &text) { on_frame(text); });
                // Leaving the list and being deleted belong together, so that m_clients doesn't
                // keep a pointer to a client that is gone.
                QObject::connect(client, &QWebSocket::disconnected, client, [this, client] {
                    m_clients.removeAll(client);
                    client->deleteLater();
                });
            }
        });
        // The clients reach the websocket server through a relay of our own, which can swallow
        // everything as a proxy or a dropped WLAN does.
        m_ws->listen(QHostAddress::LocalHost, 0);
        m_relay = new QTcpServer(m_ws_context);
        QObject::connect(m_relay, &QTcpServer::newConnection, m_relay, [this] {
            while (QTcpSocket *outer = m_relay->nextPendingConnection())
                relay(outer);
        });
        // Only the relay takes the asked port; the server behind it listens on one the system
        // chose, and websocket_url() names the relay's.
        m_relay->listen(QHostAddress::LocalHost, websocket_port);
        m_ws_port = m_relay->serverPort();
    });
    m_http = std::make_unique<FakeHttpServer>([this](const FakeHttpRequest &request) { return handle(request); },
                                              std::nullopt, http_port);
}

FakeQuistor::~FakeQuistor()
{
    // The HTTP server goes first and waits for its running handler, which may call into the
    // websocket thread; with that thread ended, such a call would never return.
    m_http.reset();
    in_websocket_thread([this] {
        m_relay->close();
        m_ws->close();
        for (QWebSocket *client : std::as_const(m_clients))
            client->abort();
    });
    m_ws_thread.quit();
    m_ws_thread.wait();
}

QString FakeQuistor::host() const
{
    return m_http->baseUrl();
}

QString FakeQuistor::websocket_url() const
{
    return QStringLiteral("ws://%1/ws").arg(simulator_address());
}

QString FakeQuistor::simulator_address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_ws_port);
}

bool FakeQuistor::listening() const
{
    return m_http->port() != 0 && m_ws_port != 0;
}

void FakeQuistor::set_clock(Clock clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

void FakeQuistor::queue(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    // One above the highest index in the queue, not its length: entries 0 and 3 are followed by 4,
    // an empty queue starts at 0.
    int next = 0;
    for (const QueueEntry &entry : std::as_const(m_queue))
        next = std::max(next, entry.qIdx.toInt() + 1);
    m_queue.append({QString::number(next), name});
}

QList<FakeQuistor::QueueEntry> FakeQuistor::queue_entries() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue;
}

QList<FakeQuistor::Runner> FakeQuistor::on_course() const
{
    QMutexLocker lock(&m_mutex);
    return m_course;
}

QList<FakeQuistor::Event> FakeQuistor::events() const
{
    QMutexLocker lock(&m_mutex);
    return m_events;
}

void FakeQuistor::add_event(const Event &event)
{
    QMutexLocker lock(&m_mutex);
    m_events.append(event);
}

int FakeQuistor::next_free_index() const
{
    QMutexLocker lock(&m_mutex);
    return m_next_index;
}

void FakeQuistor::set_system_key(const QString &key, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    m_system.insert(key, value);
    // The key leaves m_removed as well, or system_info() would go on hiding it.
    m_removed.remove(key);
}

void FakeQuistor::remove_system_key(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_system.remove(key);
    // Remembered, not only removed, so that values system_info() works out itself, such as
    // "systemTime", can be hidden too.
    m_removed.insert(key);
}

// Built in three layers: values worked out now, then m_system over them, then the removed keys
// taken out. A key set through set_system_key thus wins over a computed one.
QVariantMap FakeQuistor::system_info() const
{
    QMutexLocker lock(&m_mutex);
    QVariantMap info;
    const QDateTime now = m_clock();
    // An unset clock counts from 1970 by the time since construction: after 5 s it shows
    // "1970-01-01 00:00:05.000".
    const QDateTime shown = m_clock_unset ? QDateTime(QDate(1970, 1, 1), QTime(0, 0)).addMSecs(m_uptime.elapsed()) : now;
    info.insert("systemTime", QString::number(m_uptime.nsecsElapsed() / 1000));
    info.insert("dateAndTime", shown.toString("yyyy-MM-dd HH:mm:ss.zzz"));
    info.insert("NextFreeIndex", QString::number(m_next_index));
    for (auto it = m_system.cbegin(); it != m_system.cend(); ++it)
        info.insert(it.key(), it.value());
    for (const QString &key : m_removed)
        info.remove(key);
    return info;
}

void FakeQuistor::set_clock_unset(bool unset)
{
    QMutexLocker lock(&m_mutex);
    m_clock_unset = unset;
}

bool FakeQuistor::clock_unset() const
{
    QMutexLocker lock(&m_mutex);
    return m_clock_unset;
}

QString FakeQuistor::wifi_password() const
{
    QMutexLocker lock(&m_mutex);
    return m_wifi_password;
}

int FakeQuistor::concurrent_timers() const
{
    QMutexLocker lock(&m_mutex);
    return m_concurrent_timers;
}

// Reads m_clock, so the caller holds m_mutex. All parts come from one reading of the clock and
// agree: 10:00:00.000 is 36000000 ms into the day, so the stamp is "360000000" and the time
// "10:00:00.0000".
FakeQuistor::Event FakeQuistor::make_event(const QString &station, const QString &index, const QString &name) const
{
    const QDateTime now = m_clock();
    const qint64 stamp = qint64(now.time().msecsSinceStartOfDay()) * 10;
    // The device gives the time of day to 1/10000 s.
    const QString time = now.time().toString("HH:mm:ss.zzz") + QLatin1Char('0');
    return {index, station, QString::number(stamp), name, time, now.date().toString(Qt::ISODate),
            QString::number(now.toSecsSinceEpoch())};
}

FakeQuistor::Event FakeQuistor::record(const Event &event)
{
    m_events.append(event);
    return event;
}

// Starts the first name in the queue, or a nameless run when the queue is empty, and uses up an
// index either way. The stamp is kept in the course entry for the running times.
FakeQuistor::Event FakeQuistor::trigger_start()
{
    Event event;
    {
        QMutexLocker lock(&m_mutex);
        const QString name = m_queue.isEmpty() ? QString() : m_queue.takeFirst().n;
        event = record(make_event(QStringLiteral("1"), QString::number(m_next_index++), name));
        m_course.append({event.i, event.n, event.m});
    }
    // Outside the lock: push waits for the websocket thread, and if on_frame there waited for
    // m_mutex, both would stand still.
    push({timestamp_frame(event)});
    return event;
}

FakeQuistor::Event FakeQuistor::trigger_intermediate(const QString &station)
{
    Event event;
    {
        QMutexLocker lock(&m_mutex);
        // The runner who started first, left on course; with nobody there the stamp gets the index
        // "-1" and no name.
        const Runner runner = m_course.value(0, {QStringLiteral("-1"), QString(), QString()});
        event = record(make_event(station, runner.index, runner.name));
    }
    push({timestamp_frame(event)});
    return event;
}

FakeQuistor::Event FakeQuistor::trigger_finish()
{
    Event event;
    {
        QMutexLocker lock(&m_mutex);
        // First in, first out: with runs 4 and 5 on course the first finish is 4's, the second
        // 5's, and a third gets "-1".
        const Runner runner = m_course.isEmpty() ? Runner{QStringLiteral("-1"), QString(), QString()}
                                                 : m_course.takeFirst();
        event = record(make_event(QStringLiteral("128"), runner.index, runner.name));
    }
    push({timestamp_frame(event)});
    return event;
}

void FakeQuistor::send_frames(const QStringList &frames)
{
    push(frames);
}

QString FakeQuistor::timestamp_frame(const Event &event)
{
    const QJsonObject frame{{"type", "timestamp"}, {"data", event_object(event)}};
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

int FakeQuistor::websocket_client_count() const
{
    int count = 0;
    in_websocket_thread([this, &count] { count = int(m_clients.size()); });
    return count;
}

void FakeQuistor::drop_websocket_clients()
{
    in_websocket_thread([this] {
        for (QWebSocket *client : std::as_const(m_clients))
            client->abort();
    });
}

void FakeQuistor::refuse_websocket_clients(bool refuse)
{
    m_refuse = refuse;
}

void FakeQuistor::swallow_websocket(bool swallow)
{
    // Bytes that arrive at the relay while this is on are lost for good, and the connections stay
    // open.
    m_swallow = swallow;
}

// Joins one client to the websocket server through a second socket and copies bytes both ways
// until either side ends. Runs in the websocket thread, like the lambdas below.
void FakeQuistor::relay(QTcpSocket *outer)
{
    outer->setParent(m_ws_context);
    auto *inner = new QTcpSocket(outer);
    // What the client sent before the relay reached the server.
    auto pending = std::make_shared<QByteArray>();
    const auto pass = [this](QTcpSocket *from, QTcpSocket *to, QByteArray *waiting) {
        // Read even when the bytes are to be swallowed, so that they leave the socket's buffer and
        // aren't passed on later.
        const QByteArray bytes = from->readAll();
        if (m_swallow)
            return;
        // A client may send its handshake before inner is connected; those bytes wait in pending.
        // The way back has no such buffer and drops what outer can't take.
        if (to->state() == QAbstractSocket::ConnectedState)
            to->write(bytes);
        else if (waiting)
            waiting->append(bytes);
    };
    QObject::connect(outer, &QTcpSocket::readyRead, outer, [=] { pass(outer, inner, pending.get()); });
    QObject::connect(inner, &QTcpSocket::readyRead, outer, [=] { pass(inner, outer, nullptr); });
    // The waiting bytes go out ahead of what pass() writes to inner afterwards, which keeps the
    // order of the stream.
    QObject::connect(inner, &QTcpSocket::connected, outer, [=] {
        inner->write(*pending);
        pending->clear();
    });
    QObject::connect(inner, &QTcpSocket::disconnected, outer, [outer] { outer->disconnectFromHost(); });
    QObject::connect(inner, &QTcpSocket::errorOccurred, outer, [outer] { outer->abort(); });
    QObject::connect(outer, &QTcpSocket::disconnected, outer, [outer, inner] {
        inner->abort();
        outer->deleteLater();
    });
    inner->connectToHost(QHostAddress::LocalHost, m_ws->serverPort());
}

void FakeQuistor::send_binary_frame(const QByteArray &frame)
{
    in_websocket_thread([this, frame] {
        for (QWebSocket *client : std::as_const(m_clients))
            client->sendBinaryMessage(frame);
    });
}

QStringList FakeQuistor::received_frames() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void FakeQuistor::set_fault(const QString &path, const QString &action, const Fault &fault)
{
    QMutexLocker lock(&m_mutex);
    // A second fault for the same pair replaces the first; it holds for further matching requests
    // until clear_faults().
    m_faults.insert(fault_key(path, action), fault);
}

void FakeQuistor::clear_faults()
{
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

// Closes both ports and cuts the websocket clients. The websocket server itself goes on listening,
// since clients come through the relay, so start() only has to reopen the HTTP port and the relay,
// both on their old numbers.
void FakeQuistor::stop()
{
    m_http->setListening(false);
    in_websocket_thread([this] {
        m_relay->close();
        for (QWebSocket *client : std::as_const(m_clients))
            client->abort();
    });
}

void FakeQuistor::start()
{
    m_http->setListening(true);
    in_websocket_thread([this] {
        if (!m_relay->isListening())
            m_relay->listen(QHostAddress::LocalHost, m_ws_port);
    });
}

QList<FakeQuistor::JournalEntry> FakeQuistor::journal() const
{
    QMutexLocker lock(&m_mutex);
    return m_journal;
}

void FakeQuistor::clear_events()
{
    QMutexLocker lock(&m_mutex);
    // Given back, as FakeHttpServer::clear_requests does.
    m_events = {};
}

void FakeQuistor::reset_index()
{
    QMutexLocker lock(&m_mutex);
    m_next_index = 1;
}

void FakeQuistor::clear_journal()
{
    {
        QMutexLocker lock(&m_mutex);
        m_journal = {};
    }
    m_http->clear_requests();
}

void FakeQuistor::in_websocket_thread(const std::function<void()> &fn) const
{
    // A frame such as "START" leads from on_frame through trigger_start to push within this thread
    // already; a blocking queued call to itself would never return.
    if (QThread::currentThread() == &m_ws_thread)
        fn();
    else
        QMetaObject::invokeMethod(m_ws_context, fn, Qt::BlockingQueuedConnection);
}

void FakeQuistor::push(const QStringList &frames)
{
    in_websocket_thread([this, frames] {
        for (QWebSocket *client : std::as_const(m_clients))
            for (const QString &frame : frames)
                client->sendTextMessage(frame);
    });
}

void FakeQuistor::on_frame(const QString &text)
{
    {
        QMutexLocker lock(&m_mutex);
        m_received.append(text);
    }
    // The local simulator's own commands.
    if (text == QLatin1String("START"))
        trigger_start();
    else if (text == QLatin1String("STOP"))
        trigger_finish();
}

std::optional<FakeQuistor::Fault> FakeQuistor::fault_for(const QString &path, const QString &action) const
{
    // From the narrowest to the widest: "/timing/" with "cancel" tries "/timing/?cancel",
    // "/timing/?*" and then "*?*". The wide path goes only with the wide action. The caller holds
    // m_mutex.
    for (const QString &key : {fault_key(path, action), fault_key(path, "*"), fault_key("*", "*")})
        if (const auto it = m_faults.constFind(key); it != m_faults.cend())
            return it.value();
    return std::nullopt;
}

// Runs in the HTTP server's thread. A request enters the journal whether it meets a fault or not,
// and the fault is looked up before the answer methods run, so a request it answers changes
// nothing in queue, course or events.
FakeHttpResponse FakeQuistor::handle(const FakeHttpRequest &request)
{
    const QMap<QString, QString> params = form_params(request.raw_query);
    const QString action = params.value("action");
    std::optional<Fault> fault;
    {
        QMutexLocker lock(&m_mutex);
        m_journal.append({request.method, request.path, request.raw_query, QDateTime::currentDateTime()});
        fault = fault_for(request.path, action);
    }
    if (fault && fault->kind == Fault::Kind::Stall)
        return FakeHttpResponse::hang();
    if (fault && fault->kind == Fault::Kind::Answer)
        return fault->answer;
    // The delay sleeps in the server's one thread and without m_mutex: other HTTP requests wait as
    // well, calls such as events() don't. The normal answer follows.
    if (fault)
        QThread::msleep(fault->delay_ms);
    return answer(request.path, action, params);
}

FakeHttpResponse FakeQuistor::answer(const QString &path, const QString &action, const QMap<QString, QString> &params)
{
    if (path == QLatin1String("/timing/"))
        return answer_timing(action, params);
    if (path == QLatin1String("/timing/results/"))
        return answer_results(action, params);
    if (path == QLatin1String("/system/"))
        return answer_system(action, params);
    if (path == QLatin1String("/FIS")) {
        FakeHttpResponse response;
        response.body = fis_body();
        response.contentType = "application/octet-stream";
        return response;
    }
    if (path == QLatin1String("/system/wifi/") && params.contains("wifiPassword")) {
        QMutexLocker lock(&m_mutex);
        m_wifi_password = params.value("wifiPassword");
        return result(kOk);
    }
    return unknown();
}

FakeHttpResponse FakeQuistor::answer_timing(const QString &action, const QMap<QString, QString> &params)
{
    // Ahead of the lock, because queue_and_times_json() takes it itself.
    if (action == QLatin1String("get_name_queue_and_running_times"))
        return FakeHttpResponse::json(queue_and_times_json());
    QMutexLocker lock(&m_mutex);
    const QString index = params.value("index");
    // An index already in the queue gets the new name and keeps its place; an unknown one is added
    // at the end.
    if (action == QLatin1String("queue_pending_name")) {
        for (QueueEntry &entry : m_queue)
            if (entry.qIdx == index) {
                entry.n = params.value("name");
                return result(kOk);
            }
        m_queue.append({index, params.value("name")});
        return result(kOk);
    }
    if (action == QLatin1String("remove_pending_name")) {
        m_queue.removeIf([&](const QueueEntry &entry) { return entry.qIdx == index; });
        return result(kOk);
    }
    // Changes the runner on course as well as the stored events, so stamps still to come carry the
    // new name too.
    if (action == QLatin1String("set_name")) {
        for (Runner &runner : m_course)
            if (runner.index == index)
                runner.name = params.value("name");
        for (Event &event : m_events)
            if (event.i == index)
                event.n = params.value("name");
        return result(kOk);
    }
    if (action == QLatin1String("cancel")) {
        // Only the course changes; the start stays in m_events, and the next finish goes to
        // whoever is then first on course.
        m_course.removeIf([&](const Runner &runner) { return runner.index == index; });
        return result(kOk);
    }
    if (action == QLatin1String("setWindow")) {
        m_system.insert("timeWindow_" + params.value("station") + "_" + params.value("boundary"), params.value("time"));
        return result(kOk);
    }
    if (action == QLatin1String("setConcurrentTimers")) {
        m_concurrent_timers = params.value("value").toInt();
        return result(kOk);
    }
    return unknown();
}

QJsonArray FakeQuistor::events_json() const
{
    QMutexLocker lock(&m_mutex);
    QJsonArray events;
    for (const Event &event : std::as_const(m_events))
        events.append(event_object(event));
    return events;
}

void FakeQuistor::set_qsr_padding(QsrCipher::Padding padding)
{
    QMutexLocker lock(&m_mutex);
    m_qsr_padding = padding;
}

QByteArray FakeQuistor::fis_body() const
{
    const QByteArray plaintext = QJsonDocument(QJsonObject{{"events", events_json()}}).toJson(QJsonDocument::Compact);
    QsrCipher::Padding padding;
    {
        // events_json() locks for itself, so the lock for the padding is taken only after it has
        // returned.
        QMutexLocker lock(&m_mutex);
        padding = m_qsr_padding;
    }
    return QsrCipher::encipher(QsrCipher::padded(plaintext, padding), test_qsr_key);
}

FakeHttpResponse FakeQuistor::answer_results(const QString &action, const QMap<QString, QString> &params)
{
    if (action == QLatin1String("all_events"))
        return json({{"events", events_json()}});
    if (action == QLatin1String("neighbors"))
        return FakeHttpResponse::json(neighbors_json(params.value("index"), params.value("amount").toInt()));
    if (action == QLatin1String("swap"))
        return result(swap(params.value("master1"), params.value("master2")) ? kOk : QStringLiteral("Error"));
    if (action == QLatin1String("resend_events")) {
        QStringList frames;
        {
            QMutexLocker lock(&m_mutex);
            // The last `amount` events: 2 of 5 gives mid(3), an amount above the count starts at 0
            // and sends all, a missing one counts as 0 and sends none.
            for (const Event &event : m_events.mid(std::max<qsizetype>(0, m_events.size() - params.value("amount").toInt())))
                frames << timestamp_frame(event);
        }
        push(frames);
        return result(kOk);
    }
    return unknown();
}

FakeHttpResponse FakeQuistor::answer_system(const QString &action, const QMap<QString, QString> &params)
{
    if (action.isEmpty())
        return FakeHttpResponse::json(QJsonDocument(QJsonObject::fromVariantMap(system_info())).toJson(QJsonDocument::Compact));
    if (action == QLatin1String("getRunningPartition"))
        return json({{"running", "ota_0"}, {"next", "ota_1"}});
    if (action == QLatin1String("update_slaves")) {
        register_stations(params);
        return result(kOk);
    }
    // Taken only here, since system_info() and register_stations() above take the lock themselves.
    QMutexLocker lock(&m_mutex);
    if (action == QLatin1String("set_loudspeaker")) {
        m_system.insert("loudspeaker", params.contains("speaker_on") ? "on" : "off");
        return result(kOk);
    }
    if (action == QLatin1String("switch_channel")) {
        m_system.insert("channel", params.value("channel"));
        return result(kOk);
    }
    if (action == QLatin1String("full_reset")) {
        // Empties the lists and starts the indexes at 1 again; m_system, the faults and the
        // journal stay.
        m_events.clear();
        m_queue.clear();
        m_course.clear();
        m_next_index = 1;
        return result(kOk);
    }
    if (action == QLatin1String("restart")) {
        // Runners on course are lost, while queue, events and the next index stay.
        m_course.clear();
        return result(kOk);
    }
    if (action == QLatin1String("date_time") && params.contains("sec") && params.contains("usec")) {
        // The sent values aren't used: the clock simply counts as set and system_info() shows the
        // time of m_clock again.
        m_clock_unset = false;
        return result(kOk);
    }
    return unknown();
}

QByteArray FakeQuistor::queue_and_times_json() const
{
    QMutexLocker lock(&m_mutex);
    QJsonArray queue;
    for (const QueueEntry &entry : m_queue)
        queue.append(QJsonObject{{"qIdx", entry.qIdx}, {"n", entry.n}});
    // Same unit as the stamps, 1/10000 s since midnight, so the two can be subtracted.
    const qint64 now = qint64(m_clock().time().msecsSinceStartOfDay()) * 10;
    QJsonArray times;
    for (const Runner &runner : m_course) {
        // A start of "360000000" asked for at 10:00:12.345, which is 360123450, gives 123450 here
        // and 12345 as milliseconds.
        const qint64 running = now - runner.start.toLongLong();
        times.append(QJsonObject{{"index", runner.index},
                                 {"creatorId", "1"},
                                 {"milliseconds", QString::number(running / 10)},
                                 {"decimilliseconds", QString::number(running)},
                                 {"start", runner.start},
                                 {"name", runner.name}});
    }
    // Nobody on course: the device's one placeholder entry.
    if (times.isEmpty())
        times.append(QJsonObject{{"index", "65535"}, {"creatorId", "0"}, {"milliseconds", "0"},
                                 {"decimilliseconds", "0"}, {"start", "0"}, {"name", ""}});
    return QJsonDocument(QJsonObject{{"queue", queue}, {"times", times}}).toJson(QJsonDocument::Compact);
}

QByteArray FakeQuistor::neighbors_json(const QString &index, int amount) const
{
    QMutexLocker lock(&m_mutex);
    // The runs in the order of their first stamp; the answer holds the start and finish stamps
    // of the `amount` runs before and after the asked one.
    QStringList runs;
    for (const Event &event : m_events)
        if (!runs.contains(run_key(event)))
            runs << run_key(event);
    const qsizetype position = runs.indexOf(index);
    QJsonArray events;
    if (position >= 0) {
        // Position 3 with amount 1 gives mid(2, 3), the runs at 2, 3 and 4. The maximum keeps the
        // start from going below 0 for runs near the beginning.
        const QStringList chosen = runs.mid(std::max<qsizetype>(0, position - amount), 2 * amount + 1);
        for (const Event &event : m_events)
            if (chosen.contains(run_key(event)) && (event.c == QLatin1String("1") || event.c == QLatin1String("128")))
                events.append(event_object(event, true));
    }
    return QJsonDocument(QJsonObject{{"events", events}}).toJson(QJsonDocument::Compact);
}

// Exchanges i and n of two finish stamps while m, by which they are found, stays where it is. If
// either stamp is missing nothing changes and the request is answered with "Error".
bool FakeQuistor::swap(const QString &master1, const QString &master2)
{
    QMutexLocker lock(&m_mutex);
    // The pointers go into m_events, so they hold only while the lock keeps other threads from
    // adding to it.
    const auto finish_of = [this](const QString &stamp) -> Event * {
        for (Event &event : m_events)
            if (event.c == QLatin1String("128") && event.m == stamp)
                return &event;
        return nullptr;
    };
    Event *first = finish_of(master1);
    Event *second = finish_of(master2);
    if (!first || !second)
        return false;
    std::swap(first->i, second->i);
    std::swap(first->n, second->n);
    return true;
}

void FakeQuistor::register_stations(const QMap<QString, QString> &params)
{
    QMutexLocker lock(&m_mutex);
    // The old stations go first, so a new list with fewer of them leaves no remains.
    for (int number = 1; number <= 6; ++number)
        for (const char *suffix : {"", "_status"})
            m_system.remove(QStringLiteral("interim_%1%2").arg(number).arg(suffix));
    m_system.remove("RSSI_interim_1");
    m_system.remove("RSSI_interim_2");
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const auto flag = StationFlags::from_code(it.value());
        if (!it.key().startsWith("serial") || !flag)
            continue;
        // The key follows the flag's place in members(), not the order of the parameters: the flag
        // at index 1 becomes "interim_2".
        const int number = StationFlags::members().indexOf(*flag) + 1;
        m_system.insert(QStringLiteral("interim_%1").arg(number), it.value());
        if (number <= 2) {
            m_system.insert(QStringLiteral("interim_%1_status").arg(number), "Synchronised");
            m_system.insert(QStringLiteral("RSSI_interim_%1").arg(number), "-75");
        }
    }
}
