/*
 * Describes the columns of the timing tables and their two lookup tables as run-time metadata.
 * Each constructor hands its table name and the apply_maxlength flag to AbstractTableInfo and then
 * registers its columns in order through add_column. The column names are fixed database
 * identifiers, while the headings pass through tr() and so take the language in force when the
 * object is built. Stored columns follow the order of the Entity fields in the header; the virtual
 * ones have no field there, because a relation's join supplies them.
 */
#include "database/table_definitions_timing.h"

#include "core/helper.h"

TableZeiten::TableZeiten(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    // The column stores the starter's id, but the relation lets Qt's relational model show the
    // startnummer found under that id in v_starter_for_zeiten. It is nullable because a time
    // outlives its starter: deleting the starter sets it to NULL.
    add_column({.name = "starter_id", .display_name = tr("Starter"), .nullable = true, .width = 85,
                .delegate = {EditorKind::ZeitenStartnummerRelationalDelegate},
                .relation = QSqlRelation("v_starter_for_zeiten", "id", "startnummer")});
    add_column({.name = "wettkampf_id", .display_name = tr("Wettkampf"), .nullable = true, .width = 110});
    add_column({.name = "lauf_nr", .display_name = tr("Lauf"), .nullable = true, .width = 70});
    add_column({.name = "zeitstempel_start", .display_name = tr("Zeitstempel Start [ms]"),
                .nullable = true, .width = 135});
    add_column({.name = "zeitstempel_ziel", .display_name = tr("Zeitstempel Ziel [ms]"),
                .nullable = true, .width = 130});
    // Carries generated_always besides generated, as the zwischenzeit columns below do; id and
    // created have only generated.
    add_column({.name = "zeit", .display_name = tr("Zeit [ms]"), .generated = true,
                .generated_always = true, .width = 100});
    add_column({.name = "gueltig", .display_name = tr("Gültig"), .nullable = true, .width = 70});
    add_column({.name = "geraete_index", .display_name = tr("Geräte-Index"), .nullable = true,
                .width = 115});
    add_column({.name = "geraete_name", .display_name = tr("Geräte-Name"), .nullable = true,
                .width = 120});
    add_column({.name = "geraete_datum_start", .display_name = tr("Gerätedatum Start"),
                .nullable = true, .width = 180});
    add_column({.name = "geraete_datum_ziel", .display_name = tr("Gerätedatum Ziel"),
                .nullable = true, .width = 180});
    add_column({.name = "created", .display_name = tr("gespeichert"), .generated = true, .width = 180});
    add_column({.name = "kommentar", .display_name = tr("Kommentar"), .nullable = true, .width = 130});
    // Gives zeitstempel_zz1 to zeitstempel_zz3. The bound is a literal, so it has to be changed
    // together with the Entity field list in the header.
    for (int zz = 1; zz <= 3; ++zz)
        add_column({.name = QStringLiteral("zeitstempel_zz%1").arg(zz),
                    .display_name = tr("Zeitstempel ZZ%1 [ms]").arg(zz), .nullable = true, .width = 130});
    // A second loop keeps the three timestamps together ahead of the three intermediate times, the
    // order the Entity has too.
    for (int zz = 1; zz <= 3; ++zz)
        add_column({.name = QStringLiteral("zwischenzeit%1").arg(zz),
                    .display_name = tr("Zwischenzeit %1 [ms]").arg(zz), .generated = true,
                    .generated_always = true, .width = 130});
    // Named after the relation's display column, under which the joined value for starter_id
    // arrives; the Entity has no such field.
    add_column({.name = "startnummer", .display_name = tr("Startnummer"), .is_virtual = true});
}

TableZeitenLog::TableZeitenLog(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    add_column({.name = "geraete_zeitstempel", .display_name = tr("Geräte-Zeitstempel [ms]"),
                .is_mutable = false, .width = 160});
    add_column({.name = "station", .display_name = tr("Station"), .is_mutable = false, .width = 60,
                .relation = QSqlRelation("quistor_stationen", "id", "name")});
    // Index and name stay editable here, whereas TableEreignisLog locks both of its counterparts
    // with is_mutable = false.
    add_column({.name = "geraete_index", .display_name = tr("Geräte-Index"), .nullable = true,
                .width = 90});
    add_column({.name = "name", .display_name = tr("Geräte-Name/Stnr"), .nullable = true, .width = 120});
    add_column({.name = "datum", .display_name = tr("Datum"), .is_mutable = false, .width = 90});
    add_column({.name = "geraete_zeit", .display_name = tr("Geräte-Zeit"), .nullable = true,
                .is_mutable = false, .width = 180});
    add_column({.name = "created", .display_name = tr("gespeichert"), .generated = true, .width = 180});
    // The table has a column `name` of its own, so Qt's relational model aliases the station's name.
    add_column({.name = "quistor_stationen_name_2", .display_name = tr("Station"), .is_virtual = true});
}

TableEreignisLog::TableEreignisLog(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "id", .display_name = tr("ID"), .generated = true, .width = 50});
    add_column({.name = "geraete_zeitstempel", .display_name = tr("Geräte-Zeitstempel [ms]"),
                .is_mutable = false, .width = 160});
    add_column({.name = "station", .display_name = tr("Station"), .is_mutable = false, .width = 70,
                .relation = QSqlRelation("quistor_stationen", "id", "name")});
    add_column({.name = "geraete_index", .display_name = tr("Geräte-Index"), .nullable = true,
                .is_mutable = false, .width = 120});
    add_column({.name = "geraete_name", .display_name = tr("Geräte-Name"), .nullable = true,
                .is_mutable = false, .width = 120});
    add_column({.name = "geraete_zeit", .display_name = tr("Geräte-Zeit"), .nullable = true,
                .is_mutable = false, .width = 180});
    add_column({.name = "created", .display_name = tr("gespeichert"), .generated = true, .width = 180});
    // Plain name suffices for the joined station name: this table calls its own column
    // geraete_name, so there is no clash to alias as in TableZeitenLog.
    add_column({.name = "name", .display_name = tr("Station"), .is_virtual = true});
}

TableZeitenGueltigkeit::TableZeitenGueltigkeit(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    add_column({.name = "gueltig", .display_name = tr("gültig")});
    add_column({.name = "sort_order", .display_name = tr("Sortierung")});
    add_column({.name = "description", .display_name = tr("Beschreibung"), .width = 600});
}

TableQuistorStationen::TableQuistorStationen(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    // Both logs refer to this table and to id and name as strings in their QSqlRelation, so a
    // rename has to reach them too. Unlike the logs' ids, this one is not marked generated.
    add_column({.name = "id", .display_name = tr("id"), .width = 50});
    add_column({.name = "name", .display_name = tr("Name"), .width = 250});
}
