/*
 * Sends blocking HTTP requests to hosts from the configuration and returns each answer as a map.
 * The public calls only choose path, section, size limit and error description; _do_request does
 * the work. It first gathers certificate and credentials, checks method and address and builds the
 * body, so that missing access data or a bad address throws before anything is sent. Then it loops
 * over the exchange, repeats a failed connection attempt once, judges the status and follows
 * redirects itself. HttpExchange supplies transport, logging and error texts.
 */
#include "webservices/kovra.h"

#include "core/app_context.h"
#include "core/buildsettings.h"
#include "core/config.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/http_exchange.h"
#include "core/logs.h"
#include "core/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

constexpr int kMaxRedirects = 30;

// Both names are configuration sections and also decide in _do_request that a client certificate
// is required. A section such as "VelmorDownload" is called without one.
const QString kLivetiming = QStringLiteral("VelmorLivetiming");
const QString kMeldesystem = QStringLiteral("MeldesystemRKM");

// The pairs come out sorted by key, as QVariantMap keeps them. A value without a text form, such
// as a nested map, becomes an empty string.
KovraQuery map_pairs(const QVariantMap &map)
{
    KovraQuery pairs;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        pairs.append({it.key(), it.value().toString()});
    return pairs;
}

// The query as the logs show it: names only, as values may be passwords.
QString logged_query(const KovraQuery &params)
{
    // A parameter "seit" with the value 2024 is shown as "?seit=***"; an empty list still gives
    // the "?".
    QStringList parts;
    for (const auto &param : params)
        parts << param.first + QStringLiteral("=***");
    return QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

// The server part of an address, for error texts.
QString server_of(const QUrl &url)
{
    // Scheme, host and port remain. User info goes as well, since an address may carry a password
    // there.
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

// Multipart field names and file names go into a quoted header value.
QByteArray header_quoted(const QString &text)
{
    // A quote would end the header value early and a line break would start a new header line, so
    // the three are percent-encoded: `a"b.csv` becomes `a%22b.csv`.
    QByteArray out = text.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

// A request body with the content type that describes it. The default, both empty, is what a
// redirect to GET switches to.
struct Body
{
    QByteArray data;
    QByteArray content_type;
};

// Files take precedence over the type of body_data; without files the type alone decides the
// format.
Body make_body(const QVariant &body_data, const QMap<QString, KovraUpload> &files)
{
    if (!files.isEmpty()) {
        // The parts are not searched for the boundary. Two random 64-bit numbers in hex, up to 32
        // digits, make a clash with the content practically impossible.
        const QByteArray boundary = QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                                    + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        QByteArray data;
        // Only a map yields fields here; a text in body_data converts to an empty map and is not
        // sent beside files.
        for (const auto &[name, value] : map_pairs(body_data.toMap()))
            data += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + header_quoted(name)
                    + "\"\r\n\r\n" + value.toUtf8() + "\r\n";
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            data += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + header_quoted(it.key())
                    + "\"; filename=\"" + header_quoted(it->file_name) + "\"\r\n\r\n" + it->content + "\r\n";
        // The two dashes after the last boundary mark the end of the multipart body; without them
        // a server would wait for another part or reject the body.
        data += "--" + boundary + "--\r\n";
        return {data, "multipart/form-data; boundary=" + boundary};
    }
    if (body_data.typeId() == QMetaType::QVariantMap)
        return {HttpExchange::form_encode(map_pairs(body_data.toMap())), "application/x-www-form-urlencoded"};
    // Bytes are passed on unchanged. The live-timing calls rely on this, as they hand over
    // finished JSON.
    if (body_data.typeId() == QMetaType::QByteArray)
        return {body_data.toByteArray(), "text/plain; charset=utf-8"};
    if (body_data.isNull())
        return {QByteArray(), "application/x-www-form-urlencoded"};
    return {body_data.toString().toUtf8(), "text/plain; charset=utf-8"};
}

// Any system but kMeldesystem gets the live-timing text, so a further system with a mandatory
// certificate needs its own branch here.
QString access_data_text(const QString &system, const QString &contact)
{
    if (system == kMeldesystem)
        return tr("Für den Abruf von Daten aus dem Meldesystem des Skiverbandes Quernau ist eine Datei mit "
                  "Zugangsdaten erforderlich. Bitte wende dich an")
               + QLatin1Char('\n') + contact + QLatin1Char('\n') + tr("wenn du das RKM Meldesystem nutzen möchtest.");
    return tr("Für die Übertragung an den Velmor Live-Timing-Dienst ist eine Datei mit Zugangsdaten erforderlich. "
              "Bitte wende dich an den Herausgeber des Programms, wenn du das Velmor Live-Timing nutzen möchtest.");
}

struct ClientCertificate
{
    QSslCertificate certificate;
    QSslKey key;
};

// Returns nothing when the path is empty, the certificate cannot be read, the key file cannot be
// opened or its key is neither RSA nor EC. The caller treats all these cases alike, as missing
// access data.
std::optional<ClientCertificate> load_client_certificate(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QString keyPath = path;
    // "club-cert.pem" leads to "club-key.pem". A path without "-cert.pem" stays as it is, so the
    // key is then expected in the certificate file itself.
    keyPath.replace(QStringLiteral("-cert.pem"), QStringLiteral("-key.pem"));
    QFile keyFile(keyPath);
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray keyData = keyFile.readAll();
    // QSslKey must be told the algorithm and yields a null key when it does not fit, so both are
    // tried in turn. No passphrase is passed, so an encrypted key counts as unreadable.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        QSslKey key(keyData, algorithm, QSsl::Pem);
        if (!key.isNull())
            return ClientCertificate{certificates.first(), key};
    }
    return std::nullopt;
}

// Other 3xx codes, such as 304, are not followed and end up as ordinary answers.
bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Missing ports count as the default of the scheme, so an https address with and without ":443" is
// the same origin. Only http and https addresses get here, hence the plain choice between 443 and
// 80.
bool same_origin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
                  == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// "Basic ..." from `basic_auth` of the section; empty when the section has none.
QByteArray basic_authorization(const KovraConfig &config, const QString &system)
{
    // An absent entry and an unusable one differ: the first means no authentication, the second
    // throws. Three characters are the minimum, as in "a:b".
    const std::optional<QString> configured = settings::webservice::basic_auth(config, system);
    if (!configured)
        return {};
    const QString &credentials = *configured;
    if (credentials.size() < 3)
        throw KovraRuntimeException(
            tr("Es sind keine Zugangsdaten für \"{system}\" hinterlegt.").replace("{system}", system));
    if (!credentials.contains(QLatin1Char(':')))
        throw KovraRuntimeException(tr("Die Zugangsdaten für \"{system}\" müssen die Form Benutzer:Passwort haben.")
                                        .replace("{system}", system));
    return "Basic " + credentials.toUtf8().toBase64();
}

// {"elapsed", "r"} for an expected JSON answer, {"elapsed", "raw"} with text or bytes otherwise.
QVariantMap answer_dictionary(const HttpExchange::Result &answer, bool expect_json, const QString &prefix)
{
    // An answer that is_json does not accept causes no error even if JSON was expected; it is
    // returned under "raw". Callers therefore have to check that "r" is present.
    QVariantMap result = HttpExchange::answer_record(answer);
    if (expect_json && answer.is_json()) {
        result.insert(QStringLiteral("r"),
                      HttpExchange::json_body(answer, prefix, tr("Die Antwort des Servers ist kein gültiges JSON.")));
    } else if (answer.content_type.contains("text/plain")) {
        // Text is read as UTF-8, whatever charset the content type names.
        QStringDecoder decoder(QStringDecoder::Utf8);
        result.insert(QStringLiteral("raw"), QString(decoder.decode(answer.body)));
    } else {
        result.insert(QStringLiteral("raw"), answer.body);
    }
    return result;
}

} // namespace

KovraWebservicesSettings KovraWebservicesSettings::installed()
{
    KovraWebservicesSettings settings;
    // An empty build setting leaves the path empty. Requests then fail only for the two systems
    // that require a certificate. A relative path is taken from the data folder.
    const QString certificate = QString::fromUtf8(BuildSettings::CLIENT_CERTIFICATE);
    if (!certificate.isEmpty())
        settings.client_certificate = QFileInfo(certificate).isAbsolute()
                                          ? certificate
                                          : DataFolders::data_path() + QLatin1Char('/') + certificate;
    settings.association_contact = QString::fromUtf8(BuildSettings::ASSOCIATION_CONTACT);
    return settings;
}

// The configuration is held by reference and must outlive this object; the settings are its own
// copy.
KovraWebservices::KovraWebservices(const KovraConfig &config, KovraWebservicesSettings settings)
    : m_config(config), m_settings(std::move(settings))
{
}

// Everything that changes on the way (url, verb, body, authorization) is local, so a request that
// throws leaves nothing behind in this object.
QVariantMap KovraWebservices::_do_request(const QString &path, const KovraQuery &url_params, const QString &method,
                                          const QVariant &body_data, const QString &system,
                                          bool expect_json_response, const QMap<QString, KovraUpload> &files,
                                          const QString &description, qint64 max_answer_bytes) const
{
    qDebug() << "_do_request";
    const QString address = settings::webservice::host(m_config, system) + path;
    const QString query = logged_query(url_params);
    HttpExchange::log_request(method, address + query);
    const QString prefix = HttpExchange::error_prefix(description);

    std::optional<ClientCertificate> certificate;
    if (system == kMeldesystem || system == kLivetiming) {
        certificate = load_client_certificate(m_settings.client_certificate);
        if (!certificate)
            throw KovraRuntimeException(access_data_text(system, m_settings.association_contact));
    }
    // Live timing never uses basic authentication. For other sections the entry is read whatever
    // the method, so a malformed one also stops a POST, which would not send it.
    QByteArray authorization = system != kLivetiming ? basic_authorization(m_config, system) : QByteArray();

    // The comparison is case-sensitive: "get" is refused.
    QByteArray verb = method.toLatin1();
    if (verb != "GET" && verb != "POST" && verb != "PUT" && verb != "DELETE")
        throw KovraApplicationError(prefix + "HTTP method " + method + " not implemented");
    // Only the reading calls carry basic authentication.
    if (verb != "GET")
        authorization.clear();

    // Strict mode rejects malformed addresses instead of repairing them. A configured host without
    // a scheme is caught by the check below.
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty())
        throw KovraApplicationError(prefix + tr("Die Adresse \"{address}\" ist ungültig.").replace("{address}", address));
    if (!url_params.isEmpty())
        url.setQuery(QString::fromLatin1(HttpExchange::form_encode(url_params)));

    // This is a copy of the default configuration, so the extra authorities and the client
    // certificate apply to this call's requests only.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(m_settings.ca_certificates);
    if (certificate) {
        tls.setLocalCertificate(certificate->certificate);
        tls.setPrivateKey(certificate->key);
    }
    HttpExchange::Options options{m_settings.connect_timeout_ms, m_settings.read_timeout_ms};
    // 0, the default of the parameter, selects the limit of the settings.
    options.max_body_bytes = max_answer_bytes > 0 ? max_answer_bytes : m_settings.max_answer_bytes;
    using HttpExchange::Result;
    // Built once ahead of the loop, so the second connection attempt and a 307 or 308 send the
    // same bytes with the same boundary. GET and DELETE ignore body_data, and PUT ignores files.
    Body body;
    if (verb == "POST")
        body = make_body(body_data, files);
    else if (verb == "PUT")
        body = make_body(body_data, {});

    // One round per address. Only a followed redirect starts another round; everything else leaves
    // by return or exception. The request is rebuilt each time because a redirect can change all
    // its parts.
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(url);
        // If Qt followed redirects itself, the checks on scheme, origin and number of hops further
        // down would never run.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setSslConfiguration(tls);
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization);
        if (verb == "POST" || verb == "PUT")
            request.setHeader(QNetworkRequest::ContentTypeHeader, body.content_type);

        Result answer = HttpExchange::exchange(request, verb, body.data, options);
        // A connection that could not be set up is tried once more, on a fresh connection (Qt would
        // otherwise queue the retry on the stalled one); nothing that was sent is repeated. A server
        // that closes the connection before the request is out gets its second attempt from Qt's
        // own HTTP channel already.
        if (answer.outcome == Result::Outcome::ConnectFailed && answer.error != QNetworkReply::RemoteHostClosedError) {
            HttpExchange::clear_connections();
            answer = HttpExchange::exchange(request, verb, body.data, options);
        }
        // Raised as KovraApplicationError rather than as a connection error, and not repeated,
        // because the server may already have acted on the request.
        if (answer.outcome == Result::Outcome::ReadTimeout) {
            qCWarning(lcWebserviceCalls) << "RESPONSE: ReadTimeout";
            throw KovraApplicationError(prefix + HttpExchange::transport_error_text(answer, server_of(url)));
        }
        // TooLarge passes, as it comes with a status: an oversized 404 is then reported as a 404
        // and not by its size.
        if (answer.outcome != Result::Outcome::Answer && answer.outcome != Result::Outcome::TooLarge)
            HttpExchange::throw_connection_error(prefix + HttpExchange::transport_error_text(answer, server_of(url)));

        HttpExchange::log_answer(method, address + query, answer);
        if (answer.status >= 400) {
            // Here the certificate was found but the server still refuses access, so the text
            // names the contact who can enable it.
            if (system == kMeldesystem && answer.status == 403)
                throw KovraRuntimeException(
                    tr("Für den Abruf von Daten aus dem Meldesystem des Skiverbandes Quernau ist eine Freischaltung "
                       "erforderlich. Bitte wende dich an")
                    + QLatin1Char('\n') + m_settings.association_contact + QLatin1Char('\n')
                    + tr("wenn du das RKM Meldesystem nutzen möchtest."));
            HttpExchange::refuse_status(answer, prefix);
        }
        HttpExchange::log_accepted(answer, HttpExchange::StatusLine::Code);
        // Checked before the redirect, so an oversized redirect answer is refused and not
        // followed.
        if (answer.outcome == Result::Outcome::TooLarge) {
            qCWarning(lcWebserviceCalls).noquote() << "RESPONSE body: " + log_excerpt(answer.body, answer.body_size);
            throw KovraApplicationError(prefix + HttpExchange::transport_error_text(answer, server_of(url)));
        }

        // A redirect status without a Location header counts as the final answer.
        if (is_redirect(answer.status) && !answer.location.isEmpty()) {
            // Location may be relative; it is resolved against the address of this hop, not the
            // first one.
            const QUrl target = url.resolved(QUrl::fromEncoded(answer.location));
            // A step from https to http is refused, while http to https or http to http is
            // allowed.
            const bool lessSafe = url.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
            if (lessSafe || (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")))
                throw KovraApplicationError(prefix + tr("Die Weiterleitung auf eine unsichere Adresse wurde abgelehnt."));
            // hop is 0 for the first address, so 30 redirects are followed and the 31st throws.
            if (hop >= kMaxRedirects)
                throw KovraApplicationError(prefix + tr("Der Server leitet die Anfrage zu oft weiter."));
            qCInfo(lcWebserviceCalls).noquote() << "RESPONSE: Redirect to " + shortened(server_of(target) + target.path());
            // Credentials belong to the origin they were configured for.
            if (!same_origin(url, target))
                authorization.clear();
            // As browsers do: 303 and 302 turn into GET, 301 only for POST; 307 and 308 repeat as sent.
            if (answer.status == 303 || answer.status == 302 || (answer.status == 301 && verb == "POST")) {
                // A PUT answered with 302 continues as GET, one answered with 301 stays a PUT. A
                // GET that began as a POST still carries no credentials, since they were cleared
                // before the loop.
                verb = "GET";
                body = Body();
            }
            // The query of the first address is not added again; only what Location names is sent.
            url = target;
            continue;
        }

        return answer_dictionary(answer, expect_json_response, prefix);
    }
}

// The smaller limit wins: with the default settings 1 MB instead of 16 MB, while settings below 1
// MB stay in force.
QVariantMap KovraWebservices::get_latest_versions() const
{
    return _do_request(QStringLiteral("/latest_versions.json"), {}, QStringLiteral("GET"), QVariant(),
                       QStringLiteral("VelmorDownload"), true, {}, tr("Update-Informationen abrufen"),
                       std::min(max_version_answer_bytes, m_settings.max_answer_bytes));
}

// As a GET to this section, the call carries the client certificate and, if configured, basic
// authentication.
QVariantMap KovraWebservices::meldesystem_get_veranstaltungen(int since_year) const
{
    return _do_request(QStringLiteral("/webservice/veranstaltungen.html"), {{"seit", QString::number(since_year)}},
                       QStringLiteral("GET"), QVariant(), kMeldesystem, true, {},
                       tr("Veranstaltungen aus Meldesystem abrufen"));
}

// No size limit is passed, so that of the settings applies.
QVariantMap KovraWebservices::meldesystem_get_meldungen(qlonglong veranstaltung) const
{
    qInfo().noquote() << "meldesystem_get_meldungen mit veranstaltungs_id " + QString::number(veranstaltung);
    return _do_request(QStringLiteral("/webservice/meldungen.html"),
                       {{"veranstaltung", QString::number(veranstaltung)}}, QStringLiteral("GET"), QVariant(),
                       kMeldesystem, true, {}, tr("gemeldete Teilnehmer abrufen"));
}

void KovraWebservices::shutdown() const
{
    qDebug() << "shutdown";
    HttpExchange::clear_connections();
}
