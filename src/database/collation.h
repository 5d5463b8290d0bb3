#pragma once
// German dictionary order (DIN 5007-1: "ä" as "a", "ö" as "o", "ü" as "u", "ß" as "ss", case
// ignored) as the SQLite collation "deutsch". Every connection of the program registers it, so
// every statement that sorts names says `ORDER BY name COLLATE deutsch`. Numbers and NULLs sort
// as before: SQLite uses a collation only between two texts. A connection without it (the
// sqlite3 shell) fails on such a statement, so no schema object uses it.

#include <QCollator>

struct sqlite3;

namespace KovraCollation {

// The collator behind "deutsch", for code that orders names as the statements do.
QCollator collator();

// Registers the collation on the connection; it keeps its own collator, freed with the
// connection. Throws KovraDatabaseException when SQLite refuses.
void register_on(sqlite3 *connection);

} // namespace KovraCollation
