-- Schema version 2025-01-14_09-03: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2025-01-14_09-03');
