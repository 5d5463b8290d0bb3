/*
 * Turns loosely typed or raw values into the forms the program works with: variants into whole
 * numbers, JSON text into one member, range lists into number sets, and strings into CSV, log and
 * comparison forms. Between calls the functions keep nothing of their own but regular expressions
 * built once. The conversions answer unusable input with a null or empty value, whereas
 * parse_ranges() throws.
 */
#include "core/helper.h"

#include "core/exceptions.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>
#include <cmath>

QString tr(const char *text)
{
    return QCoreApplication::translate("@default", text);
}

QString tr(const QString &text)
{
    // translate() takes a C string in UTF-8, so the text is encoded first; the temporary buffer
    // lives until the call returns.
    return QCoreApplication::translate("@default", text.toUtf8().constData());
}

QVariant to_whole_number(const QVariant &value, const QVariant &default_value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return value.toInt();
    case QMetaType::Long:
    case QMetaType::LongLong:
    // Unsigned int goes with the wide types because values above 2147483647 do not fit an int.
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // NaN and infinity have no whole number and give null, not default_value; -2.9 becomes -2.
        if (!std::isfinite(d))
            return QVariant();
        return static_cast<qlonglong>(std::trunc(d));
    }
    default:
        break;
    }
    if (!value.isValid() || value.isNull())
        return default_value;
    if (value.typeId() != QMetaType::QString) {
        qWarning().noquote() << "integer conversion for a variable of type " + QString::fromLatin1(value.typeName())
                                    + " requested";
        return QVariant();
    }
    const QString text = value.toString();
    if (text.isEmpty())
        return default_value;
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    bool ok = false;
    const qlonglong parsed = text.trimmed().toLongLong(&ok);
    // The text must pass both tests: toLongLong() refuses what exceeds 64 bits, the pattern allows
    // only blanks around one optional sign and digits. " +7 " gives 7.
    if (ok && number.match(text).hasMatch()) {
        // A number that fits comes back as int, otherwise as qlonglong: "2147483647" is an int,
        // "2147483648" is not.
        if (parsed >= std::numeric_limits<int>::min() && parsed <= std::numeric_limits<int>::max())
            return static_cast<int>(parsed);
        return parsed;
    }
    qWarning().noquote() << "integer conversion for a non-numeric string requested: \"" + text + "\"";
    return QVariant();
}

QVariant get_json_field(const QVariant &json_string, const QString &field, const QString &subfield)
{
    const QString text = json_string.toString();
    if (!json_string.isValid() || json_string.isNull() || text.isEmpty())
        return QString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "Invalid JSON: " + error.errorString();
        return QString();
    }
    if (!doc.isObject())
        return QString();
    const QJsonObject top = doc.object();
    if (!top.contains(field))
        return QString();
    QJsonValue value = top.value(field);
    // A null subfield, the default, means the member itself is wanted; an empty but non-null one
    // is looked up as a member named "".
    if (!subfield.isNull()) {
        if (!value.isObject() || !value.toObject().contains(subfield))
            return QString();
        value = value.toObject().value(subfield);
    }
    if (value.isNull())
        return QVariant();
    return value.toVariant();
}

QString csv_record(const QStringList &fields, QChar separator)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString &field : fields) {
        const bool quoted =
            field.contains(separator) || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r');
        // The copy is needed because replace() changes its string in place. The field a"b is
        // written as "a""b".
        written.append(quoted ? u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"' : field);
    }
    return written.join(separator);
}

QString shortened(QStringView text, qsizetype longest)
{
    if (text.size() <= longest)
        return text.toString();
    return text.left(longest).toString() + QStringLiteral("…");
}

QString log_excerpt(const QByteArray &bytes, qint64 whole_size, qsizetype longest)
{
    // Three cases count as cut: more bytes at hand than `longest`, a body larger than what is at
    // hand, and an unknown size. 5000 bytes with whole_size 5000 and longest 2048 give the first
    // 2048 and " … (5000 Bytes)".
    const bool cut = bytes.size() > longest || whole_size > bytes.size() || whole_size < 0;
    QString text = QString::fromUtf8(bytes.left(longest));
    if (!cut)
        return text;
    return text + (whole_size < 0 ? QStringLiteral(" … (mehr als %1 Bytes)").arg(bytes.size())
                                  : QStringLiteral(" … (%1 Bytes)").arg(whole_size));
}

QString size_text(qint64 bytes)
{
    constexpr qint64 kilobyte = 1024;
    constexpr qint64 megabyte = kilobyte * kilobyte;
    // Only exact multiples use a larger unit, so nothing is rounded: 65536 gives "64 KB", 1536
    // stays "1536 Bytes".
    if (bytes >= megabyte && bytes % megabyte == 0)
        return QStringLiteral("%1 MB").arg(bytes / megabyte);
    if (bytes >= kilobyte && bytes % kilobyte == 0)
        return QStringLiteral("%1 KB").arg(bytes / kilobyte);
    return QStringLiteral("%1 Bytes").arg(bytes);
}

QSet<int> parse_ranges(const QString &range_string)
{
    static const QRegularExpression rangePattern(QStringLiteral("^(\\d+)\\s*-\\s*(\\d+)$"));
    static const QRegularExpression numberPattern(QStringLiteral("^\\d+$"));
    constexpr qlonglong maxSpan = 10000;
    QSet<int> numbers;
    // An empty part matches neither pattern, so "" and "1,,2" throw; overlapping parts merge in
    // the set, "1-3,2" giving 1, 2 and 3.
    for (const QString &raw : range_string.split(QLatin1Char(','))) {
        const QString part = raw.trimmed();
        const QRegularExpressionMatch range = rangePattern.match(part);
        bool ok1 = false;
        bool ok2 = false;
        if (range.hasMatch()) {
            const int first = range.captured(1).toInt(&ok1);
            const int last = range.captured(2).toInt(&ok2);
            if (ok1 && ok2) {
                if (first > last)
                    throw KovraRuntimeException(
                        tr("Ungültige Angabe: {part}. Zahlenbereiche müssen aufsteigend angegeben werden.")
                            .replace("{part}", part));
                // Widened before subtracting, since 0-2147483647 spans one more than an int holds.
                // 1-10000 just passes, 0-10000 does not.
                if (qlonglong(last) - first + 1 > maxSpan)
                    throw KovraRuntimeException(
                        tr("Ungültige Angabe: {part}. Ein Zahlenbereich darf höchstens 10000 Zahlen umfassen.")
                            .replace("{part}", part));
                for (int n = first; n <= last; ++n)
                    numbers.insert(n);
                continue;
            }
        } else if (numberPattern.match(part).hasMatch()) {
            const int n = part.toInt(&ok1);
            if (ok1) {
                numbers.insert(n);
                continue;
            }
        }
        // Also reached by digits too large for an int, whose conversion failed above.
        throw KovraRuntimeException(
            tr("Ungültige Angabe: {part}. Es dürfen nur ganze Zahlen oder Ganzzahlenbereiche (getrennt durch einen "
               "Bindestrich) vorkommen, die voneinander mit Kommas getrennt sind.")
                .replace("{part}", part));
    }
    return numbers;
}

bool is_font_installed(const QString &font_name)
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(font_name, Qt::CaseSensitive))
        return true;
    // Qt keeps substitutes in lower case.
    const QStringList substitutes = QFont::substitutes(font_name);
    return std::any_of(substitutes.cbegin(), substitutes.cend(), [&families](const QString &substitute) {
        return families.contains(substitute, Qt::CaseInsensitive);
    });
}

QString clean_whitespace(const QString &text)
{
    // Line breaks as Python's str.splitlines() knows them.
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{1C}\\x{1D}\\x{1E}\\x{85}\\x{2028}\\x{2029}]"));
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    QStringList lines = text.split(lineBreak);
    // split() leaves an empty last entry after a closing line break; dropping it makes texts with
    // and without that break equal.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        // Tabs become spaces first so that mixed runs collapse too: "a \t b" becomes "a b".
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        line = line.trimmed();
        line.replace(blanks, QStringLiteral(" "));
    }
    return lines.join(QLatin1Char('\n'));
}
