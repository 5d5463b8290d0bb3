#pragma once
// Age groups: the templates on the left of tab 1, the race's groups on its right, and on tab 2
// the competitors made starters of the race or taken off it, the activation of groups and the
// assignment of the starters. A recomputation of the starters' age groups refreshes the start
// list.

#include "mainwindow/window_services.h"
#include "mainwindow/wkv/wkv_widgets.h"
#include "preparation/altersklassen.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ChosenRace;
class QMenu;
class QPoint;
class QTableView;
class QWidget;
class StartList;
class TableReads;
struct AgeGroupInput;

class AgeGroups : public QObject
{
    Q_OBJECT

public:
    // The competitors and the starters are read by `reads`; the groups are few and read at once.
    AgeGroups(QObject *parent, const WindowServices &services, QWidget &page_stack, const AgeGroupsWidgets &widgets,
              const ChosenRace &chosen, StartList &start_list, TableReads &reads);

    void wkv_altersklassen_vorlage_update();
    // Refills the template box, chooses `current_name` when given and shows the chosen template.
    void vorlagen_box_update(const QString &current_name = {});
    void wkv_vorlage_anlegen();
    void wkv_vorlage_kopieren();
    void wkv_vorlage_umbenennen();
    void wkv_vorlage_loeschen();
    void wkv_altersklassen_set_from_template();
    void wkv_starter_altersklassen_berechnen();
    void wkv_altersklassen_activate(Altersklassen::Aktivierung mode);
    void wkv_altersklassen_deactivate();
    void wkv_altersklassen_zuordnen(bool alle);
    void wkv_altersklassen_wettkaempfer_update();
    void wkv_altersklassen_mark_active_rows();
    // The competitors marked on tab 2 (or all of them, or those registered for the race's
    // discipline) made starters of the race, or the marked ones taken off it.
    void wkv_wettkaempfer_activate();
    void wkv_wettkaempfer_activate_all();
    void wkv_wettkaempfer_activate_discipline();
    void wkv_wettkaempfer_deactivate();
    // Leaving the participants page lets tab 2's big tables go.
    void teilnehmer_verlassen();
    // The menus of the template's and the race's groups; nothing while the view has no model.
    std::unique_ptr<QMenu> wkv_altersklassen_vorlagen_menu();
    std::unique_ptr<QMenu> wkv_wettkampf_altersklassen_menu();
    void wkv_altersklassen_vorlagen_context_menu(const QPoint &position);
    void wkv_wettkampf_altersklassen_context_menu(const QPoint &position);

private:
    // "Altersklasse hinzufügen" (through the add dialog and `add`, then `after_dialog` whatever the
    // answer) and "markierte Zeile(n) löschen" for a view of age groups.
    std::unique_ptr<QMenu> age_group_menu(QTableView *view, bool can_add,
                                          const std::function<void(const AgeGroupInput &)> &add,
                                          const std::function<void()> &after_dialog);

    WindowServices m_services;
    QWidget &m_page_stack;
    const AgeGroupsWidgets m_widgets;
    const ChosenRace &m_chosen;
    StartList &m_start_list;
    TableReads &m_reads;
};
