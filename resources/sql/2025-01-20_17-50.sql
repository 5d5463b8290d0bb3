-- Schema version 2025-01-20_17-50: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2025-01-20_17-50');
