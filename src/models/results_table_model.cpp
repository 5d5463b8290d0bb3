/*
 * Shows the times of one heat, newest first, with the states of earlier heats and a total from the
 * second heat on. Records from the times store become compact rows in which numbers are plain
 * integers and repeated texts are ids into a shared list. A re-read, whole or for one timing
 * index, is merged into the rows on display with signals for just the rows that differ, and the
 * bibs affected are collected until take_changed_bibs() fetches them. When a re-read would take
 * the table from empty to filled or back, it returns false and leaves the rows alone, since the
 * number of columns changes too.
 */
#include "models/results_table_model.h"

#include "core/exceptions.h"
#include "core/orderedrecord.h"
#include "database/database.h"
#include "timing/times_store.h"
#include "ui/delegates.h"
#include "ui/palettes.h"

#include <QDebug>
#include <QFont>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
const QString ok = QStringLiteral("OK");

// The ellipsis counts towards the limit: with a limit of 24, a text of 25 characters becomes its
// first 23 plus "…".
QString shortened(const QString &text, int limit)
{
    return text.size() > limit ? text.left(limit - 1) + QStringLiteral("…") : text;
}


// Heat 3 has two earlier runs, heat 1 none. The cap at MAX_LAEUFE bounds the columns and the slots
// of a row's `earlier` alike, so the constructor and row_of() must both use it.
int earlier_runs(int lauf)
{
    return std::min(lauf, Kovra::MAX_LAEUFE) - 1;
}

} // namespace

ResultsTableModel::ResultsTableModel(int wettkampf_id, int lauf, Modus modus, QObject *parent)
    : QAbstractTableModel(parent), wettkampf_id(wettkampf_id), lauf(lauf), m_modus(modus)
{
    // Keeps the three lists parallel: position i in m_columns, m_keys and m_headers is the same
    // column. `run` matters for the Earlier columns, where it tells which heat is shown.
    const auto add = [this](Column column, const QString &key, const QString &header, int run = 0) {
        m_columns.append({column, run});
        m_keys << key;
        m_headers << header;
    };
    add(Column::Index, QStringLiteral("i"), tr("idx"));
    add(Column::Bib, QStringLiteral("n"), tr("StartNr"));
    add(Column::Name, QStringLiteral("full_name"), tr("Name"));
    add(Column::Verein, QStringLiteral("verein"), tr("Verein"));
    add(Column::Team, QStringLiteral("team"), tr("AK"));
    add(Column::Zeit, QStringLiteral("t"), tr("Laufzeit"));
    add(Column::Gueltig, QStringLiteral("gueltig"), tr("Status"));
    // In heat 3 this gives zeit_1_gueltig and zeit_2_gueltig, headed 1.DG and 2.DG, provided
    // MAX_LAEUFE allows that many.
    for (int earlier = 1; earlier <= earlier_runs(lauf); ++earlier)
        add(Column::Earlier, QStringLiteral("zeit_%1_gueltig").arg(earlier), tr("%1.DG").arg(earlier), earlier);
    if (lauf >= 2)
        add(Column::Gesamt, QStringLiteral("gesamt"), tr("Gesamtzeit"));
    // The first filling emits no signals and notes no changed bibs; both start with the merges.
    for (const ReadRow &read : read_rows())
        m_rows.push_back(kept(read));
}

// `unset` stands for null so that a row can hold plain integers; variant() turns it back into an
// invalid QVariant.
qint64 ResultsTableModel::number(const QVariant &value)
{
    return value.isNull() ? unset : value.toLongLong();
}

QVariant ResultsTableModel::variant(qint64 value)
{
    return value == unset ? QVariant() : QVariant(value);
}

// Gives each distinct text one id, so equal ids mean equal texts and same() can compare numbers.
// Null is always 0 and does not enter the hash; a new text gets its position in m_texts. Ids must
// stay stable, as the rows hold on to them.
int ResultsTableModel::text_id(const QVariant &value)
{
    if (value.isNull())
        return 0;
    const QString text = value.toString();
    const auto known = m_text_ids.constFind(text);
    if (known != m_text_ids.cend())
        return *known;
    m_texts << text;
    return *m_text_ids.insert(text, int(m_texts.size() - 1));
}

// Not const in effect: text_id() may add new clubs, age groups or states to the shared list while
// a record is converted.
ResultsTableModel::ReadRow ResultsTableModel::row_of(const OrderedRecord &time)
{
    ReadRow row;
    row.id = time.value(QStringLiteral("id")).toLongLong();
    row.geraete_index = number(time.value(QStringLiteral("geraete_index")));
    row.zeit = number(time.value(QStringLiteral("zeit")));
    row.bib = time.value(QStringLiteral("geraete_name")).toString();
    row.name = time.value(QStringLiteral("name")).toString();
    row.verein = text_id(time.value(QStringLiteral("verein")));
    row.team = text_id(time.value(QStringLiteral("wettkampf_altersklasse")));
    const QVariant state = time.value(QStringLiteral("gueltig"));
    row.gueltig = text_id(state);
    // The current run comes first and the earlier ones follow, so total() judges all heats
    // together. In heat 3 that is zeit, zeit_1 and zeit_2, each paired with its state.
    QList<QPair<QVariant, QVariant>> runs{{time.value(QStringLiteral("zeit")), state}};
    for (int earlier = 1; earlier <= earlier_runs(lauf); ++earlier) {
        const QString key = QStringLiteral("zeit_%1").arg(earlier);
        const QVariant earlier_state = time.value(key + QStringLiteral("_gueltig"));
        row.earlier.at(earlier - 1) = text_id(earlier_state);
        runs.append({time.value(key), earlier_state});
    }
    // Same condition as for the Gesamt column. No total, for instance after a disqualification
    // when times are added, is stored as `unset`.
    if (lauf >= 2)
        row.gesamt = total(runs, m_modus).value_or(unset);
    return row;
}

// Turns a freshly read row into the stored form. `row` is the one being replaced, whose text
// places are passed to m_row_texts along with the new texts; a new row passes an empty Row.
ResultsTableModel::Row ResultsTableModel::kept(const ReadRow &read, const Row &row)
{
    Row keeping;
    static_cast<Numbers &>(keeping) = read;
    keeping.bib = m_row_texts.keep(row.bib, read.bib);
    keeping.name = m_row_texts.keep(row.name, read.name);
    return keeping;
}

ResultsTableModel::Row ResultsTableModel::kept(const ReadRow &read)
{
    return kept(read, Row());
}

// The numbers part already covers club, age group and states through their ids; bib and name are
// stored elsewhere and need comparing as text.
bool ResultsTableModel::same(const Row &row, const ReadRow &read) const
{
    return static_cast<const Numbers &>(row) == static_cast<const Numbers &>(read) && bib_of(row) == read.bib
           && m_row_texts.text(row.name) == read.name;
}

// The order of the store's answer is kept, and merge() depends on it being newest first. Without
// `geraete_index` the whole heat is read.
std::deque<ResultsTableModel::ReadRow> ResultsTableModel::read_rows(const std::optional<QString> &geraete_index)
{
    std::deque<ReadRow> rows;
    for (const OrderedRecord &time : KovraTimesStore::fetch_current_times(wettkampf_id, lauf, geraete_index))
        rows.push_back(row_of(time));
    return rows;
}

// False means the table would change between empty and filled; the rows are then untouched and the
// caller has to deal with it. Two empty lists count as success.
bool ResultsTableModel::neu_lesen()
{
    std::deque<ReadRow> neu = read_rows();
    if (neu.empty() != m_rows.empty())
        return false;
    // A full read covers every row, so any row missing from it is removed.
    merge(std::move(neu), [](const Row &) { return true; });
    return true;
}

// Reads one timing index and merges just that part. An empty table falls back to the full read,
// which reports whether times have appeared.
bool ResultsTableModel::neu_lesen(const QString &geraete_index)
{
    if (m_rows.empty())
        return neu_lesen();
    bool is_number = false;
    const qint64 index = geraete_index.toLongLong(&is_number);
    // A text that is not a number matches no row, so rows are then replaced by id alone.
    const auto of_index = [&](const Row &row) { return is_number && row.geraete_index == index; };
    std::deque<ReadRow> neu = read_rows(geraete_index);
    // Nothing was read and every row belongs to this index: merging would empty the table, so the
    // caller is told instead.
    if (neu.empty() && std::all_of(m_rows.cbegin(), m_rows.cend(), of_index))
        return false;
    // An id has a row per earlier run of its bib; a time that moved to another timing index (a
    // swap) is replaced by its id. The walk passes every row of a long table: the ids' range
    // spares most of them the look-up.
    QSet<qint64> ids;
    // With nothing read, the limits stay crossed (lowest above highest), so no row passes the
    // range test and only the timing index decides.
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = std::numeric_limits<qint64>::min();
    for (const ReadRow &row : neu) {
        ids.insert(row.id);
        lowest = std::min(lowest, row.id);
        highest = std::max(highest, row.id);
    }
    merge(std::move(neu), [&](const Row &row) {
        return of_index(row) || (row.id >= lowest && row.id <= highest && ids.contains(row.id));
    });
    return true;
}

// nullopt means the bib has no row at all; a row without a state still gives a value, the text
// stored under its id.
std::optional<QString> ResultsTableModel::newest_state(const QString &bib) const
{
    // Newest first: a finish's bib is found among the few rows on top.
    const auto newest =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const Row &row) { return bib_of(row) == bib; });
    return newest == m_rows.cend() ? std::nullopt : std::optional<QString>(m_texts.at(newest->gueltig));
}

// Walks from the newest row down and keeps the first hit per bib, giving the same state as
// newest_state() in a single pass instead of one search for each bib.
QList<std::pair<QString, std::optional<QString>>> ResultsTableModel::newest_states() const
{
    QList<std::pair<QString, std::optional<QString>>> states;
    QSet<QString> seen;
    seen.reserve(qsizetype(m_rows.size()));
    for (const Row &row : m_rows) {
        const QString bib = bib_of(row).toString();
        if (!seen.contains(bib)) {
            seen.insert(bib);
            states.append({bib, m_texts.at(row.gueltig)});
        }
    }
    return states;
}

// Hands the collected bibs over and empties the list, so each change is reported once. A bib noted
// by several merges appears a single time.
QStringList ResultsTableModel::take_changed_bibs()
{
    QStringList bibs = std::exchange(m_changed_bibs, {});
    bibs.removeDuplicates();
    return bibs;
}

void ResultsTableModel::note_changed(QStringView bib)
{
    m_changed_bibs.append(bib.toString());
}

// Example: rows 9, 7, 5 and a read of 8, 7 that covers just 7. Row 9 is passed, 8 is inserted
// before 7, 7 is compared with its new version, and 5 stays because it is not covered. Both lists
// must be in descending id order, otherwise the walk would insert or remove the wrong rows.
template <typename Covered>
void ResultsTableModel::merge(std::deque<ReadRow> neu, const Covered &covered)
{
    // Both lists are newest first by the times rows' ids.
    auto next = neu.begin();
    // The position is kept as a number because inserting into or erasing from a deque invalidates
    // its iterators; `stays` and `old` are fetched anew in each round.
    for (qsizetype at = 0;;) {
        // The rows before the next new one that the read does not cover stay as they are: a
        // time of a long table passes most of them.
        auto stays = m_rows.begin() + at;
        while (stays != m_rows.end() && (next == neu.end() || stays->id > next->id) && !covered(*stays))
            ++stays;
        at = stays - m_rows.begin();
        const bool old_left = at < qsizetype(m_rows.size());
        if (!old_left && next == neu.end())
            return;
        Row *old = old_left ? &m_rows[size_t(at)] : nullptr;
        if (old && next != neu.end() && old->id == next->id) {
            if (!same(*old, *next)) {
                // Noted before the row is overwritten, while the old bib can still be read. Old
                // and new are both noted, since a time may have passed from one runner to another.
                note_changed(bib_of(*old));
                note_changed(next->bib);
                *old = kept(*next, *old);
                emit_row_changed(at);
            }
            ++at;
            ++next;
        } else if (next != neu.end() && (!old || old->id < next->id)) {
            note_changed(next->bib);
            // The model must change between the begin and end calls, or attached views and proxies
            // lose track of their rows.
            beginInsertRows({}, int(at), int(at));
            m_rows.insert(m_rows.begin() + at, kept(*next));
            endInsertRows();
            ++at;
            ++next;
        } else if (m_rows.size() == 1 && next != neu.end()) {
            // The last row makes room for the next one in its place: the columns stay.
            note_changed(bib_of(*old));
            note_changed(next->bib);
            *old = kept(*next, *old);
            emit_row_changed(at);
            ++at;
            ++next;
        } else {
            // What is left here is a covered row that the read no longer contains. `at` does not
            // move on, as the following row slides into this place.
            note_changed(bib_of(*old));
            beginRemoveRows({}, int(at), int(at));
            m_rows.erase(m_rows.begin() + at);
            endRemoveRows();
        }
    }
}

void ResultsTableModel::emit_row_changed(qsizetype row)
{
    // Needs at least one row, because columnCount() is 0 for an empty table and the right-hand
    // index would be invalid.
    emit dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
}

int ResultsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// An empty table has no columns either, so going from no rows to some changes the columns as well;
// neu_lesen() refuses that step for this reason.
int ResultsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_rows.empty() ? 0 : int(m_columns.size());
}

// Callers find columns by key because positions depend on the heat: gesamt moves right with every
// earlier run. An unknown key throws instead of returning -1.
int ResultsTableModel::get_column_number(const QString &key) const
{
    const qsizetype column = m_keys.indexOf(key);
    if (column < 0)
        throw KovraLogicException(QStringLiteral("Unbekannte Spalte: %1").arg(key));
    return int(column);
}

// Like the other row getters, accepts any row number and answers one out of range with an empty
// value, so a selection of -1 needs no check beforehand.
QVariant ResultsTableModel::timing_index(int row) const
{
    return row >= 0 && row < rowCount() ? variant(m_rows[size_t(row)].geraete_index) : QVariant();
}

QVariant ResultsTableModel::zeiten_id(int row) const
{
    return row >= 0 && row < rowCount() ? QVariant(m_rows[size_t(row)].id) : QVariant();
}

QString ResultsTableModel::bib(int row) const
{
    return row >= 0 && row < rowCount() ? bib_of(m_rows[size_t(row)]).toString() : QString();
}

QString ResultsTableModel::full_name(int row) const
{
    return row >= 0 && row < rowCount() ? m_row_texts.text(m_rows[size_t(row)].name).toString() : QString();
}

// The state as stored, such as "OK"; the status column shows the shortened form from state_text().
QString ResultsTableModel::state(int row) const
{
    return row >= 0 && row < rowCount() ? m_texts.at(m_rows[size_t(row)].gueltig) : QString();
}

QVariant ResultsTableModel::run_time(int row) const
{
    return row >= 0 && row < rowCount() ? variant(m_rows[size_t(row)].zeit) : QVariant();
}

// "OK" becomes a tick, "DQ" and "NiZ" stay readable, and everything else, including "NaS" and
// null, leaves the cell blank.
QString ResultsTableModel::state_text(const QVariant &state)
{
    const QString text = state.toString();
    if (text == QLatin1String("DQ") || text == QLatin1String("NiZ"))
        return text;
    return text == ok ? QStringLiteral("✓") : QString();
}

// With 600000 OK and 580000 OK, Addition and Penalty give 1180000 and Best gives 580000. If the
// second run is DQ, the first two have no total while Best still gives 600000.
std::optional<qint64> ResultsTableModel::total(const QList<QPair<QVariant, QVariant>> &times_and_states, Modus modus)
{
    const auto is_ok = [](const QPair<QVariant, QVariant> &run) { return run.second.toString() == ok; };
    switch (modus) {
    case Modus::Addition:
    case Modus::Penalty: {
        if (!std::all_of(times_and_states.cbegin(), times_and_states.cend(), is_ok))
            return std::nullopt;
        qint64 sum = 0;
        for (const auto &run : times_and_states)
            sum += run.first.toLongLong();
        return sum;
    }
    case Modus::Best: {
        std::optional<qint64> best;
        // Runs that are not OK or have no time are passed over; nullopt remains if none counts.
        for (const auto &run : times_and_states)
            if (is_ok(run) && !run.first.isNull())
                best = std::min(best.value_or(run.first.toLongLong()), run.first.toLongLong());
        return best;
    }
    }
    return std::nullopt;
}

QVariant ResultsTableModel::cell(const Row &row, int column) const
{
    const QString centi = QStringLiteral("centi");
    switch (m_columns.at(column).first) {
    case Column::Index:
        return variant(row.geraete_index);
    case Column::Bib:
        return bib_of(row).toString();
    case Column::Name:
        return shortened(m_row_texts.text(row.name).toString(), 24);
    case Column::Verein:
        return shortened(m_texts.at(row.verein), 20);
    case Column::Team:
        return m_texts.at(row.team);
    case Column::Zeit:
        return KovraDatabase::time_from_splitseconds(variant(row.zeit), centi);
    case Column::Gueltig:
        return state_text(m_texts.at(row.gueltig));
    case Column::Earlier:
        // Heats are numbered from 1 but stored from 0, so the 2.DG column reads slot 1.
        return state_text(m_texts.at(row.earlier.at(size_t(m_columns.at(column).second - 1))));
    case Column::Gesamt:
        return KovraDatabase::time_from_splitseconds(variant(row.gesamt), centi);
    }
    return QVariant();
}

QVariant ResultsTableModel::data(const QModelIndex &index, int role) const
{
    // Checks the column as well, since at() on m_columns must not be reached with an index from
    // outside the table.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const Row &row = m_rows[size_t(index.row())];
    const Column column = m_columns.at(index.column()).first;
    const QString &state = m_texts.at(row.gueltig);
    const KovraThemeAbstract &theme = CurrentTheme::theme();
    switch (role) {
    case Qt::DisplayRole:
        return cell(row, index.column());
    case Qt::TextAlignmentRole:
        if (column == Column::Index || column == Column::Name || column == Column::Verein)
            return QVariant::fromValue(left);
        if (column == Column::Zeit || column == Column::Gesamt)
            return QVariant::fromValue(right);
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::FontRole:
        if (column == Column::Bib || column == Column::Zeit || column == Column::Gueltig) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    case Qt::BackgroundRole:
        // Any state other than DQ and NiZ, also a missing one, gets the OK background.
        return state == QLatin1String("DQ")    ? theme.DQ.background()
               : state == QLatin1String("NiZ") ? theme.NiZ.background()
                                               : theme.OK.background();
    case Qt::ForegroundRole:
        return state == QLatin1String("DQ") ? theme.DQ.text() : theme.OK.text();
    case RunnerStateHighlightedRowDelegate::RunnerStatesRole:
        // A selected row is highlighted by its state, wherever the status column stands.
        return state == ok || state == QLatin1String("DQ") || state == QLatin1String("NiZ") ? QStringList{state}
                                                                                             : QStringList();
    default:
        return QVariant();
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section;
    // An unknown section is logged and left blank instead of throwing, as headers are requested
    // while the view is painting.
    if (section < 0 || section >= m_headers.size()) {
        qCritical().noquote() << "missing column header definition for" << section;
        return QVariant();
    }
    return m_headers.at(section);
}
