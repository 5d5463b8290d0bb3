// The import of a federation race file (.mdb) into the event marked on the events page: the
// file is read and checked by a worker behind the busy box (the tools may take a while), and the
// race, its age groups, competitors and starters are written by a worker through its own
// connection; the question about a race the event has already comes in between.

#include "mainwindow/wkv/mdb_import.h"

#include "core/q_worker.h"
#include "database/database.h"
#include "mainwindow/wkv/busy_workers.h"
#include "mainwindow/wkv/events_and_races.h"
#include "preparation/dsv_alpin.h"
#include "ui/dialogs/import_boxes.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QItemSelectionModel>
#include <QTableView>

MdbImport::MdbImport(QObject *parent, const WindowServices &services, QWidget &page_stack,
                     const QTableView &events_view, BusyWorkers &workers, EventsAndRaces &events)
    : QObject(parent),
      m_services(services),
      m_page_stack(page_stack),
      m_events_view(events_view),
      m_workers(workers),
      m_events(events)
{
}

void MdbImport::wkv_wettkampf_mdb_import()
{
    const QTableView *events = &m_events_view;
    if (!events->model() || events->model()->rowCount() == 0) {
        m_services.boxes.show_error_message(tr("Bitte zuerst eine Veranstaltung anlegen"));
        return;
    }
    const QModelIndexList selected = events->selectionModel()->selectedRows();
    if (selected.size() != 1) {
        m_services.boxes.show_error_message(tr("Bitte zuerst in der oberen Tabelle genau eine Veranstaltung markieren"));
        return;
    }
    const qint64 event_id = events->model()->index(selected.first().row(), 0).data().toLongLong();
    const QString path = m_services.seams.prompts->open_file_name(
        &m_page_stack, tr(".mdb-Datei importieren"), QString(), tr(".mdb Dateien (*.mdb);;Alle Dateien (*.*)"));
    if (path.isEmpty() || m_services.closing())
        return;

    const auto progress = std::make_shared<WorkerProgress>();
    // Abbrechen ends the tool that is reading the file.
    const auto source = std::make_shared<MdbToolsSource>(m_services.seams.commands, progress);
    m_workers.start_download(
        QStringLiteral("read_mdb"),
        [source, path] { return QVariant::fromValue(DsvAlpinImporter::read_mdb(path, *source)); },
        tr("Die .mdb-Datei wird gelesen und geprüft..."),
        [this, event_id, progress](const QVariant &datei) {
            // Abbrechen after the file was read: nothing is written.
            if (!progress->cancelled())
                wkv_wettkampf_mdb_write(datei.value<DsvAlpinFile>(), event_id, DsvAlpinImporter::Modus::Einfuegen);
        },
        progress, tr("Import läuft"));
}

void MdbImport::wkv_wettkampf_mdb_write(const DsvAlpinFile &datei, qint64 event_id, DsvAlpinImporter::Modus modus)
{
    const auto shared = std::make_shared<const DsvAlpinFile>(datei);
    const auto progress = std::make_shared<WorkerProgress>();
    const QString db_path = m_services.db_path;
    m_workers.start_download(
        QStringLiteral("write_mdb"),
        [shared, event_id, modus, progress, db_path] {
            const KovraWriteConnection connection(db_path);
            // -1: the event has the race already.
            return QVariant(DsvAlpinImporter::write(*shared, event_id, modus, progress.get()).value_or(-1));
        },
        tr("Das Rennen wird gespeichert..."),
        [this, shared, event_id](const QVariant &count) {
            if (count.toInt() < 0) {
                // Asked with no transaction open: the window goes on working while the box is shown.
                const ImportAnswer antwort = DuplicateImport::ask(*m_services.seams.prompts, &m_page_stack);
                if (antwort == ImportAnswer::Ja)
                    wkv_wettkampf_mdb_write(*shared, event_id, DsvAlpinImporter::Modus::Ersetzen);
                else if (antwort == ImportAnswer::Nein)
                    wkv_wettkampf_mdb_write(*shared, event_id, DsvAlpinImporter::Modus::Aktualisieren);
                else
                    m_events.wkv_veranstaltungen_show();
                return;
            }
            m_services.boxes.msg_box(
                QMessageBox::Information, tr("Import aus Datei"),
                tr("Es wurden %1 Wettkämpfer aus\n%2 importiert.").arg(count.toInt()).arg(shared->mdb_path),
                QMessageBox::Ok, QMessageBox::Ok);
            m_events.wkv_veranstaltungen_show();
        },
        progress, tr("Import läuft"));
}
