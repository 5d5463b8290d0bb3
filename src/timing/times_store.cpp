/*
 * Stores what the timing device reports in SQLite: impulses and starts go to ereignis_log and
 * zeiten_log, and the attempts of one race and run, called a heat here, to zeiten. A live finish
 * or intermediate time is matched to its attempt by owner_row, tested by check_stamp and then
 * written only where the row holds none yet. Polled starts are upserted, and
 * merge_missing_times_from_log_to_zeiten later fills from zeiten_log what the live path left open.
 * Stamps count tenths of a millisecond from midnight, so a difference divided by 100 is in
 * hundredths of a second. An attempt is identified by timing index and start stamp together,
 * because the index alone repeats after a device reset.
 */
#include "timing/times_store.h"

#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <sqlite3.h>

namespace {

using Params = QVariantMap;

// The compact form keeps a record on one line of the log. A QVariantMap is sorted by key, so equal
// records give equal text however they were filled.
QString record_text(const QVariantMap &record)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact));
}

// An empty list gives "[]", and an entry that is no map appears as "{}" instead of being dropped,
// so the text still shows how many entries came in.
QString list_text(const QVariantList &entries)
{
    QStringList parts;
    for (const QVariant &entry : entries)
        parts << record_text(entry.toMap());
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// An empty text that binds as '' (a null QString would bind as NULL).
QVariant empty_text()
{
    return QVariant(QStringLiteral(""));
}

// A missing key, a null and an empty text all become '' and not NULL; any other value passes with
// its own type, so a number stays a number. For the date this matters in zeiten_log: SQLite treats
// NULLs in a unique key as different from each other, so a record with a NULL date would never
// meet the ON CONFLICT clause and would be inserted again on every call.
QVariant value_or_empty(const QVariantMap &record, const QString &key)
{
    const QString text = record.value(key).toString();
    return text.isEmpty() ? empty_text() : record.value(key);
}

// The record's date, a blank and its time of day down to the millisecond (12 characters); only
// the date without time, only the blank and time without date.
QVariant device_datetime(const QVariantMap &record)
{
    // Presence of the key decides, not its content. A time of "10:15:30.1234" is cut to
    // "10:15:30.123"; with neither key the invalid QVariant is returned, which binds as NULL.
    const bool has_date = record.contains(QStringLiteral("d"));
    const bool has_time = record.contains(QStringLiteral("t"));
    if (!has_date && !has_time)
        return QVariant();
    QString text = has_date ? record.value(QStringLiteral("d")).toString() : QString();
    if (has_time)
        text += QLatin1Char(' ') + record.value(QStringLiteral("t")).toString().left(12);
    return text;
}

// No value or an empty text is no timing index (NULL).
QVariant index_value(const QVariant &geraete_index)
{
    // What NULL then does depends on the statement: "geraete_index = :index" matches no row at
    // all, while mark_dq compares with IS and so finds the rows that have no index. The text "0"
    // is not empty and passes as an index.
    return geraete_index.toString().isEmpty() ? QVariant() : geraete_index;
}

bool heat_chosen(int wettkampf_id, int lauf_nr)
{
    // Either number being 0 means no heat. Negative numbers pass this test; the merge therefore
    // has its own, stricter checks for values below 1.
    return wettkampf_id != 0 && lauf_nr != 0;
}

void warn_without_heat(const QVariantMap &record)
{
    qWarning().noquote() << QStringLiteral("Websocket-Nachricht verworfen, da noch kein Wettkampf/Lauf ausgewählt war: ")
                                + record_text(record);
}

void warn_without_row(const QVariantMap &record, int wettkampf_id, int lauf_nr)
{
    // The two device texts go in with a single arg call, so a percent sign followed by a digit in
    // the index cannot be taken for the place of the stamp.
    qWarning().noquote() << QStringLiteral("Kein passender Eintrag in Zeiten für wettkampf_id=%1, lauf_nr=%2, "
                                           "geraete_index=%3 gefunden! Geräte-Zeitstempel: %4")
                                .arg(wettkampf_id)
                                .arg(lauf_nr)
                                .arg(record.value(QStringLiteral("i")).toString(),
                                     record.value(QStringLiteral("m")).toString());
}

// The starter of the race whose bib equals the bound `:name`.
const QString starter_by_bib = QStringLiteral(
    "(SELECT s.id FROM starter s WHERE s.wettkampf_id = :wettkampf_id AND s.startnummer = :name LIMIT 1)");

// The device date-time of the logged start of `:start` and `:index`.
const QString logged_start_time = QStringLiteral(
    "(SELECT e.geraete_zeit FROM ereignis_log e WHERE e.station = 1 AND e.geraete_zeitstempel = :start "
    "AND e.geraete_index = :index ORDER BY e.id DESC LIMIT 1)");

// How many bound values one statement may carry on the application's connection.
int bound_value_limit()
{
    // The value -1 asks sqlite3_limit for the current limit without changing it. Without a
    // connection handle 999 is assumed, which at six values a row allows 166 rows per statement in
    // save_timestamps_to_log.
    sqlite3 *connection = KovraDatabase::sqlite_handle();
    return connection ? sqlite3_limit(connection, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 999;
}

// The log rows of `station` that may fill a stamp of a `zeiten` row (the table being updated):
// same timing index, same short name (two absent names count as equal), date `:datum`, and a
// stamp of the day not before the row's start, as on the live path. A start of the same index
// between the two belongs to a later attempt (a device counts its indexes anew after a reset),
// which owns the stamp.
QString matching_log_rows(int station)
{
    // The text refers to zeiten.* of the row being updated, so it works only inside an UPDATE of
    // zeiten with :datum bound. Example: index 5 started at 1000 and, after a reset, again at
    // 5000. A stamp of 7000 is refused for the row of 1000, since the start of 5000 lies between,
    // and goes to the row of 5000. A row without a start has no lower limit, and one without an
    // index matches nothing, as NULL equals nothing.
    return QStringLiteral("FROM zeiten_log zl WHERE zl.datum = :datum AND zl.station = %1 "
                          "AND zl.geraete_index = zeiten.geraete_index "
                          "AND COALESCE(zl.name, '') = COALESCE(zeiten.geraete_name, '') COLLATE NOCASE "
                          "AND zl.geraete_zeitstempel BETWEEN 0 AND %2 "
                          "AND (zeiten.zeitstempel_start IS NULL OR (zl.geraete_zeitstempel >= zeiten.zeitstempel_start "
                          "AND NOT EXISTS (SELECT 1 FROM zeiten_log later WHERE later.datum = :datum AND later.station = 1 "
                          "AND later.geraete_index = zeiten.geraete_index "
                          "AND later.geraete_zeitstempel > zeiten.zeitstempel_start "
                          "AND later.geraete_zeitstempel <= zl.geraete_zeitstempel)))")
        .arg(station)
        .arg(KovraTimesStore::last_stamp_of_day);
}

// The state a finish at `finish` (an SQL expression) gives a row: one that leaves no run time
// (under a hundredth) makes any row "NiZ", one with a run time makes a row in one of the states
// `turned` "OK"; every other row keeps its state.
QString state_after_finish(const QString &finish, const QString &turned)
{
    // The division is between whole numbers and drops the remainder: with a start of 1000, a
    // finish of 1099 gives 0 and "NiZ", one of 1100 gives 1 and can give "OK". Without a start the
    // difference is NULL, neither condition holds and the state stays. SQLite computes the
    // right-hand sides of an UPDATE from the old row, so a statement that sets the finish at the
    // same time has to pass the new value here, not the column.
    return QStringLiteral("CASE WHEN (%1 - zeitstempel_start) / 100 = 0 THEN 'NiZ' WHEN (%1 - zeitstempel_start) / 100 > 0 "
                          "AND gueltig IN (%2) THEN 'OK' ELSE gueltig END")
        .arg(finish, turned);
}

// Of several such rows the first valid impulse counts: the one with the smallest stamp.
QString chosen_log_row(int station, const QString &columns)
{
    // The id settles a tie between equal stamps, so repeated evaluation picks the same row. With
    // two names in `columns` the result is a row value, which needs a column list of the same
    // length on the left of the assignment.
    return QStringLiteral("(SELECT %2 %1 ORDER BY zl.geraete_zeitstempel, zl.id LIMIT 1)").arg(matching_log_rows(station), columns);
}

// Fills `target` in the rows of the heat where it is NULL or empty; `assignment` and
// `value_columns` must list the same number of columns in the same order. The closing EXISTS
// repeats the search of the assigned subquery: without it, rows with no matching log entry would
// be set to NULL and counted as changed, and the merge reports these counts.
QString fill_stamp(int station, const QString &assignment, const QString &target, const QString &value_columns)
{
    return QStringLiteral("UPDATE zeiten SET %1 = %2 WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr "
                          "AND (%3 IS NULL OR %3 = '') AND EXISTS (SELECT 1 %4)")
        .arg(assignment, chosen_log_row(station, value_columns), target, matching_log_rows(station));
}

// Runs a statement that must change exactly one row: otherwise nothing changes and the German
// text of the case is thrown.
void change_one_row(const char *operation, const QString &sql, const Params &params, const QString &several,
                    const QString &none)
{
    // The statement runs first and is judged by its row count afterwards. The commit is reached
    // for a count of exactly 1; in the other cases the transaction is left uncommitted and the
    // exception leaves the method.
    KovraTransaction transaction;
    const int changed = KovraDatabase::exec(sql, params);
    if (changed == 1) {
        transaction.commit();
        return;
    }
    QStringList values;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        values << it.key() + QLatin1Char('=') + it.value().toString();
    qWarning().noquote() << QStringLiteral("%1: %2 Zeilen betroffen, nichts geändert. Statement: %3 Werte: %4")
                                .arg(QLatin1String(operation))
                                .arg(changed)
                                .arg(sql, values.join(QStringLiteral(", ")));
    // A count above 1 means the condition was ambiguous, a count of 0 that nothing matched; the
    // caller supplies a separate text for each.
    throw KovraRuntimeException(changed > 1 ? several : none);
}

void warn_outside_day(const QVariantMap &entry)
{
    qWarning().noquote() << "Start nicht gespeichert, der Zeitstempel liegt nicht im Tag: " + record_text(entry);
}

// The row of race, run and timing index that an impulse stamps.
struct AttemptRow
{
    qint64 id = 0;
    // An invalid variant means that the row has no stamp. The number 0 cannot serve for that,
    // because it is a valid stamp: midnight.
    QVariant start;
    QVariant ziel;
    QString name;
    // The device date of the start ("YYYY-MM-DD"); empty when unknown.
    QString start_day;

    QString who() const { return name.isEmpty() ? tr("den Lauf ohne Startnummer") : tr("Startnummer %1").arg(name); }
};

// Reads the values by position. A position past the end gives an invalid variant, so an empty list
// becomes a row with id 0 and no stamps instead of failing.
AttemptRow attempt_row(const QVariantList &values)
{
    // An empty text in a stamp column counts as no stamp, just like NULL, so callers need only
    // isValid().
    const auto stamp = [](const QVariant &value) { return value.toString().isEmpty() ? QVariant() : value; };
    return AttemptRow{values.value(0).toLongLong(), stamp(values.value(1)), stamp(values.value(2)),
                      values.value(3).toString(), values.value(4).toString().left(10)};
}

// The order is a contract with attempt_row, which reads position 0 as the id and position 4 as the
// date; a column added or moved here has to be changed there too.
const QString attempt_columns = QStringLiteral("id, zeitstempel_start, zeitstempel_ziel, geraete_name, geraete_datum_start");

// The newest row of race, run and timing index.
std::optional<AttemptRow> newest_row(const QVariantMap &record, int wettkampf_id, int lauf_nr)
{
    // With no matching row MAX(id) is NULL, the outer comparison is true for no row and the list
    // comes back empty. The highest id stands for the newest attempt because rows are added when
    // an attempt becomes known.
    const QVariantList values = KovraDatabase::run_kept(
        QStringLiteral("SELECT %1 FROM zeiten WHERE id = "
                       "(SELECT MAX(id) FROM zeiten WHERE wettkampf_id = ? AND lauf_nr = ? AND geraete_index = ?)")
            .arg(attempt_columns),
        {wettkampf_id, lauf_nr, record.value("i")});
    if (values.isEmpty()) {
        warn_without_row(record, wettkampf_id, lauf_nr);
        return std::nullopt;
    }
    return attempt_row(values);
}

// A start of the day before counts for an impulse after midnight only this long before it (6 h):
// a run across midnight, not yesterday's attempt of the same index.
constexpr qint64 longest_run = 216000000;

// The row of the attempt an impulse belongs to: the one holding the newest start of its timing
// index up to the impulse (on its day, or shortly before midnight), as the logs and the heat's rows know
// the starts. A device counts its indexes from 1 again after a reset, so an older row of the index
// is another runner's; when the newest start has no row of the heat, the impulse has none. While
// no start of the index is known at all (or the impulse has no date), the newest row of the index.
std::optional<AttemptRow> owner_row(const QVariantMap &record, int wettkampf_id, int lauf_nr)
{
    // The date decides on which side of midnight a start may lie. A record without a readable date
    // cannot be placed, so it gets the newest row of its index.
    const QDate day = QDate::fromString(record.value("d").toString(), Qt::ISODate);
    if (!day.isValid())
        return newest_row(record, wettkampf_id, lauf_nr);
    // The first part collects starts from both logs and from the heat's own rows, since any one of
    // them may know a start the others lack; a row without a date counts as of the impulse's day.
    // The second part prefers a start of the same day up to the impulse, as the later date sorts
    // first, and takes one of the day before only near midnight. The last SELECT gives that
    // start's stamp and date, and the row of the heat that holds it.
    static const QString sql = QStringLiteral(
        "WITH starts (tag, stempel) AS ("
        "SELECT substr(geraete_zeit, 1, 10), geraete_zeitstempel FROM ereignis_log WHERE geraete_index = :i "
        "AND station = 1 AND geraete_zeit >= :vortag AND geraete_zeit < :folgetag "
        "UNION ALL SELECT datum, geraete_zeitstempel FROM zeiten_log WHERE datum IN (:vortag, :tag) AND station = 1 "
        "AND geraete_index = :i "
        "UNION ALL SELECT COALESCE(NULLIF(substr(geraete_datum_start, 1, 10), ''), :tag), zeitstempel_start FROM zeiten "
        "WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr AND geraete_index = :i "
        "AND zeitstempel_start IS NOT NULL), "
        "newest AS (SELECT stempel, tag FROM starts WHERE (tag = :vortag AND stempel > :m + :vortag_ab) "
        "OR (tag = :tag AND stempel <= :m) "
        "ORDER BY tag DESC, stempel DESC LIMIT 1) "
        "SELECT (SELECT stempel FROM newest), (SELECT tag FROM newest), (SELECT id FROM zeiten WHERE wettkampf_id = :wettkampf_id "
        "AND lauf_nr = :lauf_nr AND geraete_index = :i AND zeitstempel_start = (SELECT stempel FROM newest) "
        "ORDER BY id DESC LIMIT 1)");
    // :vortag_ab is a day less the longest run, 864000000 - 216000000 = 648000000. For an impulse
    // at 00:10, stamp 6000000, a start of the day before must be later than 654000000, which is
    // 18:10. A stamp that is no number becomes 0 here; where a row is still found, check_stamp
    // looks at the original value and refuses it.
    const auto rows = KovraDatabase::select(sql, {{":i", record.value("i")},
                                                  {":m", record.value("m").toLongLong()},
                                                  {":tag", day.toString(Qt::ISODate)},
                                                  {":vortag", day.addDays(-1).toString(Qt::ISODate)},
                                                  {":folgetag", day.addDays(1).toString(Qt::ISODate)},
                                                  {":wettkampf_id", wettkampf_id},
                                                  {":lauf_nr", lauf_nr},
                                                  {":vortag_ab", KovraTimesStore::last_stamp_of_day + 1 - longest_run}});
    const QVariantList found = rows && !rows->isEmpty() ? rows->first().toList() : QVariantList();
    // The query consists of three scalar subqueries and so gives one row even when nothing was
    // found. The values have to be tested for NULL, not the number of rows.
    if (found.value(0).toString().isEmpty())
        return newest_row(record, wettkampf_id, lauf_nr);
    if (found.value(2).toString().isEmpty()) {
        warn_without_row(record, wettkampf_id, lauf_nr);
        return std::nullopt;
    }
    AttemptRow row = attempt_row(KovraDatabase::run_kept(
        QStringLiteral("SELECT %1 FROM zeiten WHERE id = ?").arg(attempt_columns), {found.value(2)}));
    // The row's own date column may still be empty, while the search already knows the day of the
    // start. stamp_for_row needs that day to recognise a run across midnight.
    row.start_day = found.value(1).toString();
    return row;
}

// The stamp a row keeps for an impulse: a stamp after midnight of a run started the day before
// counts on from the start's midnight, so the run time spans the change of day.
qint64 stamp_for_row(const QVariantMap &record, const AttemptRow &row)
{
    // Example: a start at 23:59 has the stamp 863400000, the finish at 00:01 the next day has
    // 600000. The finish is kept as 600000 + 864000000 = 864600000, and the difference of 1200000
    // is the two minutes run.
    const qint64 stamp = record.value("m").toLongLong();
    const QDate start_day = QDate::fromString(row.start_day, Qt::ISODate);
    // All three conditions are needed. A stamp before the start on the same day is returned
    // unchanged, so that check_stamp can still see that it is too early and refuse it.
    if (row.start.isValid() && stamp < row.start.toLongLong() && start_day.isValid()
        && start_day.addDays(1) == QDate::fromString(record.value("d").toString(), Qt::ISODate))
        return stamp + KovraTimesStore::last_stamp_of_day + 1;
    return stamp;
}

// A refusal carries its text back to the caller and also goes to the log. NotStored, in contrast,
// is returned with an empty text by the callers that have already logged their own warning.
StampVerdict refuse(const QString &reason)
{
    qWarning().noquote() << reason;
    return {StampVerdict::Kind::Refused, reason};
}

// The run time from the row's start to `stamp`, as the results show it.
QString run_time(const AttemptRow &row, qint64 stamp)
{
    // Without a start there is nothing to subtract, so the bare stamp is given as the only figure
    // that tells two finishes apart.
    if (!row.start.isValid())
        return QString::number(stamp);
    return KovraDatabase::time_from_splitseconds((stamp - row.start.toLongLong()) / 100, QStringLiteral("centi"));
}

// A stamp that cannot be a time of the row: not a stamp of the day, or before the row's start.
std::optional<StampVerdict> check_stamp(const QVariantMap &record, const AttemptRow &row, const QString &what)
{
    // This test has to come first: stamp_for_row turns a text that is no number into 0, and the
    // comparison below would then report a misleading reason. No value as the result means that
    // the stamp may be used.
    if (!KovraTimesStore::is_stamp_of_day(record.value("m")))
        return refuse(tr("%1 für %2 (Index %3) nicht gespeichert: der Zeitstempel \"%4\" liegt nicht im Tag.")
                          .arg(what, row.who(), record.value("i").toString(), record.value("m").toString()));
    // The comparison uses the stamp already moved past midnight, so a finish after a change of day
    // is not taken for one before the start. A stamp equal to the start passes; as a finish it
    // then leads to "NiZ".
    if (row.start.isValid() && stamp_for_row(record, row) < row.start.toLongLong())
        return refuse(tr("%1 für %2 (Index %3) nicht gespeichert: der Zeitstempel %4 liegt vor dem Start (%5).")
                          .arg(what, row.who(), record.value("i").toString(), record.value("m").toString(),
                               row.start.toString()));
    return std::nullopt;
}

} // namespace

// The device date-time stored here is what logged_start_time later copies into the start rows and
// what owner_row cuts down to the day. A start saved before its event is logged gets no date at
// first; the merge can supply it from zeiten_log. The insert has no conflict clause, and
// logged_start_time takes the entry with the highest id.
void KovraTimesStore::save_event_to_log(const QVariantMap &record)
{
    qInfo().noquote() << "save_event_to_log " + record_text(record);
    KovraDatabase::run_kept(QStringLiteral("INSERT INTO ereignis_log (geraete_zeitstempel, station, geraete_index, "
                                           "geraete_name, geraete_zeit) VALUES (?, ?, ?, ?, ?)"),
                            {record.value("m"), record.value("c"), record.value("i"), value_or_empty(record, "n"),
                             device_datetime(record)});
}

StampVerdict KovraTimesStore::save_finish_time_to_zeiten(const QVariantMap &record, int wettkampf_id, int lauf_nr)
{
    qInfo().noquote() << "save_finish_time_to_zeiten " + record_text(record);
    if (!heat_chosen(wettkampf_id, lauf_nr)) {
        warn_without_heat(record);
        return {StampVerdict::Kind::NotStored, {}};
    }
    // The attempt is looked up before the stamp is tested, because both the test and its message
    // need the row's start and name. When there is no such row, owner_row has already logged the
    // warning.
    const std::optional<AttemptRow> row = owner_row(record, wettkampf_id, lauf_nr);
    if (!row)
        return {StampVerdict::Kind::NotStored, {}};
    if (const std::optional<StampVerdict> refused = check_stamp(record, *row, tr("Zielzeit")))
        return *refused;
    const qint64 stamp = stamp_for_row(record, *row);
    // The first finish is never overwritten here. The comparison uses the converted stamp, which
    // is also the form in which it was stored, so a resent impulse after midnight is still
    // recognised as a repetition and passes without a message; a differing one is refused with
    // both run times in the text.
    if (row->ziel.isValid()) {
        if (row->ziel.toLongLong() == stamp)
            return {StampVerdict::Kind::Repeated, {}};
        // The first valid finish counts; the official decides with the stamp picker.
        return refuse(tr("Zweite Zielzeit für %1 (Index %2): %3 bleibt gewertet, %4 steht im Protokoll und kann mit "
                         "\"Zeit bearbeiten\" übernommen werden.")
                          .arg(row->who(), record.value("i").toString(), run_time(*row, row->ziel.toLongLong()),
                               run_time(*row, stamp)));
    }
    // The numbered place ?1 occurs three times in the finished text and is bound once. Only "AdS"
    // turns into "OK", so a disqualified runner who finishes stays "DQ", unless the run time is
    // under a hundredth, which gives "NiZ" whatever the state was.
    static const QString finish_update =
        QStringLiteral("UPDATE zeiten SET zeitstempel_ziel = ?1, geraete_datum_ziel = ?2, gueltig = %1 WHERE id = ?3")
            .arg(state_after_finish(QStringLiteral("?1"), QStringLiteral("'AdS'")));
    KovraDatabase::run_kept(finish_update, {stamp, device_datetime(record), row->id});
    return {};
}

StampVerdict KovraTimesStore::save_intermediate_time_to_zeiten(const QVariantMap &record, int wettkampf_id, int lauf_nr)
{
    qInfo().noquote() << "save_intermediate_time_to_zeiten " + record_text(record);
    if (!heat_chosen(wettkampf_id, lauf_nr)) {
        warn_without_heat(record);
        return {StampVerdict::Kind::NotStored, {}};
    }
    const QString station = record.value("c").toString();
    // The column name is put into the SQL text, as a name cannot be bound. It comes from this
    // fixed map and not from the record, and a station missing from the map is dropped before any
    // statement is built.
    const QMap<QString, QString> columns{{Kovra::QuistorStation::ZWISCHENZEIT_1, "zeitstempel_zz1"},
                                         {Kovra::QuistorStation::ZWISCHENZEIT_2, "zeitstempel_zz2"},
                                         {Kovra::QuistorStation::ZWISCHENZEIT_3, "zeitstempel_zz3"}};
    if (!columns.contains(station)) {
        qWarning().noquote() << "Websocket-Nachricht verworfen, da Station " + station
                                    + " keine bekannte Zwischenzeit-Station ist: " + record_text(record);
        return {StampVerdict::Kind::NotStored, {}};
    }
    const std::optional<AttemptRow> row = owner_row(record, wettkampf_id, lauf_nr);
    if (!row)
        return {StampVerdict::Kind::NotStored, {}};
    if (const std::optional<StampVerdict> refused = check_stamp(record, *row, tr("Zwischenzeit")))
        return *refused;
    // As for finishes, the first stamp of the attempt counts.
    const int changed = KovraDatabase::exec(
        QStringLiteral("UPDATE zeiten SET %1 = :m WHERE id = :id AND %1 IS NULL").arg(columns.value(station)),
        {{":m", stamp_for_row(record, *row)}, {":id", row->id}});
    // The IS NULL in the statement tests and writes in one step. No changed row therefore means
    // that the column was already filled, and this is reported as Repeated even when the new stamp
    // differs; unlike a second finish it gets no message.
    return {changed == 1 ? StampVerdict::Kind::Stored : StampVerdict::Kind::Repeated, {}};
}

// Going through the text accepts a stamp that arrives as a number or as a string. An empty value,
// a missing one and "12.5" fail the conversion and are rejected; both ends of the range are
// included.
bool KovraTimesStore::is_stamp_of_day(const QVariant &stamp)
{
    bool whole = false;
    const qint64 value = stamp.toString().toLongLong(&whole);
    return whole && value >= 0 && value <= last_stamp_of_day;
}

void KovraTimesStore::save_start_time_to_log(const QVariantMap &entry, const Clock &clock)
{
    qInfo().noquote() << "save_start_time_to_log " + record_text(entry);
    if (!is_stamp_of_day(entry.value("start"))) {
        warn_outside_day(entry);
        return;
    }
    // A start already logged for this date and stamp gets only a new name, and only if it differs;
    // IS NOT also handles NULL on either side. The date comes from the given clock, while the
    // device's own date-time is looked up in the event log and is NULL if the start is not there.
    KovraDatabase::exec(QStringLiteral("INSERT INTO zeiten_log (geraete_zeitstempel, station, geraete_index, name, "
                                       "datum, geraete_zeit) VALUES (:start, 1, :index, :name, :datum, %1) "
                                       "ON CONFLICT (datum, station, geraete_zeitstempel) DO UPDATE SET name = excluded.name "
                                       "WHERE name IS NOT excluded.name")
                            .arg(logged_start_time),
                        {{":start", entry.value("start")},
                         {":index", entry.value("index")},
                         {":name", entry.value("name")},
                         {":datum", clock().date().toString(Qt::ISODate)}});
}

void KovraTimesStore::save_start_time_to_zeiten(const QVariantList &entries, int wettkampf_id, int lauf_nr)
{
    qInfo().noquote() << "save_start_time_to_zeiten " + list_text(entries);
    if (!heat_chosen(wettkampf_id, lauf_nr))
        return;
    QList<Params> param_sets;
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        // One unusable entry does not hold back the others: it is logged and left out of the
        // batch.
        if (!is_stamp_of_day(entry.value("start"))) {
            warn_outside_day(entry);
            continue;
        }
        param_sets.append({{":wettkampf_id", wettkampf_id},
                           {":lauf_nr", lauf_nr},
                           {":start", entry.value("start")},
                           {":index", entry.value("index")},
                           {":name", entry.value("name")}});
    }
    // The key includes the start stamp, so an index used again after a device reset gets a row of
    // its own. On a conflict only bib and starter are renewed, together; state, finish and
    // intermediate times stay untouched. A bib without a starter in the race leaves starter_id
    // NULL, which the merge fills once the starter exists.
    KovraDatabase::exec_many(
        QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, geraete_index, "
                       "geraete_name, gueltig, geraete_datum_start) "
                       "VALUES (%1, :wettkampf_id, :lauf_nr, :start, :index, :name, 'AdS', %2) "
                       "ON CONFLICT (wettkampf_id, lauf_nr, geraete_index, zeitstempel_start) "
                       "DO UPDATE SET starter_id = excluded.starter_id, geraete_name = excluded.geraete_name "
                       "WHERE starter_id IS NOT excluded.starter_id OR geraete_name IS NOT excluded.geraete_name")
            .arg(starter_by_bib, logged_start_time),
        param_sets);
}

// Returns the entries for which save_start_time_to_log or save_start_time_to_zeiten would change
// something, using reads alone. Its conditions mirror the two upserts, so a column that is added
// to one of them has to be compared here as well, or its changes would go unnoticed.
QVariantList KovraTimesStore::starts_to_store(const QVariantList &entries, int wettkampf_id, int lauf_nr,
                                             const Clock &clock)
{
    // Without a heat the attempt row cannot exist. The query then looks at the log alone, as
    // otherwise each entry would be reported as changed every time.
    const bool heat = heat_chosen(wettkampf_id, lauf_nr);
    const QString sql = QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM zeiten_log WHERE datum = :datum AND station = 1 AND geraete_zeitstempel = :start "
        "AND name IS :name) AND (:heat = 0 OR EXISTS (SELECT 1 FROM zeiten WHERE wettkampf_id = :wettkampf_id "
        "AND lauf_nr = :lauf_nr AND geraete_index = :index AND zeitstempel_start = :start AND geraete_name IS :name "
        "AND starter_id IS %1))")
                            .arg(starter_by_bib);
    // The clock is read once, so all entries are compared under the same date even if midnight
    // passes during the loop.
    const QString datum = clock().date().toString(Qt::ISODate);
    QVariantList changed;
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        // An entry with a stamp outside the day is not skipped but stays in the result, so the
        // save methods get to see it and log their warning.
        if (is_stamp_of_day(entry.value("start"))
            && KovraDatabase::select_one_field(sql, {{":datum", datum},
                                                     {":start", entry.value("start")},
                                                     {":index", entry.value("index")},
                                                     {":name", entry.value("name")},
                                                     {":heat", heat ? 1 : 0},
                                                     {":wettkampf_id", wettkampf_id},
                                                     {":lauf_nr", lauf_nr}})
                   .toBool())
            continue;
        changed.append(value);
    }
    return changed;
}

int KovraTimesStore::save_timestamps_to_log(const QVariantList &records)
{
    qInfo() << "save_timestamps_to_log with" << records.size() << "records";
    // Each record binds six values. The lower limit of 1 keeps the loop moving: a step of 0 would
    // never reach the end of the list.
    const qsizetype per_statement = std::max(1, bound_value_limit() / 6);
    // One transaction spans all the statements, so a long list that needs several of them is
    // committed as a whole.
    KovraTransaction transaction;
    int written = 0;
    for (qsizetype first = 0; first < records.size(); first += per_statement) {
        // The last statement takes what is left: 400 records at 166 per statement are written as
        // 166, 166 and 68.
        const qsizetype count = std::min(records.size() - first, per_statement);
        QVariantList values;
        values.reserve(count * 6);
        for (qsizetype i = first; i < first + count; ++i) {
            const QVariantMap record = records.at(i).toMap();
            // The order must follow the column list of the INSERT below, because the values are
            // bound by position.
            values << record.value("m") << record.value("c") << record.value("i") << value_or_empty(record, "n")
                   << value_or_empty(record, "d") << device_datetime(record);
        }
        QStringList rows(count, QStringLiteral("(?, ?, ?, ?, ?, ?)"));
        // A record already stored for the same date, station and stamp is overwritten with the
        // newer name, index and date-time. There is no WHERE clause as in the start upserts, so an
        // unchanged record is written again too.
        written += KovraDatabase::exec_positional(
            QStringLiteral("INSERT INTO zeiten_log (geraete_zeitstempel, station, geraete_index, name, datum, "
                           "geraete_zeit) VALUES %1 ON CONFLICT (datum, station, geraete_zeitstempel) DO UPDATE SET "
                           "name = excluded.name, geraete_index = excluded.geraete_index, "
                           "geraete_zeit = excluded.geraete_zeit")
                .arg(rows.join(QStringLiteral(", "))),
            values);
    }
    transaction.commit();
    qInfo().noquote() << QString::number(written) + " Zeilen in zeiten_log eingefügt";
    return written;
}

OrderedRecord KovraTimesStore::merge_missing_times_from_log_to_zeiten(const Heat &heat, const Clock &clock,
                                                                      const std::optional<QString> &datum)
{
    const int wettkampf_id = heat.wettkampf_id;
    const int lauf_nr = heat.lauf_nr;
    qInfo() << "merge_missing_times_from_log_to_zeiten" << wettkampf_id << lauf_nr << datum.value_or(QString());
    if (wettkampf_id < 1)
        throw KovraRuntimeException(tr("Es muss auf der Quistor Zeitnahme-Seite ein Wettkampf ausgewählt sein, um "
                                       "Zeiten aus der Log-Tabelle in die Zeiten-Tabelle übertragen zu können."));
    if (lauf_nr < 1)
        throw KovraRuntimeException(tr("Es muss auf der Quistor Zeitnahme-Seite ein Durchgang ausgewählt sein, um "
                                       "Zeiten aus der Log-Tabelle in die Zeiten-Tabelle übertragen zu können."));
    // Only the length is tested. The text is compared as it stands with the date column of the
    // log, so any other form would simply match no entries.
    if (datum && datum->size() != 10)
        throw KovraLogicException(QStringLiteral("Das datum muss an merge_missing_times_from_log_to_zeiten im Format "
                                                 "YYYY-MM-DD übergeben werden"));
    const QDate day = datum ? QDate::fromString(*datum, Qt::ISODate) : clock().date();
    const Params params{{":wettkampf_id", wettkampf_id},
                        {":lauf_nr", lauf_nr},
                        {":datum", datum.value_or(clock().date().toString(Qt::ISODate))}};
    // Each parameter set holds just the names its statements use: :chosen appears in the first
    // INSERT alone, and the last two updates do not mention :datum. The value is the lower limit
    // for starts while the heat has no stored start yet.
    Params start_params = params;
    start_params.insert(":chosen", heat.earliest_start_on(day));
    const Params heat_params{{":wettkampf_id", wettkampf_id}, {":lauf_nr", lauf_nr}};

    // The order of the steps matters. Starts come first, because finishes and intermediate times
    // can be filled only into existing rows; the states come after the finishes they are computed
    // from; and the starters are looked up after the insertion, which leaves starter_id empty. The
    // single transaction keeps a half-merged heat from being seen.
    KovraTransaction transaction;
    // The day's starts that no row of any race or run owns, from the heat's first stored start
    // on (or the moment it was chosen): older ones belong to an earlier run, race or training.
    const int starts = KovraDatabase::exec(
        QStringLiteral("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, geraete_index, geraete_name, "
                       "gueltig, geraete_datum_start) "
                       "SELECT :wettkampf_id, :lauf_nr, zl.geraete_zeitstempel, zl.geraete_index, zl.name, 'AdS', "
                       "zl.geraete_zeit FROM zeiten_log zl WHERE zl.datum = :datum AND zl.station = 1 "
                       "AND zl.geraete_index > 0 AND zl.geraete_zeitstempel <= %1 "
                       "AND zl.geraete_zeitstempel >= COALESCE((SELECT MIN(z.zeitstempel_start) FROM zeiten z "
                       "WHERE z.wettkampf_id = :wettkampf_id AND z.lauf_nr = :lauf_nr), :chosen) "
                       "AND NOT EXISTS (SELECT 1 FROM zeiten z WHERE "
                       "z.geraete_index = zl.geraete_index AND z.zeitstempel_start = zl.geraete_zeitstempel) "
                       "ORDER BY zl.id")
            .arg(last_stamp_of_day),
        start_params);
    // Every statement reads the heat's rows and the day's log through indexes, never a season's
    // times: the intake's impulses wait behind the merge.
    KovraDatabase::exec(
        QStringLiteral("UPDATE zeiten SET geraete_datum_start = (SELECT zl.geraete_zeit FROM zeiten_log zl WHERE "
                       "zl.datum = :datum AND zl.station = 1 AND zl.geraete_zeitstempel = zeiten.zeitstempel_start "
                       "AND zl.geraete_index = zeiten.geraete_index) "
                       "WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr "
                       "AND (geraete_datum_start IS NULL OR geraete_datum_start = '') AND EXISTS (SELECT 1 FROM "
                       "zeiten_log zl WHERE zl.datum = :datum AND zl.station = 1 AND "
                       "zl.geraete_zeitstempel = zeiten.zeitstempel_start AND zl.geraete_index = zeiten.geraete_index)"),
        params);
    // 128 is the finish station. Stamp and date-time are assigned as one pair from one log row, so
    // they cannot come from two different impulses.
    const int finishes = KovraDatabase::exec(
        fill_stamp(128, QStringLiteral("(zeitstempel_ziel, geraete_datum_ziel)"), QStringLiteral("zeitstempel_ziel"),
                   QStringLiteral("geraete_zeitstempel, geraete_zeit")),
        params);
    int intermediates = 0;
    // The stations 2, 4 and 8 belong to the three intermediate columns, which have no date column
    // beside them. The sum counts filled stamps and not rows: a runner who gets two intermediate
    // times adds 2.
    for (const auto &[station, column] : {std::pair{2, "zeitstempel_zz1"}, {4, "zeitstempel_zz2"}, {8, "zeitstempel_zz3"}})
        intermediates += KovraDatabase::exec(
            fill_stamp(station, QLatin1String(column), QLatin1String(column), QStringLiteral("geraete_zeitstempel")),
            params);
    // Over the whole heat, writing only the rows whose state changes: a time entered by hand as
    // "NiZ" counts once it has a run time.
    KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET gueltig = %1 WHERE wettkampf_id = :wettkampf_id AND "
                                       "lauf_nr = :lauf_nr AND zeit IS NOT NULL AND gueltig IS NOT %1")
                            .arg(state_after_finish(QStringLiteral("zeitstempel_ziel"), QStringLiteral("'AdS', 'NiZ'"))),
                        heat_params);
    // Serves the starts inserted above and those whose bib had no starter when they were stored.
    // The EXISTS keeps a bib that is still unknown out of the reported count.
    const int starters = KovraDatabase::exec(
        QStringLiteral("UPDATE zeiten SET starter_id = (SELECT s.id FROM starter s WHERE s.wettkampf_id = "
                       ":wettkampf_id AND zeiten.geraete_name = s.startnummer LIMIT 1) "
                       "WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr AND starter_id IS NULL "
                       "AND geraete_name <> '' AND EXISTS (SELECT 1 FROM starter s WHERE "
                       "s.wettkampf_id = :wettkampf_id AND zeiten.geraete_name = s.startnummer)"),
        heat_params);
    transaction.commit();

    const OrderedRecord counts{{"start", starts}, {"ziel", finishes}, {"starter_id", starters}, {"zwischenzeiten", intermediates}};
    qInfo().noquote() << QStringLiteral("Zeiten aus zeiten_log übertragen: start %1, ziel %2, starter_id %3, "
                                        "zwischenzeiten %4")
                             .arg(starts)
                             .arg(finishes)
                             .arg(starters)
                             .arg(intermediates);
    return counts;
}

void KovraTimesStore::save_manual_time_to_log(const QString &type, const Clock &clock, const QString &name)
{
    qInfo().noquote() << "save_manual_time_to_log " + type;
    // The clock is read once, so that stamp, date and date-time text describe the same moment.
    const QDateTime now = clock();
    // Milliseconds times ten give the device's unit: 10:00:00.123 is 36000123 ms and becomes
    // 360001230.
    const qint64 stamp = qint64(now.time().msecsSinceStartOfDay()) * 10;
    // Manual times get the negated station, -1 for a start and -128 for any other type. The merge
    // and owner_row look for positive stations, so a time taken by hand stays in the log and does
    // not enter an attempt by itself.
    KovraDatabase::exec(QStringLiteral("INSERT INTO zeiten_log (geraete_zeitstempel, station, name, datum, geraete_zeit) "
                                       "VALUES (:stamp, :station, :name, :datum, :zeit) "
                                       "ON CONFLICT (datum, station, geraete_zeitstempel) DO UPDATE SET name = excluded.name "
                                       "WHERE name IS NOT excluded.name"),
                        {{":stamp", stamp},
                         {":station", type == QLatin1String("start") ? -1 : -128},
                         {":name", name.isNull() ? empty_text() : QVariant(name)},
                         {":datum", now.date().toString(Qt::ISODate)},
                         {":zeit", now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))}});
}

void KovraTimesStore::update_name_in_zeiten(int wettkampf_id, int lauf_nr, const QVariant &geraete_index,
                                            const QString &new_name, const QVariant &zeiten_id)
{
    qInfo() << "update_name_in_zeiten";
    if (new_name.isEmpty() || !heat_chosen(wettkampf_id, lauf_nr))
        return;
    // Without an id the newest row of the index is meant. With an id, heat and index must still
    // agree in the UPDATE, so an id that belongs to another heat changes nothing.
    const QString row = zeiten_id.isNull() ? QStringLiteral("(SELECT MAX(id) FROM zeiten WHERE wettkampf_id = :wettkampf_id "
                                                            "AND lauf_nr = :lauf_nr AND geraete_index = :index)")
                                           : QStringLiteral(":id");
    Params params{{":name", new_name}, {":wettkampf_id", wettkampf_id}, {":lauf_nr", lauf_nr}, {":index", index_value(geraete_index)}};
    if (!zeiten_id.isNull())
        params.insert(":id", zeiten_id);
    // Bib and starter are set together, so the row cannot keep the former runner's starter. If the
    // race has no such bib, starter_id becomes NULL and the row keeps just the name.
    const int changed = KovraDatabase::exec(
        QStringLiteral("UPDATE zeiten SET geraete_name = :name, starter_id = %1 WHERE id = %2 AND wettkampf_id = "
                       ":wettkampf_id AND lauf_nr = :lauf_nr AND geraete_index = :index")
            .arg(starter_by_bib, row),
        params);
    // A missing row leads to a warning and not to an exception, unlike mark_dq; the caller is not
    // told.
    if (changed != 1)
        qWarning().noquote() << QStringLiteral("Beim Ändern des Namens Index \"%3\" in \"%4\" gab es keine passende "
                                               "Zeile in Zeiten: wettkampf_id: %1, lauf_nr: %2")
                                    .arg(wettkampf_id)
                                    .arg(lauf_nr)
                                    .arg(geraete_index.toString(), new_name);
}

// Tries three places in turn and stops at the first that changes a row: the newest row of the
// index in one of the listed states, then a row of the index without a start, and finally a new
// row.
void KovraTimesStore::mark_did_not_finish(const QVariant &geraete_index, const QString &startnummer, int wettkampf_id,
                                          int lauf_nr)
{
    qInfo() << "mark_did_not_finish";
    if (startnummer.isEmpty() || !heat_chosen(wettkampf_id, lauf_nr))
        return;
    const Params params{{":wettkampf_id", wettkampf_id}, {":lauf_nr", lauf_nr}, {":index", index_value(geraete_index)}};
    // The attempt is the newest row of the index: after a device reset an older row of it is another
    // runner's time.
    if (KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET gueltig = 'NiZ' WHERE id = (SELECT MAX(id) FROM zeiten WHERE "
                                           "wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr AND geraete_index = :index) "
                                           "AND gueltig IN ('AdS', 'DQ', 'OK')"),
                            params)
        > 0)
        return;
    qInfo().noquote() << QStringLiteral("Beim Setzen von \"NiZ\" gab es keine passende Zeile in Zeiten: "
                                        "wettkampf_id: %1, lauf_nr: %2, geraete_index: %3")
                             .arg(wettkampf_id)
                             .arg(lauf_nr)
                             .arg(geraete_index.toString());
    // The attempt may have a row without start already (its start was never polled).
    if (KovraDatabase::exec(QStringLiteral("UPDATE zeiten SET gueltig = 'NiZ' WHERE wettkampf_id = :wettkampf_id AND "
                                           "lauf_nr = :lauf_nr AND geraete_index = :index AND zeitstempel_start IS NULL"),
                            params)
        > 0)
        return;
    // The new row has no start stamp. That is what the UPDATE just above looks for, so a repeated
    // call with the same index finds this row instead of adding a second one.
    Params insert = params;
    insert.insert(":name", startnummer);
    KovraDatabase::exec(QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, gueltig, geraete_name, "
                                       "geraete_index) VALUES (%1, :wettkampf_id, :lauf_nr, 'NiZ', :name, :index)")
                            .arg(starter_by_bib),
                        insert);
}

// The row gets the negated starter id as its index, for instance -42 for starter 42. It is unique
// per starter, cannot meet a device index, which counts from 1, and lets the NOT EXISTS recognise
// a runner who is already marked.
void KovraTimesStore::mark_not_at_start(const QString &startnummer, int wettkampf_id, int lauf_nr)
{
    qInfo() << "mark_not_at_start";
    if (startnummer.isEmpty() || !heat_chosen(wettkampf_id, lauf_nr))
        return;
    // A bib without starter in the race gets no row: it could never be found again.
    const int inserted = KovraDatabase::exec(
        QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, gueltig, geraete_name, geraete_index) "
                       "SELECT s.id, :wettkampf_id, :lauf_nr, 'NaS', :name, -s.id FROM starter s "
                       "WHERE s.wettkampf_id = :wettkampf_id AND s.startnummer = :name AND NOT EXISTS (SELECT 1 "
                       "FROM zeiten z WHERE z.wettkampf_id = :wettkampf_id AND z.lauf_nr = :lauf_nr "
                       "AND z.geraete_index = -s.id AND z.zeitstempel_start IS NULL) LIMIT 1"),
        {{":wettkampf_id", wettkampf_id}, {":lauf_nr", lauf_nr}, {":name", startnummer}});
    if (inserted == 0)
        qInfo().noquote() << "Startnummer " + startnummer + " ist bereits als \"NaS\" markiert oder hat keinen Starter";
}

void KovraTimesStore::remove_not_at_start(const QString &geraete_name, int wettkampf_id, int lauf_nr)
{
    remove_not_at_start(QStringList{geraete_name}, wettkampf_id, lauf_nr);
}

void KovraTimesStore::remove_not_at_start(const QStringList &geraete_names, int wettkampf_id, int lauf_nr)
{
    qInfo() << "remove_not_at_start";
    QStringList names = geraete_names;
    // Comparing with a null QString also removes empty texts, since Qt treats the two as equal. An
    // empty name left in the list would match marked rows that have an empty name.
    names.removeAll(QString());
    if (names.isEmpty() || !heat_chosen(wettkampf_id, lauf_nr))
        return;
    // The names travel as one bound JSON array that json_each unpacks, so the statement has the
    // same text for any number of names and does not run into the limit on bound values. Check and
    // deletion share this condition, and a row with a run time is not deleted.
    const QString rows = QStringLiteral("FROM zeiten WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr "
                                        "AND geraete_name IN (SELECT value FROM json_each(:names)) AND gueltig = 'NaS' "
                                        "AND (zeit = 0 OR zeit IS NULL)");
    const Params params{{":wettkampf_id", wettkampf_id},
                        {":lauf_nr", lauf_nr},
                        {":names", QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact))}};
    // The polls ask this for every waiting runner and every runner on course; a read never waits
    // for another connection's write, and mostly there is nothing to delete.
    if (!KovraDatabase::select_one_field(QStringLiteral("SELECT EXISTS (SELECT 1 %1)").arg(rows), params).toBool())
        return;
    KovraDatabase::exec(QStringLiteral("DELETE %1").arg(rows), params);
}

bool KovraTimesStore::mark_dq(const QString &geraete_name, const QVariant &geraete_index, int wettkampf_id, int lauf_nr,
                              bool undo, const std::optional<QString> &reason)
{
    qInfo() << "mark_dq";
    if (geraete_name.isEmpty() || !heat_chosen(wettkampf_id, lauf_nr))
        return false;
    // IS instead of = lets a row without a timing index be found when the caller has none either.
    const QString match = QStringLiteral("WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr AND "
                                         "geraete_name = :name AND geraete_index IS :index");
    Params params{{":wettkampf_id", wettkampf_id},
                  {":lauf_nr", lauf_nr},
                  {":name", geraete_name},
                  {":index", index_value(geraete_index)}};
    // The state before the disqualification is not stored, so the way back is always to "OK". That
    // is why a positive run time is demanded: a row without one could not rightly be "OK".
    if (undo) {
        change_one_row("mark_dq",
                       "UPDATE zeiten SET gueltig = 'OK', kommentar = NULL " + match + " AND gueltig = 'DQ' AND zeit > 0",
                       params, tr("Es wurde mehr als eine Zeit als disqualifiziert markiert!"),
                       tr("Die Disqualifikation konnte nicht aufgehoben werden!\nEvtl. liegt keine Laufzeit vor oder "
                          "Läufer war nicht DQ."));
        return true;
    }
    // No reason is stored as NULL, and an empty reason given by the caller stays a text. Unlike
    // the undo, the statement below accepts a row in any state; change_one_row throws unless
    // exactly one row matches.
    params.insert(":reason", reason ? QVariant(*reason) : QVariant());
    change_one_row("mark_dq", "UPDATE zeiten SET gueltig = 'DQ', kommentar = :reason " + match, params,
                   tr("Es wurde mehr als eine Zeit als disqualifiziert markiert!"),
                   tr("Die Disqualifikation konnte nicht gespeichert werden!"));
    return true;
}

bool KovraTimesStore::invalidate_time(int wettkampf_id, int lauf_nr, const QString &geraete_name,
                                      const QVariant &geraete_index, const std::optional<qint64> &zeit)
{
    qInfo() << "invalidate_time";
    if (!heat_chosen(wettkampf_id, lauf_nr))
        throw KovraRuntimeException(tr("Zum Invalidieren einer Zeit muss eine Wettkampf-ID und eine Lauf-Nr. "
                                       "übergeben werden!"));
    const QString index_text = geraete_index.toString();
    // An index of "0" counts as none, just like an empty one, and then a run time is needed to
    // find the row.
    const bool by_index = !index_text.isEmpty() && index_text != QLatin1String("0");
    if (!by_index && !zeit)
        throw KovraRuntimeException(tr("Zum Invalidieren einer Zeit muss entweder ein Geräte-Index oder eine Zeit "
                                       "übergeben werden!"));
    Params params{{":wettkampf_id", wettkampf_id}, {":lauf_nr", lauf_nr}, {":name", geraete_name}};
    QString choice;
    // The index takes precedence, and a time passed along with it is ignored. A time of 0 stands
    // for a row without a run time and so matches both 0 and NULL.
    if (by_index) {
        choice = QStringLiteral("geraete_index = :index");
        params.insert(":index", geraete_index);
    } else if (*zeit == 0) {
        choice = QStringLiteral("(zeit = 0 OR zeit IS NULL)");
    } else {
        choice = QStringLiteral("zeit = :zeit");
        params.insert(":zeit", *zeit);
    }
    // The row is not deleted but moved to run 0, which means no heat everywhere in this code, so
    // its times are kept but no longer belong to the run. It also still owns its start: the merge
    // asks whether any row of any race or run holds that start, and therefore does not bring the
    // invalidated time back from the log.
    change_one_row("invalidate_time",
                   "UPDATE zeiten SET lauf_nr = 0 WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr AND "
                   "IFNULL(geraete_name, '') = IFNULL(:name, '') AND " + choice,
                   params, tr("Es wurde mehr als eine Zeit in invalidiert!"), tr("Die Zeit konnte nicht invalidiert werden!"));
    return true;
}

QStringList KovraTimesStore::take_swapped_finishes(int wettkampf_id, int lauf_nr, const QList<SwappedFinish> &runs)
{
    qInfo() << "take_swapped_finishes";
    QStringList refused;
    if (!heat_chosen(wettkampf_id, lauf_nr))
        return refused;
    // Both sides of a swap are committed together, so no other connection sees the same finish on
    // two runners or on none.
    KovraTransaction transaction;
    for (const SwappedFinish &run : runs) {
        bool numeric = false;
        // Only rows with a device index are handled. The negative index from mark_not_at_start and
        // a text that is no number are skipped without a message.
        if (run.geraete_index.toInt(&numeric) <= 0 || !numeric)
            continue;
        const QVariantMap record{{"i", run.geraete_index}, {"m", run.stamp}};
        const QVariantList of_start =
            run.start > 0 ? KovraDatabase::run_kept(QStringLiteral("SELECT %1 FROM zeiten WHERE wettkampf_id = ? AND "
                                                                   "lauf_nr = ? AND geraete_index = ? AND "
                                                                   "zeitstempel_start = ? ORDER BY id DESC LIMIT 1")
                                                        .arg(attempt_columns),
                                                    {wettkampf_id, lauf_nr, run.geraete_index, run.start})
                          : QVariantList();
        // A start without its row is a run the heat does not hold: an older row of the index is
        // another runner's.
        const std::optional<AttemptRow> row =
            run.start <= 0 ? newest_row(record, wettkampf_id, lauf_nr)
                           : (of_start.isEmpty() ? std::nullopt : std::optional(attempt_row(of_start)));
        if (!row)
            continue;
        // A stamp of 0 or less takes the finish away from the row, which is then stored as NULL.
        QVariant ziel = run.stamp > 0 ? QVariant(run.stamp) : QVariant();
        // The former finish is not kept in this case: the row is written without one, and the text
        // for the official is collected. The remaining runs are still processed.
        if (ziel.isValid() && row->start.isValid() && run.stamp < row->start.toLongLong()) {
            refused << tr("Zielzeit für %1 (Index %2) nicht übernommen: der Zeitstempel %3 liegt vor dem Start (%4).")
                           .arg(row->who(), run.geraete_index, QString::number(run.stamp), row->start.toString());
            qWarning().noquote() << refused.last();
            ziel = QVariant();
        }
        // Here, unlike on the live path, a finish already held is replaced. The outer CASE is
        // needed for a removed finish: state_after_finish would keep the state when the difference
        // is NULL, and a row without a finish would stay "OK"; it goes back to "AdS" instead. With
        // a finish, "OK" and "NiZ" are computed anew as well.
        KovraDatabase::exec(
            QStringLiteral("UPDATE zeiten SET zeitstempel_ziel = :ziel, geraete_datum_ziel = :zeit, gueltig = CASE "
                           "WHEN :ziel IS NULL THEN CASE WHEN gueltig = 'OK' THEN 'AdS' ELSE gueltig END ELSE %1 END "
                           "WHERE id = :id")
                .arg(state_after_finish(QStringLiteral(":ziel"), QStringLiteral("'AdS', 'OK', 'NiZ'"))),
            {{":ziel", ziel}, {":zeit", ziel.isValid() ? run.geraete_zeit : QVariant()}, {":id", row->id}});
    }
    transaction.commit();
    return refused;
}

QList<OrderedRecord> KovraTimesStore::fetch_current_times(int wettkampf_id, int lauf_nr,
                                                          const std::optional<QString> &geraete_index)
{
    qInfo() << "fetch_current_times";
    QList<OrderedRecord> rows;
    if (!heat_chosen(wettkampf_id, lauf_nr))
        return rows;
    // The keys name the columns by position, so this list and the column text have to grow in
    // step, also in the loop below.
    QStringList keys{"geraete_index", "zeit", "geraete_name", "wettkampf_altersklasse", "name", "verein", "gueltig", "id"};
    QString columns = QStringLiteral("z.geraete_index, z.zeit, z.geraete_name, z.altersklasse_kurz, z.complete_name, "
                                     "z.verein, z.gueltig, z.id");
    QVariantMap params{{":wettkampf_id", wettkampf_id}, {":lauf_nr", lauf_nr}};
    QString index_filter;
    // The runners of one timing index alone: after a finish only their starters and earlier runs
    // are read, not the whole race's.
    QString names;
    QString of_names;
    QString starters = QStringLiteral("s.wettkampf_id = :wettkampf_id");
    if (geraete_index) {
        index_filter = QStringLiteral(" AND z.geraete_index = :geraete_index");
        params.insert(":geraete_index", *geraete_index);
        // The text ends with a comma because it is placed directly before the next table of the
        // WITH clause; without an index it stays empty and the clause is still complete. The
        // filters on starters and earlier runs refer to this list of names.
        names = QStringLiteral("namen AS MATERIALIZED (SELECT geraete_name FROM zeiten WHERE wettkampf_id = "
                               ":wettkampf_id AND lauf_nr = :lauf_nr AND geraete_index = :geraete_index), ");
        of_names = QStringLiteral(" AND geraete_name IN namen");
        starters = QStringLiteral("s.wettkampf_id = :wettkampf_id AND s.startnummer IN namen");
    }
    // The race's starters and each earlier run are read once each, so the joins by short name
    // look rows up in indexes SQLite builds for them, not in every row of the race.
    QString tables = QStringLiteral(
        "WITH %1rennen AS MATERIALIZED (SELECT s.startnummer, ak.altersklasse_kurz, wk.complete_name, wk.verein "
        "FROM starter s LEFT JOIN wettkaempfer wk ON wk.id = s.wettkaempfer_id "
        "LEFT JOIN wettkampf_altersklassen ak ON ak.id = s.wettkampf_altersklassen_id "
        "WHERE %2), "
        "lauf AS MATERIALIZED (SELECT z.id, z.geraete_index, z.zeit, z.geraete_name, z.gueltig, r.altersklasse_kurz, "
        "r.complete_name, r.verein FROM zeiten z LEFT JOIN rennen r ON z.geraete_name = r.startnummer "
        "WHERE z.wettkampf_id = :wettkampf_id AND z.lauf_nr = :lauf_nr AND z.gueltig NOT IN ('AdS', 'NaS')%3)")
                         .arg(names, starters, index_filter);
    QString joins;
    // A bib with several times in an earlier run gives a row for each, in the order they were stored.
    QString order = QStringLiteral("z.id DESC");
    // Run 3 gets the tables z1 and z2 and with them zeit_1, zeit_1_gueltig, zeit_2 and
    // zeit_2_gueltig. Run 1 has no earlier runs and adds nothing; MAX_LAEUFE limits the number of
    // joins.
    for (int earlier = 1; earlier < std::min(lauf_nr, Kovra::MAX_LAEUFE); ++earlier) {
        keys << QStringLiteral("zeit_%1").arg(earlier) << QStringLiteral("zeit_%1_gueltig").arg(earlier);
        columns += QStringLiteral(", z%1.zeit, z%1.gueltig").arg(earlier);
        tables += QStringLiteral(", z%1 AS MATERIALIZED (SELECT id, geraete_name, zeit, gueltig FROM zeiten "
                                 "WHERE wettkampf_id = :wettkampf_id AND lauf_nr = %1 AND geraete_name <> ''%2)")
                      .arg(earlier)
                      .arg(of_names);
        // The left join keeps a runner who has no time in the earlier run; the two fields are then
        // NULL.
        joins += QStringLiteral(" LEFT JOIN z%1 ON z%1.geraete_name = z.geraete_name").arg(earlier);
        order += QStringLiteral(", z%1.id").arg(earlier);
    }
    const auto result = KovraDatabase::select_table(
        QStringLiteral("%1 SELECT %2 FROM lauf z%3 ORDER BY %4").arg(tables, columns, joins, order), params);
    // No result from the query is treated like an empty heat, so the caller gets an empty list in
    // both cases.
    if (!result)
        return rows;
    rows.reserve(result->rows.size());
    // The records share one key list.
    for (QVariantList values : result->rows)
        rows.append(OrderedRecord(keys, std::move(values)));
    return rows;
}
