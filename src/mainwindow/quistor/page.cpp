/*
 * Helpers for the device page: swapping the models of its table views, finding the start list's
 * row ids by bib, and creating named timers. The bib lookup reads the start list's model once into
 * a hash and answers from it until a signal of the model drops the hash; the next lookup builds it
 * anew. Lookup and models meet in the table view alone, so a replaced start list is noticed by its
 * new model pointer.
 */
#include "mainwindow/quistor/page.h"

#include "mainwindow/table_services.h"
#include "models/q_custom_table_models.h"
#include "models/q_sql_table_models.h"
#include "ui/form/page_quistor.h"
#include "ui/shell/guarded.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace QuistorPage {

QWidget *page_stack(const Ui_PageQuistor &page)
{
    return page.pageQuistor->parentWidget();
}

// Gives 0 when nothing is selected or the entry carries no data; data that is no number ends as 0
// too.
int box_id(const QComboBox *box)
{
    const QVariant data = box->currentData();
    return data.isValid() ? data.toInt() : 0;
}

// `model` must not be the one already shown: if the view is its parent, it would be deleted while
// in use.
void replace_model(QTableView *view, QAbstractItemModel *model)
{
    QAbstractItemModel *old = view->model();
    // The polls replace these models every few seconds all day long.
    TableServices::set_model(view, model);
    // Only a model parented to the view is deleted, as others belong to someone else. Deletion
    // waits for the event loop, so code still running on the old model can finish.
    if (old && old->parent() == view)
        old->deleteLater();
}

void show_placeholder(QTableView *view)
{
    // A poll that finds the queue still empty changes nothing.
    if (qobject_cast<const EmptyTableModel *>(view->model()))
        return;
    replace_model(view, new EmptyTableModel(view));
    // Has to follow the model change, since the header has no section 0 before a model gives it a
    // column.
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

KovraSqlTableModel *startlist_model(const Ui_PageQuistor &page)
{
    return qobject_cast<KovraSqlTableModel *>(page.tableViewQuistorStartliste->model());
}

StartlistBibs::StartlistBibs(QObject *parent, const Ui_PageQuistor &page) : QObject(parent), m_page(page)
{
}

QList<int> StartlistBibs::ids(const QStringList &short_names)
{
    return ids_by_state({{QString(), short_names}}).value(QString());
}

// Each key of the input gets an entry in the result, with an empty list if none of its bibs is
// found. Ids come in row order, not in the order of the names.
QHash<QString, QList<int>> StartlistBibs::ids_by_state(const QHash<QString, QStringList> &short_names)
{
    const QHash<QString, QList<Row>> &by_bib = rows();
    QHash<QString, QList<int>> ids;
    for (auto it = short_names.cbegin(); it != short_names.cend(); ++it) {
        QList<Row> found;
        for (const QString &name : it.value()) {
            const auto rows_of_bib = by_bib.constFind(name);
            if (rows_of_bib != by_bib.cend())
                found += rows_of_bib.value();
        }
        // A bib named twice gives its rows once.
        std::sort(found.begin(), found.end(), [](const Row &a, const Row &b) { return a.row < b.row; });
        // std::unique drops only neighbours, hence the sort before it: rows 4, 2, 4 become 2, 4, 4
        // and then 2, 4.
        found.erase(std::unique(found.begin(), found.end(), [](const Row &a, const Row &b) { return a.row == b.row; }),
                    found.end());
        QList<int> &state_ids = ids[it.key()];
        state_ids.reserve(found.size());
        for (const Row &row : std::as_const(found))
            state_ids << row.id;
    }
    return ids;
}

// The reference points to the cache itself, which forget() empties, so it must not be kept beyond
// the lookup.
const QHash<QString, QList<StartlistBibs::Row>> &StartlistBibs::rows()
{
    const KovraSqlTableModel *model = startlist_model(m_page);
    if (model == m_model && model)
        return m_rows;
    forget();
    m_model = model;
    if (!model)
        return m_rows;
    // The first change also cuts the connections, so a burst of further signals costs nothing
    // until the next lookup connects again.
    const auto changed = [this] { forget(); };
    m_connections = {
        connect(model, &QAbstractItemModel::modelReset, this, changed),
        connect(model, &QAbstractItemModel::layoutChanged, this, changed),
        connect(model, &QAbstractItemModel::rowsInserted, this, changed),
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                    // Colours change all day long and leave the bibs as they are.
                    if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                        forget();
                }),
    };
    const int bib_column = model->fieldIndex(QStringLiteral("startnummer"));
    m_rows.reserve(model->rowCount());
    // The stored values, without the display's formatting and colours.
    for (int row = 0; row < model->rowCount(); ++row)
        m_rows[model->QSqlTableModel::data(model->index(row, bib_column)).toString()].append(
            {row, model->QSqlTableModel::data(model->index(row, 0)).toInt()});
    return m_rows;
}

void StartlistBibs::forget()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = nullptr;
    m_rows.clear();
}

// The timer comes back without an interval and not started; both are left to the caller. A name
// used twice replaces the entry in `timers`, while the earlier timer lives on with its owner.
QTimer *create_timer(QObject *owner, QHash<QString, QTimer *> &timers, const QString &name, const char *where,
                     std::function<bool()> closing, std::function<void()> slot)
{
    auto *timer = new QTimer(owner);
    timers.insert(name, timer);
    QObject::connect(timer, &QTimer::timeout, owner, guarded(where, [closing = std::move(closing), slot = std::move(slot)] {
                         if (!closing())
                             slot();
                     }));
    return timer;
}

} // namespace QuistorPage
