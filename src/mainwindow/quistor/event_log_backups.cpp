// The device's event-log backups: the enciphered qsr log and the CSV of all events saved in the
// data folder, and the import of either file into the timing log with the merge into the heat.

#include "mainwindow/quistor/event_log_backups.h"

#include "core/exceptions.h"
#include "core/file_writer.h"
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/dialog_timestamps_importieren.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/timing_results.h"
#include "mainwindow/quistor/system_tab.h"
#include "timing/heat.h"
#include "timing/quistor.h"
#include "timing/times_store.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QDir>

// Apart from the services, the collaborators are held as references and must outlive this object.
// The heat is one too, so an import sees the heat chosen at that moment.
EventLogBackups::EventLogBackups(QObject *parent, const WindowServices &services, QWidget &dialog_parent,
                                 const Heat &heat, DeviceCalls &device, const SystemTab &system, Intake &intake,
                                 TimingResults &results)
    : QObject(parent),
      m_services(services),
      m_dialog_parent(dialog_parent),
      m_heat(heat),
      m_device(device),
      m_system(system),
      m_intake(intake),
      m_results(results)
{
}

// Starts the device call and returns; the answer goes on to quistor_save_qsr.
void EventLogBackups::quistor_download_qsr()
{
    m_device.start_device_call("get_fis_qsr", [](const QuistorWebservices &c) { return c.get_fis_qsr(); },
        [this](const QVariant &result, const QVariantMap &) { quistor_save_qsr(result); });
}

void EventLogBackups::quistor_save_qsr(const QVariant &result)
{
    // The answer may come in while the window is closing; then neither a file is written nor a box
    // opened.
    if (m_services.closing())
        return;
    // An answer that is no map or has no "raw" entry also ends as empty bytes, so it gets the
    // error box and no empty file is left behind.
    const QByteArray bytes = result.toMap().value("raw").toByteArray();
    if (bytes.isEmpty()) {
        m_services.boxes.show_error_message(tr("Es konnten keine Zeitstempel aus der Anlage abgerufen werden."));
        return;
    }
    quistor_write_backup(QuistorTimestamps::Backup::Qsr, bytes);
}

// The same path as the qsr download, except that the answer is turned into CSV before it is
// written.
void EventLogBackups::quistor_download_all_events()
{
    m_device.start_device_call("timing_get_all_events", [](const QuistorWebservices &c) { return c.timing_get_all_events(); },
        [this](const QVariant &result, const QVariantMap &) { quistor_save_all_events(result); });
}

void EventLogBackups::quistor_save_all_events(const QVariant &result)
{
    if (m_services.closing())
        return;
    // Tested after the conversion, so an answer without exportable events leaves no file either.
    const QVariantList events = QuistorTimestamps::exported_events(result.toMap().value("r"));
    if (events.isEmpty()) {
        m_services.boxes.show_error_message(tr("Es konnten keine Zeitstempel aus der Anlage abgerufen werden."));
        return;
    }
    quistor_write_backup(QuistorTimestamps::Backup::Csv, QuistorTimestamps::events_csv(events));
}

// The common end of both downloads: the kind decides the file name, the bytes are written as they
// come.
void EventLogBackups::quistor_write_backup(QuistorTimestamps::Backup kind, const QByteArray &bytes)
{
    // The station name and the time are read at writing, not when the download was started. The
    // clock comes from the seams, so it can be replaced.
    const QString path = QDir(m_services.data_path)
                             .filePath(QuistorTimestamps::backup_file_name(kind, m_system.quistor_station_name(),
                                                                           m_services.seams.clock()));
    try {
        // A failed write returns from the handler, so the success box below appears only after the
        // file was written.
        KovraFileWriter::write_file(path, bytes);
    } catch (const KovraRuntimeException &e) {
        m_services.boxes.show_error_message(e.message);
        return;
    }
    m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                             tr("Das Zeitstempelprotokoll wurde in die Datei %1 geschrieben").arg(path),
                             QMessageBox::Ok);
}

// Checks the heat and its date before asking for a file, lets the user mark rows, then hands them
// to the intake. Nothing is stored until that last step, so each earlier return leaves the log as
// it was.
void EventLogBackups::quistor_timing_import_timestamps()
{
    if (!m_heat.is_chosen()) {
        m_services.boxes.show_error_message(tr("Bitte zuerst einen Wettkampf und einen Lauf auswählen"));
        return;
    }
    // A race that is not found gives an empty date and ends in the same message as a race without
    // one.
    const auto wettkampf = KovraDatabase::fetch_entity<TableWettkaempfe>(m_heat.wettkampf_id);
    const QString datum = wettkampf ? wettkampf->datum.toString() : QString();
    if (datum.isEmpty()) {
        m_services.boxes.show_error_message(
            tr("Am ausgewählten Rennen ist kein Datum eingestellt.\nBitte gehe auf die Seite Wettkampfvorbereitungen "
               "-> Veranstaltungen und editiere in der unteren Tabelle das Rennen."));
        return;
    }
    const QString path = m_services.seams.prompts->open_file_name(
        &m_services.window, tr("Datei mit Quistor Zeitstempeln importieren"), m_services.user_data_path,
        tr("Quistor Export (*.qsr *.csv);;Alle Dateien (*.*)"));
    // A cancelled file choice gives an empty path and ends without a message.
    if (path.isEmpty())
        return;
    DataFrame dialog_rows;
    try {
        // The try covers the dialog as well as the reading, because its constructor throws when
        // the form cannot be loaded.
        const DataFrame table =
            QuistorTimestamps::read_timestamps_from_file(path, QuistorTimestamps::qsr_key(m_services.config));
        DialogTimestampsImportieren dialog(&m_dialog_parent, table);
        if (m_services.seams.run_dialog(dialog) != QDialog::Accepted)
            return;
        // Ok with no row marked is told apart from Cancel: it gets a message, Cancel does not.
        if (dialog.selected_timestamps.row_count() == 0) {
            m_services.boxes.show_error_message(tr("Es wurden keine Zeilen ausgewählt"));
            return;
        }
        // Copied out because the dialog ends with the try block while the rows are still needed
        // below.
        dialog_rows = dialog.selected_timestamps;
    } catch (const KovraError &e) {
        m_services.boxes.show_error_message(e.message);
        return;
    }
    // The result comes back through the callback, so closing is tested again there before anything
    // is shown.
    m_intake.store_backup_rows(dialog_rows, datum, [this](const Intake::BackupStored &stored) {
        if (m_services.closing())
            return;
        if (!stored.error.isEmpty()) {
            m_services.boxes.show_error_message(stored.error);
            return;
        }
        // The results are refreshed before the box opens, so the merged times already stand behind
        // it.
        m_results.quistor_timing_results_display();
        m_services.boxes.msg_box(
            QMessageBox::Information, tr("Information"),
            tr("Es wurden %1 Zeitstempel in die Tabelle \"zeiten_log\" geschrieben\nHinweis: die Übertragung in die "
               "Tabelle \"zeiten\" funktioniert nur, wenn die Zeitstempel von dem Tag stammen, der am Wettkampf "
               "eingestellt ist.")
                .arg(stored.imported),
            QMessageBox::Ok);
    });
}
