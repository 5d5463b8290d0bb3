#pragma once
// The run-1 results of a race as the run-2 order and its preview read them.

#include <QString>

// A query (parameter :wettkampf_id) with one row per starter of the race: `starter_id`,
// `startnummer`, `name`, `jahrgang`, `verein`, `verband`, `altersklasse` (long name, "" without
// group), `geschlecht`, `zeit_1`, `zeit_1_gueltig` and `sortierwert` (the run-1 time, 86400000
// without a valid one). The results view yields a row per run-1 time; the one with the best
// state, then the lowest time, stands for the starter.
QString lauf_1_ergebnisse_sql();
