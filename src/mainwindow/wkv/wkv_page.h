#pragma once
// What the topics of the preparation pages share: their tables' models read with a filter, the
// columns shown, the selected ids, the views' context menus and the warning-box questions of the
// preparation logic.

#include "preparation/bestaetigung.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class AbstractTableInfo;
class MessageBoxes;
class QMenu;
class QObject;
class QPoint;
class QSqlTableModel;
class QTableView;
class QWidget;
class TableServices;
struct WindowSeams;
struct WindowServices;

namespace WkvPage {

struct FilteredModel
{
    QSqlTableModel *model;
    // True when the view got its model just now.
    bool created;
};

// The view's model with `filter` applied: made by `make` on first use, else refiltered and re-read.
FilteredModel filtered_model(const TableServices &tables, QTableView *view,
                             const std::function<std::unique_ptr<AbstractTableInfo>()> &make, const QString &filter);
// The event's competitors, read in name order at once: sorting after the first read would read again.
std::unique_ptr<AbstractTableInfo> competitors_by_name();
void hide_columns(QTableView *view, const QStringList &columns);
void sort_by(QSqlTableModel *model, const QString &column);
void show_only_columns(QTableView *view, const QStringList &columns);
// Column 0 (the id) of the selected rows.
QList<int> selected_ids(QTableView *view);
// True while the window's page stack shows `page`. A page in the back fills no tables and builds
// no previews: it does so when it is shown.
bool in_front(const QWidget &page);

// Runs `slot` as a user action of `context` whenever the model saved an edit.
void on_submitted(QObject *context, const MessageBoxes &boxes, QSqlTableModel *model, const char *method,
                  std::function<void()> slot);

// An empty menu for the view, in its font at 11 point; `exec_menu` opens one at the click.
std::unique_ptr<QMenu> view_menu(QTableView *view);
void exec_menu(WindowSeams &seams, std::unique_ptr<QMenu> menu, QTableView *view, const QPoint &position);
// "markierte Zeile(n) löschen", enabled while rows are selected; `name` is what one row is.
void add_delete_action(QMenu &menu, QObject *context, const WindowServices &services, QTableView *view,
                       const QString &name, const QString &name_column);

// A question in a warning box; true when the user chose `yes`.
Bestaetigung bestaetigung(const MessageBoxes &boxes, int yes, int buttons, int default_button);

} // namespace WkvPage
