/*
 * Turns each device operation into one HTTP request and its answer into a map. The public methods
 * only choose path, parameters, method, answer kind and the description used in error texts;
 * _do_request does the rest in a fixed order: log, check the address, send, sort out failures,
 * then file the body under "r" or "raw". The object keeps no state between calls beyond the
 * configuration reference and the clock.
 */
#include "timing/quistor.h"

#include "core/config.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/settings.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// Shared by the request and by logged_query, which masks the value by comparing with this name. A
// password sent under another name would appear in the logs.
const QString kPasswordParameter = QStringLiteral("wifiPassword");

QString number(qint64 value)
{
    return QString::number(value);
}

// "?" and the form-encoded parameters as the logs show them, the WLAN password masked.
QString logged_query(const KovraQuery &params)
{
    // Each pair is encoded on its own so that a single value can be replaced before joining.
    // Without parameters the result is a bare "?".
    QStringList parts;
    for (const auto &[name, value] : params) {
        const QString encoded = QString::fromLatin1(HttpExchange::form_encode({{name, value}}));
        parts << (name == kPasswordParameter ? name + QStringLiteral("=***") : encoded);
    }
    return QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

// Host and port of the address: all an error text may name.
QString server_of(const QUrl &url)
{
    return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

// Words the two time-outs for the device and leaves the other transport failures to the shared
// text. The caller puts the operation's description in front.
QString failure_text(const HttpExchange::Result &result, const QString &server)
{
    if (result.outcome == HttpExchange::Result::Outcome::ReadTimeout)
        return tr("Die Zeitnahmeanlage unter {server} hat nicht rechtzeitig geantwortet.").replace("{server}", server);
    // The error box recognises the first sentence and names the lost device connection instead.
    if (result.connect_timed_out)
        return QStringLiteral("Connection to %1 timed out. ").arg(server)
               + tr("Die Zeitnahmeanlage ist nicht erreichbar.");
    return HttpExchange::transport_error_text(result, server);
}

} // namespace

// The configuration is held by reference and must outlive this object, including calls still
// waiting in a worker.
QuistorWebservices::QuistorWebservices(const KovraConfig &config, Clock clock)
    : m_config(config), m_clock(std::move(clock))
{
}

// Parameters travel in the URL for POST as well as GET; the request body stays empty. Callers must
// look for "r" or "raw" in the returned map, since a Json request still yields "raw" when the
// device labels its answer differently.
QVariantMap QuistorWebservices::_do_request(const QString &path, const KovraQuery &params, const QString &method,
                                            Answer answer, const QString &description, int read_timeout_ms) const
{
    const QString address = settings::get(m_config, settings::quistor::host) + path;
    const QString query = logged_query(params);
    HttpExchange::log_request(method, address + query);
    const QString prefix = HttpExchange::error_prefix(description);

    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        throw KovraApplicationError(prefix + tr("Die Adresse \"{address}\" der Zeitnahmeanlage ist ungültig.")
                                                 .replace("{address}", address));
    // Skipped without parameters, so "/FIS" is requested without a trailing "?" although the log
    // line shows one.
    if (!params.isEmpty())
        url.setQuery(QString::fromLatin1(HttpExchange::form_encode(params)));
    QNetworkRequest request(url);
    // A redirect is an error status of the device, never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (method == QLatin1String("POST"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));

    // timeout_ms limits connecting for every operation; only the limit for reading varies with the
    // caller.
    const HttpExchange::Result result =
        HttpExchange::exchange(request, method.toLatin1(), QByteArray(), {timeout_ms, read_timeout_ms, false});
    // The text is built from server_of(url) and not from the address, because the query may hold
    // the WLAN password.
    if (result.outcome != HttpExchange::Result::Outcome::Answer)
        HttpExchange::throw_connection_error(prefix + failure_text(result, server_of(url)));

    HttpExchange::log_answer(method, address + query, result);
    // Because redirects are not followed, a 302 arrives here as the final status and is refused
    // like a 404 or a 500.
    if (result.status < 200 || result.status > 299)
        HttpExchange::refuse_status(result, prefix);
    HttpExchange::log_accepted(result, HttpExchange::StatusLine::CodeAndReason);

    QVariantMap record = HttpExchange::answer_record(result);
    // Both conditions are needed: Bytes keeps a body raw even if it is labelled JSON, and an
    // unlabelled body is not parsed even if Json was asked for.
    if (answer == Answer::Json && result.is_json())
        record.insert(QStringLiteral("r"),
                      HttpExchange::json_body(result, prefix,
                                              tr("Die Antwort der Zeitnahmeanlage ist kein gültiges JSON ({error}).")));
    else
        record.insert(QStringLiteral("raw"), result.body);
    return record;
}

QVariantMap QuistorWebservices::timing_get_queue_pending_and_status() const
{
    return _do_request("/timing/", {{"action", "get_name_queue_and_running_times"}}, "GET", Answer::Json,
                       tr("Läufer auf der Strecke abrufen"));
}

QVariantMap QuistorWebservices::timing_post_queue_pending_add(const QString &name, int index) const
{
    return _do_request("/timing/", {{"action", "queue_pending_name"}, {"name", name}, {"index", number(index)}},
                       "POST", Answer::Json, tr("Läufer der Warteschlange am Start hinzufügen"));
}

QVariantMap QuistorWebservices::timing_post_queue_pending_remove(int index) const
{
    return _do_request("/timing/", {{"action", "remove_pending_name"}, {"index", number(index)}}, "POST",
                       Answer::Json, tr("Läufer aus der Warteschlange entfernen"));
}

QVariantMap QuistorWebservices::timing_post_set_name(const QString &name, int index) const
{
    QVariantMap answer = _do_request("/timing/", {{"action", "set_name"}, {"name", name}, {"index", number(index)}},
                                     "POST", Answer::Json, tr("Startnummer zuweisen/ändern"));
    // The two values go beside "r" or "raw", not into the device's own data, so whoever receives
    // the answer knows which event was renamed without keeping the request.
    answer.insert(QStringLiteral("new_name"), name);
    answer.insert(QStringLiteral("index"), index);
    return answer;
}

QVariantMap QuistorWebservices::timing_post_dnf(int index) const
{
    return _do_request("/timing/", {{"action", "cancel"}, {"index", number(index)}}, "POST", Answer::Json,
                       tr("Läufer auf \"Nicht im Ziel/DNF\" setzen"));
}

QVariantMap QuistorWebservices::timing_get_all_events() const
{
    // Uses the longer read limit, 5000 ms instead of 2000 ms; connecting still has to succeed
    // within 2000 ms.
    return _do_request("/timing/results/", {{"action", "all_events"}}, "GET", Answer::Json,
                       tr("alle Zeitstempel abrufen"), long_read_timeout_ms);
}

QVariantMap QuistorWebservices::timing_get_neighbors(int index, int amount) const
{
    return _do_request("/timing/results/", {{"action", "neighbors"}, {"index", number(index)}, {"amount", number(amount)}},
                       "GET", Answer::Json, tr("benachbarte Zeitstempel abrufen"), long_read_timeout_ms);
}

QVariantMap QuistorWebservices::timing_post_swap_events(qint64 master1, const QString &seconds1, qint64 master2,
                                                        const QString &seconds2) const
{
    // Each master belongs to the seconds with the same digit. The seconds stay text from caller to
    // device, so no conversion can round them.
    return _do_request("/timing/results/",
                       {{"action", "swap"},
                        {"master1", number(master1)},
                        {"seconds1", seconds1},
                        {"master2", number(master2)},
                        {"seconds2", seconds2}},
                       "POST", Answer::Json, tr("Zeitstempel tauschen"));
}

QVariantMap QuistorWebservices::timing_post_resend_events() const
{
    // The amount is fixed: each call asks for two events.
    return _do_request("/timing/results/", {{"action", "resend_events"}, {"amount", "2"}}, "POST", Answer::Json,
                       tr("letzte Zeitstempel erneut übertragen"));
}

QVariantMap QuistorWebservices::get_fis_qsr() const
{
    return _do_request("/FIS", {}, "GET", Answer::Bytes, tr("Zeitstempel-Protokoll abrufen"));
}

QVariantMap QuistorWebservices::get_system_info() const
{
    return _do_request("/system/", {}, "GET", Answer::Json, tr("Systeminformationen abrufen"));
}

QVariantMap QuistorWebservices::timing_post_set_window(const QString &border, const QString &value) const
{
    // The station is fixed to 128, the same number that system_post_set_stations sends as serial1.
    return _do_request("/timing/",
                       {{"action", "setWindow"}, {"station", "128"}, {"boundary", border}, {"time", value}}, "POST",
                       Answer::Json, tr("Zeitfenster für gültige Laufzeiten setzen"));
}

QVariantMap QuistorWebservices::timing_post_set_concurrent_timers(int value) const
{
    return _do_request("/timing/", {{"action", "setConcurrentTimers"}, {"value", number(value)}}, "POST",
                       Answer::Json, tr("zulässige Anzahl parallel laufender Timer einstellen"));
}

QVariantMap QuistorWebservices::system_get_running_partition() const
{
    return _do_request("/system/", {{"action", "getRunningPartition"}}, "GET", Answer::Json,
                       tr("Informationen für Firmware-Update abrufen"));
}

QVariantMap QuistorWebservices::system_post_set_loudspeaker(int onoff) const
{
    // The parameter's name carries the choice while its value stays "1": off is sent as
    // speaker_off=1, not as speaker_on=0.
    const std::pair<QString, QString> switch_to = onoff == 1 ? std::pair<QString, QString>{"speaker_on", "1"}
                                                            : std::pair<QString, QString>{"speaker_off", "1"};
    return _do_request("/system/", {{"action", "set_loudspeaker"}, switch_to}, "POST", Answer::Json,
                       tr("Pieptöne an/aus schalten"));
}

QVariantMap QuistorWebservices::system_post_switch_channel(const QString &channel) const
{
    return _do_request("/system/", {{"action", "switch_channel"}, {"channel", channel}}, "POST", Answer::Json,
                       tr("Funkkanal wechseln"));
}

QVariantMap QuistorWebservices::system_post_set_stations(StationFlags stations) const
{
    KovraQuery params{{"action", "update_slaves"}, {"serial0", "1"}, {"serial1", "128"}};
    // The serial number is derived from the list's length. With the three fixed entries the first
    // chosen station becomes serial2 (3 - 1), the next serial3 (4 - 1), without gaps for stations
    // left out. Another fixed entry before this loop would shift the numbering.
    for (StationFlags::Flag flag : StationFlags::members())
        if (stations.contains(flag))
            params.append({QStringLiteral("serial%1").arg(params.size() - 1), number(flag)});
    return _do_request("/system/", params, "POST", Answer::Json, tr("Zwischenzeiten an-/abmelden"));
}

QVariantMap QuistorWebservices::system_post_full_reset() const
{
    return _do_request("/system/", {{"action", "full_reset"}}, "POST", Answer::Json,
                       tr("alle Zeitstempel von der Anlage löschen"));
}

QVariantMap QuistorWebservices::system_post_restart() const
{
    return _do_request("/system/", {{"action", "restart"}}, "POST", Answer::Json, tr("Anlage neu starten"));
}

QVariantMap QuistorWebservices::system_post_set_datetime() const
{
    // The device counts local wall-clock time as if it were UTC.
    const QDateTime now = m_clock();
    // The clock is read once, so seconds and milliseconds belong to the same moment. At 10,250 ms
    // since 1970 and an offset of 3600 s this gives 3,610,250 ms, sent as sec 3610 and usec
    // "250.0".
    const qint64 local_ms = now.toMSecsSinceEpoch() + qint64(now.offsetFromUtc()) * 1000;
    // Division truncates toward zero, so negative values are shifted to round down. That keeps
    // millis within 0 to 999: -1 ms gives second -1 and 999 ms.
    const qint64 sec = local_ms >= 0 ? local_ms / 1000 : (local_ms - 999) / 1000;
    const qint64 millis = local_ms - sec * 1000;
    qInfo().noquote() << "Setze die aktuelle Tageszeit auf der Quistor Anlage auf " + number(sec);
    return _do_request("/system/", {{"action", "date_time"}, {"sec", number(sec)}, {"usec", number(millis) + ".0"}},
                       "POST", Answer::Json, tr("Datum/Uhrzeit setzen"));
}

QVariantMap QuistorWebservices::system_post_wlan_password(const QString &password) const
{
    // The name must be kPasswordParameter, or the mask in the logs would not apply.
    return _do_request("/system/wifi/", {{kPasswordParameter, password}}, "POST", Answer::Json,
                       tr("WLAN-Passwort ändern"));
}
