/*
 * Describes the columns of the three editing views: starters, start list and results. Each
 * constructor sets its model class as a string, registers the columns in the order of the header's
 * Entity and, where rows are keyed by starter_id, also sets id_column. Columns that exist once per
 * run are built in loops bounded by Kovra::MAX_LAEUFE, and static_asserts in the header tie that
 * constant to the length of the Entity lists. Only the number of fields is checked there, so names
 * and order must be kept in step by hand.
 */
#include "database/table_definitions_views.h"

#include "core/constants.h"
#include "core/helper.h"

namespace {
const QString right = QStringLiteral("right");
const QString center = QStringLiteral("center");
} // namespace

TableVStarter::TableVStarter(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    model_class = QStringLiteral("VStarterTableModel");
    // The key is called id here, so id_column keeps the value the base gave it; the two views
    // below set theirs to starter_id.
    add_column({.name = "id", .display_name = tr("ID"), .is_mutable = false});
    add_column({.name = "wettkampf_id", .display_name = tr("Wettkampf"), .is_mutable = false});
    add_column({.name = "wettkaempfer_id", .display_name = tr("Wettkämpfer"), .is_mutable = false});
    add_column({.name = "wettkampf_altersklassen_id", .display_name = tr("Altersklasse")});
    add_column({.name = "name", .display_name = tr("Name, Vorname"), .is_mutable = false, .maxlength = 24});
    add_column({.name = "wettkampf_altersklasse", .display_name = tr("AK zugew.")});
    add_column({.name = "berechnete_altersklasse", .display_name = tr("AK berechnet"), .is_mutable = false});
    add_column({.name = "berechnete_altersklassen_id", .display_name = tr("AK berechnet"),
                .is_mutable = false});
    add_column({.name = "startnummer", .display_name = tr("Startnummer")});
    add_column({.name = "geschlecht", .display_name = tr("m/w"), .is_mutable = false});
    add_column({.name = "verband", .display_name = tr("Verband"), .is_mutable = false});
    add_column({.name = "punkte", .display_name = tr("Punkte"), .is_mutable = false,
                .display_alignment = right, .width = 70, .is_decimal = true});
}

TableVStartliste::TableVStartliste(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    model_class = QStringLiteral("VStartlisteTableModel");
    id_column = QStringLiteral("starter_id");
    add_column({.name = "starter_id", .display_name = tr("ID"), .is_mutable = false, .hidden = true});
    add_column({.name = "wettkampf_id", .display_name = tr("Wettkampf"), .is_mutable = false,
                .hidden = true});
    add_column({.name = "startnummer", .display_name = tr("Stnr."), .display_alignment = right,
                .display_bold = true});
    add_column({.name = "wettkampf_altersklasse", .display_name = tr("AK"), .is_mutable = false,
                .display_alignment = center});
    // Hidden yet editable, while the visible wettkampf_altersklasse is locked: in this view a
    // change of class can only go through the id, not through the text.
    add_column({.name = "wettkampf_altersklassen_id", .display_name = tr("WAK-ID"), .hidden = true});
    add_column({.name = "name", .display_name = tr("Name, Vorname"), .is_mutable = false, .maxlength = 24});
    add_column({.name = "jahrgang", .display_name = tr("Jahrg."), .is_mutable = false,
                .display_alignment = center});
    add_column({.name = "verein", .display_name = tr("Verein"), .is_mutable = false, .maxlength = 20});
    add_column({.name = "verband", .display_name = tr("Verband"), .is_mutable = false,
                .display_alignment = center});
    add_column({.name = "geschlecht", .display_name = tr("m/w"), .is_mutable = false,
                .display_alignment = center, .width = 40});
    add_column({.name = "punkte", .display_name = tr("Punkte"), .is_mutable = false,
                .display_alignment = right, .width = 70, .is_decimal = true});
    add_column({.name = "code", .display_name = tr("Code"), .is_mutable = false, .width = 70});
    // With MAX_LAEUFE at 4, the value the header's assertion forces, this adds startposition_1 to
    // startposition_4. They stay editable, and raising the constant stops the build until the
    // Entity has a field for the new run.
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf)
        add_column({.name = QStringLiteral("startposition_%1").arg(lauf),
                    .display_name = tr("Startposition %1. Lauf").arg(lauf), .display_alignment = right, .width = 40});
}

QString TableVStartliste::startposition(int lauf)
{
    // Run 3 gives startposition_3, while 1, 0, -1 and 5 all give startposition_1. The result
    // therefore names a column the constructor has registered, whatever the caller passes.
    return QStringLiteral("startposition_%1").arg(lauf >= 2 && lauf <= Kovra::MAX_LAEUFE ? lauf : 1);
}

TableVErgebnisliste::TableVErgebnisliste(bool apply_maxlength) : AbstractTableInfo(table_name, apply_maxlength)
{
    model_class = QStringLiteral("VResultsTableModel");
    id_column = QStringLiteral("starter_id");
    add_column({.name = "starter_id", .display_name = tr("ID"), .is_mutable = false, .width = 50,
                .hidden = true});
    add_column({.name = "wettkampf_id", .display_name = tr("Wettkampf"), .is_mutable = false,
                .hidden = true});
    add_column({.name = "startnummer", .display_name = tr("Stnr."), .is_mutable = false});
    add_column({.name = "wettkampf_altersklasse", .display_name = tr("AK"), .is_mutable = false,
                .hidden = true});
    // Shares the heading AK with the full form above, which is hidden, so the short form is the
    // one shown.
    add_column({.name = "wettkampf_altersklasse_kurz", .display_name = tr("AK"), .is_mutable = false});
    add_column({.name = "altersklassen_id", .display_name = tr("WAK-ID"), .is_mutable = false,
                .hidden = true});
    add_column({.name = "geschlecht", .display_name = tr("m/w"), .is_mutable = false, .hidden = true});
    add_column({.name = "name", .display_name = tr("Name, Vorname"), .is_mutable = false, .maxlength = 24});
    add_column({.name = "jahrgang", .display_name = tr("Jahrg."), .is_mutable = false});
    add_column({.name = "verein", .display_name = tr("Verein"), .is_mutable = false, .maxlength = 20});
    add_column({.name = "verband", .display_name = tr("Verband"), .is_mutable = false});
    // Three columns per run: the time is locked, state and comment are editable. For run 2 these
    // are zeit_2, zeit_2_gueltig and kommentar_2.
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf) {
        add_column({.name = QStringLiteral("zeit_%1").arg(lauf),
                    .display_name = tr("Zeit %1. Lauf").arg(lauf), .is_mutable = false, .is_milliseconds = true});
        add_column({.name = QStringLiteral("zeit_%1_gueltig").arg(lauf),
                    .display_name = tr("*"), .delegate = {EditorKind::RunStatusInputDelegate}});
        add_column({.name = QStringLiteral("kommentar_%1").arg(lauf),
                    .display_name = tr("DQ Grund %1.DG").arg(lauf)});
    }
    // A separate pass puts the intermediate times of all runs behind the last run's comment, as in
    // the Entity.
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf) {
        // The first arg() fills in the run and the second the intermediate time: run 2, time 3
        // gives zeit_2_zwischenzeit_3. The header's field count forces three per run, so the third
        // is registered but hidden and the first two show.
        for (int zz = 1; zz <= Kovra::ZWISCHENZEITEN_JE_LAUF; ++zz)
            add_column({.name = QStringLiteral("zeit_%1_zwischenzeit_%2").arg(lauf).arg(zz),
                        .display_name = tr("%1. DG ZZ%2").arg(lauf).arg(zz), .is_mutable = false,
                        .hidden = zz == Kovra::ZWISCHENZEITEN_JE_LAUF, .is_milliseconds = true});
    }
}
