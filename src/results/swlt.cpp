/*
 * Logs in to the portal, uploads the live-timing files and fetches the registered participants,
 * all as form posts to one address. A login fills the shared data with token and races; race and
 * settings then come in through update_data, and each upload passes through send_file and post.
 * Replies that start with "ok" count as success for login and fetch, while the progress flags want
 * exactly "ok". Those flags must all be set before send_zeiten lets run times through. The
 * functions that build the file contents do not touch the client's state.
 */
#include "results/swlt.h"

#include "core/buildsettings.h"
#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/logs.h"
#include "core/ordered_json.h"

#include <QMutexLocker>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace {

const QString kOk = QStringLiteral("ok");
// Records and the lines of an uploaded file travel separated by the degree sign.
const QString kDegree = QStringLiteral("\u00b0");
const QString kNoTime = QStringLiteral("999999,99");
const QString kOnCourseWithoutStart = QStringLiteral("000000,01");
const QString kPlainPrefix = HttpExchange::error_prefix({});

QString record_text(const OrderedRecord &record)
{
    return QString::fromUtf8(OrderedJson::write(OrderedJson::value(record)));
}

QString text_of(const QVariantMap &row, const char *key)
{
    return row.value(QString::fromLatin1(key)).toString();
}

// "HHMMSS,CC" of a duration in hundredths.
QString hhmmss(qint64 hundredths)
{
    // Whole seconds come first, then each unit is cut out by division and remainder: 8345 gives 83
    // seconds and 45 hundredths, so "000123,45".
    const qint64 seconds = hundredths / 100;
    return QStringLiteral("%1%2%3,%4")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// The time of day of a device date-time text ("2024-01-27 10:15:30.123") as "HHMMSS,CC";
// "000000,01" when there is none.
QString start_time_of_day(const QString &device_time)
{
    // The search is not anchored, so the date in front is passed over, and the fraction is
    // optional.
    static const QRegularExpression pattern(QStringLiteral("(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = pattern.match(device_time);
    if (!match.hasMatch())
        return kOnCourseWithoutStart;
    // Appending two zeros before cutting to two characters covers each length of the fraction: "1"
    // becomes "10", "123" becomes "12" (cut, not rounded) and a missing fraction "00".
    return match.captured(1) + match.captured(2) + match.captured(3) + QLatin1Char(',')
           + (match.captured(4) + QStringLiteral("00")).left(2);
}

QString starter_prefix(qint64 starter_id)
{
    return QStringLiteral("%1").arg(starter_id, 3, 10, QLatin1Char('0'));
}

// Digit and time text of a run state; empty for a state the portal does not know.
QString time_part(const QVariantMap &row)
{
    // The leading digit tells the states apart and a time in the same layout follows it; only DQ
    // adds letters behind. For OK, 8345 hundredths give "0000123,45"; for ADS, a start at
    // 10:15:30.123 gives "9101530,12".
    const QString state = text_of(row, "gueltig");
    if (state == Kovra::RunnerState::OK) {
        const qint64 zeit = row.value(QStringLiteral("zeit")).toLongLong();
        // A zeit of 0, which is also what a missing or unreadable value converts to, counts as no
        // time and not as a run of zero length.
        return QLatin1Char('0') + (zeit == 0 ? kNoTime : hhmmss(zeit));
    }
    if (state == Kovra::RunnerState::NAS)
        return QLatin1Char('1') + kNoTime;
    if (state == Kovra::RunnerState::NIZ)
        return QLatin1Char('2') + kNoTime;
    if (state == Kovra::RunnerState::DQ)
        return QLatin1Char('3') + kNoTime + QStringLiteral("DQ");
    if (state == Kovra::RunnerState::ADS)
        return QLatin1Char('9') + start_time_of_day(text_of(row, "geraete_datum_start"));
    // The empty text is the signal for zeiten to leave the row out.
    return {};
}

// Only these two outcomes make post throw. Another one that is still no answer goes back to the
// caller, which has to test for Answer itself.
bool connection_failed(const HttpExchange::Result &result)
{
    return result.outcome == HttpExchange::Result::Outcome::ConnectFailed
           || result.outcome == HttpExchange::Result::Outcome::Dropped;
}

QString upload_prefix(const QString &description)
{
    if (description.isEmpty())
        return kPlainPrefix;
    return tr("Beim Versuch, die Funktion \"{description}\" im Startwerk Livetiming auszuführen, ist folgender "
              "Fehler aufgetreten:\n")
               .replace("{description}", description)
           + kPlainPrefix;
}

SwTeilnehmer participant(const QString &record)
{
    const QStringList fields = record.split(QLatin1Char('|'));
    // The indexes below need seven fields; further ones are ignored. The record is filled in last,
    // so braces in the portal's text are not taken for the {count} placeholder.
    if (fields.size() < 7)
        throw KovraApplicationError(
            tr("Ein Teilnehmer in der Antwort von Startwerk hat nur {count} statt 7 Felder: {record}")
                .replace("{count}", QString::number(fields.size()))
                .replace("{record}", record));
    // The values go in by position, so their order must follow the members of SwTeilnehmer. The
    // portal sends the verband before the verein, hence 6 before 5: in "c|n|v|w|2010|A|B" the
    // verein is B and the verband A.
    return {fields.at(0), fields.at(1), fields.at(2), fields.at(3), fields.at(4), fields.at(6), fields.at(5)};
}

// The body as UTF-8, whatever character set the server names.
QString reply_text(const HttpExchange::Result &result)
{
    return QString::fromUtf8(result.body);
}

// `raw` is passed in instead of being read from the result, so that login can hand over the masked
// text.
QVariantMap reply_mapping(const HttpExchange::Result &result, const QString &raw, const QString &type)
{
    QVariantMap headers;
    for (const auto &[name, value] : result.headers)
        headers.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    QVariantMap mapping = HttpExchange::answer_record(result);
    mapping.insert(QStringLiteral("headers"), headers);
    mapping.insert(QStringLiteral("raw"), raw);
    mapping.insert(QStringLiteral("type"), type);
    return mapping;
}

} // namespace

QString SwltStruct::text() const
{
    return record_text({{QStringLiteral("Fehlermeldung"), Fehlermeldung},
                        {QStringLiteral("AnzVeranst"), AnzVeranst},
                        {QStringLiteral("Veranstaltungen"), Veranstaltungen},
                        {QStringLiteral("Bewerb"), Bewerb},
                        {QStringLiteral("VeranstNr"), VeranstNr},
                        {QStringLiteral("Durchgaenge"), Durchgaenge},
                        {QStringLiteral("TypZeiten"), TypZeiten},
                        {QStringLiteral("Gruppierung"), Gruppierung},
                        {QStringLiteral("InfoText"), InfoText}});
}

QString SwtnStruct::text() const
{
    QVariantList list;
    for (const SwTeilnehmer &t : Teilnehmer)
        list.append(OrderedJson::value({{QStringLiteral("codenr"), t.codenr},
                                        {QStringLiteral("name"), t.name},
                                        {QStringLiteral("vorname"), t.vorname},
                                        {QStringLiteral("geschlecht"), t.geschlecht},
                                        {QStringLiteral("jahrgang"), t.jahrgang},
                                        {QStringLiteral("verein"), t.verein},
                                        {QStringLiteral("verband"), t.verband}}));
    return record_text({{QStringLiteral("Fehlermeldung"), Fehlermeldung},
                        {QStringLiteral("AnzTeilnehmer"), AnzTeilnehmer},
                        {QStringLiteral("Teilnehmer"), list}});
}

// Tests the same five conditions as assert_ready. A new upload step has to be added to both, or
// they would disagree on whether run times may be sent.
bool SwltStatus::is_ready() const
{
    return !logged_in_bewerb.isEmpty() && config_sent && klassen_sent && teilnehmer_sent && startliste_sent;
}

void SwltStatus::assert_ready() const
{
    // The checks follow the order of the work, so a user several steps behind is told the next one
    // to do.
    if (logged_in_bewerb.isEmpty())
        throw KovraApplicationError(tr("Bitte zuerst einloggen"));
    if (!config_sent)
        throw KovraApplicationError(tr("Bitte zuerst Konfiguration senden"));
    if (!klassen_sent)
        throw KovraApplicationError(tr("Bitte zuerst Klassen übertragen"));
    if (!teilnehmer_sent)
        throw KovraApplicationError(tr("Bitte zuerst Teilnehmerdaten übertragen"));
    if (!startliste_sent)
        throw KovraApplicationError(tr("Bitte zuerst Startliste übertragen"));
}

namespace SwltDateien {

// The fourth field is a fixed "-": the values "2", "best", "Kategorie" and "Hallo" give
// "2|best|Kategorie|-|Hallo".
QString bewerb(const SwltStruct &daten)
{
    return daten.Durchgaenge + QLatin1Char('|') + daten.TypZeiten + QLatin1Char('|') + daten.Gruppierung
           + QStringLiteral("|-|") + daten.InfoText;
}

QString klassen(const QVariantList &rows)
{
    // The category numbers, 1 for w and 2 for m, are the ones teilnehmer writes as its first
    // field, so the two functions must agree. Both lines are there even without class rows.
    QStringList lines{QStringLiteral("Kategorie|1|w|1"), QStringLiteral("Kategorie|2|m|2")};
    int position = 0;
    for (const QVariant &row : rows) {
        const QVariantMap klasse = row.toMap();
        // The order of the rows decides the position, so the caller has to sort them; the first
        // class may read "Klasse|12|U14|1".
        lines << QStringLiteral("Klasse|%1|%2|%3")
                     .arg(text_of(klasse, "wettkampf_altersklassen_id"), text_of(klasse, "wettkampf_altersklasse"))
                     .arg(++position);
    }
    return lines.join(QLatin1Char('\n'));
}

QString teilnehmer(const QVariantList &rows)
{
    QStringList lines;
    for (const QVariant &row : rows) {
        const QVariantMap t = row.toMap();
        // Anything other than "w" or "W", an empty value included, falls into category 2.
        const bool female = text_of(t, "geschlecht").compare(QLatin1String("w"), Qt::CaseInsensitive) == 0;
        // The second, sixth and last field stay empty but must be written, or later values would
        // move to other columns: "1||12|17|5||N|2010|V|C|" has eleven fields, the last one empty.
        lines << QStringList{female ? QStringLiteral("1") : QStringLiteral("2"), QString(),
                             text_of(t, "wettkampf_altersklassen_id"), text_of(t, "starter_id"),
                             text_of(t, "startnummer"), QString(), text_of(t, "name"), text_of(t, "jahrgang"),
                             text_of(t, "verband"), text_of(t, "verein"), QString()}
                     .join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString stali(const QString &dg, const QString &daten)
{
    return dg + QLatin1Char('!') + daten;
}

QString zeiten(const QVariantList &rows, const QList<int> &auf_strecke, const QTime &jetzt)
{
    QStringList lines;
    // Remembers who has a line, so the second loop adds a runner on course only when the rows
    // brought none. It does not filter the rows themselves: two rows of one starter give two
    // lines.
    QSet<qint64> with_line;
    for (const QVariant &row : rows) {
        const QVariantMap zeit = row.toMap();
        bool ok = false;
        const qint64 starter_id = zeit.value(QStringLiteral("starter_id")).toLongLong(&ok);
        const QString part = time_part(zeit);
        // A row without a readable id or with an unknown state is dropped before its id is noted,
        // so if that runner is on course, the second loop still writes a line.
        if (!ok || part.isEmpty())
            continue;
        lines << starter_prefix(starter_id) + part;
        with_line.insert(starter_id);
    }
    for (const int starter_id : auf_strecke) {
        if (with_line.contains(starter_id))
            continue;
        // Runner 7 becomes "0079000000,01". The id is noted afterwards, so one listed twice in
        // auf_strecke gets a single line.
        lines << starter_prefix(starter_id) + QLatin1Char('9') + kOnCourseWithoutStart;
        with_line.insert(starter_id);
    }
    // The trailer is written even without any runner, so the file is never empty; at 14:05:06 it
    // reads "999 140506,50".
    lines << QStringLiteral("999 ") + jetzt.toString(QStringLiteral("HHmmss")) + QStringLiteral(",50");
    return lines.join(QLatin1Char('\n'));
}

} // namespace SwltDateien

QString swlt_mask_token(const QString &reply)
{
    // Nothing is masked when the reply is not an "ok" or when nothing follows the character after
    // it. The token starts at index 3, as in login_live_timing, so both places must change
    // together.
    if (!reply.startsWith(kOk) || reply.size() <= 3)
        return reply;
    qsizetype end = reply.indexOf(kDegree);
    if (end < 0)
        end = reply.size();
    if (end <= 3)
        return reply;
    // "ok:abc°R1°R2" becomes "ok:***°R1°R2", with three stars whatever the length of the token.
    return reply.left(3) + QStringLiteral("***") + reply.mid(end);
}

SwltWebservices::SwltWebservices(const QString &host, const HttpExchange::Options &options)
    : m_host(host), m_options(options)
{
}

QString SwltWebservices::default_host()
{
    return QString::fromUtf8(BuildSettings::STARTWERK_HOST);
}

HttpExchange::Result SwltWebservices::post(const QString &shown, const KovraQuery &fields, const QString &prefix) const
{
    // Only the function's name goes to the log, not the form fields, which carry the password or
    // the token.
    qCInfo(lcWebserviceCalls).noquote() << "REQUEST: POST " + m_host + cgi_path + " " + shown;
    QNetworkRequest request(QUrl(m_host + cgi_path));
    // A redirect is not followed; it comes back to the caller as an answer with its own status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    HttpExchange::Result result = HttpExchange::exchange(request, "POST", HttpExchange::form_encode(fields), m_options);
    if (connection_failed(result))
        HttpExchange::throw_connection_error(prefix + HttpExchange::transport_error_text(result, m_host));
    return result;
}

QVariantMap SwltWebservices::login_live_timing(const QString &bewerbs_nr, const QString &passwort)
{
    const HttpExchange::Result result = post(QStringLiteral("Login"),
                                             {{QStringLiteral("Fkt"), QStringLiteral("Login")},
                                              {QStringLiteral("BewerbsNr"), bewerbs_nr},
                                              {QStringLiteral("Passwort"), passwort}},
                                             kPlainPrefix);
    // Reached when the request ended without an answer but post did not throw. The state has not
    // been touched yet, so the data of an earlier login stays; the same holds for the status check
    // below.
    if (result.outcome != HttpExchange::Result::Outcome::Answer) {
        qCWarning(lcWebserviceCalls) << "RESPONSE: ConnectionError";
        throw KovraApplicationError(tr("Startwerk Login fehlgeschlagen. ")
                                    + HttpExchange::transport_error_text(result, m_host));
    }
    const QString code = QString::number(result.status);
    const QString seconds = QString::number(result.elapsed_seconds(), 'f', 6);
    const QString status_line = "RESPONSE: Status " + code + ", response time: " + seconds + "s";
    if (result.status >= 400) {
        qCWarning(lcWebserviceCalls).noquote() << status_line;
        throw KovraApplicationError(kPlainPrefix + "Status: " + code);
    }
    qCInfo(lcWebserviceCalls).noquote() << status_line;
    qInfo().noquote() << "after SWLT Login request - status code: " + code + ", response time: " + seconds + "s";

    const QString text = reply_text(result);
    {
        QMutexLocker lock(&m_mutex);
        if (text.startsWith(kOk)) {
            const QStringList parts = text.split(kDegree);
            // With "ok:abc°R1°R2" the first part is "ok:abc", whose text from index 3 is the
            // token; the remaining parts R1 and R2 are the races.
            m_data.Token = parts.first().mid(3);
            m_data.Veranstaltungen = parts.mid(1);
            m_data.AnzVeranst = int(m_data.Veranstaltungen.size());
            // The race is a position in the list just replaced, so it has to be chosen again after
            // a login.
            m_data.VeranstNr.clear();
            m_data.Bewerb = bewerbs_nr;
            m_data.Password = passwort;
            m_data.Fehlermeldung = kOk;
            // Another login to the same competition keeps the upload flags; a different number
            // starts with all of them false.
            if (m_status.logged_in_bewerb != bewerbs_nr)
                m_status = SwltStatus{bewerbs_nr};
        } else {
            // The reset also drops the settings entered through update_data, not just token and
            // races. The error text has to be set after it, or it would be lost.
            m_status = SwltStatus();
            m_data = SwltStruct();
            m_data.Fehlermeldung = text;
        }
    }
    return reply_mapping(result, swlt_mask_token(text), QStringLiteral("data"));
}

QVariantMap SwltWebservices::send_file(const QString &bewerbs_nr, const QString &veranst_nr, const QString &datei,
                                       const QString &dateiinhalt, const QString &description)
{
    if (bewerbs_nr.isEmpty())
        throw KovraApplicationError(tr("Es wurde kein erfolgreicher Login ausgeführt"));
    if (veranst_nr.isEmpty())
        throw KovraApplicationError(tr("Es wurde kein Rennen ausgewählt"));
    const QString prefix = upload_prefix(description);
    const QString token = swlt_data().Token;
    QString content = dateiinhalt;
    // Carriage returns go first, so a Windows line end becomes one degree sign and not a sign with
    // a stray character before it.
    content.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), kDegree);

    const HttpExchange::Result result = post(QStringLiteral("SendFile: ") + datei,
                                             {{QStringLiteral("Fkt"), QStringLiteral("SendFile")},
                                              {QStringLiteral("Token"), token},
                                              {QStringLiteral("BewerbsNr"), bewerbs_nr},
                                              {QStringLiteral("VeranstNr"), veranst_nr},
                                              {QStringLiteral("Datei"), datei},
                                              {QStringLiteral("Dateiinhalt"), content}},
                                             prefix);
    // Taken only after post has returned, so readers of the state do not wait for the length of
    // the request.
    QMutexLocker lock(&m_mutex);
    if (result.outcome != HttpExchange::Result::Outcome::Answer) {
        m_data.Fehlermeldung = HttpExchange::transport_error_text(result, m_host);
        throw KovraApplicationError(prefix + m_data.Fehlermeldung);
    }
    // The portal's error pages count as its answer, whatever the status.
    const QString text = reply_text(result);
    // A reply without "ok" is stored but throws nothing, so callers must look at "raw" to learn
    // whether the upload was accepted.
    m_data.Fehlermeldung = text;
    if (text.startsWith(kOk))
        qCInfo(lcWebserviceCalls).noquote() << "RESPONSE: " + log_excerpt(result.body, result.body_size);
    else
        qCWarning(lcWebserviceCalls).noquote() << "RESPONSE: " + log_excerpt(result.body, result.body_size);
    return reply_mapping(result, text, QStringLiteral("data"));
}

QVariantMap SwltWebservices::upload(const QString &datei, const QString &dateiinhalt, const QString &description)
{
    const SwltStruct daten = swlt_data();
    return send_file(daten.Bewerb, daten.VeranstNr, datei, dateiinhalt, description);
}

QVariantMap SwltWebservices::upload_step(const QString &datei, const QString &dateiinhalt,
                                         const QString &description, bool SwltStatus::*flag)
{
    const QVariantMap reply = upload(datei, dateiinhalt, description);
    QMutexLocker lock(&m_mutex);
    // The whole text must be "ok"; a longer reply such as "ok:1" clears the flag. An exception in
    // upload skips this line and leaves the flag as it was.
    m_status.*flag = reply.value(QStringLiteral("raw")).toString() == kOk;
    return reply;
}

QVariantMap SwltWebservices::start_live_timing()
{
    const SwltStruct daten = swlt_data();
    // The info text is not required. Check and upload use the same copy, so the fields tested here
    // are the ones sent.
    for (const QString *field : {&daten.Durchgaenge, &daten.TypZeiten, &daten.Gruppierung, &daten.Bewerb, &daten.VeranstNr})
        if (field->isEmpty())
            throw KovraApplicationError(tr("Es sind nicht alle Pflichtfelder gefüllt"));
    const QVariantMap reply = send_file(daten.Bewerb, daten.VeranstNr, QStringLiteral("Bewerb.txt"),
                                        SwltDateien::bewerb(daten), tr("livetiming starten"));
    if (reply.value(QStringLiteral("raw")).toString() == kOk) {
        {
            // The inner block frees the mutex before send_info, which locks it again through
            // swlt_data. The mutex is not recursive, so holding it any longer would block this
            // thread for good.
            QMutexLocker lock(&m_mutex);
            m_status.config_sent = true;
        }
        // Its reply is dropped and the caller gets the one for "Bewerb.txt", but an exception from
        // it passes through, with config_sent already set.
        send_info();
    }
    return reply;
}

QVariantMap SwltWebservices::send_klassen(const QString &daten)
{
    if (daten.isEmpty())
        throw KovraApplicationError(tr("Die Klassen-/Kategorienliste ist leer"));
    return upload_step(QStringLiteral("Klassen.txt"), daten, tr("Klassen/Kategorien senden"), &SwltStatus::klassen_sent);
}

QVariantMap SwltWebservices::send_teilnehmer(const QString &daten)
{
    if (daten.isEmpty())
        throw KovraApplicationError(tr("Die Teilnehmerliste ist leer"));
    return upload_step(QStringLiteral("Teilnehmer.txt"), daten, tr("Teilnehmerliste senden"),
                       &SwltStatus::teilnehmer_sent);
}

QVariantMap SwltWebservices::send_startliste(const QString &dg, const QString &daten)
{
    // Checked before stali joins the two, because the joined text contains the "!" and is never
    // empty.
    if (dg.isEmpty() || daten.isEmpty())
        throw KovraApplicationError(tr("Die Startliste ist leer"));
    return upload_step(QStringLiteral("Stali.txt"), SwltDateien::stali(dg, daten), tr("Startliste senden"),
                       &SwltStatus::startliste_sent);
}

QVariantMap SwltWebservices::send_zeiten(const QString &dg, const QString &daten)
{
    status().assert_ready();
    if (dg.isEmpty())
        throw KovraApplicationError(tr("Kein Durchgang angegeben"));
    // Each run has a file of its own: run "1" goes to "ZeitDG1.txt".
    return upload(QStringLiteral("ZeitDG") + dg + QStringLiteral(".txt"), daten, tr("Laufzeiten übertragen"));
}

QVariantMap SwltWebservices::send_info()
{
    // An empty text is uploaded too. No progress flag belongs to this file, so its outcome does
    // not affect is_ready.
    return upload(QStringLiteral("Info.txt"), swlt_data().InfoText, tr("Infotext senden"));
}

QVariantMap SwltWebservices::get_teilnehmer()
{
    const SwltStruct daten = swlt_data();
    if (daten.Bewerb.isEmpty())
        throw KovraApplicationError(tr("Es wurde kein erfolgreicher Login ausgeführt"));
    if (daten.VeranstNr.isEmpty())
        throw KovraApplicationError(tr("Es wurde kein Rennen ausgewählt"));

    // Without a login the token is empty; the portal decides whether it answers.
    const HttpExchange::Result result = post(QStringLiteral("GetTN"),
                                             {{QStringLiteral("Fkt"), QStringLiteral("GetTN")},
                                              {QStringLiteral("Token"), daten.Token},
                                              {QStringLiteral("BewerbsNr"), daten.Bewerb},
                                              {QStringLiteral("VeranstNr"), daten.VeranstNr}},
                                             kPlainPrefix);
    const QString text = reply_text(result);
    SwtnStruct teilnehmer;
    // Covers what can fail once the request is back, so that the error text replaces the stored
    // list before the exception goes on. A failed connection is thrown by post above and leaves
    // the last result as it was.
    try {
        if (result.outcome != HttpExchange::Result::Outcome::Answer)
            throw KovraApplicationError(HttpExchange::transport_error_text(result, m_host));
        if (text.startsWith(kOk)) {
            qCInfo(lcWebserviceCalls).noquote() << "RESPONSE: " + log_excerpt(result.body, result.body_size);
            const QString records = text.mid(3);
            // Splitting an empty text would give one empty record, which participant rejects for
            // its missing fields. With this check, a reply without participants is a valid, empty
            // result.
            if (!records.isEmpty())
                for (const QString &record : records.split(kDegree))
                    teilnehmer.Teilnehmer.append(participant(record));
            teilnehmer.Fehlermeldung = kOk;
            teilnehmer.AnzTeilnehmer = int(teilnehmer.Teilnehmer.size());
        } else {
            qCWarning(lcWebserviceCalls).noquote() << "RESPONSE: " + log_excerpt(result.body, result.body_size);
            // A refusal is stored and returned without an exception, so users of the list have to
            // look at Fehlermeldung.
            teilnehmer.Fehlermeldung = text;
        }
    } catch (const KovraApplicationError &e) {
        QMutexLocker lock(&m_mutex);
        m_teilnehmer = SwtnStruct();
        m_teilnehmer.Fehlermeldung = e.message;
        throw;
    }
    // The list is built locally and put in place in one step, so readers never see half of it.
    QMutexLocker lock(&m_mutex);
    m_teilnehmer = teilnehmer;
    return reply_mapping(result, text, QStringLiteral("teilnehmer"));
}

SwltStruct SwltWebservices::swlt_data() const
{
    QMutexLocker lock(&m_mutex);
    return m_data;
}

SwtnStruct SwltWebservices::swlt_teilnehmer() const
{
    QMutexLocker lock(&m_mutex);
    return m_teilnehmer;
}

SwltStatus SwltWebservices::status() const
{
    QMutexLocker lock(&m_mutex);
    return m_status;
}

bool SwltWebservices::is_ready() const
{
    return status().is_ready();
}

void SwltWebservices::update_data(const std::function<void(SwltStruct &)> &change)
{
    // `change` runs with the mutex held. It must not call a method of this object that takes the
    // mutex, or the thread waits for itself, and it should be short.
    QMutexLocker lock(&m_mutex);
    change(m_data);
}

std::unique_ptr<QThreadPool> create_swlt_pool()
{
    auto pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(1);
    // A negative timeout keeps the idle thread alive; by default Qt ends it after 30 seconds.
    pool->setExpiryTimeout(-1);
    return pool;
}

bool SwltAutoSendReport::failed(const QDateTime &when, const QString &text)
{
    // Read before the flag is set: of three failures in a row only the first returns true, until
    // succeeded resets the flag. Time and text are updated on each one.
    const bool show = !m_failing;
    m_failing = true;
    m_last_failure = when;
    m_failure_text = text;
    return show;
}

void SwltAutoSendReport::succeeded(const QDateTime &when)
{
    m_failing = false;
    m_last_success = when;
}

QString SwltAutoSendReport::state_text() const
{
    const auto uhrzeit = [](const QDateTime &when) { return when.toString(QStringLiteral("HH:mm:ss")); };
    if (!m_failing)
        return m_last_success.isValid() ? tr("übertragen um %1").arg(uhrzeit(m_last_success)) : QString();
    const QString zuletzt = m_last_success.isValid() ? tr("zuletzt übertragen um %1").arg(uhrzeit(m_last_success))
                                                     : tr("noch nie übertragen");
    // The three texts go in with one arg call, so a "%3" inside the error text is left alone and
    // not taken for a placeholder.
    return tr("fehlgeschlagen um %1: %2 (%3)").arg(uhrzeit(m_last_failure), m_failure_text, zuletzt);
}
