/*
 * Pairs each table name with a function that builds that table's description, in one list made on
 * first use, and finds a description by searching the list for its name. No description object
 * exists until its maker is called, so reading the names builds none.
 */
#include "database/table_catalogue.h"

#include "database/table_definitions_base.h"
#include "database/table_definitions_timing.h"
#include "database/table_definitions_views.h"

namespace {

// Table needs a static table_name and a constructor that takes the maxlength flag; a class lacking
// either does not compile here.
template <class Table>
CatalogueEntry entry()
{
    return {Table::table_name, [](bool apply_maxlength) { return std::make_unique<Table>(apply_maxlength); }};
}

} // namespace

const QList<CatalogueEntry> &table_catalogue()
{
    static const QList<CatalogueEntry> entries = {
        entry<TableVeranstaltungen>(),
        entry<TableWettkaempfe>(),
        entry<TableWettkampfmodus>(),
        entry<TableAltersklassenVorlagen>(),
        entry<TableAltersklassenVorlagenAltersklassen>(),
        entry<TableWettkampfAltersklassen>(),
        entry<TableWettkaempfer>(),
        entry<TableStarter>(),
        entry<TableStartreihenfolge>(),
        entry<TableZeiten>(),
        entry<TableZeitenLog>(),
        entry<TableEreignisLog>(),
        entry<TableVStarter>(),
        entry<TableVStartliste>(),
        entry<TableVErgebnisliste>(),
        entry<TableQuistorStationen>(),
        entry<TableZeitenGueltigkeit>(),
        entry<TableDsvPunktelisten>(),
        entry<TableDsvPunkte>(),
    };
    return entries;
}

std::unique_ptr<AbstractTableInfo> make_table_info(const QString &table_name, bool apply_maxlength)
{
    // The comparison is exact and case-sensitive, and the caller owns the object returned.
    for (const CatalogueEntry &entry : table_catalogue())
        if (entry.table_name == table_name)
            return entry.make(apply_maxlength);
    return nullptr;
}
