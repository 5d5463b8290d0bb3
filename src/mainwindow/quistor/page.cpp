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

namespace QuistorPage {

QWidget *page_stack(const Ui_PageQuistor &page)
{
    return page.pageQuistor->parentWidget();
}

int box_id(const QComboBox *box)
{
    const QVariant data = box->currentData();
    return data.isValid() ? data.toInt() : 0;
}

void replace_model(QTableView *view, QAbstractItemModel *model)
{
    QAbstractItemModel *old = view->model();
    // The polls replace these models every few seconds all day long.
    TableServices::set_model(view, model);
    if (old && old->parent() == view)
        old->deleteLater();
}

void show_placeholder(QTableView *view)
{
    replace_model(view, new EmptyTableModel(view));
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

KovraSqlTableModel *startlist_model(const Ui_PageQuistor &page)
{
    return qobject_cast<KovraSqlTableModel *>(page.tableViewQuistorStartliste->model());
}

QList<int> startlist_ids(const Ui_PageQuistor &page, const QStringList &short_names)
{
    return startlist_ids_by_state(page, {{QString(), short_names}}).value(QString());
}

QHash<QString, QList<int>> startlist_ids_by_state(const Ui_PageQuistor &page,
                                                  const QHash<QString, QStringList> &short_names)
{
    QHash<QString, QList<int>> ids;
    const KovraSqlTableModel *model = startlist_model(page);
    if (!model)
        return ids;
    // One pass over the start list, whatever the number of names: a heat has thousands of both.
    QHash<QString, QString> state_of;
    for (auto it = short_names.cbegin(); it != short_names.cend(); ++it) {
        ids.insert(it.key(), {});
        for (const QString &name : it.value())
            state_of.insert(name, it.key());
    }
    const int bib_column = model->fieldIndex(QStringLiteral("startnummer"));
    // The stored values, without the display's formatting and colours.
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto state = state_of.constFind(model->QSqlTableModel::data(model->index(row, bib_column)).toString());
        if (state != state_of.cend())
            ids[state.value()] << model->QSqlTableModel::data(model->index(row, 0)).toInt();
    }
    return ids;
}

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
