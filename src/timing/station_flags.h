#pragma once
// The intermediate modules that can be registered with the timing device. Each member's value is
// the module's station code, so a code read from the device turns into its member directly.

#include <QList>
#include <QString>

#include <optional>

class StationFlags
{
public:
    enum Flag : int {
        INTERIM_1 = 2,
        INTERIM_2 = 4,
        INTERIM_3 = 8,
        INTERIM_4 = 16,
        INTERIM_5 = 32,
        INTERIM_6 = 64,
    };

    // The empty set.
    constexpr StationFlags() = default;
    constexpr StationFlags(Flag flag) : m_value(flag) {}
    // The members whose bits are set in `value`; other bits are dropped.
    constexpr explicit StationFlags(int value) : m_value(value & all_bits) {}

    // Every member in ascending value order.
    static QList<Flag> members()
    {
        return {INTERIM_1, INTERIM_2, INTERIM_3, INTERIM_4, INTERIM_5, INTERIM_6};
    }

    // The member of a station code text ("2", "4", ... "64"); nothing for any other text.
    static std::optional<Flag> from_code(const QString &code);

    constexpr bool contains(Flag flag) const { return (m_value & flag) == flag; }
    constexpr bool isEmpty() const { return m_value == 0; }
    constexpr int value() const { return m_value; }

    constexpr StationFlags operator|(StationFlags other) const { return StationFlags(m_value | other.m_value); }
    constexpr StationFlags &operator|=(StationFlags other)
    {
        m_value |= other.m_value;
        return *this;
    }
    constexpr bool operator==(const StationFlags &) const = default;

    // "StationFlags.INTERIM_1|INTERIM_2", or "StationFlags(0)" for the empty set (for logs).
    QString to_string() const;

private:
    static constexpr int all_bits = INTERIM_1 | INTERIM_2 | INTERIM_3 | INTERIM_4 | INTERIM_5 | INTERIM_6;

    int m_value = 0;
};

constexpr StationFlags operator|(StationFlags::Flag a, StationFlags::Flag b)
{
    return StationFlags(a) | StationFlags(b);
}
