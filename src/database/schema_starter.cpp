// Competitors, starters with their age-group triggers, and start positions.

#include "database/initdb.h"

// A competitor belongs to one event, so the same person in two events has two rows; the UNIQUE key
// over name, year and club works within one event and ignores letter case. complete_name is
// computed, 'Muster' and 'Anna' giving 'Muster, Anna', and cannot be written directly.
// id_meldesystem is unique over all events, though any number of rows may leave it NULL.
QString InitKovraDatabase::wettkaempfer(bool execute)
{
    return create_object("wettkaempfer", R"(
CREATE TABLE wettkaempfer (
    id INTEGER PRIMARY KEY,
    veranstaltungs_id INTEGER UNSIGNED NOT NULL REFERENCES veranstaltungen(id) ON DELETE CASCADE,
    name varchar(50) NOT NULL COLLATE NOCASE,
    vorname varchar(50) NOT NULL COLLATE NOCASE,
    geschlecht char(1) NOT NULL COLLATE NOCASE,
    jahrgang smallint UNSIGNED NOT NULL,
    verein varchar(50) NOT NULL COLLATE NOCASE,
    verband varchar(10) NULL COLLATE NOCASE,
    disziplinen_meldesystem varchar(100) NULL COLLATE NOCASE,
    handy varchar(100) NULL COLLATE NOCASE,
    email varchar(100) NULL COLLATE NOCASE,
    id_meldesystem INTEGER UNSIGNED NULL UNIQUE,
    code varchar(10) NULL COLLATE NOCASE,
    startpass_nr varchar(32) NULL COLLATE NOCASE,
    complete_name varchar(100) GENERATED ALWAYS AS (name || ', ' || vorname) STORED,
    UNIQUE(veranstaltungs_id, name, vorname, jahrgang, verein)
)
)", execute);
}

QString InitKovraDatabase::wettkaempfer_idx_veranstaltungs_id(bool execute)
{
    return create_object("wettkaempfer_idx_veranstaltungs_id", R"(
CREATE INDEX wettkaempfer_idx_veranstaltungs_id ON wettkaempfer (veranstaltungs_id)
)", execute);
}

// Two classes are kept side by side: berechnete_altersklassen_id is filled by the triggers below,
// wettkampf_altersklassen_id is the one written through the views. Deleting a class empties the
// reference but keeps the starter. No key covers startnummer, so a bib may repeat within a race;
// the smallint column turns '12' into 12 but keeps a text such as 'A5', which the sort in
// v_startliste allows for.
QString InitKovraDatabase::starter(bool execute)
{
    return create_object("starter", R"(
CREATE TABLE starter (
    id INTEGER PRIMARY KEY,
    wettkampf_id INTEGER NOT NULL REFERENCES wettkaempfe(id) ON DELETE CASCADE,
    wettkaempfer_id INTEGER NOT NULL REFERENCES wettkaempfer(id) ON DELETE CASCADE,
    berechnete_altersklassen_id INTEGER NULL REFERENCES wettkampf_altersklassen(id) ON DELETE SET NULL,
    wettkampf_altersklassen_id INTEGER NULL REFERENCES wettkampf_altersklassen(id) ON DELETE SET NULL,
    startnummer smallint NULL,
    punkte DECIMAL(5, 2) NULL,
    UNIQUE(wettkampf_id, wettkaempfer_id)
)
)", execute);
}

// The age is the reference year of the season minus the year of birth; an event whose month and
// day lie before the season start belongs to the season that began the year before.
QString InitKovraDatabase::starter_berechne_ak(bool execute)
{
    // With a season start of 07-01, an event on 2021-01-15 compares '0115' with '0701' and counts
    // for 2020, so birth year 2008 gives age 12; an event on 2020-12-05 gives 12 as well. Where
    // classes overlap, the lowest alter_von wins, then the lowest alter_bis. If no class fits or
    // datum_von is NULL, the subquery yields NULL and the class stays empty.
    return create_object("starter_berechne_ak", R"(
CREATE TRIGGER starter_berechne_ak AFTER INSERT ON starter
FOR EACH ROW
BEGIN
    UPDATE starter SET berechnete_altersklassen_id = (
        SELECT wak.id
        FROM wettkampf_altersklassen wak
        JOIN wettkaempfer w ON w.id = NEW.wettkaempfer_id
        JOIN wettkaempfe wk ON wk.id = NEW.wettkampf_id
        JOIN veranstaltungen v ON v.id = wk.veranstaltungs_id
        WHERE wak.wettkampf_id = NEW.wettkampf_id
            AND wak.geschlecht = w.geschlecht
            AND (CAST(strftime('%Y', v.datum_von) AS INTEGER)
                + CASE WHEN strftime('%m%d', v.datum_von) >= strftime('%m%d', v.startdatum_wettkampfjahr) THEN 0 ELSE -1 END
                - w.jahrgang) BETWEEN wak.alter_von AND wak.alter_bis
        ORDER BY wak.alter_von, wak.alter_bis
        LIMIT 1)
    WHERE id = NEW.id;
END
)", execute);
}

// Recomputes the class in each race the competitor starts in, since the subquery reads
// starter.wettkampf_id of the row being updated. The age expression repeats the one in
// starter_berechne_ak; the two must change together, or a class would depend on whether the
// starter or the birth year was entered last.
QString InitKovraDatabase::starter_berechne_ak2(bool execute)
{
    return create_object("starter_berechne_ak2", R"(
CREATE TRIGGER starter_berechne_ak2 AFTER UPDATE OF jahrgang, geschlecht ON wettkaempfer
FOR EACH ROW
BEGIN
    UPDATE starter SET berechnete_altersklassen_id = (
        SELECT wak.id
        FROM wettkampf_altersklassen wak
        JOIN wettkaempfe wk ON wk.id = starter.wettkampf_id
        JOIN veranstaltungen v ON v.id = wk.veranstaltungs_id
        WHERE wak.wettkampf_id = starter.wettkampf_id
            AND wak.geschlecht = NEW.geschlecht
            AND (CAST(strftime('%Y', v.datum_von) AS INTEGER)
                + CASE WHEN strftime('%m%d', v.datum_von) >= strftime('%m%d', v.startdatum_wettkampfjahr) THEN 0 ELSE -1 END
                - NEW.jahrgang) BETWEEN wak.alter_von AND wak.alter_bis
        ORDER BY wak.alter_von, wak.alter_bis
        LIMIT 1)
    WHERE wettkaempfer_id = NEW.id;
END
)", execute);
}

QString InitKovraDatabase::starter_idx_wettkampf_id(bool execute)
{
    return create_object("starter_idx_wettkampf_id", R"(
CREATE INDEX starter_idx_wettkampf_id ON starter (wettkampf_id)
)", execute);
}

// The table's UNIQUE key leads with the race, so starter_berechne_ak2 and the cascade from
// wettkaempfer need this index to find a competitor's rows without a scan.
QString InitKovraDatabase::starter_idx_wettkaempfer_id(bool execute)
{
    return create_object("starter_idx_wettkaempfer_id", R"(
CREATE INDEX starter_idx_wettkaempfer_id ON starter (wettkaempfer_id)
)", execute);
}

// SQLite does not index referencing columns by itself; without this, deleting a class would scan
// the starters to apply ON DELETE SET NULL.
QString InitKovraDatabase::starter_idx_wettkampf_altersklassen_id(bool execute)
{
    return create_object("starter_idx_wettkampf_altersklassen_id", R"(
CREATE INDEX starter_idx_wettkampf_altersklassen_id ON starter (wettkampf_altersklassen_id)
)", execute);
}

QString InitKovraDatabase::starter_idx_berechnete_altersklassen_id(bool execute)
{
    return create_object("starter_idx_berechnete_altersklassen_id", R"(
CREATE INDEX starter_idx_berechnete_altersklassen_id ON starter (berechnete_altersklassen_id)
)", execute);
}

QString InitKovraDatabase::starter_idx_startnummer(bool execute)
{
    return create_object("starter_idx_startnummer", R"(
CREATE INDEX starter_idx_startnummer ON starter (startnummer)
)", execute);
}

// A race's starters of a few bibs, as the device's lists and every finish name them.
QString InitKovraDatabase::starter_idx_wettkampf_id_startnummer(bool execute)
{
    return create_object("starter_idx_wettkampf_id_startnummer", R"(
CREATE INDEX starter_idx_wettkampf_id_startnummer ON starter (wettkampf_id, startnummer)
)", execute);
}

// v_startliste_sp_update relies on the UNIQUE key to replace a position, and v_startliste relies
// on it to show a starter once. Two starters may share a startposition, as no key forbids it.
QString InitKovraDatabase::startreihenfolge(bool execute)
{
    return create_object("startreihenfolge", R"(
CREATE TABLE startreihenfolge (
    starter_id INTEGER NOT NULL REFERENCES starter(id) ON DELETE CASCADE,
    lauf smallint UNSIGNED,
    startposition smallint UNSIGNED,
    UNIQUE(starter_id, lauf)
)
)", execute);
}

QString InitKovraDatabase::startreihenfolge_idx_starter_id(bool execute)
{
    return create_object("startreihenfolge_idx_starter_id", R"(
CREATE INDEX startreihenfolge_idx_starter_id ON startreihenfolge (starter_id)
)", execute);
}
