// Age-group templates with their classes, and the age groups of a race.

#include "database/initdb.h"

// Creates the table of templates and fills in three. Their ids are written out because the
// built-in classes name them in `vorlagen_id`; changing one here means changing it in all those
// rows as well. With just these rows present, a template inserted without an id gets 4, one above
// the highest.
QString InitKovraDatabase::altersklassen_vorlagen(bool execute)
{
    // NOCASE makes names unique regardless of case, but folds only the letters A to Z: 'fis/dwo'
    // collides with 'FIS/DWO', while 'Ü60' and 'ü60' count as different. SQLite does not enforce
    // the length in varchar(100). The raw string ends at the first closing bracket directly
    // followed by a double quote, so the SQL must not contain that pair.
    return create_object("altersklassen_vorlagen", R"(
CREATE TABLE altersklassen_vorlagen (
    id INTEGER PRIMARY KEY,
    name varchar(100) NOT NULL COLLATE NOCASE UNIQUE,
    beschreibung varchar(255) NULL
)
)", execute, {R"(
INSERT INTO altersklassen_vorlagen (id, name, beschreibung) VALUES
(1, 'FIS/DWO', NULL),
(2, 'RKM Reihenfolge B: Senioren Ü60 ‣ Schüler ‣ Senioren U60 ‣ D/H', NULL),
(3, 'German Cycling', NULL)
)"});
}

// The built-in classes take the ids 1 to 38, 39 to 76 and 77 to 100, one INSERT per template.
QString InitKovraDatabase::altersklassen_vorlagen_altersklassen(bool execute)
{
    // Both age limits are inclusive: a woman of 30 is in 'D30' of template 1 but in 'D' (21 to 30)
    // of template 2. The first UNIQUE refuses the same range twice per sex, not overlaps: in
    // template 3 a man of 20 fits both 'U23m' (19 to 22) and 'Elite m' (19 to 29). Names are
    // unique across both sexes, hence 'U9m' and 'U9w'. Template 2 uses order B of template 1 in
    // both order columns; template 3 has 0 and NULL there. `relative_staerke` is 0 for the main
    // class, negative for younger and positive for older ones.
    return create_object("altersklassen_vorlagen_altersklassen", R"(
CREATE TABLE altersklassen_vorlagen_altersklassen (
    id INTEGER PRIMARY KEY,
    vorlagen_id INTEGER NOT NULL REFERENCES altersklassen_vorlagen(id) ON DELETE CASCADE,
    altersklasse varchar(100) NOT NULL COLLATE NOCASE,
    altersklasse_kurz varchar(30) NOT NULL COLLATE NOCASE,
    geschlecht char(1) NOT NULL COLLATE NOCASE,
    alter_von smallint NOT NULL,
    alter_bis smallint NOT NULL,
    startreihenfolge_a smallint NOT NULL,
    startreihenfolge_b smallint NULL,
    relative_staerke INTEGER NULL,
    UNIQUE(vorlagen_id, geschlecht, alter_von, alter_bis),
    UNIQUE(vorlagen_id, altersklasse),
    UNIQUE(vorlagen_id, altersklasse_kurz)
)
)", execute, {
R"(
INSERT INTO altersklassen_vorlagen_altersklassen
(id, vorlagen_id, altersklasse, altersklasse_kurz, geschlecht, alter_von, alter_bis, startreihenfolge_a, startreihenfolge_b, relative_staerke) VALUES
(1, 1, 'Kinder weiblich', 'wU8', 'w', 6, 7, 1, 11, -7),
(2, 1, 'Schülerinnen U10', 'wU10', 'w', 8, 9, 3, 12, -6),
(3, 1, 'Schülerinnen U12', 'wU12', 'w', 10, 11, 5, 13, -5),
(4, 1, 'Schülerinnen U14', 'wU14', 'w', 12, 13, 7, 14, -4),
(5, 1, 'weibl. Jugend U16', 'wU16', 'w', 14, 15, 9, 19, -3),
(6, 1, 'weibl. Jugend U18', 'wU18', 'w', 16, 17, 11, 20, -2),
(7, 1, 'Juniorinnen U21', 'wU21', 'w', 18, 20, 24, 29, -1),
(8, 1, 'Damen', 'D', 'w', 21, 29, 25, 30, 0),
(9, 1, 'Masters C1 (Damen ab 30)', 'D30', 'w', 30, 34, 23, 28, 1),
(10, 1, 'Masters C2 (Damen ab 35)', 'D35', 'w', 35, 39, 22, 27, 2),
(11, 1, 'Masters C3 (Damen ab 40)', 'D40', 'w', 40, 44, 21, 26, 3),
(12, 1, 'Masters C4 (Damen ab 45)', 'D45', 'w', 45, 49, 20, 25, 4),
(13, 1, 'Masters C5 (Damen ab 50)', 'D50', 'w', 50, 54, 19, 24, 5),
(14, 1, 'Masters C6 (Damen ab 55)', 'D55', 'w', 55, 59, 18, 23, 6),
(15, 1, 'Masters D7 (Damen ab 60)', 'D60', 'w', 60, 64, 17, 5, 7),
(16, 1, 'Masters D8 (Damen ab 65)', 'D65', 'w', 65, 69, 16, 4, 8),
(17, 1, 'Masters D9 (Damen ab 70)', 'D70', 'w', 70, 74, 15, 3, 9),
(18, 1, 'Masters D10 (Damen ab 75)', 'D75', 'w', 75, 79, 14, 2, 10),
(19, 1, 'Masters D11 (Damen ab 80)', 'D80', 'w', 80, 99, 13, 1, 11),
(20, 1, 'Kinder männlich', 'mU8', 'm', 6, 7, 2, 15, -7),
(21, 1, 'Schüler U10', 'mU10', 'm', 8, 9, 4, 16, -6),
(22, 1, 'Schüler U12', 'mU12', 'm', 10, 11, 6, 17, -5),
(23, 1, 'Schüler U14', 'mU14', 'm', 12, 13, 8, 18, -4),
(24, 1, 'männl. Jugend U16', 'mU16', 'm', 14, 15, 10, 21, -3),
(25, 1, 'männl. Jugend U18', 'mU18', 'm', 16, 17, 12, 22, -2),
(26, 1, 'Junioren U21', 'mU21', 'm', 18, 20, 37, 37, -1),
(27, 1, 'Herren', 'H', 'm', 21, 29, 38, 38, 0),
(28, 1, 'Masters A1 (Herren ab 30)', 'H30', 'm', 30, 34, 36, 36, 1),
(29, 1, 'Masters A2 (Herren ab 35)', 'H35', 'm', 35, 39, 35, 35, 2),
(30, 1, 'Masters A3 (Herren ab 40)', 'H40', 'm', 40, 44, 34, 34, 3),
(31, 1, 'Masters A4 (Herren ab 45)', 'H45', 'm', 45, 49, 33, 33, 4),
(32, 1, 'Masters A5 (Herren ab 50)', 'H50', 'm', 50, 54, 32, 32, 5),
(33, 1, 'Masters A6 (Herren ab 55)', 'H55', 'm', 55, 59, 31, 31, 6),
(34, 1, 'Masters B7 (Herren ab 60)', 'H60', 'm', 60, 64, 30, 10, 7),
(35, 1, 'Masters B8 (Herren ab 65)', 'H65', 'm', 65, 69, 29, 9, 8),
(36, 1, 'Masters B9 (Herren ab 70)', 'H70', 'm', 70, 74, 28, 8, 9),
(37, 1, 'Masters B10 (Herren ab 75)', 'H75', 'm', 75, 79, 27, 7, 10),
(38, 1, 'Masters B11 (Herren ab 80)', 'H80', 'm', 80, 99, 26, 6, 11)
)",
R"(
INSERT INTO altersklassen_vorlagen_altersklassen
(id, vorlagen_id, altersklasse, altersklasse_kurz, geschlecht, alter_von, alter_bis, startreihenfolge_a, startreihenfolge_b, relative_staerke) VALUES
(39, 2, 'Kinder weiblich', 'wU8', 'w', 6, 7, 11, 11, -7),
(40, 2, 'Schülerinnen U10', 'wU10', 'w', 8, 9, 12, 12, -6),
(41, 2, 'Schülerinnen U12', 'wU12', 'w', 10, 11, 13, 13, -5),
(42, 2, 'Schülerinnen U14', 'wU14', 'w', 12, 13, 14, 14, -4),
(43, 2, 'weibl. Jugend U16', 'wU16', 'w', 14, 15, 19, 19, -3),
(44, 2, 'weibl. Jugend U18', 'wU18', 'w', 16, 17, 20, 20, -2),
(45, 2, 'Juniorinnen U21', 'wU21', 'w', 18, 20, 29, 29, -1),
(46, 2, 'Damen', 'D', 'w', 21, 30, 30, 30, 0),
(47, 2, 'Masters C1 (Damen Ü30)', 'DÜ30', 'w', 31, 35, 28, 28, 1),
(48, 2, 'Masters C2 (Damen Ü35)', 'DÜ35', 'w', 36, 40, 27, 27, 2),
(49, 2, 'Masters C3 (Damen Ü40)', 'DÜ40', 'w', 41, 45, 26, 26, 3),
(50, 2, 'Masters C4 (Damen Ü45)', 'DÜ45', 'w', 46, 50, 25, 25, 4),
(51, 2, 'Masters C5 (Damen Ü50)', 'DÜ50', 'w', 51, 55, 24, 24, 5),
(52, 2, 'Masters C6 (Damen Ü55)', 'DÜ55', 'w', 56, 60, 23, 23, 6),
(53, 2, 'Masters D7 (Damen Ü60)', 'DÜ60', 'w', 61, 65, 5, 5, 7),
(54, 2, 'Masters D8 (Damen Ü65)', 'DÜ65', 'w', 66, 70, 4, 4, 8),
(55, 2, 'Masters D9 (Damen Ü70)', 'DÜ70', 'w', 71, 75, 3, 3, 9),
(56, 2, 'Masters D10 (Damen Ü75)', 'DÜ75', 'w', 76, 80, 2, 2, 10),
(57, 2, 'Masters D11 (Damen Ü80)', 'DÜ80', 'w', 81, 99, 1, 1, 11),
(58, 2, 'Kinder männlich', 'mU8', 'm', 6, 7, 15, 15, -7),
(59, 2, 'Schüler U10', 'mU10', 'm', 8, 9, 16, 16, -6),
(60, 2, 'Schüler U12', 'mU12', 'm', 10, 11, 17, 17, -5),
(61, 2, 'Schüler U14', 'mU14', 'm', 12, 13, 18, 18, -4),
(62, 2, 'männl. Jugend U16', 'mU16', 'm', 14, 15, 21, 21, -3),
(63, 2, 'männl. Jugend U18', 'mU18', 'm', 16, 17, 22, 22, -2),
(64, 2, 'Junioren U21', 'mU21', 'm', 18, 20, 37, 37, -1),
(65, 2, 'Herren', 'H', 'm', 21, 30, 38, 38, 0),
(66, 2, 'Masters A1 (Herren Ü30)', 'HÜ30', 'm', 31, 35, 36, 36, 1),
(67, 2, 'Masters A2 (Herren Ü35)', 'HÜ35', 'm', 36, 40, 35, 35, 2),
(68, 2, 'Masters A3 (Herren Ü40)', 'HÜ40', 'm', 41, 45, 34, 34, 3),
(69, 2, 'Masters A4 (Herren Ü45)', 'HÜ45', 'm', 46, 50, 33, 33, 4),
(70, 2, 'Masters A5 (Herren Ü50)', 'HÜ50', 'm', 51, 55, 32, 32, 5),
(71, 2, 'Masters A6 (Herren Ü55)', 'HÜ55', 'm', 56, 60, 31, 31, 6),
(72, 2, 'Masters B7 (Herren Ü60)', 'HÜ60', 'm', 61, 65, 10, 10, 7),
(73, 2, 'Masters B8 (Herren Ü65)', 'HÜ65', 'm', 66, 70, 9, 9, 8),
(74, 2, 'Masters B9 (Herren Ü70)', 'HÜ70', 'm', 71, 75, 8, 8, 9),
(75, 2, 'Masters B10 (Herren Ü75)', 'HÜ75', 'm', 76, 80, 7, 7, 10),
(76, 2, 'Masters B11 (Herren Ü80)', 'HÜ80', 'm', 81, 99, 6, 6, 11)
)",
R"(
INSERT INTO altersklassen_vorlagen_altersklassen
(id, vorlagen_id, altersklasse, altersklasse_kurz, geschlecht, alter_von, alter_bis, startreihenfolge_a, startreihenfolge_b, relative_staerke) VALUES
(77, 3, 'Schüler U9', 'U9m', 'm', 7, 8, 0, NULL, -7),
(78, 3, 'Schülerinnen U9', 'U9w', 'w', 7, 8, 0, NULL, -7),
(79, 3, 'Schüler U11', 'U11m', 'm', 9, 10, 0, NULL, -6),
(80, 3, 'Schülerinnen U11', 'U11w', 'w', 9, 10, 0, NULL, -6),
(81, 3, 'Schüler U13', 'U13m', 'm', 11, 12, 0, NULL, -5),
(82, 3, 'Schülerinnen U13', 'U13w', 'w', 11, 12, 0, NULL, -5),
(83, 3, 'Schüler U15', 'U15m', 'm', 13, 14, 0, NULL, -4),
(84, 3, 'Schülerinnen U15', 'U15w', 'w', 13, 14, 0, NULL, -4),
(85, 3, 'Jugend U17 männlich', 'U17m', 'm', 15, 16, 0, NULL, -3),
(86, 3, 'Jugend U17 weiblich', 'U17w', 'w', 15, 16, 0, NULL, -3),
(87, 3, 'Junioren U19', 'U19m', 'm', 17, 18, 0, NULL, -2),
(88, 3, 'Juniorinnen U19', 'U19w', 'w', 17, 18, 0, NULL, -2),
(89, 3, 'Männer U23', 'U23m', 'm', 19, 22, 0, NULL, -1),
(90, 3, 'Frauen U23', 'U23w', 'w', 19, 22, 0, NULL, -1),
(91, 3, 'Elite Männer', 'Elite m', 'm', 19, 29, 0, NULL, 0),
(92, 3, 'Elite Frauen', 'Elite w', 'w', 19, 29, 0, NULL, 0),
(93, 3, 'Master 1 Männer', 'M 1 m', 'm', 30, 39, 0, NULL, 1),
(94, 3, 'Master 1 Frauen', 'M 1 w', 'w', 30, 39, 0, NULL, 1),
(95, 3, 'Master 2 Männer', 'M 2 m', 'm', 40, 49, 0, NULL, 2),
(96, 3, 'Master 2 Frauen', 'M 2 w', 'w', 40, 49, 0, NULL, 2),
(97, 3, 'Master 3 Männer', 'M 3 m', 'm', 50, 59, 0, NULL, 3),
(98, 3, 'Master 3 Frauen', 'M 3 w', 'w', 50, 59, 0, NULL, 3),
(99, 3, 'Master 4 Männer', 'M 4 m', 'm', 60, 99, 0, NULL, 4),
(100, 3, 'Master 4 Frauen', 'M 4 w', 'w', 60, 99, 0, NULL, 4)
)"});
}

// SQLite creates no index for a referencing column by itself. This one serves finding the classes
// of one template, which is also what ON DELETE CASCADE has to do when a template is deleted. The
// table must exist before the index.
QString InitKovraDatabase::altersklassen_vorlagen_altersklassen_idx_vorlagen_id(bool execute)
{
    return create_object("altersklassen_vorlagen_altersklassen_idx_vorlagen_id", R"(
CREATE INDEX altersklassen_vorlagen_altersklassen_idx_vorlagen_id ON altersklassen_vorlagen_altersklassen (vorlagen_id)
)", execute);
}

// Holds the classes of one race in the same columns as the template classes, plus `active`. No
// column points back to a template, so a race's classes stand on their own: editing or deleting a
// template does not reach them through any reference. A column added to the template classes must
// be added here too if races are to carry it.
QString InitKovraDatabase::wettkampf_altersklassen(bool execute)
{
    // The `--` comment inside the SQL runs to the end of its line, so the line breaks must stay:
    // joined into one line, the text would lose `active` and everything after it. The default '0'
    // is stored as the number 0 because the column has INTEGER affinity, so a new class is
    // inactive unless the insert says otherwise. Uniqueness holds per race: two races can both
    // have 'wU16', one race cannot. For merging, the class after strength -3 (U16 in templates 1
    // and 2) is the one with -2 (U18).
    return create_object("wettkampf_altersklassen", R"(
CREATE TABLE wettkampf_altersklassen (
    id INTEGER PRIMARY KEY,
    wettkampf_id INTEGER UNSIGNED NOT NULL REFERENCES wettkaempfe(id) ON DELETE CASCADE,
    altersklasse varchar(100) NOT NULL COLLATE NOCASE,
    altersklasse_kurz varchar(30) NOT NULL COLLATE NOCASE,
    geschlecht char(1) NOT NULL COLLATE NOCASE,
    alter_von smallint NOT NULL,
    alter_bis smallint NOT NULL,
    startreihenfolge_a smallint NOT NULL,
    startreihenfolge_b smallint NULL,
    relative_staerke INTEGER NULL, -- findet beim Zusammenlegen von Klassen die nächsthöhere Klasse
    active INTEGER NOT NULL DEFAULT '0',
    UNIQUE(wettkampf_id, geschlecht, alter_von, alter_bis),
    UNIQUE(wettkampf_id, altersklasse),
    UNIQUE(wettkampf_id, altersklasse_kurz)
)
)", execute);
}

// Serves reading the classes of one race and the cascade when a race is deleted; without any index
// starting with `wettkampf_id`, both would have to scan the classes of all races.
QString InitKovraDatabase::wettkampf_altersklassen_idx_wettkampf_id(bool execute)
{
    return create_object("wettkampf_altersklassen_idx_wettkampf_id", R"(
CREATE INDEX wettkampf_altersklassen_idx_wettkampf_id ON wettkampf_altersklassen (wettkampf_id)
)", execute);
}
