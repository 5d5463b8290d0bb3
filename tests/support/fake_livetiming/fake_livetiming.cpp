// Stand-ins for the Velmor live-timing service and the Startwerk portal on 127.0.0.1, plain
// HTTP, for trying both live-timing tabs by hand. A throw-away client certificate goes into the
// given data folder (the live-timing client refuses to send without one); the portal listens on
// the given port, so a build whose KOVRA_STARTWERK_HOST points there reaches it. Serves until
// it is ended with Ctrl+C.
//
//   fake_livetiming <Datenordner> [Startwerk-Port]

#include "core/buildsettings.h"
#include "support/fakecommandline.h"
#include "support/fakelivetiming.h"
#include "support/fakestartwerk.h"
#include "support/testcertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString usage = QStringLiteral(
    "Aufruf: fake_livetiming <Datenordner> [Startwerk-Port]\n"
    "Spielt das Velmor Livetiming und das Startwerk-Portal auf 127.0.0.1 und legt ein Client-Zertifikat in den\n"
    "Datenordner des Programms (er wird angelegt, wenn es ihn noch nicht gibt).");

int fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

bool copy_over(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Makes a client certificate and its key and copies them to the names the program looks for;
// the authority's folder goes again at once. An error text, or "" when done.
QString place_certificate(const QDir &data, const QString &certificate)
{
    const TestCertificates certificates;
    if (!certificates.isValid())
        return QStringLiteral("Das Client-Zertifikat konnte nicht erzeugt werden: ") + certificates.error();
    QString key = certificate;
    key.replace(QStringLiteral("-cert.pem"), QStringLiteral("-key.pem"));
    if (!copy_over(certificates.path(QStringLiteral("client-cert.pem")), data.filePath(certificate))
        || !copy_over(certificates.path(QStringLiteral("client-key.pem")), data.filePath(key)))
        return QStringLiteral("Das Client-Zertifikat kann nicht in \"%1\" abgelegt werden.").arg(data.path());
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Checked before anything is created: an option is never taken for the folder.
    if (const std::optional<int> status = FakeCommandLine::check_options(arguments.mid(1), usage))
        return *status;
    if (arguments.size() < 2 || arguments.size() > 3)
        return FakeCommandLine::wrong_call(QStringLiteral("Es werden ein Datenordner und höchstens ein Port erwartet."),
                                           usage);
    bool port_ok = arguments.size() == 2;
    const quint16 portal_port = port_ok ? 0 : arguments.at(2).toUShort(&port_ok);
    if (!port_ok)
        return FakeCommandLine::wrong_call(
            QStringLiteral("Der Port \"%1\" ist keine Zahl von 1 bis 65535.").arg(arguments.at(2)), usage);

    const QString certificate = QString::fromUtf8(BuildSettings::CLIENT_CERTIFICATE);
    if (QFileInfo(certificate).isAbsolute() || !certificate.endsWith(QLatin1String("-cert.pem")))
        return fail(QStringLiteral("Dieses Programm erwartet ein Client-Zertifikat im Datenordner, gebaut ist \"%1\".")
                        .arg(certificate));
    const QDir data(arguments.at(1));
    if (!data.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("Der Datenordner \"%1\" kann nicht angelegt werden.").arg(data.path()));
    if (const QString error = place_certificate(data, certificate); !error.isEmpty())
        return fail(error);

    FakeLivetiming livetiming;
    FakeStartwerk portal(portal_port);
    if (livetiming.server().port() == 0 || portal.server().port() == 0)
        return fail(QStringLiteral("Der Port %1 ist schon belegt.").arg(portal_port));
    std::printf("Velmor Livetiming auf %s, Client-Zertifikat in %s\n"
                "In kovra.ini.local eintragen:\n\n[VelmorLivetiming]\nhost = %s\n\n"
                "Startwerk-Portal auf %s (Bewerbsnummer %s, Passwort %s);\n"
                "das Programm dafür mit -DKOVRA_STARTWERK_HOST=%s bauen.\n\nBeenden mit Strg+C.\n",
                qPrintable(livetiming.server().baseUrl()), qPrintable(data.filePath(certificate)),
                qPrintable(livetiming.server().baseUrl()), qPrintable(portal.server().baseUrl()),
                qPrintable(FakeStartwerk::bewerb), qPrintable(FakeStartwerk::passwort),
                qPrintable(portal.server().baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
