// Device events reaching the heat: websocket messages, the fetch of all events, the poll of the
// start queue and runners on course, hand times, the simulator keys and the re-send of stamps.

#include "mainwindow/quistor/intake.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "core/ordered_json.h"
#include "database/database.h"
#include "database/transaction.h"
#include "mainwindow/quistor/debug_box.h"
#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/quistor_page.h"
#include "mainwindow/quistor/timing_results.h"
#include "mainwindow/quistor/storage_alarm.h"
#include "timing/device_clock.h"
#include "timing/heat.h"
#include "timing/intake_writer.h"
#include "database/database.h"
#include "database/transaction.h"
#include "timing/quistor.h"
#include "timing/quistor_timestamps.h"
#include "timing/times_store.h"
#include "timing/websockets.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStatusBar>
#include <QTimer>
#include <QWebSocket>

namespace {

// How soon a database file deleted or replaced while the program runs is noticed.
constexpr int database_watch_interval_ms = 2000;
// The device answers the poll without a runner who has just finished while his finish impulse may
// still be on its way, and a fetch of all of the day's events costs more the longer the day: the
// look for a row without finish runs this long after the first runner who left meanwhile. A link
// that stays silent is reopened after 15 s anyway.
constexpr int left_course_grace_ms = 2000;

} // namespace

// Sets up the path between device, database and page. Impulses and posted jobs go to m_writer, and
// their outcomes come back to callbacks here, which update the page, the alarm and the results
// table. The alarm's retry leads back to storing what was refused. Jobs should therefore carry
// their own data and leave widgets to the callbacks.
Intake::Intake(QObject *parent, const WindowServices &services, const Heat &heat, DeviceCalls &device, DebugBox &debug,
               TimingResults &results, KovraWebsockets &websockets, const IntakeFrame &frame)
    : QObject(parent),
      m_services(services),
      m_heat(heat),
      m_device(device),
      m_debug(debug),
      m_results(results),
      m_websockets(websockets),
      m_frame(frame),
      m_writer(new IntakeWriter(this, services.db_path, services.seams.clock)),
      m_alarm(new StorageAlarm(this, frame.statusbar, services.boxes, services.seams, frame.timers)),
      m_left_course_check(QuistorPage::create_timer(this, frame.timers, QStringLiteral("quistor_left_course_check"),
                                                    "quistor_left_course_check", services.closing,
                                                    [this] { check_left_course(); }))
{
    // Fires once per start; runners_left_course starts it again for the next group of runners.
    m_left_course_check->setSingleShot(true);
    // A retry during closing is dropped, since quistor_websocket_shutdown makes the last attempt
    // with the kept stamps itself.
    connect(m_alarm, &StorageAlarm::retry, this, guarded("quistor_timing_store_kept", [this] {
                if (!m_services.closing())
                    quistor_timing_store_kept();
            }));
    // The outcome is worked through before the signal, so receivers of impulse_taken find m_kept
    // and the alarm already up to date.
    connect(m_writer, &IntakeWriter::impulses_taken, this,
            guarded("quistor_impulse_stored", [this](const EventIntake::Outcome &outcome) {
                intake_outcome(outcome);
                emit impulse_taken();
            }));
    connect(m_writer, &IntakeWriter::failed, this, guarded("quistor_writer_failed", [this](const QString &line) {
                m_frame.status_bar.showMessage(line, 20000);
                m_debug.debug_line(line);
            }));
    // The writer's look whether the database file is still the one it opened.
    QTimer *watch = QuistorPage::create_timer(
        this, m_frame.timers, QStringLiteral("quistor_database_watch"), "watch_database_file", m_services.closing, [this] {
            // The exception is caught inside the job and returned as a value, so that the alarm is
            // raised in the callback and not in the writer.
            m_writer->post(
                [](EventIntake &) -> std::optional<KovraDatabaseException> {
                    try {
                        KovraDatabase::check_file_in_place();
                    } catch (const KovraDatabaseException &error) {
                        return error;
                    }
                    return std::nullopt;
                },
                guarded("watch_database_file", [this](const std::optional<KovraDatabaseException> &moved) {
                    // An alarm raised for another reason is not cleared by finding the file in
                    // place. With stamps still kept it stays raised too: storing them is what ends
                    // it, through intake_outcome.
                    if (moved) {
                        m_alarm->refused(*moved);
                    } else if (m_alarm->raised_for_moved_file() && m_kept == 0) {
                        // Back in its place, and nothing waits to be stored: the device's list
                        // holds what came meanwhile.
                        m_alarm->cleared();
                        quistor_timing_fetch_missing();
                    }
                }));
        });
    m_services.seams.start_timer(*watch, database_watch_interval_ms);
}

bool Intake::writer_drained(int timeout_ms)
{
    return m_writer->drained(timeout_ms);
}

// The order matters: first the socket closes, so that no new impulses arrive, then the writer
// works off its queue and tries the kept stamps a last time, and finally the socket's handlers are
// detached.
void Intake::quistor_websocket_shutdown()
{
    qInfo("closing websocket before shutdown");
    m_websockets.quistor_websocket_close();
    m_writer->drain([](EventIntake &intake) {
        // store_kept() is tried only when something is kept, and the log lines below are written
        // only when that attempt is refused as well.
        if (intake.kept_count() == 0 || !intake.store_kept().refused)
            return;
        for (const QVariantMap &record : intake.kept_records())
            qCritical().noquote() << "Zeitstempel beim Beenden nicht gespeichert, er steht noch auf der Anlage: "
                                         + QString::fromUtf8(OrderedJson::write(record));
        // Unlike the stamps above, these changes are not on the device, so the log line is what
        // remains of them.
        for (const QString &change : intake.kept_changes())
            qCritical().noquote() << "Änderung der Zeiten beim Beenden nicht gespeichert: " + change;
    });
    QWebSocket &client = *m_websockets.websocket_client;
    // With null for receiver and slot, each of these calls detaches whatever is connected to the
    // signal, so late errors, pongs or messages no longer reach objects that are being taken down.
    disconnect(&client, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), nullptr, nullptr);
    disconnect(&client, &QWebSocket::pong, nullptr, nullptr);
    disconnect(&m_websockets, &KovraWebsockets::message_received, nullptr, nullptr);
}

// Takes one websocket text from the device as far as the writer. Storing happens later; its result
// arrives in intake_outcome.
void Intake::quistor_message_received(const QString &message)
{
    if (m_services.closing() || !EventIntake::is_event_text(message))
        return;
    // A message of exactly the permitted length still passes. Of a longer one only its size goes
    // to the log and the debug box, not its text.
    if (message.size() > KovraWebsockets::max_frame_length) {
        const QString warning = ::tr("Warnung: Eine Nachricht der Anlage mit %1 Zeichen ist zu lang (höchstens %2) "
                                     "und wurde nicht ausgewertet.")
                                    .arg(message.size())
                                    .arg(KovraWebsockets::max_frame_length);
        qWarning().noquote() << warning;
        m_debug.debug_line(warning);
        return;
    }
    m_debug.debug_line(QStringLiteral("Websocket Message: ") + message);
    // The refusal text is only reported. Whether the message goes on depends on the returned
    // impulse alone.
    QString refusal;
    const std::optional<Impulse> impulse = EventIntake::parse(message, &refusal);
    if (!refusal.isEmpty())
        m_debug.debug_line(refusal);
    if (!impulse)
        return;
    // Played before the impulse is handed to the writer, so a slow or refused store does not delay
    // the sound.
    if (!impulse->sound().isEmpty())
        m_frame.play_sound(impulse->sound());
    m_writer->take(*impulse, m_heat);
}

// The common end of stored impulses, changes, starts and kept stamps. It sorts the stamps by
// verdict, then updates the alarm, starts fetches, redraws the finished runners and runs the
// answers. fetch_on_recovery is passed as false after a fetch has just been stored, since fetching
// the same list again would bring nothing new.
void Intake::intake_outcome(const EventIntake::Outcome &outcome, bool fetch_on_recovery)
{
    // Copy of the writer's count for this side; the file watch and the retry decide by it.
    m_kept = outcome.kept;
    for (const QString &line : outcome.dropped) {
        m_frame.status_bar.showMessage(line, 20000);
        m_debug.debug_line(line);
    }
    QStringList finished;
    bool fetch = false;
    for (const StoredImpulse &stored : outcome.stored) {
        if (stored.verdict.kind == StampVerdict::Kind::Refused) {
            m_frame.status_bar.showMessage(stored.verdict.reason, 20000);
            m_debug.debug_line(stored.verdict.reason);
            continue;
        }
        // Only finish and intermediate stamps of a chosen heat wait for their start. add() stands
        // left of the ||, so it runs for every such stamp, even when an earlier one has already
        // asked for the fetch.
        if (stored.verdict.kind == StampVerdict::Kind::NotStored) {
            // The heat holds no row of its timing index yet: the device's list brings the start.
            if (stored.heat.is_chosen() && (stored.impulse.is_finish() || stored.impulse.is_intermediate()))
                fetch = m_without_start.add(stored) || fetch;
            continue;
        }
        // Say start 12, intermediate 12 and finish 11 were stored: two signals are emitted, and
        // only index 11 is redrawn. A start is not announced here.
        if (stored.impulse.is_finish() || stored.impulse.is_intermediate())
            emit timing_event_stored(stored.impulse.record);
        if (stored.impulse.is_finish())
            finished << stored.impulse.record.value(QStringLiteral("i")).toString();
    }
    // A refusal counts more than a partial success: the alarm is not cleared if anything was
    // refused. An outcome that neither wrote nor was refused leaves the alarm as it is.
    if (outcome.refused) {
        m_alarm->refused(*outcome.refused);
    } else if (outcome.wrote) {
        // Has to be read before cleared() ends the outage, or the fetch that makes up for it would
        // not start.
        const bool outage = m_alarm->raised();
        m_alarm->cleared();
        // The device's list holds what arrived while nothing could be stored.
        if (outage && fetch_on_recovery)
            quistor_timing_fetch_missing();
    }
    if (fetch)
        quistor_timing_fetch_missing();
    // A finish, as the device sends them, reads only its runner's rows again.
    if (!finished.isEmpty())
        m_results.quistor_timing_results_display(finished);
    // Last, since a change may show a box.
    for (const std::function<void()> &answer : outcome.answers)
        answer();
}

// Changes go through the same queue as the impulses and so keep their place among them. The
// outcome takes the same way as that of an impulse, including alarm and kept count.
void Intake::store_change(const TimesChange &change)
{
    m_writer->post([change](EventIntake &intake) { return intake.take_change(change); },
                   guarded("quistor_change_stored", [this](const EventIntake::Outcome &outcome) { intake_outcome(outcome); }));
}

void Intake::take_starts(const QVariantList &times)
{
    // The heat is copied at the time of the call, so starts still waiting in the queue stay with
    // their heat if another one is chosen meanwhile.
    m_writer->post([times, heat = m_heat](EventIntake &intake) { return intake.take_starts(times, heat); },
                   guarded("quistor_starts_stored", [this](const EventIntake::Outcome &outcome) { intake_outcome(outcome); }));
}

// `write` runs inside the job and in one transaction, `then` afterwards in the callback. So
// `write` should touch only the database, and what concerns the page belongs in `then`.
void Intake::store_or_alarm(const std::function<void()> &write, const std::function<void()> &then)
{
    m_writer->post(
        [write](EventIntake &) -> std::optional<KovraDatabaseException> {
            // An exception from `write` leaves before commit(), so a half-finished write is not
            // kept.
            try {
                EventIntake::require_connection();
                KovraTransaction transaction;
                write();
                transaction.commit();
                return std::nullopt;
            } catch (const KovraDatabaseException &error) {
                return error;
            }
        },
        guarded("quistor_poll_stored", [this, then](const std::optional<KovraDatabaseException> &error) {
            // The next poll writes it again; a worker's store is no outage.
            if (error && StorageAlarm::is_busy(*error))
                qInfo().noquote() << "Schreiben der Abfrage verschoben: " + error->message;
            else if (error)
                m_alarm->refused(*error);
            // Runs after a failure too: the caller can rely on it to go on, but not take it as a
            // sign that the write succeeded.
            if (then)
                then();
        }));
}

// Stores an answer holding all events and then the stamps kept earlier. `done` has to look at
// malformed and refused first; fetched and kept are filled only if both are empty.
void Intake::store_fetch(const QVariant &result, const std::function<void(const FetchStored &)> &done)
{
    // The device's stamps count by its own clock: the heat's moment and today are taken in it. The
    // offset is read from an answer that took its time, so a clock apart by more than a minute
    // moves the moment, less a minute.
    const qint64 offset = m_frame.device_offset_ms ? m_frame.device_offset_ms() : 0;
    // A copy, so the shown heat keeps its own moment. With the device 150 s ahead, chosen_at moves
    // 90 s forward; with it 150 s behind, 210 s back. Both times the moment lies a minute early
    // rather than late. At 30 s apart it does not move.
    Heat heat = m_heat;
    if (std::abs(offset) > DeviceClock::noticeable_ms)
        heat.chosen_at = heat.chosen_at.addMSecs(offset - DeviceClock::noticeable_ms);
    // `now` is fixed when the answer arrives and carries the full offset, even a small one, so
    // waiting in the queue does not shift it.
    m_writer->post(
        [result, heat, now = m_services.seams.clock().addMSecs(offset)](EventIntake &intake) {
            FetchStored stored;
            try {
                stored.fetched = EventIntake::store_fetched_events(result, heat, [now] { return now; });
            } catch (const KovraRuntimeException &error) {
                stored.malformed = error.message;
                return stored;
            } catch (const KovraDatabaseException &error) {
                stored.refused = error;
                return stored;
            }
            // Reached only once the fetched events are stored: when the database has just refused
            // those, the kept stamps are not tried.
            stored.kept = intake.store_kept();
            return stored;
        },
        guarded("quistor_fetch_stored", done));
}

// Called after a fetch was stored. intake_outcome clears the alarm only if kept stamps were
// written; with none kept, the stored fetch itself is the proof, so the alarm is cleared here. If
// the kept stamps were refused, it stays.
void Intake::storage_works_again(const EventIntake::Outcome &kept)
{
    intake_outcome(kept, false);
    if (!kept.refused)
        m_alarm->cleared();
}

// Answers the alarm's retry with the first that applies: kept stamps, the fetch answer put aside,
// or a new fetch.
void Intake::quistor_timing_store_kept()
{
    // With nothing kept the refused store was a fetch's: trying it again is the test. The answer
    // a busy database refused is stored again as it is.
    if (m_kept > 0) {
        m_writer->post([](EventIntake &intake) { return intake.store_kept(); },
                       guarded("quistor_kept_stored", [this](const EventIntake::Outcome &outcome) { intake_outcome(outcome); }));
    } else if (m_unstored_fetch) {
        // The slot is emptied before the attempt, because fetched_missing fills it again if the
        // database is still busy. The number goes along, so the waiting stamps are settled for the
        // fetch they belong to.
        const auto [result, number] = *std::exchange(m_unstored_fetch, std::nullopt);
        fetched_missing(result, number);
    } else {
        quistor_timing_fetch_missing();
    }
}

// Collects the runners who are no longer on course. An index reported twice counts once in the
// set, and without a heat there are no rows to check.
void Intake::runners_left_course(const QStringList &indexes)
{
    if (indexes.isEmpty() || !m_heat.is_chosen())
        return;
    m_left_course.unite(QSet<QString>(indexes.cbegin(), indexes.cend()));
    // A running timer is not restarted. If runner 5 leaves at 0 s and runner 6 at 1.5 s, both are
    // looked up together at 2 s; restarting could put off the check for as long as runners keep
    // leaving.
    if (!m_left_course_check->isActive())
        m_services.seams.start_timer(*m_left_course_check, left_course_grace_ms);
}

void Intake::check_left_course()
{
    // Empties the set before the query, so a runner who leaves from now on starts a new waiting
    // time of his own.
    const QSet<QString> left = std::exchange(m_left_course, {});
    if (left.isEmpty() || !m_heat.is_chosen())
        return;
    const QStringList indexes(left.cbegin(), left.cend());
    // On the writer, behind the impulses that arrived meanwhile.
    m_writer->post(
        [indexes, heat = m_heat](EventIntake &) {
            try {
                // Looks for rows of these runners that still lack a finish. The indexes go in as
                // one JSON array such as ["5","6"], so a list of any length needs just one
                // placeholder. If no row matches, group_concat gives NULL, which becomes an empty
                // text.
                return KovraDatabase::select_one_field(
                           QStringLiteral("SELECT group_concat(geraete_index, ', ') FROM zeiten WHERE wettkampf_id = "
                                          ":wettkampf_id AND lauf_nr = :lauf_nr AND gueltig = 'AdS' AND "
                                          "zeitstempel_ziel IS NULL AND geraete_index IN (SELECT value FROM json_each(:i))"),
                           {{QStringLiteral(":wettkampf_id"), heat.wettkampf_id},
                            {QStringLiteral(":lauf_nr"), heat.lauf_nr},
                            {QStringLiteral(":i"),
                             QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(indexes)).toJson(QJsonDocument::Compact))}})
                    .toString();
            } catch (const KovraDatabaseException &error) {
                // An unreadable table counts as nothing missing: the callback sees the empty text
                // and starts no fetch.
                qWarning().noquote() << "Die Läufer auf der Strecke sind nicht lesbar: " + error.message;
                return QString();
            }
        },
        guarded("quistor_runners_left_course", [this](const QString &without_finish) {
            if (without_finish.isEmpty() || m_services.closing())
                return;
            const QString line = ::tr("Ohne Zielimpuls von der Strecke: Index %1; die Zeitstempel der Anlage werden "
                                      "abgerufen.")
                                     .arg(without_finish);
            qInfo().noquote() << line;
            m_debug.debug_line(line);
            quistor_timing_fetch_missing();
        }));
}

// show_confirmation governs only the boxes after a successful store; errors while storing are
// shown by quistor_timing_raw_results_save in either case.
void Intake::quistor_timing_fetch_raw_results_async(bool show_confirmation)
{
    m_device.start_device_call("timing_get_all_events",
                      [](const QuistorWebservices &client) { return client.timing_get_all_events(); },
                      [this, show_confirmation](const QVariant &result, const QVariantMap &) {
                          quistor_timing_raw_results_save(result, [this, show_confirmation](const FetchedEvents &fetched) {
                              if (!show_confirmation)
                                  return;
                              // An empty list was stored without error, yet the one who asked is
                              // told that the device sent nothing instead of reading a summary
                              // with 0.
                              if (fetched.events == 0) {
                                  m_services.boxes.show_error_message(::tr("Die Anlage hat keine Zeitstempel gesendet."));
                                  return;
                              }
                              m_services.boxes.msg_box(QMessageBox::Information, ::tr("Abruf erfolgreich"),
                                                       fetch_summary(fetched), QMessageBox::Ok);
                          });
                      });
}

// `merged` is empty when no heat was chosen, which is not the same as 0. 40 events with 3 merged
// name both numbers; 40 events without a heat say that they are in the timing log only.
QString Intake::fetch_summary(const FetchedEvents &fetched)
{
    return ::tr("Es wurden %1 Zeitstempel von der Anlage abgerufen.").arg(fetched.events) + QLatin1Char('\n')
           + (fetched.merged ? ::tr("%1 davon wurden in die Zeiten des Laufs übernommen.").arg(*fetched.merged)
                             : ::tr("Ohne gewählten Lauf stehen sie nur im Zeitenprotokoll."));
}

// Stores an answer that someone asked for, so failures show a box, unlike the fetches the program
// starts by itself. `stored` is called only on success.
void Intake::quistor_timing_raw_results_save(const QVariant &result,
                                             const std::function<void(const FetchedEvents &)> &stored)
{
    if (m_services.closing())
        return;
    m_debug.show_webservice_result_debug_info(result, QStringLiteral("GET /timing/results/?action=all_events"));
    store_fetch(result, [this, stored](const FetchStored &outcome) {
        if (!outcome.malformed.isEmpty()) {
            m_services.boxes.show_error_message(outcome.malformed);
            return;
        }
        // raised() is asked before refused() is called below. At the first refusal of an outage it
        // is still false, so only the alarm's box appears and not a second one from here.
        if (const std::optional<KovraDatabaseException> &error = outcome.refused) {
            // The alarm's own box tells of the first refusal of an outage; a busy database is none,
            // and the one who asked hears of it.
            const bool busy = StorageAlarm::is_busy(*error);
            if (m_alarm->raised() || busy)
                m_services.boxes.show_error_message(::tr("Die abgerufenen Zeitstempel konnten nicht gespeichert werden:")
                                                    + QLatin1Char('\n') + error->message);
            if (!busy)
                m_alarm->refused(*error);
            return;
        }
        storage_works_again(outcome.kept);
        // A fetch has succeeded, so the next failure may show its box again.
        m_fetch_failure_shown = false;
        m_results.quistor_timing_results_display();
        // Comes last, because the caller may open a box here and the table should be up to date
        // behind it.
        if (stored)
            stored(outcome.fetched);
    });
}

void Intake::quistor_timing_fetch_missing()
{
    // The probe of a refused fetch runs without a heat too: it fills the timing log.
    if (!m_heat.is_chosen() && !m_alarm->raised())
        return;
    // The number ties the stamps waiting for their start to this fetch. It is passed on to the
    // success and failure handlers, and both lead to settle_stamps_without_start.
    const int number = m_without_start.fetch_begun();
    m_device.start_device_call(
        "timing_get_all_events", [](const QuistorWebservices &client) { return client.timing_get_all_events(); },
        [this, number](const QVariant &result, const QVariantMap &) { fetched_missing(result, number); },
        [this, number](const QString &text) { fetch_missing_failed(text, number); });
}

// Stores the answer of a fetch that the program started itself. If the store is refused, the
// waiting stamps are not settled yet; a later retry stores this answer or fetches anew.
void Intake::fetched_missing(const QVariant &result, int number)
{
    m_debug.show_webservice_result_debug_info(result, QStringLiteral("GET /timing/results/?action=all_events"));
    store_fetch(result, [this, result, number](const FetchStored &outcome) {
        if (!outcome.malformed.isEmpty()) {
            fetch_missing_failed(outcome.malformed, number);
            return;
        }
        if (const std::optional<KovraDatabaseException> &error = outcome.refused) {
            // Only a busy database keeps the answer for another attempt. The alarm is told in this
            // case too, unlike in quistor_timing_raw_results_save, because its retry leads to the
            // place that takes the answer up again.
            if (StorageAlarm::is_busy(*error))
                m_unstored_fetch = {result, number};
            m_alarm->refused(*error);
            return;
        }
        storage_works_again(outcome.kept);
        m_fetch_failure_shown = false;
        const FetchedEvents &fetched = outcome.fetched;
        qInfo().noquote() << QStringLiteral("Fehlende Zeiten abgerufen: %1 Zeitstempel, %2 übernommen")
                                 .arg(fetched.events)
                                 .arg(fetched.merged.value_or(0));
        // Mostly nothing was missing: the table stays as it is then.
        if (fetched.merged.value_or(0) > 0) {
            m_frame.status_bar.showMessage(::tr("Fehlende Zeiten von der Anlage übernommen: %1").arg(*fetched.merged),
                                           10000);
            m_results.quistor_timing_results_display();
        }
        // Only after storing, when the fetched starts can have given the waiting stamps their
        // rows.
        settle_stamps_without_start(number);
    });
}

void Intake::fetch_missing_failed(const QString &text, int number)
{
    const QString message = ::tr("Die fehlenden Zeiten konnten nicht von der Anlage abgerufen werden: ") + text;
    qWarning().noquote() << message;
    m_frame.status_bar.showMessage(message);
    // Such fetches can repeat by themselves, so the box appears once until a fetch succeeds. Three
    // failures in a row give three status messages and one box.
    if (!m_fetch_failure_shown) {
        m_fetch_failure_shown = true;
        m_services.boxes.show_error_message(message);
    }
    // The fetch has ended, even if without result: stamps waiting for it must not wait on.
    settle_stamps_without_start(number);
}

// Ends the wait of stamps that intake_outcome found without a row. Those stored by now are
// announced with the signal withheld there; the others are reported as having no start.
void Intake::settle_stamps_without_start(int number)
{
    const StampsWithoutStart::Settled settled = m_without_start.fetch_ended(number);
    for (const QVariantMap &record : settled.stored)
        emit timing_event_stored(record);
    for (const QString &line : settled.without_start) {
        m_frame.status_bar.showMessage(line, 20000);
        m_debug.debug_line(line);
    }
    // The new fetch gets its own number and ends here again.
    if (settled.fetch_again)
        quistor_timing_fetch_missing();
}

// Takes rows of a backup into the timing log and merges them into the heat that is current at the
// call. A failure raises no alarm and is not retried; it reaches `done` only as text in error.
void Intake::store_backup_rows(const DataFrame &rows, const QString &datum,
                               const std::function<void(const BackupStored &)> &done)
{
    m_writer->post(
        [rows, datum, heat = m_heat, now = m_services.seams.clock()](EventIntake &) {
            BackupStored stored;
            try {
                // Stored and merged together, so a failure leaves both tables as they were.
                KovraTransaction transaction;
                // The log has to be filled first, because the merge reads the missing times from
                // it.
                stored.imported = QuistorTimestamps::save_timestamps_to_log(rows);
                KovraTimesStore::merge_missing_times_from_log_to_zeiten(heat, [now] { return now; }, datum);
                transaction.commit();
            } catch (const KovraError &error) {
                stored.error = error.message;
            }
            return stored;
        },
        guarded("quistor_backup_stored", done));
}

// Common way of both hand times. Only the answers differ: a short status message when the time is
// stored, a box with the reason when it is not.
void Intake::manual_time(const QString &type, const QString &message)
{
    // The moment of the key press, however long the database keeps the time waiting.
    const QDateTime pressed = m_services.seams.clock();
    // The text names the change in messages such as the one logged at shutdown; the milliseconds
    // keep two quick key presses apart.
    store_change(TimesChange::of(
        QStringLiteral("Handzeit %1 %2").arg(type, pressed.toString(Qt::ISODateWithMs)),
        [type, pressed] { KovraTimesStore::save_manual_time_to_log(type, [pressed] { return pressed; }); },
        [this, message] { m_frame.status_bar.showMessage(message, 2000); },
        [this](const QString &reason) {
            m_services.boxes.msg_box(QMessageBox::Warning, ::tr("Handzeit nicht gespeichert!"),
                                     ::tr("Fehler! Handzeit nicht gespeichert!") + QLatin1Char('\n') + reason,
                                     QMessageBox::Ok);
        }));
}

void Intake::quistor_timing_manual_start()
{
    manual_time(QStringLiteral("start"), ::tr("Handzeit START gespeichert"));
}

void Intake::quistor_timing_manual_stop()
{
    manual_time(QStringLiteral("stop"), ::tr("Handzeit ZIEL gespeichert"));
}

void Intake::quistor_timing_mock_start()
{
    m_websockets.quistor_websocket_mock_trigger_event(QStringLiteral("START"));
}

void Intake::quistor_timing_mock_stop()
{
    m_websockets.quistor_websocket_mock_trigger_event(QStringLiteral("STOP"));
}

void Intake::quistor_timing_resend_events()
{
    // The answer is only shown, and nothing is stored here. The empty argument stands where other
    // calls pass their failure handler, and with_reboot is set to false.
    m_device.start_device_call("timing_post_resend_events",
        [](const QuistorWebservices &client) { return client.timing_post_resend_events(); },
        [this](const QVariant &result, const QVariantMap &args) { m_device.quistor_ui_display_messagebox_ok(result, args); }, {},
        {{QStringLiteral("with_reboot"), false}});
}
