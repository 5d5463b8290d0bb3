#pragma once
// A measuring point for the timing benchmark run from outside (bench/zeitnahme): a loopback port
// whose every request is answered on the window's thread, so the delay of an answer is how long
// that thread was held. Only started when the environment variable VELMOR_PING_PROBE names the
// port; the normal program never opens it.
//
// Requests are single bytes: "p" is answered by "p"; "h" by "h", the heap in use in bytes, a
// blank, the part of it SQLite holds (page caches, statements) and a line break.

#include <QObject>

#include <memory>

class QTcpServer;

class PingProbe : public QObject
{
public:
    // Nothing without the variable; a port that cannot be taken is logged.
    static std::unique_ptr<PingProbe> from_environment(QObject *parent = nullptr);
    ~PingProbe() override;

    // The heap in use in bytes, as "h" answers it.
    static qint64 heap_in_use();

private:
    PingProbe(quint16 port, QObject *parent);
    void answer_connection();

    QTcpServer *m_server;
};
