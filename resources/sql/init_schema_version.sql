-- Adopts a database that has no version table yet. Its version sorts before every migration, so
-- all of them run.
CREATE TABLE schema_version (
    version varchar(32) NOT NULL PRIMARY KEY
);
INSERT INTO schema_version (version) VALUES ('2025-01-01_00-00');
