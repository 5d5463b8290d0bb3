#pragma once
// A stand-in for the timing device's master station on 127.0.0.1: its HTTP API (on a
// FakeHttpServer) and its websocket event stream, answering from a small state of its own. The
// HTTP side answers in the server's thread and the websocket lives in a thread of its own, so a
// test may block its thread in a device call, and frames flow while the test's thread is busy.
//
// Every value in the device's JSON answers and frames is a text, numbers included. Stamps are
// whole 1/10000 s since local midnight of the fake's clock.

#include "support/fakehttpserver.h"
#include "support/qsrcipher.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QJsonArray;
class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

class FakeQuistor
{
public:
    using Clock = std::function<QDateTime()>;

    // One impulse as the device records it: the keys of the device event record plus `tv_sec`,
    // the moment in whole seconds since 1970. An empty `n` is left out of answers and frames.
    struct Event
    {
        QString i, c, m, n, t, d, tv_sec;
    };

    struct QueueEntry
    {
        QString qIdx, n;
    };

    struct Runner
    {
        QString index, name, start;
    };

    struct JournalEntry
    {
        QByteArray method;
        QString path;
        QByteArray raw_query;
        QDateTime time;
    };

    // What a request of one path and action gets instead of the device's answer.
    struct Fault
    {
        enum class Kind { Answer, Delay, Stall };
        Kind kind = Kind::Answer;
        FakeHttpResponse answer;
        int delay_ms = 0;

        // This status and body (JSON unless another type is given).
        static Fault status(int status, const QByteArray &body = "{}", const QByteArray &type = "application/json");
        // A successful answer labelled text/plain.
        static Fault text_plain(const QByteArray &body);
        // A successful answer labelled JSON that is none.
        static Fault invalid_json();
        // The normal answer, after `ms`.
        static Fault delay(int ms);
        // No answer at all; the connection stays open.
        static Fault stall();
    };

    // Port 0: chosen by the system.
    explicit FakeQuistor(quint16 http_port = 0, quint16 websocket_port = 0);
    ~FakeQuistor();
    FakeQuistor(const FakeQuistor &) = delete;
    FakeQuistor &operator=(const FakeQuistor &) = delete;

    // "http://127.0.0.1:<port>", "ws://127.0.0.1:<port>/ws", "127.0.0.1:<port>" (the simulator
    // address the program compares `websocket_url` with).
    QString host() const;
    QString websocket_url() const;
    QString simulator_address() const;
    // False when a port could not be taken.
    bool listening() const;

    // The clock of stamps, times of day and running times; the system clock by default.
    void set_clock(Clock clock);

    // State.
    void queue(const QString &name);
    QList<QueueEntry> queue_entries() const;
    QList<Runner> on_course() const;
    QList<Event> events() const;
    void add_event(const Event &event);
    // The timing index the next start gets.
    int next_free_index() const;
    // Keys of the system answer; a set key replaces what the fake would answer itself.
    void set_system_key(const QString &key, const QString &value);
    void remove_system_key(const QString &key);
    QVariantMap system_info() const;
    // While unset the device clock reads 1 January 1970; a clock set by the program sets it.
    void set_clock_unset(bool unset);
    bool clock_unset() const;
    QString wifi_password() const;
    int concurrent_timers() const;

    // The event log of "/FIS": {"events": [...]} of every event, filled up with `padding` and
    // enciphered under `qsr_key` (16 bytes).
    static constexpr const char *test_qsr_key = "Kovra-Test-Key16";
    void set_qsr_padding(QsrCipher::Padding padding);
    QByteArray fis_body() const;

    // Impulses, each stored as an event and pushed to every websocket client. A start takes the
    // first queued name and the next timing index; a finish or intermediate belongs to the
    // runner longest on course, or to no run (index "-1") while nobody is on course.
    Event trigger_start();
    Event trigger_intermediate(const QString &station = QStringLiteral("2"));
    Event trigger_finish();
    // Text frames pushed as they are, in one go.
    void send_frames(const QStringList &frames);
    static QString timestamp_frame(const Event &event);

    // Websocket clients.
    int websocket_client_count() const;
    // Closes every client connection at once, as a lost WLAN does.
    void drop_websocket_clients();
    // While refusing, new clients fail their handshake.
    void refuse_websocket_clients(bool refuse);
    // While swallowing, the websocket answers nothing and sends nothing, as a WLAN that dropped
    // without a reset or a proxy: connections stay open, and what either side sends is lost (no
    // pong comes back, impulses are recorded but reach no client, a new client never finishes its
    // handshake).
    void swallow_websocket(bool swallow);
    // A binary frame to every client, which the device never sends.
    void send_binary_frame(const QByteArray &frame);
    // Text frames the clients sent ("START" and "STOP" make a start and a finish).
    QStringList received_frames() const;

    // Faults by path and action ("" for requests without action, "*" for any).
    void set_fault(const QString &path, const QString &action, const Fault &fault);
    void clear_faults();
    // A stopped device refuses HTTP and websocket connections.
    void stop();
    void start();

    QList<JournalEntry> journal() const;
    // Forgets the requests served so far, also the HTTP server's record of them.
    void clear_journal();
    // Forgets the events recorded so far, as "Zeitnahmen löschen" does on the device.
    void clear_events();
    // A reset of the device: it keeps its events and counts the timing index from 1 again.
    void reset_index();

private:
    FakeHttpResponse handle(const FakeHttpRequest &request);
    FakeHttpResponse answer(const QString &path, const QString &action, const QMap<QString, QString> &params);
    FakeHttpResponse answer_timing(const QString &action, const QMap<QString, QString> &params);
    FakeHttpResponse answer_results(const QString &action, const QMap<QString, QString> &params);
    FakeHttpResponse answer_system(const QString &action, const QMap<QString, QString> &params);
    std::optional<Fault> fault_for(const QString &path, const QString &action) const;
    QByteArray queue_and_times_json() const;
    QByteArray neighbors_json(const QString &index, int amount) const;
    QJsonArray events_json() const;
    bool swap(const QString &master1, const QString &master2);
    void register_stations(const QMap<QString, QString> &params);
    Event make_event(const QString &station, const QString &index, const QString &name) const;
    Event record(const Event &event);
    void push(const QStringList &frames);
    void on_frame(const QString &text);
    // Passes a client's bytes to the websocket server and back, unless swallowing.
    void relay(QTcpSocket *outer);

    // Runs `fn` in the websocket thread and waits for it.
    void in_websocket_thread(const std::function<void()> &fn) const;

    mutable QMutex m_mutex;
    Clock m_clock;
    QElapsedTimer m_uptime;
    QList<QueueEntry> m_queue;
    QList<Runner> m_course;
    QList<Event> m_events;
    int m_next_index = 1;
    QMap<QString, QString> m_system;
    QSet<QString> m_removed;
    bool m_clock_unset = false;
    QString m_wifi_password;
    int m_concurrent_timers = 4;
    QsrCipher::Padding m_qsr_padding = QsrCipher::Padding::Blanks;
    QMap<QString, Fault> m_faults;
    QList<JournalEntry> m_journal;
    QStringList m_received;

    QThread m_ws_thread;
    QObject *m_ws_context = nullptr;    // lives in m_ws_thread
    QWebSocketServer *m_ws = nullptr;   // child of m_ws_context
    QTcpServer *m_relay = nullptr;      // child of m_ws_context, on the websocket port
    QList<QWebSocket *> m_clients;      // used in m_ws_thread only
    quint16 m_ws_port = 0;
    std::atomic<bool> m_refuse{false};
    std::atomic<bool> m_swallow{false};

    std::unique_ptr<FakeHttpServer> m_http;
};
