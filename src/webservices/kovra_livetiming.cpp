/*
 * Turns race data and result rows into JSON and sends it to the live-timing service. The functions
 * in LivetimingBody only build bytes and need no network; the live_timing methods pair them with
 * path, HTTP method and error description and leave the rest to _do_request. live_timing_connect
 * comes first, because its answer holds the race_id that the other three calls need.
 */
#include "webservices/kovra_livetiming.h"

#include "core/constants.h"
#include "core/helper.h"
#include "core/ordered_json.h"
#include "webservices/kovra.h"

#include <QtDebug>

#include <optional>

namespace {

// Has to equal the constant of the same name in kovra.cpp. With a different text, _do_request
// would look up another section and send without the client certificate.
const QString kLivetiming = QStringLiteral("VelmorLivetiming");
constexpr char16_t kEmDash = u'\u2014';

QByteArray ascii_json(const OrderedRecord &record)
{
    return OrderedJson::write(OrderedJson::value(record), {.ascii = true});
}

// Goes through text, so a number stored as integer or as string reads the same: " 12 " gives 12.
// Null, "" and "12a" give no value.
std::optional<qint64> whole_number(const QVariant &value)
{
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Blanks and em dashes off both ends, so a missing half of "event — race" leaves no dash.
QString trimmed_name(const QString &name)
{
    const auto strip = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(kEmDash); };
    // "Cup — " becomes "Cup" and " — Sprint" becomes "Sprint"; dashes inside the name stay. If
    // nothing else is left, begin meets end, the second loop does not run and the result is empty.
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && strip(name.at(begin)))
        ++begin;
    while (end > begin && strip(name.at(end - 1)))
        --end;
    return name.mid(begin, end - begin);
}

// "00:01:23,45" travels as "00:01:23.45"; a state text or "" stays as it is.
QString time_text(const QVariant &value)
{
    return value.toString().replace(QLatin1Char(','), QLatin1Char('.'));
}

OrderedRecord competitor(const OrderedRecord &row, qint64 bib)
{
    // A missing or unreadable year becomes 0 and so fails the range check below. That check only
    // logs: the runner is sent all the same, with this year.
    const qint64 year = whole_number(row.value(QStringLiteral("jahrgang"))).value_or(0);
    if (year < 1925 || year > 2030)
        qCritical().noquote() << "invalid competitor year of birth: " + row.value(QStringLiteral("jahrgang")).toString();
    OrderedRecord runner{
        {QStringLiteral("bib"), bib},
        {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
        {QStringLiteral("gender"), row.value(QStringLiteral("geschlecht")).toString()},
        {QStringLiteral("year_of_birth"), year},
        {QStringLiteral("club"), row.value(QStringLiteral("verein")).toString()},
        {QStringLiteral("association"), row.value(QStringLiteral("verband")).toString()},
        {QStringLiteral("age_group"), row.value(QStringLiteral("ak_kurz")).toString()},
    };
    // The fields are written for every possible run, not just those the race has; a null time
    // travels as "".
    for (int run = 1; run <= Kovra::MAX_LAEUFE; ++run)
        runner.insert(QStringLiteral("time_%1").arg(run), time_text(row.value(QStringLiteral("zeit_%1").arg(run))));
    // Intermediate times follow after the times of all runs. The first one of run 2 is read from
    // "zeit_2_zwischenzeit_1" and sent as "intermediate_2_1".
    for (int run = 1; run <= Kovra::MAX_LAEUFE; ++run)
        for (int k = 1; k <= Kovra::ZWISCHENZEITEN_JE_LAUF; ++k)
            runner.insert(QStringLiteral("intermediate_%1_%2").arg(run).arg(k),
                          time_text(row.value(QStringLiteral("zeit_%1_zwischenzeit_%2").arg(run).arg(k))));
    return runner;
}

} // namespace

namespace LivetimingBody {

QByteArray connect(const TableWettkaempfe::Entity &wettkampf, const TableVeranstaltungen::Entity &veranstaltung,
                   const QString &infotext)
{
    // An empty optional is unequal to any number, so an unreadable mode is sent as "addition".
    const bool best = whole_number(wettkampf.modus_wertung) == int(ResultModes::ModusGesamtzeit::Best);
    // An unreadable number of runs is sent as 0. Event "Cup" and race "Sprint" form the name "Cup
    // — Sprint"; trimmed_name tidies up when one of them is empty.
    return ascii_json({
        {QStringLiteral("date"), wettkampf.datum.toString()},
        {QStringLiteral("place"), veranstaltung.ort.toString()},
        {QStringLiteral("code"), wettkampf.code.toString()},
        {QStringLiteral("runs"), whole_number(wettkampf.laeufe).value_or(0)},
        {QStringLiteral("name"), trimmed_name(veranstaltung.bezeichnung.toString() + QStringLiteral(" ")
                                              + QChar(kEmDash) + QStringLiteral(" ") + wettkampf.name.toString())},
        {QStringLiteral("mode"), best ? QStringLiteral("best_run") : QStringLiteral("addition")},
        {QStringLiteral("discipline"), wettkampf.disziplin.toString()},
        {QStringLiteral("infotext"), infotext},
    });
}

QByteArray times(qint64 race_id, const QList<OrderedRecord> &rows)
{
    // Rows without a whole start number are left out silently, as bib would have no value. If none
    // remains, an empty list is still sent.
    QVariantList competitors;
    for (const OrderedRecord &row : rows)
        if (const auto bib = whole_number(row.value(QStringLiteral("startnummer"))))
            competitors.append(OrderedJson::value(competitor(row, *bib)));
    return ascii_json({{QStringLiteral("race_id"), race_id}, {QStringLiteral("competitors"), competitors}});
}

QByteArray disconnect(qint64 race_id)
{
    return ascii_json({{QStringLiteral("race_id"), race_id}});
}

} // namespace LivetimingBody

// The body is a QByteArray, which make_body passes on byte for byte; a map would be form-encoded
// instead.
QVariantMap KovraWebservices::live_timing_connect(const TableWettkaempfe::Entity &wettkampf,
                                                  const TableVeranstaltungen::Entity &veranstaltung,
                                                  const QString &infotext) const
{
    return _do_request(QStringLiteral("/api/connect"), {}, QStringLiteral("POST"),
                       LivetimingBody::connect(wettkampf, veranstaltung, infotext), kLivetiming, true, {},
                       tr("Velmor Livetiming verbinden"));
}

QVariantMap KovraWebservices::live_timing_send_times(qint64 race_id, const QList<OrderedRecord> &times) const
{
    return _do_request(QStringLiteral("/api/times"), {}, QStringLiteral("POST"), LivetimingBody::times(race_id, times),
                       kLivetiming, true, {}, tr("Laufzeiten zum Livetiming übertragen"));
}

// Carries the race_id in the body, whereas live_timing_delete puts it into the path.
QVariantMap KovraWebservices::live_timing_disconnect(qint64 race_id) const
{
    return _do_request(QStringLiteral("/api/disconnect"), {}, QStringLiteral("POST"),
                       LivetimingBody::disconnect(race_id), kLivetiming, true, {},
                       tr("Verbindung zum Livetiming trennen"));
}

// No body is given, as _do_request builds one only for POST and PUT.
QVariantMap KovraWebservices::live_timing_delete(qint64 race_id) const
{
    return _do_request(QStringLiteral("/api/race/") + QString::number(race_id), {}, QStringLiteral("DELETE"), {},
                       kLivetiming, true, {}, tr("Rennen aus Livetiming löschen"));
}
