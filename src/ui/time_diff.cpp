/*
 * Turns two stored values into a text for the time between them. Both public functions take the
 * same path: each value is read into an optional whole number, an unreadable one ends in "N/A",
 * and the difference is brought to hundredths of a second and formatted. No state is kept apart
 * from one compiled pattern.
 */
#include "ui/time_diff.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cstdlib>
#include <optional>

namespace {

QString format_hundredths(qint64 hundredths)
{
    // The sign goes here, so the order of the two values does not change the text.
    hundredths = std::llabs(hundredths);
    const qint64 seconds = hundredths / 100;
    // 9,000,000 hundredths are 90,000 s or 25 h, and the remainder by 24 shows them as
    // 01:00:00.00.
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> whole_number(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// Microseconds since the epoch of a stored local date and time; both values are read the same
// way, so time zones play no part in the difference.
std::optional<qint64> microseconds(const QVariant &value)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\\.(\\d{1,6})$"));
    if (value.isNull())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const QStringList parts = match.captured(1).split(QLatin1Char(' '));
    const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"));
    // The pattern checks digits, not the calendar: 2023-02-30 matches it and is turned away here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime when(date, time, Qt::UTC);
    // Padding on the right makes the digits microseconds: "5" becomes 500000, where a bare
    // conversion would give 5.
    const qint64 fraction = match.captured(2).leftJustified(6, QLatin1Char('0')).toLongLong();
    return when.toSecsSinceEpoch() * 1000000 + fraction;
}

} // namespace

namespace TimeDiff {

QString stamp_difference(const QVariant &first, const QVariant &second)
{
    const auto a = whole_number(first);
    const auto b = whole_number(second);
    if (!a || !b)
        return QStringLiteral("N/A");
    // A difference of 15,000 stamp units gives 150 hundredths, shown as 00:00:01.50.
    return format_hundredths((*a - *b) / 100);
}

QString datetime_difference(const QVariant &first, const QVariant &second)
{
    const auto a = microseconds(first);
    const auto b = microseconds(second);
    if (!a || !b)
        return QStringLiteral("N/A");
    return format_hundredths((*a - *b) / 10000);
}

} // namespace TimeDiff
