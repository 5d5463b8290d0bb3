-- Schema version 2026-02-19_08-33: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2026-02-19_08-33');
