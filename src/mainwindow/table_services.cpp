/*
 * Fills table views with catalogue models, empties them again, and adds and deletes rows through
 * the models they show. A table description moves into the model when a view is filled, and adding
 * a row later takes it back from the view's model, so a view must have been filled before a row
 * can be added. New rows go to the database by a statement of their own, deletions go through the
 * model, and both end with a fresh select. Failures reach the user through the shared message
 * boxes.
 */
#include "mainwindow/table_services.h"

#include "core/error_text.h"
#include "core/helper.h"
#include "database/table_definitions.h"
#include "models/q_sql_table_models.h"
#include "ui/add_record_dialog.h"
#include "ui/delegates.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

#include <algorithm>

// The two views are kept for one purpose: a deletion in the events view also reads the races view
// again.
TableServices::TableServices(QWidget &window, const MessageBoxes &boxes, std::function<int(QDialog &)> run_dialog,
                             std::function<void(const QString &)> open_link, std::function<QDateTime()> clock,
                             QTableView *events_view, QTableView *races_view)
    : m_window(window), m_boxes(boxes), m_run_dialog(std::move(run_dialog)), m_open_link(std::move(open_link)),
      m_clock(std::move(clock)), m_events_view(events_view), m_races_view(races_view)
{
}

// QTableView makes a new selection model for each new model and does not delete the one it had, so
// that one is fetched first and released here. If the view keeps its selection model, the
// comparison spares it. The previous item model stays alive; clear_model is what deletes one.
void TableServices::set_model(QTableView *view, QAbstractItemModel *model)
{
    QItemSelectionModel *previous = view->selectionModel();
    view->setModel(model);
    if (previous && previous != view->selectionModel())
        previous->deleteLater();
}

// Leaves the view without a model and deletes the model, its selection model and the view's own
// editors. Pointers to the model dangle afterwards, so whatever is still needed from it, such as
// its rows, must be taken before the call.
void TableServices::clear_model(QTableView *view)
{
    QAbstractItemModel *old = view->model();
    if (!old)
        return;
    // The column editors the view owns go with it; the next fill makes its own.
    QSet<QAbstractItemDelegate *> editors;
    // Runs while the model is still there to give the column count. The set keeps an editor that
    // serves several columns from being deleted twice, and the parent check spares delegates that
    // belong to someone else.
    for (int column = 0; column < old->columnCount(); ++column) {
        if (QAbstractItemDelegate *editor = view->itemDelegateForColumn(column); editor && editor->parent() == view)
            editors.insert(editor);
        view->setItemDelegateForColumn(column, nullptr);
    }
    // Fetched before setModel, which puts another selection model in its place. The deletes wait
    // until the view has let go of the model and the editors.
    QItemSelectionModel *selection = view->selectionModel();
    view->setModel(nullptr);
    delete selection;
    delete old;
    qDeleteAll(editors);
    // The headers make selection models of their own for the empty model and use the view's
    // instead; nothing else deletes those, so every emptied view would keep two more.
    for (QHeaderView *header : {view->horizontalHeader(), view->verticalHeader()}) {
        for (QItemSelectionModel *unused : header->findChildren<QItemSelectionModel *>(Qt::FindDirectChildrenOnly))
            if (unused != header->selectionModel())
                delete unused;
        // An emptied header keeps the room of every row it had, as Qt's lists keep their capacity
        // when cleared: about 1.2 MB for 100,000 rows. Its own state restored gives it new lists.
        header->restoreState(header->saveState());
    }
}

// Filter, edit strategy and order are set before the select, so one read brings the right rows in
// the right order. If the select fails, the error is shown and the view still gets the model with
// its columns, labels and editors.
QSqlTableModel *TableServices::show_table_contents(std::unique_ptr<AbstractTableInfo> table_info, QTableView *target,
                                                   const QString &sql_where,
                                                   QSqlTableModel::EditStrategy edit_strategy) const
{
    KovraSqlTableModel *model = get_table_model(std::move(table_info), target);
    // Refers to the description the model now owns; the pointer passed in was moved from and is
    // empty.
    const AbstractTableInfo &info = *model->table_info;
    if (!sql_where.isEmpty())
        model->setFilter(sql_where);
    const auto report = [&boxes = m_boxes](const QString &text) { boxes.show_error_message(text); };
    // With the view as context, the connection ends with the view or the model, whichever goes
    // first.
    QObject::connect(model, &KovraSqlTableModel::error, target, guarded("table error", report));
    model->setEditStrategy(edit_strategy);
    // Stays -1 when no sort column is named or the table lacks it; then neither an order nor an
    // arrow is set.
    const int sort_column = info.sortiert_nach.isEmpty() ? -1 : model->fieldIndex(info.sortiert_nach);
    if (sort_column >= 0)
        model->setSort(sort_column, Qt::AscendingOrder);
    if (!model->select())
        m_boxes.show_error_message(database_error_text(model->lastError()));
    set_model(target, model);
    if (sort_column >= 0) {
        // Only the arrow: the rows are in this order already.
        const QSignalBlocker quiet(target->horizontalHeader());
        target->horizontalHeader()->setSortIndicator(sort_column, Qt::AscendingOrder);
    }

    // Goes by position: the catalogue's real columns must stand in the same order as the model's,
    // or hiding and editors land on the wrong column.
    const QStringList real = info.real_column_names();
    for (int i = 0; i < real.size(); ++i) {
        const ColumnInfo &column = info.column(i);
        target->setColumnHidden(i, column.hidden);
        if (column.delegate.kind != EditorKind::None)
            target->setItemDelegateForColumn(i, create_delegate(column.delegate, target));
    }
    // Labels are matched by the name the header shows so far, not by position. A column without a
    // label keeps that name.
    const QList<QPair<QString, QString>> labels = info.column_names();
    for (int section = 0; section < model->columnCount(); ++section) {
        const QString header = model->headerData(section, Qt::Horizontal).toString();
        const auto label = std::find_if(labels.cbegin(), labels.cend(),
                                        [&header](const QPair<QString, QString> &entry) { return entry.first == header; });
        if (label != labels.cend())
            model->setHeaderData(section, Qt::Horizontal, ::tr(label->second));
    }
    // Sizes the columns once, after the labels are set so that their widths count; Interactive
    // then lets the user drag them.
    target->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    for (int section = 0; section < model->columnCount(); ++section)
        target->horizontalHeader()->setSectionResizeMode(section, QHeaderView::Interactive);
    return model;
}

// Returns an empty string on success, otherwise the text to show the user.
QString TableServices::insert_record(const AbstractTableInfo &table_info, const QList<QPair<QString, QString>> &inputs)
{
    // The row is written by name, never by model position: an empty field of a column with a
    // default is left out, so the database's default applies; other empty fields become NULL.
    QStringList columns;
    QStringList placeholders;
    QVariantList values;
    // Example: name "Lauf" and an empty ort give "(name, ort) VALUES (?, ?)" with "Lauf" and NULL;
    // if ort has a default, they give "(name) VALUES (?)". The three lists grow together, so each
    // placeholder meets its value.
    for (const auto &[name, text] : inputs) {
        const ColumnInfo column = table_info.columns.value(name);
        if (text.isEmpty() && column.has_default)
            continue;
        columns << name;
        placeholders << QStringLiteral("?");
        values << (text.isEmpty() ? QVariant() : QVariant(text));
    }
    QSqlQuery query;
    // When every field was left out, an empty column list would be invalid SQL, so the row is made
    // from defaults alone.
    const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_info.table_name)
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(table_info.table_name, columns.join(QStringLiteral(", ")),
                                                     placeholders.join(QStringLiteral(", ")));
    query.prepare(sql);
    for (const QVariant &value : std::as_const(values))
        query.addBindValue(value);
    if (query.exec())
        return QString();
    qWarning().noquote() << QStringLiteral("SQL Error Code %1: %2 - Statement: %3")
                                .arg(query.lastError().nativeErrorCode(), query.lastError().text(), sql);
    const QString text = database_error_text(query.lastError());
    // A row that collides with a stored one is named as such before the reason.
    if (query.lastError().nativeErrorCode() == QLatin1String("2067")
        || query.lastError().nativeErrorCode() == QLatin1String("1555"))
        return ::tr("Es existiert bereits eine Zeile mit dieser eindeutigen Eigenschaft:") + "\n" + text;
    return text;
}

// Asks for a row in a dialog and stores it. Without a catalogue model in the view nothing happens,
// and a cancelled dialog leaves the table unread.
void TableServices::database_add_record(QTableView *table_view, QWidget *parent, const QStringList &extra_hidden_fields,
                                        const QString &label_mode, const QString &title, const QString &info_text,
                                        const QList<QPair<QString, QString>> &presets) const
{
    auto *model = qobject_cast<KovraSqlTableModel *>(table_view->model());
    if (!model)
        return;
    AddRecordDialog dialog(*model->table_info, parent ? parent : &m_window, extra_hidden_fields, label_mode, title,
                           info_text, m_clock().date());
    // The link opens once the dialog has closed.
    QObject::connect(&dialog, &AddRecordDialog::internal_link_requested, &m_window,
                     [&window = m_window, open = m_open_link](const QString &link) {
                         // The function holds copies of the opener and the link, so it needs
                         // nothing from the dialog when it runs.
                         QTimer::singleShot(0, &window, guarded("internal_link_activated", [open, link] { open(link); }));
                     });
    if (m_run_dialog(dialog) != QDialog::Accepted)
        return;
    // Presets are appended and replace nothing, so a column should come either from the dialog or
    // from the presets.
    const QString failure = insert_record(*model->table_info, dialog.get_inputs() + presets);
    if (!failure.isEmpty())
        m_boxes.show_error_message(failure);
    // The insert bypassed the model, which learns of the new row only by reading again.
    model->select();
}

// Here `name` is the word for the kind of row used in the questions, while `name_column` is the
// column whose values identify the rows to the user.
void TableServices::delete_record(QTableView *table_view, const QString &name, const QString &name_column) const
{
    auto *model = qobject_cast<QSqlTableModel *>(table_view->model());
    QItemSelectionModel *selection = table_view->selectionModel();
    if (!model || !selection || !selection->hasSelection()) {
        m_boxes.show_error_message(::tr("Es wurden keine Zeilen zum Löschen markiert"));
        return;
    }
    // Where single cells can be selected, a row may turn up several times: cells (2,0), (2,3) and
    // (5,1) give rows 2 and 5. Otherwise selectedRows gives each row once.
    QList<int> rows;
    if (table_view->selectionBehavior() == QAbstractItemView::SelectItems) {
        for (const QModelIndex &index : selection->selectedIndexes())
            if (!rows.contains(index.row()))
                rows << index.row();
    } else {
        for (const QModelIndex &index : selection->selectedRows())
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    // A table without the name column names its rows by their id (column 0).
    const auto *catalogue_model = qobject_cast<const KovraSqlTableModel *>(model);
    const int column = catalogue_model && catalogue_model->table_info->columns.contains(name_column)
                           ? catalogue_model->table_info->get_column_number(name_column)
                           : 0;
    // Collected before anything is deleted, while the rows still have their contents.
    QStringList names;
    for (int row : std::as_const(rows))
        names << model->index(row, column).data().toString();

    // One row is named in the sentence, up to ten are listed one per line, and from eleven on only
    // the number is given.
    QString question;
    if (rows.size() == 1)
        question = ::tr("Soll %1 \"%2\" gelöscht werden?").arg(name, names.first());
    else if (rows.size() <= 10)
        question = ::tr("Sollen die folgenden %1 Zeilen gelöscht werden?").arg(rows.size()) + "\n" + names.join("\n");
    else
        question = ::tr("Sollen die %1 markierten Zeilen gelöscht werden?").arg(rows.size());
    if (m_boxes.msg_box(QMessageBox::Warning, ::tr("%1 löschen?").arg(name), question,
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // QSqlTableModel keeps a deleted row as a blank one until the next select, so the remaining
    // row numbers stay valid. A refused row is reported and the loop goes on, so part of the
    // selection may be gone at the end.
    for (int row : std::as_const(rows)) {
        if (!model->removeRow(row) && model->lastError().isValid()) {
            const QSqlError error = model->lastError();
            qWarning().noquote() << QStringLiteral("delete refused: %1 %2").arg(error.nativeErrorCode(), error.text());
            m_boxes.show_error_message(::tr("Fehler beim Löschen: ") + database_error_text(error));
        }
    }
    // Removes the blank rows and shows again those the database refused to delete.
    model->select();
    if (table_view == m_events_view) {
        if (auto *races = qobject_cast<QSqlTableModel *>(m_races_view->model()))
            races->select();
    }
}
