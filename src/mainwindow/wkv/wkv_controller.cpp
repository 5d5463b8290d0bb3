#include "mainwindow/wkv/wkv_controller.h"

#include "core/helper.h"
#include "database/table_definitions.h"
#include "mainwindow/table_services.h"
#include "models/q_sql_table_models.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"
#include "ui/form/page_teilnehmer.h"
#include "ui/vorschauaufbau.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QSqlRecord>
#include <QTableView>

WkvController::WkvController(QObject *parent, const WindowServices &services, const WkvPages &pages,
                             QPrinter &printer, QThreadPool &threadpool)
    : QObject(parent), m_services(services), m_pages(pages), m_printer(printer), m_busy(&services.window)
{
    const Vorschauaufbau::Umgebung umgebung{threadpool, services.closing, services.status_text};
    m_state.startliste = new Vorschauaufbau(pages.participants.textEditWkvStartlisteVorschau, umgebung, QString(),
                                            ::tr("Startliste wird aufgebaut …"), this);
    m_state.verteilliste = new Vorschauaufbau(pages.participants.textEditWkvVerteilliste, umgebung, QString(),
                                              ::tr("Startnummern-Verteillisten werden aufgebaut …"), this);
}

Bestaetigung WkvController::bestaetigung(int yes, int buttons, int default_button) const
{
    return [this, yes, buttons, default_button](const QString &titel, const QString &text) {
        return m_services.boxes.msg_box(QMessageBox::Warning, titel, text, QMessageBox::StandardButtons(buttons),
                                        QMessageBox::StandardButton(default_button))
               == yes;
    };
}

void WkvController::on_submitted(QSqlTableModel *model, const char *method, std::function<void()> slot)
{
    auto action = user_action(m_services.boxes, method, std::move(slot));
    if (auto *catalogue_model = qobject_cast<KovraSqlTableModel *>(model))
        connect(catalogue_model, &KovraSqlTableModel::submitted, this, action);
}

WkvController::FilteredModel WkvController::filtered_model(
    QTableView *view, const std::function<std::unique_ptr<AbstractTableInfo>()> &make, const QString &filter) const
{
    if (auto *model = qobject_cast<QSqlTableModel *>(view->model())) {
        if (auto *catalogue_model = qobject_cast<KovraSqlTableModel *>(model)) {
            catalogue_model->zeigen(filter);
        } else {
            model->setFilter(filter);
            model->select();
        }
        return {model, false};
    }
    return {m_services.tables.show_table_contents(make(), view, filter), true};
}

void WkvController::hide_columns(QTableView *view, const QStringList &columns)
{
    const QSqlRecord record = qobject_cast<QSqlTableModel *>(view->model())->record();
    for (const QString &column : columns)
        view->setColumnHidden(record.indexOf(column), true);
}

void WkvController::sort_by(QSqlTableModel *model, const QString &column)
{
    model->sort(model->record().indexOf(column), Qt::AscendingOrder);
}

void WkvController::show_only_columns(QTableView *view, const QStringList &columns)
{
    const QSqlRecord record = qobject_cast<QSqlTableModel *>(view->model())->record();
    for (int i = 0; i < record.count(); ++i)
        view->setColumnHidden(i, !columns.contains(record.fieldName(i)));
}

QList<int> WkvController::selected_ids(QTableView *view)
{
    QList<int> ids;
    if (view->selectionModel())
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            ids << index.data().toInt();
    return ids;
}

std::unique_ptr<QMenu> WkvController::view_menu(QTableView *view)
{
    auto menu = std::make_unique<QMenu>(view);
    QFont font = view->font();
    font.setPointSize(11);
    menu->setFont(font);
    return menu;
}

void WkvController::exec_menu(std::unique_ptr<QMenu> menu, QTableView *view, const QPoint &position) const
{
    if (menu)
        m_services.seams.run_menu(*menu, view->viewport()->mapToGlobal(position));
}

void WkvController::add_delete_action(QMenu &menu, QTableView *view, const QString &name, const QString &name_column)
{
    QAction *remove = menu.addAction(tr("markierte Zeile(n) löschen"), this,
                                     user_action(m_services.boxes, "delete_record", [this, view, name, name_column] {
                                         m_services.tables.delete_record(view, name, name_column);
                                     }));
    remove->setEnabled(view->selectionModel()->hasSelection());
}
