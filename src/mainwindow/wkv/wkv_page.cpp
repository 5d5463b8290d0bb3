/*
 * Applies filters, column choices, sorting, selections and context menus to the table views of the
 * preparation pages. `filtered_model` has to run first: it gives a view its SQL table model, and
 * the column functions read that model's record without a check for null. The menu functions are
 * used in sequence, from `view_menu` through added actions to `exec_menu`, which takes the menu
 * over and destroys it when it returns.
 */
#include "mainwindow/wkv/wkv_page.h"

#include "core/helper.h"
#include "database/table_definitions.h"
#include "database/table_definitions_base.h"
#include "mainwindow/table_services.h"
#include "mainwindow/window_services.h"
#include "models/q_sql_table_models.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QSqlRecord>
#include <QTableView>

namespace WkvPage {

// A view that already holds a SQL table model keeps it, so its header and selection model stay
// too. `make` is called only when there is none.
FilteredModel filtered_model(const TableServices &tables, QTableView *view,
                             const std::function<std::unique_ptr<AbstractTableInfo>()> &make, const QString &filter)
{
    if (auto *model = qobject_cast<QSqlTableModel *>(view->model())) {
        // A catalogue model skips the read when its rows are still current; a plain one is always
        // read again.
        if (auto *catalogue_model = qobject_cast<KovraSqlTableModel *>(model)) {
            catalogue_model->show_filtered(filter);
        } else {
            model->setFilter(filter);
            model->select();
        }
        return {model, false};
    }
    return {tables.show_table_contents(make(), view, filter), true};
}

std::unique_ptr<AbstractTableInfo> competitors_by_name()
{
    auto info = std::make_unique<TableWettkaempfer>();
    info->sortiert_nach = QStringLiteral("name");
    return info;
}

void hide_columns(QTableView *view, const QStringList &columns)
{
    // The view must already show a SQL table model, otherwise the cast gives null here.
    const QSqlRecord record = qobject_cast<QSqlTableModel *>(view->model())->record();
    for (const QString &column : columns)
        view->setColumnHidden(record.indexOf(column), true);
}

void sort_by(QSqlTableModel *model, const QString &column)
{
    model->sort(model->record().indexOf(column), Qt::AscendingOrder);
}

void show_only_columns(QTableView *view, const QStringList &columns)
{
    const QSqlRecord record = qobject_cast<QSqlTableModel *>(view->model())->record();
    for (int i = 0; i < record.count(); ++i)
        view->setColumnHidden(i, !columns.contains(record.fieldName(i)));
}

QList<int> selected_ids(QTableView *view)
{
    // `selectedRows` returns only rows selected across their full width. A view without a model
    // has no selection model and gives an empty list.
    QList<int> ids;
    if (view->selectionModel())
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            ids << index.data().toInt();
    return ids;
}

bool in_front(const QWidget &page)
{
    // The page stack hides every page but the one it shows.
    return !page.isHidden();
}

void on_submitted(QObject *context, const MessageBoxes &boxes, QSqlTableModel *model, const char *method,
                  std::function<void()> slot)
{
    auto action = user_action(boxes, method, std::move(slot));
    // Only catalogue models have the `submitted` signal; for another model nothing is connected
    // and `slot` never runs.
    if (auto *catalogue_model = qobject_cast<KovraSqlTableModel *>(model))
        QObject::connect(catalogue_model, &KovraSqlTableModel::submitted, context, action);
}

std::unique_ptr<QMenu> view_menu(QTableView *view)
{
    auto menu = std::make_unique<QMenu>(view);
    QFont font = view->font();
    font.setPointSize(11);
    menu->setFont(font);
    return menu;
}

void exec_menu(WindowSeams &seams, std::unique_ptr<QMenu> menu, QTableView *view, const QPoint &position)
{
    if (menu)
        seams.run_menu(*menu, view->viewport()->mapToGlobal(position));
}

void add_delete_action(QMenu &menu, QObject *context, const WindowServices &services, QTableView *view,
                       const QString &name, const QString &name_column)
{
    // The action keeps a reference to the table services and the bare view pointer, so both must
    // outlive the menu.
    QAction *remove = menu.addAction(::tr("markierte Zeile(n) löschen"), context,
                                     user_action(services.boxes, "delete_record",
                                                 [&tables = services.tables, view, name, name_column] {
                                                     tables.delete_record(view, name, name_column);
                                                 }));
    // Needs a view with a model, since the selection model is used unchecked.
    remove->setEnabled(view->selectionModel()->hasSelection());
}

Bestaetigung bestaetigung(const MessageBoxes &boxes, int yes, int buttons, int default_button)
{
    // The returned function holds `boxes` by reference and must not outlive it. A button other
    // than `yes` counts as a no.
    return [&boxes, yes, buttons, default_button](const QString &titel, const QString &text) {
        return boxes.msg_box(QMessageBox::Warning, titel, text, QMessageBox::StandardButtons(buttons),
                             QMessageBox::StandardButton(default_button))
               == yes;
    };
}

} // namespace WkvPage
