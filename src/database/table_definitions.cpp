/*
 * Keeps a table's columns in two containers filled together: a list of names that fixes the order
 * and a hash that holds each column's details. Lookups by number go through the list to the hash,
 * lookups by name straight to the hash.
 */
#include "database/table_definitions.h"

#include "core/exceptions.h"
#include "core/helper.h"

#include <stdexcept>

AbstractTableInfo::AbstractTableInfo(const QString &table_name, bool apply_maxlength)
    : table_name(table_name), apply_maxlength(apply_maxlength)
{
}

void AbstractTableInfo::add_column(ColumnInfo column)
{
    // Taken before the name is appended, so the first entry gets 0 and the third gets 2.
    column.position = int(column_positions.size());
    if (column.has_relation()) {
        has_relations = true;
        if (column.delegate.kind == EditorKind::None)
            column.delegate.kind = EditorKind::QSqlRelationalDelegate;
    }
    // Names have to be unique within a table: a repeated one would replace the hash entry while
    // the list kept both places.
    column_positions.append(column.name);
    columns.insert(column.name, std::move(column));
}

QList<QPair<QString, QString>> AbstractTableInfo::column_names() const
{
    QList<QPair<QString, QString>> names;
    for (const QString &name : column_positions)
        names.append({name, columns.value(name).display_name});
    return names;
}

int AbstractTableInfo::get_column_number(const QString &name) const
{
    const auto it = columns.constFind(name);
    if (it == columns.constEnd())
        throw std::out_of_range("unknown column " + name.toStdString() + " of table " + table_name.toStdString());
    return it->position;
}

const ColumnInfo &AbstractTableInfo::column(int i) const
{
    // Label entries count too, so a table with 31 real columns and 3 labels accepts 0 to 33.
    if (i < 0 || i >= column_count())
        throw std::out_of_range("column index " + std::to_string(i) + " out of range for table "
                                + table_name.toStdString());
    // The reference points into the hash, so it must not be kept across a later add_column.
    return *columns.constFind(column_positions.at(i));
}

QStringList AbstractTableInfo::real_column_names() const
{
    QStringList names;
    // Looked up in place: the models ask for every cell they show.
    for (const QString &name : column_positions) {
        const auto column = columns.constFind(name);
        if (column == columns.cend() || !column->is_virtual)
            names.append(name);
    }
    return names;
}

void check_entity_field_count(qsizetype fields, qsizetype columns)
{
    if (fields != columns)
        throw KovraDatabaseException(
            tr("Die Abfrage liefert %1 Spalten, der Datensatz hat aber %2 Felder.").arg(columns).arg(fields));
}
