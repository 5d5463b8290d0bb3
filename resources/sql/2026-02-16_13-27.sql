-- Schema version 2026-02-16_13-27: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2026-02-16_13-27');
