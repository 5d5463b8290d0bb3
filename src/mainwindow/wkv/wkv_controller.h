#pragma once
// The preparation group: events and races, competitors and starters, age groups and their
// templates, the draw and the start lists, the points lists and the imports of participants.
// Built like the administration group (see admin/admin_controller.h); its topics live in
// wkv/<topic>.cpp and its rows in ui/ui_actions_wkv.cpp.

#include "mainwindow/window_services.h"

#include <QObject>

class QPrinter;
struct Ui_PagePunktelisten;
struct Ui_PageTeilnehmer;
struct Ui_PageVeranstaltungen;

// The form pages of the group.
struct WkvPages
{
    // The page stack; the group's dialogs open over it.
    QWidget &page_stack;
    Ui_PageVeranstaltungen &events;
    Ui_PageTeilnehmer &participants;
    Ui_PagePunktelisten &points_lists;
};

struct WkvState
{
};

class WkvController : public QObject
{
    Q_OBJECT

public:
    // `printer` is the window's one printer of all print and preview actions.
    WkvController(QObject *parent, const WindowServices &services, const WkvPages &pages, QPrinter &printer);

    // The participants registered at the Startwerk portal for the chosen event and race, after a
    // question; competitors the event has already are kept as they are.
    void wkv_wettkaempfer_swlt_import_async();
    // The fetched participants into the event with the competition number `bewerb`, all or none.
    void wkv_wettkaempfer_write_swlt_meldungen_to_db(const QString &bewerb, const QString &disziplin);

private:
    WindowServices m_services;
    WkvPages m_pages;
    QPrinter &m_printer;
    WkvState m_state;
};
