#pragma once
// The stamps that the time dialogs offer to fill a start or finish stamp: hand times and device
// stamps from the two logs that belong to no finished run.

#include "core/dataframe.h"

#include <QString>
#include <QStringList>

namespace UnusedTimestamps {

// id (always 1), geraete_zeitstempel, station, geraete_index, name, geraete_zeit, created (always missing).
extern const QStringList columns;

// For "start": hand starts, and the starts of either log without a finish of the same timing
// index at or after them in the same log. For any other text: hand finishes, the intermediate
// stamps of both logs, and the device's finishes that no run holds as its finish.
// Newest device date-time first, rows equal in every field once. Throws KovraRuntimeException
// when there is none.
DataFrame fetch(const QString &station);

} // namespace UnusedTimestamps
