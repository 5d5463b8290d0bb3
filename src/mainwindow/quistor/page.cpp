#include "mainwindow/quistor/page.h"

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
    QItemSelectionModel *old_selection = view->selectionModel();
    view->setModel(model);
    // The polls replace these models every few seconds all day long.
    if (old_selection && old_selection != view->selectionModel())
        old_selection->deleteLater();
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
    QList<int> ids;
    const KovraSqlTableModel *model = startlist_model(page);
    if (!model)
        return ids;
    const int bib_column = model->fieldIndex(QStringLiteral("startnummer"));
    for (int row = 0; row < model->rowCount(); ++row)
        if (short_names.contains(model->index(row, bib_column).data().toString()))
            ids << model->index(row, 0).data().toInt();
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
