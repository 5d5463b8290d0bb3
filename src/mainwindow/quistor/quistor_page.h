#pragma once
// What every topic of the device page shares: the selection boxes' ids, the models of its tables
// and the group's named timers.

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QAbstractItemModel;
class QObject;
class QTableView;
class QTimer;

namespace QuistorPage {

// The id chosen in one of the page's selection boxes; 0 while none is chosen.
int box_id(const QComboBox *box);

// Shows `model` in the view and lets the view's previous model and selection go.
void replace_model(QTableView *view, QAbstractItemModel *model);
void show_placeholder(QTableView *view);

// A timer of `owner` among the window's named timers, so closing stops it; its slot does nothing
// once the window closes.
QTimer *create_timer(QObject *owner, QHash<QString, QTimer *> &timers, const QString &name, const char *where,
                     std::function<bool()> closing, std::function<void()> slot);

} // namespace QuistorPage
