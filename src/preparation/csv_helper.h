#pragma once
// CSV files the program writes and reads: the start list for the Quistor app, and participant
// files (delimited text or spreadsheets) read into the competitors of an event and, on request,
// into the starters of a race with their bibs and run-1 start positions.

#include "core/constants.h"
#include "preparation/import_fragen.h"

#include <QString>

class CsvHelper
{
public:
    // `data_path` is the folder for temporary copies.
    explicit CsvHelper(QString data_path = QStringLiteral("."));

    // The race's start list for the Quistor app: "Short Name;Full Name;Gruppe", then per starter
    // bib, "Name, Vorname" and the group (short name in run 1; in later runs the run-2 order
    // computed for `alle_startberechtigt` and `reihenfolge`, with the long name). UTF-8, ";",
    // CR LF. Returns the starter lines written; without any no file is written and 0 returned.
    // Throws KovraRuntimeException when the file cannot be written.
    static int save_startliste_csv(const QString &path, int wettkampf_id, int lauf = 1, bool alle_startberechtigt = false,
                                   ErgebnisseModi::Reihenfolge reihenfolge = ErgebnisseModi::Reihenfolge::Startnummern);

    // Chooses the reader by the file's suffix (".csv", ".tsv", ".txt" as text in any encoding
    // uchardet recognises, ".xls", ".xlsx", ".ods" as spreadsheets). A `wettkampf_id` below 1
    // means no race. Asks through `fragen` before anything is written and warns through it about
    // bibs given twice afterwards. Returns the number of records imported (0 when the user
    // stopped). The import is all or nothing. Throws KovraApplicationError with a German text.
    int parse_participants_file_into_db(const QString &path, qint64 veranstaltungs_id, qint64 wettkampf_id,
                                        const ImportFragen &fragen) const;

    // The same for a UTF-8 delimited text file (a leading byte-order mark is dropped).
    int parse_participants_csv_into_db(const QString &path, qint64 veranstaltungs_id, qint64 wettkampf_id,
                                       const ImportFragen &fragen) const;

private:
    QString m_data_path;
};
