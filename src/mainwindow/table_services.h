#pragma once
// The generic table services every feature group uses: a catalogue table in a view with its
// German labels, hidden columns and editors; one new row through the add-record dialog; the
// deletion of the selected rows after a confirmation.

#include <QDateTime>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AbstractTableInfo;
class MessageBoxes;
class QDialog;
class QTableView;
class QWidget;

class TableServices
{
public:
    // `window` is the parent of the add-record dialog, `run_dialog` runs it, `open_link` takes the
    // links of its info text, `clock` tells the day its date fields start on. A deletion in
    // `events_view` reloads `races_view` as well.
    TableServices(QWidget &window, const MessageBoxes &boxes, std::function<int(QDialog &)> run_dialog,
                  std::function<void(const QString &)> open_link, std::function<QDateTime()> clock,
                  QTableView *events_view, QTableView *races_view);

    // Shows `model` in `view`; the selection model of the view's previous model goes (the view
    // keeps it otherwise, as it may be shared).
    static void set_model(QTableView *view, QAbstractItemModel *model);
    // Empties the view: its model, its selection model and its column editors go.
    static void clear_model(QTableView *view);
    // Puts the table into the view and returns its model; `sql_where` is a condition without WHERE.
    QSqlTableModel *show_table_contents(std::unique_ptr<AbstractTableInfo> table_info, QTableView *target,
                                        const QString &sql_where = QString(),
                                        QSqlTableModel::EditStrategy edit_strategy = QSqlTableModel::OnFieldChange) const;
    // `presets` are written into hidden fields of the new row (the event of a new competitor).
    void database_add_record(QTableView *table_view, QWidget *parent = nullptr,
                             const QStringList &extra_hidden_fields = {}, const QString &label_mode = QStringLiteral("db"),
                             const QString &title = QString(), const QString &info_text = QString(),
                             const QList<QPair<QString, QString>> &presets = {}) const;
    // `name` is what one row is ("Veranstaltung"), `name_column` the column naming the rows.
    void delete_record(QTableView *table_view, const QString &name, const QString &name_column) const;

private:
    // Writes one new row from the dialog's inputs; the database's error text, or "" on success.
    static QString insert_record(const AbstractTableInfo &table_info, const QList<QPair<QString, QString>> &inputs);

    QWidget &m_window;
    const MessageBoxes &m_boxes;
    std::function<int(QDialog &)> m_run_dialog;
    std::function<void(const QString &)> m_open_link;
    std::function<QDateTime()> m_clock;
    QTableView *m_events_view;
    QTableView *m_races_view;
};
