#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

// A throw-away certificate authority with a server certificate for 127.0.0.1 and a client
// certificate, made by the openssl command when the object is built (keys are never committed).
// Files: "ca-cert.pem", "server-cert.pem", "server-key.pem", "client-cert.pem", "client-key.pem",
// and "stranger-cert.pem"/"stranger-key.pem" signed by a second, untrusted authority.
class TestCertificates
{
public:
    TestCertificates();
    TestCertificates(const TestCertificates &) = delete;
    TestCertificates &operator=(const TestCertificates &) = delete;

    // False when openssl failed; error() tells why.
    bool isValid() const;
    QString error() const;

    QString path(const QString &file) const;
    QSslCertificate certificate(const QString &file) const;
    QSslKey key(const QString &file) const;

private:
    bool run(const QStringList &arguments);
    bool issue(const QString &name, const QString &commonName, const QString &ca, const QString &extensions);

    QTemporaryDir m_dir;
    QString m_openssl;
    QString m_error;
};
