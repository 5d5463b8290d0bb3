/*
 * Holds a table as two parallel lists, values and labels, which append_row extends together while
 * fitting each row to the number of columns.
 */
#include "core/dataframe.h"

DataFrame::DataFrame(QStringList columns) : m_columns(std::move(columns))
{
}

void DataFrame::append_row(const QVariantList &values, const QString &label)
{
    QVariantList row = values.mid(0, m_columns.size());
    while (row.size() < m_columns.size())
        row.append(QVariant());
    // Taken before the row is added, so the first row gets the label "0".
    m_labels.append(label.isEmpty() ? QString::number(m_rows.size()) : label);
    m_rows.append(row);
}

int DataFrame::row_count() const
{
    return int(m_rows.size());
}

int DataFrame::column_count() const
{
    return int(m_columns.size());
}

const QStringList &DataFrame::columns() const
{
    return m_columns;
}

QString DataFrame::row_label(int row) const
{
    return m_labels.value(row);
}

QVariant DataFrame::value(int row, int column) const
{
    // An index outside the table reads as a missing value, because QList::value returns a
    // default-constructed element.
    return m_rows.value(row).value(column);
}

QString DataFrame::text(int row, int column) const
{
    const QVariant v = value(row, column);
    return v.isValid() ? v.toString() : missing_text;
}

QVariantList DataFrame::row(int row) const
{
    return m_rows.value(row);
}
