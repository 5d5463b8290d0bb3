-- Schema version 2026-01-29_07-07: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2026-01-29_07-07');
