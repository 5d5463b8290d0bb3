#include "timing/intake.h"

#include "database/transaction.h"
#include "timing/times_store.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<IntakeOutcome> EventIntake::handle_message(const QString &message, int wettkampf_id, int lauf_nr)
{
    if (!is_event_text(message))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    const QJsonObject object = document.object();
    if (!document.isObject() || object.value(QLatin1String("type")).toString() != QLatin1String("timestamp"))
        return std::nullopt;
    const QJsonValue data = object.value(QLatin1String("data"));
    if (!data.isObject() || !data.toObject().contains(QLatin1String("c")))
        return std::nullopt;
    const QVariantMap record = data.toObject().toVariantMap();
    const QString station = record.value(QStringLiteral("c")).toString();

    IntakeOutcome outcome;
    if (station == QLatin1String("128")) {
        KovraTimesStore::save_finish_time_to_zeiten(record, wettkampf_id, lauf_nr);
        outcome.sound = QStringLiteral("stop");
        outcome.refresh_results = true;
        outcome.stored_record = record;
    } else if (station == QLatin1String("2") || station == QLatin1String("4") || station == QLatin1String("8")) {
        outcome.sound = QStringLiteral("intermediate");
        KovraTimesStore::save_intermediate_time_to_zeiten(record, wettkampf_id, lauf_nr);
        outcome.stored_record = record;
    } else if (station == QLatin1String("1")) {
        outcome.sound = QStringLiteral("start");
        outcome.start_arrived = true;
    }
    return outcome;
}

bool EventIntake::store_fetched_events(const QVariantMap &answer, int wettkampf_id, int lauf_nr, const Clock &clock)
{
    QVariantList events = answer.value(QStringLiteral("times")).toList();
    if (events.isEmpty())
        events = answer.value(QStringLiteral("events")).toList();
    if (events.isEmpty())
        return false;
    // One transaction, so a failing merge leaves the log as it was too.
    KovraTransaction transaction;
    KovraTimesStore::save_timestamps_to_log(events);
    if (wettkampf_id != 0 && lauf_nr != 0)
        KovraTimesStore::merge_missing_times_from_log_to_zeiten(wettkampf_id, lauf_nr, clock);
    transaction.commit();
    return true;
}
