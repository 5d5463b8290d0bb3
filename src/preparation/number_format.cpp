/*
 * Decides whether a spreadsheet number format shows a date and writes a date the way such a format
 * does. `tokens` is the parser behind both: `shows_date` looks in its result for a day, month or
 * year, and `date_text` walks the same parts to build the text. `from_serial` turns the stored
 * number into the day and time that `date_text` needs. It answers with an invalid value for a
 * number out of range, so callers check that before they ask for the text.
 */
#include "preparation/number_format.h"

#include <QHash>
#include <QList>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace NumberFormat {

namespace {

struct Token
{
    enum Kind { Text, Year, Month, Day, Hour, Minute, Second, AmPm };
    Kind kind = Text;
    // The letters of a date or time part ("yyyy" has 4), or the text of a literal.
    int count = 0;
    QString text;
};

// The parts of the code's first section: date and time letters, AM/PM, literal text; colours,
// locales and elapsed times in brackets, fills and paddings left out.
QList<Token> tokens(QStringView code)
{
    // Example: "D.M.YY h:mm" gives Day 1, ".", Month 1, ".", Year 2, " ", Hour 1, ":", Minute 2,
    // where the numbers are the counts.
    QList<Token> found;
    const auto literal = [&found](QStringView text) { found.append({Token::Text, 0, text.toString()}); };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar lower = c.toLower();
        // A semicolon that is quoted, bracketed or escaped does not end the section, because the
        // branches below move `i` past it.
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            // Without a closing quote the rest of the code is literal text: mid() with length -1
            // runs to the end, and `i` is set there to stop the loop.
            literal(code.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' && i + 1 < code.size()) {
            // A backslash that ends the code has nothing to escape and falls through to the last
            // branch, which keeps it as text.
            literal(code.mid(++i, 1));
        } else if (c == u'_' || c == u'*') {
            // The character after "_" only gives the width of a gap, shown here as one blank. The
            // one after "*" is repeated to fill the cell, which a plain text cannot do. Both are
            // stepped over so that they are not read as date letters.
            if (c == u'_')
                literal(u" ");
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            // Brackets are skipped whole because their letters would count otherwise: the d of
            // "[Red]" would turn a number format into a date.
            i = end < 0 ? code.size() : end;
        } else if (code.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0) {
            // Recognised as a whole, or the M would be read as a month. The count is the number of
            // letters that `date_text` writes: 2 for "AM", 1 for the "A" of "A/P".
            found.append({Token::AmPm, 2, {}});
            i += 4;
        } else if (code.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
            found.append({Token::AmPm, 1, {}});
            i += 2;
        } else if (QStringView(u"ymdhs").contains(lower)) {
            qsizetype end = i;
            while (end < code.size() && code.at(end).toLower() == lower)
                ++end;
            static const QHash<QChar, Token::Kind> kinds{{u'y', Token::Year}, {u'm', Token::Month}, {u'd', Token::Day},
                                                         {u'h', Token::Hour}, {u's', Token::Second}};
            found.append({kinds.value(lower), int(end - i), {}});
            // The loop's own step adds the one that is taken off here.
            i = end - 1;
        } else {
            literal(code.mid(i, 1));
        }
    }
    // An "m" right after the hours or right before the seconds stands for the minutes.
    Token *previous = nullptr;
    // Literals are passed over, so the colon between two parts does not matter. In "DD.MM.YYYY
    // hh:mm" the first "MM" follows a day and stays a month, the second follows the hours and
    // becomes minutes. In "mm:ss" the change is made looking back, once the seconds are reached.
    for (Token &t : found) {
        if (t.kind == Token::Text)
            continue;
        if (t.kind == Token::Second && previous && previous->kind == Token::Month)
            previous->kind = Token::Minute;
        if (t.kind == Token::Month && previous && previous->kind == Token::Hour)
            t.kind = Token::Minute;
        previous = &t;
    }
    return found;
}

QString two_digits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString builtin_date(int id)
{
    if (id == 14 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return QStringLiteral("DD.MM.YYYY");
    switch (id) {
    case 15:
        return QStringLiteral("D-MMM-YY");
    case 16:
        return QStringLiteral("D-MMM");
    case 17:
        return QStringLiteral("MMM-YY");
    case 22:
        return QStringLiteral("DD.MM.YYYY hh:mm");
    default:
        // An empty code has no tokens, so `shows_date` answers false for it.
        return QString();
    }
}

// The general names are compared first because `tokens` would take the d in "Standard" for a day.
// In a code such as "mm:ss" the m has already become minutes, so it shows no date.
bool shows_date(QStringView code)
{
    // The general format, also by the name some programs give it.
    if (code.compare(u"General", Qt::CaseInsensitive) == 0 || code.compare(u"Standard", Qt::CaseInsensitive) == 0)
        return false;
    for (const Token &t : tokens(code))
        if (t.kind == Token::Year || t.kind == Token::Month || t.kind == Token::Day)
            return true;
    return false;
}

QDateTime from_serial(double serial, bool date1904)
{
    // In the 1900 system 2958465 is the last day of the year 9999. The finite test also keeps NaN
    // and infinity away from the cast below.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    qint64 days = qint64(std::floor(serial));
    // Example: 45000.5 gives day 45000 and 0.5 * 86400 = 43200 seconds, which is noon on
    // 2023-03-15. Rounding is needed because most times have no exact binary fraction.
    qint64 seconds = std::llround((serial - double(days)) * 86400);
    // Rounding can reach a full day: 0.999999 * 86400 is 86399.9 and becomes 86400. Without the
    // carry QTime would wrap to midnight of the same day.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate date;
    // The two start days of the 1900 system differ by one because of the day that does not exist:
    // 59 gives 1900-02-28 counted from 1899-12-31, and 61 gives 1900-03-01 counted from
    // 1899-12-30.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(days);
    else if (days == 60)
        // The 29th of February 1900 that the 1900 date system counts but the calendar lacks.
        date = QDate(1900, 2, 28);
    else
        date = QDate(1899, 12, 30).addDays(days);
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)));
}

QString date_text(QStringView code, const QDateTime &when)
{
    const QList<Token> parts = tokens(code);
    // The marker usually stands behind the hours, so it has to be looked for before the first part
    // is written.
    const bool twelve_hours =
        std::any_of(parts.cbegin(), parts.cend(), [](const Token &t) { return t.kind == Token::AmPm; });
    const QLocale german(QLocale::German, QLocale::Germany);
    const QDate date = when.date();
    const QTime time = when.time();
    QString text;
    for (const Token &t : parts) {
        switch (t.kind) {
        case Token::Text:
            text += t.text;
            break;
        case Token::Year:
            text += t.count <= 2 ? two_digits(date.year() % 100) : QString::number(date.year());
            break;
        case Token::Month: {
            const QString name = german.monthName(date.month(), QLocale::LongFormat);
            // Three letters are cut from the long name, so "MMM" gives "Jan" without a dot
            // whatever short names the locale has. Five or more letters give the first letter
            // alone.
            text += t.count == 1   ? QString::number(date.month())
                    : t.count == 2 ? two_digits(date.month())
                    : t.count == 3 ? name.left(3)
                    : t.count == 4 ? name
                                   : name.left(1);
            break;
        }
        case Token::Day: {
            const QString name = german.dayName(date.dayOfWeek(), QLocale::LongFormat);
            text += t.count == 1 ? QString::number(date.day())
                    : t.count == 2 ? two_digits(date.day())
                    : t.count == 3 ? name.left(2)
                                   : name;
            break;
        }
        case Token::Hour: {
            int hour = time.hour();
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelve_hours)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            text += t.count == 1 ? QString::number(hour) : two_digits(hour);
            break;
        }
        case Token::Minute:
            text += t.count == 1 ? QString::number(time.minute()) : two_digits(time.minute());
            break;
        case Token::Second:
            text += t.count == 1 ? QString::number(time.second()) : two_digits(time.second());
            break;
        case Token::AmPm:
            text += time.hour() < 12 ? QStringLiteral("AM").left(t.count) : QStringLiteral("PM").left(t.count);
            break;
        }
    }
    return text;
}

} // namespace NumberFormat
