/*
 * Describes the preparation tables column by column. Each constructor hands its table name to the
 * base class and then calls add_column once per entry, and the order of those calls becomes the
 * column numbers. Table columns come first, in the same order as the fields of the class's Entity,
 * so a number below the field count means the same column in both. Label entries for the display
 * columns of relations follow at the end, where they shift no table column.
 */
#include "database/table_definitions_base.h"

#include "core/helper.h"

namespace {
// Spelled out once for the display_alignment of several tables; entries that set no alignment keep
// the default "left". Both strings are initialised at program start, so a table description should
// not be built from the initialiser of a global in another source file.
const QString right = QStringLiteral("right");
const QString center = QStringLiteral("center");
} // namespace

// In the initializer, table_name means the static string of this class, which hides the base
// member of that name. The base member does not exist yet at this point; it is set from the static
// one.
TableVeranstaltungen::TableVeranstaltungen(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50, .hidden = true});
    add_column({.name = "bezeichnung", .display_name = tr("Bezeichnung"), .width = 320});
    add_column({.name = "bezeichnung_kurz", .display_name = tr("Kurzname"), .nullable = true, .width = 140});
    add_column({.name = "ort", .display_name = tr("Ort"), .nullable = true, .width = 150});
    // Only the editor kind is given, so default_date stays null and custom_display_format empty:
    // an empty cell opens on today, in the editor's usual format.
    add_column({.name = "datum_von", .display_name = tr("Datum von"), .nullable = true, .width = 100,
                .delegate = {EditorKind::DateInputDelegate}});
    add_column({.name = "datum_bis", .display_name = tr("Datum bis"), .nullable = true, .width = 100,
                .delegate = {EditorKind::DateInputDelegate}});
    add_column({.name = "veranstalter", .display_name = tr("Veranstalter"), .nullable = true, .width = 150});
    add_column({.name = "ausrichter", .display_name = tr("Ausrichter"), .nullable = true, .width = 150});
    add_column({.name = "disziplinen_meldesystem", .display_name = tr("Rennen im Meldesystem"),
                .nullable = true, .width = 190});
    add_column({.name = "id_meldesystem", .display_name = tr("RKM Meldesystem ID"), .nullable = true,
                .width = 130});
    add_column({.name = "startwerk_de_bewerbsnr", .display_name = tr("Startwerk BewerbsNr"),
                .nullable = true, .width = 220});
    // hidden is only a display flag. The column keeps its number, real_column_names() still lists
    // it and the Entity still carries its value, so code that copies or prints whole rows handles
    // this one as well.
    add_column({.name = "startwerk_de_passwort", .display_name = tr("Startwerk Passwort"),
                .nullable = true, .width = 220, .hidden = true});
    add_column({.name = "urkunden_daten", .display_name = tr("Urkunden-Daten"), .nullable = true,
                .width = 220, .hidden = true});
    // The one date column here that sets all three delegate members. An empty cell opens on 1 July
    // 2020, and the format "d. MMMM" shows only day and month, so 2020-07-01 reads "1. Juli" in
    // German. The year is there because a QDate cannot do without one.
    add_column({.name = "startdatum_wettkampfjahr", .display_name = tr("Startdatum Wettkampfjahr"),
                .nullable = true, .has_default = true, .width = 120,
                .delegate = {EditorKind::DateInputDelegate, QDate(2020, 7, 1), QStringLiteral("d. MMMM")},
                .tooltip = tr("Tag/Monat, ab dem die Altersklassen in die nächste Saison wechseln.\n"
                              "Die Jahreszahl wird hier ignoriert.\n"
                              "Ski (FIS/DSV) i.d.R. 01.07., Radsport: 01.01.")});
}

// A list of pairs keeps the written order, which a hash would not. Long names and codes are each
// unique, so a search in either direction has one match: "Super-G" gives "SG", and "A" gives
// "Abfahrt". The names are data and are not passed through tr, so they stay the same in every
// language.
const QList<QPair<QString, QString>> TableWettkaempfe::disziplin_kurznamen{
    {"Slalom", "SL"},          {"Riesenslalom", "RS"},        {"Super-G", "SG"},      {"Abfahrt", "A"},
    {"Kid's Cross", "KC"},     {"Vielseitigkeitslauf", "VL"}, {"Slalom Cross", "SC"}, {"Race Cross", "RC"},
};

// Adds 31 table columns at numbers 0 to 30, then three label entries at 31 to 33.
TableWettkaempfe::TableWettkaempfe(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    // The cell stores the event's id and the relation shows its bezeichnung_kurz: a stored 5 is
    // displayed as the short name of the row in veranstaltungen whose id is 5. No editor is named,
    // so add_column fills in the relational one and sets has_relations for the table.
    add_column({.name = "veranstaltungs_id", .display_name = tr("Veranstaltung"), .width = 150,
                .relation = QSqlRelation("veranstaltungen", "id", "bezeichnung_kurz")});
    // Holds the code, not the long name; the pairs are in disziplin_kurznamen, so a slalom is
    // stored as "SL".
    add_column({.name = "disziplin", .display_name = tr("Disziplin"), .width = 120,
                .delegate = {EditorKind::DisziplinInputDelegate}, .tooltip = tr("Kurzform, z.B. SL oder RS")});
    add_column({.name = "name", .display_name = tr("Name"), .width = 100,
                .tooltip = tr("Langform, sollte innerhalb der Veranstaltung eindeutig sein. "
                              "Z.B. \"Slalom\" und ggf. \"Slalom 2\"")});
    add_column({.name = "code", .display_name = tr("Renn-Nr"), .nullable = true, .width = 80});
    add_column({.name = "laeufe", .display_name = tr("Läufe"), .has_default = true, .width = 60,
                .delegate = {EditorKind::LaeufeInputDelegate}, .tooltip = tr("Anzahl der Läufe, 1 oder 2")});
    add_column({.name = "datum", .display_name = tr("Datum"), .nullable = true, .width = 100,
                .delegate = {EditorKind::DateInputDelegate}});
    add_column({.name = "startzeit", .display_name = tr("Startzeit 1. DG"), .nullable = true, .width = 60,
                .delegate = {EditorKind::TimeInputDelegate}});
    add_column({.name = "modus", .display_name = tr("Modus Rennen"), .width = 120,
                .relation = QSqlRelation("wettkampfmodus", "id", "wettkampfmodus")});
    add_column({.name = "modus_auslosung", .display_name = tr("Modus Auslosung"), .nullable = true,
                .width = 80, .hidden = true});
    // The table wertungsmodus has no entry in the catalogue, so make_table_info returns null for
    // it. The relation needs only the database table and its two column names.
    add_column({.name = "modus_wertung", .display_name = tr("Modus Wertung"), .has_default = true,
                .width = 80, .relation = QSqlRelation("wertungsmodus", "id", "wertungsmodus")});
    add_column({.name = "startwerk_de_vnr", .display_name = tr("Startwerk VNr"), .nullable = true,
                .width = 170,
                .tooltip = tr("Nummer des Rennens innerhalb der Veranstaltung bei Startwerk, beginnt bei 1")});
    add_column({.name = "f_wert", .display_name = tr("F-Wert"), .nullable = true, .width = 60});
    // Ten columns that differ only in name and label. Their order here matters as much as the
    // order of add_column calls: min_zuschlag becomes number 13 and tore number 22, as in the
    // Entity. QT_TRANSLATE_NOOP leaves the text unchanged and marks it for the translation tools,
    // which collect literals and could not see through tr(detail.label) in the loop.
    const struct
    {
        const char *name;
        const char *label;
    } hidden_details[] = {
        {"min_zuschlag", QT_TRANSLATE_NOOP("@default", "Min. Zuschlag")},
        {"max_punkte", QT_TRANSLATE_NOOP("@default", "Max. Listenpunkte für Z.")},
        {"schiedsrichter", QT_TRANSLATE_NOOP("@default", "Schiedsrichter/TD")},
        {"rennleiter", QT_TRANSLATE_NOOP("@default", "Rennleiter")},
        {"trainer", QT_TRANSLATE_NOOP("@default", "Trainervertreter")},
        {"strecke", QT_TRANSLATE_NOOP("@default", "Name der Strecke")},
        {"streckendaten", QT_TRANSLATE_NOOP("@default", "Daten der Strecke")},
        {"meteo", QT_TRANSLATE_NOOP("@default", "Wetter/Schnee")},
        {"kurssetzer", QT_TRANSLATE_NOOP("@default", "Kurssetzer")},
        {"tore", QT_TRANSLATE_NOOP("@default", "Tore/RÄ")},
    };
    // Each detail gets the same flags; a column that needs its own width, editor or visibility has
    // to leave the array and get its own add_column call, at the same place in the order.
    for (const auto &detail : hidden_details)
        add_column({.name = detail.name, .display_name = tr(detail.label), .nullable = true,
                    .width = 60, .hidden = true});
    add_column({.name = "startzeit2", .display_name = tr("Startzeit 2. DG"), .nullable = true,
                .width = 60, .delegate = {EditorKind::TimeInputDelegate}});
    add_column({.name = "startzeit3", .display_name = tr("Startzeit 3. DG"), .nullable = true,
                .width = 60, .hidden = true, .delegate = {EditorKind::TimeInputDelegate}});
    add_column({.name = "zeitnehmer", .display_name = tr("Zeitnehmer"), .nullable = true, .width = 60,
                .hidden = true});
    add_column({.name = "livetiming_id", .display_name = tr("Livetiming ID"), .nullable = true,
                .width = 60, .hidden = true});
    add_column({.name = "penalty", .display_name = tr("Penalty %"), .nullable = true, .width = 60,
                .hidden = true});
    // Not mutable, although the database does not generate it: is_mutable and generated are
    // separate flags, so a check for editable columns has to look at both.
    add_column({.name = "punkteliste", .display_name = tr("Punkteliste"), .nullable = true,
                .is_mutable = false, .width = 60});
    add_column({.name = "modus_auslosung_2", .display_name = tr("Modus Auslosung 2.DG"),
                .nullable = true, .width = 60, .hidden = true});
    add_column({.name = "alle_startberechtigt_2", .display_name = tr("Startberechtigt 2.DG"),
                .width = 60, .hidden = true});
    // A relational model names the field of a relation after its display column, not after the
    // foreign key, so a header looked up by field name needs an entry under that name. The three
    // labels therefore carry the display columns of veranstaltungs_id, modus and modus_wertung,
    // and repeat their headers. is_virtual keeps them out of real_column_names(), and the Entity
    // has no field for them.
    add_column({.name = "bezeichnung_kurz", .display_name = tr("Veranstaltung"), .is_virtual = true});
    add_column({.name = "wettkampfmodus", .display_name = tr("Modus Rennen"), .is_virtual = true});
    add_column({.name = "wertungsmodus", .display_name = tr("Modus Wertung"), .is_virtual = true});
}

TableWettkampfmodus::TableWettkampfmodus(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    // The modus relation of TableWettkaempfe shows this column and names it by a plain string, so
    // a rename has to be made there and in that table's label entry too.
    add_column({.name = "wettkampfmodus", .display_name = tr("Modus"), .width = 150});
    add_column({.name = "beschreibung", .display_name = tr("Beschreibung"), .nullable = true, .width = 250});
}

TableAltersklassenVorlagen::TableAltersklassenVorlagen(bool apply_maxlength)
    : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    // Display column of the vorlagen_id relation in TableAltersklassenVorlagenAltersklassen, which
    // also carries a label entry with this name.
    add_column({.name = "name", .display_name = tr("Vorlage"), .width = 150});
    add_column({.name = "beschreibung", .display_name = tr("Beschreibung"), .nullable = true, .width = 250});
}

namespace {
// The age-group columns that templates and race age groups share, after their id and owner.
void add_altersklassen_columns(AbstractTableInfo &table)
{
    // Both callers add two entries, the id and the owner, before this call, so these eight take
    // the numbers 2 to 9 in either table. A column added, removed or moved here changes both
    // tables, and the field lists of both Entities have to follow.
    table.add_column({.name = "altersklasse", .display_name = tr("Bezeichnung"), .width = 150});
    // Both age-group relations of TableStarter show this short name instead of the full one above.
    table.add_column({.name = "altersklasse_kurz", .display_name = tr("Kurzname"), .width = 140});
    table.add_column({.name = "geschlecht", .display_name = tr("Geschlecht"), .width = 100,
                      .delegate = {EditorKind::GenderInputDelegate}});
    table.add_column({.name = "alter_von", .display_name = tr("Alter von"), .width = 90});
    table.add_column({.name = "alter_bis", .display_name = tr("Alter bis"), .width = 90});
    table.add_column({.name = "startreihenfolge_a", .display_name = tr("Startreihenfolge"), .width = 170});
    // Hidden, yet it still holds number 8, so relative_staerke is 9 whether or not this column is
    // shown.
    table.add_column({.name = "startreihenfolge_b", .display_name = tr("Startr. B"), .width = 170,
                      .hidden = true});
    table.add_column({.name = "relative_staerke", .display_name = tr("rel. Stärke"), .width = 70});
}
} // namespace

TableAltersklassenVorlagenAltersklassen::TableAltersklassenVorlagenAltersklassen(bool apply_maxlength)
    : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    add_column({.name = "vorlagen_id", .display_name = tr("Vorlage"), .width = 150,
                .relation = QSqlRelation("altersklassen_vorlagen", "id", "name")});
    // Has to stand between the owner and the label: called earlier it would take the numbers of
    // the id and owner, called later it would put table columns behind a label entry.
    add_altersklassen_columns(*this);
    // This name is the template's, read from altersklassen_vorlagen; the table itself has no such
    // column, which is why the entry is virtual.
    add_column({.name = "name", .display_name = tr("Vorlage"), .is_virtual = true});
}

TableWettkampfAltersklassen::TableWettkampfAltersklassen(bool apply_maxlength)
    : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    add_column({.name = "wettkampf_id", .display_name = tr("Wettkampf"), .width = 120,
                .relation = QSqlRelation("wettkaempfe", "id", "name")});
    add_altersklassen_columns(*this);
    // Follows the shared columns as number 10, a number that the template table gives to its label
    // entry. Numbers of the two tables agree only from 0 to 9.
    add_column({.name = "active", .display_name = tr("Aktiv"), .width = 70});
    // Here the label stands for the name of the race, the display column of the wettkampf_id
    // relation.
    add_column({.name = "name", .display_name = tr("Wettkampf"), .is_virtual = true});
}

TableWettkaempfer::TableWettkaempfer(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    add_column({.name = "veranstaltungs_id", .display_name = tr("Veranstaltung"), .width = 140,
                .relation = QSqlRelation("veranstaltungen", "id", "bezeichnung_kurz")});
    // A column of the table itself, unlike the virtual entries called "name" in other tables. It
    // causes no clash, because the relation above displays bezeichnung_kurz.
    add_column({.name = "name", .display_name = tr("Name"), .width = 120});
    add_column({.name = "vorname", .display_name = tr("Vorname"), .width = 120});
    add_column({.name = "geschlecht", .display_name = tr("m/w"), .display_alignment = center,
                .width = 70, .delegate = {EditorKind::GenderInputDelegate}});
    add_column({.name = "jahrgang", .display_name = tr("Jahrgang"), .display_alignment = center,
                .width = 70, .delegate = {EditorKind::YearInputDelegate}});
    // The limit is stored whatever apply_maxlength says, since neither the constructor nor
    // add_column looks at that flag. Whoever reads the entry has to combine the two. An entry
    // without a limit has 0.
    add_column({.name = "verein", .display_name = tr("Verein"), .width = 130, .maxlength = 20});
    add_column({.name = "verband", .display_name = tr("Verband"), .nullable = true, .width = 80,
                .tooltip = tr("Kurzform, max. 8 Buchstaben")});
    add_column({.name = "disziplinen_meldesystem", .display_name = tr("Rennen lt. Meldung"),
                .nullable = true, .width = 190});
    add_column({.name = "handy", .display_name = tr("Handy"), .nullable = true, .width = 120});
    add_column({.name = "email", .display_name = tr("E-Mail"), .nullable = true, .width = 140});
    add_column({.name = "id_meldesystem", .display_name = tr("ID im Meldesystem"), .nullable = true,
                .width = 130, .hidden = true});
    add_column({.name = "code", .display_name = tr("DSV-/FIS-ID"), .nullable = true, .width = 130});
    add_column({.name = "startpass_nr", .display_name = tr("Startpass-Nr"), .nullable = true,
                .width = 130});
    // Marked generated_always as well as generated, unlike the id: the database computes the value
    // and refuses one sent to it, so a write has to leave the column out even though the Entity
    // has a field for it. The wettkaempfer_id relation of TableStarter displays it.
    add_column({.name = "complete_name", .display_name = tr("Name, Vorname"), .generated = true,
                .generated_always = true, .width = 200});
    // Number 15, directly after the 15 table columns; it gives the event's short name the header
    // of veranstaltungs_id.
    add_column({.name = "bezeichnung_kurz", .display_name = tr("Veranstaltung"), .is_virtual = true});
}

// This table has no id entry, so get_column_number("id") throws here. The first column is the list
// a row belongs to.
TableDsvPunkte::TableDsvPunkte(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "list_id", .display_name = tr("Liste"), .width = 90,
                .relation = QSqlRelation("dsv_punktelisten", "id", "dateiname")});
    add_column({.name = "dsv_id", .display_name = tr("Code/DSV-ID"), .width = 90});
    add_column({.name = "name", .display_name = tr("Name"), .width = 120});
    add_column({.name = "vorname", .display_name = tr("Vorname"), .width = 120});
    add_column({.name = "jahrgang", .display_name = tr("Jahrgang"), .display_alignment = center,
                .width = 70, .delegate = {EditorKind::YearInputDelegate}});
    // The limit belongs to this table alone: 30 here, against 20 for the column of the same name
    // in TableWettkaempfer.
    add_column({.name = "verein", .display_name = tr("Verein"), .width = 130, .maxlength = 30});
    add_column({.name = "verband", .display_name = tr("Verband"), .width = 80});
    // The alignment, the editor and is_decimal are independent settings, and none follows from
    // another; TableStarter repeats the same three for its own punkte. Nullable, so a row may have
    // no points, which is not the same as 0.
    add_column({.name = "punkte", .display_name = tr("DSV Punkte"), .nullable = true,
                .display_alignment = right, .width = 100, .delegate = {EditorKind::PunkteInputDelegate},
                .is_decimal = true});
    // Stands last among the table columns, as number 8, while TableWettkaempfer has its geschlecht
    // at 4. Use get_column_number rather than carry a number from one table to another.
    add_column({.name = "geschlecht", .display_name = tr("m/w"), .display_alignment = center,
                .width = 70, .delegate = {EditorKind::GenderInputDelegate}});
    add_column({.name = "dateiname", .display_name = tr("Liste"), .is_virtual = true});
}

TableDsvPunktelisten::TableDsvPunktelisten(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    add_column({.name = "kategorie", .display_name = tr("Kategorie"), .width = 90});
    // The list_id relation of TableDsvPunkte shows this column in place of the list's id.
    add_column({.name = "dateiname", .display_name = tr("Dateiname"), .width = 120});
    add_column({.name = "kalenderwoche", .display_name = tr("Kalenderwoche"), .width = 120});
}

// Four of the seven table columns are foreign keys. A view shows readable text for them, while the
// Entity has a field only for the stored columns and none for the displayed text.
TableStarter::TableStarter(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    add_column({.name = "wettkampf_id", .display_name = tr("Wettkampf"), .width = 110,
                .relation = QSqlRelation("wettkaempfe", "id", "name")});
    // The display column is the one the database generates from the competitor's row, so this
    // table keeps no copy of the name.
    add_column({.name = "wettkaempfer_id", .display_name = tr("Wettkämpfer"), .width = 135,
                .relation = QSqlRelation("wettkaempfer", "id", "complete_name")});
    // Same target table and same display column as the next relation; the two differ only in the
    // stored id. The order of the pair decides which one keeps the plain field name in the
    // relational model, and so which label entry below belongs to which.
    add_column({.name = "berechnete_altersklassen_id", .display_name = tr("AK berechnet"),
                .nullable = true, .width = 120,
                .relation = QSqlRelation("wettkampf_altersklassen", "id", "altersklasse_kurz")});
    add_column({.name = "wettkampf_altersklassen_id", .display_name = tr("AK zugewiesen"),
                .nullable = true, .width = 210,
                .relation = QSqlRelation("wettkampf_altersklassen", "id", "altersklasse_kurz")});
    // Has its own editor and no relation, so add_column leaves the editor as it is. The starter_id
    // relation of TableStartreihenfolge displays this column.
    add_column({.name = "startnummer", .display_name = tr("Startnummer"), .width = 120,
                .delegate = {EditorKind::ShortNameInputDelegate}});
    add_column({.name = "punkte", .display_name = tr("Punkte"), .nullable = true,
                .display_alignment = right, .width = 80, .delegate = {EditorKind::PunkteInputDelegate},
                .is_decimal = true});
    // The labels follow in the order of the four relations, as numbers 7 to 10.
    add_column({.name = "name", .display_name = tr("Wettkampf"), .is_virtual = true});
    add_column({.name = "complete_name", .display_name = tr("Wettkämpfer"), .is_virtual = true});
    // Both age-group relations show the same display column; Qt's relational model gives the
    // first one this alias.
    add_column({.name = "wettkampf_altersklassen_altersklasse_kurz_2",
                .display_name = tr("AK berechnet"), .is_virtual = true});
    // The second relation, wettkampf_altersklassen_id, keeps the plain name. Swapping the two
    // relation columns above without swapping these labels would put each header over the other's
    // values. Two entries with this same name would not work either, as the hash holds one entry
    // per name.
    add_column({.name = "altersklasse_kurz", .display_name = tr("AK zugewiesen"), .is_virtual = true});
}

TableStartreihenfolge::TableStartreihenfolge(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    // Stores the starter's id but displays the start number, so a stored 12 may well read as 47.
    // Code that wants the number itself has to go through the starter table.
    add_column({.name = "starter_id", .display_name = tr("Starter"), .width = 100,
                .relation = QSqlRelation("starter", "id", "startnummer")});
    add_column({.name = "lauf", .display_name = tr("Lauf"), .width = 50});
    add_column({.name = "startposition", .display_name = tr("Startposition"), .width = 100});
    // Needed for the header only: startnummer is a column of starter, and this table's own columns
    // end with startposition at number 2.
    add_column({.name = "startnummer", .display_name = tr("Startnummer"), .is_virtual = true});
}
