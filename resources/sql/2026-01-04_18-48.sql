-- Schema version 2026-01-04_18-48: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2026-01-04_18-48');
