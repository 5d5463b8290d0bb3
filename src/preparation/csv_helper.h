#pragma once
// CSV files the program writes and reads.

#include "core/constants.h"

#include <QString>

class CsvHelper
{
public:
    // The race's start list for the Quistor app: "Short Name;Full Name;Gruppe", then per starter
    // bib, "Name, Vorname" and the group (short name in run 1; in later runs the run-2 order
    // computed for `alle_startberechtigt` and `reihenfolge`, with the long name). UTF-8, ";",
    // CR LF. Returns the starter lines written; without any no file is written and 0 returned.
    // Throws KovraRuntimeException when the file cannot be written.
    static int save_startliste_csv(const QString &path, int wettkampf_id, int lauf = 1, bool alle_startberechtigt = false,
                                   ErgebnisseModi::Reihenfolge reihenfolge = ErgebnisseModi::Reihenfolge::Startnummern);
};
