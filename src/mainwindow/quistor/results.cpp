// The timing results table of the heat and the start list's colours by result state.

#include "mainwindow/quistor/results.h"

#include "core/config.h"
#include "database/database.h"
#include "mainwindow/quistor/page.h"
#include "models/q_sql_table_models.h"
#include "models/results_table_model.h"
#include "timing/heat.h"
#include "ui/delegates.h"
#include "ui/form/page_quistor.h"

#include <QItemSelectionModel>
#include <QTableView>

TimingResults::TimingResults(QObject *parent, const WindowServices &services, Ui_PageQuistor &page, const Heat &heat)
    : QObject(parent), m_services(services), m_page(page), m_heat(heat)
{
}

// Builds a new model on each call and carries the selection over by the text in column 0. Without
// a complete heat or without stored times it shows the placeholder and returns before the start
// list is coloured.
void TimingResults::quistor_timing_results_display()
{
    if (m_services.closing())
        return;
    QTableView *view = m_page.tableViewQuistorErgebnisse;
    const int wettkampf_id = m_heat.wettkampf_id;
    const int lauf = m_heat.lauf_nr;
    if (wettkampf_id == 0 || lauf == 0) {
        QuistorPage::show_placeholder(view);
        return;
    }
    QString selected_index;
    // The type check keeps text of the placeholder from being taken for a selected result. If
    // several rows are selected, only the last one returned is remembered.
    if (qobject_cast<ResultsTableModel *>(view->model()) && view->selectionModel()) {
        const QModelIndexList rows = view->selectionModel()->selectedRows(0);
        if (!rows.isEmpty())
            selected_index = rows.last().data().toString();
    }
    const QVariantMap heat{{QStringLiteral(":wettkampf_id"), wettkampf_id}, {QStringLiteral(":lauf_nr"), lauf}};
    const auto modus = static_cast<ResultsTableModel::Modus>(
        KovraDatabase::select_one_field(QStringLiteral("SELECT modus_wertung FROM wettkaempfe WHERE id = :wettkampf_id"),
                                        heat)
            .toInt());
    const int times = KovraDatabase::select_one_field(
                          QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr"),
                          heat)
                          .toInt();
    if (times == 0) {
        QuistorPage::show_placeholder(view);
        return;
    }
    // Owned by the view, so the next `replace_model` can delete it.
    auto *model = new ResultsTableModel(wettkampf_id, lauf, modus, view);
    QuistorPage::replace_model(view, model);
    // Set once and kept, since a new delegate per refresh would pile up as children of the view.
    if (!qobject_cast<RunnerStateHighlightedRowDelegate *>(view->itemDelegate()))
        view->setItemDelegate(new RunnerStateHighlightedRowDelegate(view));
    // Hiding affects only the display; the model still delivers column 0 for the selection.
    view->setColumnHidden(0, !m_services.config.debug_mode());
    view->resizeColumnsToContents();

    // Sorts bibs by the text shown: with 12 "DQ", 7 "NiZ" and 9 empty, `dq` gets 12, `niz` 7 and
    // `ok` 9. Any other text counts as OK too.
    QStringList dq, niz, ok;
    const int state_column = model->get_column_number(QStringLiteral("gueltig"));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString bib = model->index(row, 1).data().toString();
        const QString shown = model->index(row, state_column).data().toString();
        (shown == QLatin1String("DQ") ? dq : shown == QLatin1String("NiZ") ? niz : ok) << bib;
    }
    // The start list may have no such model yet; then colouring is skipped.
    if (KovraSqlTableModel *startlist = QuistorPage::startlist_model(m_page)) {
        startlist->set_ids_to_color(QuistorPage::startlist_ids(m_page, ok), QStringLiteral("OK"));
        startlist->set_ids_to_color(QuistorPage::startlist_ids(m_page, dq), QStringLiteral("DQ"));
        startlist->set_ids_to_color(QuistorPage::startlist_ids(m_page, niz), QStringLiteral("NiZ"));
    }

    if (selected_index.isEmpty())
        return;
    // Searches by text because the row may have moved in the new model; if it is gone, nothing is
    // selected.
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == selected_index)
            view->selectionModel()->select(model->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
