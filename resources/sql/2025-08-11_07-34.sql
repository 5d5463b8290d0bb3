-- Schema version 2025-08-11_07-34: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2025-08-11_07-34');
