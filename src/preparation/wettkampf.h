#pragma once
// Races: the record the race dialog stores, its save rules, the date limits of the race date and
// the entries of the participants page's race box.

#include "core/constants.h"
#include "database/table_definitions_base.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <array>

// The course, setter, gate and weather fields of one run, as the dialog's line edits hold them.
struct RunData
{
    QString strecke;
    QString laenge;
    QString homo;
    QString hoehe_start;
    QString hoehe_ziel;
    QString kurssetzer;
    QString tore;
    QString richtungsaenderungen;
    QString wetter;
    QString schnee;
    QString temp;
};

// What the race dialog delivers (and shows when it edits a race).
struct RaceInput
{
    QVariant wettkampf_id;      // none for a new race
    QVariant veranstaltungs_id; // the event of a new race; taken from the stored race on edit
    QString disziplin;          // "SL", "RS", "SG", "A", "RC", "SC", or "" for none
    QString name;
    QString code;
    int laeufe = 1;
    QDate datum;
    QTime startzeit;
    QTime startzeit2;
    int modus = int(Kovra::Rennkategorie::Vereinsrennen);
    int modus_auslosung = 0;
    int modus_wertung = 0;
    int startwerk_de_vnr = 0;
    int min_zuschlag = 0;
    int max_punkte = 0;
    int penalty = 30;
    QString schiedsrichter;
    QString rennleiter;
    QString trainer;
    QString zeitnehmer;
    std::array<RunData, 2> lauf_daten{}; // runs 1 and 2

    // The dialog's values of a stored race: 1 run when none is stored, 30 percent penalty when
    // none or 0, start times from "HH:mm", the course fields from the JSON columns (a missing
    // key as "").
    static RaceInput aus_datensatz(const TableWettkaempfe::Entity &race);
};

// The earliest and latest date a race of an event may have.
struct DateRange
{
    QDate min_date;
    QDate max_date;
};

// An item of a selection box: its text and its data.
struct BoxEntry
{
    QString text;
    int data = 0;
};

class Wettkampf
{
public:
    // The race record of the dialog's values, fields in catalogue order, the JSON columns with
    // their keys in a fixed order, `f_wert` from the discipline. Fields the dialog does not show
    // are left empty (`alle_startberechtigt_2` 0).
    static TableWettkaempfe::Entity datensatz(const RaceInput &eingabe);

    // Validates, adjusts and stores the race: an edit keeps the stored `startzeit3` (cleared below
    // 3 runs), `livetiming_id`, `punkteliste`, `modus_auslosung_2` and `alle_startberechtigt_2`;
    // a new race of a federation category gets the inactive groups of the template "FIS/DWO".
    // Returns the race id. Throws KovraRuntimeException with the complete German text
    // ("Fehler beim Speichern des Rennens:" and the reason); nothing is stored then.
    static int speichern(const RaceInput &eingabe);

    // Limits of the race date editor in the races table: the event's first and last day; without
    // a last day the first day plus 7 days; without dates today -/+ 20 years.
    static DateRange tabellen_datumsbereich(const QVariant &datum_von, const QVariant &datum_bis,
                                                const QDate &heute);
    // Range of the create dialog's date editor: the event's days, else 2020-01-01 to 2050-01-01.
    static DateRange dialog_datumsbereich(const QVariant &datum_von, const QVariant &datum_bis);

    // "12 Slalom (SL)": race number, name and discipline, each only when present.
    static QString box_text(const QVariant &code, const QVariant &name, const QVariant &disziplin);
    // The items of the participants page's race box for the event: a placeholder before several
    // races, "Keine Wettkämpfe" (0) for none. Throws KovraDatabaseException.
    static QList<BoxEntry> box_eintraege(int veranstaltungs_id);
};
