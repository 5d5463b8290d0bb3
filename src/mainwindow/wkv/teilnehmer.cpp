// The participants page: its event and race boxes, the tabs, the competitors of the event and
// the starters of the race.

#include "core/exceptions.h"
#include "database/table_definitions_base.h"
#include "mainwindow/table_services.h"
#include "mainwindow/wkv/wkv_controller.h"
#include "mainwindow/window_helpers.h"
#include "preparation/starter.h"
#include "preparation/wettkampf.h"
#include "ui/comboboxes.h"
#include "ui/form/page_teilnehmer.h"
#include "ui/form/page_veranstaltungen.h"
#include "ui/printing.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>

namespace {

// A box without a current entry has no data, and toInt() turns that into 0. The callers therefore
// read 0 as "nothing chosen".
int box_id(const QComboBox *box)
{
    return box->currentData().toInt();
}

// Reads column 0 of the first fully selected row, so the id must stay the table's first column,
// hidden or not. The result is null while the view has no model and when no row is selected.
QVariant selected_id(const QTableView *view)
{
    if (!view->selectionModel())
        return {};
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? QVariant() : rows.first().data();
}

} // namespace

int WkvController::current_veranstaltung() const
{
    return box_id(m_pages.participants.comboBoxWkvAktuelleVeranstaltung);
}

int WkvController::current_wettkampf() const
{
    return box_id(m_pages.participants.comboBoxWkvAkWettkampf);
}

// Runs on opening the page, on a click on the first tab and on each change of the event box, so it
// has to bear repeated and nested calls. The event box is filled first, because the table's filter
// is made from its current entry.
void WkvController::wkv_wettkaempfer_show()
{
    Ui_PageTeilnehmer &f = m_pages.participants;
    f.textEditWkvVerteilliste->hide();
    Printing::druckvorbereitung(f.textEditWkvVerteilliste, m_printer);
    m_services.show_page(Page::Teilnehmer);
    // Filled with the page rather than at start-up: an empty database shows no error before it is used.
    vorlagen_box_update();
    wkv_veranstaltungen_combobox_update();
    // A choice already made in the box wins; the selection on the events page counts only while
    // the box has none.
    if (current_veranstaltung() == 0) {
        const QVariant event = selected_id(m_pages.events.tableViewWkvVeranstaltungen);
        if (!event.isNull()) {
            // Choosing the event runs the box's handlers: they show the page for it and refill the races.
            combobox_set_current_data(f.comboBoxWkvAktuelleVeranstaltung, event.toInt());
            // The race comes after the event, since the event's handler clears the race box and
            // fills it with that event's races. Set earlier, the race would find no entry.
            const QVariant race = selected_id(m_pages.events.tableViewWkvWettkaempfe);
            if (!race.isNull())
                combobox_set_current_data(f.comboBoxWkvAkWettkampf, race.toInt());
        }
    }
    // The filter follows the box: event 7 gives "veranstaltungs_id = 7". With no event chosen it
    // asks for id 0.
    const auto [model, created] = filtered_model(
        f.tableViewWkvTeilnehmer, [] { return std::make_unique<TableWettkaempfer>(); },
        QStringLiteral("veranstaltungs_id = %1").arg(current_veranstaltung()));
    // Sorting, connecting and hiding are done once per model. Repeated on every show, each call
    // would add a connection and one edit would refresh the age groups several times.
    if (created) {
        sort_by(model, QStringLiteral("name"));
        connect(model, &QAbstractItemModel::dataChanged, this,
                user_action(m_services.boxes, "wkv_altersklassen_wettkaempfer_update",
                            [this] { wkv_altersklassen_wettkaempfer_update(); }));
        hide_columns(f.tableViewWkvTeilnehmer, {"id", "veranstaltungs_id"});
    }
}

// The three handlers are for later choices by the user. Styling and races are also brought up to
// date directly below, so they do not depend on the refill emitting a change of index.
void WkvController::wkv_veranstaltungen_combobox_update()
{
    QComboBox *box = m_pages.participants.comboBoxWkvAktuelleVeranstaltung;
    ComboBoxes::combobox_veranstaltungen_update(
        *m_services.seams.prompts, box,
        {user_action(m_services.boxes, "wkv_wettkaempfer_show", [this] { wkv_wettkaempfer_show(); }),
         user_action(m_services.boxes, "wkv_wettkaempfe_combobox_update", [this] { wkv_wettkaempfe_combobox_update(); }),
         [box](int) { WindowHelpers::combobox_adjust_label_styling(box); }});
    WindowHelpers::combobox_adjust_label_styling(box);
    wkv_wettkaempfe_combobox_update();
}

// Refills the race box for the current event and tries to keep the race chosen before. Every
// connection to the box's currentIndexChanged is cut here and only the two below are made again,
// so a handler connected elsewhere would be lost.
void WkvController::wkv_wettkaempfe_combobox_update()
{
    QComboBox *box = m_pages.participants.comboBoxWkvAkWettkampf;
    // Without this the refill itself would run the handlers. With the third race chosen, clear()
    // moves the index to -1, the first addItem() to 0 and the restored choice to 2: three changes,
    // each with two refreshes.
    disconnect(box, &QComboBox::currentIndexChanged, nullptr, nullptr);
    // Must be read before clear(), which takes the entry and its data away; -1 stands for no race
    // before.
    const int remembered = box->currentData().isValid() ? box->currentData().toInt() : -1;
    box->clear();
    wkv_startliste_reset_options();
    for (const BoxEintrag &entry : Wettkampf::box_eintraege(current_veranstaltung()))
        box->addItem(entry.text, entry.data);
    combobox_set_current_data(box, remembered);
    connect(box, &QComboBox::currentIndexChanged, this,
            user_action(m_services.boxes, "wkv_altersklassen_wettkaempfer_update",
                        [this] { wkv_altersklassen_wettkaempfer_update(); }));
    connect(box, &QComboBox::currentIndexChanged, this,
            user_action(m_services.boxes, "wkv_startliste_starter_show", [this] { wkv_startliste_starter_show(); }));
    // The handlers were cut off during the refill, so both refreshes are run once by hand, in the
    // order in which the connections run them.
    wkv_altersklassen_wettkaempfer_update();
    wkv_startliste_starter_show();
}

// The numbers are the positions of the tabs in the form, so moving a tab means changing them here
// too. Each tab is refreshed when it is clicked; other indexes do nothing.
void WkvController::wkv_tab_click_handler(int index)
{
    switch (index) {
    case 0:
        wkv_wettkaempfer_show();
        break;
    case 1:
        wkv_altersklassen_vorlage_update();
        break;
    case 2:
        wkv_altersklassen_wettkaempfer_update();
        break;
    case 3:
        wkv_startliste_starter_show();
        break;
    default:
        break;
    }
}

// The caller owns the menu. The result is null until the table has its model, which
// wkv_wettkaempfer_show sets.
std::unique_ptr<QMenu> WkvController::wkv_teilnehmer_menu()
{
    QTableView *view = m_pages.participants.tableViewWkvTeilnehmer;
    if (!view->model())
        return nullptr;
    auto menu = view_menu(view);
    menu->addAction(tr("Teilnehmer hinzufügen"), this,
                    user_action(m_services.boxes, "wkv_wettkaempfer_add", [this] { wkv_wettkaempfer_add(); }));
    add_delete_action(*menu, view, tr("Teilnehmer"), QStringLiteral("complete_name"));
    return menu;
}

void WkvController::wkv_teilnehmer_context_menu(const QPoint &position)
{
    exec_menu(wkv_teilnehmer_menu(), m_pages.participants.tableViewWkvTeilnehmer, position);
}

// A competitor belongs to an event, so the call throws before the form opens when none is chosen.
// The event's id is handed over as the new record's veranstaltungs_id.
void WkvController::wkv_wettkaempfer_add()
{
    const int event = current_veranstaltung();
    if (event == 0)
        throw KovraRuntimeException(tr("Bitte zuerst in der Dropdown-Liste eine Veranstaltung wählen"));
    m_services.tables.database_add_record(
        m_pages.participants.tableViewWkvTeilnehmer, &m_pages.page_stack,
        {QStringLiteral("veranstaltungs_id"), QStringLiteral("id_meldesystem"), QStringLiteral("disziplinen_meldesystem"),
         QStringLiteral("bezeichnung"), QStringLiteral("complete_name"), QStringLiteral("berechnete_ak"),
         QStringLiteral("bezeichnung_kurz"), QStringLiteral("altersklasse_kurz")},
        QStringLiteral("description"), tr("Teilnehmer hinzufügen"),
        tr("Hinweis: Wettkämpfer, die in einer Punkteliste geführt sind, können auf der Seite <a "
           "href=\"/wkv/punktelisten\">Punktelisten</a> selektiert und mit der rechten Maustaste in diese "
           "Veranstaltung übernommen werden"),
        {{QStringLiteral("veranstaltungs_id"), QString::number(event)}});
}

// The ids are collected first, because select() in the refresh resets the model and with it the
// selection.
void WkvController::wkv_wettkaempfer_activate()
{
    QTableView *view = m_pages.participants.tableViewWkvAkAlleTeilnehmer;
    const QList<int> ids = selected_ids(view);
    if (ids.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Hinzufügen markiert"));
    const int race = current_wettkampf();
    // The guard runs on leaving the method, also when hinzufuegen throws, so the tables show what
    // is stored either way. It stands after the empty check, so a refused call reloads nothing.
    const auto refresh = qScopeGuard([this, view] {
        qobject_cast<QSqlTableModel *>(view->model())->select();
        wkv_altersklassen_zuordnen(false);
    });
    Starter::hinzufuegen(race, ids);
}

// Goes through the view's selection, so an empty table ends in the same exception as a call
// without marked rows.
void WkvController::wkv_wettkaempfer_activate_all()
{
    m_pages.participants.tableViewWkvAkAlleTeilnehmer->selectAll();
    wkv_wettkaempfer_activate();
}

// Needs no selection: the starters are found from the race alone. The view may therefore still be
// without a model, which is why the guard tests the cast.
void WkvController::wkv_wettkaempfer_activate_discipline()
{
    const int race = current_wettkampf();
    if (race < 1)
        throw KovraRuntimeException(tr("Bitte zuerst eine Veranstaltung mit Rennen auswählen."));
    QTableView *view = m_pages.participants.tableViewWkvAkAlleTeilnehmer;
    const auto refresh = qScopeGuard([this, view] {
        if (auto *model = qobject_cast<QSqlTableModel *>(view->model()))
            model->select();
        wkv_altersklassen_zuordnen(false);
    });
    Starter::gemeldete_hinzufuegen(race);
}

// The rows to remove are those marked in the table of all participants, not in the starters'
// table.
void WkvController::wkv_wettkaempfer_deactivate()
{
    Ui_PageTeilnehmer &f = m_pages.participants;
    const QList<int> ids = selected_ids(f.tableViewWkvAkAlleTeilnehmer);
    if (ids.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Entfernen markiert"));
    // Both tables are reloaded before the active rows are marked, so the marking works on the rows
    // as they are after the removal, or after a failed one.
    const auto refresh = qScopeGuard([this, &f] {
        for (QTableView *view : {f.tableViewWkvAkAlleTeilnehmer, f.tableViewWkvAkStarter})
            if (auto *model = qobject_cast<QSqlTableModel *>(view->model()))
                model->select();
        wkv_altersklassen_mark_active_rows();
    });
    Starter::entfernen(current_wettkampf(), ids);
}
