/*
 * Serves HTTP or HTTPS on the loopback address from a thread of its own and leaves the reply to a
 * handler. The accept code ties a Connection to a new socket; it gathers bytes, cuts whole
 * requests out of them and passes them to FakeHttpServer::handle, which records them before
 * calling the handler. The record and the connection counters are shared with the callers' threads
 * under m_mutex, while the sockets and the listening server are used in m_thread. The constructor
 * and setListening therefore hand their work to that thread and wait for it.
 */
#include "support/fakehttpserver.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Lives as a child of its socket, which deletes itself once disconnected, so nobody else has to
// free either.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, FakeHttpServer *owner) : QObject(socket), m_socket(socket), m_owner(owner)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onData(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void onData()
    {
        m_buffer += m_socket->readAll();
        // One read can hold several requests, or half of one; the loop ends when the rest is
        // incomplete or the reply was no answer.
        while (tryHandleOne()) {
        }
    }

    bool tryHandleOne()
    {
        const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
        FakeHttpRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        if (const qsizetype mark = target.indexOf('?'); mark >= 0)
            request.raw_query = target.mid(mark + 1);
        // The made-up host only turns the target into a full URL that QUrl can split: "/a?b=1"
        // gives the path "/a" and the query b=1.
        const QUrl url(QString::fromUtf8("http://x" + target));
        request.path = url.path();
        request.query = QUrlQuery(url);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // A line without a name before the colon is left out; a repeated header keeps its last
            // value.
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The body has not arrived in full. Nothing was taken from the buffer, so the next data
        // parses the headers anew. With headerEnd 50 and a length of 10 it takes 64 bytes to go
        // on.
        if (m_buffer.size() < headerEnd + 4 + length)
            return false;
        request.body = m_buffer.mid(headerEnd + 4, length);
        if (auto *ssl = qobject_cast<QSslSocket *>(m_socket))
            request.client_certificate = ssl->peerCertificate().subjectInfo(QSslCertificate::CommonName).value(0);
        // Taken out before the handler decides, so a request that is left hanging isn't handled a
        // second time when more data comes.
        m_buffer.remove(0, headerEnd + 4 + length);

        const FakeHttpResponse response = m_owner->handle(request);
        if (response.kind == FakeHttpResponse::Kind::Drop) {
            m_socket->abort();
            return false;
        }
        if (response.kind == FakeHttpResponse::Kind::Hang)
            return false;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason_phrase(response.status) + "\r\n";
        out += "Content-Type: " + response.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it)
            out += it.key() + ": " + it.value() + "\r\n";
        out += "Connection: keep-alive\r\n\r\n" + response.body;
        m_socket->write(out);
        return true;
    }

    QTcpSocket *m_socket;
    FakeHttpServer *m_owner;
    QByteArray m_buffer;
};

} // namespace

FakeHttpResponse FakeHttpResponse::json(const QByteArray &body, int status)
{
    FakeHttpResponse r;
    r.status = status;
    r.body = body;
    return r;
}

FakeHttpResponse FakeHttpResponse::text(const QByteArray &body, int status)
{
    FakeHttpResponse r = json(body, status);
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

FakeHttpResponse FakeHttpResponse::drop()
{
    FakeHttpResponse r;
    r.kind = Kind::Drop;
    return r;
}

FakeHttpResponse FakeHttpResponse::hang()
{
    FakeHttpResponse r;
    r.kind = Kind::Hang;
    return r;
}

// Waits until the attempt to listen is over, so port() and baseUrl() can be used right after
// construction.
FakeHttpServer::FakeHttpServer(Handler handler, const std::optional<FakeTls> &tls, quint16 port)
    : m_handler(std::move(handler)), m_tls(tls.has_value())
{
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context,
        [this, tls, port] {
            QTcpServer *server = nullptr;
            const auto accept = [this](QTcpServer *from) {
                while (QTcpSocket *socket = from->nextPendingConnection()) {
                    // With TLS the connection has been counted at the start of its handshake
                    // already; counting it here again would double it.
                    if (!m_tls && noteConnection()) {
                        socket->abort();
                        socket->deleteLater();
                        continue;
                    }
                    new Connection(socket, this);
                }
            };
            if (tls) {
                auto *sslServer = new QSslServer(m_context);
                QSslConfiguration config = QSslConfiguration::defaultConfiguration();
                config.setLocalCertificate(tls->certificate);
                config.setPrivateKey(tls->key);
                if (!tls->client_ca.isEmpty()) {
                    config.setCaCertificates(tls->client_ca);
                    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
                } else {
                    config.setPeerVerifyMode(QSslSocket::VerifyNone);
                }
                sslServer->setSslConfiguration(config);
                // A failed handshake yields no pending connection, so the counting happens here,
                // where failed ones are seen too.
                QObject::connect(sslServer, &QSslServer::startedEncryptionHandshake, sslServer,
                                 [this](QSslSocket *socket) {
                                     if (noteConnection())
                                         socket->abort();
                                 });
                QObject::connect(sslServer, &QTcpServer::pendingConnectionAvailable, sslServer,
                                 [accept, sslServer] { accept(sslServer); });
                server = sslServer;
            } else {
                server = new QTcpServer(m_context);
                QObject::connect(server, &QTcpServer::newConnection, server, [accept, server] { accept(server); });
            }
            server->listen(QHostAddress::LocalHost, port);
            // Read back since a port of 0 lets the system choose; setListening needs the real
            // number to return to it.
            m_port = server->serverPort();
            m_server = server;
        },
        Qt::BlockingQueuedConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    // Ending the thread deletes m_context and the server below it; the wait keeps the members
    // alive until a running handler has returned.
    m_thread.quit();
    m_thread.wait();
}

quint16 FakeHttpServer::port() const
{
    return m_port;
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(m_port);
}

QList<FakeHttpRequest> FakeHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int FakeHttpServer::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

void FakeHttpServer::clear_requests()
{
    QMutexLocker lock(&m_mutex);
    // Given back, not only emptied (a cleared Qt list keeps its room): the benchmarks clear the
    // fakes in their process so that the heap they read is the window's.
    m_requests = {};
}

FakeHttpResponse FakeHttpServer::handle(const FakeHttpRequest &request)
{
    {
        // Released before the handler runs, so a slow handler doesn't hold up requests() in
        // another thread.
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
    }
    return m_handler(request);
}

bool FakeHttpServer::noteConnection()
{
    QMutexLocker lock(&m_mutex);
    ++m_connections;
    // With m_drops at 2 the next two calls give true and the third false; dropped connections are
    // counted all the same.
    if (m_drops == 0)
        return false;
    --m_drops;
    return true;
}

bool FakeHttpServer::setListening(bool on)
{
    bool ok = true;
    // The wait lets the lambda write to the local ok. Called from the server thread itself, by a
    // handler for one, it would block forever.
    QMetaObject::invokeMethod(
        m_context,
        [this, on, &ok] {
            if (!on)
                m_server->close();
            else if (!m_server->isListening())
                ok = m_server->listen(QHostAddress::LocalHost, m_port);
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

void FakeHttpServer::dropNextConnections(int count)
{
    QMutexLocker lock(&m_mutex);
    m_drops = count;
}
