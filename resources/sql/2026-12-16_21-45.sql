-- Schema version 2026-12-16_21-45: indexes of a heat's times by bib and by state, so that the
-- earlier runs of a runner and the runners not at start are found without reading every time of
-- the race.
CREATE INDEX IF NOT EXISTS zeiten_idx_wettkampf_id_lauf_nr_geraete_name ON zeiten (wettkampf_id, lauf_nr, geraete_name);
CREATE INDEX IF NOT EXISTS zeiten_idx_wettkampf_id_lauf_nr_gueltig ON zeiten (wettkampf_id, lauf_nr, gueltig);
INSERT INTO schema_version (version) VALUES ('2026-12-16_21-45');
