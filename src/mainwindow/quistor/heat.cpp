// The device page: opening it, its tabs, the choice of the heat being timed and the start list.

#include "core/config.h"
#include "core/constants.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions_views.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "mainwindow/quistor/queue.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/system.h"
#include "mainwindow/quistor/results.h"
#include "mainwindow/table_services.h"
#include "models/q_sql_table_models.h"
#include "timing/intake.h"
#include "timing/quistor.h"
#include "ui/comboboxes.h"
#include "ui/delegates.h"
#include "ui/form/page_quistor.h"
#include "ui/palettes.h"
#include "ui/statusbar.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

// The id stored with the current entry, or 0 when nothing is chosen. The callers rely on 0 meaning
// no choice.
int box_id(const QComboBox *box)
{
    const QVariant data = box->currentData();
    return data.isValid() ? data.toInt() : 0;
}

} // namespace

// Brings up the page on its system tab, starts the polling and fills the boxes. Filling runs down
// a chain from event to race to run, which ends by choosing the heat.
void QuistorController::quistor_system_show()
{
    Ui_PageQuistor &f = m_pages.quistor;
    m_services.show_page(Page::Quistor);
    f.tabWidgetQuistor->setCurrentIndex(f.tabWidgetQuistor->indexOf(f.tabQuistorSystem));
    m_system->quistor_system_poll_start();
    // After a restart the boxes show the heat being timed once they are filled.
    if (heat().is_chosen() && box_id(f.comboBoxQuistorWettkampf) == 0) {
        // The heat holds only the race and the run, so the event for the first box is looked up
        // from the race.
        const int event = KovraDatabase::select_one_field(QStringLiteral("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = :id"),
                                                          {{QStringLiteral(":id"), heat().wettkampf_id}})
                              .toInt();
        // The three wishes must be set before the fill below, which is what puts them into effect.
        combobox_preselect(f.comboBoxQuistorVeranstaltung, event);
        combobox_preselect(f.comboBoxQuistorWettkampf, heat().wettkampf_id);
        combobox_preselect(f.comboBoxQuistorDurchgang, heat().lauf_nr);
    }
    // Starts the chain; the race and run boxes follow from it.
    quistor_ui_combobox_veranstaltungen_update();
    // The buttons line up with their fields once the page has its final layout.
    QTimer::singleShot(0, this, guarded("platform_adjustments", [this] { m_system->platform_adjustments(); }));
}

// Refreshes the timing tab (index 1) or fills in the portal login (index 2); other tabs need
// nothing.
void QuistorController::quistor_tab_click_handler(int index)
{
    Ui_PageQuistor &f = m_pages.quistor;
    if (index == 1) {
        // Comes first because it can change the timed heat, and the results shown next belong to
        // that heat.
        quistor_ui_display_current_heat_info();
        m_results->quistor_timing_results_display();
        f.tableViewQuistorStartliste->setFocus();
        m_queue->quistor_timing_results_update_timer();
    } else if (index == 2) {
        const QString number = f.swltBewerbsnummerLineEdit->text();
        // A number the user has entered is kept, along with its password; only an empty field or
        // the test number is replaced from the database.
        if (!number.isEmpty() && number != QLatin1String(Kovra::SWLT_TEST_BEWERBSNR))
            return;
        // The portal gets the heat's times, so its login is the heat's event's.
        const auto login = KovraDatabase::select(
            heat().is_chosen()
                ? QStringLiteral("SELECT v.startwerk_de_bewerbsnr, v.startwerk_de_passwort FROM veranstaltungen v "
                                 "JOIN wettkaempfe w ON w.veranstaltungs_id = v.id WHERE w.id = :id")
                : QStringLiteral("SELECT startwerk_de_bewerbsnr, startwerk_de_passwort FROM veranstaltungen "
                                 "WHERE id = :id"),
            {{QStringLiteral(":id"), heat().is_chosen() ? heat().wettkampf_id : box_id(f.comboBoxQuistorVeranstaltung)}});
        // A failed query or an event that is not found leaves both fields as they are. Number and
        // password are taken from the same row, so they always belong together.
        if (login && !login->isEmpty()) {
            const QVariantList row = login->first().toList();
            f.swltBewerbsnummerLineEdit->setText(row.value(0).toString());
            f.swltPasswortLineEdit->setText(row.value(1).toString());
        }
    }
}

// Top of the chain: fills the events and goes on to the races, both now and whenever the event
// changes later.
void QuistorController::quistor_ui_combobox_veranstaltungen_update()
{
    QComboBox *box = m_pages.quistor.comboBoxQuistorVeranstaltung;
    const bool filled = ComboBoxes::combobox_veranstaltungen_update(
        *m_services.seams.prompts, box,
        {[this](int) { quistor_ui_combobox_wettkaempfe_update(); },
         [box](int) { MainWindow::combobox_adjust_label_styling(box); }});
    // When the box was not filled, the chain stops here and the lower boxes keep their contents.
    if (filled)
        quistor_ui_combobox_wettkaempfe_update();
    MainWindow::combobox_adjust_label_styling(box);
}

// Fills the races of the chosen event. The two follow-up steps run on a later change of race and
// once by hand below, so the run box and the check for old times match the race from the start.
void QuistorController::quistor_ui_combobox_wettkaempfe_update()
{
    Ui_PageQuistor &f = m_pages.quistor;
    ComboBoxes::combobox_wettkaempfe_update(*m_services.seams.prompts, f.comboBoxQuistorVeranstaltung,
                                            f.comboBoxQuistorWettkampf, f.comboBoxQuistorDurchgang,
                                            {[this](int) { quistor_ui_combobox_laeufe_update(); },
                                             [this](int) { quistor_check_for_existing_times(); }});
    quistor_ui_combobox_laeufe_update();
    // Comes after the runs are filled, so the heat is already set when advice about old events may
    // appear.
    quistor_check_for_existing_times();
}

// Fills the runs of the chosen race; a later change goes through quistor_current_heat_changed,
// which also checks the start list.
void QuistorController::quistor_ui_combobox_laeufe_update()
{
    Ui_PageQuistor &f = m_pages.quistor;
    ComboBoxes::combobox_laeufe_update(f.comboBoxQuistorDurchgang, f.comboBoxQuistorWettkampf,
                                       {[this](int) { quistor_current_heat_changed(); }});
    // Called directly, so the fill itself does not ask about a missing start list.
    quistor_ui_display_current_heat_info();
}

// Asks the device for its events when a race without any times is chosen while the device's next
// index shows earlier use. Race 7 with no times and next index 250 leads to the call; next index
// 10 or a race with one time does not.
void QuistorController::quistor_check_for_existing_times()
{
    Ui_PageQuistor &f = m_pages.quistor;
    const int race = box_id(f.comboBoxQuistorWettkampf);
    const int times = KovraDatabase::select_one_field(QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = :id"),
                                                      {{QStringLiteral(":id"), race}})
                          .toInt();
    // Static, so the pattern is built once and not at each change of race.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString next_index = f.nextIndexIDXLineEdit->text();
    // An empty or non-numeric index gives no ground for advice. The pending flag keeps a second
    // change of race from starting another call while the first is unanswered.
    if (race == 0 || times != 0 || !digits.match(next_index).hasMatch() || next_index.toLongLong() <= 10
        || m_state.advice_pending)
        return;
    // Whether deleting is safe shows only in the device's events.
    m_state.advice_pending = true;
    // Both handlers clear the flag; if one did not, no further advice would be given in this
    // session.
    m_device->start_device_call(
        "timing_get_all_events", [](const QuistorWebservices &client) { return client.timing_get_all_events(); },
        [this](const QVariant &result, const QVariantMap &) {
            // Cleared before the advice, which has early returns of its own and may keep a box
            // open.
            m_state.advice_pending = false;
            quistor_advise_on_device_events(result);
        },
        [this](const QString &text) {
            m_state.advice_pending = false;
            // Only logged: the user did not ask for this call, so a failure opens no box.
            qWarning().noquote() << "Zeitstempel der Anlage nicht abgerufen: " + text;
        });
}

// Compares the device's events with the log. When the log has them all, the box suggests deleting
// them on the device; when some are missing, it warns and offers to store them first.
void QuistorController::quistor_advise_on_device_events(const QVariant &result)
{
    QVariantList events;
    try {
        // An answer that cannot be read as events throws; then no advice is given, as none could
        // be justified.
        events = EventIntake::fetched_events(result);
    } catch (const KovraRuntimeException &error) {
        qWarning().noquote() << error.message;
        return;
    }
    const int missing = EventIntake::events_missing_from_log(events);
    // Nothing would be lost from the log by deleting, which is why this branch may suggest it.
    if (missing == 0) {
        m_services.boxes.msg_box(
            QMessageBox::Information, ::tr("Alte Zeitnahmen auf der Quistor Anlage"),
            ::tr("Es wurde ein neuer Wettkampf ausgewählt, auf der Quistor-Anlage sind aber noch Zeitnahmen gespeichert. "
                 "Wenn diese aus einem vergangenen Training/Wettkampf stammen und nicht mehr benötigt werden, sollten sie "
                 "gelöscht werden.")
                + QStringLiteral("\n\n") + ::tr("Das kann mit dem Button \"Zeitnahmen löschen\" erreicht werden.")
                + QStringLiteral("\n\n")
                + ::tr("Hinweis: es kann vorher mit den Buttons in der Mitte ein Zeitenprotokoll von der Anlage geladen "
                       "werden, falls die Rohdaten der alten Zeitnahmen später doch noch benötigt werden."),
            QMessageBox::Ok);
        return;
    }
    // Names both counts, for example 3 of 120, and adds a button of its own for the fetch beside
    // Ok.
    const int answer = m_services.boxes.msg_box(
        QMessageBox::Warning, ::tr("Zeitstempel auf der Quistor Anlage"),
        ::tr("Auf der Quistor-Anlage sind %1 von %2 Zeitstempeln gespeichert, die noch nicht im Zeitenprotokoll des "
             "Programms stehen, zum Beispiel Zielzeiten, die ankamen, während das Programm nicht lief oder keine "
             "Verbindung hatte.")
                .arg(missing)
                .arg(events.size())
            + QStringLiteral("\n\n")
            + ::tr("Bitte zuerst die Zeitstempel abrufen: sie kommen ins Zeitenprotokoll und, wenn ein Lauf gewählt ist, "
                   "in dessen Zeiten. Zeitnahmen auf der Anlage erst löschen, wenn sie abgerufen sind."),
        QMessageBox::Ok, QMessageBox::Ok, Qt::AutoText, ::tr(" Zeitstempel jetzt abrufen "));
    // 2 is the answer of the extra button; with any other answer nothing is stored.
    if (answer != 2)
        return;
    // The answer in hand is the device's list; storing it is the fetch.
    if (const std::optional<FetchedEvents> fetched = m_intake->quistor_timing_raw_results_save(result))
        m_services.boxes.msg_box(QMessageBox::Information, ::tr("Abruf erfolgreich"), Intake::fetch_summary(*fetched),
                                 QMessageBox::Ok);
}

// Follows a change in the run box: clears the old results, asks about a missing start list for the
// second run, then makes the choice the timed heat.
void QuistorController::quistor_current_heat_changed()
{
    Ui_PageQuistor &f = m_pages.quistor;
    const int lauf = box_id(f.comboBoxQuistorDurchgang);
    // Done first, so the former heat's results do not stand under the new choice while the
    // question below is open.
    QuistorPage::replace_model(f.tableViewQuistorErgebnisse, nullptr);
    if (lauf == 2) {
        // Joined through the starters, because the start order itself does not name the race.
        const int orders =
            KovraDatabase::select_one_field(
                QStringLiteral("SELECT count(*) FROM startreihenfolge sr JOIN starter s ON s.id = sr.starter_id "
                               "WHERE sr.lauf = 2 AND s.wettkampf_id = :id"),
                {{QStringLiteral(":id"), box_id(f.comboBoxQuistorWettkampf)}})
                .toInt();
        // Without an order the timing still works, so this is a question and no barrier: Ok
        // carries on to the heat below.
        if (orders == 0) {
            const QString run = QString::number(lauf);
            const int answer = m_services.boxes.msg_box(
                QMessageBox::Information, ::tr("Keine Startliste für Lauf gefunden"),
                ::tr("Für den {lauf_nr}. Lauf wurde noch keine Startliste erstellt.\nDie Zeitnahme kann trotzdem "
                     "durchgeführt werden, aber wenn die Starter in der Tabelle auf der Zeitnahme-Seite in der "
                     "richtigen Reihenfolge erscheinen sollen, bitte auf der Seite\nWettkampfvorbereitungen -> "
                     "Teilnehmer/Altersklassen/Startliste -> Tab Auslosung/Startliste\ndie Einstellungen für den "
                     "{lauf_nr}. Lauf vornehmen")
                    .replace(QLatin1String("{lauf_nr}"), run),
                QMessageBox::Ok, QMessageBox::Ok, Qt::AutoText, ::tr(" zum Startlisten-Tab "));
            if (answer == 2) {
                m_frame.open_link(QStringLiteral("/wkv/startliste"));
                // Leaves without reaching quistor_ui_display_current_heat_info, so this call does
                // not make the new run the timed heat.
                return;
            }
        }
    }
    quistor_ui_display_current_heat_info();
}

// Takes race and run from the boxes, makes them the timed heat and shows their start list, so it
// does more than display. Safe to repeat: the model is built once and afterwards only filtered and
// sorted anew.
void QuistorController::quistor_ui_display_current_heat_info()
{
    Ui_PageQuistor &f = m_pages.quistor;
    const int wettkampf_id = box_id(f.comboBoxQuistorWettkampf);
    const int lauf = box_id(f.comboBoxQuistorDurchgang);
    QTableView *startlist = f.tableViewQuistorStartliste;
    if (!QuistorPage::startlist_model(m_pages.quistor)) {
        // In SQL a comparison with NULL is never true, so this filter matches no row and the table
        // starts empty.
        m_services.tables.show_table_contents(std::make_unique<TableVStartliste>(true), startlist,
                                              QStringLiteral("wettkampf_id = NULL"));
        // The view is made the parent, since setItemDelegate takes no ownership.
        startlist->setItemDelegate(new RunnerStateHighlightedRowDelegate(startlist));
        // Counts on the column order of TableVStartliste: a column added before these would shift
        // what is hidden.
        for (int column = 12; column <= 15; ++column)
            startlist->hideColumn(column);
    }
    // With either box empty, choose_heat is not called: the label turns red, but the heat timed so
    // far stays.
    if (wettkampf_id > 0 && lauf > 0) {
        choose_heat(wettkampf_id, lauf);
        f.labelQuistorCurrentHeatInfo->setText(QStringList{f.comboBoxQuistorVeranstaltung->currentText(),
                                                           f.comboBoxQuistorWettkampf->currentText(),
                                                           f.comboBoxQuistorDurchgang->currentText()}
                                                   .join(QStringLiteral(", ")));
        // A default palette removes the red an earlier empty choice may have left.
        f.labelQuistorCurrentHeatInfo->setPalette(QPalette());
        KovraSqlTableModel *model = QuistorPage::startlist_model(m_pages.quistor);
        model->setFilter(QStringLiteral("wettkampf_id = %1").arg(wettkampf_id));
        // Runs 2 to 4 have a position column of their own, so run 3 sorts by startposition_3; run
        // 1 and any number above 4 use startposition_1.
        const QString position = lauf >= 2 && lauf <= 4 ? QStringLiteral("startposition_%1").arg(lauf)
                                                        : QStringLiteral("startposition_1");
        // setSort does not load anything by itself; the select that follows applies it.
        model->setSort(model->fieldIndex(position), Qt::AscendingOrder);
        model->select();
        // Comes after the select, when the rows of this race are loaded.
        model->set_startlist_not_at_start(wettkampf_id, lauf);
    } else {
        // The start list is left as it was; only the label tells that nothing is chosen.
        f.labelQuistorCurrentHeatInfo->setText(::tr("Kein Wettkampf/Durchgang ausgewählt!"));
        QPalette red;
        red.setColor(QPalette::WindowText, CurrentTheme::theme().RED);
        f.labelQuistorCurrentHeatInfo->setPalette(red);
    }
}

// The one place here that changes the timed heat, with the status bar and the race_left signal
// following it.
void QuistorController::choose_heat(int wettkampf_id, int lauf_nr)
{
    // The boxes alone change nothing: timing and both live timings follow the heat.
    const int before = heat().wettkampf_id;
    // When choose returns false, neither the status bar is touched nor a signal sent. The old race
    // is read above because heat() gives the new one afterwards.
    if (!m_heat.choose(wettkampf_id, lauf_nr))
        return;
    m_statusbar->statusbar_update_heat(HeatChoice::describe(heat()));
    // From race 5 to race 7 the signal goes out. Another run of race 5, or a first choice with no
    // race before it, sends none.
    if (before != 0 && before != wettkampf_id)
        emit race_left();
}

// Brings back the stored heat and names it in the status bar. The boxes are not touched here;
// quistor_system_show preselects them when the page is opened.
void QuistorController::quistor_restore_heat()
{
    if (m_heat.restore())
        m_statusbar->statusbar_update_heat(HeatChoice::describe(heat()));
}
