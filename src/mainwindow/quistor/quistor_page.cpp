/*
 * Helpers that read a selection box, exchange the model of a table view and create named timers;
 * the exchange relies on ownership, deleting an old model only if the view is its parent.
 */
#include "mainwindow/quistor/quistor_page.h"

#include "mainwindow/table_services.h"
#include "models/q_custom_table_models.h"
#include "ui/shell/guarded.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

namespace QuistorPage {

int box_id(const QComboBox *box)
{
    // Without a current item the data is invalid and gives 0; so does data that cannot be
    // converted to a number.
    const QVariant data = box->currentData();
    return data.isValid() ? data.toInt() : 0;
}

void replace_model(QTableView *view, QAbstractItemModel *model)
{
    // Must be read before the exchange, after which the view no longer returns it.
    QAbstractItemModel *old = view->model();
    // The polls replace these models every few seconds all day long.
    TableServices::set_model(view, model);
    if (old && old->parent() == view)
        old->deleteLater();
}

void show_placeholder(QTableView *view)
{
    // A poll that finds the queue still empty changes nothing.
    if (qobject_cast<const EmptyTableModel *>(view->model()))
        return;
    // The view as parent lets the next `replace_model` delete it.
    replace_model(view, new EmptyTableModel(view));
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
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
