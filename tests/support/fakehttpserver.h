#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QThread>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;

struct FakeHttpRequest
{
    QByteArray method;
    QString path;
    QUrlQuery query;
    // The query exactly as it came in the request line, without the "?".
    QByteArray raw_query;
    QMap<QByteArray, QByteArray> headers; // keys in lower case
    QByteArray body;
    // Common name of the client certificate the peer presented (TLS only).
    QString client_certificate;
};

struct FakeHttpResponse
{
    enum class Kind { Answer, Drop, Hang };
    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray contentType = "application/json";
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;

    static FakeHttpResponse json(const QByteArray &body, int status = 200);
    static FakeHttpResponse text(const QByteArray &body, int status = 200);
    // Closes the connection without answering.
    static FakeHttpResponse drop();
    // Keeps the connection open and never answers (for read time-outs).
    static FakeHttpResponse hang();
};

// Serves HTTPS instead of HTTP. With `client_ca` set the server insists on a client certificate
// signed by one of them.
struct FakeTls
{
    QSslCertificate certificate;
    QSslKey key;
    QList<QSslCertificate> client_ca;
};

// A small HTTP/1.1 server on 127.0.0.1 with a port chosen by the system (or a given one). It
// runs in its own thread, so a client may block its own thread while waiting for the answer.
// The handler is called in the server's thread.
class FakeHttpServer
{
public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest &)>;

    explicit FakeHttpServer(Handler handler, const std::optional<FakeTls> &tls = std::nullopt, quint16 port = 0);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>" ("https://" with TLS)
    QString baseUrl() const;
    QList<FakeHttpRequest> requests() const;
    // Forgets the requests served so far.
    void clear_requests();
    // Accepted connections, including those dropped at once and failed TLS handshakes.
    int connectionCount() const;
    // The next `count` connections are closed as soon as they are accepted, before any byte is read.
    void dropNextConnections(int count);
    // Off: the port is closed, so new connections are refused (open ones stay); on: it listens
    // again on the same port. False when the port could not be taken again.
    bool setListening(bool on);

    // Called from the server thread.
    FakeHttpResponse handle(const FakeHttpRequest &request);
    // True when the connection is to be closed at once.
    bool noteConnection();

private:
    Handler m_handler;
    QThread m_thread;
    QObject *m_context = nullptr; // lives in m_thread and owns the listening socket
    QTcpServer *m_server = nullptr; // used in m_thread only
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<FakeHttpRequest> m_requests;
    int m_connections = 0;
    int m_drops = 0;
    bool m_tls = false;
};
