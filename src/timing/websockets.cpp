/*
 * Keeps one client socket to the timing device alive and passes its text frames on. An arriving
 * frame is stamped with its time and queued; a zero-delay timer then drains the queue, logging and
 * emitting one frame per step. The heartbeat compares the times of the last frame, ping, pong and
 * connect, all read from the injected clock, to decide whether to wait, ping, open or abort. The
 * close and error handlers only record and report, and leave reopening to a later heartbeat.
 */
#include "timing/websockets.h"

#include "core/config.h"
#include "core/helper.h"
#include "core/logs.h"
#include "core/settings.h"

#include <QElapsedTimer>
#include <QtDebug>
#include <QUrl>
#include <QWebSocket>

namespace {

// Frames are handled for about this long before the event loop runs again.
constexpr int kSliceMs = 10;
// What the logs keep of a frame longer than max_frame_length.
constexpr qsizetype kLoggedLength = 1000;
// An open still under way after this long is given up and started anew.
constexpr double kOpenPatienceSeconds = 10.0;

} // namespace

KovraWebsockets::KovraWebsockets(const KovraConfig &config, Clock clock, QObject *parent)
    : QObject(parent),
      websocket_client(std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::Version13)),
      m_config(config),
      m_clock(std::move(clock))
{
    qInfo() << "instantiating KovraWebsockets";
    // Each start gives one timeout as soon as the event loop is reached again, so a slice runs
    // only when a new frame or a leftover queue asked for it.
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &KovraWebsockets::handle_waiting_frames);
    connect(websocket_client.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &KovraWebsockets::quistor_websocket_error);
    connect(websocket_client.get(), &QWebSocket::pong, this, &KovraWebsockets::quistor_websocket_on_pong);
    connect(websocket_client.get(), &QWebSocket::textMessageReceived, this,
            &KovraWebsockets::quistor_websocket_message_received);
    connect(websocket_client.get(), &QWebSocket::binaryMessageReceived, this, &KovraWebsockets::binary_frame_received);
    connect(websocket_client.get(), &QWebSocket::connected, this, [this] { m_connected_at = now(); });
    connect(websocket_client.get(), &QWebSocket::disconnected, this, &KovraWebsockets::connection_closed);
}

KovraWebsockets::~KovraWebsockets()
{
    // Members are destroyed in reverse order, so the queue and the connect time go before the
    // socket. A signal sent while the socket is torn down would otherwise reach handlers that use
    // them.
    websocket_client->disconnect(this);
}

QString KovraWebsockets::get_statename(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState:
        return QStringLiteral("not connected");
    case QAbstractSocket::HostLookupState:
        return QStringLiteral("host lookup");
    case QAbstractSocket::ConnectingState:
        return QStringLiteral("connecting");
    case QAbstractSocket::ConnectedState:
        return QStringLiteral("connected");
    case QAbstractSocket::BoundState:
        return QStringLiteral("bound");
    case QAbstractSocket::ClosingState:
        return QStringLiteral("closing");
    case QAbstractSocket::ListeningState:
        return QStringLiteral("listening");
    }
    return QStringLiteral("unknown");
}

double KovraWebsockets::now() const
{
    return double(m_clock().toMSecsSinceEpoch()) / 1000.0;
}

double KovraWebsockets::get_last_activity_seconds(bool include_ping) const
{
    // With a frame at 100 s, a pong at 103 and a ping at 104, the result at 106 is 3, or 2 with
    // `include_ping`.
    std::optional<double> newest = quistor_last_websocket_received;
    for (const std::optional<double> &moment : {quistor_last_pong, include_ping ? quistor_last_ping : std::nullopt})
        if (moment && (!newest || *moment > *newest))
            newest = moment;
    return now() - newest.value_or(999.0);
}

bool KovraWebsockets::quistor_websocket_open()
{
    if (websocket_client->isValid())
        return true;
    const QAbstractSocket::SocketState state = websocket_client->state();
    const bool under_way = state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
    // Restarting an open on every heartbeat would keep a slow WLAN from ever connecting.
    if (under_way && m_open_started && now() - *m_open_started < kOpenPatienceSeconds)
        return false;
    const QString address = settings::get(m_config, settings::quistor::websocket_url);
    qInfo().noquote() << "opening websocket connection to " + address;
    m_open_started = now();
    // The call returns before the handshake is done, so the attempt normally still reports false
    // here and a later heartbeat finds the socket valid.
    websocket_client->open(QUrl(address));
    return websocket_client->isValid();
}

bool KovraWebsockets::reopen_if_silent()
{
    if (!websocket_client->isValid() || !m_connected_at || !quistor_last_ping)
        return false;
    double answered = *m_connected_at;
    for (const std::optional<double> &moment : {quistor_last_websocket_received, quistor_last_pong})
        if (moment)
            answered = std::max(answered, *moment);
    const double silent = now() - answered;
    // The newest ping must be later than the newest answer, or the device had nothing to reply to.
    // Connected at 100 s, last frame at 200, ping at 205: at 216 the silence is 16 s and the link
    // is aborted. With the last ping at 199 it would stay open.
    if (silent < silence_limit || *quistor_last_ping <= answered)
        return false;
    const QString line = tr("Die Anlage antwortet seit %1 s weder mit Nachrichten noch auf Pings; die Verbindung wird "
                            "neu aufgebaut.")
                             .arg(silent, 0, 'f', 1);
    qWarning().noquote() << "websocket: " + line;
    qCWarning(lcWebsocketEvents).noquote() << line;
    Q_EMIT link_notice(line);
    // No closing handshake: the other side would never answer it.
    websocket_client->abort();
    m_connected_at.reset();
    return true;
}

void KovraWebsockets::quistor_websocket_do_ping(bool force)
{
    const double moment = now();
    // The last ping counts as activity, which spaces unforced pings by at least 5 s. With a
    // heartbeat every 2003 ms and no answer after a frame, pings go out after about 6 and 12 s,
    // and the check at about 18 s reopens the link.
    if (!force && get_last_activity_seconds(true) < ping_interval)
        return;
    if (reopen_if_silent())
        m_open_started.reset();
    if (!quistor_websocket_open())
        return;
    qInfo() << "websocket: sending ping";
    // Set only when a ping goes out, so a failed attempt to open doesn't hold back the next
    // heartbeat.
    quistor_last_ping = moment;
    websocket_client->ping();
}

void KovraWebsockets::quistor_websocket_on_pong(quint64 elapsed_time, const QByteArray &payload)
{
    quistor_last_pong = now();
    qInfo().noquote() << "websocket: pong received - time: " + QString::number(elapsed_time)
                             + " ; payload: " + QString::fromUtf8(payload);
}

void KovraWebsockets::quistor_websocket_message_received(const QString &message)
{
    // Taken on arrival, not on handling, so a long queue doesn't look like a silent device.
    quistor_last_websocket_received = now();
    m_waiting.enqueue(message);
    if (!m_slice.isActive())
        m_slice.start();
}

void KovraWebsockets::handle_waiting_frames()
{
    QElapsedTimer slice;
    slice.start();
    // One frame at a time is handed on: what the window does with it (a commit of its own for
    // an impulse) counts against the slice.
    do {
        // Needs a waiting frame: the timer is started only with a filled queue, and closing stops
        // it before draining. With frames of 4 ms each, three are handled (4, 8, then 12 ms) and
        // the rest wait for the next timeout.
        handle_step();
    } while (!m_waiting.isEmpty() && slice.elapsed() < kSliceMs);
    if (!m_waiting.isEmpty())
        m_slice.start();
}

QString KovraWebsockets::cut_frame(const QString &message)
{
    if (message.size() <= max_frame_length)
        return message;
    return message.left(kLoggedLength) + QStringLiteral(" … (gekürzt, %1 Zeichen)").arg(message.size());
}

void KovraWebsockets::handle_step()
{
    // Taken off the queue before it is emitted, so a receiver that closes the connection, and so
    // drains the queue, can't get the same frame twice.
    const QString message = m_waiting.dequeue();
    const QString logged = cut_frame(message);
    qInfo().noquote() << "websocket message received: " + logged;
    qCInfo(lcWebsocketEvents).noquote() << logged;
    Q_EMIT message_received(message);
}

void KovraWebsockets::quistor_websocket_close()
{
    // Stopped first, or a pending timeout would later take a frame from the emptied queue. The
    // drain itself has no time limit.
    m_slice.stop();
    while (!m_waiting.isEmpty())
        handle_step();
    qInfo() << "closing websocket connection";
    if (websocket_client->state() == QAbstractSocket::ConnectedState)
        websocket_client->close();
}

void KovraWebsockets::quistor_websocket_mock_trigger_event(const QString &event_type)
{
    if (event_type != QLatin1String("START") && event_type != QLatin1String("STOP")) {
        qCritical() << "illegal event type requested (allowed: START, STOP)";
        return;
    }
    if (!settings::get(m_config, settings::quistor::websocket_url)
             .contains(settings::get(m_config, settings::quistor::simulator_address)))
        return;
    // While the socket isn't connected the trigger is dropped, not kept; the call then at most
    // starts the opening.
    if (!quistor_websocket_open())
        return;
    qInfo().noquote() << "websocket: sending mock " + event_type;
    websocket_client->sendTextMessage(event_type);
}

void KovraWebsockets::binary_frame_received(const QByteArray &frame)
{
    // A binary frame leaves the time of the last received frame alone, so it doesn't count as an
    // answer in the silence check. Its first 64 bytes go to the event log in hex, not into the
    // notice.
    const QString line = tr("Die Anlage hat einen Binär-Rahmen (%1 Bytes) gesendet; er wurde nicht ausgewertet.")
                             .arg(frame.size());
    qWarning().noquote() << "websocket: " + line;
    qCWarning(lcWebsocketEvents).noquote() << line + QStringLiteral(" Anfang: ") + QString::fromLatin1(frame.left(64).toHex(' '));
    Q_EMIT link_notice(line);
}

void KovraWebsockets::connection_closed()
{
    // Without a connect time the silence check rests until the next connection is made.
    m_connected_at.reset();
    const QWebSocketProtocol::CloseCode code = websocket_client->closeCode();
    const QString reason = websocket_client->closeReason();
    qInfo().noquote() << QStringLiteral("websocket closed: code %1, reason: %2").arg(int(code)).arg(reason);
    // A lost link (no close frame) shows in the status bar; a close for a broken frame, such as
    // one marked compressed, is told here.
    if (code == QWebSocketProtocol::CloseCodeNormal || code == QWebSocketProtocol::CloseCodeGoingAway
        || code == QWebSocketProtocol::CloseCodeMissingStatusCode || code == QWebSocketProtocol::CloseCodeAbnormalDisconnection)
        return;
    const QString line = tr("Die Verbindung zur Anlage wurde geschlossen (Code %1: %2); sie wird neu aufgebaut.")
                             .arg(int(code))
                             .arg(reason.isEmpty() ? tr("ohne Angabe") : reason);
    qWarning().noquote() << "websocket: " + line;
    qCWarning(lcWebsocketEvents).noquote() << line;
    Q_EMIT link_notice(line);
}

void KovraWebsockets::quistor_websocket_error(QAbstractSocket::SocketError error)
{
    qWarning().noquote() << "websocket error code: " + QString::number(int(error));
    qWarning().noquote() << websocket_client->errorString();
}
