/*
 * Queues stamps that found no row and settles each one when a fetch that covers it has ended.
 * add() appends a stamp with fetch 0, fetch_begun() gives its new number to the stamps still at 0,
 * and fetch_ended() looks up the covered ones in the table zeiten and drops them from the list. A
 * fetch counts as under way while m_begun and m_ended differ, so every number handed out must come
 * back through fetch_ended(), even when the fetch failed.
 */
#include "timing/stamps_without_start.h"

#include "core/helper.h"
#include "database/database.h"

#include <QTime>
#include <QtDebug>

#include <algorithm>

namespace {

// The stamp's time of day to the millisecond: the device's own text, else the stamp.
QString time_of(const Impulse &impulse)
{
    const QString text = impulse.record.value(QStringLiteral("t")).toString().left(12);
    if (!text.isEmpty())
        return QString(text).replace(QLatin1Char('.'), QLatin1Char(','));
    // `m` counts 1/10000 s, so a tenth of it is milliseconds: 379251230 gives "10:32:05,123". A
    // value that is no time of day is shown as its raw text.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(impulse.record.value(QStringLiteral("m")).toLongLong() / 10));
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss,zzz")) : impulse.record.value(QStringLiteral("m")).toString();
}

// The stamp in the newest row of its timing index in the heat; nothing without such a row.
std::optional<QVariant> stamp_in_row(const Impulse &impulse, const Heat &heat)
{
    // SQL cannot bind a column name as a parameter, so it is taken from this fixed map by station
    // code.
    static const QMap<QString, QString> columns{{QStringLiteral("128"), QStringLiteral("zeitstempel_ziel")},
                                                {QStringLiteral("2"), QStringLiteral("zeitstempel_zz1")},
                                                {QStringLiteral("4"), QStringLiteral("zeitstempel_zz2")},
                                                {QStringLiteral("8"), QStringLiteral("zeitstempel_zz3")}};
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT %1 FROM zeiten WHERE id = (SELECT MAX(id) FROM zeiten WHERE wettkampf_id = :wettkampf_id "
                       "AND lauf_nr = :lauf_nr AND geraete_index = :i)")
            .arg(columns.value(impulse.station())),
        {{QStringLiteral(":wettkampf_id"), heat.wettkampf_id},
         {QStringLiteral(":lauf_nr"), heat.lauf_nr},
         {QStringLiteral(":i"), impulse.record.value(QStringLiteral("i"))}});
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->first();
}

} // namespace

bool StampsWithoutStart::add(const StoredImpulse &stored)
{
    m_waiting.append({stored.impulse, stored.heat});
    return m_begun == m_ended;
}

int StampsWithoutStart::fetch_begun()
{
    ++m_begun;
    for (Waiting &waiting : m_waiting)
        if (waiting.fetch == 0)
            waiting.fetch = m_begun;
    return m_begun;
}

StampsWithoutStart::Settled StampsWithoutStart::fetch_ended(int number)
{
    // Fetches may end out of order; the maximum keeps a late end of fetch 1 from undoing that of
    // fetch 2.
    m_ended = std::max(m_ended, number);
    Settled settled;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        // Stamps that no fetch covers, or only a later one, stay in the list.
        if (it->fetch == 0 || it->fetch > number) {
            settled.fetch_again = settled.fetch_again || it->fetch == 0;
            ++it;
            continue;
        }
        const std::optional<QVariant> stamp = stamp_in_row(it->impulse, it->heat);
        if (!stamp) {
            const QString line = (it->impulse.is_finish() ? tr("Zielzeit ohne Start: Index %1, %2")
                                                          : tr("Zwischenzeit ohne Start: Index %1, %2"))
                                     .arg(it->impulse.record.value(QStringLiteral("i")).toString(), time_of(it->impulse));
            qWarning().noquote() << line;
            // A row that holds a different stamp is neither reported nor listed as stored; the
            // impulse just leaves the list.
            settled.without_start << line;
        } else if (stamp->toLongLong() == it->impulse.record.value(QStringLiteral("m")).toLongLong()) {
            settled.stored << it->impulse.record;
        }
        it = m_waiting.erase(it);
    }
    // With another fetch still running no new one is asked for; the end of that fetch raises the
    // question again.
    settled.fetch_again = settled.fetch_again && m_begun == m_ended;
    return settled;
}
