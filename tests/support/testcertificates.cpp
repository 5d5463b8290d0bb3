/*
 * Runs the openssl command in a temporary directory to create two self-signed authorities and
 * three certificates signed by them. The constructor does all the work in order, authorities
 * before the certificates they sign, and the accessors just read the resulting files. m_error
 * doubles as the success flag: isValid() relies on it being empty, so a failing step has to leave
 * a text there.
 */
#include "support/testcertificates.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

TestCertificates::TestCertificates() : m_openssl(QStandardPaths::findExecutable(QStringLiteral("openssl")))
{
    if (m_openssl.isEmpty()) {
        m_error = QStringLiteral("openssl not found");
        return;
    }
    // The -nodes option leaves the key unencrypted, so later steps and key() can read it without a
    // passphrase.
    const auto authority = [this](const QString &name, const QString &commonName) {
        return run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", path(name + "-key.pem"), "-out", path(name + "-cert.pem"), "-days", "2", "-subj",
                    "/CN=" + commonName});
    };
    QFile server(path("server.ext"));
    QFile client(path("client.ext"));
    if (!server.open(QIODevice::WriteOnly) || !client.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write extension files");
        return;
    }
    // A client that connects by address compares it with the subjectAltName entries, hence the IP
    // entry for 127.0.0.1.
    server.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    client.write("basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n");
    // Closing writes out the buffered text before openssl reads the files by name.
    server.close();
    client.close();
    // The chain stops at the first failure, so m_error keeps the message of the step that caused
    // it.
    const bool ok = authority("ca", "Kovra Test CA") && authority("other-ca", "Fremde CA")
                    && issue("server", "127.0.0.1", "ca", "server.ext")
                    && issue("client", "Velmor Client", "ca", "client.ext")
                    && issue("stranger", "Fremder Client", "other-ca", "client.ext");
    // A process that never started or timed out may leave no error output, and isValid() would
    // then report success.
    if (!ok && m_error.isEmpty())
        m_error = QStringLiteral("openssl failed");
}

bool TestCertificates::issue(const QString &name, const QString &commonName, const QString &ca,
                             const QString &extensions)
{
    // Two steps: create a key with a signing request, then let the authority sign it. The
    // extensions are supplied at signing. The serial file is created on an authority's first use
    // and reused for its next certificate.
    return run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                path(name + "-key.pem"), "-out", path(name + ".csr"), "-subj", "/CN=" + commonName})
           && run({"x509", "-req", "-in", path(name + ".csr"), "-CA", path(ca + "-cert.pem"), "-CAkey",
                   path(ca + "-key.pem"), "-CAcreateserial", "-out", path(name + "-cert.pem"), "-days", "2",
                   "-extfile", path(extensions)});
}

bool TestCertificates::run(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(m_openssl, arguments);
    // Also false when the program cannot start or needs more than 20 seconds. The exit code means
    // something only after a normal exit.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

bool TestCertificates::isValid() const
{
    return m_dir.isValid() && m_error.isEmpty();
}

QString TestCertificates::error() const
{
    return m_error;
}

QString TestCertificates::path(const QString &file) const
{
    return m_dir.filePath(file);
}

QSslCertificate TestCertificates::certificate(const QString &file) const
{
    // A missing or unreadable file gives an empty list, and value(0) turns that into a null
    // certificate.
    return QSslCertificate::fromPath(path(file)).value(0);
}

QSslKey TestCertificates::key(const QString &file) const
{
    QFile f(path(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QSslKey(f.readAll(), QSsl::Ec);
}
