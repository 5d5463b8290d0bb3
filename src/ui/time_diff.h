#pragma once
// Time differences between two rows of the timing or event log, as the tables page shows them:
// "HH:MM:SS.ff", hundredths truncated, wrapping after 24 hours, "N/A" for a value that is
// missing or cannot be read.

#include <QString>
#include <QVariant>

namespace TimeDiff {

// Device stamps in 1/10000 s.
QString stamp_difference(const QVariant &first, const QVariant &second);
// Texts "yyyy-MM-dd hh:mm:ss.f" with one to six digits of fraction; a fraction is required.
QString datetime_difference(const QVariant &first, const QVariant &second);

} // namespace TimeDiff
