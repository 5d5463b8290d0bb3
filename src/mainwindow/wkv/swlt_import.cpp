// The participant import from the Startwerk portal on the participants page.

#include "mainwindow/wkv/swlt_import.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "mainwindow/wkv/chosen_race.h"
#include "mainwindow/wkv/participants.h"
#include "results/swlt.h"
#include "results/swlt_database.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QThreadPool>

SwltImport::SwltImport(QObject *parent, const WindowServices &services, const ChosenRace &chosen,
                       Participants &participants)
    : QObject(parent), m_services(services), m_chosen(chosen), m_participants(participants)
{
}

// Both portal numbers are checked before the question, so a refusal costs no request. After
// consent the client gets the numbers, a worker fetches the participants, and the result signal
// leads to wkv_wettkaempfer_write_swlt_meldungen_to_db.
void SwltImport::wkv_wettkaempfer_swlt_import_async()
{
    // Kept as stored: the portal and the local lookup both know the number with its leading zeros.
    const QString bewerb = KovraDatabase::select_one_field(
                               QStringLiteral("SELECT startwerk_de_bewerbsnr FROM veranstaltungen WHERE id = :id"),
                               {{QStringLiteral(":id"), m_chosen.current_veranstaltung()}})
                               .toString();
    // The converted number serves the check alone, which turns away a missing value and anything
    // below 1. The string in `bewerb` is what goes to the client and later to the database.
    const QVariant bewerbs_nr = to_whole_number(bewerb);
    if (!bewerbs_nr.isValid() || bewerbs_nr.toLongLong() < 1) {
        m_services.boxes.show_error_message(
            tr("Die gewählte Veranstaltung hat keine Startwerk-Bewerbsnummer, Import nicht möglich!"));
        return;
    }
    const QVariant vnr = to_whole_number(KovraDatabase::select_one_field(
        QStringLiteral("SELECT startwerk_de_vnr FROM wettkaempfe WHERE id = :id"),
        {{QStringLiteral(":id"), m_chosen.current_wettkampf()}}));
    if (!vnr.isValid() || vnr.toLongLong() < 1) {
        m_services.boxes.show_error_message(
            tr("Die gewählte Disziplin hat keine Startwerk Veranstaltungsnr (vnr), Import nicht möglich!"));
        return;
    }
    const int answer = m_services.boxes.msg_box(
        QMessageBox::Question, tr("Wettkaempfer importieren?"),
        tr("Sollen alle gemeldeten Wettkämpfer der Veranstaltung {} von Startwerk importiert werden?")
                .replace(QLatin1String("{}"), m_chosen.veranstaltung_text() + QStringLiteral(", ")
                                                  + m_chosen.wettkampf_text())
            + QLatin1Char('\n') + tr("Bereits zuvor importierte Wettkämpfer werden NICHT überschrieben"));
    // The window can begin to close while the question is open, so that is checked again before
    // the client's data changes.
    if (answer != QMessageBox::Ok || m_services.closing())
        return;
    const SwltService &swlt = m_services.swlt;
    // Set before the worker starts, because get_teilnehmer() is called without arguments and takes
    // event and race from the client.
    swlt.client->update_data([&bewerb, &vnr](SwltStruct &data) {
        data.Bewerb = bewerb;
        data.VeranstNr = vnr.toString();
    });
    // The lambda runs on a pool thread and captures the client but not `this`, so the request
    // itself touches no member of this object.
    auto *worker = new Worker(QStringLiteral("get_teilnehmer"),
                              [client = swlt.client] { return QVariant(client->get_teilnehmer()); });
    // `bewerb` and the race text are captured by value now: choosing another race while the
    // request runs does not redirect the answer. With `this` as context the slot runs in this
    // object's thread and is dropped if the object is gone.
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded("wkv_wettkaempfer_write_swlt_meldungen_to_db",
                    [this, bewerb, disziplin = m_chosen.wettkampf_text()] {
                        wkv_wettkaempfer_write_swlt_meldungen_to_db(bewerb, disziplin);
                    }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("wkv_wettkaempfer_swlt_import_async", [this](const QString &text) {
                if (!m_services.closing())
                    m_services.boxes.show_error_message(text);
            }));
    // Started after both connections are made, otherwise a quick answer could be emitted before
    // anyone listens.
    swlt.pool->start(worker);
}

// Takes the participants from the client, where the worker left them, not from the signal's value.
// The event is found by its competition number and the race by its text.
void SwltImport::wkv_wettkaempfer_write_swlt_meldungen_to_db(const QString &bewerb, const QString &disziplin)
{
    // The answer may arrive long after the request, when the window is already closing; then
    // nothing is written.
    if (m_services.closing())
        return;
    try {
        const int inserted =
            SwltDatabase::write_meldungen_to_db(m_services.swlt.client->swlt_teilnehmer(), bewerb, disziplin);
        m_services.boxes.msg_box(QMessageBox::Information, tr("Import aus dem Meldesystem"),
                                 tr("Es wurden {0} Teilnehmer importiert")
                                     .replace(QLatin1String("{0}"), QString::number(inserted)),
                                 QMessageBox::Ok);
        // Reached only when the write did not throw, so that the table shows the new competitors.
        m_participants.wkv_wettkaempfer_show();
    } catch (const KovraError &error) {
        // Nothing to import, no such event, a participant that fails the check or a database
        // error: the database is as it was.
        m_services.boxes.show_error_message(error.message);
    }
}
