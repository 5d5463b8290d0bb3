/*
 * Listens on a loopback port and answers single-byte requests from the event loop of the thread
 * the probe lives in. from_environment() creates the probe only for a usable port number; the
 * constructor starts listening, and each connection gets its own reader, which goes with its
 * socket after the disconnect.
 */
#include "core/ping_probe.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtDebug>

#include <malloc.h>

#include <sqlite3.h>

std::unique_ptr<PingProbe> PingProbe::from_environment(QObject *parent)
{
    bool ok = false;
    const uint port = qEnvironmentVariable("VELMOR_PING_PROBE").toUInt(&ok);
    // Port 0 would let listen() choose a port itself, and a number above 65535 would wrap in
    // quint16 (65537 to 1).
    if (!ok || port == 0 || port > 65535)
        return nullptr;
    return std::unique_ptr<PingProbe>(new PingProbe(quint16(port), parent));
}

qint64 PingProbe::heap_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps separately count in hblkhd, not in uordblks.
    return qint64(info.uordblks + info.hblkhd);
}

PingProbe::PingProbe(quint16 port, QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        qWarning().noquote() << QStringLiteral("Messpunkt auf Port %1 nicht geöffnet: %2").arg(port).arg(m_server->errorString());
        return;
    }
    qInfo().noquote() << QStringLiteral("Messpunkt auf 127.0.0.1:%1 geöffnet").arg(port);
    connect(m_server, &QTcpServer::newConnection, this, &PingProbe::answer_connection);
}

PingProbe::~PingProbe() = default;

void PingProbe::answer_connection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Otherwise small answers could be held back to be sent together, which would add to the
        // measured delay.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            // One read may bring several requests: "pp" is answered by "pp" in one write. Other
            // bytes are skipped.
            QByteArray answer;
            for (const char request : socket->readAll()) {
                if (request == 'p')
                    answer += 'p';
                else if (request == 'h')
                    answer += 'h' + QByteArray::number(heap_in_use()) + ' ' + QByteArray::number(sqlite3_memory_used())
                              + '\n';
            }
            socket->write(answer);
        });
    }
}
