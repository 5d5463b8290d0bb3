// Timing tables, run status codes, device stations and the schema version.

#include "database/initdb.h"

QString InitKovraDatabase::schema_version(bool execute)
{
    const QString text = create_object("schema_version", R"(
CREATE TABLE schema_version (
    version varchar(32) NOT NULL PRIMARY KEY
)
)", execute);
    // The row can go in only after its table exists, and it is written only with execute set; the
    // insert is not part of the text handed to create_object.
    if (execute)
        run(QStringLiteral("INSERT INTO schema_version (version) VALUES (:version)"),
            {{QStringLiteral("version"), CURRENT_SCHEMA_VERSION}});
    return text;
}

// The codes are spelled out elsewhere too: v_ergebnisliste fills in 'NaS' and sorts by sort_order,
// and zeiten_remove_duplicate_nas tests for 'NaS'. Renaming a code means changing those as well.
QString InitKovraDatabase::zeiten_gueltigkeit(bool execute)
{
    return create_object("zeiten_gueltigkeit", R"(
CREATE TABLE zeiten_gueltigkeit (
    gueltig varchar(3) NOT NULL PRIMARY KEY,
    sort_order INTEGER NOT NULL,
    description varchar(255) NULL,
    UNIQUE(sort_order)
)
)", execute, {R"(
INSERT INTO zeiten_gueltigkeit (gueltig, sort_order, description) VALUES
('OK', 1, 'OK - Start- und Zielauslösung erfasst, Zeit ist gültig'),
('NiZ', 2, 'Nicht im Ziel - Startauslösung erfasst, keine Zielauslösung erfasst'),
('DQ', 3, 'Disqualifiziert - Start- und Zielauslösung erfasst, Laufzeit wird aber nicht gewertet'),
('AdS', 4, 'Auf der Strecke - Startauslösung erfasst, Zielauslösung noch nicht'),
('NaS', 5, 'Nicht am Start - weder Start- noch Zielauslösung erfasst')
)"});
}

// Hand-timed stations carry the negated id of their counterpart: 1 and -1 for the start, 128 and
// -128 for the finish. The log tables store station codes without a foreign key, so a logged code
// may have no row here.
QString InitKovraDatabase::quistor_stationen(bool execute)
{
    return create_object("quistor_stationen", R"(
CREATE TABLE quistor_stationen (
    id INTEGER PRIMARY KEY,
    name varchar(32),
    UNIQUE(name)
)
)", execute, {R"(
INSERT INTO quistor_stationen (id, name) VALUES
(0, 'Master'),
(1, 'Start'),
(128, 'Ziel'),
(-128, 'Handzeit Ziel'),
(-1, 'Handzeit Start'),
(2, 'Zwischenzeit A'),
(4, 'Zwischenzeit B'),
(8, 'Zwischenzeit C'),
(16, 'Zwischenzeit D'),
(32, 'Zwischenzeit E'),
(64, 'Zwischenzeit F')
)"});
}

// zeit follows the stamps by itself and cannot be set: a start of 1000000 and a finish of 1451299
// differ by 451299, and the integer division gives 4512. It is NULL while either stamp is missing.
// The split times work alike but are computed on reading. Deleting a starter keeps the time with
// starter_id NULL; wettkampf_id is a column of its own, so the row still tells its race.
QString InitKovraDatabase::zeiten(bool execute)
{
    // The UNIQUE key stops one start of a timing index from being stored twice in a heat. NULLs
    // count as distinct, so rows with no zeitstempel_start do not collide.
    return create_object("zeiten", R"(
CREATE TABLE zeiten (
    id INTEGER PRIMARY KEY,
    starter_id INTEGER NULL REFERENCES starter(id) ON DELETE SET NULL,
    wettkampf_id INTEGER NULL,
    lauf_nr smallint NULL,
    zeitstempel_start INTEGER NULL,
    zeitstempel_ziel INTEGER NULL,
    zeit INTEGER NULL GENERATED ALWAYS AS ((zeitstempel_ziel - zeitstempel_start) / 100) STORED,
    gueltig varchar(3) NULL REFERENCES zeiten_gueltigkeit (gueltig) ON DELETE RESTRICT,
    geraete_index INTEGER NULL,
    geraete_name varchar(5) NULL COLLATE NOCASE,
    geraete_datum_start datetime NULL,
    geraete_datum_ziel datetime NULL,
    created datetime NOT NULL DEFAULT(STRFTIME('%Y-%m-%d %H:%M:%f', 'NOW', 'localtime')), kommentar varchar(255) NULL, zeitstempel_zz1 INTEGER NULL, zeitstempel_zz2 INTEGER NULL, zeitstempel_zz3 INTEGER NULL, zwischenzeit1 INTEGER NULL GENERATED ALWAYS AS ((zeitstempel_zz1 - zeitstempel_start) / 100) VIRTUAL, zwischenzeit2 INTEGER NULL GENERATED ALWAYS AS ((zeitstempel_zz2 - zeitstempel_start) / 100) VIRTUAL, zwischenzeit3 INTEGER NULL GENERATED ALWAYS AS ((zeitstempel_zz3 - zeitstempel_start) / 100) VIRTUAL,
    UNIQUE (wettkampf_id, lauf_nr, geraete_index, zeitstempel_start)
)
)", execute);
}

// Serves the joins of v_ergebnisliste, which look up times by starter, and the SET NULL when a
// starter is deleted.
QString InitKovraDatabase::zeiten_idx_starter_id(bool execute)
{
    return create_object("zeiten_idx_starter_id", R"(
CREATE INDEX zeiten_idx_starter_id ON zeiten (starter_id)
)", execute);
}

// A heat's times of one bib: the earlier runs of a runner who just finished, a bib queued twice.
QString InitKovraDatabase::zeiten_idx_wettkampf_id_lauf_nr_geraete_name(bool execute)
{
    return create_object("zeiten_idx_wettkampf_id_lauf_nr_geraete_name", R"(
CREATE INDEX zeiten_idx_wettkampf_id_lauf_nr_geraete_name ON zeiten (wettkampf_id, lauf_nr, geraete_name)
)", execute);
}

// A heat's times of one state: who is not at start, asked at every poll of the timing page.
QString InitKovraDatabase::zeiten_idx_wettkampf_id_lauf_nr_gueltig(bool execute)
{
    return create_object("zeiten_idx_wettkampf_id_lauf_nr_gueltig", R"(
CREATE INDEX zeiten_idx_wettkampf_id_lauf_nr_gueltig ON zeiten (wettkampf_id, lauf_nr, gueltig)
)", execute);
}

// An attempt by its timing index and start: the merge asks whether any row of any race owns a
// start of the device's log.
QString InitKovraDatabase::zeiten_idx_geraete_index_zeitstempel_start(bool execute)
{
    // The UNIQUE key of zeiten leads with the race and cannot serve a search over all races.
    return create_object("zeiten_idx_geraete_index_zeitstempel_start", R"(
CREATE INDEX zeiten_idx_geraete_index_zeitstempel_start ON zeiten (geraete_index, zeitstempel_start)
)", execute);
}

// A hand-made "not at start" mark (negative index) gives way to a real time of the same run.
QString InitKovraDatabase::zeiten_remove_duplicate_nas(bool execute)
{
    // If starter 7 has a 'NaS' mark with index -3 and an 'AdS' row is inserted for the same race
    // and run, the mark goes. A row with NULL gueltig does not fire the trigger, one with NULL
    // starter_id matches nothing, and 'NaS' rows with an index of 0 or more stay.
    return create_object("zeiten_remove_duplicate_nas", R"(
CREATE TRIGGER zeiten_remove_duplicate_nas AFTER INSERT ON zeiten
FOR EACH ROW WHEN NEW.gueltig != 'NaS'
BEGIN
    DELETE FROM zeiten
    WHERE wettkampf_id = NEW.wettkampf_id AND lauf_nr = NEW.lauf_nr AND starter_id = NEW.starter_id
        AND gueltig = 'NaS' AND geraete_index < 0;
END
)", execute);
}

// An impulse is identified by day, station and device stamp, so reading the same one again cannot
// add a second row, while an equal stamp on another day can be stored. These three columns are NOT
// NULL; a NULL would escape the UNIQUE key.
QString InitKovraDatabase::zeiten_log(bool execute)
{
    return create_object("zeiten_log", R"(
CREATE TABLE zeiten_log (
    id INTEGER PRIMARY KEY,
    geraete_zeitstempel INTEGER UNSIGNED NOT NULL,
    station INTEGER UNSIGNED NOT NULL, -- kein Fremdschlüssel mehr: das Log behält jeden Stationscode
    geraete_index INTEGER UNSIGNED NULL,
    name varchar(5) NULL COLLATE NOCASE,
    datum date NOT NULL,
    geraete_zeit datetime NULL,
    created datetime NOT NULL DEFAULT(STRFTIME('%Y-%m-%d %H:%M:%f', 'NOW', 'localtime')),
    UNIQUE (datum, station, geraete_zeitstempel)
)
)", execute);
}

// The day's impulses of one station and timing index: the merge fills a run's stamps from them.
QString InitKovraDatabase::zeiten_log_idx_datum_station_geraete_index(bool execute)
{
    return create_object("zeiten_log_idx_datum_station_geraete_index", R"(
CREATE INDEX zeiten_log_idx_datum_station_geraete_index ON zeiten_log (datum, station, geraete_index)
)", execute);
}

// Unlike zeiten_log this table has no UNIQUE key over the event data, so repeated events can all
// be kept.
QString InitKovraDatabase::ereignis_log(bool execute)
{
    return create_object("ereignis_log", R"(
CREATE TABLE ereignis_log (
    id INTEGER PRIMARY KEY,
    geraete_zeitstempel INTEGER UNSIGNED NOT NULL,
    station INTEGER UNSIGNED NOT NULL, -- kein Fremdschlüssel mehr: das Log behält jeden Stationscode
    geraete_index INTEGER UNSIGNED NULL,
    geraete_name varchar(5) NULL,
    geraete_zeit datetime NULL,
    created datetime NOT NULL DEFAULT(STRFTIME('%Y-%m-%d %H:%M:%f', 'NOW', 'localtime'))
)
)", execute);
}

// geraete_name has no NOCASE in ereignis_log, so a lookup through this index tells 'a1' from 'A1',
// unlike a comparison on zeiten_log.name.
QString InitKovraDatabase::ereignis_log_idx_geraete_index_geraete_name_station(bool execute)
{
    return create_object("ereignis_log_idx_geraete_index_geraete_name_station", R"(
CREATE INDEX ereignis_log_idx_geraete_index_geraete_name_station ON ereignis_log (geraete_index, geraete_name, station)
)", execute);
}
