#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrlQuery>

#include <functional>
#include <memory>

struct FakeHttpRequest
{
    QByteArray method;
    QString path;
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // keys in lower case
    QByteArray body;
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

// A small HTTP/1.1 server on 127.0.0.1 with a port chosen by the system. It runs in its own
// thread, so a client may block its own thread while waiting for the answer. The handler is
// called in the server's thread.
class FakeHttpServer
{
public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest &)>;

    explicit FakeHttpServer(Handler handler);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QList<FakeHttpRequest> requests() const;
    int connectionCount() const;

    // Called from the server thread.
    FakeHttpResponse handle(const FakeHttpRequest &request);
    void noteConnection();

private:
    Handler m_handler;
    QThread m_thread;
    QObject *m_context = nullptr; // lives in m_thread and owns the listening socket
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<FakeHttpRequest> m_requests;
    int m_connections = 0;
};
