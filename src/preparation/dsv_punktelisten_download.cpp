// The two points-list downloads. They run in worker threads and touch neither the database nor
// a widget; each waits for its answer in a local event loop.

#include "preparation/dsv_punktelisten.h"

#include "core/app_context.h"
#include "core/config.h"
#include "core/exceptions.h"
#include "core/file_writer.h"
#include "core/helper.h"
#include "core/http_exchange.h"
#include "core/q_worker.h"
#include "preparation/import_support.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <quazip.h>
#include <quazipfile.h>

namespace {

const QString kSection = QStringLiteral("Punktelisten");

QString seconds(int ms)
{
    return QString::number((ms + 999) / 1000);
}

// How often a running download looks whether the user chose Abbrechen.
constexpr int cancel_check_ms = 100;

// The body of a GET answered with a success status. The server certificate is checked against
// the system's authorities and those of `settings`.
QByteArray download(const QUrl &url, const PunktelistenDownloadSettings &settings, const WorkerProgress *progress)
{
    QNetworkAccessManager session;
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(settings.ca_certificates);
    request.setSslConfiguration(tls);
    QNetworkReply *reply = session.get(request);

    enum class Expired { No, Idle, Total } expired = Expired::No;
    QEventLoop loop;
    QTimer idle;
    QTimer total;
    idle.setSingleShot(true);
    total.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, reply, [&] {
        expired = Expired::Idle;
        reply->abort();
    });
    QObject::connect(&total, &QTimer::timeout, reply, [&] {
        expired = Expired::Total;
        reply->abort();
    });
    QTimer cancel_check;
    QObject::connect(&cancel_check, &QTimer::timeout, reply, [&] {
        if (progress && progress->cancelled())
            reply->abort();
    });
    const auto alive = [&] { idle.start(settings.idle_timeout_ms); };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, alive);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, alive);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(settings.idle_timeout_ms);
    total.start(settings.total_timeout_ms);
    cancel_check.start(cancel_check_ms);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    total.stop();
    cancel_check.stop();

    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QByteArray body = reply->readAll();
    reply->disconnect();
    delete reply;

    if (progress)
        progress->check();
    const QString server = url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery);
    if (expired == Expired::Idle)
        throw KovraConnectionError(tr("Der Download von {server} wurde abgebrochen: {seconds} Sekunden lang kamen "
                                      "keine Daten.")
                                       .replace("{server}", server)
                                       .replace("{seconds}", seconds(settings.idle_timeout_ms)));
    if (expired == Expired::Total)
        throw KovraConnectionError(tr("Der Download von {server} wurde abgebrochen: Er dauerte länger als {seconds} "
                                      "Sekunden.")
                                       .replace("{server}", server)
                                       .replace("{seconds}", seconds(settings.total_timeout_ms)));
    if (status >= 400)
        throw KovraApplicationError(tr("Der Server {server} hat den Download abgelehnt. Status: {status} {reason}")
                                        .replace("{server}", server)
                                        .replace("{status}", QString::number(status))
                                        .replace("{reason}", reason));
    if (error != QNetworkReply::NoError || status == 0) {
        HttpExchange::Result failed;
        failed.error = error;
        throw KovraConnectionError(HttpExchange::transport_error_text(failed, server));
    }
    return body;
}

QString address(const KovraConfig &config, const QString &key, const QString &path)
{
    return config.get(kSection, key) + path;
}

QString with_slash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

PunktelistenDownloadSettings PunktelistenDownloadSettings::installed()
{
    PunktelistenDownloadSettings settings;
    settings.ca_certificates = QSslCertificate::fromPath(VelmorAppContext::get_resource("letsencrypt-chain.pem"));
    return settings;
}

DsvPunktelistenDownload::DsvPunktelistenDownload(const KovraConfig &config, const QString &data_path,
                                                 PunktelistenDownloadSettings settings)
    : url(address(config, QStringLiteral("dsv_host"), QStringLiteral("/punktelisten/zip"))),
      data_path(with_slash(data_path)), m_settings(std::move(settings))
{
}

QStringList DsvPunktelistenDownload::download_and_extract(const WorkerProgress *progress) const
{
    qInfo().noquote() << "Starte DSV Punktelisten Download von " + url;
    QByteArray body = logging_failures(QStringLiteral("DSV Punktelisten Download"),
                                      [&] { return download(QUrl(url), m_settings, progress); });
    QBuffer buffer(&body);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        const QString text = QStringLiteral("Error: The downloaded file is not a valid ZIP archive.");
        qWarning().noquote() << text;
        throw KovraApplicationError(text);
    }
    // Only members whose whole name is a list name: no folder part can reach the file system.
    static const QRegularExpression member(QStringLiteral("^dsv[ask]{1,2}\\d{4}\\.txt$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList paths;
    for (const QString &name : zip.getFileNameList()) {
        if (!member.match(name).hasMatch()) {
            qInfo().noquote() << "DSV Punktelisten: übersprungen " + name;
            continue;
        }
        qInfo().noquote() << "DSV Punktelisten: entpackt " + name;
        zip.setCurrentFile(name);
        QuaZipFile entry(&zip);
        QByteArray content;
        if (entry.open(QIODevice::ReadOnly))
            content = entry.readAll();
        entry.close();
        if (entry.getZipError() != UNZ_OK)
            throw KovraApplicationError(
                tr("Die Datei {file} im DSV-Archiv ist beschädigt.").replace("{file}", name));
        const QString path = data_path + name;
        KovraFileWriter::write_file(path, content);
        paths.append(path);
    }
    return paths;
}

PistenbuchPunktelistenDownload::PistenbuchPunktelistenDownload(const KovraConfig &config,
                                                               PunktelistenDownloadSettings settings)
    : url(address(config, QStringLiteral("pistenbuch_host"), QStringLiteral("/LSV-DATEIEN/") + filename)),
      m_settings(std::move(settings))
{
}

Punkteliste PistenbuchPunktelistenDownload::download(const WorkerProgress *progress) const
{
    qInfo().noquote() << "Starte Punktelisten Download von " + url;
    const QByteArray body = logging_failures(QStringLiteral("Pistenbuch Punktelisten Download"),
                                            [&] { return ::download(QUrl(url), m_settings, progress); });
    if (body.isEmpty() || body.front() < '1' || body.front() > '9')
        throw KovraApplicationError(QStringLiteral("Fehler: Pistenbuch Punktelisten Download fehlgeschlagen: "
                                                   "Datei leer oder beginnt nicht mit einer Zahl"));
    QStringDecoder decoder("windows-1252");
    const Punkteliste liste = DSVPunktelistenReader::read_list(decoder.decode(body),
                                                               DSVPunktelistenReader::pistenbuch_id_length, filename);
    qInfo().noquote() << "Pistenbuch Punkteliste: letzte Zeile mit der Kennung " + liste.letzte_zeile_id;
    if (liste.letzte_zeile_id != QLatin1String("1000"))
        throw KovraApplicationError(QStringLiteral("Fehler: Pistenbuch Punktelisten Download fehlgeschlagen: "
                                                   "Datei endet nicht mit der Zeile '1000 ...'"));
    return liste;
}
