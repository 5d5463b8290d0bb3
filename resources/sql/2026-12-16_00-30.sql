-- Schema version 2026-12-16_00-30: v_ergebnisliste groups by the race as well, so that a reader's race filter
-- reaches the starters before the grouping; its rows stay the same. Dropping the view drops its
-- update triggers, which are made again as they were.
DROP VIEW v_ergebnisliste;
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
CREATE TRIGGER v_ergebnisliste_z1g_update INSTEAD OF UPDATE OF zeit_1_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_1_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 1 AND zeit = NEW.zeit_1;
END;
CREATE TRIGGER v_ergebnisliste_z2g_update INSTEAD OF UPDATE OF zeit_2_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_2_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 2 AND zeit = NEW.zeit_2;
END;
CREATE TRIGGER v_ergebnisliste_z3g_update INSTEAD OF UPDATE OF zeit_3_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_3_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 3 AND zeit = NEW.zeit_3;
END;
CREATE TRIGGER v_ergebnisliste_z4g_update INSTEAD OF UPDATE OF zeit_4_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_4_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = 4 AND zeit = NEW.zeit_4;
END;
CREATE TRIGGER v_ergebnisliste_k1_update INSTEAD OF UPDATE OF kommentar_1 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_1 WHERE starter_id = NEW.starter_id AND lauf_nr = 1 AND zeit = NEW.zeit_1;
END;
CREATE TRIGGER v_ergebnisliste_k2_update INSTEAD OF UPDATE OF kommentar_2 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_2 WHERE starter_id = NEW.starter_id AND lauf_nr = 2 AND zeit = NEW.zeit_2;
END;
CREATE TRIGGER v_ergebnisliste_k3_update INSTEAD OF UPDATE OF kommentar_3 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_3 WHERE starter_id = NEW.starter_id AND lauf_nr = 3 AND zeit = NEW.zeit_3;
END;
CREATE TRIGGER v_ergebnisliste_k4_update INSTEAD OF UPDATE OF kommentar_4 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_4 WHERE starter_id = NEW.starter_id AND lauf_nr = 4 AND zeit = NEW.zeit_4;
END;
INSERT INTO schema_version (version) VALUES ('2026-12-16_00-30');
