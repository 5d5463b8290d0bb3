#include "models/results_table_model.h"

#include "core/constants.h"
#include "database/database.h"
#include "timing/times_store.h"
#include "ui/palettes.h"

#include <QDebug>
#include <QFont>
#include <QSet>

#include <algorithm>

namespace {

const QString ok = QStringLiteral("OK");
const QString id_key = QStringLiteral("id");

QString shortened(const QVariant &value, int limit)
{
    const QString text = value.toString();
    return text.size() > limit ? text.left(limit - 1) + QStringLiteral("…") : text;
}

QStringList row_keys(int lauf)
{
    QStringList keys{"i", "n", "full_name", "verein", "team", "t", "gueltig"};
    for (int earlier = 1; earlier < std::min(lauf, Kovra::MAX_LAEUFE); ++earlier)
        keys << QStringLiteral("zeit_%1_gueltig").arg(earlier);
    if (lauf >= 2)
        keys << QStringLiteral("gesamt");
    // Not shown: the times row's id places a row read again among the others.
    keys << id_key;
    return keys;
}

// One key list shared by every row of a model, also by the rows read again after each finish: a
// heat has thousands of them, and a list of their own would stay with each row for the day.
QStringList shared_keys(const QList<OrderedRecord> &rows, int lauf)
{
    return rows.isEmpty() ? row_keys(lauf) : rows.first().keys();
}

// Clubs, age groups and states repeat from row to row: the rows share one copy of each text.
QVariant shared_text(QSet<QString> &texts, const QVariant &value)
{
    if (value.isNull())
        return value;
    const QString text = value.toString();
    const auto known = texts.constFind(text);
    return known != texts.cend() ? *known : *texts.insert(text);
}

QList<OrderedRecord> results_rows(const QStringList &keys, QSet<QString> &texts, int wettkampf_id, int lauf,
                                  ResultsTableModel::Modus modus,
                                  const std::optional<QString> &geraete_index = std::nullopt)
{
    const int earlier_runs = std::min(lauf, Kovra::MAX_LAEUFE) - 1;
    QList<OrderedRecord> rows;
    for (const OrderedRecord &time : KovraTimesStore::fetch_current_times(wettkampf_id, lauf, geraete_index)) {
        const QVariant state = shared_text(texts, time.value("gueltig"));
        // Each row stays for the day: its list holds no spare room.
        QVariantList values;
        values.reserve(keys.size());
        values << time.value("geraete_index") << time.value("geraete_name") << time.value("name")
               << shared_text(texts, time.value("verein")) << shared_text(texts, time.value("wettkampf_altersklasse"))
               << time.value("zeit") << state;
        QList<QPair<QVariant, QVariant>> runs{{time.value("zeit"), state}};
        for (int earlier = 1; earlier <= earlier_runs; ++earlier) {
            const QString key = QStringLiteral("zeit_%1").arg(earlier);
            const QVariant earlier_state = shared_text(texts, time.value(key + QStringLiteral("_gueltig")));
            values << earlier_state;
            runs.append({time.value(key), earlier_state});
        }
        if (lauf >= 2) {
            const auto sum = ResultsTableModel::total(runs, modus);
            values << (sum ? QVariant(*sum) : QVariant());
        }
        values << time.value(QStringLiteral("id"));
        rows.append(OrderedRecord(keys, std::move(values)));
    }
    return rows;
}

} // namespace

ResultsTableModel::ResultsTableModel(int wettkampf_id, int lauf, Modus modus, QObject *parent)
    : CustomTableModel({}, wettkampf_id, lauf, parent), m_modus(modus)
{
    zeilen_ersetzen(results_rows(row_keys(lauf), m_texts, wettkampf_id, lauf, modus));
    column_names = {{"i", tr("idx")},         {"n", tr("StartNr")},   {"full_name", tr("Name")},
                    {"verein", tr("Verein")}, {"team", tr("AK")},     {"t", tr("Laufzeit")},
                    {"gueltig", tr("Status")}};
    for (int earlier = 1; earlier < std::min(lauf, Kovra::MAX_LAEUFE); ++earlier)
        column_names.append({QStringLiteral("zeit_%1_gueltig").arg(earlier), tr("%1.DG").arg(earlier)});
    if (lauf >= 2)
        column_names.append({QStringLiteral("gesamt"), tr("Gesamtzeit")});
    time_columns = {"t", "gesamt"};
    left_aligned_columns = {"i", "full_name", "verein"};
    center_aligned_columns = QStringList{"n", "team", "gueltig"}
                             + Kovra::je_lauf(QStringLiteral("zeit_%1_gueltig"), Kovra::MAX_LAEUFE - 1);
    bold_columns = {"n", "t", "gueltig"};
}

bool ResultsTableModel::neu_lesen()
{
    QList<OrderedRecord> neu = results_rows(shared_keys(rows(), lauf), m_texts, wettkampf_id, lauf, m_modus);
    if (neu.isEmpty() != rows().isEmpty())
        return false;
    zeilen_ersetzen(std::move(neu));
    return true;
}

bool ResultsTableModel::neu_lesen(const QString &geraete_index)
{
    if (rows().isEmpty())
        return neu_lesen();
    const auto of_index = [&geraete_index](const OrderedRecord &row) {
        return row.value(QStringLiteral("i")).toString() == geraete_index;
    };
    const auto id_of = [](const OrderedRecord &row) { return row.value(id_key).toLongLong(); };
    const QList<OrderedRecord> neu = results_rows(shared_keys(rows(), lauf), m_texts, wettkampf_id, lauf, m_modus, geraete_index);
    if (neu.isEmpty() && std::all_of(rows().cbegin(), rows().cend(), of_index))
        return false;
    // The rows stay newest first by the times rows' ids (an id has a row per earlier run of its
    // bib): each id's rows are replaced in place, so every other row keeps its place.
    QSet<qint64> ids;
    for (auto group = neu.cbegin(); group != neu.cend();) {
        const qint64 id = id_of(*group);
        ids.insert(id);
        const auto group_end = std::find_if(group, neu.cend(), [&](const OrderedRecord &row) { return id_of(row) != id; });
        const auto newer = [&](const OrderedRecord &row) { return id_of(row) > id; };
        qsizetype row = std::partition_point(rows().cbegin(), rows().cend(), newer) - rows().cbegin();
        for (; group != group_end; ++group, ++row) {
            if (row < rows().size() && id_of(rows().at(row)) == id) {
                if (rows().at(row) != *group)
                    replace_row(row, *group);
            } else {
                insert_row(row, *group);
            }
        }
        while (row < rows().size() && id_of(rows().at(row)) == id)
            remove_row(row);
    }
    // Rows of the timing index whose time is gone or no longer shown go last, as the model never
    // becomes empty on the way.
    for (qsizetype row = 0; row < rows().size();) {
        if (of_index(rows().at(row)) && !ids.contains(id_of(rows().at(row))))
            remove_row(row);
        else
            ++row;
    }
    return true;
}

int ResultsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || rows().isEmpty() ? 0 : int(column_names.size());
}

QString ResultsTableModel::state_text(const QVariant &state)
{
    const QString text = state.toString();
    if (text == QLatin1String("DQ") || text == QLatin1String("NiZ"))
        return text;
    return text == ok ? QStringLiteral("✓") : QString();
}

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
        for (const auto &run : times_and_states)
            if (is_ok(run) && !run.first.isNull())
                best = std::min(best.value_or(run.first.toLongLong()), run.first.toLongLong());
        return best;
    }
    }
    return std::nullopt;
}

QVariant ResultsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size() || index.column() >= columnCount())
        return QVariant();
    const OrderedRecord &row = rows().at(index.row());
    const QString key = row.keys().at(index.column());
    const QString state = row.value(QStringLiteral("gueltig")).toString();
    const KovraThemeAbstract &theme = CurrentTheme::theme();
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = row.value(key);
        if (time_columns.contains(key))
            return KovraDatabase::time_from_splitseconds(value, QStringLiteral("centi"));
        if (key == QLatin1String("gueltig") || key.endsWith(QLatin1String("_gueltig")))
            return state_text(value);
        if (key == QLatin1String("verein"))
            return shortened(value, 20);
        if (key == QLatin1String("full_name"))
            return shortened(value, 24);
        return value;
    }
    case Qt::BackgroundRole:
        return state == QLatin1String("DQ")    ? theme.DQ.background()
               : state == QLatin1String("NiZ") ? theme.NiZ.background()
                                               : theme.OK.background();
    case Qt::ForegroundRole:
        return state == QLatin1String("DQ") ? theme.DQ.text() : theme.OK.text();
    default:
        return CustomTableModel::data(index, role);
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section;
    if (section < 0 || section >= column_names.size()) {
        qCritical().noquote() << "missing column header definition for" << section;
        return QVariant();
    }
    return column_names.at(section).second;
}
