/*
 * Lets the user mark several rows of a table and, on acceptance, collects them in a new frame with
 * the same columns. Accepting without a marked row gives a frame without rows, while cancelling
 * leaves the result as it was.
 */
#include "mainwindow/quistor/dialog_timestamps_importieren.h"

#include "models/q_custom_table_models.h"
#include "ui/dialogs/form_loader.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

DialogTimestampsImportieren::DialogTimestampsImportieren(QWidget *parent, const DataFrame &table)
    : QDialog(parent)
    , m_table(table)
{
    load_dialog_form(*this, "ui/DialogTimestampsImport.ui");
    tableViewTimestamps = form_child<QTableView>(*this, "tableViewTimestamps");
    buttonBox = form_child<QDialogButtonBox>(*this, "buttonBox");
    tableViewTimestamps->setModel(new PandasModel(table, tableViewTimestamps));
    tableViewTimestamps->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewTimestamps->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableViewTimestamps->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, &DialogTimestampsImportieren::take_selection);
}

void DialogTimestampsImportieren::take_selection()
{
    // The selection keeps the order in which the rows were marked.
    selected_timestamps = DataFrame(m_table.columns());
    // The view's row number is used directly as a row of m_table, so the model must keep that
    // table's order; a sorting or filtering model in between would pick the wrong rows.
    for (const QModelIndex &index : tableViewTimestamps->selectionModel()->selectedRows())
        selected_timestamps.append_row(m_table.row(index.row()));
}
