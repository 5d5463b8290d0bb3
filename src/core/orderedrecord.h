#pragma once
// A record of named values that keeps the order in which its keys were first set
// (QVariantMap sorts its keys, but a record's key order decides the column order of a table).

#include "core/exceptions.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>
#include <utility>

class OrderedRecord
{
public:
    OrderedRecord() = default;
    OrderedRecord(std::initializer_list<std::pair<QString, QVariant>> values)
    {
        for (const auto &[key, value] : values)
            insert(key, value);
    }

    // A record of `keys` with `values` in the same order; records made from one key list share
    // it. Throws KovraLogicException when the counts differ.
    OrderedRecord(const QStringList &keys, QVariantList values) : m_keys(keys), m_values(std::move(values))
    {
        if (m_keys.size() != m_values.size())
            throw KovraLogicException(
                QStringLiteral("OrderedRecord: %1 Schlüssel, %2 Werte").arg(m_keys.size()).arg(m_values.size()));
    }

    void insert(const QString &key, const QVariant &value)
    {
        const qsizetype index = m_keys.indexOf(key);
        if (index >= 0) {
            m_values[index] = value;
            return;
        }
        m_keys.append(key);
        m_values.append(value);
    }
    bool contains(const QString &key) const { return m_keys.contains(key); }
    QVariant value(const QString &key) const { return m_values.value(m_keys.indexOf(key)); }
    const QStringList &keys() const { return m_keys; }
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    friend bool operator==(const OrderedRecord &, const OrderedRecord &) = default;

private:
    // Records have a few dozen keys: a search of the key list beats hashing, and copies of a
    // record share the key list while their values change.
    QStringList m_keys;
    QVariantList m_values;
};
