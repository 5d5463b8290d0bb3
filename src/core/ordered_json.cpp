/*
 * Turns a QVariant tree into compact JSON bytes by appending to one growing buffer. write_value()
 * picks the form by the value's type and calls itself for list items; maps and records go through
 * write_member(), which writes the key and calls write_value() again for the value. A type or
 * number without a JSON form throws, and since the buffer is local to OrderedJson::write(), its
 * caller gets no half-written text.
 */
#include "core/ordered_json.h"

#include "core/exceptions.h"

#include <QLocale>

#include <cmath>

namespace {

void write_string(QByteArray &out, const QString &text, bool ascii)
{
    // Collected as UTF-16 and converted once at the end: the halves of a surrogate pair arrive as
    // separate characters and only together give valid UTF-8.
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped.append(QLatin1Char('"'));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': escaped.append(QLatin1String("\\\"")); continue;
        case u'\\': escaped.append(QLatin1String("\\\\")); continue;
        case u'\b': escaped.append(QLatin1String("\\b")); continue;
        case u'\f': escaped.append(QLatin1String("\\f")); continue;
        case u'\n': escaped.append(QLatin1String("\\n")); continue;
        case u'\r': escaped.append(QLatin1String("\\r")); continue;
        case u'\t': escaped.append(QLatin1String("\\t")); continue;
        default: break;
        }
        // In ASCII mode a character beyond U+FFFF becomes its two surrogate escapes.
        if (u < 0x20 || (ascii && u > 0x7e))
            escaped.append(QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')));
        else
            escaped.append(c);
    }
    escaped.append(QLatin1Char('"'));
    out.append(escaped.toUtf8());
}

void write_number(QByteArray &out, double number)
{
    if (!std::isfinite(number))
        throw KovraLogicException(QStringLiteral("JSON kennt keine Zahl %1").arg(number));
    // Whole values are written without a fraction: 3.0 gives 3, and -0.0 gives 0. Below 1e15 a
    // double holds every whole number exactly and qint64 has room for it; other values, such as
    // 0.1, take the shortest text that reads back as the same double.
    if (number == std::trunc(number) && std::fabs(number) < 1e15)
        out.append(QByteArray::number(qint64(number)));
    else
        out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
}

void write_value(QByteArray &out, const QVariant &value, bool ascii);

// `first` belongs to the caller's loop over one object and is cleared here, so a comma stands
// before every member but the first.
void write_member(QByteArray &out, bool &first, const QString &key, const QVariant &value, bool ascii)
{
    if (!first)
        out.append(',');
    first = false;
    write_string(out, key, ascii);
    out.append(':');
    write_value(out, value, ascii);
}

void write_value(QByteArray &out, const QVariant &value, bool ascii)
{
    if (!value.isValid() || value.isNull()) {
        // A null QString is text that reads as "" (the database driver's NULL is handled by the
        // caller); every other null is JSON's null.
        if (value.typeId() == QMetaType::QString)
            write_string(out, QString(), ascii);
        else
            out.append("null");
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out.append(QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        write_number(out, value.toDouble());
        return;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        write_string(out, value.toString(), ascii);
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        out.append('[');
        bool first = true;
        for (const QVariant &item : value.toList()) {
            if (!first)
                out.append(',');
            first = false;
            write_value(out, item, ascii);
        }
        out.append(']');
        return;
    }
    case QMetaType::QVariantMap: {
        out.append('{');
        bool first = true;
        // Held in a variable because toMap() returns a map by value, and the begin and end
        // iterators must come from the same one.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            write_member(out, first, it.key(), it.value(), ascii);
        out.append('}');
        return;
    }
    default:
        break;
    }
    // The id of a type declared with Q_DECLARE_METATYPE is given out at run time, so it cannot be
    // a case label above.
    if (value.metaType() == QMetaType::fromType<OrderedRecord>()) {
        const auto record = value.value<OrderedRecord>();
        out.append('{');
        bool first = true;
        for (const QString &key : record.keys())
            write_member(out, first, key, record.value(key), ascii);
        out.append('}');
        return;
    }
    throw KovraLogicException(
        QStringLiteral("Der Wert vom Typ %1 kann nicht als JSON geschrieben werden").arg(QLatin1String(value.typeName())));
}

} // namespace

QByteArray OrderedJson::write(const QVariant &value, Options options)
{
    QByteArray out;
    write_value(out, value, options.ascii);
    return out;
}
