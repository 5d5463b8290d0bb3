-- Schema version 2025-11-18_12-54: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2025-11-18_12-54');
