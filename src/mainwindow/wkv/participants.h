#pragma once
// The participants page: its event and race boxes, its tabs, the competitors of the event and the
// starters' list points. Choosing an event or race refreshes the age groups and the start list of
// the page.

#include "mainwindow/window_services.h"
#include "mainwindow/wkv/wkv_widgets.h"

#include <QObject>

#include <memory>

class AgeGroups;
class ChosenRace;
class QMenu;
class QPoint;
class QWidget;
class StartList;
class TableReads;

class Participants : public QObject
{
    Q_OBJECT

public:
    // Without a chosen event the page takes over the event and race marked on the events page.
    // The page's large tables are read by `reads`.
    Participants(QObject *parent, const WindowServices &services, QWidget &page_stack,
                 const ParticipantsWidgets &widgets, const ChosenRace &chosen, AgeGroups &age_groups,
                 StartList &start_list, TableReads &reads);

    void wkv_wettkaempfer_show();
    // The page on the event and race marked on the events page, whatever its boxes held.
    void show_marked_race();
    // Leaving the page lets its big tables and the start list's documents go; showing it again
    // reads them anew.
    void teilnehmer_verlassen();
    // The page, opened on its start-list tab.
    void wkv_startliste_show();
    void wkv_veranstaltungen_combobox_update();
    void wkv_wettkaempfe_combobox_update();
    void wkv_tab_click_handler(int index);
    std::unique_ptr<QMenu> wkv_teilnehmer_menu();
    void wkv_teilnehmer_context_menu(const QPoint &position);
    void wkv_wettkaempfer_add();
    // The starters' points from the stored points lists, after a question.
    void wkv_listenpunkte_aktualisieren();

private:
    // `marked`: the event and race marked on the events page are chosen; otherwise only while no
    // event is chosen.
    void show(bool marked);

    WindowServices m_services;
    QWidget &m_page_stack;
    const ParticipantsWidgets m_widgets;
    const ChosenRace &m_chosen;
    AgeGroups &m_age_groups;
    StartList &m_start_list;
    TableReads &m_reads;
};
