#pragma once
// What a table model shows, for comparing two models cell by cell.

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

// Every cell's shown text, row by row.
inline QList<QStringList> shown_cells(const QAbstractItemModel &model)
{
    QList<QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows << cells;
    }
    return rows;
}
