-- Schema version 2026-08-10_23-12: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2026-08-10_23-12');
