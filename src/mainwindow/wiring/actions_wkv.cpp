// The rows of the preparation group: events and races, participants, age groups and templates,
// the start lists, the points lists and the imports.

#include "core/helper.h"
#include "mainwindow/wiring/actions.h"
#include "mainwindow/wkv/age_groups.h"
#include "mainwindow/wkv/participant_import.h"
#include "mainwindow/wkv/mdb_import.h"
#include "mainwindow/wkv/registration.h"
#include "mainwindow/wkv/points_lists.h"
#include "mainwindow/wkv/start_list.h"
#include "mainwindow/wkv/participants.h"
#include "mainwindow/wkv/events_and_races.h"
#include "mainwindow/wkv/wkv_controller.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

namespace {

using Aktivierung = Altersklassen::Aktivierung;

// Participants is passed in beside EventsAndRaces because one button of this group, the one for
// the marked race, is served there. The lambdas capture both by reference, so both must outlive
// the connections made here.
void assign_events_actions(ActionTable &table, EventsAndRaces &events, Participants &participants)
{
    table.menu_action("actionVeranstaltungen", "wkv_veranstaltungen_show",
                      [&events] { events.wkv_veranstaltungen_show(); });
    // tabBarClicked reports clicks by the user, even on the tab already in front, and stays silent
    // when code changes the tab. The index is the clicked tab, or -1 when the click hit none.
    table.connect<QTabWidget>(ActionKind::TabBar, "tabWidgetWkvVeranstaltungen", &QTabWidget::tabBarClicked,
                              "wkv_veranstaltungen_tab_click_handler",
                              [&events](int index) { events.wkv_veranstaltungen_tab_click_handler(index); });
    // The call named in the row and the one made by the lambda differ here: a click runs
    // wkv_veranstaltung_hinzufuegen without arguments. The global ::tr is used because these free
    // functions have no QObject class around them.
    table.button(
        "pushButtonWkvVeranstaltungAnlegen",
        {"database_add_record", {"tableViewWkvVeranstaltungen", "description", ::tr("Veranstaltung hinzufügen")}},
        [&events] { events.wkv_veranstaltung_hinzufuegen(); });
    table.button("pushButtonWkvWettkampfAnlegen", "wkv_wettkampf_edit", [&events] { events.wkv_wettkampf_edit(); });
    table.button("pushButtonWkvTeilnehmerAkStartliste", "show_marked_race",
                 [&participants] { participants.show_marked_race(); });
    // The signal is declared in QWidget, hence &QWidget:: for a QTableView. Qt emits it only while
    // the view's context menu policy is Qt::CustomContextMenu.
    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewWkvVeranstaltungen",
                              &QWidget::customContextMenuRequested, "wkv_veranstaltungen_context_menu",
                              [&events](const QPoint &position) { events.wkv_veranstaltungen_context_menu(position); });
    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewWkvWettkaempfe", &QWidget::customContextMenuRequested,
                              "wkv_wettkaempfe_context_menu",
                              [&events](const QPoint &position) { events.wkv_wettkaempfe_context_menu(position); });
}

// The page's own commands go to Participants; whatever makes competitors starters of a race or
// takes them off it goes to AgeGroups, which also refreshes the views concerned.
void assign_participants_actions(ActionTable &table, Participants &participants, AgeGroups &age_groups)
{
    table.menu_action("actionTeilnehmer", "wkv_wettkaempfer_show",
                      [&participants] { participants.wkv_wettkaempfer_show(); });
    table.connect<QTabWidget>(ActionKind::TabBar, "tabWidgetWkvTeilnehmer", &QTabWidget::tabBarClicked,
                              "wkv_tab_click_handler",
                              [&participants](int index) { participants.wkv_tab_click_handler(index); });
    table.button("pushButtonTeilnehmerHinzufuegen", "wkv_wettkaempfer_add",
                 [&participants] { participants.wkv_wettkaempfer_add(); });
    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewWkvTeilnehmer", &QWidget::customContextMenuRequested,
                              "wkv_teilnehmer_context_menu", [&participants](const QPoint &position) {
                                  participants.wkv_teilnehmer_context_menu(position);
                              });
    // This selects every row of the competitors view first and then takes the same path as the
    // context action "Zum Rennen hinzufügen..." below.
    table.button("pushButtonWkvAlleTeilnehmerHinzufuegen", "wkv_wettkaempfer_activate_all",
                 [&age_groups] { age_groups.wkv_wettkaempfer_activate_all(); });
    // This one ignores the selection: it needs only a chosen race, and AgeGroups throws a message
    // for the user when there is none.
    table.button("pushButtonWkvDisziplinTeilnehmerHinzufuegen", "wkv_wettkaempfer_activate_discipline",
                 [&age_groups] { age_groups.wkv_wettkaempfer_activate_discipline(); });
    // Both context actions work on the rows marked in this view. With nothing marked, the method
    // throws before it changes anything.
    table.context_action("tableViewWkvAkAlleTeilnehmer", ::tr("Zum Rennen hinzufügen..."), "wkv_wettkaempfer_activate",
                         [&age_groups] { age_groups.wkv_wettkaempfer_activate(); });
    table.context_action("tableViewWkvAkAlleTeilnehmer", ::tr("Vom Rennen entfernen..."), "wkv_wettkaempfer_deactivate",
                         [&age_groups] { age_groups.wkv_wettkaempfer_deactivate(); });
}

// Template commands, the race's groups and the activation of groups all end in the one AgeGroups
// object. The box in the first row is the source of the template id that the template commands
// read at the moment they run, so no row passes an id.
void assign_age_group_actions(ActionTable &table, AgeGroups &age_groups)
{
    // Every refill of the box drops its slots and connects this method again.
    table.connect<QComboBox>(ActionKind::ComboBox, "comboBoxWkvVorlageBearbeiten", &QComboBox::currentIndexChanged,
                             "wkv_altersklassen_vorlage_update",
                             [&age_groups] { age_groups.wkv_altersklassen_vorlage_update(); });
    // The menu is built anew for each request, so whether its add entry is enabled follows the
    // template chosen at that moment.
    table.connect<QTableView>(ActionKind::ContextMenu, "tableViewWkvVorlagen", &QWidget::customContextMenuRequested,
                              "wkv_altersklassen_vorlagen_context_menu", [&age_groups](const QPoint &position) {
                                  age_groups.wkv_altersklassen_vorlagen_context_menu(position);
                              });
    table.connect<QTableView>(
        ActionKind::ContextMenu, "tableViewWkvWettkampfAltersklassen", &QWidget::customContextMenuRequested,
        "wkv_wettkampf_altersklassen_context_menu",
        [&age_groups](const QPoint &position) { age_groups.wkv_wettkampf_altersklassen_context_menu(position); });
    // The same recomputation also runs without this button, after an edit submitted in the race's
    // groups table and after that table's add dialog closes.
    table.button("pushButtonAksNeuBerechnen", "wkv_starter_altersklassen_berechnen",
                 [&age_groups] { age_groups.wkv_starter_altersklassen_berechnen(); });
    table.button("pushButtonWkvAltersklassenImportVorlage", "wkv_altersklassen_set_from_template",
                 [&age_groups] { age_groups.wkv_altersklassen_set_from_template(); });
    table.button("pushButtonWkvVorlageUmbenennen", "wkv_vorlage_umbenennen",
                 [&age_groups] { age_groups.wkv_vorlage_umbenennen(); });
    table.button("pushButtonWkvVorlageLoeschen", "wkv_vorlage_loeschen",
                 [&age_groups] { age_groups.wkv_vorlage_loeschen(); });
    table.button("pushButtonWkvVorlageKopieren", "wkv_vorlage_kopieren",
                 [&age_groups] { age_groups.wkv_vorlage_kopieren(); });
    table.button("pushButtonWkvVorlageAnlegen", "wkv_vorlage_anlegen",
                 [&age_groups] { age_groups.wkv_vorlage_anlegen(); });
    // The mode appears twice in each activation row, as text in the row's arguments and as the
    // enum value in the lambda. Only the enum value decides what happens, so a change to one must
    // be repeated in the other: {"dh_only"} belongs to Aktivierung::dh_only.
    table.button("pushButtonWkvAltersklassenNurDH", {"wkv_altersklassen_activate", {"dh_only"}},
                 [&age_groups] { age_groups.wkv_altersklassen_activate(Aktivierung::dh_only); });
    table.button("pushButtonWkvAltersklassenMagic", {"wkv_altersklassen_activate", {"min_3_per_ak"}},
                 [&age_groups] { age_groups.wkv_altersklassen_activate(Aktivierung::min_3_per_ak); });
    table.button("pushButtonWkvAltersklassenAlle", {"wkv_altersklassen_activate", {"all"}},
                 [&age_groups] { age_groups.wkv_altersklassen_activate(Aktivierung::all); });
    // "marked" is the one mode that reads the selection of tableViewWkvAkAltersklassen, which is
    // why the shortcut is bound to that view. Without marked rows the call ends in an exception
    // carrying the text for the user.
    table.shortcut("+", "tableViewWkvAkAltersklassen", {"wkv_altersklassen_activate", {"marked"}},
                   [&age_groups] { age_groups.wkv_altersklassen_activate(Aktivierung::marked); });
    table.shortcut("-", "tableViewWkvAkAltersklassen", "wkv_altersklassen_deactivate",
                   [&age_groups] { age_groups.wkv_altersklassen_deactivate(); });
    // The two context actions repeat the "+" and "-" shortcuts with the same method and mode, so a
    // change to one way in has to be made to the other as well.
    table.context_action("tableViewWkvAkAltersklassen", ::tr("Zum Rennen hinzufügen..."),
                         {"wkv_altersklassen_activate", {"marked"}},
                         [&age_groups] { age_groups.wkv_altersklassen_activate(Aktivierung::marked); });
    table.context_action("tableViewWkvAkAltersklassen", ::tr("Vom Rennen entfernen..."), "wkv_altersklassen_deactivate",
                         [&age_groups] { age_groups.wkv_altersklassen_deactivate(); });
}

// Two rows of this group are served by Participants, the update of the list points and the link in
// the hint label; the rest go to StartList.
void assign_start_list_actions(ActionTable &table, StartList &start_list, Participants &participants)
{
    table.button("pushButtonWkvListenpunkteAktualisieren", "wkv_listenpunkte_aktualisieren",
                 [&participants] { participants.wkv_listenpunkte_aktualisieren(); });
    table.button("pushButtonWkvAuslosung", "wkv_startliste_auslosung",
                 [&start_list] { start_list.wkv_startliste_auslosung(); });
    table.button("pushButtonWkvStartliste2erstellen", "wkv_startliste_lauf2_erstellen",
                 [&start_list] { start_list.wkv_startliste_lauf2_erstellen(); });
    table.button("pushButtonWkvStartlisteDrucken", "wkv_startliste_drucken",
                 [&start_list] { start_list.wkv_startliste_drucken(); });
    table.button("pushButtonWkvStartlisteDruckvorschau", "wkv_startliste_druckvorschau",
                 [&start_list] { start_list.wkv_startliste_druckvorschau(); });
    table.button("pushButtonWkvVerteillisteDrucken", "wkv_verteilliste_drucken",
                 [&start_list] { start_list.wkv_verteilliste_drucken(); });
    table.button("pushButtonWkvStnrVerteillisteDruckvorschau", "wkv_verteilliste_druckvorschau",
                 [&start_list] { start_list.wkv_verteilliste_druckvorschau(); });
    table.button("pushButtonStartlisteCsv", "wkv_startliste_csv_export",
                 [&start_list] { start_list.wkv_startliste_csv_export(); });
    table.link("labelQuistorStartlisteHinweise", "wkv_startliste_show",
               [&participants] { participants.wkv_startliste_show(); });
    // One connection covers both directions, since toggled fires on checking and on unchecking.
    // Choosing Lauf2 calls wkv_startliste_update(true); choosing another button of the same
    // exclusive group unchecks this one and calls it with false. Setting the button from code
    // fires it too.
    table.connect<QRadioButton>(ActionKind::Radio, "radioButtonStartlisteLauf2", &QRadioButton::toggled,
                                "wkv_startliste_update",
                                [&start_list](bool checked) { start_list.wkv_startliste_update(checked); });
}

// Takes the whole controller because the rows spread over four of its parts. The local references
// may be captured by reference: the lambdas then refer to the controller's objects, not to the
// locals, and stay valid after this function returns while those objects live.
void assign_import_actions(ActionTable &table, WkvController &wkv)
{
    ParticipantImport &participant_import = wkv.participant_import();
    MdbImport &mdb_import = wkv.mdb_import();
    Registration &registration = wkv.registration();
    PointsLists &points_lists = wkv.points_lists();
    table.button("pushButtonImportTeilnehmerCSV", "wkv_wettkaempfer_csv_import",
                 [&participant_import] { participant_import.wkv_wettkaempfer_csv_import(); });
    table.button("pushButtonWkvWettkampfMdbImport", "wkv_wettkampf_mdb_import",
                 [&mdb_import] { mdb_import.wkv_wettkampf_mdb_import(); });
    table.button("buttonImportVeranstaltungen", "wkv_veranstaltungen_import_rkm_meldesystem_async",
                 [&registration] { registration.wkv_veranstaltungen_import_rkm_meldesystem_async(); });
    table.button("pushButtonImportTeilnehmerRkm", "wkv_wettkaempfer_rkm_meldesystem_import_async",
                 [&registration] { registration.wkv_wettkaempfer_rkm_meldesystem_import_async(); });
    // The menu entry and the search field at the end of this function call the same method, so it
    // has to cope with being run again while the page is already open.
    table.menu_action("actionPunktelisten", "wkv_dsv_punktelisten_show",
                      [&points_lists] { points_lists.wkv_dsv_punktelisten_show(); });
    table.button("pushButtonWkvDSVPunktelistenDownload", "wkv_dsv_punktelisten_download",
                 [&points_lists] { points_lists.wkv_dsv_punktelisten_download(); });
    table.button("pushButtonWkvPistenbuchListeDownload", "wkv_pistenbuch_liste_download",
                 [&points_lists] { points_lists.wkv_pistenbuch_liste_download(); });
    table.button("pushButtonWkvDSVPunktelisteImportieren", "wkv_dsv_punktelisten_file_import",
                 [&points_lists] { points_lists.wkv_dsv_punktelisten_file_import(); });
    // The widget is looked up as a plain QWidget here. That is enough because the signal used
    // belongs to QWidget.
    table.connect<QWidget>(ActionKind::ContextMenu, "tableViewWkvDSVPunktelisten", &QWidget::customContextMenuRequested,
                           "wkv_punktelisten_context_menu", [&points_lists](const QPoint &position) {
                               points_lists.wkv_punktelisten_context_menu(position);
                           });
    // editingFinished comes with Return or when the field loses the focus, not with each
    // keystroke, so the list is shown anew once per finished search text.
    table.connect<QLineEdit>(ActionKind::EditingFinished, "lineEditWkvPunktelistenSuche", &QLineEdit::editingFinished,
                             "wkv_dsv_punktelisten_show",
                             [&points_lists] { points_lists.wkv_dsv_punktelisten_show(); });
}

} // namespace

// The one function here that other files can call, as the helpers sit in the unnamed namespace. It
// hands each helper just the parts its rows need; Participants goes to three of them, because its
// commands are spread over the pages for events, participants and start lists. Each part must
// exist before this runs and outlive the connections.
void assign_wkv_actions(ActionTable &table, WkvController &wkv)
{
    assign_events_actions(table, wkv.events(), wkv.participants());
    assign_participants_actions(table, wkv.participants(), wkv.age_groups());
    assign_age_group_actions(table, wkv.age_groups());
    assign_start_list_actions(table, wkv.start_list(), wkv.participants());
    assign_import_actions(table, wkv);
}
