// Points lists of the federation and of Pistenbuch.

#include "database/initdb.h"

// The NOCASE collation on dateiname makes a file name that differs only in ASCII letter case count
// as the same list, so the UNIQUE key refuses it.
QString InitKovraDatabase::dsv_punktelisten(bool execute)
{
    return create_object("dsv_punktelisten", R"(
CREATE TABLE dsv_punktelisten (
    id INTEGER PRIMARY KEY,
    kategorie varchar(32) NOT NULL,
    dateiname varchar(32) NOT NULL COLLATE NOCASE UNIQUE,
    kalenderwoche varchar(32) NOT NULL
)
)", execute);
}

// A person appears at most once in a list but may stand in many lists. Deleting a list takes its
// rows along, provided foreign_keys is on for the connection.
QString InitKovraDatabase::dsv_punkte(bool execute)
{
    return create_object("dsv_punkte", R"(
CREATE TABLE dsv_punkte (
    list_id INTEGER NOT NULL REFERENCES dsv_punktelisten(id) ON DELETE CASCADE ON UPDATE CASCADE,
    dsv_id INTEGER NOT NULL,
    name varchar(32) NOT NULL,
    vorname varchar(32) NOT NULL,
    jahrgang INTEGER NOT NULL,
    verein varchar(32) NOT NULL,
    verband varchar(16) NOT NULL,
    punkte DECIMAL(6, 2) NULL, -- NULL bei Kindern, sie haben keine Punkte
    geschlecht varchar(1) NOT NULL,
    PRIMARY KEY (list_id, dsv_id)
)
)", execute);
}

QString InitKovraDatabase::dsv_punkte_idx_list_id(bool execute)
{
    return create_object("dsv_punkte_idx_list_id", R"(
CREATE INDEX dsv_punkte_idx_list_id ON dsv_punkte (list_id)
)", execute);
}

// The primary key leads with list_id and cannot serve a search by person across lists; punkte is
// included so that the points can be read from the index itself.
QString InitKovraDatabase::dsv_punkte_idx_dsv_id(bool execute)
{
    return create_object("dsv_punkte_idx_dsv_id", R"(
CREATE INDEX dsv_punkte_idx_dsv_id ON dsv_punkte (dsv_id, punkte)
)", execute);
}
