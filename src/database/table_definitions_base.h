/*
 * Declares one class per preparation table, built to the same pattern. KOVRA_FIELDS lists the
 * table's columns once, KOVRA_ENTITY turns that list into the record type of a row, and the macro
 * is then undefined so that the next class can define its own. The constructor adds the matching
 * column descriptions in the source file. Nothing compares the two lists at compile time, so a
 * column has to be added, moved or removed in both at the same place. At run time from_values
 * checks only the number of values, not their order.
 */
#pragma once
// Catalogue of the preparation tables: events, races, race modes, age groups and their
// templates, competitors, starters, start order and the points lists.

#include "database/table_definitions.h"

#include <QList>
#include <QPair>

// Each class's static `table_name` hides the base's member of the same value, so it can be
// read without an instance.

class TableVeranstaltungen : public AbstractTableInfo
{
public:
// X is whichever macro KOVRA_ENTITY passes in, and the list is expanded once for each of four.
// X(ort) thus becomes the member ort, the string "ort", an element of values() and an assignment
// in from_values.
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(bezeichnung) X(bezeichnung_kurz) X(ort) X(datum_von) X(datum_bis) X(veranstalter)      \
    X(ausrichter) X(disziplinen_meldesystem) X(id_meldesystem) X(startwerk_de_bewerbsnr)           \
    X(startwerk_de_passwort) X(urkunden_daten) X(startdatum_wettkampfjahr)
    // The struct has to be called Entity, because from_values in the macro names that type, and it
    // has to stand before the #undef.
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("veranstaltungen");
    // The default allows a table to be built without arguments, and explicit stops a plain bool
    // from turning into one.
    explicit TableVeranstaltungen(bool apply_maxlength = false);
};

class TableWettkaempfe : public AbstractTableInfo
{
public:
// Lists 31 fields against 34 catalogue entries: the three label entries have none. Values for
// from_values have to come from the table columns alone, or the count check throws.
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(veranstaltungs_id) X(disziplin) X(name) X(code) X(laeufe) X(datum) X(startzeit) X(modus) \
    X(modus_auslosung) X(modus_wertung) X(startwerk_de_vnr) X(f_wert) X(min_zuschlag) X(max_punkte) \
    X(schiedsrichter) X(rennleiter) X(trainer) X(strecke) X(streckendaten) X(meteo) X(kurssetzer)   \
    X(tore) X(startzeit2) X(startzeit3) X(zeitnehmer) X(livetiming_id) X(penalty) X(punkteliste)    \
    X(modus_auslosung_2) X(alle_startberechtigt_2)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("wettkaempfe");
    // Long discipline name -> the code stored in `disziplin`, in this order.
    static const QList<QPair<QString, QString>> disziplin_kurznamen;
    explicit TableWettkaempfe(bool apply_maxlength = false);
};

class TableWettkampfmodus : public AbstractTableInfo
{
public:
#define KOVRA_FIELDS(X) X(id) X(wettkampfmodus) X(beschreibung)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("wettkampfmodus");
    explicit TableWettkampfmodus(bool apply_maxlength = false);
};

class TableAltersklassenVorlagen : public AbstractTableInfo
{
public:
// With these fields value("name") finds index 1 and returns the second element of values(). An
// unknown name gives index -1, for which QList::value returns an invalid QVariant instead of
// failing.
#define KOVRA_FIELDS(X) X(id) X(name) X(beschreibung)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("altersklassen_vorlagen");
    explicit TableAltersklassenVorlagen(bool apply_maxlength = false);
};

class TableAltersklassenVorlagenAltersklassen : public AbstractTableInfo
{
public:
// From altersklasse to relative_staerke the list matches the one in TableWettkampfAltersklassen,
// since one helper adds these columns for both tables. A change in that helper has to be made in
// both lists.
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(vorlagen_id) X(altersklasse) X(altersklasse_kurz) X(geschlecht) X(alter_von) X(alter_bis) \
    X(startreihenfolge_a) X(startreihenfolge_b) X(relative_staerke)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("altersklassen_vorlagen_altersklassen");
    explicit TableAltersklassenVorlagenAltersklassen(bool apply_maxlength = false);
};

class TableWettkampfAltersklassen : public AbstractTableInfo
{
public:
// active comes after the shared columns because the constructor adds it after the helper has run.
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(wettkampf_id) X(altersklasse) X(altersklasse_kurz) X(geschlecht) X(alter_von) X(alter_bis) \
    X(startreihenfolge_a) X(startreihenfolge_b) X(relative_staerke) X(active)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("wettkampf_altersklassen");
    explicit TableWettkampfAltersklassen(bool apply_maxlength = false);
};

class TableWettkaempfer : public AbstractTableInfo
{
public:
// complete_name is a field so that rows read from the table fit, but the database refuses a value
// for it. An insert or update cannot simply send all of values().
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(veranstaltungs_id) X(name) X(vorname) X(geschlecht) X(jahrgang) X(verein) X(verband)     \
    X(disziplinen_meldesystem) X(handy) X(email) X(id_meldesystem) X(code) X(startpass_nr)           \
    X(complete_name)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("wettkaempfer");
    explicit TableWettkaempfer(bool apply_maxlength = false);
};

class TableDsvPunkte : public AbstractTableInfo
{
public:
// There is no id field, so value("id") returns an invalid QVariant for these rows; list_id holds
// the id of the points list.
#define KOVRA_FIELDS(X)                                                                             \
    X(list_id) X(dsv_id) X(name) X(vorname) X(jahrgang) X(verein) X(verband) X(punkte) X(geschlecht)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("dsv_punkte");
    explicit TableDsvPunkte(bool apply_maxlength = false);
};

class TableDsvPunktelisten : public AbstractTableInfo
{
public:
#define KOVRA_FIELDS(X) X(id) X(kategorie) X(dateiname) X(kalenderwoche)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("dsv_punktelisten");
    explicit TableDsvPunktelisten(bool apply_maxlength = false);
};

class TableStarter : public AbstractTableInfo
{
public:
// The race, competitor and age-group fields hold ids, not the texts a view displays for them.
// Either age-group field may be empty.
#define KOVRA_FIELDS(X)                                                                             \
    X(id) X(wettkampf_id) X(wettkaempfer_id) X(berechnete_altersklassen_id)                          \
    X(wettkampf_altersklassen_id) X(startnummer) X(punkte)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("starter");
    explicit TableStarter(bool apply_maxlength = false);
};

class TableStartreihenfolge : public AbstractTableInfo
{
public:
// Each field starts as an invalid QVariant, so an Entity filled by hand needs all three set before
// it is written.
#define KOVRA_FIELDS(X) X(starter_id) X(lauf) X(startposition)
    struct Entity { KOVRA_ENTITY(KOVRA_FIELDS) };
#undef KOVRA_FIELDS
    static inline const QString table_name = QStringLiteral("startreihenfolge");
    explicit TableStartreihenfolge(bool apply_maxlength = false);
};
