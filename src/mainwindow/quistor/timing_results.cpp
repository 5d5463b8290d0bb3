#include "mainwindow/quistor/timing_results.h"

#include "core/config.h"
#include "database/database.h"
#include "mainwindow/quistor/quistor_page.h"
#include "mainwindow/quistor/timing_start_list.h"
#include "models/results_table_model.h"
#include "timing/heat.h"
#include "ui/delegates.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace {

// Beyond so many timing indexes the whole table is read again.
constexpr qsizetype few_indexes = 3;

} // namespace

TimingResults::TimingResults(QObject *parent, const WindowServices &services, QTableView &view, const Heat &heat,
                             TimingStartList &startlist)
    : QObject(parent), m_services(services), m_view(view), m_heat(heat), m_startlist(startlist)
{
}

void TimingResults::quistor_timing_results_display(const QStringList &geraete_indizes)
{
    if (m_services.closing())
        return;
    QTableView *view = &m_view;
    const int wettkampf_id = m_heat.wettkampf_id;
    const int lauf = m_heat.lauf_nr;
    if (wettkampf_id == 0 || lauf == 0) {
        QuistorPage::show_placeholder(view);
        return;
    }
    const QVariantMap heat{{QStringLiteral(":wettkampf_id"), wettkampf_id}, {QStringLiteral(":lauf_nr"), lauf}};
    const auto modus = static_cast<ResultsTableModel::Modus>(
        KovraDatabase::select_one_field(QStringLiteral("SELECT modus_wertung FROM wettkaempfe WHERE id = :wettkampf_id"),
                                        heat)
            .toInt());
    const bool times = KovraDatabase::select_one_field(
                           QStringLiteral("SELECT EXISTS (SELECT 1 FROM zeiten WHERE wettkampf_id = :wettkampf_id "
                                          "AND lauf_nr = :lauf_nr)"),
                           heat)
                           .toBool();
    if (!times) {
        QuistorPage::show_placeholder(view);
        return;
    }
    // After a finish or a correction most rows are as they were: only the changed ones change,
    // so the table keeps its selection, position and column widths.
    auto *model = qobject_cast<ResultsTableModel *>(view->model());
    bool whole = geraete_indizes.isEmpty() || geraete_indizes.size() > few_indexes;
    if (!model || model->wettkampf_id != wettkampf_id || model->lauf != lauf || model->modus() != modus
        || !read_again(*model, geraete_indizes)) {
        show_results_model(view, new ResultsTableModel(wettkampf_id, lauf, modus, view));
        model = qobject_cast<ResultsTableModel *>(view->model());
        whole = true;
    }
    // The start list follows the bibs whose times changed; the newest time of a bib gives its
    // colour.
    const QStringList changed = model->take_changed_bibs();
    if (whole || !m_startlist.results_coloured()) {
        m_startlist.colour_results(model->newest_states(), true);
    } else if (!changed.isEmpty()) {
        TimingStartList::NewestStates states;
        for (const QString &bib : changed)
            states.append({bib, model->newest_state(bib)});
        m_startlist.colour_results(states, false);
    }
    KovraDatabase::release_read_pages();
}

void TimingResults::clear()
{
    QuistorPage::replace_model(&m_view, nullptr);
}

QStringList TimingResults::shown_bibs() const
{
    QStringList bibs;
    if (const auto *model = qobject_cast<const ResultsTableModel *>(m_view.model()))
        for (int row = 0; row < model->rowCount(); ++row)
            bibs << model->index(row, 1).data().toString();
    return bibs;
}

void TimingResults::show_results_model(QTableView *view, ResultsTableModel *model)
{
    // The selection follows the timing index, found by its key in either model.
    const QString index_key = QStringLiteral("i");
    QString selected_index;
    if (const auto *old = qobject_cast<ResultsTableModel *>(view->model()); old && view->selectionModel()) {
        const QModelIndexList rows = view->selectionModel()->selectedRows(old->get_column_number(index_key));
        if (!rows.isEmpty())
            selected_index = rows.last().data().toString();
    }
    QuistorPage::replace_model(view, model);
    if (!qobject_cast<RunnerStateHighlightedRowDelegate *>(view->itemDelegate()))
        view->setItemDelegate(new RunnerStateHighlightedRowDelegate(view));
    const int index_column = model->get_column_number(index_key);
    view->setColumnHidden(index_column, !m_services.config.debug_mode());
    view->resizeColumnsToContents();
    if (selected_index.isEmpty())
        return;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, index_column).data().toString() == selected_index)
            view->selectionModel()->select(model->index(row, index_column),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool TimingResults::read_again(ResultsTableModel &model, const QStringList &geraete_indizes)
{
    // Beyond a few timing indexes one read of the whole table costs less than one per index. The
    // table widens its columns for the rows that change.
    if (geraete_indizes.isEmpty() || geraete_indizes.size() > few_indexes)
        return model.neu_lesen();
    return std::all_of(geraete_indizes.cbegin(), geraete_indizes.cend(),
                       [&model](const QString &geraete_index) { return model.neu_lesen(geraete_index); });
}
