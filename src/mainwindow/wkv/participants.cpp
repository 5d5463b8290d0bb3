// The participants page: its event and race boxes, the tabs, the competitors of the event and
// the starters' list points.

#include "mainwindow/wkv/participants.h"

#include "core/exceptions.h"
#include "mainwindow/table_reads.h"
#include "mainwindow/table_services.h"
#include "mainwindow/wkv/age_groups.h"
#include "mainwindow/wkv/chosen_race.h"
#include "mainwindow/wkv/wkv_page.h"
#include "mainwindow/wkv/start_list.h"
#include "mainwindow/window_helpers.h"
#include "preparation/listenpunkte.h"
#include "preparation/wettkampf.h"
#include "ui/comboboxes.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>

namespace {

// Gives the value in the first column of the first fully selected row, which the callers use as an
// id. A null QVariant means that nothing is marked, so callers test isNull() before converting:
// toInt() on it would give 0.
QVariant selected_id(const QTableView *view)
{
    // A view has no selection model until it has been given a model, which is the case while its
    // page has not been filled yet.
    if (!view->selectionModel())
        return {};
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? QVariant() : rows.first().data();
}

} // namespace

// The services and widgets are kept as copies, but the page stack, the chosen race, the age
// groups, the start list and the table reads are kept as references, so those must outlive this
// object.
Participants::Participants(QObject *parent, const WindowServices &services, QWidget &page_stack,
                           const ParticipantsWidgets &widgets, const ChosenRace &chosen, AgeGroups &age_groups,
                           StartList &start_list, TableReads &reads)
    : QObject(parent),
      m_services(services),
      m_page_stack(page_stack),
      m_widgets(widgets),
      m_chosen(chosen),
      m_age_groups(age_groups),
      m_start_list(start_list),
      m_reads(reads)
{
}

// Also a handler of the event box, so it can run nested inside show() while that method is
// choosing an event.
void Participants::wkv_wettkaempfer_show()
{
    show(false);
}

void Participants::show_marked_race()
{
    show(true);
}

// Fills the boxes first and reads the competitors last, because the filter of the table depends on
// the event chosen by then. With `marked` false, the marked event is taken over only while the
// current event is 0, so a choice made on this page survives being shown again.
void Participants::show(bool marked)
{
    const ParticipantsWidgets &f = m_widgets;
    m_services.show_page(Page::Teilnehmer);
    // Filled with the page rather than at start-up: an empty database shows no error before it is used.
    m_age_groups.vorlagen_box_update();
    wkv_veranstaltungen_combobox_update();
    if (marked || m_chosen.current_veranstaltung() == 0) {
        const QVariant event = selected_id(f.tableViewWkvVeranstaltungen);
        if (!event.isNull()) {
            // Choosing the event runs the box's handlers: they show the page for it and refill the races.
            combobox_set_current_data(f.comboBoxWkvAktuelleVeranstaltung, event.toInt());
            // The race has to come after the event: choosing the event refills the race box, and
            // before that the marked race need not be among its entries.
            const QVariant race = selected_id(f.tableViewWkvWettkaempfe);
            if (!race.isNull())
                combobox_set_current_data(f.comboBoxWkvAkWettkampf, race.toInt());
        }
    }
    // Without a chosen event the filter reads veranstaltungs_id = 0; with event 4 it reads
    // veranstaltungs_id = 4.
    const auto [model, created] =
        m_reads.show(f.tableViewWkvTeilnehmer, WkvPage::competitors_by_name,
                     QStringLiteral("veranstaltungs_id = %1").arg(m_chosen.current_veranstaltung()));
    // Connected only for a newly created model. Doing this on each show would add another
    // connection to the same model, and one edit would then refresh the age groups several times.
    if (created) {
        connect(model, &QAbstractItemModel::dataChanged, this,
                user_action(m_services.boxes, "wkv_altersklassen_wettkaempfer_update",
                            [this] { m_age_groups.wkv_altersklassen_wettkaempfer_update(); }));
        WkvPage::hide_columns(f.tableViewWkvTeilnehmer, {"id", "veranstaltungs_id"});
    }
}

void Participants::teilnehmer_verlassen()
{
    m_reads.let_go(m_widgets.tableViewWkvTeilnehmer);
    m_age_groups.teilnehmer_verlassen();
    m_start_list.teilnehmer_verlassen();
}

void Participants::wkv_startliste_show()
{
    // Index 3 is the tab that wkv_tab_click_handler() answers with the starters, so the two
    // numbers have to change together if tabs are moved.
    m_widgets.tabWidgetWkvTeilnehmer->setCurrentIndex(3);
    wkv_wettkaempfer_show();
}

void Participants::wkv_veranstaltungen_combobox_update()
{
    QComboBox *box = m_widgets.comboBoxWkvAktuelleVeranstaltung;
    // The handlers go in as a list: show the page, refill the races, adjust the styling. The last
    // two are also run directly below, so they do not depend on the refill triggering a handler.
    ComboBoxes::combobox_veranstaltungen_update(
        *m_services.seams.prompts, box,
        {user_action(m_services.boxes, "wkv_wettkaempfer_show", [this] { wkv_wettkaempfer_show(); }),
         user_action(m_services.boxes, "wkv_wettkaempfe_combobox_update", [this] { wkv_wettkaempfe_combobox_update(); }),
         [box](int) { WindowHelpers::combobox_adjust_label_styling(box); }});
    WindowHelpers::combobox_adjust_label_styling(box);
    wkv_wettkaempfe_combobox_update();
}

// Refills the race box for the current event and tries to keep the race chosen before, then
// refreshes what depends on it.
void Participants::wkv_wettkaempfe_combobox_update()
{
    QComboBox *box = m_widgets.comboBoxWkvAkWettkampf;
    // clear() and the first addItem() both change the current index, so connected handlers would
    // run for half-filled states. This cuts all receivers of the signal, so a handler connected
    // elsewhere would be lost at the next refill; handlers belong with the two connects below.
    disconnect(box, &QComboBox::currentIndexChanged, nullptr, nullptr);
    // Has to be read before clear(). A box without a current entry gives -1.
    const int remembered = box->currentData().isValid() ? box->currentData().toInt() : -1;
    box->clear();
    m_start_list.wkv_startliste_reset_options();
    for (const BoxEntry &entry : Wettkampf::box_eintraege(m_chosen.current_veranstaltung()))
        box->addItem(entry.text, entry.data);
    combobox_set_current_data(box, remembered);
    // Connected only once the former race is set again. Qt calls the handlers in the order of
    // connection, so the age groups are refreshed before the start list.
    connect(box, &QComboBox::currentIndexChanged, this,
            user_action(m_services.boxes, "wkv_altersklassen_wettkaempfer_update",
                        [this] { m_age_groups.wkv_altersklassen_wettkaempfer_update(); }));
    connect(box, &QComboBox::currentIndexChanged, this,
            user_action(m_services.boxes, "wkv_startliste_starter_show",
                        [this] { m_start_list.wkv_startliste_starter_show(); }));
    // Nothing was connected during the refill, so both refreshes are run by hand, once and in the
    // same order as the handlers.
    m_age_groups.wkv_altersklassen_wettkaempfer_update();
    m_start_list.wkv_startliste_starter_show();
}

// Tab 0 goes through the whole page again, while the others refresh just their own part. Other
// indexes do nothing, such as the -1 of a tab widget without a current tab.
void Participants::wkv_tab_click_handler(int index)
{
    switch (index) {
    case 0:
        wkv_wettkaempfer_show();
        break;
    case 1:
        m_age_groups.wkv_altersklassen_vorlage_update();
        break;
    case 2:
        m_age_groups.wkv_altersklassen_wettkaempfer_update();
        break;
    case 3:
        m_start_list.wkv_startliste_starter_show();
        break;
    default:
        break;
    }
}

// Returns null as long as the table has no model; otherwise the caller owns the menu.
std::unique_ptr<QMenu> Participants::wkv_teilnehmer_menu()
{
    QTableView *view = m_widgets.tableViewWkvTeilnehmer;
    if (!view->model())
        return nullptr;
    auto menu = WkvPage::view_menu(view);
    menu->addAction(tr("Teilnehmer hinzufügen"), this,
                    user_action(m_services.boxes, "wkv_wettkaempfer_add", [this] { wkv_wettkaempfer_add(); }));
    WkvPage::add_delete_action(*menu, this, m_services, view, tr("Teilnehmer"), QStringLiteral("complete_name"));
    return menu;
}

void Participants::wkv_teilnehmer_context_menu(const QPoint &position)
{
    WkvPage::exec_menu(m_services.seams, wkv_teilnehmer_menu(), m_widgets.tableViewWkvTeilnehmer, position);
}

void Participants::wkv_wettkaempfer_add()
{
    const int event = m_chosen.current_veranstaltung();
    // Competitors are stored per event, so the dialog is not opened without one. The exception
    // goes to the caller; the menu entry wraps this call in user_action.
    if (event == 0)
        throw KovraRuntimeException(tr("Bitte zuerst in der Dropdown-Liste eine Veranstaltung wählen"));
    m_services.tables.database_add_record(
        m_widgets.tableViewWkvTeilnehmer, &m_page_stack,
        {QStringLiteral("veranstaltungs_id"), QStringLiteral("id_meldesystem"),
         QStringLiteral("disziplinen_meldesystem"), QStringLiteral("bezeichnung"), QStringLiteral("complete_name"),
         QStringLiteral("berechnete_ak"), QStringLiteral("bezeichnung_kurz"), QStringLiteral("altersklasse_kurz")},
        QStringLiteral("description"), tr("Teilnehmer hinzufügen"),
        tr("Hinweis: Wettkämpfer, die in einer Punkteliste geführt sind, können auf der Seite <a "
           "href=\"/wkv/punktelisten\">Punktelisten</a> selektiert und mit der rechten Maustaste in diese "
           "Veranstaltung übernommen werden"),
        {{QStringLiteral("veranstaltungs_id"), QString::number(event)}});
}

void Participants::wkv_listenpunkte_aktualisieren()
{
    // Runs on every way out of the method, also when the question is declined or the update
    // throws, so the age groups and starters are read again in each case.
    const auto refresh = qScopeGuard([this] {
        m_age_groups.wkv_altersklassen_wettkaempfer_update();
        m_start_list.wkv_startliste_starter_show();
    });
    const std::optional<QStringList> listen =
        Listenpunkte::aktualisieren(m_chosen.current_wettkampf(),
                                    WkvPage::bestaetigung(m_services.boxes, QMessageBox::Ok,
                                                          QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel));
    // No value means there is nothing to report; otherwise the names are joined, so "A" and "B"
    // appear as "A, B".
    if (listen)
        m_services.show_status(tr("Listenpunkte aus %1 übernommen").arg(listen->join(QStringLiteral(", "))));
}
