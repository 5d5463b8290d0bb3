-- Schema version 2026-12-17_09-00: indexes of the times by timing index and start, and of the
-- timing log by day, station and timing index, so that merging the device's events into a heat
-- reads the heat's rows and the day's log, not a season's times.
CREATE INDEX IF NOT EXISTS zeiten_idx_geraete_index_zeitstempel_start ON zeiten (geraete_index, zeitstempel_start);
CREATE INDEX IF NOT EXISTS zeiten_log_idx_datum_station_geraete_index ON zeiten_log (datum, station, geraete_index);
INSERT INTO schema_version (version) VALUES ('2026-12-17_09-00');
