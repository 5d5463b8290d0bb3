// The import of a participant file (delimited text or spreadsheet) into the event and race chosen
// on the participants page. A worker reads and checks the file, the questions come in the GUI
// thread, and a second worker stores the rows through its own connection; both behind a busy box
// with Abbrechen, so the window keeps working meanwhile.

#include "mainwindow/wkv/participant_import.h"

#include "database/database.h"
#include "mainwindow/wkv/busy_workers.h"
#include "mainwindow/wkv/chosen_race.h"
#include "mainwindow/wkv/participants.h"
#include "ui/dialogs/import_boxes.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"


ParticipantImport::ParticipantImport(QObject *parent, const WindowServices &services, QWidget &page_stack,
                                     const ChosenRace &chosen, BusyWorkers &workers, Participants &participants)
    : QObject(parent),
      m_services(services),
      m_page_stack(page_stack),
      m_chosen(chosen),
      m_workers(workers),
      m_participants(participants)
{
}

void ParticipantImport::wkv_wettkaempfer_csv_import()
{
    const qint64 event_id = m_chosen.current_veranstaltung();
    const qint64 race_id = m_chosen.current_wettkampf();
    if (event_id < 1) {
        m_services.boxes.show_error_message(tr("Es ist keine Veranstaltung ausgewählt!"));
        return;
    }
    const QString path = m_services.seams.prompts->open_file_name(&m_page_stack, tr("Datei mit Teilnehmerliste öffnen"),
                                                                  QString(), CsvHelper::participant_file_filter());
    if (path.isEmpty() || m_services.closing())
        return;
    const auto progress = std::make_shared<WorkerProgress>();
    m_workers.start_download(
        QStringLiteral("read_participants_file"),
        [path, progress] { return QVariant::fromValue(CsvHelper::read_participants_file(path, progress.get())); },
        tr("Die Teilnehmerliste wird gelesen und geprüft..."),
        [this, event_id, race_id, progress](const QVariant &datei) {
            // Abbrechen after the file was read: no question and nothing stored.
            if (!progress->cancelled())
                teilnehmer_speichern(datei.value<ParticipantsFile>(), event_id, race_id);
        },
        progress, tr("Import läuft"));
}

void ParticipantImport::teilnehmer_speichern(const ParticipantsFile &datei, qint64 event_id, qint64 race_id)
{
    const std::optional<ParticipantsPlan> plan =
        CsvHelper::participant_questions(datei, race_id > 0, ask_in_boxes(m_services.boxes));
    if (!plan) {
        teilnehmer_gespeichert({});
        return;
    }
    const auto shared = std::make_shared<const ParticipantsFile>(datei);
    const auto progress = std::make_shared<WorkerProgress>();
    const QString db_path = m_services.db_path;
    m_workers.start_download(
        QStringLiteral("store_participants"),
        [shared, plan = *plan, event_id, race_id, progress, db_path] {
            const KovraWriteConnection connection(db_path);
            return QVariant::fromValue(
                CsvHelper::store_participants(*shared, plan, event_id, race_id, progress.get()));
        },
        tr("Die Teilnehmer werden gespeichert..."),
        [this](const QVariant &gespeichert) { teilnehmer_gespeichert(gespeichert.value<ParticipantsStored>()); },
        progress, tr("Import läuft"));
}

void ParticipantImport::teilnehmer_gespeichert(const ParticipantsStored &gespeichert)
{
    if (gespeichert.startnummern_doppelt)
        CsvHelper::warn_duplicate_bibs(ask_in_boxes(m_services.boxes));
    m_services.boxes.msg_box(QMessageBox::Information, tr("Import aus Datei"),
                             tr("Es wurden %1 Teilnehmer importiert").arg(gespeichert.anzahl), QMessageBox::Ok,
                             QMessageBox::Ok);
    m_participants.wkv_wettkaempfer_show();
}
