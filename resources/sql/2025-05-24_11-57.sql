-- Schema version 2025-05-24_11-57: the creation texts of the program already describe this version.
INSERT INTO schema_version (version) VALUES ('2025-05-24_11-57');
