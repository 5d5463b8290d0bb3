// The editing views and the INSTEAD OF UPDATE triggers through which the table models write.

#include "database/initdb.h"

QString InitKovraDatabase::v_starter_for_zeiten(bool execute)
{
    return create_object("v_starter_for_zeiten", R"(
CREATE VIEW v_starter_for_zeiten (id, startnummer, for_delegate) AS
SELECT s.id, s.startnummer, wk.disziplin || ' - ' || wk.name || ' - ' || s.startnummer || ' - ' || w.complete_name
FROM starter s
JOIN wettkaempfe wk ON wk.id = s.wettkampf_id
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
ORDER BY s.wettkampf_id, s.startnummer
)", execute);
}

QString InitKovraDatabase::v_starter(bool execute)
{
    return create_object("v_starter", R"(
CREATE VIEW v_starter (id, wettkampf_id, wettkaempfer_id, wettkampf_altersklassen_id, name,
    wettkampf_altersklasse, berechnete_altersklasse, berechnete_altersklassen_id, startnummer, geschlecht, verband, punkte) AS
SELECT s.id, s.wettkampf_id, s.wettkaempfer_id, s.wettkampf_altersklassen_id, w.complete_name,
    wak.altersklasse_kurz, wak2.altersklasse_kurz, s.berechnete_altersklassen_id, s.startnummer, w.geschlecht, w.verband, s.punkte
FROM starter s
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
LEFT JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id
LEFT JOIN wettkampf_altersklassen wak2 ON wak2.id = s.berechnete_altersklassen_id
ORDER BY w.geschlecht DESC, wak.id, wak2.id, w.jahrgang DESC
)", execute);
}

QString InitKovraDatabase::v_startliste(bool execute)
{
    return create_object("v_startliste", R"(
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
ORDER BY CASE WHEN substr(s.startnummer, 1, 1) GLOB '[A-Za-z]' THEN 0 ELSE 1 END, startposition_1, s.startnummer
)", execute);
}

// Grouped by the race as well, which changes no group (a starter has one race): a reader's race
// filter then reaches the starters before the grouping instead of filtering every race's groups.
QString InitKovraDatabase::v_ergebnisliste(bool execute)
{
    return create_object("v_ergebnisliste", R"(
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
    zg3.sort_order ASC NULLS LAST, zg4.sort_order ASC NULLS LAST, zeit_1 + zeit_2 + zeit_3 + zeit_4
)", execute);
}

QString InitKovraDatabase::v_starter_ak_update(bool execute)
{
    return create_object("v_starter_ak_update", R"(
CREATE TRIGGER v_starter_ak_update INSTEAD OF UPDATE OF wettkampf_altersklassen_id ON v_starter
FOR EACH ROW
BEGIN
    UPDATE starter SET wettkampf_altersklassen_id = NEW.wettkampf_altersklassen_id WHERE id = NEW.id;
END
)", execute);
}

// Only an active class of the starter's race and sex is taken; any other text changes nothing.
QString InitKovraDatabase::v_starter_ak_update_2(bool execute)
{
    return create_object("v_starter_ak_update_2", R"(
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
END
)", execute);
}

QString InitKovraDatabase::v_starter_sn_update(bool execute)
{
    return create_object("v_starter_sn_update", R"(
CREATE TRIGGER v_starter_sn_update INSTEAD OF UPDATE OF startnummer ON v_starter
FOR EACH ROW
BEGIN
    UPDATE starter SET startnummer = NEW.startnummer WHERE id = NEW.id;
END
)", execute);
}

QString InitKovraDatabase::v_startliste_ak_update(bool execute)
{
    return create_object("v_startliste_ak_update", R"(
CREATE TRIGGER v_startliste_ak_update INSTEAD OF UPDATE OF wettkampf_altersklassen_id ON v_startliste
FOR EACH ROW
BEGIN
    UPDATE starter SET wettkampf_altersklassen_id = NEW.wettkampf_altersklassen_id WHERE id = NEW.starter_id;
END
)", execute);
}

QString InitKovraDatabase::v_startliste_sn_update(bool execute)
{
    return create_object("v_startliste_sn_update", R"(
CREATE TRIGGER v_startliste_sn_update INSTEAD OF UPDATE OF startnummer ON v_startliste
FOR EACH ROW
BEGIN
    UPDATE starter SET startnummer = NEW.startnummer WHERE id = NEW.starter_id;
END
)", execute);
}

QString InitKovraDatabase::v_startliste_sp1_update(bool execute)
{
    return create_object("v_startliste_sp1_update", R"(
CREATE TRIGGER v_startliste_sp1_update INSTEAD OF UPDATE OF startposition_1 ON v_startliste
FOR EACH ROW
BEGIN
    INSERT OR REPLACE INTO startreihenfolge (starter_id, lauf, startposition) VALUES (NEW.starter_id, 1, NEW.startposition_1);
END
)", execute);
}

QString InitKovraDatabase::v_startliste_sp2_update(bool execute)
{
    return create_object("v_startliste_sp2_update", R"(
CREATE TRIGGER v_startliste_sp2_update INSTEAD OF UPDATE OF startposition_2 ON v_startliste
FOR EACH ROW
BEGIN
    INSERT OR REPLACE INTO startreihenfolge (starter_id, lauf, startposition) VALUES (NEW.starter_id, 2, NEW.startposition_2);
END
)", execute);
}

QString InitKovraDatabase::v_startliste_sp3_update(bool execute)
{
    return create_object("v_startliste_sp3_update", R"(
CREATE TRIGGER v_startliste_sp3_update INSTEAD OF UPDATE OF startposition_3 ON v_startliste
FOR EACH ROW
BEGIN
    INSERT OR REPLACE INTO startreihenfolge (starter_id, lauf, startposition) VALUES (NEW.starter_id, 3, NEW.startposition_3);
END
)", execute);
}

QString InitKovraDatabase::v_startliste_sp4_update(bool execute)
{
    return create_object("v_startliste_sp4_update", R"(
CREATE TRIGGER v_startliste_sp4_update INSTEAD OF UPDATE OF startposition_4 ON v_startliste
FOR EACH ROW
BEGIN
    INSERT OR REPLACE INTO startreihenfolge (starter_id, lauf, startposition) VALUES (NEW.starter_id, 4, NEW.startposition_4);
END
)", execute);
}

QString InitKovraDatabase::v_ergebnisliste_z1g_update(bool execute)
{
    return create_object("v_ergebnisliste_z1g_update", R"(
CREATE TRIGGER v_ergebnisliste_z1g_update INSTEAD OF UPDATE OF zeit_1_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_1_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 1 AND zeit = NEW.zeit_1;
END
)", execute);
}

QString InitKovraDatabase::v_ergebnisliste_z2g_update(bool execute)
{
    return create_object("v_ergebnisliste_z2g_update", R"(
CREATE TRIGGER v_ergebnisliste_z2g_update INSTEAD OF UPDATE OF zeit_2_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_2_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 2 AND zeit = NEW.zeit_2;
END
)", execute);
}

QString InitKovraDatabase::v_ergebnisliste_z3g_update(bool execute)
{
    return create_object("v_ergebnisliste_z3g_update", R"(
CREATE TRIGGER v_ergebnisliste_z3g_update INSTEAD OF UPDATE OF zeit_3_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_3_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 3 AND zeit = NEW.zeit_3;
END
)", execute);
}

QString InitKovraDatabase::v_ergebnisliste_z4g_update(bool execute)
{
    return create_object("v_ergebnisliste_z4g_update", R"(
CREATE TRIGGER v_ergebnisliste_z4g_update INSTEAD OF UPDATE OF zeit_4_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_4_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 4 AND zeit = NEW.zeit_4;
END
)", execute);
}

QString InitKovraDatabase::v_ergebnisliste_k1_update(bool execute)
{
    return create_object("v_ergebnisliste_k1_update", R"(
CREATE TRIGGER v_ergebnisliste_k1_update INSTEAD OF UPDATE OF kommentar_1 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_1 WHERE starter_id = NEW.starter_id AND lauf_nr = 1 AND zeit = NEW.zeit_1;
END
)", execute);
}

QString InitKovraDatabase::v_ergebnisliste_k2_update(bool execute)
{
    return create_object("v_ergebnisliste_k2_update", R"(
CREATE TRIGGER v_ergebnisliste_k2_update INSTEAD OF UPDATE OF kommentar_2 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_2 WHERE starter_id = NEW.starter_id AND lauf_nr = 2 AND zeit = NEW.zeit_2;
END
)", execute);
}

QString InitKovraDatabase::v_ergebnisliste_k3_update(bool execute)
{
    return create_object("v_ergebnisliste_k3_update", R"(
CREATE TRIGGER v_ergebnisliste_k3_update INSTEAD OF UPDATE OF kommentar_3 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_3 WHERE starter_id = NEW.starter_id AND lauf_nr = 3 AND zeit = NEW.zeit_3;
END
)", execute);
}

QString InitKovraDatabase::v_ergebnisliste_k4_update(bool execute)
{
    return create_object("v_ergebnisliste_k4_update", R"(
CREATE TRIGGER v_ergebnisliste_k4_update INSTEAD OF UPDATE OF kommentar_4 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_4 WHERE starter_id = NEW.starter_id AND lauf_nr = 4 AND zeit = NEW.zeit_4;
END
)", execute);
}
