// Corrections on the timing results table: its context menu, disqualifying and lifting, a time
// that does not count, giving an attempt to another bib, editing the two stamps of a time and
// entering a time by hand.

#include "mainwindow/quistor/corrections.h"

#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/start_queue.h"
#include "mainwindow/quistor/timing_results.h"
#include "mainwindow/quistor/finish_swap.h"
#include "timing/heat.h"
#include "timing/intake.h"

#include "core/exceptions.h"
#include "database/database.h"
#include "database/transaction.h"
#include "mainwindow/quistor/dialog_timestamp_select.h"
#include "mainwindow/quistor/dialog_zeit_bearbeiten.h"
#include "mainwindow/quistor/dialog_zeit_hinzufuegen.h"
#include "models/q_custom_table_models.h"
#include "models/results_table_model.h"
#include "timing/quistor.h"
#include "timing/times_store.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QMenu>
#include <QTableView>

namespace {

// Rows entered by hand have no timing index; the device knows nothing of them.
bool device_row(const Corrections::ResultsRow &row)
{
    // A missing index reaches the row as an empty string. An index of 0 would be the text "0" and
    // still count as a device row.
    return !row.tindex.isEmpty();
}

} // namespace

// The heat is held by reference and read at the moment of each action. Changes to the database
// take a copy of it, so they stay with the heat they were meant for.
Corrections::Corrections(QObject *parent, const WindowServices &services, const QTableView &results_view,
                         const Heat &heat, DeviceCalls &device, Intake &intake, StartQueue &queue, FinishSwap &swap,
                         TimingResults &results)
    : QObject(parent),
      m_services(services),
      m_results_view(results_view),
      m_heat(heat),
      m_device(device),
      m_intake(intake),
      m_queue(queue),
      m_swap(swap),
      m_results(results)
{
}

std::optional<Corrections::ResultsRow> Corrections::quistor_results_row(int row) const
{
    // Gives nothing when the table shows no model or one of another type, so callers have to test
    // the result unless they have checked the model themselves.
    const auto *model = qobject_cast<ResultsTableModel *>(m_results_view.model());
    if (!model)
        return std::nullopt;
    // The row is a snapshot of values, not a view into the model. Menu entries can hold it while
    // the table is reloaded and its row numbers shift.
    return ResultsRow{model->timing_index(row).toString(), model->bib(row),
                      ResultsTableModel::state_text(model->state(row)), model->run_time(row)};
}

QList<int> Corrections::quistor_selected_results_rows() const
{
    // A view has no selection model until it is given a model, hence the test. The list follows
    // the selection and is not sorted by row.
    QList<int> rows;
    const QTableView *view = &m_results_view;
    if (view->selectionModel())
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            rows << index.row();
    return rows;
}

std::unique_ptr<QMenu> Corrections::quistor_timing_results_menu()
{
    const QTableView *view = &m_results_view;
    auto menu = std::make_unique<QMenu>(&m_services.window);
    QFont font = menu->font();
    font.setPointSize(11);
    menu->setFont(font);
    // Each entry runs through user_action with its method's name, so errors are handled in one
    // place. With `this` as context the connection ends when this object is destroyed. A disabled
    // entry stays visible but cannot be triggered.
    const auto add = [&](const QString &text, const char *method, std::function<void()> slot, bool enabled = true) {
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, this, user_action(m_services.boxes, method, std::move(slot)));
    };
    const auto add_row = [&] {
        add(tr("Zeit manuell hinzufügen"), "quistor_timing_add_row", [this] { quistor_timing_add_row(); });
    };
    // Without the results model the selection counts as empty, and the menu offers nothing but the
    // entry by hand.
    const bool results = view->selectionModel() && qobject_cast<ResultsTableModel *>(view->model());
    const QList<int> selected = results ? quistor_selected_results_rows() : QList<int>();
    // A time by hand is always within reach, also while every runner is still on course.
    if (selected.size() != 1) {
        add_row();
        return menu;
    }
    // Dereferenced without a test: exactly one row is selected, and that can be the case here just
    // when the results model was found above.
    const ResultsRow row = *quistor_results_row(selected.first());
    const bool device = device_row(row);
    const auto dq = [&](bool undo) {
        add(undo ? tr("Disqualifikation aufheben") : tr("markierten Läufer disqualifizieren"), "quistor_timing_mark_dq",
            [this, undo] { quistor_timing_mark_dq(undo); });
    };
    const auto dnf = [&] {
        // Works on the device's timing index. A row entered by hand has none, and its empty text
        // would turn into index 0, so the entry is disabled for it.
        add(tr("markierten Läufer \"nicht im Ziel\" setzen"), "quistor_timing_queue_set_dnf_async",
            [this, row] { m_queue.quistor_timing_queue_set_dnf_async(row.tindex.toInt(), row.bib); }, device);
    };
    const auto swap = [&] {
        add(tr("Zielzeitstempel tauschen"), "quistor_timing_fetch_neighbors_for_swap",
            [this, row] { m_swap.quistor_timing_fetch_neighbors_for_swap(row.tindex); }, device);
    };
    const auto rename = [&] {
        // The row number is captured and the model index is built when the entry is triggered,
        // since a QModelIndex is not meant to be stored.
        add(tr("Startnummer ändern"), "quistor_timing_edit_name_for_tindex", [this, view, selected] {
            quistor_timing_edit_name_for_tindex(view->model()->index(selected.first(), 0));
        }, device);
    };
    // The state decides the entries. A disqualified row offers lifting instead of disqualifying
    // and no swap of finish stamps; a "NiZ" row offers swap and rename alone; every other state
    // gets all four.
    if (row.state == QLatin1String("DQ")) {
        dq(true);
        dnf();
        rename();
    } else if (row.state == QLatin1String("NiZ")) {
        swap();
        rename();
    } else {
        dq(false);
        dnf();
        swap();
        rename();
    }
    // These two take no captured row: they read the selection again when triggered and check it
    // themselves.
    add(tr("Zeit nicht werten"), "quistor_timing_invalidate", [this] { quistor_timing_invalidate(); });
    add(tr("Zeit bearbeiten"), "quistor_timing_edit_row", [this] { quistor_timing_edit_row(); });
    add_row();
    return menu;
}

void Corrections::quistor_timing_results_context_menu(const QPoint &position)
{
    // The menu is owned here and must live until run_menu returns. The position is mapped from the
    // viewport and not from the view, because the view's own origin lies above the table header.
    const std::unique_ptr<QMenu> menu = quistor_timing_results_menu();
    if (menu)
        m_services.seams.run_menu(*menu, m_results_view.viewport()->mapToGlobal(position));
}

// The order of the checks decides what the user sees: several rows give a warning, no selected row
// ends quietly, and a missing bib matters just to callers that ask for one.
std::optional<Corrections::ResultsRow> Corrections::quistor_checked_row(bool needs_bib) const
{
    const QList<int> selected = quistor_selected_results_rows();
    if (selected.size() > 1) {
        m_services.boxes.msg_box(QMessageBox::Warning, tr("Mehr als ein Läufer markiert"),
                                 tr("Es muss genau eine Zeile markiert sein!"), QMessageBox::Ok);
        return std::nullopt;
    }
    if (selected.isEmpty())
        return std::nullopt;
    std::optional<ResultsRow> row = quistor_results_row(selected.first());
    if (!row) {
        m_services.boxes.msg_box(QMessageBox::Warning, tr("Kein Läufer verfügbar"), tr("Es wurde keine Zeile markiert!"),
                                 QMessageBox::Ok);
        return std::nullopt;
    }
    if (needs_bib && row->bib.isEmpty()) {
        m_services.boxes.msg_box(QMessageBox::Warning, tr("Kein Läufer verfügbar"),
                                 tr("Die markierte Zeile hat keine Startnummer!"), QMessageBox::Ok);
        return std::nullopt;
    }
    return row;
}

void Corrections::quistor_store_correction(const QString &name, const std::function<void()> &change)
{
    // The change is handed over and not run on the spot, which is why callers capture row and heat
    // by value. The table is shown anew after a failure too, so that it matches what is really
    // stored.
    m_services.change_times(TimesChange::of(
        name, change, [this] { m_results.quistor_timing_results_display(); },
        [this](const QString &reason) {
            m_services.boxes.show_error_message(reason);
            m_results.quistor_timing_results_display();
        }));
}

void Corrections::quistor_timing_mark_dq(bool undo)
{
    const std::optional<ResultsRow> row = quistor_checked_row();
    if (!row)
        return;
    // Stays empty when a disqualification is lifted, which keeps that case apart from a
    // disqualification with an empty reason.
    std::optional<QString> reason;
    if (undo) {
        if (m_services.boxes.msg_box(QMessageBox::Warning, tr("Disqualifikation"),
                                     tr("Soll die Disqualifikation von Startnummer %1 aufgehoben werden?").arg(row->bib)) !=
            QMessageBox::Ok)
            return;
    } else {
        const QString typed = m_services.seams.prompts->text_input(
            &m_services.window, tr("Disqualifikation"),
            tr("Soll die Startnummer %1 als \"disqualifiziert\" markiert werden?\n\nGrund für Disqualifikation "
               "(optional):")
                .arg(row->bib),
            QString());
        // The reason is optional, so an empty text is a valid answer and just a null one cancels.
        // Testing isEmpty() here would make it impossible to disqualify without a reason.
        if (typed.isNull())
            return;
        reason = typed;
    }
    quistor_store_correction(QStringLiteral("Disqualifikation %1").arg(row->bib),
                             [row = *row, heat = m_heat, undo, reason] {
                                 KovraTimesStore::mark_dq(row.bib, row.tindex, heat.wettkampf_id, heat.lauf_nr, undo, reason);
                             });
}

void Corrections::quistor_timing_invalidate()
{
    // A stray impulse has no bib; its row is known by its timing index or its time.
    const std::optional<ResultsRow> row = quistor_checked_row(false);
    if (!row)
        return;
    const QString run_time = KovraDatabase::time_from_splitseconds(row->time, QStringLiteral("centi"));
    // Names the row by the best mark it has: the bib, otherwise the run time with the timing
    // index, otherwise the run time alone.
    const QString question =
        !row->bib.isEmpty() ? tr("Soll die Zeit von Startnummer %1 nicht gewertet werden?").arg(row->bib)
        : device_row(*row)  ? tr("Soll die Zeit %1 ohne Startnummer (Index %2) nicht gewertet werden?").arg(run_time, row->tindex)
                            : tr("Soll die Zeit %1 ohne Startnummer nicht gewertet werden?").arg(run_time);
    if (m_services.boxes.msg_box(
            QMessageBox::Warning, tr("Zeit nicht werten"),
            question +
                tr("\nDiese Funktion ist für den Fall gedacht, dass ein Wiederholungslauf gewährt wird (z.B. wegen "
                   "Behinderung), oder wenn der Startrichter versehentlich die Startschranke ausgelöst hat.\nHinweis: "
                   "die Zeit verschwindet aus der Zeiten-Liste.")) != QMessageBox::Ok)
        return;
    quistor_store_correction(QStringLiteral("Zeit nicht werten %1").arg(row->bib), [row = *row, heat = m_heat] {
        // A device row is found by its timing index. A row entered by hand passes an empty index
        // and its run time instead, with 0 standing in for a missing time.
        if (device_row(row))
            KovraTimesStore::invalidate_time(heat.wettkampf_id, heat.lauf_nr, row.bib, row.tindex);
        else
            KovraTimesStore::invalidate_time(heat.wettkampf_id, heat.lauf_nr, row.bib, QVariant(),
                                             row.time.isNull() ? 0 : row.time.toLongLong());
    });
}

void Corrections::quistor_timing_edit_name_for_tindex(const QModelIndex &index)
{
    // Both table models are accepted because the on-course table can be renamed from as well. An
    // invalid index has no model, fails both casts and ends here.
    const QAbstractItemModel *model = index.model();
    if (!qobject_cast<const CustomTableModel *>(model) && !qobject_cast<const ResultsTableModel *>(model))
        return;
    // Column 0 holds the timing index, whichever column was clicked. Without one the device has
    // nothing to rename.
    const QString tindex = model->data(model->index(index.row(), 0)).toString();
    if (tindex.isEmpty())
        return;
    const QString name = m_services.seams.prompts->text_input(
        &m_services.window, tr("Zeit einem Läufer zuweisen"),
        tr("Kurzname (max. 5 Zeichen)/Startnummer für Index %1:").arg(tindex), QString());
    // Cancelling and leaving the field empty mean the same here: the name stays as it is.
    if (name.isEmpty())
        return;
    // Settled before the call, so the callback carries a plain bool and needs no pointer to a
    // model that may have been replaced by then.
    const bool on_course = m_queue.shows_on_course(model);
    // The limit in the prompt is enforced by cutting, not by refusing: "Meier12" becomes "Meier".
    const QString short_name = name.left(5);
    const int timing_index = tindex.toInt();
    // The device is renamed first and the database follows after its "Ok", so a refused name does
    // not get stored. Afterwards the on-course table is fetched again whatever the outcome, the
    // results just after a successful rename.
    m_device.start_device_call("timing_post_set_name",
        [short_name, timing_index](const QuistorWebservices &c) { return c.timing_post_set_name(short_name, timing_index); },
        [this, on_course](const QVariant &result, const QVariantMap &) {
            const bool renamed = quistor_timing_name_for_tindex_edited(result);
            if (on_course)
                m_queue.quistor_timing_fetch_queue_pending_and_status_async();
            else if (renamed)
                m_intake.quistor_timing_fetch_raw_results_async(true);
        });
}

bool Corrections::quistor_timing_name_for_tindex_edited(const QVariant &answer)
{
    // "r" carries the device's own reply, while the index and the new name lie beside it. Missing
    // keys read as empty values, so an incomplete reply counts as a failure as well.
    const QVariantMap r = answer.toMap().value("r").toMap();
    if (r.value("result").toString() != QLatin1String("Ok")) {
        m_services.boxes.show_error_message(r.value("result").toString());
        return false;
    }
    const QVariant index = answer.toMap().value("index");
    const QString new_name = answer.toMap().value("new_name").toString();
    // The success callback is empty because the caller fetches the data again.
    m_services.change_times(TimesChange::of(
        QStringLiteral("Startnummer %1 für Index %2").arg(new_name, index.toString()),
        [heat = m_heat, index, new_name] { KovraTimesStore::update_name_in_zeiten(heat.wettkampf_id, heat.lauf_nr, index, new_name); },
        [] {}, [this](const QString &reason) { m_services.boxes.show_error_message(reason); }));
    // True means that the device took the name. Whether the database change succeeds is reported
    // separately, through its own error callback.
    return true;
}

void Corrections::quistor_timing_edit_row()
{
    if (!m_heat.is_chosen()) {
        m_services.boxes.show_error_message(tr("Es muss ein Wettkampf und Lauf ausgewählt sein"));
        return;
    }
    const QList<int> selected = quistor_selected_results_rows();
    if (selected.size() != 1) {
        m_services.boxes.msg_box(QMessageBox::Warning, tr("Mehr als ein Läufer markiert"),
                                 tr("Es muss genau eine Zeile markiert sein!"), QMessageBox::Ok);
        return;
    }
    const std::optional<ResultsRow> row = quistor_results_row(selected.first());
    if (!row)
        return;
    // In SQL a comparison with NULL does not come out true, so IFNULL turns a missing index into
    // 0. The empty index of a row entered by hand also becomes 0 through toInt(), and the two
    // meet. The same condition serves the SELECT here and the UPDATE below, so both address the
    // same rows.
    const QString match = QStringLiteral("wettkampf_id = :w AND lauf_nr = :l AND geraete_name = :n AND "
                                         "IFNULL(geraete_index, 0) = :i");
    const QVariantMap params = {
        {":w", m_heat.wettkampf_id}, {":l", m_heat.lauf_nr}, {":n", row->bib}, {":i", row->tindex.toInt()}};
    const QVariantList stored =
        KovraDatabase::select("SELECT IFNULL(zeitstempel_start, 0), IFNULL(zeitstempel_ziel, 0) FROM zeiten WHERE " +
                                  match,
                              params)
            .value_or(QVariantList());
    // A query that returned no value was replaced by an empty list above, so it ends here as well.
    if (stored.isEmpty()) {
        m_services.boxes.show_error_message(tr("Der Eintrag in der Zeiten-Tabelle wurde nicht gefunden"));
        return;
    }
    // Two times entered by hand for one bib in the same heat both match with index 0. The UPDATE
    // could not tell them apart and would overwrite both.
    if (stored.size() > 1) {
        m_services.boxes.show_error_message(tr("Es wurde mehr als eine Zeit für diese Geräte-ID und diese Startnummer "
                                               "in diesem Lauf gefunden. Bearbeitung nicht möglich."));
        return;
    }
    // Missing stamps were read as 0. The old values fill the dialog, detect an unchanged entry and
    // go into the log text.
    const int old_start = stored.first().toList().value(0).toInt();
    const int old_stop = stored.first().toList().value(1).toInt();
    DialogZeitBearbeiten dialog(&m_services.window, {m_services.boxes, m_services.seams.run_dialog}, row->bib,
                                old_start, old_stop);
    if (m_services.seams.run_dialog(dialog) != QDialog::Accepted)
        return;
    const int start = dialog.data.value("zeitstempel_start").toInt();
    const int stop = dialog.data.value("zeitstempel_ziel").toInt();
    if (stop <= start) {
        m_services.boxes.show_error_message(tr("Der Ziel-Zeitstempel muss größer als der Start-Zeitstempel sein."));
        return;
    }
    // Stamps count ten-thousandths, so 10000 is one second. This catches stamps typed in whole
    // seconds: 36000 and 36090 are meant as 90 seconds but differ by 90 units. The wrong order is
    // tested first, because a negative difference would also be below the limit and get the less
    // fitting message.
    if (stop - start < 10000) {
        m_services.boxes.show_error_message(tr("Die Differenz beträgt weniger als eine Sekunde.\nBitte denke daran, "
                                               "dass die Zeitstempel in Zehntausendstelsekunden eingegeben werden "
                                               "müssen."));
        return;
    }
    // Ends before the database is touched, so confirming unchanged stamps leaves no entry about an
    // edit in the log.
    if (start == old_start && stop == old_stop) {
        m_services.boxes.msg_box(QMessageBox::Information, tr("Information"), tr("Es wurde keine Änderung vorgenommen."),
                                 QMessageBox::Ok);
        return;
    }
    // Extends the parameters of the condition, since the UPDATE needs those four names and the two
    // new stamps.
    QVariantMap update = params;
    update.insert(":start", start);
    update.insert(":stop", stop);
    // Put together now, while old and new stamps are at hand; it is logged just once the change
    // has gone through.
    const QString edited = QStringLiteral("Manuelle Zeitstempel-Änderung: Die Zeitstempel von Startnummer %1 in Lauf %2 "
                                          "wurden von %3 / %4 auf %5 / %6 geändert!")
                               .arg(row->bib)
                               .arg(m_heat.lauf_nr)
                               .arg(old_start)
                               .arg(old_stop)
                               .arg(start)
                               .arg(stop);
    m_services.change_times(TimesChange::of(
        QStringLiteral("Zeit bearbeiten %1").arg(row->bib),
        [match, update] {
            KovraTransaction transaction;
            // The official edits stamps, not the verdict: the state stays as it was, only `zeit` follows.
            const int changed =
                KovraDatabase::exec("UPDATE zeiten SET zeitstempel_start = :start, zeitstempel_ziel = :stop WHERE " + match,
                                    update);
            // The commit depends on exactly one changed row. The row was counted before the dialog
            // opened and the table may have changed since, so the count is checked again inside
            // the transaction.
            if (changed == 1)
                transaction.commit();
            // Handed on to the next callback, which does the talking to the user; this step
            // touches no widgets.
            return changed;
        },
        [this, edited](int changed) {
            // Zero rows means that the time has gone or changed its key since the dialog opened;
            // more than one means that the commit was withheld.
            if (changed != 1) {
                m_services.boxes.show_error_message(changed > 1 ? tr("Die Änderung würde sich auf mehr als eine Zeile "
                                                                     "auswirken und wurde zurückgerollt")
                                                                : tr("Die Änderung konnte nicht gespeichert werden."));
                return;
            }
            qWarning().noquote() << edited;
            m_results.quistor_timing_results_display();
            m_services.boxes.msg_box(QMessageBox::Information, tr("Information"), tr("Die Änderung wurde gespeichert."),
                                     QMessageBox::Ok);
        },
        [this](const QString &reason) {
            m_services.boxes.show_error_message(tr("Die Änderung konnte nicht gespeichert werden.") + QLatin1Char('\n')
                                                + reason);
        }));
}

void Corrections::quistor_timing_add_row()
{
    if (!m_heat.is_chosen()) {
        m_services.boxes.show_error_message(tr("Es muss ein Wettkampf und Lauf ausgewählt sein"));
        return;
    }
    DialogZeitHinzufuegen dialog(&m_services.window, {m_services.boxes, m_services.seams.run_dialog});
    if (m_services.seams.run_dialog(dialog) != QDialog::Accepted)
        return;
    const QString bib = dialog.data.value("startnummer").toString();
    const int start = dialog.data.value("zeitstempel_start").toInt();
    const int stop = dialog.data.value("zeitstempel_ziel").toInt();
    // The new time is tied to the starter's id, so the bib must belong to this competition. No
    // matching row and a null id are treated alike.
    const QVariant starter_id = KovraDatabase::select_one_field(
        "SELECT id FROM starter WHERE wettkampf_id = :w AND startnummer = :n",
        {{":w", m_heat.wettkampf_id}, {":n", bib}});
    if (!starter_id.isValid() || starter_id.isNull()) {
        m_services.boxes.show_error_message(tr("In diesem Rennen gibt es keinen Starter mit Startnummer %1").arg(bib));
        return;
    }
    // Shared by the search for earlier times, the INSERT and the final DELETE, so the three speak
    // of the same starter and heat.
    const QVariantMap starter_run = {{":w", m_heat.wettkampf_id}, {":l", m_heat.lauf_nr}, {":s", starter_id}};
    QStringList states;
    // 'NaS' rows are left out because they do not stand in the way: the new time replaces them
    // further down.
    for (const QVariant &state : KovraDatabase::select("SELECT gueltig FROM zeiten WHERE wettkampf_id = :w AND "
                                                       "lauf_nr = :l AND starter_id = :s AND gueltig <> 'NaS' "
                                                       "ORDER BY id",
                                                       starter_run)
                                     .value_or(QVariantList()))
        states << state.toString();
    if (!states.isEmpty()) {
        const QString joined = states.join(", ");
        // Two or more states leave a comma in the joined text, as in "OK, DQ", and that selects
        // the plural wording.
        const bool several = joined.contains(',');
        const QString title = several ? tr("Zeiten für Läufer bereits vorhanden") : tr("Zeit für Läufer bereits vorhanden");
        const QString text =
            (several ? tr("Für die Startnummer %1 wurden in diesem Lauf bereits Zeiten mit den Status \"%2\" registriert.")
                     : tr("Für die Startnummer %1 wurde in diesem Lauf bereits eine Zeit mit dem Status \"%2\" "
                          "registriert."))
                .arg(bib, joined) +
            tr("\nSoll die eingegebene Zeit trotzdem hinzugefügt werden?");
        // No is the default button, so confirming by reflex does not add a second time.
        if (m_services.boxes.msg_box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    // Tested before the order of the stamps: with both boxes left at 0 the next test would fail
    // too, but with a message that misses the point.
    if (stop < 1) {
        m_services.boxes.show_error_message(tr("Es wurde kein Ziel-Zeitstempel eingegeben"));
        return;
    }
    if (stop <= start) {
        m_services.boxes.show_error_message(tr("Der Ziel-Zeitstempel muss größer als der Start-Zeitstempel sein"));
        return;
    }
    // A copy, because the DELETE below still needs the three shared values without the extra
    // names.
    QVariantMap row = starter_run;
    row.insert(":start", start);
    row.insert(":stop", stop);
    row.insert(":n", bib);
    const QString values = QStringLiteral("Startnummer %1, Wettkampf %2, Lauf %3, Start %4, Ziel %5")
                               .arg(bib)
                               .arg(m_heat.wettkampf_id)
                               .arg(m_heat.lauf_nr)
                               .arg(start)
                               .arg(stop);
    m_services.change_times(TimesChange::of(
        QStringLiteral("Zeit manuell hinzufügen %1").arg(bib),
        [row, starter_run, values, bib] {
            // The row starts as 'OK' and names no timing index, which is how the other methods
            // recognise a time entered by hand.
            const int inserted = KovraDatabase::exec(
                "INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, gueltig, "
                "geraete_name) VALUES (:s, :w, :l, :start, :stop, 'OK', :n)",
                row);
            // Leaving here skips the DELETE, so after an INSERT that added no row the starter
            // keeps the 'NaS' entry. The order of the two statements must stay this way round.
            if (inserted != 1) {
                qWarning().noquote() << "Speichern der manuell hinzugefügten Zeit für " + values + " fehlgeschlagen";
                return;
            }
            qInfo().noquote() << "Manuell hinzugefügte Zeit gespeichert: " + values;
            // Runs after the INSERT and matches on the state, so it cannot remove the 'OK' row
            // just added.
            const int removed = KovraDatabase::exec(
                "DELETE FROM zeiten WHERE wettkampf_id = :w AND lauf_nr = :l AND starter_id = :s AND gueltig = 'NaS'",
                starter_run);
            if (removed > 0)
                qInfo().noquote() << QStringLiteral("%1 \"NaS\"-Zeile(n) von Startnummer %2 gelöscht").arg(removed).arg(bib);
        },
        [this] { m_results.quistor_timing_results_display(); },
        [this](const QString &reason) {
            m_services.boxes.show_error_message(reason);
            m_results.quistor_timing_results_display();
        }));
}
