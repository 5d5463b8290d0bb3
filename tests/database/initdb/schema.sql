-- table schema_version
CREATE TABLE schema_version (
    version varchar(32) NOT NULL PRIMARY KEY
);
-- index sqlite_autoindex_schema_version_1
-- table quistor_stationen
CREATE TABLE quistor_stationen (
    id INTEGER PRIMARY KEY,
    name varchar(32),
    UNIQUE(name)
);
-- index sqlite_autoindex_quistor_stationen_1
-- table altersklassen_vorlagen
CREATE TABLE altersklassen_vorlagen (
    id INTEGER PRIMARY KEY,
    name varchar(100) NOT NULL COLLATE NOCASE UNIQUE,
    beschreibung varchar(255) NULL
);
-- index sqlite_autoindex_altersklassen_vorlagen_1
-- table altersklassen_vorlagen_altersklassen
CREATE TABLE altersklassen_vorlagen_altersklassen (
    id INTEGER PRIMARY KEY,
    vorlagen_id INTEGER NOT NULL REFERENCES altersklassen_vorlagen(id) ON DELETE CASCADE,
    altersklasse varchar(100) NOT NULL COLLATE NOCASE,
    altersklasse_kurz varchar(30) NOT NULL COLLATE NOCASE,
    geschlecht char(1) NOT NULL COLLATE NOCASE,
    alter_von smallint NOT NULL,
    alter_bis smallint NOT NULL,
    startreihenfolge_a smallint NOT NULL,
    startreihenfolge_b smallint NULL,
    relative_staerke INTEGER NULL,
    UNIQUE(vorlagen_id, geschlecht, alter_von, alter_bis),
    UNIQUE(vorlagen_id, altersklasse),
    UNIQUE(vorlagen_id, altersklasse_kurz)
);
-- index sqlite_autoindex_altersklassen_vorlagen_altersklassen_1
-- index sqlite_autoindex_altersklassen_vorlagen_altersklassen_2
-- index sqlite_autoindex_altersklassen_vorlagen_altersklassen_3
-- table starter
CREATE TABLE starter (
    id INTEGER PRIMARY KEY,
    wettkampf_id INTEGER NOT NULL REFERENCES wettkaempfe(id) ON DELETE CASCADE,
    wettkaempfer_id INTEGER NOT NULL REFERENCES wettkaempfer(id) ON DELETE CASCADE,
    berechnete_altersklassen_id INTEGER NULL REFERENCES wettkampf_altersklassen(id) ON DELETE SET NULL,
    wettkampf_altersklassen_id INTEGER NULL REFERENCES wettkampf_altersklassen(id) ON DELETE SET NULL,
    startnummer smallint NULL,
    punkte DECIMAL(5, 2) NULL,
    UNIQUE(wettkampf_id, wettkaempfer_id)
);
-- index sqlite_autoindex_starter_1
-- table startreihenfolge
CREATE TABLE startreihenfolge (
    starter_id INTEGER NOT NULL REFERENCES starter(id) ON DELETE CASCADE,
    lauf smallint UNSIGNED,
    startposition smallint UNSIGNED,
    UNIQUE(starter_id, lauf)
);
-- index sqlite_autoindex_startreihenfolge_1
-- table zeiten_log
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
);
-- index sqlite_autoindex_zeiten_log_1
-- table ereignis_log
CREATE TABLE ereignis_log (
    id INTEGER PRIMARY KEY,
    geraete_zeitstempel INTEGER UNSIGNED NOT NULL,
    station INTEGER UNSIGNED NOT NULL, -- kein Fremdschlüssel mehr: das Log behält jeden Stationscode
    geraete_index INTEGER UNSIGNED NULL,
    geraete_name varchar(5) NULL,
    geraete_zeit datetime NULL,
    created datetime NOT NULL DEFAULT(STRFTIME('%Y-%m-%d %H:%M:%f', 'NOW', 'localtime'))
);
-- table dsv_punktelisten
CREATE TABLE dsv_punktelisten (
    id INTEGER PRIMARY KEY,
    kategorie varchar(32) NOT NULL,
    dateiname varchar(32) NOT NULL COLLATE NOCASE UNIQUE,
    kalenderwoche varchar(32) NOT NULL
);
-- index sqlite_autoindex_dsv_punktelisten_1
-- table dsv_punkte
CREATE TABLE dsv_punkte (
    list_id INTEGER NOT NULL REFERENCES dsv_punktelisten(id) ON DELETE CASCADE ON UPDATE CASCADE,
    dsv_id INTEGER NOT NULL,
    name varchar(32) NOT NULL,
    vorname varchar(32) NOT NULL,
    jahrgang INTEGER NOT NULL,
    verein varchar(32) NOT NULL,
    verband varchar(16) NOT NULL,
    punkte DECIMAL(6, 2) NULL, -- NULL bei Kindern, sie haben keine Punkte
    geschlecht varchar(1) NOT NULL,
    PRIMARY KEY (list_id, dsv_id)
);
-- index sqlite_autoindex_dsv_punkte_1
-- table veranstaltungen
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
, urkunden_daten TEXT NULL, startdatum_wettkampfjahr date NOT NULL DEFAULT '2020-07-01');
-- index sqlite_autoindex_veranstaltungen_1
-- index sqlite_autoindex_veranstaltungen_2
-- index sqlite_autoindex_veranstaltungen_3
-- index sqlite_autoindex_veranstaltungen_4
-- table wettkampfmodus
CREATE TABLE wettkampfmodus (
    id INTEGER PRIMARY KEY,
    wettkampfmodus varchar(100) NOT NULL COLLATE NOCASE UNIQUE,
    beschreibung varchar(255) NULL
);
-- index sqlite_autoindex_wettkampfmodus_1
-- table wertungsmodus
CREATE TABLE wertungsmodus (
    id INTEGER PRIMARY KEY,
    wertungsmodus varchar(100) NOT NULL COLLATE NOCASE UNIQUE,
    beschreibung varchar(255) NULL
);
-- index sqlite_autoindex_wertungsmodus_1
-- table wettkaempfe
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
);
-- index sqlite_autoindex_wettkaempfe_1
-- table wettkampf_altersklassen
CREATE TABLE wettkampf_altersklassen (
    id INTEGER PRIMARY KEY,
    wettkampf_id INTEGER UNSIGNED NOT NULL REFERENCES wettkaempfe(id) ON DELETE CASCADE,
    altersklasse varchar(100) NOT NULL COLLATE NOCASE,
    altersklasse_kurz varchar(30) NOT NULL COLLATE NOCASE,
    geschlecht char(1) NOT NULL COLLATE NOCASE,
    alter_von smallint NOT NULL,
    alter_bis smallint NOT NULL,
    startreihenfolge_a smallint NOT NULL,
    startreihenfolge_b smallint NULL,
    relative_staerke INTEGER NULL, -- findet beim Zusammenlegen von Klassen die nächsthöhere Klasse
    active INTEGER NOT NULL DEFAULT '0',
    UNIQUE(wettkampf_id, geschlecht, alter_von, alter_bis),
    UNIQUE(wettkampf_id, altersklasse),
    UNIQUE(wettkampf_id, altersklasse_kurz)
);
-- index sqlite_autoindex_wettkampf_altersklassen_1
-- index sqlite_autoindex_wettkampf_altersklassen_2
-- index sqlite_autoindex_wettkampf_altersklassen_3
-- table wettkaempfer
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
);
-- index sqlite_autoindex_wettkaempfer_1
-- index sqlite_autoindex_wettkaempfer_2
-- table zeiten_gueltigkeit
CREATE TABLE zeiten_gueltigkeit (
    gueltig varchar(3) NOT NULL PRIMARY KEY,
    sort_order INTEGER NOT NULL,
    description varchar(255) NULL,
    UNIQUE(sort_order)
);
-- index sqlite_autoindex_zeiten_gueltigkeit_1
-- index sqlite_autoindex_zeiten_gueltigkeit_2
-- table zeiten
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
);
-- index sqlite_autoindex_zeiten_1
-- view v_starter
CREATE VIEW v_starter (id, wettkampf_id, wettkaempfer_id, wettkampf_altersklassen_id, name,
    wettkampf_altersklasse, berechnete_altersklasse, berechnete_altersklassen_id, startnummer, geschlecht, verband, punkte) AS
SELECT s.id, s.wettkampf_id, s.wettkaempfer_id, s.wettkampf_altersklassen_id, w.complete_name,
    wak.altersklasse_kurz, wak2.altersklasse_kurz, s.berechnete_altersklassen_id, s.startnummer, w.geschlecht, w.verband, s.punkte
FROM starter s
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
LEFT JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id
LEFT JOIN wettkampf_altersklassen wak2 ON wak2.id = s.berechnete_altersklassen_id
ORDER BY w.geschlecht DESC, wak.id, wak2.id, w.jahrgang DESC;
-- view v_startliste
CREATE VIEW v_startliste (starter_id, wettkampf_id, startnummer, wettkampf_altersklasse, wettkampf_altersklassen_id,
    name, jahrgang, verein, verband, geschlecht, punkte, code, startposition_1, startposition_2, startposition_3, startposition_4) AS
SELECT s.id, s.wettkampf_id, s.startnummer, wak.altersklasse_kurz, wak.id,
    w.complete_name, w.jahrgang, w.verein, w.verband, w.geschlecht, s.punkte, w.code,
    CASE WHEN sr1.startposition IS NULL THEN 9999 + IFNULL(s.startnummer, 0) ELSE sr1.startposition END AS startposition_1,
    CASE WHEN sr2.startposition IS NULL THEN 9999 + IFNULL(s.startnummer, 0) ELSE sr2.startposition END AS startposition_2,
    CASE WHEN sr3.startposition IS NULL THEN 9999 + IFNULL(s.startnummer, 0) ELSE sr3.startposition END AS startposition_3,
    CASE WHEN sr4.startposition IS NULL THEN 9999 + IFNULL(s.startnummer, 0) ELSE sr4.startposition END AS startposition_4
FROM starter s
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
LEFT JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id
LEFT JOIN startreihenfolge sr1 ON sr1.starter_id = s.id AND sr1.lauf = 1
LEFT JOIN startreihenfolge sr2 ON sr2.starter_id = s.id AND sr2.lauf = 2
LEFT JOIN startreihenfolge sr3 ON sr3.starter_id = s.id AND sr3.lauf = 3
LEFT JOIN startreihenfolge sr4 ON sr4.starter_id = s.id AND sr4.lauf = 4
ORDER BY CASE WHEN substr(s.startnummer, 1, 1) GLOB '[A-Za-z]' THEN 0 ELSE 1 END, startposition_1, s.startnummer;
-- view v_ergebnisliste
CREATE VIEW v_ergebnisliste (starter_id, wettkampf_id, startnummer, wettkampf_altersklasse, wettkampf_altersklasse_kurz,
    altersklassen_id, geschlecht, name, jahrgang, verein, verband,
    zeit_1, zeit_1_gueltig, kommentar_1,
    zeit_2, zeit_2_gueltig, kommentar_2,
    zeit_3, zeit_3_gueltig, kommentar_3,
    zeit_4, zeit_4_gueltig, kommentar_4,
    zeit_1_zwischenzeit_1, zeit_1_zwischenzeit_2, zeit_1_zwischenzeit_3,
    zeit_2_zwischenzeit_1, zeit_2_zwischenzeit_2, zeit_2_zwischenzeit_3,
    zeit_3_zwischenzeit_1, zeit_3_zwischenzeit_2, zeit_3_zwischenzeit_3,
    zeit_4_zwischenzeit_1, zeit_4_zwischenzeit_2, zeit_4_zwischenzeit_3) AS
SELECT s.id, s.wettkampf_id, s.startnummer, wak.altersklasse, wak.altersklasse_kurz,
    wak.id, w.geschlecht, w.complete_name, w.jahrgang, w.verein, w.verband,
    COALESCE(z1.zeit, 0) AS zeit_1, COALESCE(z1.gueltig, 'NaS'), z1.kommentar,
    COALESCE(z2.zeit, 0) AS zeit_2, COALESCE(z2.gueltig, 'NaS'), z2.kommentar,
    COALESCE(z3.zeit, 0) AS zeit_3, COALESCE(z3.gueltig, 'NaS'), z3.kommentar,
    COALESCE(z4.zeit, 0) AS zeit_4, COALESCE(z4.gueltig, 'NaS'), z4.kommentar,
    z1.zwischenzeit1, z1.zwischenzeit2, z1.zwischenzeit3,
    z2.zwischenzeit1, z2.zwischenzeit2, z2.zwischenzeit3,
    z3.zwischenzeit1, z3.zwischenzeit2, z3.zwischenzeit3,
    z4.zwischenzeit1, z4.zwischenzeit2, z4.zwischenzeit3
FROM starter s
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
LEFT JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id
LEFT JOIN zeiten z1 ON z1.starter_id = s.id AND z1.lauf_nr = 1
LEFT JOIN zeiten_gueltigkeit zg1 ON zg1.gueltig = z1.gueltig
LEFT JOIN zeiten z2 ON z2.starter_id = s.id AND z2.lauf_nr = 2
LEFT JOIN zeiten_gueltigkeit zg2 ON zg2.gueltig = z2.gueltig
LEFT JOIN zeiten z3 ON z3.starter_id = s.id AND z3.lauf_nr = 3
LEFT JOIN zeiten_gueltigkeit zg3 ON zg3.gueltig = z3.gueltig
LEFT JOIN zeiten z4 ON z4.starter_id = s.id AND z4.lauf_nr = 4
LEFT JOIN zeiten_gueltigkeit zg4 ON zg4.gueltig = z4.gueltig
GROUP BY s.id, s.wettkampf_id, zeit_1, zeit_2, zeit_3, zeit_4
ORDER BY wak.startreihenfolge_a, zg1.sort_order ASC NULLS LAST, zg2.sort_order ASC NULLS LAST,
    zg3.sort_order ASC NULLS LAST, zg4.sort_order ASC NULLS LAST, zeit_1 + zeit_2 + zeit_3 + zeit_4;
-- view v_starter_for_zeiten
CREATE VIEW v_starter_for_zeiten (id, startnummer, for_delegate) AS
SELECT s.id, s.startnummer, wk.disziplin || ' - ' || wk.name || ' - ' || s.startnummer || ' - ' || w.complete_name
FROM starter s
JOIN wettkaempfe wk ON wk.id = s.wettkampf_id
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
ORDER BY s.wettkampf_id, s.startnummer;
-- trigger starter_berechne_ak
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
END;
-- trigger starter_berechne_ak2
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
END;
-- trigger veranstaltungen_insert
CREATE TRIGGER veranstaltungen_insert AFTER INSERT ON veranstaltungen
FOR EACH ROW WHEN NEW.datum_bis IS NULL
BEGIN
    UPDATE veranstaltungen SET datum_bis = NEW.datum_von WHERE id = NEW.id;
END;
-- trigger v_starter_ak_update
CREATE TRIGGER v_starter_ak_update INSTEAD OF UPDATE OF wettkampf_altersklassen_id ON v_starter
FOR EACH ROW
BEGIN
    UPDATE starter SET wettkampf_altersklassen_id = NEW.wettkampf_altersklassen_id WHERE id = NEW.id;
END;
-- trigger v_starter_ak_update_2
CREATE TRIGGER v_starter_ak_update_2 INSTEAD OF UPDATE OF wettkampf_altersklasse ON v_starter
FOR EACH ROW
BEGIN
    UPDATE starter SET wettkampf_altersklassen_id = (
        SELECT wak.id FROM wettkampf_altersklassen wak
        WHERE wak.wettkampf_id = NEW.wettkampf_id AND wak.altersklasse_kurz = NEW.wettkampf_altersklasse
            AND wak.geschlecht = NEW.geschlecht AND wak.active = 1)
    WHERE id = NEW.id AND EXISTS (
        SELECT 1 FROM wettkampf_altersklassen wak
        WHERE wak.wettkampf_id = NEW.wettkampf_id AND wak.altersklasse_kurz = NEW.wettkampf_altersklasse
            AND wak.geschlecht = NEW.geschlecht AND wak.active = 1);
END;
-- trigger v_starter_sn_update
CREATE TRIGGER v_starter_sn_update INSTEAD OF UPDATE OF startnummer ON v_starter
FOR EACH ROW
BEGIN
    UPDATE starter SET startnummer = NEW.startnummer WHERE id = NEW.id;
END;
-- trigger v_startliste_sp1_update
CREATE TRIGGER v_startliste_sp1_update INSTEAD OF UPDATE OF startposition_1 ON v_startliste
FOR EACH ROW
BEGIN
    INSERT OR REPLACE INTO startreihenfolge (starter_id, lauf, startposition) VALUES (NEW.starter_id, 1, NEW.startposition_1);
END;
-- trigger v_startliste_sp2_update
CREATE TRIGGER v_startliste_sp2_update INSTEAD OF UPDATE OF startposition_2 ON v_startliste
FOR EACH ROW
BEGIN
    INSERT OR REPLACE INTO startreihenfolge (starter_id, lauf, startposition) VALUES (NEW.starter_id, 2, NEW.startposition_2);
END;
-- trigger v_startliste_sp3_update
CREATE TRIGGER v_startliste_sp3_update INSTEAD OF UPDATE OF startposition_3 ON v_startliste
FOR EACH ROW
BEGIN
    INSERT OR REPLACE INTO startreihenfolge (starter_id, lauf, startposition) VALUES (NEW.starter_id, 3, NEW.startposition_3);
END;
-- trigger v_startliste_sp4_update
CREATE TRIGGER v_startliste_sp4_update INSTEAD OF UPDATE OF startposition_4 ON v_startliste
FOR EACH ROW
BEGIN
    INSERT OR REPLACE INTO startreihenfolge (starter_id, lauf, startposition) VALUES (NEW.starter_id, 4, NEW.startposition_4);
END;
-- trigger v_startliste_ak_update
CREATE TRIGGER v_startliste_ak_update INSTEAD OF UPDATE OF wettkampf_altersklassen_id ON v_startliste
FOR EACH ROW
BEGIN
    UPDATE starter SET wettkampf_altersklassen_id = NEW.wettkampf_altersklassen_id WHERE id = NEW.starter_id;
END;
-- trigger v_startliste_sn_update
CREATE TRIGGER v_startliste_sn_update INSTEAD OF UPDATE OF startnummer ON v_startliste
FOR EACH ROW
BEGIN
    UPDATE starter SET startnummer = NEW.startnummer WHERE id = NEW.starter_id;
END;
-- trigger v_ergebnisliste_z1g_update
CREATE TRIGGER v_ergebnisliste_z1g_update INSTEAD OF UPDATE OF zeit_1_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_1_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 1 AND zeit = NEW.zeit_1;
END;
-- trigger v_ergebnisliste_z2g_update
CREATE TRIGGER v_ergebnisliste_z2g_update INSTEAD OF UPDATE OF zeit_2_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_2_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 2 AND zeit = NEW.zeit_2;
END;
-- trigger v_ergebnisliste_z3g_update
CREATE TRIGGER v_ergebnisliste_z3g_update INSTEAD OF UPDATE OF zeit_3_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_3_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 3 AND zeit = NEW.zeit_3;
END;
-- trigger v_ergebnisliste_z4g_update
CREATE TRIGGER v_ergebnisliste_z4g_update INSTEAD OF UPDATE OF zeit_4_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_4_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 4 AND zeit = NEW.zeit_4;
END;
-- trigger v_ergebnisliste_k1_update
CREATE TRIGGER v_ergebnisliste_k1_update INSTEAD OF UPDATE OF kommentar_1 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_1 WHERE starter_id = NEW.starter_id AND lauf_nr = 1 AND zeit = NEW.zeit_1;
END;
-- trigger v_ergebnisliste_k2_update
CREATE TRIGGER v_ergebnisliste_k2_update INSTEAD OF UPDATE OF kommentar_2 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_2 WHERE starter_id = NEW.starter_id AND lauf_nr = 2 AND zeit = NEW.zeit_2;
END;
-- trigger v_ergebnisliste_k3_update
CREATE TRIGGER v_ergebnisliste_k3_update INSTEAD OF UPDATE OF kommentar_3 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_3 WHERE starter_id = NEW.starter_id AND lauf_nr = 3 AND zeit = NEW.zeit_3;
END;
-- trigger v_ergebnisliste_k4_update
CREATE TRIGGER v_ergebnisliste_k4_update INSTEAD OF UPDATE OF kommentar_4 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_4 WHERE starter_id = NEW.starter_id AND lauf_nr = 4 AND zeit = NEW.zeit_4;
END;
-- trigger zeiten_remove_duplicate_nas
CREATE TRIGGER zeiten_remove_duplicate_nas AFTER INSERT ON zeiten
FOR EACH ROW WHEN NEW.gueltig != 'NaS'
BEGIN
    DELETE FROM zeiten
    WHERE wettkampf_id = NEW.wettkampf_id AND lauf_nr = NEW.lauf_nr AND starter_id = NEW.starter_id
        AND gueltig = 'NaS' AND geraete_index < 0;
END;
-- index wettkaempfe_idx_veranstaltungs_id
CREATE INDEX wettkaempfe_idx_veranstaltungs_id ON wettkaempfe (veranstaltungs_id);
-- index wettkaempfe_uidx_veranstaltungs_id_code
CREATE UNIQUE INDEX wettkaempfe_uidx_veranstaltungs_id_code ON wettkaempfe (veranstaltungs_id, code)
WHERE code IS NOT NULL AND code != '';
-- index wettkampf_altersklassen_idx_wettkampf_id
CREATE INDEX wettkampf_altersklassen_idx_wettkampf_id ON wettkampf_altersklassen (wettkampf_id);
-- index altersklassen_vorlagen_altersklassen_idx_vorlagen_id
CREATE INDEX altersklassen_vorlagen_altersklassen_idx_vorlagen_id ON altersklassen_vorlagen_altersklassen (vorlagen_id);
-- index ereignis_log_idx_geraete_index_geraete_name_station
CREATE INDEX ereignis_log_idx_geraete_index_geraete_name_station ON ereignis_log (geraete_index, geraete_name, station);
-- index wettkaempfer_idx_veranstaltungs_id
CREATE INDEX wettkaempfer_idx_veranstaltungs_id ON wettkaempfer (veranstaltungs_id);
-- index starter_idx_berechnete_altersklassen_id
CREATE INDEX starter_idx_berechnete_altersklassen_id ON starter (berechnete_altersklassen_id);
-- index startreihenfolge_idx_starter_id
CREATE INDEX startreihenfolge_idx_starter_id ON startreihenfolge (starter_id);
-- index starter_idx_wettkampf_id
CREATE INDEX starter_idx_wettkampf_id ON starter (wettkampf_id);
-- index starter_idx_wettkaempfer_id
CREATE INDEX starter_idx_wettkaempfer_id ON starter (wettkaempfer_id);
-- index starter_idx_wettkampf_altersklassen_id
CREATE INDEX starter_idx_wettkampf_altersklassen_id ON starter (wettkampf_altersklassen_id);
-- index starter_idx_startnummer
CREATE INDEX starter_idx_startnummer ON starter (startnummer);
-- index starter_idx_wettkampf_id_startnummer
CREATE INDEX starter_idx_wettkampf_id_startnummer ON starter (wettkampf_id, startnummer);
-- index zeiten_idx_starter_id
CREATE INDEX zeiten_idx_starter_id ON zeiten (starter_id);
-- index zeiten_idx_wettkampf_id_lauf_nr_geraete_name
CREATE INDEX zeiten_idx_wettkampf_id_lauf_nr_geraete_name ON zeiten (wettkampf_id, lauf_nr, geraete_name);
-- index zeiten_idx_wettkampf_id_lauf_nr_gueltig
CREATE INDEX zeiten_idx_wettkampf_id_lauf_nr_gueltig ON zeiten (wettkampf_id, lauf_nr, gueltig);
-- index zeiten_idx_geraete_index_zeitstempel_start
CREATE INDEX zeiten_idx_geraete_index_zeitstempel_start ON zeiten (geraete_index, zeitstempel_start);
-- index zeiten_log_idx_datum_station_geraete_index
CREATE INDEX zeiten_log_idx_datum_station_geraete_index ON zeiten_log (datum, station, geraete_index);
-- index dsv_punkte_idx_list_id
CREATE INDEX dsv_punkte_idx_list_id ON dsv_punkte (list_id);
-- index dsv_punkte_idx_dsv_id
CREATE INDEX dsv_punkte_idx_dsv_id ON dsv_punkte (dsv_id, punkte);
