// The System tab's commands to the device: WLAN password, deleting its timings, reconnecting the
// websocket, restart, re-synchronisation, loudspeaker, radio channel, intermediate modules, the
// finish time window and the number of concurrently running times.

#include "mainwindow/quistor/admin_actions.h"

#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/system_tab.h"
#include "timing/quistor.h"
#include "timing/websockets.h"
#include "ui/dialogs/quistor_admin_dialogs.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QWebSocket>

// The device state is kept by reference, so each command starts from what was read last. The
// objects passed by reference must outlive this one.
AdminActions::AdminActions(QObject *parent, const WindowServices &services, QWidget &dialog_parent, DeviceCalls &calls,
                           const DeviceState &device, KovraWebsockets &websockets)
    : QObject(parent),
      m_services(services),
      m_dialog_parent(dialog_parent),
      m_device(calls),
      m_state(device),
      m_websockets(websockets)
{
}

// Anything but Ok counts as a no, so the callers go on after an explicit yes alone.
bool AdminActions::quistor_confirm(const QString &title, const QString &text) const
{
    return m_services.boxes.msg_box(QMessageBox::Warning, title, text) == QMessageBox::Ok;
}

void AdminActions::quistor_system_change_wlan_password_async()
{
    // A null string ends the command without a call to the device; an empty but non-null one does
    // not count as a cancel here.
    const QString password = m_services.seams.prompts->masked_text_input(
        &m_dialog_parent, tr("WLAN Passwort ändern"),
        tr("Hinweis: durch 5 aufeinanderfolgende Neustarts kann das Passwort auf \"13572468\" zurückgesetzt werden.\n"
           "Hinweis: nach der Passwortänderung wird die WLAN-Verbindung abbrechen\n"
           "und muss manuell mit dem neuen Passwort wiederhergestellt werden.\n\n"
           "neues WLAN-Passwort (min. 8 Zeichen):"));
    if (password.isNull())
        return;
    // The name is all that reaches the worker's log line; the password stays inside the call.
    m_device.quistor_device_command("system_post_wlan_password",
                           [password](const QuistorWebservices &c) { return c.system_post_wlan_password(password); });
}

// The question comes before the call because the deletion cannot be taken back from here.
void AdminActions::quistor_system_full_reset_async()
{
    if (!quistor_confirm(tr("Zeiten bereinigen"),
                         tr("Sind Sie sicher, dass sie alle Zeitnahmen auf dem Gerät löschen wollen? Dies kann nicht "
                            "rückgängig gemacht werden.")))
        return;
    m_device.quistor_device_command("system_post_full_reset",
                           [](const QuistorWebservices &c) { return c.system_post_full_reset(); });
}

void AdminActions::quistor_system_reconnect_websocket()
{
    // A socket that is still connecting or closing is closed as well, not just an open one. The
    // ping follows in either case.
    if (m_websockets.websocket_client->state() != QAbstractSocket::UnconnectedState)
        m_websockets.quistor_websocket_close();
    m_websockets.quistor_websocket_do_ping();
}

// With force the question is skipped. The station change uses this, because its restart has to
// follow without asking a second time.
void AdminActions::quistor_system_restart_async(bool force)
{
    if (!force &&
        !quistor_confirm(tr("System Neustart"), tr("Während des System-Neustarts werden laufende Timer angehalten und "
                                                   "gelöscht! Möchten Sie jetzt neustarten?")))
        return;
    m_device.quistor_device_command("system_post_restart",
                           [](const QuistorWebservices &c) { return c.system_post_restart(); });
}

// Sends the same call as the restart and differs from it in the question asked, so a change to the
// restart call has to be considered here too.
void AdminActions::quistor_system_sync_clock_async()
{
    if (!quistor_confirm(tr("Synchronisation"), tr("Während des Synchronisationsvorgangs werden laufende Timer "
                                                   "angehalten und gelöscht! Möchten Sie jetzt synchronisieren?")))
        return;
    // A restart re-synchronises every module.
    m_device.quistor_device_command("system_post_restart",
                           [](const QuistorWebservices &c) { return c.system_post_restart(); });
}

void AdminActions::quistor_system_set_clock_async()
{
    const QString format = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    // The clock is read once, and the device's time is worked out from that same reading. The two
    // times in the question therefore belong to the same instant and can be compared directly.
    const QDateTime computer = m_services.seams.clock();
    if (m_services.boxes.msg_box(QMessageBox::Question, tr("Datum/Uhrzeit setzen"),
                                 tr("Soll die Anlage Datum und Uhrzeit des Computers übernehmen?\nComputer: %1\nAnlage: "
                                    "%2\nDie folgenden Zeitstempel der Anlage zählen dann nach der Uhr des Computers; "
                                    "für Läufer auf der Strecke ist das keine Zeit.")
                                     .arg(computer.toString(format),
                                          m_state.device_clock.device_time(computer).toString(format)),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The call takes no time as an argument: the reading shown in the question is for the user and
    // is not what gets sent.
    m_device.quistor_device_command("system_post_set_datetime",
                                    [](const QuistorWebservices &c) { return c.system_post_set_datetime(); }, false);
}

void AdminActions::quistor_system_set_loudspeaker_async()
{
    // The order matters: the index in this list is the value the device gets, 0 for off and 1 for
    // on. The preselection relies on it too.
    const QStringList items = {tr("Aus"), tr("An")};
    const QString chosen = m_services.seams.prompts->item_input(&m_dialog_parent, tr("Audio Signal"),
                                                                 tr("Audio Signal:"), items, m_state.loudspeaker ? 1 : 0);
    if (chosen.isNull())
        return;
    // Compared with the list entry and not with a literal, so the choice is still recognised when
    // the texts are translated.
    const int onoff = chosen == items[1] ? 1 : 0;
    m_device.quistor_device_command(
        "system_post_set_loudspeaker",
        [onoff](const QuistorWebservices &c) { return c.system_post_set_loudspeaker(onoff); }, false);
}

void AdminActions::quistor_system_set_channel_async()
{
    const QStringList items = {"0", "1", "2"};
    bool whole = false;
    // The known channel is text and may be unusable. "1" preselects index 1; text that is not a
    // number gives 0, and so does a number outside the list, such as 7, because indexOf returns -1
    // and max lifts it to 0.
    const int known = m_state.channel.toInt(&whole);
    const int current = whole ? std::max(0, int(items.indexOf(QString::number(known)))) : 0;
    const QString channel = m_services.seams.prompts->item_input(
        &m_dialog_parent, tr("Kanal wechseln"),
        tr("Achtung! Der Kanal sollte nur gewechselt werden, wenn alle Geräte miteinander verbunden sind.\n"
           "Sonst muss auf jedem nicht verbundenen Gerät der Kanalwechsel nachgeholt werden.\n"
           "Nach dem  Kanalwechsel starten alle Geräte neu.\n\n"
           "Kanalnummer:"),
        items, current);
    if (channel.isNull())
        return;
    m_device.quistor_device_command("system_post_switch_channel",
                           [channel](const QuistorWebservices &c) { return c.system_post_switch_channel(channel); });
}

void AdminActions::quistor_system_manage_stations_async()
{
    QuistorStationsSelectDialog dialog(&m_dialog_parent, m_state.stations);
    if (m_services.seams.run_dialog(dialog) != QDialog::Accepted)
        return;
    // Copied out of the dialog, which is gone by the time a later call could use the flags. The
    // restart sits in the callback that receives the answer, so it comes after the registration
    // and not alongside it.
    const StationFlags flags = dialog.get_flags();
    // The device restarts the modules after any change of registration.
    m_device.start_device_call("system_post_set_stations",
        [flags](const QuistorWebservices &c) { return c.system_post_set_stations(flags); },
        [this](const QVariant &, const QVariantMap &) { quistor_system_restart_async(true); });
}

void AdminActions::quistor_system_set_time_window()
{
    DialogQuistorChangeWindow dialog(&m_dialog_parent);
    if (m_services.seams.run_dialog(dialog) != QDialog::Accepted)
        return;
    const QVariantMap inputs = dialog.get_inputs();
    // Nothing further depends on these answers, so the callback is empty; start_device_call still
    // expects one.
    const auto ignore = [](const QVariant &, const QVariantMap &) {};
    // The one-thread device pool keeps the order: the beginning is set before the end.
    for (const QString border : {"begin", "end"}) {
        // The device speaks of "begin" and "end" where the dialog speaks of "minimum" and
        // "maximum". The value is looked up here, per border, so that each call carries its own
        // copy.
        const QString value = inputs.value(border == QLatin1String("begin") ? "minimum" : "maximum").toString();
        m_device.start_device_call("timing_post_set_window",
            [border, value](const QuistorWebservices &c) { return c.timing_post_set_window(border, value); }, ignore);
    }
}

void AdminActions::quistor_timing_set_concurrent_timers()
{
    IntegerInputDialog dialog(&m_dialog_parent);
    if (m_services.seams.run_dialog(dialog) != QDialog::Accepted)
        return;
    // Read out before the call is made, so the lambda holds a plain number and no reference to the
    // local dialog.
    const int value = dialog.get_value();
    m_device.start_device_call("timing_post_set_concurrent_timers",
        [value](const QuistorWebservices &c) { return c.timing_post_set_concurrent_timers(value); },
        [](const QVariant &, const QVariantMap &) {});
}
