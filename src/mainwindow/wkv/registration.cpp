// The imports from the RKM registration system: its events since a chosen year, and the
// registrations of the event chosen on the participants page. The requests run as workers; the
// answers are written in the GUI thread.

#include "mainwindow/wkv/registration.h"

#include "core/exceptions.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "mainwindow/wkv/age_groups.h"
#include "mainwindow/wkv/chosen_race.h"
#include "mainwindow/wkv/start_list.h"
#include "mainwindow/wkv/participants.h"
#include "mainwindow/wkv/events_and_races.h"
#include "preparation/registration_import.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"
#include "webservices/kovra.h"

#include <QDate>
#include <QThreadPool>

namespace {
// Lower end of the years offered for the import. The upper end follows the clock.
constexpr int first_import_year = 2000;
} // namespace

// The services are copied, while the pages, the pool and the chosen race are held by reference and
// have to outlive this object.
Registration::Registration(QObject *parent, const WindowServices &services, QWidget &page_stack,
                           const ChosenRace &chosen, EventsAndRaces &events, Participants &participants,
                           AgeGroups &age_groups, StartList &start_list, QThreadPool &threadpool)
    : QObject(parent),
      m_services(services),
      m_threadpool(threadpool),
      m_page_stack(page_stack),
      m_chosen(chosen),
      m_events(events),
      m_participants(participants),
      m_age_groups(age_groups),
      m_start_list(start_list)
{
}

// `fn` runs in the pool and must not touch widgets. `on_result` runs in this object's thread, as
// the connection names it as context, so it may write to the database and refresh pages there.
void Registration::start_meldesystem_request(const QString &name, Worker::Fn fn,
                                             std::function<void(const QVariant &)> on_result)
{
    auto *worker = new Worker(name, std::move(fn));
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded("meldesystem result", [this, on_result = std::move(on_result)](const QVariant &answer) {
                // The window may have begun to close during the request. The answer is then
                // dropped before anything is written.
                if (!m_services.closing())
                    on_result(answer);
            }));
    connect(worker->is_signals, &WorkerSignals::error, this, guarded("show_error_message", [this](const QString &text) {
                m_services.boxes.show_error_message(text);
            }));
    // Closing the window clears and awaits this pool.
    m_threadpool.start(worker);
}

// Asks for a year, then fetches the events in a worker. The answer goes on to
// wkv_veranstaltungen_meldesystem_to_db.
void Registration::wkv_veranstaltungen_import_rkm_meldesystem_async()
{
    const int this_year = m_services.seams.clock().date().year();
    QStringList years;
    // Next year is included, as its events may already be registered. With the clock in 2025 the
    // list runs from 2000 to 2026, and the entry at index 25, the current year, is preselected.
    for (int year = first_import_year; year <= this_year + 1; ++year)
        years << QString::number(year);
    const QString since = m_services.seams.prompts->item_input(
        &m_page_stack, tr("Veranstaltungen importieren"),
        tr("Es werden alle Veranstaltungen seit dem angegeben Jahr aus dem Meldesystem importiert.\n"
           "Bereits zuvor importierte Veranstaltungen werden NICHT überschrieben.\n\nSeit:"),
        years, years.indexOf(QString::number(this_year)));
    // A cancelled dialog gives a null string. The closing state is asked after the dialog because
    // the window can begin to close while it is open.
    if (since.isNull() || m_services.closing())
        return;
    // The worker's function holds its own share of the web service object, so the object lives at
    // least as long as the request.
    const std::shared_ptr<KovraWebservices> web = m_services.webservices();
    const int year = since.toInt();
    start_meldesystem_request(QStringLiteral("meldesystem_get_veranstaltungen"),
                              [web, year] { return QVariant(web->meldesystem_get_veranstaltungen(year)); },
                              [this](const QVariant &answer) { wkv_veranstaltungen_meldesystem_to_db(answer); });
}

// Writes the answer, reports the counts and refreshes the events page. It asks for the closing
// state itself because it is public and can be called without the request path.
void Registration::wkv_veranstaltungen_meldesystem_to_db(const QVariant &answer)
{
    if (m_services.closing())
        return;
    try {
        const RegistrationImport::Veranstaltungen counts = RegistrationImport::veranstaltungen_to_db(answer);
        QString text = tr("Es wurden %1 Veranstaltungen importiert").arg(counts.veranstaltungen);
        // The hint to check the races appears only if some were created: 12 events and 0 races
        // give the first sentence alone.
        if (counts.wettkaempfe > 0)
            text += QStringLiteral("\n\n")
                    + tr("Es wurden %1 Wettkämpfe entsprechend der Disziplinen im Meldesystem automatisch angelegt. "
                         "Bitte prüfen, ob die Daten der Rennen stimmen.")
                          .arg(counts.wettkaempfe);
        m_services.boxes.msg_box(QMessageBox::Information, tr("Import aus dem Meldesystem"), text, QMessageBox::Ok,
                                 QMessageBox::Ok);
    } catch (const KovraError &error) {
        m_services.boxes.show_error_message(error.message);
    }
    // Outside the try block, so the page shows the stored state after a failed import too.
    m_events.wkv_veranstaltungen_show();
}

// Finds the registration system's id of the chosen event, asks for confirmation and fetches the
// registrations in a worker.
void Registration::wkv_wettkaempfer_rkm_meldesystem_import_async()
{
    // Without an event the query is skipped and the id is 0. A NULL id in the database converts to
    // 0 as well, so both cases end in the same message below.
    const qint64 event_id = m_chosen.current_veranstaltung();
    const qint64 meldesystem_id =
        event_id > 0 ? KovraDatabase::select_one_field(QStringLiteral("SELECT id_meldesystem FROM veranstaltungen "
                                                                      "WHERE id = :id"),
                                                       {{QStringLiteral(":id"), event_id}})
                           .toLongLong()
                     : 0;
    if (meldesystem_id < 1) {
        m_services.boxes.show_error_message(
            tr("Die gewählte Veranstaltung hat keine Meldesystem-ID, Import nicht möglich!"));
        return;
    }
    const int answer = m_services.boxes.msg_box(
        QMessageBox::Question, tr("Wettkaempfer importieren?"),
        tr("Sollen alle gemeldeten Wettkämpfer der Veranstaltung %1 aus dem Meldesystem importiert werden?\n"
           "Bereits zuvor importierte Wettkämpfer werden NICHT überschrieben")
            .arg(m_chosen.veranstaltung_text()));
    // Anything but Ok, such as closing the question, counts as a refusal.
    if (answer != QMessageBox::Ok || m_services.closing())
        return;
    const std::shared_ptr<KovraWebservices> web = m_services.webservices();
    // The id is captured by value, so choosing another event during the request does not change
    // what is fetched.
    start_meldesystem_request(
        QStringLiteral("meldesystem_get_meldungen"),
        [web, meldesystem_id] { return QVariant(web->meldesystem_get_meldungen(meldesystem_id)); },
        [this](const QVariant &answer) { wkv_wettkaempfer_write_rkm_meldesystem_meldungen_to_db(answer); });
}

// Passes only the answer on to the import, not the event chosen by then, which may have changed
// since the request.
void Registration::wkv_wettkaempfer_write_rkm_meldesystem_meldungen_to_db(const QVariant &answer)
{
    if (m_services.closing())
        return;
    try {
        const int count = RegistrationImport::meldungen_to_db(answer);
        m_services.boxes.msg_box(QMessageBox::Information, tr("Import aus dem Meldesystem"),
                                 tr("Es wurden %1 Teilnehmer importiert").arg(count), QMessageBox::Ok, QMessageBox::Ok);
    } catch (const KovraError &error) {
        m_services.boxes.show_error_message(error.message);
    }
    // The new competitors affect three views, so all are refreshed, also after a failed import.
    // The start list ignores the call unless its tab is in front.
    m_participants.wkv_wettkaempfer_show();
    m_age_groups.wkv_altersklassen_wettkaempfer_update();
    m_start_list.wkv_startliste_starter_show();
}
