#pragma once
// The request bodies of the Velmor live-timing service: compact JSON with every character beyond
// ASCII as a \u escape and the keys in the order the service reads them.

#include "core/orderedrecord.h"
#include "database/table_definitions_base.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace LivetimingBody {

// The race to connect: date, place, code, runs (a number), name ("event — race", without a
// dangling dash when one half is empty), mode ("best_run" or "addition"), discipline, info text.
QByteArray connect(const TableWettkaempfe::Entity &wettkampf, const TableVeranstaltungen::Entity &veranstaltung,
                   const QString &infotext);

// The runners of result rows (keys startnummer, name, geschlecht, jahrgang, verein, verband,
// ak_kurz, zeit_1 … zeit_N for N = Kovra::MAX_LAEUFE, zeit_R_zwischenzeit_K) in their order,
// with bib and year as numbers and times with "." for ",". Rows whose bib is no whole number (forerunners) are left
// out; a year outside 1925 to 2030 is logged and still sent.
QByteArray times(qint64 race_id, const QList<OrderedRecord> &rows);

QByteArray disconnect(qint64 race_id);

} // namespace LivetimingBody
