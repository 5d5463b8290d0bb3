-- Schema version 2025-01-15_07-09: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2025-01-15_07-09');
