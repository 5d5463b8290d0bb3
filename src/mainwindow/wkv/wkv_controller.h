#pragma once
// The preparation group: events and races, competitors and starters, age groups and their
// templates, the draw and the start lists, the points lists and the imports of participants.
// Built like the administration group (see admin/admin_controller.h); its topics live in
// wkv/<topic>.cpp and its rows in ui/ui_actions_wkv.cpp.

#include "core/q_worker.h"
#include "mainwindow/window_services.h"
#include "ui/printing.h"

#include <QObject>

#include <functional>

class QPrinter;
class QSqlTableModel;
struct DsvAlpinDatei;
struct Punkteliste;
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
    // The entries of the chosen points list, made when page 9 is first shown.
    QSqlTableModel *punkte_model = nullptr;
};

class WkvController : public QObject
{
    Q_OBJECT

public:
    // `printer` is the window's one printer of all print and preview actions.
    WkvController(QObject *parent, const WindowServices &services, const WkvPages &pages, QPrinter &printer);

    // Imports. A participant file goes into the event and race chosen on the participants page,
    // all rows or none. A federation race file is read by a worker behind the busy box and
    // written into the event marked on the events page.
    void wkv_wettkaempfer_csv_import();
    void wkv_wettkampf_mdb_import();
    // The registration system's events since a chosen year, and the registrations of the event
    // chosen on the participants page; the requests run as workers.
    void wkv_veranstaltungen_import_rkm_meldesystem_async();
    void wkv_veranstaltungen_meldesystem_to_db(const QVariant &answer);
    void wkv_wettkaempfer_rkm_meldesystem_import_async();
    void wkv_wettkaempfer_write_rkm_meldesystem_meldungen_to_db(const QVariant &answer);

    // Page 9: the chosen points list, filtered by the search text from its third character on.
    void wkv_dsv_punktelisten_show();
    // The downloads run as workers behind the busy box; their lists are stored in the GUI thread.
    void wkv_dsv_punktelisten_download();
    void wkv_pistenbuch_liste_download();
    void wkv_dsv_punktelisten_file_import();
    void wkv_dsv_punktelisten_import(const QStringList &paths);
    void wkv_pistenbuch_liste_success(const Punkteliste &rows);
    // Takes the selected list rows over into the chosen event, or also into the chosen race.
    void wkv_punktelisten_context_menu(const QPoint &position);

private:
    // Runs `fn` as a worker behind the download box; `on_result` gets its value unless the
    // window is closing, its error closes the box and shows the text.
    void start_download(const QString &name, Worker::Fn fn, const QString &busy_text,
                        std::function<void(const QVariant &)> on_result);
    void wkv_wettkampf_mdb_write(const DsvAlpinDatei &datei, qint64 event_id);
    void punktelisten_uebernehmen(qint64 event_id, qint64 race_id);
    void start_meldesystem_request(const QString &name, Worker::Fn fn, std::function<void(const QVariant &)> on_result);


    WindowServices m_services;
    WkvPages m_pages;
    QPrinter &m_printer;
    WkvState m_state;
    // The busy box of the running download or file read.
    BusyBoxes m_busy;
};
