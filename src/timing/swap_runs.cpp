/*
 * Groups the device's neighbour stamps into runs and finds the run whose finish is to be
 * exchanged. build() collects start and finish per timing index through stamp_of(), then adds bib
 * and name from the results, sorts by finish and only then locates the reference, because its row
 * number depends on the order. Failures leave as KovraRuntimeException with a German text.
 */
#include "timing/swap_runs.h"

#include "core/exceptions.h"
#include "core/helper.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace FinishStampSwap {

namespace {

// Empty or non-numeric text gives nothing instead of 0, so it cannot be mistaken for index 0.
std::optional<int> whole_number(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The date comes from `tv_sec` in local time and the time of day from `t`; device_time stays empty
// unless both are usable.
SwapStamp stamp_of(const QVariantMap &event)
{
    const QString time_of_day = event.value(QStringLiteral("t")).toString();
    const QString seconds = event.value(QStringLiteral("tv_sec")).toString();
    bool whole = false;
    const qint64 since_1970 = seconds.toLongLong(&whole);
    const QString device_time =
        whole && !time_of_day.isEmpty()
            ? QDateTime::fromSecsSinceEpoch(since_1970).date().toString(Qt::ISODate) + u' ' + time_of_day.left(12)
            : QString();
    return {event.value(QStringLiteral("m")).toString().toLongLong(), rounded_daytime(time_of_day), seconds,
            device_time};
}

[[noreturn]] void no_neighbours()
{
    throw KovraRuntimeException(
        tr("Der Abruf der Nachbarzeitstempel ist fehlgeschlagen oder es gibt keine Nachbarzeitstempel."));
}

} // namespace

// Works in whole hundredths of the day, so a carry passes through every field: "9:59:59.996"
// becomes 3600000 hundredths and so "10:00:00.00". Midnight does not wrap: "23:59:59.995" gives
// "24:00:00.00". The fixed width of the result lets build() sort finish times as text.
QString rounded_daytime(const QString &time_of_day)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,2}):(\d{1,2}):(\d{1,2})(?:\.(\d*))?$)"));
    const QRegularExpressionMatch match = pattern.match(time_of_day);
    if (!match.hasMatch())
        return time_of_day;
    // Whole hundredths from the digits, so that no binary fraction decides the rounding.
    const QString fraction = match.captured(4) + QStringLiteral("000");
    // The appended zeros guarantee a third digit to round by: ".5" is read as "5000", thus 50
    // hundredths and no carry.
    qlonglong hundredths = ((match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong()) * 60 +
                            match.captured(3).toLongLong()) * 100 +
                           fraction.left(2).toLongLong() + (fraction.at(2) >= u'5' ? 1 : 0);
    const auto part = [](qlonglong value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString cc = part(hundredths % 100);
    hundredths /= 100;
    return part(hundredths / 3600) + u':' + part(hundredths / 60 % 60) + u':' + part(hundredths % 60) + u'.' + cc;
}

SwapRuns build(const QVariant &answer, const QList<SwapResultRow> &results, const QString &reference_index)
{
    const QVariantList events = answer.toMap().value(QStringLiteral("events")).toList();
    if (events.isEmpty())
        no_neighbours();
    if (reference_index.isEmpty())
        throw KovraRuntimeException(tr("der Index des zu tauschenden Zeitstempels wurde nicht übergeben"));

    SwapRuns swap;
    QStringList keys;
    for (const QVariant &value : events) {
        const QVariantMap event = value.toMap();
        const QString index = event.value(QStringLiteral("i")).toString();
        const std::optional<int> tindex = whole_number(index);
        // Stamps of index -1 would otherwise fall into one run; adding `m` to the key keeps them
        // apart. `keys` grows in step with swap.runs, so a position in one is valid in the other
        // until the sort.
        const QString key = tindex == -1 ? index + u'|' + event.value(QStringLiteral("m")).toString() : index;
        qsizetype position = keys.indexOf(key);
        if (position < 0) {
            keys.append(key);
            swap.runs.append(SwapRun{index, {}, {}, {}, {}});
            position = keys.size() - 1;
        }
        const QString station = event.value(QStringLiteral("c")).toString();
        if (station == QLatin1String("1"))
            swap.runs[position].start = stamp_of(event);
        else if (station == QLatin1String("128"))
            swap.runs[position].stop = stamp_of(event);
    }
    // Names are matched only after all events are read, since the start that picks the right row
    // may come after the finish. The check on `tindex` is needed because two empty optionals
    // compare equal.
    for (SwapRun &run : swap.runs) {
        const std::optional<int> tindex = whole_number(run.index);
        const auto owner = std::find_if(results.cbegin(), results.cend(), [&](const SwapResultRow &row) {
            return tindex && whole_number(row.tindex) == tindex && (run.start.millis == 0 || row.start == run.start.millis);
        });
        if (owner != results.cend()) {
            run.stnr = owner->bib;
            run.name = owner->name;
        }
    }

    // Runs without a finish have an empty time of day and so come first.
    std::stable_sort(swap.runs.begin(), swap.runs.end(),
                     [](const SwapRun &a, const SwapRun &b) { return a.stop.daytime < b.stop.daytime; });
    // Compared as numbers, so the spelling of the index does not matter; a reference that is not a
    // number matches no run and ends in no_neighbours().
    const std::optional<int> reference = whole_number(reference_index);
    const auto found = std::find_if(swap.runs.cbegin(), swap.runs.cend(), [&reference](const SwapRun &run) {
        return reference && whole_number(run.index) == reference;
    });
    if (found == swap.runs.cend())
        no_neighbours();
    swap.reference = int(found - swap.runs.cbegin());
    return swap;
}

} // namespace FinishStampSwap
