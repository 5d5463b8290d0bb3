#pragma once
// Page 9: the stored points lists with their search, the downloads of the DSV lists and of the
// Pistenbuch list, the import of a list file and the take-over of list rows into the event and
// race chosen on the participants page. Downloads and stores run behind the group's busy box.

#include "mainwindow/window_services.h"
#include "mainwindow/wkv/wkv_widgets.h"

#include <QObject>
#include <QStringList>

#include <functional>

class BusyWorkers;
class ChosenRace;
class QPoint;
class QSqlTableModel;
class QWidget;
class WorkerProgress;
struct Punkteliste;

class PointsLists : public QObject
{
    Q_OBJECT

public:
    // Rows are taken over into the event and race of `chosen`.
    PointsLists(QObject *parent, const WindowServices &services, QWidget &page_stack, const PointsListsWidgets &widgets,
                const ChosenRace &chosen, BusyWorkers &workers);

    // The chosen points list, filtered by the search text from its third character on.
    void wkv_dsv_punktelisten_show();
    // The downloads run as workers behind the busy box with Abbrechen; their lists are stored by
    // a worker of their own through its own connection.
    void wkv_dsv_punktelisten_download();
    void wkv_pistenbuch_liste_download();
    void wkv_dsv_punktelisten_file_import();
    void wkv_dsv_punktelisten_import(const QStringList &paths);
    void wkv_pistenbuch_liste_success(const Punkteliste &rows);
    // Takes the selected list rows over into the chosen event, or also into the chosen race.
    void wkv_punktelisten_context_menu(const QPoint &position);
    // Leaving page 9 lets the list's model go: a list has tens of thousands of rows.
    void punktelisten_verlassen();

private:
    // Stores downloaded or chosen lists through `import` on a worker behind the busy box, then
    // shows page 9; `text` gets the number of entries.
    void store_lists(const QString &name, std::function<int(WorkerProgress &)> import, const QString &title,
                     const QString &text);
    void punktelisten_uebernehmen(qint64 event_id, qint64 race_id);

    WindowServices m_services;
    QWidget &m_page_stack;
    const PointsListsWidgets m_widgets;
    const ChosenRace &m_chosen;
    BusyWorkers &m_workers;
    // The entries of the chosen list, made when page 9 is first shown.
    QSqlTableModel *m_punkte_model = nullptr;
};
