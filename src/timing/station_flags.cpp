/*
 * Turns a station code text into its flag and a set of flags into log text, both by walking
 * members().
 */
#include "timing/station_flags.h"

#include <QStringList>

std::optional<StationFlags::Flag> StationFlags::from_code(const QString &code)
{
    bool ok = false;
    const int value = code.trimmed().toInt(&ok);
    for (Flag flag : members())
        if (ok && value == flag)
            return flag;
    return std::nullopt;
}

QString StationFlags::to_string() const
{
    // Parallel to members(): the name at position i belongs to the flag at i, so both lists must
    // keep the same order and length.
    static const QStringList names{"INTERIM_1", "INTERIM_2", "INTERIM_3", "INTERIM_4", "INTERIM_5", "INTERIM_6"};
    QStringList set;
    const QList<Flag> flags = members();
    for (qsizetype i = 0; i < flags.size(); ++i)
        if (contains(flags.at(i)))
            set << names.at(i);
    return set.isEmpty() ? QStringLiteral("StationFlags(0)") : QStringLiteral("StationFlags.") + set.join('|');
}
