#pragma once
// CSV files the program writes and reads: the start list for the Quistor app, and participant
// files (delimited text or spreadsheets) read into the competitors of an event and, on request,
// into the starters of a race with their bibs and run-1 start positions.
//
// A participant import comes in three steps, so the window can run the slow ones on a worker:
// the file is read and every row checked (no database), the questions are asked (in the GUI
// thread), the rows are stored in one transaction on the calling thread's connection.

#include "core/constants.h"
#include "preparation/import_questions.h"
#include "preparation/spreadsheet.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

class WorkerProgress;

// One record of a participant file, checked, with the values as they are stored.
struct Teilnehmer
{
    // Its line in the file; the header is line 1.
    int zeile = 0;
    QString name;
    QString vorname;
    int jahrgang = 0;
    // "m" or "w".
    QString geschlecht;
    QString verein;
    // The optional columns; a null text for an empty cell.
    QString verband;
    QString disziplinen;
    QString handy;
    QString email;
    QString code;
    QString startpass_nr;
    // 0 for none.
    int startnummer = 0;
    int startposition = 0;
};

// A participant file read and checked; nothing of it is stored yet.
struct ParticipantsFile
{
    QString path;
    // The optional target columns the file has: "verband", "disziplinen", "handy", "email",
    // "code", "startpass_nr", "startnummer", "startposition".
    QStringList spalten;
    QList<Teilnehmer> teilnehmer;

    bool has(const QString &spalte) const { return spalten.contains(spalte); }
};
Q_DECLARE_METATYPE(ParticipantsFile)

// What the answers to the questions decided.
struct ParticipantsPlan
{
    bool startnummern = false;
    bool startpositionen = false;
    // The race's label stands in for a missing or empty `disziplinen` cell.
    bool rennen_als_disziplin = false;
};

struct ParticipantsStored
{
    int anzahl = 0;
    // Two starters of the race share a bib now.
    bool startnummern_doppelt = false;
};
Q_DECLARE_METATYPE(ParticipantsStored)

class CsvHelper
{
public:
    // The race's start list for the Quistor app: "Short Name;Full Name;Gruppe", then per starter
    // bib, "Name, Vorname" and the group (short name in run 1; in later runs the run-2 order
    // computed for `alle_startberechtigt` and `reihenfolge`, with the long name). UTF-8, ";",
    // CR LF. Returns the starter lines written; without any no file is written and 0 returned.
    // Throws KovraRuntimeException when the file cannot be written.
    static int save_startliste_csv(const QString &path, int wettkampf_id, int lauf = 1, bool alle_startberechtigt = false,
                                   ResultModes::Reihenfolge reihenfolge = ResultModes::Reihenfolge::Startnummern);

    // No participant list comes near these: a larger file, or a longer line, is refused unread.
    static constexpr qint64 max_file_bytes = Spreadsheet::max_file_bytes;
    static constexpr int max_line_characters = 64 * 1024;

    // Reads the file by its suffix (".csv", ".tsv", ".txt" as text in any encoding uchardet
    // recognises, ".xls", ".xlsx", ".ods" as spreadsheets) and checks every row. Reports the
    // rows read to `progress` and stops when it is cancelled (KovraCancelled). Touches no
    // database. Throws KovraApplicationError with a German text; bad values are listed with line,
    // column and value, the first ten rows of them.
    static ParticipantsFile read_participants_file(const QString &path, WorkerProgress *progress = nullptr);

    // The questions before anything is stored; nothing when the user stopped.
    static std::optional<ParticipantsPlan> participant_questions(const ParticipantsFile &datei, bool race_chosen,
                                                               const AskImportQuestion &ask);

    // Stores the file into the event (and the race, `wettkampf_id` above 0) in one transaction on
    // the calling thread's connection: all rows or none, also when `progress` is cancelled before
    // the commit. The rows are staged in the connection's TEMP schema first, so the transaction
    // itself is a few statements long. A competitor with the same name, first name, year and club is updated; the
    // columns the file lacks keep their stored values, registered races are appended. Throws
    // KovraApplicationError naming the line the database refused.
    static ParticipantsStored store_participants(const ParticipantsFile &datei, const ParticipantsPlan &plan,
                                                    qint64 veranstaltungs_id, qint64 wettkampf_id,
                                                    WorkerProgress *progress = nullptr);

    // The warning about bibs given twice in the race.
    static void warn_duplicate_bibs(const AskImportQuestion &ask);

    // The three steps in the calling thread. Returns the number of records imported (0 when the
    // user stopped).
    static int parse_participants_file_into_db(const QString &path, qint64 veranstaltungs_id, qint64 wettkampf_id,
                                               const AskImportQuestion &ask);

    // The file dialog's filter: the file types, named with the columns a file must have.
    static QString participant_file_filter();
};
