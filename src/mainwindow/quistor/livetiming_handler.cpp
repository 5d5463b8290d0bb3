// The handler's frame and the Velmor live timing.

#include "mainwindow/quistor/livetiming_handler.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "core/settings.h"
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "results/ergebnisse.h"
#include "ui/form/page_quistor.h"
#include "ui/palettes.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "webservices/kovra.h"

#include <QComboBox>
#include <QLabel>

namespace {

QString not_connected_text()
{
    return tr("Es ist zur Zeit kein Rennen mit dem Velmor Livetiming verbunden");
}

QString long_time(const QVariant &hundertstel)
{
    return KovraDatabase::time_from_splitseconds(hundertstel, QStringLiteral("centi"), QStringLiteral("long"));
}

} // namespace

LivetimingHandler::LivetimingHandler(QObject *parent, const WindowServices &services, const LivetimingPages &pages,
                                     LivetimingClients clients, LivetimingDevice device)
    : QObject(parent),
      m_services(services),
      m_pages(pages),
      m_clients(std::move(clients)),
      m_device(std::move(device))
{
    m_pages.quistor.swltPasswortLineEdit->setText(
        settings::get(m_services.config, settings::startwerk::test_passwort));
    // The handler refills the portal's race box itself, with its signals blocked, so this stays.
    connect(m_pages.quistor.comboBoxSwltRennen, &QComboBox::currentIndexChanged, this,
            user_action(m_services.boxes, "swlt_auswahl_rennen", [this] { swlt_auswahl_rennen(); }));
}

void LivetimingHandler::start(QThreadPool &pool, const char *name, std::function<QVariant()> fn,
                              ResultSlot on_result, std::function<void(const QString &)> on_error)
{
    if (m_services.closing())
        return;
    auto *worker = new Worker(QString::fromLatin1(name), std::move(fn));
    if (on_result)
        connect(worker->is_signals, &WorkerSignals::result, this,
                guarded(name, [this, on_result = std::move(on_result)](const QVariant &value) {
                    if (!m_services.closing())
                        on_result(value);
                }));
    if (on_error)
        connect(worker->is_signals, &WorkerSignals::error, this,
                guarded(name, [this, on_error = std::move(on_error)](const QString &text) {
                    if (!m_services.closing())
                        on_error(text);
                }));
    pool.start(worker);
}

void LivetimingHandler::start_vlt(const char *name, std::function<QVariant()> fn, ResultSlot on_result)
{
    start(m_clients.pool, name, std::move(fn), std::move(on_result),
          [this](const QString &text) { m_services.boxes.show_error_message(text); });
}

void LivetimingHandler::set_vlt_status(const QString &status, const QString &style, const QString &text)
{
    m_pages.quistor.labelVltStatus->setText(status);
    m_pages.statusbar_livetiming_widget.setStyleSheet(style);
    m_pages.statusbar_livetiming_widget.setText(text);
}

void LivetimingHandler::livetiming_event_stored(const QVariantMap &record)
{
    swlt_auto_send_laufzeiten();
    vlt_send_laufzeit(record);
}

void LivetimingHandler::livetiming_runners_on_course(const QStringList &short_names)
{
    swlt_auto_send_laufzeiten();
    for (const QString &short_name : short_names)
        vlt_send_laufzeit({{QStringLiteral("n"), short_name}});
}

void LivetimingHandler::vlt_tab_show()
{
    m_pages.quistor.labelVltStatus->setText(m_state.vlt_race_id ? tr("Status: Verbindung zum Livetiming aktiv")
                                                                : tr("Status: Das Livetiming wurde noch nicht gestartet."));
}

void LivetimingHandler::vlt_connect()
{
    const Heat race = m_device.heat();
    if (race.wettkampf_id == 0) {
        m_services.boxes.show_error_message(tr("Bitte zuerst ein Rennen auf der Quistor System-Seite auswählen"));
        return;
    }
    const auto wettkampf = KovraDatabase::fetch_entity<TableWettkaempfe>(race.wettkampf_id);
    const auto veranstaltung =
        wettkampf ? KovraDatabase::fetch_entity<TableVeranstaltungen>(wettkampf->veranstaltungs_id) : std::nullopt;
    if (!veranstaltung || veranstaltung->ort.toString().isEmpty() || wettkampf->datum.toString().isEmpty()
        || (veranstaltung->bezeichnung.toString().isEmpty() && wettkampf->name.toString().isEmpty())) {
        m_services.boxes.show_error_message(tr("Es sind nicht alle Pflichtfelder gefüllt:") + QLatin1Char('\n')
                                            + tr("Ort (Veranstaltung), Datum (Rennen),") + QLatin1Char('\n')
                                            + tr(" und entweder Bezeichnung (Veranstaltung) oder Name (Rennen)"));
        return;
    }
    start_vlt(
        "live_timing_connect",
        [web = m_clients.webservices, w = *wettkampf, v = *veranstaltung,
         info = m_pages.quistor.lineEditVltInfotext->text()] { return QVariant(web->live_timing_connect(w, v, info)); },
        [this, id = race.wettkampf_id](const QVariant &result) { vlt_connected(result, id); });
}

void LivetimingHandler::vlt_connected(const QVariant &result, int wettkampf_id)
{
    const QVariant race_id =
        to_whole_number(result.toMap().value(QStringLiteral("r")).toMap().value(QStringLiteral("race_id")));
    if (!race_id.isValid() || race_id.toLongLong() <= 0)
        return;
    m_state.vlt_race_id = race_id.toLongLong();
    // The service has the race either way: a failed note in the database must not hide that.
    try {
        KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfe SET livetiming_id = :livetiming_id WHERE id = :id"),
                            {{QStringLiteral(":livetiming_id"), race_id}, {QStringLiteral(":id"), wettkampf_id}});
    } catch (const KovraDatabaseException &error) {
        m_services.boxes.show_error_message(error.message);
    }
    set_vlt_status(tr("Status: Verbindung zum Livetiming aktiv"), CurrentTheme::theme().STATUS_OK,
                   tr("Livetiming verbunden"));
    m_pages.statusbar_livetiming_widget.show();
    m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                             tr("Verbindung zum Velmor Livetiming hergestellt"), QMessageBox::Ok);
}

void LivetimingHandler::vlt_send_times()
{
    const Heat race = m_device.heat();
    if (race.wettkampf_id == 0 || race.lauf_nr == 0) {
        m_services.boxes.show_error_message(
            tr("Bitte zuerst ein Rennen und einen Lauf auf der Quistor System-Seite auswählen"));
        return;
    }
    if (!m_state.vlt_race_id) {
        m_services.boxes.show_error_message(not_connected_text());
        return;
    }
    Ergebnisse::Auswahl auswahl;
    auswahl.wettkampf_id = race.wettkampf_id;
    auswahl.lauf = race.lauf_nr;
    auswahl.zeitformat = QStringLiteral("long");
    auswahl.zwischenzeiten = true;
    start_vlt("live_timing_send_times",
              [web = m_clients.webservices, id = *m_state.vlt_race_id,
               rows = Ergebnisse::ergebnisliste(auswahl)] { return QVariant(web->live_timing_send_times(id, rows)); },
              [this](const QVariant &result) { vlt_show_success(result); });
}

void LivetimingHandler::vlt_show_success(const QVariant &result)
{
    if (result.toMap().value(QStringLiteral("r")).toMap().value(QStringLiteral("success")) == QVariant(true))
        m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                                 tr("Übertragung der Zeiten zum Velmor Livetiming erfolgreich"), QMessageBox::Ok);
    else
        m_services.boxes.msg_box(QMessageBox::Warning, tr("Information"),
                                 tr("Übertragung der Zeiten zum Velmor Livetiming fehlgeschlagen"), QMessageBox::Ok);
}

void LivetimingHandler::vlt_send_laufzeit(const QVariantMap &data)
{
    if (!m_state.vlt_race_id)
        return;
    const QVariant bib = to_whole_number(data.value(QStringLiteral("n")));
    if (!bib.isValid() || bib.toLongLong() == 0)
        return;
    const Heat race = m_device.heat();
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT * FROM v_ergebnisliste WHERE wettkampf_id = :wettkampf_id AND startnummer = :startnummer"),
        {{QStringLiteral(":wettkampf_id"), race.wettkampf_id}, {QStringLiteral(":startnummer"), bib}},
        KovraDatabase::ReturnType::Dict);
    if (!rows || rows->size() != 1)
        return;
    const QVariantMap row = rows->first().toMap();
    OrderedRecord runner;
    for (const char *key : {"startnummer", "name", "geschlecht", "jahrgang", "verein", "verband"})
        runner.insert(QString::fromLatin1(key), row.value(QString::fromLatin1(key)));
    runner.insert(QStringLiteral("ak_kurz"), row.value(QStringLiteral("wettkampf_altersklasse_kurz")));
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf) {
        const QString zeit = QStringLiteral("zeit_%1").arg(lauf);
        const QString gueltig = row.value(zeit + QStringLiteral("_gueltig")).toString();
        runner.insert(zeit, lauf > race.lauf_nr                  ? QString()
                            : gueltig == QLatin1String("OK") ? long_time(row.value(zeit))
                                                             : gueltig);
    }
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf)
        for (int zz = 1; zz <= Kovra::ZWISCHENZEITEN_JE_LAUF; ++zz) {
            const QString key = QStringLiteral("zeit_%1_zwischenzeit_%2").arg(lauf).arg(zz);
            runner.insert(key, long_time(row.value(key)));
        }
    start(m_clients.pool, "live_timing_send_times",
          [web = m_clients.webservices, id = *m_state.vlt_race_id, rows = QList<OrderedRecord>{runner}] {
              return QVariant(web->live_timing_send_times(id, rows));
          },
          {}, {});
}

void LivetimingHandler::vlt_disconnect()
{
    if (!m_state.vlt_race_id) {
        m_services.boxes.show_error_message(not_connected_text());
        return;
    }
    start_vlt("live_timing_disconnect",
              [web = m_clients.webservices, id = *m_state.vlt_race_id] {
                  return QVariant(web->live_timing_disconnect(id));
              },
              [this](const QVariant &) { vlt_disconnected(); });
}

void LivetimingHandler::vlt_disconnect_if_connected()
{
    if (m_state.vlt_race_id)
        vlt_disconnect();
}

void LivetimingHandler::vlt_disconnected()
{
    m_state.vlt_race_id.reset();
    set_vlt_status(tr("Status: Verbindung zum Livetiming getrennt"), CurrentTheme::theme().STATUS_DEFAULT,
                   tr("Livetiming inaktiv"));
    m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                             tr("Verbindung zum Velmor Livetiming getrennt"), QMessageBox::Ok);
}

void LivetimingHandler::vlt_delete()
{
    if (!m_state.vlt_race_id) {
        m_services.boxes.show_error_message(not_connected_text());
        return;
    }
    start_vlt("live_timing_delete",
              [web = m_clients.webservices, id = *m_state.vlt_race_id] { return QVariant(web->live_timing_delete(id)); },
              [this](const QVariant &) { vlt_deleted(); });
}

void LivetimingHandler::vlt_deleted()
{
    m_state.vlt_race_id.reset();
    set_vlt_status(tr("Status: Das Livetiming wurde noch nicht gestartet."), CurrentTheme::theme().STATUS_DEFAULT,
                   tr("Livetiming inaktiv"));
    m_pages.statusbar_livetiming_widget.hide();
    m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                             tr("Das Rennen wurde aus dem Velmor Livetiming gelöscht"), QMessageBox::Ok);
}
