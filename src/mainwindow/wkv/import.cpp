// The import of a participant file (delimited text or spreadsheet) into the event and race chosen
// on the participants page.

#include "mainwindow/wkv/wkv_controller.h"

#include "core/exceptions.h"
#include "preparation/csv_helper.h"
#include "ui/dialogs/import_boxes.h"
#include "ui/form/page_teilnehmer.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QComboBox>

void WkvController::wkv_wettkaempfer_csv_import()
{
    const qint64 event_id = m_pages.participants.comboBoxWkvAktuelleVeranstaltung->currentData().toLongLong();
    const qint64 race_id = m_pages.participants.comboBoxWkvAkWettkampf->currentData().toLongLong();
    if (event_id < 1) {
        m_services.boxes.show_error_message(tr("Es ist keine Veranstaltung ausgewählt!"));
        return;
    }
    const QString path = m_services.seams.prompts->open_file_name(
        &m_pages.page_stack, tr("Datei mit Teilnehmerliste öffnen"), QString(), QString());
    if (path.isEmpty())
        return;
    // Runs in the GUI thread: its questions come between reading the header and writing the rows.
    int count = 0;
    try {
        count = CsvHelper(m_services.data_path)
                    .parse_participants_file_into_db(path, event_id, race_id, import_fragen(m_services.boxes));
    } catch (const KovraError &error) {
        m_services.boxes.show_error_message(error.message);
        return;
    }
    m_services.boxes.msg_box(QMessageBox::Information, tr("Import aus Datei"),
                             tr("Es wurden %1 Teilnehmer importiert").arg(count), QMessageBox::Ok, QMessageBox::Ok);
    wkv_wettkaempfer_show();
}
