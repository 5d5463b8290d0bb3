// The events page: the events, the races of the selected event and the race dialog.

#include "mainwindow/wkv/events_and_races.h"

#include "core/exceptions.h"
#include "database/table_definitions_base.h"
#include "mainwindow/table_services.h"
#include "mainwindow/wkv/wkv_page.h"
#include "mainwindow/wkv/participants.h"
#include "preparation/wettkampf.h"
#include "ui/delegates.h"
#include "ui/dialogs/dialog_wettkampf_bearbeiten.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>

namespace {

const char *no_races_tooltip = QT_TRANSLATE_NOOP("MainWindow", "Bitte erst Rennen anlegen, um die Teilnehmer/AKs/Startlisten "
                                                               "verwalten zu können");

} // namespace

EventsAndRaces::EventsAndRaces(QObject *parent, const WindowServices &services, const EventsAndRacesWidgets &widgets,
                               Participants &participants)
    : QObject(parent), m_services(services), m_widgets(widgets), m_participants(participants)
{
}

// The first call creates the model and its connections; later calls re-read the same model and
// keep the selected row. Both paths end by showing the races of the selected event.
void EventsAndRaces::wkv_veranstaltungen_show()
{
    const EventsAndRacesWidgets &f = m_widgets;
    m_services.show_page(Page::Veranstaltungen);
    QTableView *view = f.tableViewWkvVeranstaltungen;
    if (!view->model()) {
        QSqlTableModel *model = m_services.tables.show_table_contents(std::make_unique<TableVeranstaltungen>(), view);
        // Selected before the signal is connected, so this first selection does not trigger the
        // races view; the call at the end of the method does that once.
        view->selectRow(0);
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                user_action(m_services.boxes, "wkv_wettkaempfe_show", [this] { wkv_wettkaempfe_show(); }));
        // The header boxes are refilled before the signal goes out, so its receivers find them
        // already up to date.
        WkvPage::on_submitted(this, m_services.boxes, model, "wkv_veranstaltungen_combobox_update", [this] {
            m_participants.wkv_veranstaltungen_combobox_update();
            emit events_submitted();
        });
    } else {
        // The row must be noted before select(), because re-reading the model clears the
        // selection. It is a position and not an id: after a deletion, row 2 may hold another
        // event. With nothing selected, row 0 is used.
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        const int row = selected.isEmpty() ? 0 : selected.first().row();
        qobject_cast<QSqlTableModel *>(view->model())->select();
        view->selectRow(row);
    }
    wkv_wettkaempfe_show();
}

void EventsAndRaces::wkv_veranstaltungen_tab_click_handler(int index)
{
    // Only the tab with index 0 loads data; a change to another tab does nothing here.
    if (index == 0)
        wkv_veranstaltungen_show();
}

// Runs on each change of the event selection and at the end of wkv_veranstaltungen_show. Without a
// selected event it only disables the button and explains why in the tooltip; the races view keeps
// what it had.
void EventsAndRaces::wkv_wettkaempfe_show()
{
    const EventsAndRacesWidgets &f = m_widgets;
    const QModelIndexList selected = f.tableViewWkvVeranstaltungen->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        f.pushButtonWkvTeilnehmerAkStartliste->setEnabled(false);
        f.pushButtonWkvTeilnehmerAkStartliste->setToolTip(tr(no_races_tooltip));
        return;
    }
    // selectedRows() returns the indexes of column 0, so data() yields the event's id.
    const int event_id = selected.first().data().toInt();
    QTableView *view = f.tableViewWkvWettkaempfe;
    const auto [model, created] = WkvPage::filtered_model(
        m_services.tables, view, [] { return std::make_unique<TableWettkaempfe>(); },
        QStringLiteral("veranstaltungs_id = %1").arg(event_id));
    // Connected only for a new model; on a reused one, every change of event would add another
    // connection and one edit would refill the box several times.
    if (created) {
        connect(model, &QAbstractItemModel::dataChanged, this,
                user_action(m_services.boxes, "wkv_wettkaempfe_combobox_update",
                            [this] { m_participants.wkv_wettkaempfe_combobox_update(); }));
        WkvPage::hide_columns(view, {"veranstaltungs_id", "f_wert"});
    }
    // Has to follow the filter, since it counts the rows of the races view and should count those
    // of this event alone.
    wkv_wettkaempfe_teilnehmer_button_state(view);
    // The race date editor offers the event's days.
    const QSqlRecord event =
        qobject_cast<QSqlTableModel *>(f.tableViewWkvVeranstaltungen->model())->record(selected.first().row());
    // The delegate belongs to the column and not to an event, so its limits are set again for each
    // selected event. If the column has no date delegate, the cast gives null and the limits are
    // skipped.
    if (auto *date = qobject_cast<DateInputDelegate *>(view->itemDelegateForColumn(model->record().indexOf("datum")))) {
        const DateRange range =
            Wettkampf::tabellen_datumsbereich(event.value(QStringLiteral("datum_von")),
                                              event.value(QStringLiteral("datum_bis")), m_services.seams.clock().date());
        date->min_date = range.min_date;
        date->max_date = range.max_date;
    }
}

// A view without a model counts as having no races. The tooltip is cleared when the button is
// enabled, so the hint does not outlast its reason.
void EventsAndRaces::wkv_wettkaempfe_teilnehmer_button_state(QTableView *races_view)
{
    QPushButton *button = m_widgets.pushButtonWkvTeilnehmerAkStartliste;
    const bool races = races_view->model() && races_view->model()->rowCount() > 0;
    button->setEnabled(races);
    button->setToolTip(races ? QString() : tr(no_races_tooltip));
}

void EventsAndRaces::wkv_veranstaltung_hinzufuegen()
{
    m_services.tables.database_add_record(m_widgets.tableViewWkvVeranstaltungen, &m_services.window, {},
                                          QStringLiteral("description"), tr("Veranstaltung hinzufügen"));
}

std::unique_ptr<QMenu> EventsAndRaces::wkv_veranstaltungen_menu()
{
    QTableView *view = m_widgets.tableViewWkvVeranstaltungen;
    if (!view->model())
        return nullptr;
    auto menu = WkvPage::view_menu(view);
    menu->addAction(tr("Veranstaltung hinzufügen"), this,
                    user_action(m_services.boxes, "database_add_record", [this] { wkv_veranstaltung_hinzufuegen(); }));
    WkvPage::add_delete_action(*menu, this, m_services, view, tr("Veranstaltung"), QStringLiteral("bezeichnung"));
    return menu;
}

std::unique_ptr<QMenu> EventsAndRaces::wkv_wettkaempfe_menu()
{
    QTableView *view = m_widgets.tableViewWkvWettkaempfe;
    if (!view->model())
        return nullptr;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    auto menu = WkvPage::view_menu(view);
    menu->addAction(tr("Rennen hinzufügen"), this,
                    user_action(m_services.boxes, "wkv_wettkampf_edit", [this] { wkv_wettkampf_edit(); }));
    // The id is copied when the menu is built. Unless exactly one row is selected it stays a null
    // QVariant, which wkv_wettkampf_edit would take as the wish for a new race; disabling the
    // entry below prevents that.
    QAction *edit = menu->addAction(
        tr("markierte Zeile bearbeiten"), this,
        user_action(m_services.boxes, "wkv_wettkampf_edit",
                    [this, id = rows.size() == 1 ? rows.first().data() : QVariant()] { wkv_wettkampf_edit(id); }));
    edit->setEnabled(rows.size() == 1);
    WkvPage::add_delete_action(*menu, this, m_services, view, tr("Wettkampf"), QStringLiteral("disziplin"));
    return menu;
}

void EventsAndRaces::wkv_veranstaltungen_context_menu(const QPoint &position)
{
    WkvPage::exec_menu(m_services.seams, wkv_veranstaltungen_menu(), m_widgets.tableViewWkvVeranstaltungen, position);
}

void EventsAndRaces::wkv_wettkaempfe_context_menu(const QPoint &position)
{
    WkvPage::exec_menu(m_services.seams, wkv_wettkaempfe_menu(), m_widgets.tableViewWkvWettkaempfe, position);
}

// A null id means a new race and needs exactly one selected event; otherwise the event id stays
// null and the dialog works from the race id. So the dialog gets one of the two, not both.
void EventsAndRaces::wkv_wettkampf_edit(const QVariant &wettkampf_id)
{
    const EventsAndRacesWidgets &f = m_widgets;
    QVariant event_id;
    if (wettkampf_id.isNull()) {
        QTableView *events = f.tableViewWkvVeranstaltungen;
        if (!events->model() || events->model()->rowCount() == 0)
            throw KovraRuntimeException(tr("Bitte zuerst eine Veranstaltung anlegen"));
        const QModelIndexList selected = events->selectionModel()->selectedRows();
        if (selected.size() != 1)
            throw KovraRuntimeException(tr("Bitte zuerst in der oberen Tabelle genau eine Veranstaltung markieren"));
        event_id = selected.first().data();
    }
    DialogWettkampfBearbeiten dialog(f.pageVeranstaltungen, event_id, wettkampf_id);
    // Leaving here on a cancelled dialog skips both the save and the refresh below.
    if (m_services.seams.run_dialog(dialog) != QDialog::Accepted)
        return;
    // The view is re-read and the button recomputed also when the save was refused.
    const auto refresh = qScopeGuard([this, &f] {
        if (auto *model = qobject_cast<QSqlTableModel *>(f.tableViewWkvWettkaempfe->model()))
            model->select();
        wkv_wettkaempfe_teilnehmer_button_state(f.tableViewWkvWettkaempfe);
    });
    // An exception from the save passes on to the caller after the guard has run.
    Wettkampf::speichern(dialog.data);
}
