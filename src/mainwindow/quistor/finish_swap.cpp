// The finish-stamp swap: the device's neighbour stamps of the marked run, the choice of the run
// whose finish belongs to it, the device's exchange and the fetch that brings it into the log.

#include "mainwindow/quistor/finish_swap.h"

#include "database/database.h"

#include "mainwindow/quistor/debug_box.h"
#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/timing_results.h"
#include "timing/heat.h"
#include "timing/intake.h"

#include "core/config.h"
#include "core/exceptions.h"
#include "core/settings.h"
#include "timing/quistor.h"
#include "timing/swap_runs.h"
#include "timing/times_store.h"
#include "ui/dialogs/dialog_switch_timestamps.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QStatusBar>
#include <QTableView>
#include <QTimer>

namespace {

// Milliseconds from the confirmed exchange to the fetch of the device's events, that is 2.5 s.
constexpr int fetch_after_swap_ms = 2500;

} // namespace

// The heat is held by reference and follows the user's choice. A swap under way therefore works on
// a copy taken when its device call starts.
FinishSwap::FinishSwap(QObject *parent, const WindowServices &services, QWidget &dialog_parent, const Heat &heat,
                       DeviceCalls &device, Intake &intake, TimingResults &results, DebugBox &debug,
                       QStatusBar &status_bar)
    : QObject(parent),
      m_services(services),
      m_dialog_parent(dialog_parent),
      m_heat(heat),
      m_device(device),
      m_intake(intake),
      m_results(results),
      m_debug(debug),
      m_status_bar(status_bar)
{
}

// First step of the swap: asks the device for the stamps around the marked run and passes the
// answer to quistor_timing_swap. The index travels along in the call's arguments, because the
// answer handler needs to know which run was marked.
void FinishSwap::quistor_timing_fetch_neighbors_for_swap(const QString &index)
{
    // Read at each call, so a changed setting counts from the next swap on.
    const int num_neighbors = settings::get(m_services.config, settings::quistor::num_neighbors);
    const int timing_index = index.toInt();
    // The empty braces leave out the failure handler, and the last argument is the map that comes
    // back to the answer handler as args.
    m_device.start_device_call("timing_get_neighbors",
        [timing_index, num_neighbors](const QuistorWebservices &c) {
            return c.timing_get_neighbors(timing_index, num_neighbors);
        },
        [this](const QVariant &result, const QVariantMap &args) { quistor_timing_swap(result, args); }, {},
        {{"index", index}});
}

// The times of the chosen heat that came with a device index, newest first. Both joins are LEFT,
// so a time whose bib matches no starter stays in the list with an empty name.
QList<SwapResultRow> FinishSwap::quistor_swap_result_rows() const
{
    QList<SwapResultRow> rows;
    const auto read = KovraDatabase::select(
        QStringLiteral("SELECT z.geraete_index, z.geraete_name, w.complete_name, z.zeitstempel_start FROM zeiten z "
                       "LEFT JOIN starter s ON s.wettkampf_id = z.wettkampf_id AND s.startnummer = z.geraete_name "
                       "LEFT JOIN wettkaempfer w ON w.id = s.wettkaempfer_id "
                       "WHERE z.wettkampf_id = :wettkampf_id AND z.lauf_nr = :lauf_nr AND z.geraete_index > 0 "
                       "ORDER BY z.id DESC"),
        {{QStringLiteral(":wettkampf_id"), m_heat.wettkampf_id}, {QStringLiteral(":lauf_nr"), m_heat.lauf_nr}});
    // A failed query counts as no rows here, not as an error; the swap then goes on without any
    // names or starts from the times.
    for (const QVariant &value : read.value_or(QVariantList())) {
        const QVariantList row = value.toList();
        // Read by position, so the order must stay that of the SELECT: index, bib, name, start
        // stamp.
        rows.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3).toLongLong()});
    }
    return rows;
}

// Second step: joins the neighbour stamps with the heat's times, lets the user choose the other
// run and asks the device for the exchange. The times are touched only after the device has
// answered "Ok".
void FinishSwap::quistor_timing_swap(const QVariant &result, const QVariantMap &result_args)
{
    if (m_services.closing())
        return;
    SwapRuns swap;
    const QString index = result_args.value("index").toString();
    try {
        // Throws when no choice can be built from the answer; its message is shown and the swap
        // ends before the dialog.
        swap = FinishStampSwap::build(result.toMap().value("r"), quistor_swap_result_rows(), index);
    } catch (const KovraRuntimeException &e) {
        m_services.boxes.show_error_message(e.message);
        return;
    }
    DialogQuistorSwitchTimestamps dialog(&m_dialog_parent, swap.runs, index);
    // The choice is read after the dialog has run. A negative number means no run was chosen and
    // must not reach at() below.
    if (m_services.seams.run_dialog(dialog) != QDialog::Accepted || dialog.get_inputs() < 0)
        return;
    // Copies, because swap is gone by the time the device answers.
    const SwapRun reference = swap.runs.at(swap.reference);
    const SwapRun chosen = swap.runs.at(dialog.get_inputs());
    // Sends both finish stamps, each with its unixtime. The handler captures the heat by value, so
    // the times of the heat that was swapped are changed even if the user has chosen another one
    // meanwhile.
    m_device.start_device_call("timing_post_swap_events",
        [reference, chosen](const QuistorWebservices &c) {
            return c.timing_post_swap_events(reference.stop.millis, reference.stop.unixtime, chosen.stop.millis,
                                             chosen.stop.unixtime);
        },
        [this, reference, chosen, timed = m_heat](const QVariant &answer, const QVariantMap &) {
            // A missing level in the answer gives an empty text, which counts as a refusal and
            // gets its own wording.
            const QString result = answer.toMap().value("r").toMap().value("result").toString();
            if (result != QLatin1String("Ok")) {
                m_services.boxes.show_error_message(
                    tr("Die Anlage hat die Zielzeitstempel nicht getauscht: %1")
                        .arg(result.isEmpty() ? tr("ihre Antwort enthält kein Ergebnis") : result));
                return;
            }
            quistor_swap_finish_stamps_in_zeiten(timed, reference, chosen);
            // The device needs a moment before its event list shows the exchange.
            auto *timer = new QTimer(this);
            // Must fire once: the handler discards the timer, and a repeat would fetch again.
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, guarded("quistor_timing_fetch_raw_results_async", [this, timer] {
                        timer->deleteLater();
                        // The window may have begun to close during the wait, so this is asked
                        // again before the fetch.
                        if (!m_services.closing())
                            m_intake.quistor_timing_fetch_raw_results_async();
                    }));
            m_services.seams.start_timer(*timer, fetch_after_swap_ms);
        });
}

// Writes the exchange into the heat's times, then shows the outcome in the results, the status bar
// and the debug box. Runs the store refuses come back as texts and replace the success message.
void FinishSwap::quistor_swap_finish_stamps_in_zeiten(const Heat &timed, const SwapRun &reference,
                                                             const SwapRun &chosen)
{
    // The merge after the fetch fills only missing stamps, so the times take the exchange here:
    // the marked run the chosen stamp, the chosen run (when it is one) the marked run's.
    const auto finish = [](const SwapRun &run, const SwapStamp &stamp) {
        // An empty device time becomes a null value rather than an empty text. The start is the
        // run's own, as only the finishes change sides.
        return SwappedFinish{run.index, stamp.millis,
                             stamp.device_time.isEmpty() ? QVariant() : QVariant(stamp.device_time), run.start.millis};
    };
    // Crosswise: if the marked run finished at 500 and the chosen one at 700, the marked run gets
    // 700 and the chosen one 500.
    const QList<SwappedFinish> finishes{finish(reference, chosen.stop), finish(chosen, reference.stop)};
    // The work and both handlers hold copies of what they need, as they may run after this method
    // has returned.
    m_services.change_times(TimesChange::of(
        QStringLiteral("Zielzeitstempel tauschen Index %1 und %2").arg(reference.index, chosen.index),
        [timed, finishes] { return KovraTimesStore::take_swapped_finishes(timed.wettkampf_id, timed.lauf_nr, finishes); },
        [this, indexes = QStringList{reference.index, chosen.index}](const QStringList &refused) {
            // Passes both indexes on, so the display knows which runs the exchange concerned.
            m_results.quistor_timing_results_display(indexes);
            const QString message = refused.isEmpty() ? tr("Zielzeitstempel getauscht") : refused.join(QLatin1Char(' '));
            m_status_bar.showMessage(message, 20000);
            m_debug.debug_line(message);
        },
        [this](const QString &reason) {
            // The device keeps its exchange when the store fails, so the message has to say that
            // the two now differ.
            m_services.boxes.show_error_message(
                tr("Die Anlage hat die Zielzeitstempel getauscht, die Zeiten konnten sie aber nicht übernehmen:")
                + QLatin1Char('\n') + reason);
        }));
}
