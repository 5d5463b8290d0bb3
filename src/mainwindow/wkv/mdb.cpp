// The import of a federation race file (.mdb) into the event marked on the events page: the
// file is read and checked by a worker behind the busy box (the tools may take a while), the
// race, its age groups, competitors and starters are written in the GUI thread.

#include "mainwindow/wkv/wkv_controller.h"

#include "core/exceptions.h"
#include "core/q_worker.h"
#include "preparation/dsv_alpin.h"
#include "ui/dialogs/import_boxes.h"
#include "ui/form/page_veranstaltungen.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QDebug>
#include <QItemSelectionModel>
#include <QProgressDialog>
#include <QTableView>
#include <QThreadPool>

// Checks the selection, asks for the file and starts the worker; the writing happens later in
// wkv_wettkampf_mdb_write, called with the worker's result.
void WkvController::wkv_wettkampf_mdb_import()
{
    const QTableView *events = m_pages.events.tableViewWkvVeranstaltungen;
    if (!events->model() || events->model()->rowCount() == 0) {
        m_services.boxes.show_error_message(tr("Bitte zuerst eine Veranstaltung anlegen"));
        return;
    }
    const QModelIndexList selected = events->selectionModel()->selectedRows();
    if (selected.size() != 1) {
        m_services.boxes.show_error_message(tr("Bitte zuerst in der oberen Tabelle genau eine Veranstaltung markieren"));
        return;
    }
    // Column 0 holds the event's id. It is read now and captured by value, so selecting another
    // event while the file is being read does not redirect the import.
    const qint64 event_id = events->model()->index(selected.first().row(), 0).data().toLongLong();
    const QString path = m_services.seams.prompts->open_file_name(&m_pages.page_stack, tr(".mdb-Datei importieren"),
                                                                  QString(),
                                                                  tr(".mdb Dateien (*.mdb);;Alle Dateien (*.*)"));
    // The file dialog runs its own event loop, so the window may have begun to close before it
    // returns.
    if (path.isEmpty() || m_services.closing())
        return;

    // Shared with the worker's function, because the reading goes on after this method has
    // returned.
    const auto source = std::make_shared<MdbToolsSource>(m_services.seams.commands);
    auto *worker = new Worker(QStringLiteral("read_mdb"), [source, path] {
        return QVariant::fromValue(DsvAlpinImporter::read_mdb(path, *source));
    });
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded("wkv_wettkampf_mdb_write", [this, event_id](const QVariant &datei) {
                wkv_wettkampf_mdb_write(datei.value<DsvAlpinDatei>(), event_id);
            }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("wkv_wettkampf_mdb_import", [this](const QString &text) {
                if (m_services.closing())
                    return;
                m_busy.download_error(text, [this](const QString &t) { m_services.boxes.show_error_message(t); });
                wkv_veranstaltungen_show();
            }));
    connect(worker->is_signals, &WorkerSignals::finished, this,
            guarded("download_progress_close", [this] { m_busy.download_progress_close(); }));
    // The signals are connected and the box is shown before the start, so even a very quick worker
    // finds both in place.
    m_busy.download_progress_show(tr("Die .mdb-Datei wird gelesen und geprüft..."));
    // The global pool is the window's pool; closing the window clears and awaits it.
    QThreadPool::globalInstance()->start(worker);
}

// Writes what the worker has read, asking through the callback when the importer needs a decision
// on a duplicate.
void WkvController::wkv_wettkampf_mdb_write(const DsvAlpinDatei &datei, qint64 event_id)
{
    if (m_services.closing())
        return;
    // Closed before the import, as the question and the messages below would otherwise compete
    // with the busy box. The worker's finished signal asks for the same closing again.
    m_busy.download_progress_close();
    try {
        const std::optional<int> count = DsvAlpinImporter::dsv_alpin_mdb_import(
            datei, event_id, [this] { return DuplicateImport::ask(*m_services.seams.prompts, &m_pages.page_stack); });
        // An empty optional means the import ended without a count, so no success message appears.
        if (count)
            m_services.boxes.msg_box(QMessageBox::Information, tr("Import aus Datei"),
                                     tr("Es wurden %1 Wettkämpfer aus\n%2 importiert.").arg(*count).arg(datei.mdb_path),
                                     QMessageBox::Ok, QMessageBox::Ok);
    } catch (const KovraError &error) {
        qWarning().noquote() << "import of" << datei.mdb_path << "failed:" << error.message;
        m_services.boxes.show_error_message(error.message);
    }
    // Reached after success, after an import without a count and after a KovraError, so the page
    // is re-read in each of these cases.
    wkv_veranstaltungen_show();
}
