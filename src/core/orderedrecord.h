#pragma once
// A record of named values that keeps the order in which its keys were first set
// (QVariantMap sorts its keys, but a record's key order decides the column order of a table).

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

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

    void insert(const QString &key, const QVariant &value)
    {
        if (!m_values.contains(key))
            m_keys.append(key);
        m_values.insert(key, value);
    }
    bool contains(const QString &key) const { return m_values.contains(key); }
    QVariant value(const QString &key) const { return m_values.value(key); }
    const QStringList &keys() const { return m_keys; }
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }

private:
    QStringList m_keys;
    QHash<QString, QVariant> m_values;
};
