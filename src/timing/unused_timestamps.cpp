/*
 * Collects the stamps an official can still assign by hand, newest first, from both `zeiten_log`
 * and `ereignis_log`. One of two fixed queries does the whole selection, and its rows go unchanged
 * into a table that is never empty, because an empty result throws instead. Neither query filters
 * by date, heat or run, so stamps of earlier days appear as well.
 */
#include "timing/unused_timestamps.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"

namespace UnusedTimestamps {

// Rows are appended by position, so this order must match the select list of both queries. `id` is
// 1 in every row and cannot tell rows apart; `created` is always null.
const QStringList columns = {QStringLiteral("id"),      QStringLiteral("geraete_zeitstempel"),
                             QStringLiteral("station"), QStringLiteral("geraete_index"),
                             QStringLiteral("name"),    QStringLiteral("geraete_zeit"),
                             QStringLiteral("created")};

namespace {

// UNION drops the rows that both logs hold alike.
const QString start_sql = QStringLiteral(R"(
SELECT 1 AS id, geraete_zeitstempel, station, geraete_index, name, geraete_zeit, NULL AS created
FROM zeiten_log WHERE station = -1
UNION
SELECT 1, s.geraete_zeitstempel, s.station, s.geraete_index, s.geraete_name, s.geraete_zeit, NULL
FROM ereignis_log s WHERE s.station = 1 AND NOT EXISTS (
    SELECT 1 FROM ereignis_log f
    WHERE f.station = 128 AND f.geraete_index = s.geraete_index AND f.geraete_zeit >= s.geraete_zeit)
UNION
SELECT 1, s.geraete_zeitstempel, s.station, s.geraete_index, s.name, s.geraete_zeit, NULL
FROM zeiten_log s WHERE s.station = 1 AND NOT EXISTS (
    SELECT 1 FROM zeiten_log f
    WHERE f.station = 128 AND f.geraete_index = s.geraete_index AND f.geraete_zeit >= s.geraete_zeit)
ORDER BY geraete_zeit DESC, geraete_zeitstempel DESC)");

// Device finishes only where no run holds them, whatever index the logs gave them (a swap moves a
// finish to another run): a second finish of an attempt, or one the intake refused, is for the
// official to decide on.
const QString stop_sql = QStringLiteral(R"(
SELECT 1 AS id, geraete_zeitstempel, station, geraete_index, name, geraete_zeit, NULL AS created
FROM zeiten_log WHERE station IN (-128, 2, 4, 8, 16, 32, 64)
UNION
SELECT 1, geraete_zeitstempel, station, geraete_index, geraete_name, geraete_zeit, NULL
FROM ereignis_log WHERE station IN (2, 4, 8, 16, 32, 64)
UNION
SELECT 1, f.geraete_zeitstempel, f.station, f.geraete_index, f.name, f.geraete_zeit, NULL
FROM zeiten_log f WHERE f.station = 128 AND NOT EXISTS (
    SELECT 1 FROM zeiten z WHERE z.zeitstempel_ziel = f.geraete_zeitstempel)
UNION
SELECT 1, f.geraete_zeitstempel, f.station, f.geraete_index, f.geraete_name, f.geraete_zeit, NULL
FROM ereignis_log f WHERE f.station = 128 AND NOT EXISTS (
    SELECT 1 FROM zeiten z WHERE z.zeitstempel_ziel = f.geraete_zeitstempel)
ORDER BY geraete_zeit DESC, geraete_zeitstempel DESC)");

} // namespace

// Only the exact text "start" selects starts; any other value, "Start" included, yields finish and
// intermediate stamps.
DataFrame fetch(const QString &station)
{
    // A start of index 17 at 10:00:00 drops out once its log holds a finish of 17 at 10:01:30,
    // while a reused 17 starting at 11:00:00 stays listed, since that finish is earlier.
    const bool start = station == QLatin1String("start");
    DataFrame candidates(columns);
    // A select without a result counts as no rows and so ends in the exception below.
    for (const QVariant &row : KovraDatabase::select(start ? start_sql : stop_sql).value_or(QVariantList()))
        candidates.append_row(row.toList());
    if (candidates.row_count() == 0)
        throw KovraRuntimeException(tr("Es sind keine nicht zugeordneten %1-Zeitstempel in der Datenbank vorhanden")
                                        .arg(start ? tr("Start") : tr("Ziel")));
    return candidates;
}

} // namespace UnusedTimestamps
