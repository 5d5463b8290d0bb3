#include "timing/websockets.h"

#include "core/config.h"
#include "core/exceptions.h"
#include "core/logs.h"
#include "database/transaction.h"
#include "timing/times_store.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>
#include <QWebSocket>

namespace {

const QString kSection = QStringLiteral("Quistor");

// Frames are handled for about this long before the event loop runs again.
constexpr int kSliceMs = 10;
// Frames whose rows are stored in one commit: one disk flush per batch, not per frame.
constexpr qsizetype kBatch = 16;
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
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &KovraWebsockets::handle_waiting_frames);
    connect(websocket_client.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &KovraWebsockets::quistor_websocket_error);
    connect(websocket_client.get(), &QWebSocket::pong, this, &KovraWebsockets::quistor_websocket_on_pong);
    connect(websocket_client.get(), &QWebSocket::textMessageReceived, this,
            &KovraWebsockets::quistor_websocket_message_received);
}

KovraWebsockets::~KovraWebsockets()
{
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
    const QString address = m_config.get(kSection, QStringLiteral("websocket_url"));
    qInfo().noquote() << "opening websocket connection to " + address;
    m_open_started = now();
    websocket_client->open(QUrl(address));
    return websocket_client->isValid();
}

void KovraWebsockets::quistor_websocket_do_ping(bool force)
{
    const double moment = now();
    if (!force && get_last_activity_seconds(true) < ping_interval)
        return;
    if (!quistor_websocket_open())
        return;
    qInfo() << "websocket: sending ping";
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
    quistor_last_websocket_received = now();
    m_waiting.enqueue(message);
    if (!m_slice.isActive())
        m_slice.start();
}

void KovraWebsockets::handle_waiting_frames()
{
    QElapsedTimer slice;
    slice.start();
    const auto time_left = [&] { return slice.elapsed() < kSliceMs; };
    // One frame at a time is handed on: what the window does with it (a commit of its own for
    // a finish) counts against the slice too.
    do {
        handle_step(time_left);
    } while (frames_pending() && time_left());
    if (frames_pending())
        m_slice.start();
}

bool KovraWebsockets::frames_pending() const
{
    return !m_waiting.isEmpty() || !m_stored.isEmpty();
}

void KovraWebsockets::handle_step(const std::function<bool()> &time_left)
{
    if (m_stored.isEmpty())
        store_batch(time_left);
    else
        Q_EMIT message_received(m_stored.dequeue());
}

void KovraWebsockets::store_batch(const std::function<bool()> &time_left)
{
    QStringList batch;
    try {
        KovraTransaction transaction;
        do {
            batch << m_waiting.dequeue();
            log_and_store(batch.last());
        } while (!m_waiting.isEmpty() && batch.size() < kBatch && time_left());
        transaction.commit();
    } catch (const KovraError &e) {
        // The frames stay in the websocket log; the window still gets every one of them.
        qWarning().noquote() << "websocket events not stored in ereignis_log: " + e.message;
    }
    m_stored.append(batch);
}

void KovraWebsockets::log_and_store(const QString &message)
{
    qInfo().noquote() << "websocket message received: " + message;
    qCInfo(lcWebsocketEvents).noquote() << message;
    if (message.size() <= 3)
        return;
    QJsonParseError error;
    const QJsonObject frame = QJsonDocument::fromJson(message.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError || !frame.contains(QStringLiteral("type"))) {
        qWarning().noquote() << "websocket message is no device message: " + message;
        return;
    }
    if (frame.value(QStringLiteral("type")).toString() != QLatin1String("timestamp"))
        return;
    if (!frame.value(QStringLiteral("data")).isObject()) {
        qWarning().noquote() << "websocket timestamp message without data: " + message;
        return;
    }
    try {
        KovraTimesStore::save_event_to_log(frame.value(QStringLiteral("data")).toObject().toVariantMap());
    } catch (const KovraError &e) {
        qWarning().noquote() << "websocket event not stored in ereignis_log: " + e.message;
    }
}

void KovraWebsockets::quistor_websocket_close()
{
    m_slice.stop();
    while (frames_pending())
        handle_step([] { return true; });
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
    if (!m_config.get(kSection, QStringLiteral("websocket_url"))
             .contains(m_config.get(kSection, QStringLiteral("simulator_address"))))
        return;
    if (!quistor_websocket_open())
        return;
    qInfo().noquote() << "websocket: sending mock " + event_type;
    websocket_client->sendTextMessage(event_type);
}

void KovraWebsockets::quistor_websocket_error(QAbstractSocket::SocketError error)
{
    qWarning().noquote() << "websocket error code: " + QString::number(int(error));
    qWarning().noquote() << websocket_client->errorString();
}
