-- Schema version 2026-03-14_08-38: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2026-03-14_08-38');
