/*
 * Shows the given rows in a single-selection table and, on acceptance, puts the chosen one into
 * the public result map. The form is loaded first because the widgets are looked up in it. The
 * result is read from the dialog's own copy of the rows, not from the table's model.
 */
#include "mainwindow/quistor/dialog_timestamp_select.h"

#include "models/q_custom_table_models.h"
#include "ui/dialogs/form_loader.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

DialogTimestampSelect::DialogTimestampSelect(QWidget *parent, const DataFrame &rows)
    : QDialog(parent)
    , m_rows(rows)
{
    load_dialog_form(*this, "ui/DialogTimestampSelect.ui");
    tableViewTimestamps = form_child<QTableView>(*this, "tableViewTimestamps");
    buttonBox = form_child<QDialogButtonBox>(*this, "buttonBox");
    auto *model = new PandasModel(rows, tableViewTimestamps);
    const QList<std::pair<QString, QString>> headers = {
        {"geraete_zeitstempel", tr("Zeitstempel")}, {"station", tr("Station")},
        {"name", tr("Name/Stnr.")}, {"geraete_zeit", tr("Datum/Uhrzeit")}};
    for (const auto &[column, header] : headers)
        model->setHeaderData(int(rows.columns().indexOf(column)), Qt::Horizontal, header);
    tableViewTimestamps->setModel(model);
    tableViewTimestamps->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewTimestamps->setSelectionMode(QAbstractItemView::SingleSelection);
    // Hiding and sizing come after setModel, since the header has no sections before it. Hidden
    // columns are still part of the selected row handed back.
    for (const char *hidden : {"id", "geraete_index", "created"})
        tableViewTimestamps->setColumnHidden(int(rows.columns().indexOf(hidden)), true);
    const QList<std::pair<QString, int>> widths = {
        {"geraete_zeitstempel", 150}, {"station", 85}, {"name", 100}, {"geraete_zeit", 220}};
    for (const auto &[column, width] : widths)
        tableViewTimestamps->setColumnWidth(int(rows.columns().indexOf(column)), width);
    connect_ok_cancel(*this, *buttonBox);
    connect(this, &QDialog::accepted, this, &DialogTimestampSelect::take_selection);
}

void DialogTimestampSelect::take_selection()
{
    // Drops the row of an earlier acceptance, so Ok without a selection leaves the map empty.
    data.clear();
    const QModelIndexList selected = tableViewTimestamps->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        data.insert("selected_row", m_rows.row(selected.first().row()));
}
