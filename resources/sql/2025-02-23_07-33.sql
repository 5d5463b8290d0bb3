-- Schema version 2025-02-23_07-33: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2025-02-23_07-33');
