-- Schema version 2025-01-20_07-35: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2025-01-20_07-35');
