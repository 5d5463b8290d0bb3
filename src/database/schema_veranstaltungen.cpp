// Events, races, race categories and scoring modes.

#include "database/initdb.h"

// The age triggers on starter use datum_von of the event, not the day of the single race, so a
// season start falling between two race days does not split the classes. Of
// startdatum_wettkampfjahr they read just month and day; the default stands for 1 July of any
// year. The UNIQUE columns that allow NULL may be empty in any number of events.
QString InitKovraDatabase::veranstaltungen(bool execute)
{
    return create_object("veranstaltungen", R"(
CREATE TABLE veranstaltungen (
    id INTEGER PRIMARY KEY,
    bezeichnung varchar(100) NOT NULL COLLATE NOCASE UNIQUE,
    bezeichnung_kurz varchar(30) NULL COLLATE NOCASE UNIQUE,
    ort varchar(50) NULL COLLATE NOCASE,
    datum_von datetime NULL,
    datum_bis datetime NULL,
    veranstalter varchar(64) NULL,
    ausrichter varchar(64) NULL,
    disziplinen_meldesystem varchar(100) NULL COLLATE NOCASE,
    id_meldesystem INTEGER UNSIGNED NULL UNIQUE,
    startwerk_de_bewerbsnr VARCHAR(9) NULL UNIQUE, -- Text, kann Zahlen mit führenden Nullen enthalten
    startwerk_de_passwort VARCHAR(64) NULL
, urkunden_daten TEXT NULL, startdatum_wettkampfjahr date NOT NULL DEFAULT '2020-07-01')
)", execute);
}

// Makes a one-day event out of a row without an end: datum_von 2021-01-15 and no datum_bis gives
// 2021-01-15 for both. It takes an UPDATE after the insert because an SQLite trigger cannot assign
// to NEW. It runs on insert only, so moving datum_von later leaves datum_bis alone; with both
// dates NULL the end stays NULL.
QString InitKovraDatabase::veranstaltungen_insert(bool execute)
{
    return create_object("veranstaltungen_insert", R"(
CREATE TRIGGER veranstaltungen_insert AFTER INSERT ON veranstaltungen
FOR EACH ROW WHEN NEW.datum_bis IS NULL
BEGIN
    UPDATE veranstaltungen SET datum_bis = NEW.datum_von WHERE id = NEW.id;
END
)", execute);
}

// Deleting an event removes its races, and through them the starters and start positions. The
// defaults 8 and 0 point at rows which wettkampfmodus and wertungsmodus insert, and RESTRICT keeps
// a mode from being deleted while a race uses it. NULLs count as distinct in the UNIQUE key, so
// two races of equal name with a NULL code do not collide.
QString InitKovraDatabase::wettkaempfe(bool execute)
{
    return create_object("wettkaempfe", R"(
CREATE TABLE wettkaempfe (
    id INTEGER PRIMARY KEY,
    veranstaltungs_id INTEGER UNSIGNED NOT NULL REFERENCES veranstaltungen(id) ON DELETE CASCADE,
    disziplin varchar(16) NULL COLLATE NOCASE,
    name varchar(100) NOT NULL COLLATE NOCASE,
    code varchar(16) NULL COLLATE NOCASE,
    laeufe smallint UNSIGNED NOT NULL DEFAULT '1',
    datum date NULL,
    startzeit time NULL,
    modus INTEGER NOT NULL DEFAULT 8 REFERENCES wettkampfmodus(id) ON DELETE RESTRICT,
    modus_auslosung INTEGER NULL,
    modus_wertung INTEGER NOT NULL DEFAULT 0 REFERENCES wertungsmodus(id) ON DELETE RESTRICT,
    startwerk_de_vnr INTEGER UNSIGNED NULL,
    f_wert INTEGER NULL,
    min_zuschlag INTEGER NULL,
    max_punkte INTEGER NULL,
    schiedsrichter varchar(64) NULL,
    rennleiter varchar(64) NULL,
    trainer varchar(64) NULL,
    strecke varchar(64) NULL, -- JSON
    streckendaten TEXT NULL, -- JSON
    meteo TEXT NULL, -- JSON
    kurssetzer TEXT NULL, -- JSON
    tore TEXT NULL, -- JSON
    startzeit2 time NULL,
    startzeit3 time NULL, zeitnehmer varchar(64) NULL, livetiming_id INTEGER NULL, penalty INTEGER NULL, punkteliste varchar(64) NULL, modus_auslosung_2 INTEGER NULL, alle_startberechtigt_2 INTEGER NOT NULL DEFAULT 0,
    UNIQUE(veranstaltungs_id, name, disziplin, code)
)
)", execute);
}

QString InitKovraDatabase::wettkaempfe_idx_veranstaltungs_id(bool execute)
{
    return create_object("wettkaempfe_idx_veranstaltungs_id", R"(
CREATE INDEX wettkaempfe_idx_veranstaltungs_id ON wettkaempfe (veranstaltungs_id)
)", execute);
}

// Within an event a code names one race even if name and disziplin differ. The index inherits
// NOCASE from the column, so 'a1' and 'A1' collide; races with a NULL or empty code are left out
// and may be many.
QString InitKovraDatabase::wettkaempfe_uidx_veranstaltungs_id_code(bool execute)
{
    return create_object("wettkaempfe_uidx_veranstaltungs_id_code", R"(
CREATE UNIQUE INDEX wettkaempfe_uidx_veranstaltungs_id_code ON wettkaempfe (veranstaltungs_id, code)
WHERE code IS NOT NULL AND code != ''
)", execute);
}

// The ids are written out, not assigned, because wettkaempfe stores them and uses 8 as its
// default; renumbering that row would leave the default pointing at nothing.
QString InitKovraDatabase::wettkampfmodus(bool execute)
{
    return create_object("wettkampfmodus", R"(
CREATE TABLE wettkampfmodus (
    id INTEGER PRIMARY KEY,
    wettkampfmodus varchar(100) NOT NULL COLLATE NOCASE UNIQUE,
    beschreibung varchar(255) NULL
)
)", execute, {R"(
INSERT INTO wettkampfmodus (id, wettkampfmodus, beschreibung) VALUES
(8, 'Vereinsrennen', 'Freie Wahl von Altersklassen und Startreihenfolge, keine Punkteberechnung'),
(2, 'DSV Punkterennen (Aktive)', 'Nach DSV Reglement, nur Teilnehmer mit DSV-ID in aktueller DSV-Punkteliste (ab U18)'),
(41, 'DSV Schülercup (Kat. 1)', 'Nach DSV Reglement, nur Teilnehmer mit DSV-ID in aktueller DSV-Schülerpunkteliste (U14/U16)'),
(42, 'DSV Schüler-Punkterennen Kat. 2', 'Nach DSV Reglement, nur Teilnehmer mit DSV-ID in aktueller DSV-Schülerpunkteliste (U14/U16)'),
(43, 'DSV Schüler-Punkterennen Kat. 3', 'Nach DSV Reglement, nur Teilnehmer mit DSV-ID in aktueller DSV-Schülerpunkteliste (U14/U16)'),
(53, 'DSV U12 Kids-Cross', 'Nach DSV Reglement, nur Teilnehmer mit DSV-ID (U12)'),
(101, 'Pistenbuch Rennserie', 'Code-Nummern aus Liste von Pistenbuch, keine DSV-Punkte'),
(6, 'Vielseitigkeit (Kinder, Pistenbuch Rennserie)', 'Code-Nummern aus Liste von Pistenbuch, keine DSV-Punkte')
)"});
}

// Row 0 must exist before a race can be stored with the default modus_wertung while foreign keys
// are enforced.
QString InitKovraDatabase::wertungsmodus(bool execute)
{
    return create_object("wertungsmodus", R"(
CREATE TABLE wertungsmodus (
    id INTEGER PRIMARY KEY,
    wertungsmodus varchar(100) NOT NULL COLLATE NOCASE UNIQUE,
    beschreibung varchar(255) NULL
)
)", execute, {R"(
INSERT INTO wertungsmodus (id, wertungsmodus, beschreibung) VALUES
(0, 'Addition (Standard)', 'Die Laufzeiten aller Läufe werden addiert. Alle Laufzeiten müssen gültig sein.'),
(-1, 'Nur bester Lauf', 'Nur die niedrigste Lauzeit wird gewertet. Nur eine Laufzeit muss gültig sein.'),
(-2, 'Addition mit Penalty', 'Die Laufzeiten aller Läufe werden addiert. Ausgeschiedene und langsame Läufer erhalten die Laufbestzeit plus Penalty')
)"});
}
