/*
 * Fills one table view with the starters of a race in the order of the chosen run and colours its
 * rows by the runners' states. show() installs the model on its first call and afterwards only
 * changes filter and order; the other methods fetch the model from the view and do nothing, or
 * answer empty, while there is none. Colours requested by bib go through rows(), a map from bib to
 * row and id that is kept until a model signal makes forget_rows() drop it. Dropping it also
 * clears m_results_coloured, which tells the caller to hand over the results of all bibs again.
 */
#include "mainwindow/quistor/timing_start_list.h"

#include "core/constants.h"
#include "database/database.h"
#include "database/table_definitions_views.h"
#include "mainwindow/table_services.h"
#include "models/q_sql_table_models.h"
#include "timing/heat.h"
#include "timing/next_runner.h"
#include "ui/delegates.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

TimingStartList::TimingStartList(QObject *parent, const WindowServices &services, QTableView &view,
                                 const Heat &heat)
    : QObject(parent), m_services(services), m_view(view), m_heat(heat)
{
}

// Asked from the view on each call and not stored, so a replaced model is noticed at once; null
// before show() has installed one.
KovraSqlTableModel *TimingStartList::model() const
{
    return qobject_cast<KovraSqlTableModel *>(m_view.model());
}

void TimingStartList::show(int wettkampf_id, int lauf)
{
    QTableView *view = &m_view;
    // Runs once per model. In SQL a comparison with NULL is true for no row, so the new list
    // starts empty.
    if (!model()) {
        m_services.tables.show_table_contents(std::make_unique<TableVStartliste>(true), view,
                                              QStringLiteral("wettkampf_id = NULL"));
        view->setItemDelegate(new RunnerStateHighlightedRowDelegate(view));
        // The start positions of the runs are needed for sorting, not for reading, so the view
        // hides these columns while the model keeps them.
        const TableVStartliste columns;
        for (int run = 1; run <= Kovra::MAX_LAEUFE; ++run)
            view->hideColumn(columns.get_column_number(TableVStartliste::startposition(run)));
    }
    if (wettkampf_id <= 0 || lauf <= 0)
        return;
    KovraSqlTableModel *list = model();
    list->setFilter(QStringLiteral("wettkampf_id = %1").arg(wettkampf_id));
    // The sort column depends on the run: run 2 sorts by startposition(2). setSort() only records
    // the order, so select() has to follow it.
    list->setSort(list->fieldIndex(TableVStartliste::startposition(lauf)), Qt::AscendingOrder);
    list->select();
    list->set_startlist_not_at_start(wettkampf_id, lauf);
}

// Works in two passes: first the bibs of each state are turned into ids through rows(), then each
// state's ids are handed to the model.
void TimingStartList::colour_bibs(const QList<std::pair<QString, QStringList>> &short_names_by_state)
{
    KovraSqlTableModel *list = model();
    if (!list)
        return;
    // All ids first: a colour that changes may make the list's rows be read again.
    const QHash<QString, QList<Row>> &by_bib = rows();
    QList<QList<int>> ids_by_state;
    for (const auto &[state, short_names] : short_names_by_state) {
        QList<Row> found;
        for (const QString &name : short_names) {
            const auto rows_of_bib = by_bib.constFind(name);
            if (rows_of_bib != by_bib.cend())
                found += rows_of_bib.value();
        }
        // A bib named twice gives its rows once.
        std::sort(found.begin(), found.end(), [](const Row &a, const Row &b) { return a.row < b.row; });
        // unique() drops equal neighbours only, hence the sort before it. With bib "12" named
        // twice and shown in row 4, found holds row 4 twice and keeps one.
        found.erase(std::unique(found.begin(), found.end(), [](const Row &a, const Row &b) { return a.row == b.row; }),
                    found.end());
        // Added even when no bib was found, so that entry i here belongs to entry i of
        // short_names_by_state.
        QList<int> &ids = ids_by_state.emplace_back();
        ids.reserve(found.size());
        for (const Row &row : std::as_const(found))
            ids << row.id;
    }
    // by_bib refers to m_rows, which forget_rows() may empty while colours are set, so this pass
    // reads only the collected ids.
    for (qsizetype i = 0; i < short_names_by_state.size(); ++i)
        list->set_ids_to_color(ids_by_state.at(i), short_names_by_state.at(i).first);
}

// A whole update replaces the id list of each result state through colour_bibs(); a partial one
// sends the model only the ids to add and to remove.
void TimingStartList::colour_results(const NewestStates &newest_states, bool whole)
{
    const QList<QString> states{Kovra::RunnerState::OK, Kovra::RunnerState::DQ, Kovra::RunnerState::NIZ};
    const auto colour_of = [](const std::optional<QString> &state) {
        return !state                                                                      ? QString()
               : *state == Kovra::RunnerState::DQ || *state == Kovra::RunnerState::NIZ ? *state
                                                                                           : Kovra::RunnerState::OK;
    };
    // Bibs without a time gather under the empty string, which is not among the states and so is
    // never passed on.
    if (whole) {
        QHash<QString, QStringList> by_state;
        for (const auto &[bib, state] : newest_states)
            by_state[colour_of(state)] << bib;
        // All three states are passed, even those without bibs: an empty list is what takes the
        // colour from a state's former rows.
        QList<std::pair<QString, QStringList>> colours;
        for (const QString &state : states)
            colours.append({state, by_state.value(state)});
        colour_bibs(colours);
        // Has to come after colour_bibs(): the rows() call in there may rebuild the map, and
        // forget_rows() then clears this flag.
        m_results_coloured = model() != nullptr;
        return;
    }
    KovraSqlTableModel *list = model();
    if (!list)
        return;
    const QHash<QString, QList<Row>> &by_bib = rows();
    QHash<QString, QList<int>> added;
    QHash<QString, QList<int>> removed;
    // If bib 7 turns from OK to DQ, its id goes into added for DQ and into removed for OK and NiZ.
    // Without a time its colour is empty, so the id lands in removed for all three. A bib that is
    // not in the list adds nothing.
    for (const auto &[bib, state] : newest_states) {
        const QString colour = colour_of(state);
        for (const Row &row : by_bib.value(bib))
            for (const QString &result : states)
                (result == colour ? added : removed)[result] << row.id;
    }
    for (const QString &state : states)
        list->change_ids_to_color(state, added.value(state), removed.value(state));
}

void TimingStartList::recolour_not_at_start()
{
    if (KovraSqlTableModel *list = model())
        list->set_startlist_not_at_start(m_heat.wettkampf_id, m_heat.lauf_nr);
}

void TimingStartList::recolour_not_at_start_if_changed()
{
    const KovraSqlTableModel *list = model();
    if (!list)
        return;
    // The colours follow the heat's times and start order (the data mark), the start list's rows
    // and the other colour lists; the polls mostly find all of them as they were.
    if (not_at_start_inputs(*list) == m_not_at_start_inputs)
        return;
    recolour_not_at_start();
    // Taken anew after the recolouring, which may itself raise the colour version; the values from
    // before would then differ at the next poll and colour again for nothing.
    m_not_at_start_inputs = not_at_start_inputs(*list);
}

TimingStartList::NotAtStartInputs TimingStartList::not_at_start_inputs(const KovraSqlTableModel &list) const
{
    // The list's address is only compared, never followed, so the remembered value may outlive the
    // model.
    return {m_heat.wettkampf_id, m_heat.lauf_nr, KovraDatabase::data_mark(), &list, list.rowCount(),
            list.ids_to_color.version()};
}

QList<int> TimingStartList::coloured_ids(const QString &state) const
{
    const KovraSqlTableModel *list = model();
    return list ? list->ids_to_color.ids(state) : QList<int>();
}

QList<StartlistRunner> TimingStartList::runners() const
{
    QList<StartlistRunner> runners;
    const KovraSqlTableModel *list = model();
    if (!list)
        return runners;
    const int id_column = list->id_column();
    const int bib_column = list->fieldIndex(QStringLiteral("startnummer"));
    for (int row = 0; row < list->rowCount(); ++row)
        runners.append({list->index(row, id_column).data().toInt(), list->index(row, bib_column).data().toString()});
    return runners;
}

QString TimingStartList::selected_bib() const
{
    const QTableView *view = &m_view;
    const KovraSqlTableModel *list = model();
    // selectedRows() reports a row only if all its columns are selected. Without a list or
    // selection model the result is empty, so the list is not used below when null.
    const QModelIndexList selected = list && view->selectionModel() ? view->selectionModel()->selectedRows()
                                                                    : QModelIndexList();
    return selected.isEmpty()
               ? QString()
               : list->index(selected.last().row(), list->fieldIndex(QStringLiteral("startnummer"))).data().toString();
}

const QHash<QString, QList<TimingStartList::Row>> &TimingStartList::rows()
{
    const KovraSqlTableModel *list = model();
    // m_rows_model turns null when its model is destroyed. Both sides can then be null while
    // m_rows still holds old rows, so a null list must not count as a match.
    if (list == m_rows_model && list)
        return m_rows;
    // Also cuts the connections to the former model, so each signal stays connected once.
    forget_rows();
    m_rows_model = list;
    if (!list)
        return m_rows;
    const auto changed = [this] { forget_rows(); };
    // Any of these signals can make row numbers or bibs outdated. The map is only dropped here and
    // built again at the next rows() call. A dataChanged without roles means that all roles may
    // have changed.
    m_rows_connections = {
        connect(list, &QAbstractItemModel::modelReset, this, changed),
        connect(list, &QAbstractItemModel::layoutChanged, this, changed),
        connect(list, &QAbstractItemModel::rowsInserted, this, changed),
        connect(list, &QAbstractItemModel::rowsRemoved, this, changed),
        connect(list, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                    // Colours change all day long and leave the bibs as they are.
                    if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                        forget_rows();
                }),
    };
    const int id_column = list->id_column();
    const int bib_column = list->fieldIndex(QStringLiteral("startnummer"));
    // Rows with the same bib collect under one key, which is why each value is a list.
    m_rows.reserve(list->rowCount());
    // The stored values, without the display's formatting and colours.
    for (int row = 0; row < list->rowCount(); ++row)
        m_rows[list->QSqlTableModel::data(list->index(row, bib_column)).toString()].append(
            {row, list->QSqlTableModel::data(list->index(row, id_column)).toInt()});
    return m_rows;
}

void TimingStartList::forget_rows()
{
    // Rows that are read again may include starters who never got a result colour.
    m_results_coloured = false;
    for (const QMetaObject::Connection &connection : std::as_const(m_rows_connections))
        disconnect(connection);
    m_rows_connections.clear();
    // Null marks the map as outdated, so the next rows() call reads the list again.
    m_rows_model = nullptr;
    m_rows.clear();
}
