#pragma once
// A small JSON writer that keeps the key order of OrderedRecord (QJsonObject sorts its keys,
// but the services and the stored JSON columns expect the keys in a given order).
//
// Values: OrderedRecord (keys in their order), QVariantMap (keys sorted), QVariantList and
// QStringList, texts, whole and fractional numbers, bool, and a null or invalid QVariant (null).
// The output is compact: no blanks between tokens.

#include "core/orderedrecord.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

Q_DECLARE_METATYPE(OrderedRecord)

namespace OrderedJson {

struct Options
{
    // Every character beyond ASCII as a \u escape (a UTF-16 surrogate pair beyond U+FFFF).
    bool ascii = false;
};

// Throws KovraLogicException for a value of a type JSON cannot hold.
QByteArray write(const QVariant &value, Options options = {});

inline QVariant value(const OrderedRecord &record)
{
    return QVariant::fromValue(record);
}

} // namespace OrderedJson
