#pragma once
// The preparation group: events and races, competitors and starters, age groups and their
// templates, the draw and the start lists, the points lists and the imports of participants.
// Built like the administration group (see admin/admin_controller.h); its topics live in
// wkv/<topic>.cpp and its rows in wiring/actions_wkv.cpp.

#include "core/q_worker.h"
#include "mainwindow/window_services.h"
#include "preparation/altersklassen.h"
#include "preparation/bestaetigung.h"
#include "preparation/csv_helper.h"
#include "preparation/dsv_alpin.h"
#include "ui/printing.h"

#include <QObject>
#include <QPoint>
#include <QVariant>

#include <functional>
#include <memory>
#include <random>

class AbstractTableInfo;
class QComboBox;
class QMenu;
class QPrinter;
class QSqlTableModel;
class QTableView;
class QTextEdit;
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
    // The draw's source of randomness, seeded once per window.
    std::mt19937 random{std::random_device{}()};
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
    // The events page: events above, the races of the selected event below.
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

    // The participants page: its header boxes, the competitors and the starters of the race.
    void wkv_wettkaempfer_show();
    void wkv_veranstaltungen_combobox_update();
    void wkv_wettkaempfe_combobox_update();
    void wkv_tab_click_handler(int index);
    std::unique_ptr<QMenu> wkv_teilnehmer_menu();
    void wkv_teilnehmer_context_menu(const QPoint &position);
    void wkv_wettkaempfer_add();
    void wkv_wettkaempfer_activate();
    void wkv_wettkaempfer_activate_all();
    void wkv_wettkaempfer_activate_discipline();
    void wkv_wettkaempfer_deactivate();
    // The event and race of the header boxes, 0 for none.
    int current_veranstaltung() const;
    int current_wettkampf() const;

    // Age groups: the templates, the race's groups, activation and assignment.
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
    // The menus of the template's and the race's groups; nothing while the view has no model.
    std::unique_ptr<QMenu> wkv_altersklassen_vorlagen_menu();
    std::unique_ptr<QMenu> wkv_wettkampf_altersklassen_menu();
    void wkv_altersklassen_vorlagen_context_menu(const QPoint &position);
    void wkv_wettkampf_altersklassen_context_menu(const QPoint &position);

    // The start-list tab: draw, run-2 order, previews, print and CSV.
    void wkv_startliste_show();
    void wkv_startliste_starter_show();
    void wkv_startliste_reset_options();
    // The run-1 or run-2 options and preview, as the radio button "2. Lauf" says.
    void wkv_startliste_update(bool lauf_2_checked);
    void wkv_startliste_auslosung();
    void wkv_startliste_modus_auslosung_changed();
    void wkv_startliste_lauf2_erstellen();
    void wkv_startliste_druckvorschau_update();
    void wkv_startliste_druckvorschau_update_2();
    void wkv_verteilliste_update();
    void wkv_startliste_csv_export();
    void wkv_startliste_drucken();
    void wkv_startliste_druckvorschau();
    void wkv_verteilliste_drucken();
    void wkv_verteilliste_druckvorschau();
    void wkv_listenpunkte_aktualisieren();

    // Imports. A participant file goes into the event and race chosen on the participants page,
    // all rows or none. A federation race file goes into the event marked on the events page.
    // Both are read, checked and stored by workers behind a busy box with Abbrechen.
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
    // The downloads run as workers behind the busy box with Abbrechen; their lists are stored by
    // a worker of their own through its own connection.
    void wkv_dsv_punktelisten_download();
    void wkv_pistenbuch_liste_download();
    void wkv_dsv_punktelisten_file_import();
    void wkv_dsv_punktelisten_import(const QStringList &paths);
    void wkv_pistenbuch_liste_success(const Punkteliste &rows);
    // Takes the selected list rows over into the chosen event, or also into the chosen race.
    void wkv_punktelisten_context_menu(const QPoint &position);

signals:
    // An edit of the events table was stored: the device page refills its event box.
    void events_submitted();

private:
    struct FilteredModel
    {
        QSqlTableModel *model;
        // True when the view got its model just now.
        bool created;
    };

    // A question in a warning box; true when the user chose `yes`.
    Bestaetigung bestaetigung(int yes, int buttons, int default_button) const;
    // Runs `slot` as a user action whenever the model saved an edit.
    void on_submitted(QSqlTableModel *model, const char *method, std::function<void()> slot);
    // The view's model with `filter` applied: made by `make` on first use, else refiltered and re-read.
    FilteredModel filtered_model(QTableView *view, const std::function<std::unique_ptr<AbstractTableInfo>()> &make,
                                 const QString &filter) const;
    static void hide_columns(QTableView *view, const QStringList &columns);
    static void sort_by(QSqlTableModel *model, const QString &column);
    static void show_only_columns(QTableView *view, const QStringList &columns);
    // An empty menu for the view, in its font at 11 point; `exec_menu` opens one at the click.
    static std::unique_ptr<QMenu> view_menu(QTableView *view);
    void exec_menu(std::unique_ptr<QMenu> menu, QTableView *view, const QPoint &position) const;
    // "markierte Zeile(n) löschen", enabled while rows are selected; `name` is what one row is.
    void add_delete_action(QMenu &menu, QTableView *view, const QString &name, const QString &name_column);
    // "Altersklasse hinzufügen" (through the add dialog and `add`, then `after_dialog` whatever the
    // answer) and "markierte Zeile(n) löschen" for a view of age groups.
    std::unique_ptr<QMenu> age_group_menu(QTableView *view, bool can_add,
                                          const std::function<void(const AltersklasseEingabe &)> &add,
                                          const std::function<void()> &after_dialog);
    // Column 0 (the id) of the selected rows.
    static QList<int> selected_ids(QTableView *view);
    // "<prefix>_<event>_<race>_<run><suffix>" for the chosen event and race, "<prefix><suffix>" without.
    QString output_name(const QString &prefix, const QString &suffix) const;
    // Prints or previews a document of the tab with the footer and the chosen logos.
    void print(QTextEdit *document, const QString &file_name, bool own_logo);
    void preview(QTextEdit *document, bool quistor_logo, bool own_logo);

    // Runs `fn` as a worker behind the busy box (titled "Download läuft" unless `busy_title` says
    // otherwise), which shows the rows `progress` reports and offers Abbrechen. `on_result` gets
    // the value once the box is closed, unless the window is closing; an error closes the box and
    // shows its text, unless the user chose Abbrechen.
    void start_download(const QString &name, Worker::Fn fn, const QString &busy_text,
                        std::function<void(const QVariant &)> on_result, std::shared_ptr<WorkerProgress> progress,
                        const QString &busy_title = {});
    // Stores downloaded or chosen lists through `import` on a worker behind the busy box, then
    // shows page 9; `text` gets the number of entries.
    void store_lists(const QString &name, std::function<int(WorkerProgress &)> import, const QString &title,
                     const QString &text);
    // Writes the read file on a worker; meeting the event's race asks how to go on.
    void wkv_wettkampf_mdb_write(const DsvAlpinDatei &datei, qint64 event_id, DsvAlpinImporter::Modus modus);
    // The participant import's steps after the read: the questions, then the store on a worker.
    void teilnehmer_speichern(const Teilnehmerdatei &datei, qint64 event_id, qint64 race_id);
    void teilnehmer_gespeichert(const TeilnehmerGespeichert &gespeichert);
    void punktelisten_uebernehmen(qint64 event_id, qint64 race_id);
    void start_meldesystem_request(const QString &name, Worker::Fn fn, std::function<void(const QVariant &)> on_result);

    WindowServices m_services;
    WkvPages m_pages;
    QPrinter &m_printer;
    WkvState m_state;
    // The busy box of the running download or file read.
    BusyBoxes m_busy;
};
