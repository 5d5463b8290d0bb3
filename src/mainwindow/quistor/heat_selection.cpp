// The choice of the heat being timed and the start list of the device page.

#include "mainwindow/quistor/heat_selection.h"

#include "core/config.h"
#include "core/helper.h"
#include "database/database.h"
#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/quistor_page.h"
#include "mainwindow/quistor/system_tab.h"
#include "mainwindow/quistor/timing_results.h"
#include "mainwindow/quistor/timing_start_list.h"
#include "mainwindow/window_helpers.h"
#include "timing/intake.h"
#include "timing/quistor.h"
#include "ui/comboboxes.h"
#include "ui/palettes.h"
#include "ui/statusbar.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>

// Turns the boxes for event, race and run into the one heat that is timed. A change runs
// downwards: the event refills the races, a race refills the runs, and after that the label and
// start list are redrawn; only a race and a run with ids above 0 reach HeatChoice, through
// choose_heat. Picking a race can also start a device call, whose answer is compared with the
// timing log and may be handed to Intake for storing. quistor_restore_heat has to come before
// quistor_preselect_heat, which reads what it left in m_choice. Collaborators held by reference
// must outlive this object.
HeatSelection::HeatSelection(QObject *parent, const WindowServices &services, const HeatSelectionWidgets &widgets,
                             HeatChoice &choice, DeviceCalls &device, Intake &intake, StatusbarHandler &statusbar,
                             const SystemTab &system, TimingStartList &startlist, TimingResults &results,
                             std::function<void(const QString &link)> open_link)
    : QObject(parent),
      m_services(services),
      m_widgets(widgets),
      m_choice(choice),
      m_device(device),
      m_intake(intake),
      m_statusbar(statusbar),
      m_system(system),
      m_startlist(startlist),
      m_results(results),
      m_open_link(std::move(open_link))
{
}

// Works only while no race is selected, so it never overrides a choice already made in the boxes.
// It needs the event box filled beforehand.
void HeatSelection::quistor_preselect_heat()
{
    const HeatSelectionWidgets &f = m_widgets;
    const std::optional<Heat> shown = heat().is_chosen() ? heat() : m_choice.earlier();
    if (!shown || QuistorPage::box_id(f.comboBoxQuistorWettkampf) != 0)
        return;
    // The stored heat knows its race but not its event, so the event is looked up. A race that is
    // no longer in the table gives 0 here.
    const int event = KovraDatabase::select_one_field(QStringLiteral("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = :id"),
                                                      {{QStringLiteral(":id"), shown->wettkampf_id}})
                          .toInt();
    // The order follows the dependency of the boxes: the race box lists the races of the selected
    // event and the run box the runs of the selected race, so an id preselected too early would
    // not be in its list.
    combobox_preselect(f.comboBoxQuistorVeranstaltung, event);
    combobox_preselect(f.comboBoxQuistorWettkampf, shown->wettkampf_id);
    // For an earlier heat the run box is left alone. Without a run the choice stays incomplete,
    // and choose_heat is not reached from it.
    if (heat().is_chosen())
        combobox_preselect(f.comboBoxQuistorDurchgang, heat().lauf_nr);
}

void HeatSelection::quistor_ui_combobox_veranstaltungen_update()
{
    QComboBox *box = m_widgets.comboBoxQuistorVeranstaltung;
    // The two callbacks serve later changes of the event; the calls after this statement do the
    // same work once for the selection that the filling itself leaves behind.
    const bool filled = ComboBoxes::combobox_veranstaltungen_update(
        *m_services.seams.prompts, box,
        {[this](int) { quistor_ui_combobox_wettkaempfe_update(); },
         [box](int) { WindowHelpers::combobox_adjust_label_styling(box); }});
    // When the box could not be filled, the race and run boxes keep what they have.
    if (filled)
        quistor_ui_combobox_wettkaempfe_update();
    WindowHelpers::combobox_adjust_label_styling(box);
}

void HeatSelection::quistor_ui_combobox_wettkaempfe_update()
{
    const HeatSelectionWidgets &f = m_widgets;
    // A later change of race runs both callbacks: the runs are listed anew, and the device is
    // checked for old times.
    ComboBoxes::combobox_wettkaempfe_update(*m_services.seams.prompts, f.comboBoxQuistorVeranstaltung,
                                            f.comboBoxQuistorWettkampf, f.comboBoxQuistorDurchgang,
                                            {[this](int) { quistor_ui_combobox_laeufe_update(); },
                                             [this](int) { quistor_check_for_existing_times(); }});
    // Brings the run box in line with the race that is selected after the refill, before the check
    // for old times may start its device call.
    quistor_ui_combobox_laeufe_update();
    quistor_check_for_existing_times();
}

void HeatSelection::quistor_ui_combobox_laeufe_update()
{
    const HeatSelectionWidgets &f = m_widgets;
    // A change of run goes through quistor_current_heat_changed, which also clears the results and
    // looks for a start list. The refill itself only redraws the label and the list below, without
    // that question.
    ComboBoxes::combobox_laeufe_update(f.comboBoxQuistorDurchgang, f.comboBoxQuistorWettkampf,
                                       {[this](int) { quistor_current_heat_changed(); }});
    quistor_ui_display_current_heat_info();
}

// Asks for the device's events only if a race is selected, that race has no times yet and the
// device's next index is above 10. The advice itself follows later, in the callback.
void HeatSelection::quistor_check_for_existing_times()
{
    const HeatSelectionWidgets &f = m_widgets;
    const int race = QuistorPage::box_id(f.comboBoxQuistorWettkampf);
    const int times = KovraDatabase::select_one_field(QStringLiteral("SELECT count(*) FROM zeiten WHERE wettkampf_id = :id"),
                                                      {{QStringLiteral(":id"), race}})
                          .toInt();
    // The next index is a text and may hold something other than a number, so it is tested before
    // it is converted. "11" goes on to the device call, "10" and an empty text do not; digits too
    // long for 64 bits convert to 0 and end here as well.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString next_index = m_system.next_index();
    if (race == 0 || times != 0 || !digits.match(next_index).hasMatch() || next_index.toLongLong() <= 10
        || m_advice_pending)
        return;
    // Whether deleting is safe shows only in the device's events.
    m_advice_pending = true;
    // m_advice_pending keeps a second change of race from starting another call and a second box.
    // Both callbacks have to reset it, or no advice would come again until a restart.
    m_device.start_device_call(
        "timing_get_all_events", [](const QuistorWebservices &client) { return client.timing_get_all_events(); },
        [this](const QVariant &result, const QVariantMap &) {
            m_advice_pending = false;
            quistor_advise_on_device_events(result);
        },
        [this](const QString &text) {
            m_advice_pending = false;
            qWarning().noquote() << "Zeitstempel der Anlage nicht abgerufen: " + text;
        });
}

void HeatSelection::quistor_advise_on_device_events(const QVariant &result)
{
    QVariantList events;
    try {
        // An answer that is no valid event list is only logged: the user did not ask for this
        // check, so no box appears.
        events = EventIntake::fetched_events(result);
    } catch (const KovraRuntimeException &error) {
        qWarning().noquote() << error.message;
        return;
    }
    // This count decides which advice is given. With 40 events on the device and 3 of them not in
    // the log, the box names 3 of 40 and advises fetching before deleting; with 0 missing,
    // deleting is suggested.
    const int missing = EventIntake::events_missing_from_log(events);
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
    // 2 is the answer of the extra button that fetches the stamps now; any other answer leaves the
    // log as it is.
    if (answer != 2)
        return;
    // The answer in hand is the device's list; storing it is the fetch.
    m_intake.quistor_timing_raw_results_save(result, [this](const FetchedEvents &fetched) {
        m_services.boxes.msg_box(QMessageBox::Information, ::tr("Abruf erfolgreich"), Intake::fetch_summary(fetched),
                                 QMessageBox::Ok);
    });
}

void HeatSelection::quistor_current_heat_changed()
{
    const HeatSelectionWidgets &f = m_widgets;
    const int lauf = QuistorPage::box_id(f.comboBoxQuistorDurchgang);
    // The results shown belong to the run selected before, so they go before the question below
    // can keep the page waiting.
    m_results.clear();
    if (lauf == 2) {
        // The start order holds starters, not races, so the join with starter limits the count to
        // the selected race. Only run 2 is checked.
        const int orders =
            KovraDatabase::select_one_field(
                QStringLiteral("SELECT count(*) FROM startreihenfolge sr JOIN starter s ON s.id = sr.starter_id "
                               "WHERE sr.lauf = 2 AND s.wettkampf_id = :id"),
                {{QStringLiteral(":id"), QuistorPage::box_id(f.comboBoxQuistorWettkampf)}})
                .toInt();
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
                // Leaves before the heat is chosen: on this way the label, the start list and the
                // timed heat stay as they were.
                m_open_link(QStringLiteral("/wkv/startliste"));
                return;
            }
        }
    }
    quistor_ui_display_current_heat_info();
}

// Passes the boxes on to label, heat and start list. An incomplete choice turns the label red but
// does not touch the timed heat, so heat() may still name the previous one.
void HeatSelection::quistor_ui_display_current_heat_info()
{
    const HeatSelectionWidgets &f = m_widgets;
    const int wettkampf_id = QuistorPage::box_id(f.comboBoxQuistorWettkampf);
    const int lauf = QuistorPage::box_id(f.comboBoxQuistorDurchgang);
    if (wettkampf_id > 0 && lauf > 0) {
        choose_heat(wettkampf_id, lauf);
        f.labelQuistorCurrentHeatInfo->setText(QStringList{f.comboBoxQuistorVeranstaltung->currentText(),
                                                           f.comboBoxQuistorWettkampf->currentText(),
                                                           f.comboBoxQuistorDurchgang->currentText()}
                                                   .join(QStringLiteral(", ")));
        // An empty palette takes back the red that an incomplete choice may have set.
        f.labelQuistorCurrentHeatInfo->setPalette(QPalette());
    } else {
        f.labelQuistorCurrentHeatInfo->setText(::tr("Kein Wettkampf/Durchgang ausgewählt!"));
        QPalette red;
        red.setColor(QPalette::WindowText, CurrentTheme::theme().RED);
        f.labelQuistorCurrentHeatInfo->setPalette(red);
    }
    // The list follows the boxes, not heat(); with an incomplete choice an id of 0 is passed.
    m_startlist.show(wettkampf_id, lauf);
}

void HeatSelection::choose_heat(int wettkampf_id, int lauf_nr)
{
    // The boxes alone change nothing: timing and both live timings follow the heat.
    const int before = heat().wettkampf_id;
    // The old race id has to be copied before this call, because heat() refers to the value that
    // choose() changes. False means nothing changed, so neither status bar nor signal follows.
    if (!m_choice.choose(wettkampf_id, lauf_nr))
        return;
    m_statusbar.statusbar_update_heat(HeatChoice::describe(heat()));
    // From race 7 run 1 to race 7 run 2 nothing is emitted; from race 7 to race 9 it is; from no
    // heat (0) to race 9 it is not. Receivers called directly already see the new heat.
    if (before != 0 && before != wettkampf_id)
        emit race_left();
}

// Either the kept heat is timed again, or an earlier one is merely named in the status bar, with
// its date if known. In the second case no heat becomes current.
void HeatSelection::quistor_restore_heat()
{
    if (m_choice.restore()) {
        m_statusbar.statusbar_update_heat(HeatChoice::describe(heat()));
        return;
    }
    const std::optional<Heat> &earlier = m_choice.earlier();
    if (!earlier)
        return;
    QString last = HeatChoice::describe(*earlier);
    if (earlier->chosen_at.isValid())
        last += QStringLiteral(", ") + earlier->chosen_at.date().toString(QStringLiteral("dd.MM.yyyy"));
    m_statusbar.statusbar_update_heat(QString(), last);
}
