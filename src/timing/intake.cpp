/*
 * Takes the device's impulses, starts and corrections of times and brings them into the database
 * in the order they arrived. parse() turns a message into an Impulse; the take functions append to
 * the queue m_kept and then call store_kept(), which empties it in batches or one by one. An entry
 * leaves the queue when it is stored or refused for good, while an error that may pass keeps it
 * for the next call. The Outcome tells the caller what was stored, dropped or kept. Lists fetched
 * from the device bypass the queue and go through store_fetched_events().
 */
#include "timing/intake.h"

#include "core/helper.h"
#include "database/database.h"
#include "database/transaction.h"
#include "timing/websockets.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QtDebug>

#include <sqlite3.h>

#include <cmath>

namespace {

// How much of a refused frame the log and the debug pane show.
constexpr qsizetype shown_frame_length = 500;

QString frame_text(const QString &message)
{
    return message.left(shown_frame_length);
}

QString record_frame(const QVariantMap &record)
{
    return frame_text(QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact)));
}

bool is_whole_number(const QVariant &value)
{
    // A whole number can arrive as an integer, a double or a text: 12, 12.0 and "12" pass, 12.5
    // and "12.0" as text do not. Infinity equals its own floor, so the test for finite values is
    // needed to refuse it.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    case QMetaType::Double:
        return std::isfinite(value.toDouble()) && value.toDouble() == std::floor(value.toDouble());
    case QMetaType::QString: {
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
        return digits.match(value.toString()).hasMatch();
    }
    default:
        return false;
    }
}

// What a timestamp record lacks to be a time; empty when it has all.
QString lack_of(const QVariantMap &record)
{
    // The first thing lacking is the one reported, so a record without station and stamp is told
    // as one without station.
    if (record.value(QStringLiteral("c")).toString().isEmpty())
        return tr("ohne Station");
    if (record.value(QStringLiteral("i")).toString().isEmpty())
        return tr("ohne Index");
    if (!record.contains(QStringLiteral("m")))
        return tr("ohne Zeitstempel");
    if (!is_whole_number(record.value(QStringLiteral("m"))))
        return tr("der Zeitstempel \"%1\" ist keine ganze Zahl").arg(record.value(QStringLiteral("m")).toString().left(40));
    return QString();
}

} // namespace

bool Impulse::is_intermediate() const
{
    const QString code = station();
    return code == QLatin1String("2") || code == QLatin1String("4") || code == QLatin1String("8");
}

QString Impulse::sound() const
{
    // An impulse of no known kind gives an empty text, meaning no sound.
    if (is_finish())
        return QStringLiteral("stop");
    if (is_intermediate())
        return QStringLiteral("intermediate");
    if (is_start())
        return QStringLiteral("start");
    return QString();
}

// Nothing comes back in two ways: silently for messages that are no matter for the intake, and
// with a logged reason for broken messages and incomplete timestamps. `refusal` is written only in
// the second case and may be null.
std::optional<Impulse> EventIntake::parse(const QString &message, QString *refusal)
{
    if (!is_event_text(message) || message.size() > KovraWebsockets::max_frame_length)
        return std::nullopt;
    const auto refuse = [&](const QString &text) -> std::optional<Impulse> {
        qWarning().noquote() << text;
        if (refusal)
            *refusal = text;
        return std::nullopt;
    };
    QJsonParseError error;
    // Valid JSON that is no object, such as a list, gives an empty object here and is refused for
    // its missing type.
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError || !object.contains(QLatin1String("type")))
        return refuse(tr("Nachricht der Anlage nicht ausgewertet, sie ist keine Gerätenachricht: ") + frame_text(message));
    // Other types are proper messages of the device, so they pass without a warning.
    if (object.value(QLatin1String("type")).toString() != QLatin1String("timestamp"))
        return std::nullopt;
    const QJsonValue data = object.value(QLatin1String("data"));
    const QVariantMap record = data.toObject().toVariantMap();
    const QString lack = data.isObject() ? lack_of(record) : tr("ohne Daten");
    if (!lack.isEmpty())
        return refuse(tr("Zeitstempel der Anlage nicht gespeichert (%1): ").arg(lack) + frame_text(message));
    return Impulse{record};
}

void EventIntake::require_connection()
{
    // The code matters: passes_later() counts it as passing, so with a closed database the
    // impulses stay in the queue instead of being dropped.
    if (!KovraDatabase::thread_has_connection())
        throw KovraDatabaseException(tr("Die Datenbank ist nicht geöffnet."), SQLITE_CANTOPEN);
}

bool EventIntake::passes_later(const KovraDatabaseException &error)
{
    // SQLite keeps the primary code in the low byte of an extended one: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, SQLITE_BUSY. An error without a code (0) is treated as passing
    // too, whereas a violated constraint, for example, is final, since repeating it would fail
    // again.
    switch (error.sqlite_code & 0xff) {
    case 0:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOMEM:
        return true;
    default:
        return false;
    }
}

StampVerdict EventIntake::store(const Waiting &waiting) const
{
    // Log and times belong together: an error on the way leaves before the commit. store_batch()
    // calls this inside its own transaction and goes on after a refused impulse, so it relies on
    // that one leaving no rows behind.
    KovraTransaction transaction;
    StampVerdict verdict;
    if (!waiting.on_course.isEmpty()) {
        for (const QVariant &entry : waiting.on_course)
            KovraTimesStore::save_start_time_to_log(entry.toMap(), m_clock);
        KovraTimesStore::save_start_time_to_zeiten(waiting.on_course, waiting.heat.wettkampf_id, waiting.heat.lauf_nr);
    } else {
        KovraTimesStore::save_event_to_log(waiting.impulse.record);
    }
    // A single start impulse is only logged here; starts reach the times through the on_course
    // list above. Its verdict stays the default one.
    if (waiting.impulse.is_finish())
        verdict = KovraTimesStore::save_finish_time_to_zeiten(waiting.impulse.record, waiting.heat.wettkampf_id,
                                                              waiting.heat.lauf_nr);
    else if (waiting.impulse.is_intermediate())
        verdict = KovraTimesStore::save_intermediate_time_to_zeiten(waiting.impulse.record, waiting.heat.wettkampf_id,
                                                                    waiting.heat.lauf_nr);
    transaction.commit();
    return verdict;
}

EventIntake::Outcome EventIntake::take(const Impulse &impulse, const Heat &heat)
{
    // The new impulse goes behind those still waiting from an outage, so the order of arrival is
    // kept. It carries the heat it came with, and choosing another heat later does not move it.
    m_kept.enqueue({impulse, {}, heat, {}});
    return store_kept();
}

EventIntake::Outcome EventIntake::take(const QList<std::pair<Impulse, Heat>> &impulses)
{
    // All are queued before the first is stored, so they can share a transaction.
    for (const auto &[impulse, heat] : impulses)
        m_kept.enqueue({impulse, {}, heat, {}});
    return store_kept();
}

EventIntake::Outcome EventIntake::take_starts(const QVariantList &on_course, const Heat &heat)
{
    QVariantList changed = on_course;
    // Without the comparison every start is stored again, as the store allows.
    try {
        if (KovraDatabase::thread_has_connection())
            changed = KovraTimesStore::starts_to_store(on_course, heat.wettkampf_id, heat.lauf_nr, m_clock);
    } catch (const KovraDatabaseException &error) {
        qWarning().noquote() << "Die gespeicherten Starts sind nicht lesbar: " + error.message;
    }
    // With nothing new to store the queue is still worked on below, which gives waiting entries
    // another try.
    if (!changed.isEmpty())
        m_kept.enqueue({{}, changed, heat, {}});
    return store_kept();
}

EventIntake::Outcome EventIntake::take_change(const TimesChange &change)
{
    // Queued like an impulse, so a correction is written after the impulses that came before it
    // and not ahead of them.
    m_kept.enqueue({{}, {}, {}, change});
    return store_kept();
}

// Reports an entry that has already left the queue for good. `reason` is the error's text, and
// `by_database` only selects the wording.
void EventIntake::drop(Outcome &outcome, const Waiting &refused, const QString &reason, bool by_database)
{
    if (refused.change) {
        qWarning().noquote() << QStringLiteral("Änderung der Zeiten \"%1\" nicht gespeichert: %2").arg(refused.change->name, reason);
        // The answer is handed to the caller instead of being called in the middle of the queue's
        // work. It holds copies, because `refused` can be a temporary that is gone by then.
        if (refused.change->refused)
            outcome.answers << [answer = refused.change->refused, reason] { answer(reason); };
        return;
    }
    // The impulse itself is at fault: it stays on the device, and the next one goes on.
    const QString frame = refused.on_course.isEmpty()
                              ? record_frame(refused.impulse.record)
                              : frame_text(QString::fromUtf8(QJsonDocument::fromVariant(refused.on_course).toJson(QJsonDocument::Compact)));
    const QString line = by_database ? tr("Zeitstempel nicht gespeichert, die Datenbank lehnt ihn ab (%1): %2").arg(reason, frame)
                                     : tr("Zeitstempel nicht gespeichert (%1): %2").arg(reason, frame);
    qWarning().noquote() << line;
    // A refused list of starts is logged but not listed among the dropped impulses.
    if (refused.on_course.isEmpty())
        outcome.dropped << line;
}

void EventIntake::keep(Outcome &outcome, const KovraDatabaseException &error) const
{
    // The queue itself is not touched: what is kept is simply what was not taken out.
    qWarning().noquote() << QStringLiteral("%1 Zeitstempel im Speicher gehalten, die Datenbank nimmt sie nicht: %2")
                                .arg(m_kept.size())
                                .arg(error.message);
    outcome.refused = error;
}

// Handles the first entry alone. True means it has left the queue, stored or dropped, and the next
// can follow; false means it stays and the work has to stop, or later entries would overtake it.
bool EventIntake::store_head(Outcome &outcome)
{
    const auto drop_head = [&](const QString &reason, bool by_database) { drop(outcome, m_kept.dequeue(), reason, by_database); };
    try {
        require_connection();
        // `change` refers into the queue and is invalid after dequeue(), so the answer is fetched
        // before. The entry leaves only after the commit, so a failed commit leaves it there for
        // the handlers below.
        if (const std::optional<TimesChange> &change = m_kept.head().change) {
            KovraTransaction transaction;
            const std::function<void()> answer = change->write();
            transaction.commit();
            m_kept.dequeue();
            outcome.wrote = true;
            if (answer)
                outcome.answers << answer;
            return true;
        }
        // Stored while still in the queue: if this throws, the handlers find the entry at the head
        // and either keep or drop it.
        const StampVerdict verdict = store(m_kept.head());
        const Waiting stored = m_kept.dequeue();
        outcome.wrote = true;
        if (stored.on_course.isEmpty())
            outcome.stored.append({stored.impulse, stored.heat, verdict});
    } catch (const KovraDatabaseException &error) {
        if (!passes_later(error)) {
            drop_head(error.message, true);
            return true;
        }
        keep(outcome, error);
        return false;
    } catch (const KovraError &error) {
        // Errors that do not come from the database are final, so one bad entry cannot block those
        // behind it.
        drop_head(error.message, false);
    } catch (const std::exception &error) {
        drop_head(QString::fromUtf8(error.what()), false);
    } catch (...) {
        drop_head(tr("unbekannter Fehler"), false);
    }
    return true;
}

// Stores the first `count` entries, which must all be impulses or starts, in one transaction.
// Stored means all of them have left the queue, each either stored or dropped. With Kept and Alone
// the queue is unchanged: after Kept the caller stops, after Alone it tries them one by one.
EventIntake::Batch EventIntake::store_batch(Outcome &outcome, qsizetype count)
{
    // Per impulse its verdict, or why it was refused for good (and whether by the database);
    // told only once the transaction holds.
    struct Result
    {
        StampVerdict verdict;
        std::optional<std::pair<QString, bool>> refusal;
    };
    QList<Result> results;
    results.reserve(count);
    try {
        require_connection();
        KovraTransaction transaction;
        for (qsizetype n = 0; n < count; ++n) {
            try {
                // Read by position without removing it, so that leaving early loses nothing. The
                // results line up with the first entries of the queue and are matched with them
                // after the commit.
                results.append({store(m_kept.at(n)), std::nullopt});
            } catch (const KovraDatabaseException &error) {
                // One impulse the database may take later: each is stored alone then, as far
                // as the database takes them.
                if (passes_later(error))
                    return Batch::Alone;
                // A final refusal is noted and the loop goes on, so one bad impulse does not hold
                // back the others of its batch.
                results.append({{}, std::pair{error.message, true}});
            } catch (const KovraError &error) {
                results.append({{}, std::pair{error.message, false}});
            } catch (const std::exception &error) {
                results.append({{}, std::pair{QString::fromUtf8(error.what()), false}});
            }
        }
        transaction.commit();
    } catch (const KovraDatabaseException &error) {
        // The transaction itself was refused (not opened, or not committed): all are kept.
        if (passes_later(error)) {
            keep(outcome, error);
            return Batch::Kept;
        }
        return Batch::Alone;
    } catch (...) {
        // An error not foreseen above cannot be tied to an entry here; storing them singly lets
        // store_head() find and drop the one that causes it.
        return Batch::Alone;
    }
    for (const Result &result : std::as_const(results)) {
        // Removed in the same order in which the results were collected, one for each.
        const Waiting waiting = m_kept.dequeue();
        if (result.refusal) {
            drop(outcome, waiting, result.refusal->first, result.refusal->second);
            continue;
        }
        outcome.wrote = true;
        if (waiting.on_course.isEmpty())
            outcome.stored.append({waiting.impulse, waiting.heat, result.verdict});
    }
    return Batch::Stored;
}

// Works through the queue until it is empty or the database refuses for now. Three impulses, a
// change and two impulses become a batch of three, the change alone and a batch of two.
EventIntake::Outcome EventIntake::store_kept()
{
    Outcome outcome;
    bool refused = false;
    while (!m_kept.isEmpty() && !refused) {
        qsizetype impulses = 0;
        // A change ends the batch, so it is written between the impulses before and after it. With
        // a change at the head the count is 0, and a single impulse gains nothing from a batch;
        // both go through store_head().
        while (impulses < m_kept.size() && impulses < batch_limit && !m_kept.at(impulses).change)
            ++impulses;
        const Batch batch = impulses > 1 ? store_batch(outcome, impulses) : Batch::Alone;
        if (batch == Batch::Kept)
            break;
        if (batch == Batch::Stored)
            continue;
        // Alone: a change, or impulses the database did not take together.
        for (qsizetype n = 0; n < std::max<qsizetype>(impulses, 1) && !refused; ++n)
            refused = !store_head(outcome);
    }
    outcome.kept = m_kept.size();
    // The room of what an outage kept is given back.
    if (m_kept.isEmpty())
        m_kept.squeeze();
    return outcome;
}

QList<QVariantMap> EventIntake::kept_records() const
{
    QList<QVariantMap> records;
    // Lists of starts and changes are left out, as they hold no single impulse record.
    for (const Waiting &waiting : m_kept)
        if (waiting.on_course.isEmpty() && !waiting.change)
            records << waiting.impulse.record;
    return records;
}

QStringList EventIntake::kept_changes() const
{
    QStringList names;
    for (const Waiting &waiting : m_kept)
        if (waiting.change)
            names << waiting.change->name;
    return names;
}

QVariantList EventIntake::fetched_events(const QVariant &result)
{
    const QVariantMap answer = result.toMap().value(QStringLiteral("r")).toMap();
    const QVariant times = answer.value(QStringLiteral("times"));
    const QVariant events = answer.value(QStringLiteral("events"));
    // Tells an empty list, which is a valid answer without events, from an answer that has no list
    // at all.
    const bool listed = times.typeId() == QMetaType::QVariantList || events.typeId() == QMetaType::QVariantList;
    if (result.typeId() != QMetaType::QVariantMap || !result.toMap().contains(QStringLiteral("r")) || !listed)
        throw KovraRuntimeException(tr("Die Antwort der Anlage enthält keine Liste von Zeitstempeln."));
    // "times" has precedence; "events" is used only when it is missing or empty.
    QVariantList list = times.toList();
    if (list.isEmpty())
        list = events.toList();
    // The whole list is checked before anything is returned, so one incomplete entry refuses the
    // answer and none of it is stored.
    for (const QVariant &event : std::as_const(list)) {
        const QVariantMap record = event.toMap();
        if (event.typeId() != QMetaType::QVariantMap || !record.contains(QStringLiteral("c"))
            || !record.contains(QStringLiteral("m")))
            throw KovraRuntimeException(tr("Die Antwort der Anlage enthält einen Zeitstempel ohne Station oder "
                                           "Zeit: %1")
                                            .arg(QString::fromUtf8(QJsonDocument::fromVariant(event).toJson(
                                                QJsonDocument::Compact))
                                                     .left(200)));
    }
    return list;
}

FetchedEvents EventIntake::store_fetched_events(const QVariant &result, const Heat &heat, const Clock &clock)
{
    // Checked before the database is needed, so an unusable answer is reported as such even when
    // no database is open.
    const QVariantList events = fetched_events(result);
    require_connection();
    FetchedEvents fetched;
    fetched.events = int(events.size());
    if (events.isEmpty())
        return fetched;
    // One transaction, so a failing merge leaves the log as it was too.
    KovraTransaction transaction;
    // The merge reads from this log, so the events must be in it first. They are logged even when
    // no heat is chosen; only the merge is left out then.
    KovraTimesStore::save_timestamps_to_log(events);
    if (heat.is_chosen()) {
        const OrderedRecord counts = KovraTimesStore::merge_missing_times_from_log_to_zeiten(heat, clock);
        // Starts, finishes and intermediate times together: 3, 2 and 4 are reported as 9.
        fetched.merged = counts.value("start").toInt() + counts.value("ziel").toInt()
                         + counts.value("zwischenzeiten").toInt();
    }
    transaction.commit();
    return fetched;
}

// Counts the events found in neither log, comparing date, station and stamp. The space appended
// before instr() makes sure one is found: "YYYY-MM-DD HH:MM:SS.mmm" is cut to its ten characters
// of date, and " HH:MM:SS.mmm" to an empty text, which equals the empty date given to an event
// without "d".
int EventIntake::events_missing_from_log(const QVariantList &events)
{
    // An impulse of the websocket is in the event log, whose date is that of its device date-time
    // ("YYYY-MM-DD HH:MM:SS.mmm", or " HH:MM:SS.mmm" without one); only its rows of the events'
    // stamps are looked at.
    return KovraDatabase::select_one_field(
               QStringLiteral(
                   "WITH device AS (SELECT json_extract(value, '$.c') AS c, json_extract(value, '$.m') AS m, "
                   "COALESCE(json_extract(value, '$.d'), '') AS d FROM json_each(:events)), "
                   "logged AS MATERIALIZED (SELECT station, geraete_zeitstempel, "
                   "IFNULL(substr(geraete_zeit, 1, instr(geraete_zeit || ' ', ' ') - 1), '') AS datum "
                   "FROM ereignis_log WHERE geraete_zeitstempel IN (SELECT m FROM device)) "
                   "SELECT count(*) FROM device WHERE NOT EXISTS (SELECT 1 FROM zeiten_log zl WHERE zl.datum = device.d "
                   "AND zl.station = device.c AND zl.geraete_zeitstempel = device.m) "
                   "AND NOT EXISTS (SELECT 1 FROM logged l WHERE l.station = device.c "
                   "AND l.geraete_zeitstempel = device.m AND l.datum = device.d)"),
               {{QStringLiteral(":events"),
                 QString::fromUtf8(QJsonDocument::fromVariant(events).toJson(QJsonDocument::Compact))}})
        .toInt();
}
