#pragma once
// The result list as a CSV file for spreadsheets: the rows of one list as the results page shows
// them, without intermediate times.

#include "core/orderedrecord.h"

#include <QList>
#include <QString>

// Writes `rows` (result rows of a list over runs 1 to `lauf`) to `path`: UTF-8 without byte-order
// mark, ";" between fields, CR LF after every record. Columns: Klasse, Rang, Startnummer, Name,
// Jahrgang, m/w, Verein, Verband, Code, with two or more runs one "Zeit N" per run, and "Gesamt"
// (the run text of a one-run list). Throws KovraRuntimeException when the file cannot be written;
// an existing file then stays as it was.
void write_results_csv(const QList<OrderedRecord> &rows, int lauf, const QString &path);
