#include "timing/intake.h"

#include "core/helper.h"
#include "database/database.h"
#include "database/transaction.h"
#include "timing/websockets.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtDebug>

bool Impulse::is_intermediate() const
{
    const QString code = station();
    return code == QLatin1String("2") || code == QLatin1String("4") || code == QLatin1String("8");
}

QString Impulse::sound() const
{
    if (is_finish())
        return QStringLiteral("stop");
    if (is_intermediate())
        return QStringLiteral("intermediate");
    if (is_start())
        return QStringLiteral("start");
    return QString();
}

std::optional<Impulse> EventIntake::parse(const QString &message)
{
    if (!is_event_text(message) || message.size() > KovraWebsockets::max_frame_length)
        return std::nullopt;
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8(), &error).object();
    if (error.error != QJsonParseError::NoError || !object.contains(QLatin1String("type"))) {
        qWarning().noquote() << "websocket message is no device message: " + message;
        return std::nullopt;
    }
    if (object.value(QLatin1String("type")).toString() != QLatin1String("timestamp"))
        return std::nullopt;
    const QJsonValue data = object.value(QLatin1String("data"));
    if (!data.isObject() || !data.toObject().contains(QLatin1String("c"))) {
        qWarning().noquote() << "websocket timestamp message without data: " + message;
        return std::nullopt;
    }
    return Impulse{data.toObject().toVariantMap()};
}

StampVerdict EventIntake::store(const Waiting &waiting) const
{
    KovraTransaction transaction;
    StampVerdict verdict;
    if (!waiting.on_course.isEmpty()) {
        for (const QVariant &entry : waiting.on_course)
            KovraTimesStore::save_start_time_to_log(entry.toMap(), m_clock);
        KovraTimesStore::save_start_time_to_zeiten(waiting.on_course, waiting.heat.wettkampf_id, waiting.heat.lauf_nr);
    } else {
        KovraTimesStore::save_event_to_log(waiting.impulse.record);
    }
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
    m_kept.enqueue({impulse, {}, heat});
    return store_kept();
}

EventIntake::Outcome EventIntake::take_starts(const QVariantList &on_course, const Heat &heat)
{
    QVariantList changed = on_course;
    try {
        changed = KovraTimesStore::starts_to_store(on_course, heat.wettkampf_id, heat.lauf_nr, m_clock);
    } catch (const KovraDatabaseException &error) {
        // Without the comparison every start is stored again, as the store allows.
        qWarning().noquote() << "Die gespeicherten Starts sind nicht lesbar: " + error.message;
    }
    if (!changed.isEmpty())
        m_kept.enqueue({{}, changed, heat});
    return store_kept();
}

EventIntake::Outcome EventIntake::store_kept()
{
    Outcome outcome;
    while (!m_kept.isEmpty()) {
        try {
            const StampVerdict verdict = store(m_kept.head());
            const Waiting stored = m_kept.dequeue();
            outcome.wrote = true;
            if (stored.on_course.isEmpty())
                outcome.stored.append({stored.impulse, stored.heat, verdict});
        } catch (const KovraDatabaseException &error) {
            qWarning().noquote() << QStringLiteral("%1 Zeitstempel im Speicher gehalten, die Datenbank nimmt sie nicht: %2")
                                        .arg(m_kept.size())
                                        .arg(error.message);
            outcome.refused = error;
            break;
        }
    }
    return outcome;
}

QList<QVariantMap> EventIntake::kept_records() const
{
    QList<QVariantMap> records;
    for (const Waiting &waiting : m_kept)
        if (waiting.on_course.isEmpty())
            records << waiting.impulse.record;
    return records;
}

QVariantList EventIntake::fetched_events(const QVariant &result)
{
    const QVariantMap answer = result.toMap().value(QStringLiteral("r")).toMap();
    const QVariant times = answer.value(QStringLiteral("times"));
    const QVariant events = answer.value(QStringLiteral("events"));
    const bool listed = times.typeId() == QMetaType::QVariantList || events.typeId() == QMetaType::QVariantList;
    if (result.typeId() != QMetaType::QVariantMap || !result.toMap().contains(QStringLiteral("r")) || !listed)
        throw KovraRuntimeException(tr("Die Antwort der Anlage enthält keine Liste von Zeitstempeln."));
    QVariantList list = times.toList();
    if (list.isEmpty())
        list = events.toList();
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
    const QVariantList events = fetched_events(result);
    FetchedEvents fetched;
    fetched.events = int(events.size());
    if (events.isEmpty())
        return fetched;
    // One transaction, so a failing merge leaves the log as it was too.
    KovraTransaction transaction;
    KovraTimesStore::save_timestamps_to_log(events);
    if (heat.is_chosen()) {
        const OrderedRecord counts = KovraTimesStore::merge_missing_times_from_log_to_zeiten(heat, clock);
        fetched.merged = counts.value("start").toInt() + counts.value("ziel").toInt()
                         + counts.value("zwischenzeiten").toInt();
    }
    transaction.commit();
    return fetched;
}

int EventIntake::events_missing_from_log(const QVariantList &events)
{
    return KovraDatabase::select_one_field(
               QStringLiteral("SELECT count(*) FROM json_each(:events) e WHERE NOT EXISTS (SELECT 1 FROM zeiten_log zl "
                              "WHERE zl.datum = COALESCE(json_extract(e.value, '$.d'), '') AND zl.station = json_extract(e.value, '$.c') "
                              "AND zl.geraete_zeitstempel = json_extract(e.value, '$.m'))"),
               {{QStringLiteral(":events"),
                 QString::fromUtf8(QJsonDocument::fromVariant(events).toJson(QJsonDocument::Compact))}})
        .toInt();
}
