// The finish-stamp swap: the device's neighbour stamps of the marked run, the choice of the run
// whose finish belongs to it, the device's exchange and the fetch that brings it into the log.

#include "mainwindow/quistor/quistor_controller.h"

#include "core/config.h"
#include "core/exceptions.h"
#include "database/database.h"
#include "database/transaction.h"
#include "models/q_custom_table_models.h"
#include "timing/quistor.h"
#include "timing/swap_runs.h"
#include "ui/dialogs/dialog_switch_timestamps.h"
#include "ui/form/page_quistor.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QTableView>
#include <QTimer>

namespace {

constexpr int fetch_after_swap_ms = 2500;

} // namespace

// First step of the swap. The index travels along as a call argument, so quistor_timing_swap()
// works on the run the call was started for, even if the marked row has changed by the time the
// device answers.
void QuistorController::quistor_timing_fetch_neighbors_for_swap(const QString &index)
{
    const int num_neighbors = m_services.config.get_int("Quistor", "num_neighbors");
    const int timing_index = index.toInt();
    start_device_call("timing_get_neighbors",
        [timing_index, num_neighbors](const QuistorWebservices &c) {
            return c.timing_get_neighbors(timing_index, num_neighbors);
        },
        [this](const QVariant &result, const QVariantMap &args) { quistor_timing_swap(result, args); }, {},
        {{"index", index}});
}

QList<SwapResultRow> QuistorController::quistor_swap_result_rows() const
{
    QList<SwapResultRow> rows;
    const auto *model = qobject_cast<CustomTableModel *>(m_pages.quistor.tableViewQuistorErgebnisse->model());
    if (!model)
        return rows;
    // rows.size() is the number of records taken so far and so the model row of the current one:
    // at the third record it is 2. Skipping a record in this loop would shift the first column
    // against the names.
    for (const OrderedRecord &record : model->rows())
        rows.append({model->data(model->index(int(rows.size()), 0)).toString(), record.value("n").toString(),
                     record.value("full_name").toString()});
    return rows;
}

void QuistorController::quistor_timing_swap(const QVariant &result, const QVariantMap &result_args)
{
    if (m_services.closing())
        return;
    SwapRuns swap;
    const QString index = result_args.value("index").toString();
    try {
        // A reply from which no swap can be built ends here with a box, before anything is sent to
        // the device or written to the database.
        swap = FinishStampSwap::build(result.toMap().value("r"), quistor_swap_result_rows(), index);
    } catch (const KovraRuntimeException &e) {
        m_services.boxes.show_error_message(e.message);
        return;
    }
    DialogQuistorSwitchTimestamps dialog(page_stack(), swap.runs, index);
    // The dialog's input is used below as a position in swap.runs, so a negative one must not get
    // past this line even when the dialog was accepted.
    if (m_services.seams.run_dialog(dialog) != QDialog::Accepted || dialog.get_inputs() < 0)
        return;
    const SwapRun reference = swap.runs.at(swap.reference);
    const SwapRun chosen = swap.runs.at(dialog.get_inputs());
    // Both runs are captured by value, because swap is a local that is gone when the device
    // answers. Each finish is sent as its pair of millis and unixtime.
    start_device_call("timing_post_swap_events",
        [reference, chosen](const QuistorWebservices &c) {
            return c.timing_post_swap_events(reference.stop.millis, reference.stop.unixtime, chosen.stop.millis,
                                             chosen.stop.unixtime);
        },
        [this, reference, chosen](const QVariant &, const QVariantMap &) {
            // Done in the result handler, so the table changes only after the device has answered
            // the exchange.
            quistor_swap_finish_stamps_in_zeiten(reference.index, chosen.index);
            // The device needs a moment before its event list shows the exchange.
            auto *timer = new QTimer(this);
            timer->setSingleShot(true);
            // Each swap gets a timer of its own, which deletes itself after firing; otherwise it
            // would stay with the controller as its parent. The window may have begun to close
            // during the 2.5 s, hence the second check.
            connect(timer, &QTimer::timeout, this, guarded("quistor_timing_fetch_raw_results_async", [this, timer] {
                        timer->deleteLater();
                        if (!m_services.closing())
                            quistor_timing_fetch_raw_results_async();
                    }));
            m_services.seams.start_timer(*timer, fetch_after_swap_ms);
        });
}

void QuistorController::quistor_swap_finish_stamps_in_zeiten(const QString &first, const QString &second)
{
    // The merge after the fetch fills only missing stamps, so rows that hold a finish already
    // would keep the old assignment while the device and the log hold the new one.
    const auto newest = [this](const QString &index) {
        // Should an index occur more than once in the run, the row stored last counts. The list
        // holds id, stamp and device date at 0, 1 and 2; without a row it is empty, which the
        // check below relies on.
        return KovraDatabase::select("SELECT id, zeitstempel_ziel, geraete_datum_ziel FROM zeiten WHERE "
                                     "wettkampf_id = :w AND lauf_nr = :l AND geraete_index = :i ORDER BY id DESC "
                                     "LIMIT 1",
                                     {{":w", heat().wettkampf_id}, {":l", heat().lauf_nr}, {":i", index.toInt()}})
            .value_or(QVariantList())
            .value(0)
            .toList();
    };
    if (first == QLatin1String("-1") || second == QLatin1String("-1"))
        return;
    const QVariantList a = newest(first);
    const QVariantList b = newest(second);
    // Both rows need a finish, since exchanging with an empty one would wipe out a stored stamp.
    if (a.isEmpty() || b.isEmpty() || a.value(1).isNull() || b.value(1).isNull())
        return;
    const QString sql = QStringLiteral("UPDATE zeiten SET zeitstempel_ziel = :ziel, geraete_datum_ziel = :datum "
                                       "WHERE id = :id");
    // Both updates go into one transaction, as the first alone would leave the same finish in both
    // rows. The values were read beforehand: with 100 in a and 200 in b, a becomes 200 and b still
    // gets the old 100.
    KovraTransaction transaction;
    KovraDatabase::exec(sql, {{":ziel", b.value(1)}, {":datum", b.value(2)}, {":id", a.value(0)}});
    KovraDatabase::exec(sql, {{":ziel", a.value(1)}, {":datum", a.value(2)}, {":id", b.value(0)}});
    transaction.commit();
    quistor_timing_results_display();
}
