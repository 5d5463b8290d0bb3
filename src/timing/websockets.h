#pragma once
// The program's one websocket connection to the timing device, which pushes every start,
// intermediate and finish impulse as a JSON text frame {"type": "timestamp", "data": record}.
// GUI thread only.
//
// A frame's arrival is noted at once (the status bar's liveness); the frames then wait in a queue
// and are handled in arrival order, in slices of about 10 ms with the event loop running between
// them, so a burst never freezes the window: each frame is logged and `message_received` hands
// it on, one frame per step, so the receivers' work (the intake stores each impulse) shares the
// slices too. A frame longer than `max_frame_length` is logged cut. Closing hands on what still
// waits.
//
// The heartbeat (`quistor_websocket_do_ping`, every 2003 ms from the status bar) is the only
// reconnect logic: it opens a socket that is not connected and pings one that was silent for
// `ping_interval` seconds. An open under way is left alone until it is 10 s old. A connected
// socket whose pings stay unanswered for `silence_limit` seconds is closed and opened again: a
// WLAN that drops without a reset, or a proxy that swallows everything, keeps the connection
// open while nothing arrives.
//
// Frames the device never sends as events (binary frames, a close for a broken frame) are logged
// and told in German by `link_notice`; nothing else changes.

#include <QAbstractSocket>
#include <QDateTime>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class KovraConfig;
class QWebSocket;

class KovraWebsockets : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Reads `websocket_url` and `simulator_address` of section `Quistor` when needed. The socket
    // is not opened here.
    KovraWebsockets(const KovraConfig &config, Clock clock, QObject *parent = nullptr);
    ~KovraWebsockets() override;

    // "not connected", "host lookup", "connecting", "connected", "bound", "closing", "listening"
    // or "unknown".
    static QString get_statename(QAbstractSocket::SocketState state);

    // Seconds since the newest frame or pong (and ping, with `include_ping`); counted from 999 s
    // after 1970 while none was recorded, so a very large number.
    double get_last_activity_seconds(bool include_ping = false) const;

    // The heartbeat step; `force` pings even after recent activity.
    void quistor_websocket_do_ping(bool force = false);
    // Developer keys: sends "START" or "STOP" to the local device simulator, only while
    // `websocket_url` points at its address.
    void quistor_websocket_mock_trigger_event(const QString &event_type = QStringLiteral("START"));
    // Hands on the waiting frames, then closes a connected socket (any other state is left as is).
    void quistor_websocket_close();

    const int ping_interval = 5;
    // About three pings without any answer: a link that works never stays this silent.
    static constexpr double silence_limit = 15.0;
    // No device message is this long; a longer frame is logged cut and never parsed.
    static constexpr qsizetype max_frame_length = 64 * 1024;
    // The text a longer frame is logged as: its beginning and its length.
    static QString cut_frame(const QString &message);
    // Moments as seconds since 1970 with fraction; nothing until the first such event.
    std::optional<double> quistor_last_websocket_received;
    std::optional<double> quistor_last_ping;
    std::optional<double> quistor_last_pong;
    // Owned here, without parent object; the window connects its state, error and pong signals.
    const std::unique_ptr<QWebSocket> websocket_client;

Q_SIGNALS:
    // Every text frame, after it was logged, in arrival order.
    void message_received(const QString &message);
    // A German line for the debug pane: why the link was reopened, or what arrived that is no event.
    void link_notice(const QString &line);

public Q_SLOTS:
    void quistor_websocket_on_pong(quint64 elapsed_time, const QByteArray &payload);
    // A frame arrived: noted now, handled in the next slice.
    void quistor_websocket_message_received(const QString &message);
    void quistor_websocket_error(QAbstractSocket::SocketError error);

private:
    void binary_frame_received(const QByteArray &frame);
    void connection_closed();
    // The link was silent past the limit although pinged: true when it was closed to reopen.
    bool reopen_if_silent();
    // Starts opening a socket that is not connected; true when it is connected now.
    bool quistor_websocket_open();
    void handle_waiting_frames();
    // Logs the oldest waiting frame and hands it on.
    void handle_step();
    double now() const;

    const KovraConfig &m_config;
    Clock m_clock;
    // Received, not yet handed on.
    QQueue<QString> m_waiting;
    QTimer m_slice;
    std::optional<double> m_open_started;
    // When the current connection was made; its silence counts from then.
    std::optional<double> m_connected_at;
};
