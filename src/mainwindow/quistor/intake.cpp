// Device events reaching the heat: websocket messages, the fetch of all events, the poll of the
// start queue and runners on course, hand times, the simulator keys and the re-send of stamps.

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "timing/intake.h"
#include "timing/quistor.h"
#include "timing/times_store.h"
#include "timing/websockets.h"
#include "ui/form/page_quistor.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QStatusBar>

void QuistorController::quistor_message_received(const QString &message)
{
    if (m_services.closing() || !EventIntake::is_event_text(message))
        return;
    MainWindow::prepend_text(m_pages.quistor.plainTextEditQuistorSystem,
                             m_services.seams.clock().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                                 + QStringLiteral("  -  Websocket Message: ") + message,
                             m_state.debug_max_lines);
    const auto outcome = EventIntake::handle_message(message, m_state.wettkampf_id, m_state.lauf_nr);
    if (!outcome)
        return;
    if (!outcome->sound.isEmpty())
        m_frame.play_sound(outcome->sound);
    if (outcome->start_arrived)
        m_state.runner_start_processed = false;
    if (outcome->stored_record)
        emit timing_event_stored(*outcome->stored_record);
    if (outcome->refresh_results)
        quistor_timing_results_display(outcome->stored_record->value(QStringLiteral("i")).toString());
    quistor_timing_fetch_queue_pending_and_status_async();
}

void QuistorController::quistor_timing_fetch_raw_results_async(bool show_confirmation)
{
    start_device_call("timing_get_all_events",
                      [](const QuistorWebservices &client) { return client.timing_get_all_events(); },
                      [this, show_confirmation](const QVariant &result, const QVariantMap &) {
                          if (quistor_timing_raw_results_save(result) && show_confirmation)
                              m_services.boxes.msg_box(QMessageBox::Information, ::tr("Abruf erfolgreich"),
                                                       ::tr("Die Zeitstempel wurden abgerufen."), QMessageBox::Ok);
                      });
}

bool QuistorController::quistor_timing_raw_results_save(const QVariant &result)
{
    if (m_services.closing())
        return false;
    m_frame.show_debug_info(result, QStringLiteral("GET /timing/results/?action=all_events"));
    try {
        if (!EventIntake::store_fetched_events(result.toMap().value(QStringLiteral("r")).toMap(), m_state.wettkampf_id,
                                               m_state.lauf_nr, m_services.seams.clock))
            return true;
    } catch (const KovraDatabaseException &error) {
        m_services.boxes.show_error_message(::tr("Die abgerufenen Zeitstempel konnten nicht gespeichert werden:")
                                            + QLatin1Char('\n') + error.message);
        return false;
    }
    quistor_timing_results_display();
    return true;
}

void QuistorController::quistor_timing_fetch_queue_pending_and_status_async()
{
    if (m_services.closing() || m_state.wettkampf_id == 0 || m_state.lauf_nr == 0)
        return;
    const auto display = [this](const QVariant &answer) { quistor_timing_queue_pending_and_status_display(answer); };
    start_device_call("timing_get_queue_pending_and_status",
        [](const QuistorWebservices &client) { return client.timing_get_queue_pending_and_status(); },
        [display](const QVariant &result, const QVariantMap &) { display(result); },
        [display](const QString &text) { display(text); });
}

void QuistorController::manual_time(const QString &type, const QString &message)
{
    try {
        KovraTimesStore::save_manual_time_to_log(type, m_services.seams.clock);
    } catch (const KovraDatabaseException &error) {
        m_services.boxes.msg_box(QMessageBox::Warning, ::tr("Handzeit nicht gespeichert!"),
                                 ::tr("Fehler! Handzeit nicht gespeichert!") + QLatin1Char('\n') + error.message,
                                 QMessageBox::Ok);
        return;
    }
    m_frame.status_bar.showMessage(message, 2000);
}

void QuistorController::quistor_timing_manual_start()
{
    manual_time(QStringLiteral("start"), ::tr("Handzeit START gespeichert"));
}

void QuistorController::quistor_timing_manual_stop()
{
    manual_time(QStringLiteral("stop"), ::tr("Handzeit ZIEL gespeichert"));
}

void QuistorController::quistor_timing_mock_start()
{
    m_websockets->quistor_websocket_mock_trigger_event(QStringLiteral("START"));
}

void QuistorController::quistor_timing_mock_stop()
{
    m_websockets->quistor_websocket_mock_trigger_event(QStringLiteral("STOP"));
}

void QuistorController::quistor_timing_resend_events()
{
    start_device_call("timing_post_resend_events",
        [](const QuistorWebservices &client) { return client.timing_post_resend_events(); },
        [this](const QVariant &result, const QVariantMap &args) { quistor_ui_display_messagebox_ok(result, args); }, {},
        {{QStringLiteral("with_reboot"), false}});
}
