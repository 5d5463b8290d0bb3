#pragma once
// What every topic of the device page shares: the page stack its dialogs open over, the models
// of its tables, the start list of the Zeitnahme tab and the group's named timers.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class KovraSqlTableModel;
class QComboBox;
class QAbstractItemModel;
class QObject;
class QTableView;
class QTimer;
class QWidget;
struct Ui_PageQuistor;

namespace QuistorPage {

// The parent of the group's dialogs: the window's page stack.
QWidget *page_stack(const Ui_PageQuistor &page);

// The id chosen in one of the page's selection boxes; 0 while none is chosen.
int box_id(const QComboBox *box);

// Shows `model` in the view and lets the view's previous model and selection go.
void replace_model(QTableView *view, QAbstractItemModel *model);
void show_placeholder(QTableView *view);

KovraSqlTableModel *startlist_model(const Ui_PageQuistor &page);

// The start list's starter ids by bib, read once per read of the list: every finish and every
// poll colours the list by thousands of bibs.
class StartlistBibs : public QObject
{
public:
    StartlistBibs(QObject *parent, const Ui_PageQuistor &page);

    // The starter ids of the start-list rows whose bib is one of `short_names`, in the list's order.
    QList<int> ids(const QStringList &short_names);
    // The same for several lists at once, each under its key.
    QHash<QString, QList<int>> ids_by_state(const QHash<QString, QStringList> &short_names);

private:
    struct Row
    {
        int row;
        int id;
    };
    // The list's rows by bib, read again when the page shows another list or the list changed.
    const QHash<QString, QList<Row>> &rows();
    void forget();

    const Ui_PageQuistor &m_page;
    QPointer<const KovraSqlTableModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    QHash<QString, QList<Row>> m_rows;
};

// A timer of `owner` among the window's named timers, so closing stops it; its slot does nothing
// once the window closes.
QTimer *create_timer(QObject *owner, QHash<QString, QTimer *> &timers, const QString &name, const char *where,
                     std::function<bool()> closing, std::function<void()> slot);

} // namespace QuistorPage
