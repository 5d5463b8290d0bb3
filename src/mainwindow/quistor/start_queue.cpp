// The device's start queue and the runners on course: the poll's display, the queue commands,
// not at start and did not finish.

#include "mainwindow/quistor/start_queue.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "mainwindow/quistor/debug_box.h"
#include "mainwindow/quistor/device_calls.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/quistor_page.h"
#include "mainwindow/quistor/timing_results.h"
#include "mainwindow/quistor/timing_start_list.h"
#include "models/queue_models.h"
#include "timing/heat.h"
#include "timing/intake.h"
#include "timing/next_runner.h"
#include "timing/quistor.h"
#include "timing/times_store.h"
#include "ui/button_delegate.h"
#include "ui/cached_text_delegate.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QMenu>
#include <QTableView>
#include <QSet>
#include <QTimer>

#include <utility>

namespace {

// Polls the timing device for its start queue and its runners on course, shows both in two tables
// and sends the queue commands back to it. One answer runs through
// quistor_timing_queue_pending_and_status_display, which hands it first to the queue part and then
// to the course part, and both pass their bibs on to the start list for colouring. Adding,
// renaming, removing and DNF do not edit the tables: a successful device call asks for a fresh
// poll, and its answer brings the change. Jobs for the times store carry a copy of the heat,
// because m_heat is a reference and may show another heat by the time they run.
constexpr int animation_interval_ms = 1000;
constexpr int results_interval_ms = 4010;
// Adding and renaming both cut the name to this length before it goes to the device. The two
// prompts state the same limit in their texts, so a change here needs a change there.
constexpr int max_short_name = 5;
// Compared as text with the index of a lone entry: times holding a single entry with index 65535
// count as an empty course. Among two or more entries the value gets no special treatment.
const QString no_runner_on_course = QStringLiteral("65535");

// The short names in `column` of the view's model, when it is a model of type M.
template <typename M>
QStringList shown_names(const QTableView *view, int column)
{
    // Stays empty when the view shows a model of another type or none, since the cast then gives
    // null. Callers need not ask first what the view shows.
    QStringList names;
    if (const auto *model = qobject_cast<const M *>(view->model()))
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, column).data().toString();
    return names;
}

} // namespace

// The heat, the start list view, the device and the other helpers are kept as references and must
// outlive this object, while the services and the widget set are copies. The two timers are later
// looked up in m_timers by the names given here, so those names must match the ones in
// quistor_timing_queue_status_display and quistor_timing_results_update_timer.
StartQueue::StartQueue(QObject *parent, const WindowServices &services, const StartQueueWidgets &widgets,
                       const QTableView &startlist_view, const Heat &heat, DeviceCalls &device, DebugBox &debug,
                       Intake &intake, TimingResults &results, TimingStartList &startlist,
                       QHash<QString, QTimer *> &timers)
    : QObject(parent),
      m_services(services),
      m_widgets(widgets),
      m_startlist_view(startlist_view),
      m_heat(heat),
      m_device(device),
      m_debug(debug),
      m_intake(intake),
      m_results(results),
      m_startlist(startlist),
      m_timers(timers),
      m_remove_button(new ButtonDelegate(::tr("Entfernen"), this)),
      m_dnf_button(new ButtonDelegate(::tr("NiZ (Aufgabe/DNF)"), this))
{
    // Both tables change with every poll.
    for (QTableView *view : {m_widgets.tableViewQuistorPending, m_widgets.tableViewQuistorActive})
        view->setItemDelegate(new CachedTextDelegate(view));
    // In the queue table column 0 holds the short name and column 1 the queue index. Column 1 is
    // hidden outside debug mode, but its data can still be read through the sibling index.
    connect(m_remove_button, &ButtonDelegate::clicked, this,
            user_action(m_services.boxes, "quistor_timing_queue_remove_async", [this](const QModelIndex &cell) {
                quistor_timing_queue_remove_async(cell.siblingAtColumn(1).data().toInt(),
                                                  cell.siblingAtColumn(0).data().toString());
            }));
    // The course table is laid out differently from the queue table: the timing index is in column
    // 0, hidden outside debug mode, and the short name in column 2.
    connect(m_dnf_button, &ButtonDelegate::clicked, this,
            user_action(m_services.boxes, "quistor_timing_queue_set_dnf_async", [this](const QModelIndex &cell) {
                quistor_timing_queue_set_dnf_async(cell.siblingAtColumn(0).data().toInt(),
                                                   cell.siblingAtColumn(2).data().toString());
            }));
    QuistorPage::create_timer(this, m_timers, QStringLiteral("quistor_results"),
                              "quistor_timing_fetch_queue_pending_and_status_async", m_services.closing,
                              [this] { quistor_timing_fetch_queue_pending_and_status_async(); });
    QuistorPage::create_timer(this, m_timers, QStringLiteral("quistor_animate_active_times"),
                              "quistor_timing_queue_active_times_update", m_services.closing,
                              [this] { quistor_timing_queue_active_times_update(); });
}

// Compares addresses, so a model the table has meanwhile replaced gives false even when it belongs
// to the same heat.
bool StartQueue::shows_on_course(const QAbstractItemModel *model) const
{
    return model == m_widgets.tableViewQuistorActive->model();
}

// Takes answers and failures alike: a failed poll arrives here as plain text, which toMap turns
// into an empty map. Both display methods then find no "r" entry and show their placeholders.
void StartQueue::quistor_timing_queue_pending_and_status_display(const QVariant &result)
{
    // An answer can still come in while the window closes; it must then touch neither the tables
    // nor the store.
    if (m_services.closing())
        return;
    m_debug.show_webservice_result_debug_info(result, QStringLiteral("GET /timing/?action=get_name_queue_and_running_times"));
    if (const QVariantMap answer = result.toMap(); answer.contains(QStringLiteral("raw"))) {
        // Mostly the login page of a WLAN (a captive portal) in place of the device.
        const QString body = QString::fromUtf8(answer.value(QStringLiteral("raw")).toByteArray()).simplified();
        // simplified() has already removed leading white space, so the first character decides
        // between an HTML page and other text. At most 120 characters of the body go into the
        // line.
        const QString line = (body.startsWith(QLatin1Char('<'))
                                  ? ::tr("Die Abfrage der Läufer auf der Strecke bekam eine HTML-Seite statt einer Antwort "
                                         "der Anlage (Anmeldeseite eines WLANs?): %1")
                                  : ::tr("Die Abfrage der Läufer auf der Strecke bekam keine Antwort im JSON-Format: %1"))
                                 .arg(body.left(120));
        qWarning().noquote() << line;
        m_debug.debug_line(line);
    }
    quistor_timing_queue_pending_display(result);
    quistor_timing_queue_status_display(result);
}

// Shows the waiting runners and notes the next free index. An answer without queue entries brings
// the placeholder and leaves m_next_free_queue_index at its last value.
void StartQueue::quistor_timing_queue_pending_display(const QVariant &result)
{
    QTableView *view = m_widgets.tableViewQuistorPending;
    const QVariantList queue = result.toMap().value(QStringLiteral("r")).toMap().value(QStringLiteral("queue")).toList();
    if (!queue.isEmpty()) {
        int next = 0;
        QStringList names;
        for (const QVariant &entry : queue) {
            const QVariantMap map = entry.toMap();
            // Gives one more than the highest index in use, whatever the order of the entries: for
            // 3, 7 and 5 it goes from 0 to 4, then to 8, and stays at 8. Gaps below the highest
            // index are not filled.
            next = std::max(next, map.value(QStringLiteral("qIdx")).toInt() + 1);
            names << map.value(QStringLiteral("n")).toString();
        }
        m_next_free_queue_index = next;
        // Whoever waits in the queue has turned up after all, so an earlier not-at-start mark of
        // that runner in this heat is taken back.
        m_intake.store_or_alarm([names, heat = m_heat] {
            KovraTimesStore::remove_not_at_start(names, heat.wettkampf_id, heat.lauf_nr);
        });
        // A model of the same heat is refilled in place. A placeholder or the model of another
        // heat is replaced by a new one, and the button is then set for the new model's last
        // column.
        auto *model = qobject_cast<QueuePendingTableModel *>(view->model());
        if (model && m_heat.is_same(model->wettkampf_id, model->lauf)) {
            model->set_queue(queue);
        } else {
            model = new QueuePendingTableModel(queue, m_heat.wettkampf_id, m_heat.lauf_nr, view);
            QuistorPage::replace_model(view, model);
            view->setItemDelegateForColumn(model->columnCount() - 1, m_remove_button);
        }
        // Set again with every answer that has entries, so a switch of the debug mode shows at the
        // next poll without a new model.
        view->setColumnHidden(1, !m_services.config.debug_mode());
        m_startlist.colour_bibs({{QStringLiteral("Ready"), names}});
    } else {
        QuistorPage::show_placeholder(view);
        m_startlist.colour_bibs({{QStringLiteral("Ready"), {}}});
    }
    m_startlist.recolour_not_at_start_if_changed();
}

// Tells three cases apart: no usable answer, an answer with nobody on course, and runners on
// course. The first two look the same in the table, but they differ in what the intake is told.
void StartQueue::quistor_timing_queue_status_display(const QVariant &result)
{
    QTimer *animation = m_timers.value(QStringLiteral("quistor_animate_active_times"));
    // The clock stands still while the rows change. It is started again near the end when runners
    // are shown, so the early return below leaves it stopped.
    if (animation)
        animation->stop();
    QTableView *view = m_widgets.tableViewQuistorActive;
    QVariantList times = result.toMap().value(QStringLiteral("r")).toMap().value(QStringLiteral("times")).toList();
    const bool nobody = times.isEmpty()
                        || (times.size() == 1
                            && times.first().toMap().value(QStringLiteral("index")).toString() == no_runner_on_course);
    // A failed poll brings text and a non-JSON answer lacks "r"; neither says anything about who
    // is on course.
    const bool answered = result.typeId() == QMetaType::QVariantMap && result.toMap().contains(QStringLiteral("r"));
    if (!m_heat.is_chosen() || !answered || nobody) {
        QuistorPage::show_placeholder(view);
        m_startlist.colour_bibs({{QStringLiteral("AdS"), {}}});
        // Without this condition a single lost poll would report the runners known so far as
        // having left the course. An answer that does name nobody, or one that comes while no heat
        // is chosen, hands them over as gone.
        if (answered)
            runners_now_on_course({});
        return;
    }
    QStringList names;
    QSet<QString> indexes;
    for (QVariant &entry : times) {
        QVariantMap map = entry.toMap();
        // A positive value under "decimilliseconds" takes the place of the one under
        // "milliseconds" as it stands, without conversion, so the intake and the table get it
        // under the usual key. With zero or no value the entry keeps its "milliseconds".
        if (map.value(QStringLiteral("decimilliseconds")).toLongLong() > 0)
            map.insert(QStringLiteral("milliseconds"), map.value(QStringLiteral("decimilliseconds")));
        names << map.value(QStringLiteral("name")).toString();
        indexes << map.value(QStringLiteral("index")).toString();
        // toMap gave a copy, so the changed map has to be written back into the list, which both
        // take_starts and the model receive below.
        entry = map;
    }
    runners_now_on_course(indexes);
    // Has to stay ahead of the store_or_alarm call below, whose completion announces the new
    // starts.
    m_intake.take_starts(times);
    auto *model = qobject_cast<QueueStatusTableModel *>(view->model());
    if (model && m_heat.is_same(model->wettkampf_id, model->lauf)) {
        model->set_times(times);
    } else {
        model = new QueueStatusTableModel(times, m_heat.wettkampf_id, m_heat.lauf_nr, view);
        QuistorPage::replace_model(view, model);
        view->setItemDelegateForColumn(model->columnCount() - 1, m_dnf_button);
    }
    view->setColumnHidden(0, !m_services.config.debug_mode());
    // Every start reaches the live timings once its row is stored (the writer stores the starts
    // first) and its colour is there, whatever was sent after an impulse before: such a send
    // cannot hold a start this answer brings.
    const bool new_start = !QSet<QString>(indexes).subtract(m_announced_on_course).isEmpty();
    // Replaced at once and not when the store is done, so a second answer arriving before that
    // does not announce the same start again. With {4, 5} announced and {5, 6} on course, 6 is new
    // and the set becomes {5, 6}; if 4 came back later it would count as new.
    m_announced_on_course = indexes;
    // Being on course also proves that the runner turned up, so the not-at-start mark goes. The
    // signal carries the names of all runners of this answer, not just the new ones.
    m_intake.store_or_alarm(
        [names, heat = m_heat] { KovraTimesStore::remove_not_at_start(names, heat.wettkampf_id, heat.lauf_nr); },
        [this, names, new_start] {
            if (new_start)
                emit runners_on_course_changed(names);
        });
    // From here the shown times run on by themselves once a second until the next answer brings
    // the device's own values.
    if (animation && !m_services.closing())
        m_services.seams.start_timer(*animation, animation_interval_ms);
    m_startlist.colour_bibs({{QStringLiteral("AdS"), names}});
}

// Works out who left by comparing two answers: after {4, 5}, an answer with {5, 6} gives {4}.
// subtract changes the set it is called on, so it works on a copy of m_on_course.
void StartQueue::runners_now_on_course(const QSet<QString> &indexes)
{
    const QSet<QString> left = QSet<QString>(m_on_course).subtract(indexes);
    m_on_course = indexes;
    if (!left.isEmpty())
        m_intake.runners_left_course(QStringList(left.cbegin(), left.cend()));
}

// Moves the shown times on between two polls, without asking the device. While the placeholder is
// shown the cast gives null and nothing happens.
void StartQueue::quistor_timing_queue_active_times_update()
{
    if (auto *model = qobject_cast<QueueStatusTableModel *>(m_widgets.tableViewQuistorActive->model()))
        model->increase_time_column();
}

// Serves both new entries and renames: the caller decides by the index, a free one for a new
// runner or the one already held for a new name. The table changes with the poll that follows a
// successful call.
void StartQueue::queue_add(const QString &short_name, int index)
{
    m_device.start_device_call("timing_post_queue_pending_add",
        [short_name, index](const QuistorWebservices &client) {
            return client.timing_post_queue_pending_add(short_name, index);
        },
        [this](const QVariant &, const QVariantMap &) { quistor_timing_fetch_queue_pending_and_status_async(); });
}

// The check reports a duplicate by throwing, so the normal way runs straight through to queue_add.
// A Yes in the question also falls through to it; No is the preset answer.
void StartQueue::queue_add_checked(const QString &short_name)
{
    try {
        QueuePendingTableModel::check_for_duplicate_runner(short_name, m_heat.wettkampf_id, m_heat.lauf_nr,
                                                           m_widgets.tableViewQuistorPending);
    } catch (const KovraDuplicateRunnerException &duplicate) {
        if (m_services.boxes.msg_box(QMessageBox::Question, ::tr("Läufer bereits am Start"), duplicate.message,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    // The index is one past the highest of the latest answer that had a queue, or 0 when there has
    // been none yet.
    queue_add(short_name.left(max_short_name), m_next_free_queue_index);
}

// Collects the names shown in the queue, on course and in the results, and lets NextRunner choose
// from the start list with those and the runners marked "NaS" in view. The choice thus rests on
// what the tables show at this moment, not on a new question to the device.
void StartQueue::quistor_timing_queue_add_next()
{
    const StartQueueWidgets &f = m_widgets;
    ShownShortNames shown{shown_names<QueuePendingTableModel>(f.tableViewQuistorPending, 0),
                          shown_names<QueueStatusTableModel>(f.tableViewQuistorActive, 2), m_results.shown_bibs()};
    const QList<int> marked = m_startlist.coloured_ids(QStringLiteral("NaS"));
    const std::optional<QString> bib =
        NextRunner::next_bib(shown, m_startlist.runners(), QSet<int>(marked.cbegin(), marked.cend()));
    if (!bib) {
        m_services.boxes.msg_box(QMessageBox::Warning, ::tr("Keine Läufer verfügbar"),
                                 ::tr("Der nächste Läufer konnte nicht automatisch bestimmt werden oder es sind keine "
                                      "(weiteren) Läufer in der Startliste vorhanden!"),
                                 QMessageBox::Ok);
        return;
    }
    // Even an automatically chosen bib passes the duplicate check, like one that was picked or
    // typed.
    queue_add_checked(*bib);
}

// Warns by itself when there is no bib, so its two callers simply return on an empty text and add
// no message of their own.
QString StartQueue::selected_startlist_bib() const
{
    const QString bib = m_startlist.selected_bib();
    if (bib.isEmpty())
        m_services.boxes.msg_box(QMessageBox::Warning, ::tr("Kein Läufer verfügbar"),
                                 ::tr("Es wurde keine Zeile markiert oder die markierte Zeile hat keine Startnummer!"),
                                 QMessageBox::Ok);
    return bib;
}

void StartQueue::quistor_timing_queue_add_selected()
{
    const QString bib = selected_startlist_bib();
    if (bib.isEmpty())
        return;
    queue_add_checked(bib);
}

void StartQueue::quistor_timing_queue_add_manual()
{
    // The prompt merely names the limit of five characters; queue_add_checked enforces it, so
    // "123456" goes to the device as "12345".
    const QString name = m_services.seams.prompts->text_input(&m_services.window,
                                                              ::tr("Läufer zur Warteschlange am Start hinzufügen"),
                                                              ::tr("Kurzname/Startnummer (max. 5 Zeichen):"), QString());
    if (name.isEmpty())
        return;
    queue_add_checked(name);
}

// Renames by sending another name for an index already in the queue. It needs a queue model in the
// table and a valid cell, and does nothing while the placeholder is shown.
void StartQueue::quistor_timing_queue_change_name(const QModelIndex &index)
{
    const auto *model = qobject_cast<const QueuePendingTableModel *>(m_widgets.tableViewQuistorPending->model());
    if (!model || !index.isValid())
        return;
    // Read before the prompt opens, so the new name goes to the entry that was chosen even if an
    // answer changes the rows while the user types.
    const int queue_index = model->index(index.row(), 1).data().toInt();
    const QString name = m_services.seams.prompts->text_input(
        &m_services.window, ::tr("Bezeichnung/Startnummer des wartenden Läufers ändern"),
        ::tr("Kurzname (max. 5 Zeichen)/Startnummer für Index {0}:").replace(QLatin1String("{0}"), QString::number(queue_index)),
        QString());
    if (name.isEmpty())
        return;
    // Goes past the duplicate check and m_next_free_queue_index, because the entry keeps its own
    // place in the queue.
    queue_add(name.left(max_short_name), queue_index);
}

// The device is told the index alone; the short name just helps the user recognise the runner in
// the question. Any answer but OK leaves the queue as it is.
void StartQueue::quistor_timing_queue_remove_async(int queue_index, const QString &short_name)
{
    if (m_services.boxes.msg_box(QMessageBox::Warning, ::tr("Warteliste"),
                                 ::tr("Soll der Läufer mit dem Index {0}, Startnummer {1} aus der Warteliste entfernt werden?")
                                     .replace(QLatin1String("{0}"), QString::number(queue_index))
                                     .replace(QLatin1String("{1}"), short_name))
        != QMessageBox::Ok)
        return;
    m_device.start_device_call("timing_post_queue_pending_remove",
        [queue_index](const QuistorWebservices &client) { return client.timing_post_queue_pending_remove(queue_index); },
        [this](const QVariant &, const QVariantMap &) { quistor_timing_fetch_queue_pending_and_status_async(); });
}

// Works by the timing index, so a runner on course without a bib can be marked too; the question
// then says "ohne Startnummer". After the confirmation the store and the device each get their own
// order.
void StartQueue::quistor_timing_queue_set_dnf_async(int timing_index, const QString &short_name)
{
    const QString runner = short_name.isEmpty() ? ::tr("ohne Startnummer")
                                                : ::tr("Startnummer {name}").replace(QLatin1String("{name}"), short_name);
    if (m_services.boxes.msg_box(QMessageBox::Warning, ::tr("Nicht im Ziel (Aufgabe/DNF)"),
                                 ::tr("Soll der Läufer mit dem Index {0}, {1} als \"Nicht im Ziel/DNF\" markiert "
                                      "werden?\nAchtung! Die Zeit wird annulliert!")
                                     .replace(QLatin1String("{0}"), QString::number(timing_index))
                                     .replace(QLatin1String("{1}"), runner))
        != QMessageBox::Ok)
        return;
    // Handed to the writer first, so the time is void even when the device cannot be told. Once
    // it is stored the table shows the void time; "Nächsten" goes on from its newest row.
    m_services.change_times(TimesChange::of(
        QStringLiteral("Nicht im Ziel Index %1").arg(timing_index),
        [timing_index, short_name, heat = m_heat] {
            // Uses the copied heat: the times must be voided in the heat that was shown when the
            // user confirmed.
            KovraTimesStore::mark_did_not_finish(timing_index, short_name, heat.wettkampf_id, heat.lauf_nr);
        },
        [this, timing_index] { m_results.quistor_timing_results_display({QString::number(timing_index)}); },
        [this](const QString &reason) { m_services.boxes.show_error_message(reason); }));
    // Sent without waiting for the store's result, so a store error reported in a box does not
    // keep the device from being told.
    m_device.start_device_call("timing_post_dnf",
        [timing_index](const QuistorWebservices &client) { return client.timing_post_dnf(timing_index); },
        [this](const QVariant &, const QVariantMap &) { quistor_timing_fetch_queue_pending_and_status_async(); });
}

void StartQueue::quistor_timing_startlist_context_menu(const QPoint &position)
{
    const QTableView *view = &m_startlist_view;
    // A view without a model has no selection model, and asking that for a selection would follow
    // a null pointer.
    if (!view->selectionModel())
        return;
    QMenu menu(&m_services.window);
    QFont font = menu.font();
    font.setPointSize(11);
    menu.setFont(font);
    // Both actions work on the selected row, so without a selection the menu still opens but they
    // are greyed out.
    const bool selected = view->selectionModel()->hasSelection();
    QAction *queue = menu.addAction(::tr("Steht am Start"));
    QAction *absent = menu.addAction(::tr("Nicht am Start"));
    queue->setEnabled(selected);
    absent->setEnabled(selected);
    // The actions belong to the menu on the stack, so these connections end with it and do not
    // pile up from one opening to the next.
    connect(queue, &QAction::triggered, this, user_action(m_services.boxes, "quistor_timing_queue_add_selected",
                                                           [this] { quistor_timing_queue_add_selected(); }));
    connect(absent, &QAction::triggered, this, user_action(m_services.boxes, "quistor_timing_not_at_start",
                                                            [this] { quistor_timing_not_at_start(); }));
    // The position counts from the corner of the viewport, not of the whole view with its headers,
    // so the viewport has to do the conversion.
    m_services.seams.run_menu(menu, view->viewport()->mapToGlobal(position));
}

// Changes the times store alone; the device gets no call. The start list is recoloured once the
// mark is stored, and a failure shows its reason in a box.
void StartQueue::quistor_timing_not_at_start()
{
    const QString bib = selected_startlist_bib();
    if (bib.isEmpty())
        return;
    m_services.change_times(TimesChange::of(
        QStringLiteral("Nicht am Start %1").arg(bib),
        [bib, heat = m_heat] { KovraTimesStore::mark_not_at_start(bib, heat.wettkampf_id, heat.lauf_nr); },
        [this] { m_startlist.recolour_not_at_start(); },
        [this](const QString &reason) { m_services.boxes.show_error_message(reason); }));
}

// exchange sets m_polling and returns its old value, so the first caller sees false and goes on,
// while a later one sees true and leaves just a note in m_poll_again. Three requests during one
// poll therefore lead to a single further poll.
void StartQueue::quistor_timing_fetch_queue_pending_and_status_async()
{
    if (m_services.closing() || !m_heat.is_chosen())
        return;
    // One poll at a time, and one more after its answer for all asked for meanwhile: a flood of
    // impulses brings no flood of polls.
    if (std::exchange(m_polling, true)) {
        m_poll_again = true;
        return;
    }
    const auto display = [this](const QVariant &answer) {
        // Cleared before the display runs and for failures as well as answers; if it stayed set,
        // later requests would just be noted and polling would stand still. The noted request is
        // taken up after the display, so the tables show this answer first.
        m_polling = false;
        quistor_timing_queue_pending_and_status_display(answer);
        if (std::exchange(m_poll_again, false))
            quistor_timing_fetch_queue_pending_and_status_async();
    };
    m_device.start_device_call("timing_get_queue_pending_and_status",
        [](const QuistorWebservices &client) { return client.timing_get_queue_pending_and_status(); },
        [display](const QVariant &result, const QVariantMap &) { display(result); },
        [display](const QString &text) { display(text); });
}

// Can be called whenever the tab opens: a running timer is left alone. The first poll goes out at
// once, as the timer's own first one comes a good four seconds later. Without a chosen heat the
// polls return early, but the timer runs on and picks up a heat chosen later.
void StartQueue::quistor_timing_results_update_timer()
{
    QTimer *timer = m_timers.value(QStringLiteral("quistor_results"));
    if (!timer || timer->isActive() || m_services.closing())
        return;
    quistor_timing_fetch_queue_pending_and_status_async();
    m_services.seams.start_timer(*timer, results_interval_ms);
}
