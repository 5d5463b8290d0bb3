#pragma once
// The whole catalogue: the 16 tables and 3 views the user interface shows, in the order of the
// database page's tabs, each with a maker of a new catalogue instance.

#include "database/table_definitions.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct CatalogueEntry
{
    QString table_name;
    std::function<std::unique_ptr<AbstractTableInfo>(bool apply_maxlength)> make;
};

const QList<CatalogueEntry> &table_catalogue();

// A new catalogue instance of the table or view; nothing for a name the catalogue does not hold.
std::unique_ptr<AbstractTableInfo> make_table_info(const QString &table_name, bool apply_maxlength = false);
