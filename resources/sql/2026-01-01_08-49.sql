-- Schema version 2026-01-01_08-49: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2026-01-01_08-49');
