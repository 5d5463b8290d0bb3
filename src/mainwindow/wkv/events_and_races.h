#pragma once
// The events page: the events above, the races of the selected event below, the race dialog and
// the views' context menus.

#include "mainwindow/window_services.h"
#include "mainwindow/wkv/wkv_widgets.h"

#include <QObject>
#include <QVariant>

#include <memory>

class Participants;
class QMenu;
class QPoint;
class QTableView;

class EventsAndRaces : public QObject
{
    Q_OBJECT

public:
    // An edit of the events or races refills the header boxes of `participants`.
    EventsAndRaces(QObject *parent, const WindowServices &services, const EventsAndRacesWidgets &widgets,
                   Participants &participants);

    void wkv_veranstaltungen_show();
    void wkv_veranstaltungen_tab_click_handler(int index);
    void wkv_wettkaempfe_show();
    void wkv_wettkaempfe_teilnehmer_button_state(QTableView *races_view);
    // The add-record dialog on the events view.
    void wkv_veranstaltung_hinzufuegen();
    // The menus of the two views; nothing while the view has no model.
    std::unique_ptr<QMenu> wkv_veranstaltungen_menu();
    std::unique_ptr<QMenu> wkv_wettkaempfe_menu();
    void wkv_veranstaltungen_context_menu(const QPoint &position);
    void wkv_wettkaempfe_context_menu(const QPoint &position);
    // Creates a race in the selected event (no id) or edits the race through the race dialog.
    void wkv_wettkampf_edit(const QVariant &wettkampf_id = {});

signals:
    // An edit of the events table was stored: the device page refills its event box.
    void events_submitted();

private:
    WindowServices m_services;
    const EventsAndRacesWidgets m_widgets;
    Participants &m_participants;
};
