/*
 * Connects the race being timed to the livetiming web service, sends it times, and shows the state
 * of the connection on the tab and in the status bar. Each request is handed to LivetimingJobs
 * together with the thread pool, and its answer comes back to a handler such as vlt_connected().
 * The shared state is m_race_id, the service's id of the race: vlt_connected() sets it,
 * vlt_disconnected() and vlt_deleted() clear it, and sending, disconnecting and deleting need it.
 * Times go out either as the full result list at the user's request or as one runner's row without
 * any message.
 */
#include "mainwindow/quistor/velmor_livetiming.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "mainwindow/quistor/livetiming_jobs.h"
#include "results/ergebnisse.h"
#include "timing/heat.h"
#include "ui/palettes.h"
#include "ui/shell/message_boxes.h"
#include "webservices/kovra.h"

#include <QLabel>
#include <QLineEdit>

namespace {

QString not_connected_text()
{
    return tr("Es ist zur Zeit kein Rennen mit dem Velmor Livetiming verbunden");
}

// The value counts hundredths of a second, as "centi" tells the conversion.
QString long_time(const QVariant &hundertstel)
{
    return KovraDatabase::time_from_splitseconds(hundertstel, QStringLiteral("centi"), QStringLiteral("long"));
}

} // namespace

VelmorLivetiming::VelmorLivetiming(QObject *parent, const WindowServices &services, const VelmorWidgets &widgets,
                                   QLabel &statusbar_label, std::shared_ptr<KovraWebservices> client, QThreadPool &pool,
                                   const Heat &heat)
    : QObject(parent),
      m_services(services),
      m_widgets(widgets),
      m_statusbar_label(statusbar_label),
      m_client(std::move(client)),
      m_pool(pool),
      m_heat(heat)
{
}

// The common way for requests whose failure the user should see: it adds the error box to the job.
// The functions passed as `fn` capture copies and not this object, so they do not depend on its
// later state.
void VelmorLivetiming::start_vlt(const char *name, std::function<QVariant()> fn,
                                 std::function<void(const QVariant &)> on_result)
{
    LivetimingJobs::start(*this, m_services.closing, m_pool, name, std::move(fn), std::move(on_result),
                          [this](const QString &text) { m_services.boxes.show_error_message(text); });
}

// `status` goes to the tab's label, `style` and `text` to the status bar. Whether the status bar
// label is visible is left to the callers.
void VelmorLivetiming::set_vlt_status(const QString &status, const QString &style, const QString &text)
{
    m_widgets.labelVltStatus->setText(status);
    m_statusbar_label.setStyleSheet(style);
    m_statusbar_label.setText(text);
}

// Derives the text from m_race_id alone and leaves the status bar as it is.
void VelmorLivetiming::vlt_tab_show()
{
    m_widgets.labelVltStatus->setText(m_race_id ? tr("Status: Verbindung zum Livetiming aktiv")
                                                                : tr("Status: Das Livetiming wurde noch nicht gestartet."));
}

// Checks the required fields before anything is sent; the connection counts as made only when
// vlt_connected() has received a race id.
void VelmorLivetiming::vlt_connect()
{
    const Heat race = m_heat;
    if (race.wettkampf_id == 0) {
        m_services.boxes.show_error_message(tr("Bitte zuerst ein Rennen auf der Quistor System-Seite auswählen"));
        return;
    }
    const auto wettkampf = KovraDatabase::fetch_entity<TableWettkaempfe>(race.wettkampf_id);
    // The event is looked up only for a race that was found. A present event therefore implies a
    // present race, and the condition below may read the race's fields once it has tested the
    // event.
    const auto veranstaltung =
        wettkampf ? KovraDatabase::fetch_entity<TableVeranstaltungen>(wettkampf->veranstaltungs_id) : std::nullopt;
    // Place and date are both required, but one name is enough: an event without a name passes if
    // the race has one.
    if (!veranstaltung || veranstaltung->ort.toString().isEmpty() || wettkampf->datum.toString().isEmpty()
        || (veranstaltung->bezeichnung.toString().isEmpty() && wettkampf->name.toString().isEmpty())) {
        m_services.boxes.show_error_message(tr("Es sind nicht alle Pflichtfelder gefüllt:") + QLatin1Char('\n')
                                            + tr("Ort (Veranstaltung), Datum (Rennen),") + QLatin1Char('\n')
                                            + tr(" und entweder Bezeichnung (Veranstaltung) oder Name (Rennen)"));
        return;
    }
    // The race's id is captured now, because another heat may be chosen before the answer arrives;
    // the service's id must be noted at the race that was sent.
    start_vlt(
        "live_timing_connect",
        [web = m_client, w = *wettkampf, v = *veranstaltung,
         info = m_widgets.lineEditVltInfotext->text()] { return QVariant(web->live_timing_connect(w, v, info)); },
        [this, id = race.wettkampf_id](const QVariant &result) { vlt_connected(result, id); });
}

void VelmorLivetiming::vlt_connected(const QVariant &result, int wettkampf_id)
{
    // The id lies in the answer under "r", then "race_id". A missing level gives an empty map or
    // an invalid value, so the steps need no checks of their own.
    const QVariant race_id =
        to_whole_number(result.toMap().value(QStringLiteral("r")).toMap().value(QStringLiteral("race_id")));
    // Without a positive id nothing changes: m_race_id, the labels and the database stay as they
    // were.
    if (!race_id.isValid() || race_id.toLongLong() <= 0)
        return;
    m_race_id = race_id.toLongLong();
    // The service has the race either way: a failed note in the database must not hide that.
    try {
        KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfe SET livetiming_id = :livetiming_id WHERE id = :id"),
                            {{QStringLiteral(":livetiming_id"), race_id}, {QStringLiteral(":id"), wettkampf_id}});
    } catch (const KovraDatabaseException &error) {
        m_services.boxes.show_error_message(error.message);
    }
    set_vlt_status(tr("Status: Verbindung zum Livetiming aktiv"), CurrentTheme::theme().STATUS_OK,
                   tr("Livetiming verbunden"));
    // Needed after a deletion, since vlt_deleted() hides this label.
    m_statusbar_label.show();
    m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                             tr("Verbindung zum Velmor Livetiming hergestellt"), QMessageBox::Ok);
}

// Sends the result list of the chosen race and run, with intermediate times. It needs both a
// chosen run and a connection, and tells the user which is lacking.
void VelmorLivetiming::vlt_send_times()
{
    const Heat race = m_heat;
    if (race.wettkampf_id == 0 || race.lauf_nr == 0) {
        m_services.boxes.show_error_message(
            tr("Bitte zuerst ein Rennen und einen Lauf auf der Quistor System-Seite auswählen"));
        return;
    }
    if (!m_race_id) {
        m_services.boxes.show_error_message(not_connected_text());
        return;
    }
    Ergebnisse::Auswahl auswahl;
    auswahl.wettkampf_id = race.wettkampf_id;
    auswahl.lauf = race.lauf_nr;
    auswahl.zeitformat = QStringLiteral("long");
    auswahl.zwischenzeiten = true;
    // The capture computes the result list here, before the job starts, so the job itself only
    // passes on finished rows. The race id is copied too and stays valid for this job if m_race_id
    // is reset meanwhile.
    start_vlt("live_timing_send_times",
              [web = m_client, id = *m_race_id,
               rows = Ergebnisse::ergebnisliste(auswahl)] { return QVariant(web->live_timing_send_times(id, rows)); },
              [this](const QVariant &result) { vlt_show_success(result); });
}

void VelmorLivetiming::vlt_show_success(const QVariant &result)
{
    // An answer without "success" gives an invalid value, which does not equal true, and so is
    // reported as failed.
    if (result.toMap().value(QStringLiteral("r")).toMap().value(QStringLiteral("success")) == QVariant(true))
        m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                                 tr("Übertragung der Zeiten zum Velmor Livetiming erfolgreich"), QMessageBox::Ok);
    else
        m_services.boxes.msg_box(QMessageBox::Warning, tr("Information"),
                                 tr("Übertragung der Zeiten zum Velmor Livetiming fehlgeschlagen"), QMessageBox::Ok);
}

// Sends the row of the one runner whose bib is in `data` under "n". Whatever is lacking, be it the
// connection, a usable bib or a unique starter, ends the call without a message, unlike
// vlt_send_times().
void VelmorLivetiming::vlt_send_laufzeit(const QVariantMap &data)
{
    if (!m_race_id)
        return;
    const QVariant bib = to_whole_number(data.value(QStringLiteral("n")));
    if (!bib.isValid() || bib.toLongLong() == 0)
        return;
    const Heat race = m_heat;
    // The view computes a runner's row alone when asked by the starter: asked by the bib it
    // computes the race's every row first.
    const auto starters = KovraDatabase::select(
        QStringLiteral("SELECT id FROM starter WHERE wettkampf_id = :wettkampf_id AND startnummer = :startnummer"),
        {{QStringLiteral(":wettkampf_id"), race.wettkampf_id}, {QStringLiteral(":startnummer"), bib}});
    // The bib must lead to exactly one starter: with none there is nothing to send, and with two
    // the time could not be assigned.
    if (!starters || starters->size() != 1)
        return;
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT * FROM v_ergebnisliste WHERE wettkampf_id = :wettkampf_id AND starter_id = :starter_id"),
        {{QStringLiteral(":wettkampf_id"), race.wettkampf_id}, {QStringLiteral(":starter_id"), starters->first()}},
        KovraDatabase::ReturnType::Dict);
    if (!rows || rows->size() != 1)
        return;
    const QVariantMap row = rows->first().toMap();
    OrderedRecord runner;
    for (const char *key : {"startnummer", "name", "geschlecht", "jahrgang", "verein", "verband"})
        runner.insert(QString::fromLatin1(key), row.value(QString::fromLatin1(key)));
    // The service's key differs from the view's column here, so this field cannot go through the
    // loop above.
    runner.insert(QStringLiteral("ak_kurz"), row.value(QStringLiteral("wettkampf_altersklasse_kurz")));
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf) {
        const QString zeit = QStringLiteral("zeit_%1").arg(lauf);
        const QString gueltig = row.value(zeit + QStringLiteral("_gueltig")).toString();
        // Runs after the current one are sent empty. In run 1, zeit_1 marked "OK" goes out as a
        // formatted time and zeit_1 marked "DQ" as the text "DQ", while zeit_2 is empty whatever
        // the view holds.
        runner.insert(zeit, lauf > race.lauf_nr                  ? QString()
                            : gueltig == QLatin1String("OK") ? long_time(row.value(zeit))
                                                             : gueltig);
    }
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf)
        for (int zz = 1; zz <= Kovra::ZWISCHENZEITEN_JE_LAUF; ++zz) {
            // The view and the record use the same key, for example zeit_2_zwischenzeit_1 for the
            // first intermediate time of run 2.
            const QString key = QStringLiteral("zeit_%1_zwischenzeit_%2").arg(lauf).arg(zz);
            runner.insert(key, long_time(row.value(key)));
        }
    // Started directly and not through start_vlt(), with both handlers empty: no box for the
    // answer or an error is requested from here. The single runner is wrapped in a list because
    // the request takes rows.
    LivetimingJobs::start(
        *this, m_services.closing, m_pool, "live_timing_send_times",
        [web = m_client, id = *m_race_id, rows = QList<OrderedRecord>{runner}] {
            return QVariant(web->live_timing_send_times(id, rows));
        },
        {}, {});
}

// m_race_id is kept until vlt_disconnected() runs, so the race still counts as connected while the
// request is under way.
void VelmorLivetiming::vlt_disconnect()
{
    if (!m_race_id) {
        m_services.boxes.show_error_message(not_connected_text());
        return;
    }
    start_vlt("live_timing_disconnect",
              [web = m_client, id = *m_race_id] {
                  return QVariant(web->live_timing_disconnect(id));
              },
              [this](const QVariant &) { vlt_disconnected(); });
}

// Tests first, because vlt_disconnect() would show an error box when there is no connection.
void VelmorLivetiming::vlt_disconnect_if_connected()
{
    if (m_race_id)
        vlt_disconnect();
}

// Forgets the id and returns the status bar to its default style, but leaves its label visible.
// The livetiming_id written by vlt_connected() is not touched here.
void VelmorLivetiming::vlt_disconnected()
{
    m_race_id.reset();
    set_vlt_status(tr("Status: Verbindung zum Livetiming getrennt"), CurrentTheme::theme().STATUS_DEFAULT,
                   tr("Livetiming inaktiv"));
    m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                             tr("Verbindung zum Velmor Livetiming getrennt"), QMessageBox::Ok);
}

// Asks the service to remove the race itself, where vlt_disconnect() only ends the connection.
// Here too the id is held until the handler runs.
void VelmorLivetiming::vlt_delete()
{
    if (!m_race_id) {
        m_services.boxes.show_error_message(not_connected_text());
        return;
    }
    start_vlt("live_timing_delete",
              [web = m_client, id = *m_race_id] { return QVariant(web->live_timing_delete(id)); },
              [this](const QVariant &) { vlt_deleted(); });
}

void VelmorLivetiming::vlt_deleted()
{
    m_race_id.reset();
    // The same text that vlt_tab_show() gives without a race id, so showing the tab again changes
    // nothing.
    set_vlt_status(tr("Status: Das Livetiming wurde noch nicht gestartet."), CurrentTheme::theme().STATUS_DEFAULT,
                   tr("Livetiming inaktiv"));
    m_statusbar_label.hide();
    m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                             tr("Das Rennen wurde aus dem Velmor Livetiming gelöscht"), QMessageBox::Ok);
}
