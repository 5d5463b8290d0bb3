/*
 * Turns the device's start queue and the list of runners on course into table rows, one column per
 * key, and fills in each bib's name, age group and club from the race's starters. Each later poll
 * builds fresh rows, copies over details already on display where it can, and passes them to the
 * base class to be matched against the shown ones. Running times stay out of the rows, in
 * m_running, which has to be rebuilt after the rows because it follows their order. A separate
 * check refuses a bib that is already queued or has already started in the heat.
 */
#include "models/queue_models.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "ui/palettes.h"

#include <QTableView>

#include <utility>

namespace {

// The rows with the details of the race's starters filled in by the bib under `name_key`.
QList<OrderedRecord> with_starter_details(QList<OrderedRecord> rows, int wettkampf_id, int lauf,
                                          const QString &name_key)
{
    // Without a race there are no starters to look up, so the detail cells keep their blank text.
    if (wettkampf_id == 0)
        return rows;
    // A temporary model over the same rows serves just for the lookup; the result is keyed by the
    // text under `name_key`.
    const QHash<QString, QVariantMap> info =
        CustomTableModel(rows, wettkampf_id, lauf).get_info_for_short_names(name_key);
    for (OrderedRecord &row : rows) {
        const QVariantMap starter = info.value(row.value(name_key).toString());
        // Only keys the row already has are filled, so no column is added: a status row gets its
        // full_name but no team or verein. A bib without a starter yields an empty map and thus
        // empty texts.
        for (const QString &key : {QStringLiteral("team"), QStringLiteral("full_name"), QStringLiteral("verein")})
            if (row.contains(key))
                row.insert(key, starter.value(key, QString()).toString());
    }
    return rows;
}

// The same, with the details of the rows shown already taken over: only a new short name is
// looked up (the polls bring the same runners every few seconds).
QList<OrderedRecord> with_known_details(QList<OrderedRecord> rows, const QList<OrderedRecord> &shown, int wettkampf_id,
                                        int lauf, const QString &name_key)
{
    // Indexed by bib, not by queue or timing index, because a runner keeps the same details when
    // the index changes.
    QHash<QString, OrderedRecord> known;
    for (const OrderedRecord &row : shown)
        known.insert(row.value(name_key).toString(), row);
    // One unknown bib sends the whole list to the lookup: with 12 and 15 shown and 12, 15 and 18
    // polled, all three are read again. As long as no new bib appears, the shown details are
    // reused as they are.
    for (const OrderedRecord &row : std::as_const(rows))
        if (!known.contains(row.value(name_key).toString()))
            return with_starter_details(rows, wettkampf_id, lauf, name_key);
    for (OrderedRecord &row : rows) {
        // The loop above has returned for any bib missing here, so operator[] finds an entry and
        // does not insert a blank one.
        const OrderedRecord &same = known[row.value(name_key).toString()];
        for (const QString &key : {QStringLiteral("team"), QStringLiteral("full_name"), QStringLiteral("verein")})
            if (row.contains(key))
                row.insert(key, same.value(key));
    }
    return rows;
}

QList<OrderedRecord> queue_rows(const QVariantList &queue)
{
    QList<OrderedRecord> rows;
    for (const QVariant &entry : queue) {
        const QVariantMap map = entry.toMap();
        // The order of the keys is the order of the columns and has to agree with column_names in
        // the constructor. The blank texts reserve the cells that the starter details fill later.
        rows.append({{"n", map.value("n").toString()}, {"qIdx", map.value("qIdx").toString()}, {"team", QString()},
                     {"full_name", QString()}, {"verein", QString()}, {"button", QString()}});
    }
    return rows;
}

// The running times stand in a list of their own (they change with every answer): the rows
// change only with the runners.
QList<OrderedRecord> status_rows(const QVariantList &times)
{
    QList<OrderedRecord> rows;
    for (const QVariant &entry : times) {
        const QVariantMap map = entry.toMap();
        // milliseconds stays blank so that a poll with nothing but new times leaves the rows
        // equal. It must remain the second key, since the running time is painted and repainted as
        // column 1.
        rows.append({{"index", map.value("index").toString()}, {"milliseconds", QString()},
                     {"name", map.value("name").toString()}, {"full_name", QString()},
                     {"start", map.value("start").toString()}, {"button", QString()}});
    }
    return rows;
}

// Shared by both models. Rows are numbered from 0, and a section outside the list gives an invalid
// QVariant instead of reading past its end.
QVariant header(const QList<QPair<QString, QString>> &names, int section, Qt::Orientation orientation, int role)
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section;
    return section >= 0 && section < names.size() ? QVariant(names.at(section).second) : QVariant();
}

} // namespace

// The rows are completed before the base class receives them; column_names then has to list the
// same keys in the same order as queue_rows.
QueuePendingTableModel::QueuePendingTableModel(const QVariantList &queue, int wettkampf_id, int lauf, QObject *parent)
    : CustomTableModel(with_starter_details(queue_rows(queue), wettkampf_id, lauf, QStringLiteral("n")), wettkampf_id,
                       lauf, parent)
{
    column_names = {{"n", ::tr("StartNr")},      {"qIdx", ::tr("Q-Index")},   {"team", ::tr("AK")},
                    {"full_name", ::tr("Name")}, {"verein", ::tr("Verein")}, {"button", ::tr("Entfernen")}};
    center_aligned_columns = {"n"};
    left_aligned_columns = {"team", "full_name", "verein"};
    bold_columns = {"n"};
}

bool QueuePendingTableModel::set_queue(const QVariantList &queue)
{
    // rows() still holds the previous poll here, which is where the known details come from. qIdx
    // is the key for matching, as one bib may wait in the queue more than once.
    return update_rows(with_known_details(queue_rows(queue), rows(), wettkampf_id, lauf, QStringLiteral("n")),
                       QStringLiteral("qIdx"));
}

QVariant QueuePendingTableModel::data(const QModelIndex &index, int role) const
{
    // Every valid cell gets the theme's Ready colours; the other roles are left to the base class.
    const ColorTuple &ready = CurrentTheme::theme().Ready;
    if (role == Qt::BackgroundRole)
        return index.isValid() ? QVariant(ready.background()) : QVariant();
    if (role == Qt::ForegroundRole)
        return index.isValid() ? QVariant(ready.text()) : QVariant();
    return CustomTableModel::data(index, role);
}

QVariant QueuePendingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(column_names, section, orientation, role);
}

// Returns silently when the bib may be queued without asking. The queue is searched first, then
// the stored times of the heat. `queue_view` must not be null, though its model may be.
void QueuePendingTableModel::check_for_duplicate_runner(const QString &bib, int wettkampf_id, int lauf,
                                                        const QTableView *queue_view)
{
    const auto duplicate = [&bib](const char *text) {
        // The placeholder is replaced after translation, so the text looked up is the constant one
        // and not one that varies with the bib.
        return KovraDuplicateRunnerException(::tr(text).replace(QLatin1String("{stnr}"), bib));
    };
    // The cast gives null for no model or one of another type; the queue check is then skipped and
    // the database check still runs.
    if (const auto *queue = qobject_cast<const QueuePendingTableModel *>(queue_view->model())) {
        for (const OrderedRecord &row : queue->rows())
            if (row.value(QStringLiteral("n")).toString() == bib)
                throw duplicate("Die Startnummer {stnr} ist bereits in der Warteschlange am Start.\nSoll die "
                                "Startnummer {stnr} wirklich ein weiteres mal der Warteschlange hinzugefügt werden?");
    }
    // Without both a race and a heat there are no stored times to compare with.
    if (wettkampf_id == 0 || lauf == 0)
        return;
    // Ordering by id with a limit of one picks the bib's oldest entry in this heat.
    const QVariant state = KovraDatabase::select_one_field(
        QStringLiteral("SELECT gueltig FROM zeiten WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf_nr "
                       "AND geraete_name = :bib ORDER BY id LIMIT 1"),
        {{QStringLiteral(":wettkampf_id"), wettkampf_id}, {QStringLiteral(":lauf_nr"), lauf}, {QStringLiteral(":bib"), bib}});
    // An invalid or null state and "NaS" count as not started; any other state, such as "OK" or
    // "DQ", raises the question.
    if (state.isValid() && !state.isNull() && state.toString() != QLatin1String("NaS"))
        throw duplicate("Die Startnummer {stnr} ist in diesem Lauf schon einmal gestartet.\nSoll die Startnummer "
                        "{stnr} wirklich ein weiteres mal der Warteschlange hinzugefügt werden?");
}

QueueStatusTableModel::QueueStatusTableModel(const QVariantList &times, int wettkampf_id, int lauf, QObject *parent)
    : CustomTableModel(with_starter_details(status_rows(times), wettkampf_id, lauf, QStringLiteral("name")),
                       wettkampf_id, lauf, parent)
{
    column_names = {{"index", ::tr("T-Index")}, {"milliseconds", ::tr("Laufzeit")},
                    {"name", ::tr("StartNr")},  {"full_name", ::tr("Name")},
                    {"start", ::tr("Start-Zeitstempel [1/10000 s]")}, {"button", ::tr("NiZ (Aufgabe/DNF)")}};
    center_aligned_columns = {"name"};
    bold_columns = {"name"};
    // Has to come after the base class has its rows, because the times are arranged along rows().
    // Until then data() returns nothing for them.
    take_running_times(times);
}

// Rebuilds m_running so that entry i belongs to row i, whatever order the poll had. A row whose
// index is not in `times` gets 0.
bool QueueStatusTableModel::take_running_times(const QVariantList &times)
{
    QHash<QString, qint64> by_index;
    for (const QVariant &entry : times) {
        const QVariantMap map = entry.toMap();
        by_index.insert(map.value(QStringLiteral("index")).toString(),
                        map.value(QStringLiteral("milliseconds")).toLongLong());
    }
    QList<qint64> running;
    running.reserve(rows().size());
    for (const OrderedRecord &row : rows())
        running << by_index.value(row.value(QStringLiteral("index")).toString());
    // exchange stores the new list and hands back the old one, so the comparison is with the
    // values counted on locally, not with the previous poll.
    return std::exchange(m_running, running) != running;
}

bool QueueStatusTableModel::set_times(const QVariantList &times)
{
    // The rows are matched by their timing index; a poll that brings the same runners changes
    // their running times alone, and the view repaints that column.
    const bool changed = update_rows(with_known_details(status_rows(times), rows(), wettkampf_id, lauf,
                                                        QStringLiteral("name")),
                                     QStringLiteral("index"));
    // Runs after update_rows so that the list fits the new rows. A view that asks for data in
    // between still meets the old m_running, which is why data() checks against its size.
    const bool times_changed = take_running_times(times);
    if (times_changed && !m_running.isEmpty())
        emit dataChanged(index(0, 1), index(int(m_running.size()) - 1, 1), {Qt::DisplayRole});
    return changed || times_changed;
}

QVariant QueueStatusTableModel::data(const QModelIndex &index, int role) const
{
    // The limit is m_running and not the row count: a row just inserted may not have its running
    // time yet, and at() must not be reached for it.
    if (!index.isValid() || index.row() >= m_running.size())
        return QVariant();
    const ColorTuple &on_course = CurrentTheme::theme().AdS;
    // The button is the last of the six columns, index 5, and keeps the view's own background.
    const int button_column = int(column_names.size()) - 1;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 1)
            return KovraDatabase::time_from_splitseconds(m_running.at(index.row()), QStringLiteral("decimilli"));
        break;
    case Qt::BackgroundRole:
        return index.column() == button_column ? QVariant() : QVariant(on_course.background());
    case Qt::ForegroundRole:
        return on_course.text();
    default:
        break;
    }
    return CustomTableModel::data(index, role);
}

QVariant QueueStatusTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(column_names, section, orientation, role);
}

// Adds 10000 units of 1/10000 s, so 123400 (12.34 s) becomes 133400 (13.34 s). The next
// set_times() replaces the counted values with the device's.
void QueueStatusTableModel::increase_time_column()
{
    for (qint64 &running : m_running)
        running += 10000;
    // Only the running times change: the view repaints that column alone.
    if (!m_running.isEmpty())
        emit dataChanged(index(0, 1), index(int(m_running.size()) - 1, 1), {Qt::DisplayRole});
}
