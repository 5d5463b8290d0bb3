// The two points-list downloads. They run in worker threads and touch neither the database nor
// a widget; each is one exchange of core/http_exchange.

#include "preparation/dsv_punktelisten.h"

#include "core/app_context.h"
#include "core/config.h"
#include "core/exceptions.h"
#include "core/file_writer.h"
#include "core/helper.h"
#include "core/http_exchange.h"
#include "core/q_worker.h"
#include "core/settings.h"
#include "preparation/import_support.h"
#include "preparation/punktelisten.h"

#include <QBuffer>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QUrl>
#include <QtDebug>

#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The server part of an address, for the texts.
QString server_of(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery);
}

QString seconds(int ms)
{
    // Rounds up, so a part of a second counts as a whole one: 30000 ms gives 30, 1500 ms gives 2,
    // and 1 ms gives 1 instead of 0.
    return QString::number((ms + 999) / 1000);
}

// The body of a GET answered with a success status. The server certificate is checked against
// the system's authorities and those of `settings`.
QByteArray download(const QUrl &url, const PointsListDownloadSettings &settings, const WorkerProgress *progress)
{
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(settings.ca_certificates);
    request.setSslConfiguration(tls);
    HttpExchange::Options options;
    options.connect_timeout_ms = settings.idle_timeout_ms;
    options.read_timeout_ms = settings.idle_timeout_ms;
    options.total_timeout_ms = settings.total_timeout_ms;
    options.max_body_bytes = settings.max_body_bytes;
    if (progress)
        options.cancelled = [progress] { return progress->cancelled(); };
    const HttpExchange::Result result = HttpExchange::exchange(request, "GET", QByteArray(), options);

    // Checked before the outcome is looked at, so that the user's Abbrechen ends in KovraCancelled
    // rather than in one of the error texts below.
    if (progress)
        progress->check();
    using Outcome = HttpExchange::Result::Outcome;
    const QString server = server_of(url);
    if (result.outcome == Outcome::ReadTimeout || result.connect_timed_out)
        throw KovraConnectionError(tr("Der Download von {server} wurde abgebrochen: {seconds} Sekunden lang kamen "
                                      "keine Daten.")
                                       .replace("{server}", server)
                                       .replace("{seconds}", seconds(settings.idle_timeout_ms)));
    if (result.outcome == Outcome::TotalTimeout)
        throw KovraConnectionError(tr("Der Download von {server} wurde abgebrochen: Er dauerte länger als {seconds} "
                                      "Sekunden.")
                                       .replace("{server}", server)
                                       .replace("{seconds}", seconds(settings.total_timeout_ms)));
    // Tested ahead of size and transport errors: Qt also sets a network error for a 4xx or 5xx
    // answer, and the last test below would then hide the server's status and reason.
    if (result.status >= 400)
        throw KovraApplicationError(tr("Der Server {server} hat den Download abgelehnt. Status: {status} {reason}")
                                        .replace("{server}", server)
                                        .replace("{status}", QString::number(result.status))
                                        .replace("{reason}", shortened(QString::fromUtf8(result.reason))));
    if (result.outcome == Outcome::TooLarge)
        throw KovraApplicationError(tr("Die Antwort von {server} ist größer als {size}; so groß ist keine Punkteliste. "
                                       "Es wurde nichts gespeichert.")
                                        .replace("{server}", server)
                                        .replace("{size}", size_text(settings.max_body_bytes)));
    if (result.outcome != Outcome::Answer || result.error != QNetworkReply::NoError || result.status == 0)
        throw KovraConnectionError(HttpExchange::transport_error_text(result, server));
    return result.body;
}

// Inflates the member `name` into `file` in pieces, checking for Abbrechen after each.
void extract(QuaZip &zip, const QString &name, KovraFileWriter &file, const WorkerProgress *progress)
{
    constexpr qint64 piece = 64 * 1024;
    // 50 * 1024 * 1024 = 52428800 bytes. The limit on the download bounds only the packed archive,
    // and a small archive can inflate to far more, so the unpacked size is counted separately.
    constexpr qint64 longest = qint64(DsvPunktelistenDownload::max_list_megabytes) * 1024 * 1024;
    // The entry reads the archive's current member, so the member has to be chosen before the
    // entry is opened.
    zip.setCurrentFile(name);
    QuaZipFile entry(&zip);
    qint64 size = 0;
    bool complete = entry.open(QIODevice::ReadOnly);
    while (complete) {
        if (progress)
            progress->check();
        const QByteArray bytes = entry.read(piece);
        // An empty read is either the end of the member or a failure, and atEnd tells them apart.
        if (bytes.isEmpty()) {
            complete = entry.atEnd();
            break;
        }
        size += bytes.size();
        // Tested before the write, so no more than the limit is written; a member of exactly 50 MB
        // still passes.
        if (size > longest)
            throw KovraApplicationError(tr("Die Datei {file} im DSV-Archiv ist entpackt größer als {n} MB; so groß ist "
                                           "keine Punkteliste. Es wurde nichts gespeichert.")
                                            .replace("{file}", name)
                                            .replace("{n}", QString::number(DsvPunktelistenDownload::max_list_megabytes)));
        file.write(bytes);
    }
    // Closing comes before the error query because the ZIP library compares the checksum when a
    // member read to its end is closed, and a mismatch shows up only then.
    entry.close();
    if (!complete || entry.getZipError() != UNZ_OK)
        throw KovraApplicationError(tr("Die Datei {file} im DSV-Archiv ist beschädigt.").replace("{file}", name));
}

QString with_slash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

PointsListDownloadSettings PointsListDownloadSettings::installed()
{
    PointsListDownloadSettings settings;
    // A missing or unreadable file gives an empty list, which leaves the system's authorities
    // alone in force. Time-outs and size limit keep their defaults.
    settings.ca_certificates = QSslCertificate::fromPath(VelmorAppContext::get_resource("letsencrypt-chain.pem"));
    return settings;
}

// Address and folder are settled here and `config` is not kept, so a later change of the setting
// needs a new object. `settings::get` still means the namespace despite the parameter `settings`,
// since a name before :: is looked up only among namespaces and types.
DsvPunktelistenDownload::DsvPunktelistenDownload(const KovraConfig &config, const QString &data_path,
                                                 PointsListDownloadSettings settings)
    : url(settings::get(config, settings::punktelisten::dsv_host) + QStringLiteral("/punktelisten/zip")),
      data_path(with_slash(data_path)), m_settings(std::move(settings))
{
}

// Fetches the archive into memory, picks one member per list kind by name, inflates each into its
// own file writer and commits the writers last. A failure or Abbrechen before the commits
// therefore leaves the lists in the data folder as they were.
QStringList DsvPunktelistenDownload::download_and_extract(const WorkerProgress *progress) const
{
    qInfo().noquote() << "Starte DSV Punktelisten Download von " + url;
    QByteArray body = logging_failures(QStringLiteral("DSV Punktelisten Download"),
                                      [&] { return download(QUrl(url), m_settings, progress); });
    // The buffer reads `body` in place and the archive reads through the buffer, so `body` has to
    // live and stay unchanged until the last member is extracted.
    QBuffer buffer(&body);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        qWarning().noquote() << "Error: The downloaded file is not a valid ZIP archive.";
        throw KovraApplicationError(tr("Die Antwort von {server} ist kein ZIP-Archiv mit DSV-Punktelisten. Es wurde "
                                       "nichts gespeichert.")
                                        .replace("{server}", server_of(QUrl(url))));
    }
    // Members whose file name is a list name, also in a folder of the archive; of two lists of one
    // kind the newer one. Only the file name reaches the data folder, never a folder part.
    static const QRegularExpression list_name(QStringLiteral("^dsv[ask]{1,2}\\d{4}\\.txt$"),
                                              QRegularExpression::CaseInsensitiveOption);
    struct List
    {
        QString member;
        QString file;
        // The list's category; the file name for a name of no category.
        QString kind;
        QString week;
    };
    QList<List> lists;
    for (const QString &name : zip.getFileNameList()) {
        // Takes the part after the last slash or backslash: listen/DSVA2503.txt gives
        // DSVA2503.txt. A folder's own entry, listen/, gives an empty name and is skipped by the
        // pattern.
        const QString file = name.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
        if (!list_name.match(file).hasMatch()) {
            qInfo().noquote() << "DSV Punktelisten: übersprungen " + name;
            continue;
        }
        const std::optional<Punktelisten::DsvListe> kind = Punktelisten::dsv_liste(file);
        const List list{name, file, kind ? kind->kategorie : file.toLower(), kind ? kind->kalenderwoche : QString()};
        const auto other = std::find_if(lists.begin(), lists.end(),
                                        [&list](const List &earlier) { return earlier.kind == list.kind; });
        // The weeks are compared as text, and only a greater one replaces the earlier member. With
        // equal weeks, or the empty weeks of two equal names without a category, the first in the
        // archive stays.
        if (other == lists.end()) {
            lists.append(list);
        } else if (list.week > other->week) {
            qInfo().noquote() << "DSV Punktelisten: übersprungen " + other->member;
            *other = list;
        } else {
            qInfo().noquote() << "DSV Punktelisten: übersprungen " + name;
        }
    }
    if (lists.isEmpty()) {
        const QString text = tr("Das DSV-Archiv enthält keine Punkteliste (keine Datei wie DSVA2503.txt, "
                                "DSVSA2503.txt oder DSVKA2503.txt). Es wurde nichts gespeichert.");
        qWarning().noquote() << text;
        throw KovraApplicationError(text);
    }
    QStringList paths;
    // The writers are kept side by side until all members are inflated; if extract throws, they
    // are destroyed without a commit.
    std::vector<std::unique_ptr<KovraFileWriter>> files;
    for (const List &list : std::as_const(lists)) {
        qInfo().noquote() << "DSV Punktelisten: entpackt " + list.member;
        paths.append(data_path + list.file);
        files.push_back(std::make_unique<KovraFileWriter>(paths.constLast()));
        extract(zip, list.member, *files.back(), progress);
    }
    for (const std::unique_ptr<KovraFileWriter> &file : files)
        file->commit();
    return paths;
}

PistenbuchPunktelistenDownload::PistenbuchPunktelistenDownload(const KovraConfig &config,
                                                               PointsListDownloadSettings settings)
    : url(settings::get(config, settings::punktelisten::pistenbuch_host) + QStringLiteral("/LSV-DATEIEN/") + filename),
      m_settings(std::move(settings))
{
}

Punkteliste PistenbuchPunktelistenDownload::download(const WorkerProgress *progress) const
{
    qInfo().noquote() << "Starte Punktelisten Download von " + url;
    // The leading `::` is needed to reach the helper above, as plain `download` would name this
    // method. A KovraError from the exchange is logged here and keeps its text.
    const QByteArray body = logging_failures(QStringLiteral("Pistenbuch Punktelisten Download"),
                                            [&] { return ::download(QUrl(url), m_settings, progress); });
    // The empty test has to come first, as front() is undefined on an empty array. An HTML page,
    // beginning with '<', is caught here before anything is parsed as a list.
    if (body.isEmpty() || body.front() < '1' || body.front() > '9')
        throw KovraApplicationError(QStringLiteral("Fehler: Pistenbuch Punktelisten Download fehlgeschlagen: "
                                                   "Datei leer oder beginnt nicht mit einer Zahl"));
    QStringDecoder decoder("windows-1252");
    const Punkteliste liste = DSVPunktelistenReader::read_list(decoder.decode(body),
                                                               DSVPunktelistenReader::pistenbuch_id_length, filename);
    qInfo().noquote() << "Pistenbuch Punkteliste: letzte Zeile mit der Kennung " + liste.letzte_zeile_id;
    // A list cut off after an ordinary row has that row's id here instead of 1000 and is refused
    // as incomplete.
    if (liste.letzte_zeile_id != QLatin1String("1000"))
        throw KovraApplicationError(QStringLiteral("Fehler: Pistenbuch Punktelisten Download fehlgeschlagen: "
                                                   "Datei endet nicht mit der Zeile '1000 ...'"));
    return liste;
}
