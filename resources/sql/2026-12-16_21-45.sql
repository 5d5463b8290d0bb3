-- Schema version 2026-12-16_21-45: indexes of a race's starters by bib and of a heat's times by bib
-- and by state, so that the runners the device names, their earlier runs and the runners not at
-- start are found without reading every starter or time of the race.
CREATE INDEX IF NOT EXISTS starter_idx_wettkampf_id_startnummer ON starter (wettkampf_id, startnummer);
CREATE INDEX IF NOT EXISTS zeiten_idx_wettkampf_id_lauf_nr_geraete_name ON zeiten (wettkampf_id, lauf_nr, geraete_name);
CREATE INDEX IF NOT EXISTS zeiten_idx_wettkampf_id_lauf_nr_gueltig ON zeiten (wettkampf_id, lauf_nr, gueltig);
INSERT INTO schema_version (version) VALUES ('2026-12-16_21-45');
