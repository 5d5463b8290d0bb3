/*
 * Builds table models whose columns, formats and edit rules come from a table catalogue entry.
 * `KovraModelRules` holds what needs no Qt model: formatting, colouring by runner state and the
 * update statement for an edit. `KovraSqlTableModel` adds reading and writing, either directly or
 * through a worker by way of `read_request` and `show_rows_read`. Each read remembers its
 * statement and a data mark, so an equal request on unchanged data is skipped. A counter of own
 * changes discards worker reads that an edit or a newer read has overtaken.
 */
#include "models/q_sql_table_models.h"

#include "core/constants.h"
#include "core/error_text.h"
#include "core/helper.h"
#include "core/logs.h"
#include "database/database.h"
#include "database/table_definitions_views.h"
#include "ui/delegates.h"
#include "ui/palettes.h"

#include <QBrush>
#include <QDate>
#include <QElapsedTimer>
#include <QFont>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <QSignalBlocker>
#include <QScopedValueRollback>
#include <QSqlRecord>
#include <QtDebug>

#include <algorithm>
#include <array>

// States keep the order in which they were first named. `state_brush` takes the first match, so
// this order is also their precedence.
void IdsToColor::note(const QString &state)
{
    if (!m_order.contains(state))
        m_order.append(state);
}

// The ids are kept twice: as a list in the caller's order and as a set for the lookup made for
// each painted cell. Both must be changed together.
void IdsToColor::set(const QString &state, const QList<int> &ids)
{
    note(state);
    m_ids.insert(state, ids);
    m_sets.insert(state, QSet<int>(ids.cbegin(), ids.cend()));
    ++m_version;
}

// Returns only the ids whose membership was touched, so callers repaint no others. Example: with 3
// and 5 held, adding 5 and 7 and removing 3 and 9 returns 3 and 7. An id in both lists is removed
// and appended again, and is returned.
QSet<int> IdsToColor::change(const QString &state, const QList<int> &added, const QList<int> &removed)
{
    // Registers the state even if no id changes, which fixes its place in the order.
    note(state);
    QList<int> &ids = m_ids[state];
    QSet<int> &set = m_sets[state];
    QSet<int> changed;
    for (const int id : removed)
        if (set.remove(id)) {
            ids.removeOne(id);
            changed.insert(id);
        }
    for (const int id : added)
        if (!set.contains(id)) {
            set.insert(id);
            ids.append(id);
            changed.insert(id);
        }
    if (!changed.isEmpty())
        ++m_version;
    return changed;
}

void IdsToColor::set_multiple(const QHash<int, QList<int>> &columns_by_startnummer)
{
    note(Kovra::RunnerState::MULTIPLE);
    m_multiple = columns_by_startnummer;
    ++m_version;
}

namespace {

// Gives -1 for a column the table does not have; the bib column is optional and `state_brush`
// tests for this.
int column_of(const AbstractTableInfo &info, const QString &name)
{
    return info.columns.contains(name) ? info.get_column_number(name) : -1;
}

} // namespace

// The three column numbers are computed from `table_info`, so that member must be declared, and
// thereby initialised, before them.
KovraModelRules::KovraModelRules(std::unique_ptr<AbstractTableInfo> info)
    : table_info(std::move(info)), m_real_columns(int(table_info->real_column_names().size())),
      m_id_column(column_of(*table_info, table_info->id_column)),
      m_bib_column(column_of(*table_info, QStringLiteral("startnummer")))
{
}

// Returns null and logs a warning for a column outside the stored ones, so callers need a
// fallback.
const ColumnInfo *KovraModelRules::catalogue_column(int column) const
{
    if (column < 0 || column >= m_real_columns) {
        qWarning().noquote() << QStringLiteral("unknown column index %1 of table %2 requested")
                                    .arg(column)
                                    .arg(table_info->table_name);
        return nullptr;
    }
    return &table_info->column(column);
}

Qt::ItemFlags KovraModelRules::catalogue_flags(int column) const
{
    const Qt::ItemFlags readable = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ColumnInfo *info = catalogue_column(column);
    // Only a known column that is generated or not mutable loses the edit flag.
    if (info && (info->generated || !info->is_mutable))
        return readable;
    return readable | Qt::ItemIsEditable;
}

QVariant KovraModelRules::trimmed_value(int column, const QVariant &value) const
{
    // Tests the range itself instead of asking `catalogue_column`, which would log a warning. Null
    // is passed through, as turning it into text would store an empty string.
    if (column < 0 || column >= m_real_columns || value.isNull())
        return value;
    const EditorKind kind = table_info->column(column).delegate.kind;
    // Eight characters hold hours, minutes and seconds: "12:34:56.789" becomes "12:34:56". For
    // dates, ten characters hold year, month and day.
    if (kind == EditorKind::TimeInputDelegate)
        return value.toString().left(8);
    if (kind == EditorKind::DateInputDelegate)
        return value.toString().left(10);
    return value;
}

// At most one format applies, tried in the order milliseconds, decimal, date. A value that does
// not fit its format is returned as it came, so odd data stays visible.
QVariant KovraModelRules::formatted(int column, const QVariant &value, const QString &time_scale,
                                    bool format_dates) const
{
    const ColumnInfo *info = catalogue_column(column);
    if (!info)
        return value;
    QVariant shown = value;
    if (info->is_milliseconds) {
        // The conversion throws on values it cannot read; one bad cell must not break the painting
        // of the table.
        try {
            shown = KovraDatabase::time_from_splitseconds(value, time_scale, QStringLiteral("medium"));
        } catch (const KovraError &) {
            shown = value;
        }
    } else if (info->is_decimal && !value.toString().isEmpty()) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok) {
            // Two decimals with the locale's decimal sign and no thousands separator: under a
            // German locale 1234.5 becomes "1234,50".
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            shown = locale.toString(number, 'f', 2);
        }
    } else if (format_dates && info->delegate.kind == EditorKind::DateInputDelegate
               && !info->delegate.custom_display_format.isEmpty()) {
        // Only text in exactly this form is reformatted.
        const QDate date = QDate::fromString(value.toString(), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            shown = QLocale().toString(date, info->delegate.custom_display_format);
    }
    return shown;
}

QVariant KovraModelRules::shortened(int column, const QVariant &shown) const
{
    const QString text = shown.toString();
    // The ellipsis counts towards the limit: with a `maxlength` of 10, a text of 12 characters
    // becomes its first 9 plus the ellipsis. A short enough value keeps its type, as the variant
    // itself is returned.
    if (is_shortened(column, text))
        return text.left(table_info->column(column).maxlength - 1) + QStringLiteral("…");
    return shown;
}

bool KovraModelRules::is_shortened(int column, const QString &text) const
{
    if (!table_info->apply_maxlength || column < 0 || column >= m_real_columns)
        return false;
    const int maxlength = table_info->column(column).maxlength;
    // A text of exactly `maxlength` characters is not cut, and a limit of 0 means none.
    return maxlength > 0 && text.size() > maxlength;
}

QVariant KovraModelRules::alignment(int column) const
{
    const ColumnInfo *info = catalogue_column(column);
    // An unknown column gets an empty name here and ends up left-aligned.
    const QString where = info ? info->display_alignment : QString();
    if (where == QLatin1String("right"))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    if (where == QLatin1String("center"))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
}

QVariant KovraModelRules::font(int column) const
{
    const ColumnInfo *info = catalogue_column(column);
    // An invalid value tells `data` to ask the base model for the font.
    if (!info || !info->display_bold)
        return QVariant();
    QFont bold;
    bold.setBold(true);
    return bold;
}

// Walks the states in their order and returns the brush of the first one that applies to the row
// and has a colour. `cell` reads another column of the same row, which is needed only for the bib.
// An invalid result means no colour.
QVariant KovraModelRules::state_brush(int id, const std::function<QVariant(int column)> &cell, int column,
                                      bool background, bool multiple) const
{
    const KovraThemeAbstract &theme = CurrentTheme::theme();
    for (const QString &state : ids_to_color.states()) {
        // This state belongs to single cells and is looked up by bib and column, not by id. When
        // the text colour is asked for, the search ends here, so states that come later in the
        // order do not colour the text either.
        if (multiple && state == Kovra::RunnerState::MULTIPLE) {
            // Cells of several times keep the view's text colour.
            if (!background)
                return QVariant();
            if (m_bib_column >= 0) {
                const auto it = ids_to_color.multiple().constFind(cell(m_bib_column).toInt());
                // The bib's own cell is left out, so it can still take the colour of a later
                // state.
                if (it != ids_to_color.multiple().constEnd() && column != m_bib_column && it->contains(column))
                    return QBrush(theme.color_pair(state)->background());
            }
            continue;
        }
        if (!ids_to_color.contains(state, id))
            continue;
        // A state without colours in the theme lets the next one decide.
        if (const auto pair = theme.color_pair(state))
            return QBrush(background ? pair->background() : pair->text());
    }
    return QVariant();
}

namespace {

// Marks the refusal of an edit whose row no longer matched.
const QString row_changed_code = QStringLiteral("kovra_row_changed");

// The results view counts in "centi" only when its relations are not resolved; the table "zeiten"
// does so in both cases.
QString time_scale_of(const QString &table, bool relational)
{
    if (table == QLatin1String("zeiten") || (!relational && table == QLatin1String("v_ergebnisliste")))
        return QStringLiteral("centi");
    return QStringLiteral("decimilli");
}

void log_slow(bool relational, const char *what, qint64 ms, const QString &table, const QString &statement)
{
    // A duration equal to the threshold is not yet slow.
    if (ms <= KovraDatabase::slow_query_threshold)
        return;
    qCWarning(lcSlowQueries).noquote() << QStringLiteral("%1 %2 took %3 ms (table: %4)")
                                              .arg(relational ? "QSqlRelationalTableModel" : "QSqlTableModel",
                                                   QLatin1String(what))
                                              .arg(ms)
                                              .arg(table);
    if (!statement.isEmpty())
        qCInfo(lcSlowQueries).noquote() << statement;
}

// Texts in German dictionary order; numbers are not affected by the collation.
QString order_clause(const QString &column, Qt::SortOrder order)
{
    return QStringLiteral("ORDER BY %1 COLLATE deutsch %2").arg(column, order == Qt::DescendingOrder ? "DESC" : "ASC");
}

QString with_filter_and_order(QString sql, const QString &filter, const QString &order)
{
    // The filter comes without its WHERE, while the order already carries ORDER BY.
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter;
    if (!order.isEmpty())
        sql += QLatin1Char(' ') + order;
    return sql;
}

} // namespace

// Turns the changed fields into one UPDATE with bound values. Example: in table t with only `name`
// changed and the key `id`, it gives "UPDATE t SET name = ? WHERE id IS ?" with the new name and
// then the id. Returns nothing when no field is marked.
std::optional<KovraModelRules::Edit> KovraModelRules::edit_of(const QSqlRecord &values, const QSqlRecord &old_values,
                                                              const QStringList &key_columns) const
{
    const QStringList real = table_info->real_column_names();
    QStringList assignments;
    QVariantList bound;
    for (int i = 0; i < values.count() && i < real.size(); ++i) {
        // Qt marks the fields to be written as generated; the others must stay out, or they would
        // overwrite newer values with those this model read earlier.
        if (!values.isGenerated(i))
            continue;
        assignments << real.at(i) + QStringLiteral(" = ?");
        bound << values.value(i);
    }
    if (assignments.isEmpty())
        return std::nullopt;
    QStringList conditions;
    for (const QString &key : key_columns) {
        // IS matches a null with a null, which "=" would not.
        conditions << key + QStringLiteral(" IS ?");
        // Bound after all assigned values, because the question marks of the WHERE part come last.
        bound << old_values.value(real.indexOf(key));
    }
    return Edit{QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(table_info->table_name, assignments.join(QStringLiteral(", ")),
                         conditions.join(QStringLiteral(" AND "))),
                bound};
}

bool KovraModelRules::run_edit(const Edit &edit)
{
    // A view's INSTEAD OF trigger does the writing, which only the total count sees.
    const qint64 before = KovraDatabase::total_changes();
    KovraDatabase::exec_positional(edit.sql, edit.values);
    // False means that the statement ran but changed nothing, as when no row has these key values
    // any more.
    return KovraDatabase::total_changes() != before;
}

// The counterpart of `run_edit` for edits written directly: it reports failures as an error value,
// which the model can pass on as its last error. An edit without changed fields counts as success.
QSqlError KovraModelRules::write_changes(const QSqlRecord &values, const QSqlRecord &old_values,
                                         const QStringList &key_columns) const
{
    const std::optional<Edit> edit = edit_of(values, old_values, key_columns);
    if (!edit)
        return QSqlError();
    QSqlQuery query;
    query.prepare(edit->sql);
    for (const QVariant &value : std::as_const(edit->values))
        query.addBindValue(value);
    const qint64 before = KovraDatabase::total_changes();
    if (!query.exec())
        return query.lastError();
    // The database reports no error when no row matches, so one is made here. Its code lets
    // `refusal_text` recognise the case.
    if (KovraDatabase::total_changes() == before)
        return QSqlError(row_changed_text(), QString(), QSqlError::StatementError, row_changed_code);
    return QSqlError();
}

QString KovraModelRules::row_changed_text()
{
    return ::tr("Die Eingabe konnte nicht gespeichert werden: Die Zeile wurde inzwischen geändert oder gelöscht.")
           + QLatin1Char('\n') + ::tr("Die Tabelle zeigt jetzt, was gespeichert ist.");
}

QString KovraModelRules::refusal_text(const QSqlError &error)
{
    // The text was stored as the driver text when the error was made, and is shown without the
    // general opening sentence.
    if (error.nativeErrorCode() == row_changed_code)
        return error.driverText();
    return ::tr("Die Eingabe konnte nicht gespeichert werden.") + QLatin1Char('\n') + database_error_text(error);
}

// Besides choosing the table, sets up when the row caches are dropped. Both hold facts about rows
// as they stand, so each signal that can move rows clears them.
KovraSqlTableModel::KovraSqlTableModel(std::unique_ptr<AbstractTableInfo> info, QObject *parent, Relations relations)
    : QSqlRelationalTableModel(parent), KovraModelRules(std::move(info)), m_relational(relations == Relations::Resolved)
{
    setTable(table_info->table_name);
    const auto rows_moved = [this] {
        m_row_of_id.clear();
        m_unplaced_by_run.clear();
    };
    connect(this, &QAbstractItemModel::modelReset, this, rows_moved);
    connect(this, &QAbstractItemModel::layoutChanged, this, rows_moved);
    connect(this, &QAbstractItemModel::rowsInserted, this, rows_moved);
    connect(this, &QAbstractItemModel::rowsRemoved, this, rows_moved);
    connect(this, &QAbstractItemModel::rowsMoved, this, rows_moved);
    // Changed values may include start positions, but rows do not move, so the map from id to row
    // is kept. An empty role list means that everything may have changed.
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // Colours change all day long and leave the start positions as they are.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                    m_unplaced_by_run.clear();
            });
    if (!m_relational)
        return;
    // A left join keeps rows whose reference is null or points nowhere.
    setJoinMode(QSqlRelationalTableModel::LeftJoin);
    const QStringList real = table_info->real_column_names();
    for (int i = 0; i < real.size(); ++i) {
        const ColumnInfo &column = table_info->column(i);
        if (column.has_relation())
            setRelation(i, column.relation);
    }
}

QString KovraSqlTableModel::no_rows()
{
    // Used as a filter it becomes "WHERE 0", which is false for each row.
    return QStringLiteral("0");
}

bool KovraSqlTableModel::select()
{
    // Set while `show_rows_read` changes the filter: the base calls `select` by itself then, and
    // that call must not read.
    if (m_ohne_lesen)
        return true;
    QElapsedTimer timer;
    timer.start();
    // `m_reads` tells `show_filtered` whether the base has already read; `m_own_changes` makes a
    // worker read that is still under way too old to be shown.
    ++m_reads;
    ++m_own_changes;
    // Taken before the read: a change made meanwhile by another connection reads again next time.
    const QString mark = KovraDatabase::data_mark();
    const bool ok = QSqlRelationalTableModel::select();
    // Read to the end: a result read in part holds its read open, and while a read is open the
    // write-ahead log cannot be folded back into the database, so it grows with every write.
    while (ok && !table_info->in_teilen_lesen && canFetchMore())
        fetchMore();
    // A failed read leaves no mark, so `aktuell` stays false and the next request tries again.
    m_read_mark = ok ? mark : QString();
    m_read_sql = selectStatement();
    log_slow(m_relational, "select", timer.elapsed(), table_info->table_name, selectStatement());
    return ok;
}

// Reads at most once. Returns true if the rows were current or the read succeeded.
bool KovraSqlTableModel::show_filtered(const QString &filter)
{
    if (aktuell(filter))
        return true;
    const quint64 reads = m_reads;
    // The base reads again by itself when it holds a result.
    QSqlRelationalTableModel::setFilter(filter);
    // A changed counter means that the base has read during `setFilter`, and the mark then tells
    // whether that worked. Otherwise the model held no result yet and is read here.
    return m_reads != reads ? !m_read_mark.isEmpty() : select();
}

// Gives the worker its statement together with the state of the data and of this model at that
// moment. Nothing is returned when the rows are current, so the caller can skip the read. The
// statement contains the sort order as well as the filter.
std::optional<KovraSqlTableModel::ReadRequest> KovraSqlTableModel::read_request(const QString &filter) const
{
    if (aktuell(filter))
        return std::nullopt;
    return ReadRequest{statement(filter), filter, KovraDatabase::data_mark(), m_own_changes};
}

bool KovraSqlTableModel::show_rows_read(const ReadRequest &request, std::shared_ptr<const RowsRead> rows)
{
    // An edit or another read came after the request, so its rows may lack that change. The caller
    // gets false and the table stays as it is.
    if (request.own_changes != m_own_changes)
        return false;
    ++m_reads;
    // One driver serves all results; as a child of the model it lives as long as the queries
    // shown.
    if (!m_rows_driver)
        m_rows_driver = rows_driver(this);
    m_rows_shown = rows;
    beginResetModel();
    {
        // The base keeps the rows of earlier edits and shows them over whatever row stands at
        // their place now; only a read of its own lets them go. It reads no row, inside this
        // reset: the views see one.
        const QSignalBlocker quiet(this);
        // Turns the `select` that both `setFilter` calls trigger into a no-op. The read between
        // them names the base class and therefore still runs, with the filter that matches no row.
        const QScopedValueRollback<bool> ohne_lesen(m_ohne_lesen, true);
        QSqlRelationalTableModel::setFilter(no_rows());
        QSqlRelationalTableModel::select();
        QSqlRelationalTableModel::setFilter(request.filter);
    }
    // Names the query model's own `setQuery`, so the rows are put in place and the filter just set
    // is kept.
    QSqlQueryModel::setQuery(rows_query(std::move(rows), m_rows_driver));
    endResetModel();
    // The mark dates from the request, before the rows were read. A change made since then makes
    // `aktuell` false, and the next request reads again.
    m_read_mark = request.mark;
    m_read_sql = request.sql;
    return true;
}

// Three things must hold: the last read succeeded, it used the same statement, and the data mark
// has not moved since.
bool KovraSqlTableModel::aktuell(const QString &filter) const
{
    return !m_read_mark.isEmpty() && statement(filter) == m_read_sql && m_read_mark == KovraDatabase::data_mark();
}

Qt::ItemFlags KovraSqlTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return catalogue_flags(index.column());
}

bool KovraSqlTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edits are trimmed to the stored form. `has_changes` is kept for `submit`, which is also
    // called when nothing was edited.
    const bool ok = QSqlRelationalTableModel::setData(index, role == Qt::EditRole ? trimmed_value(index.column(), value) : value, role);
    if (ok)
        has_changes = true;
    return ok;
}

bool KovraSqlTableModel::selectRow(int row)
{
    // The base reads a row again after writing it. With a worker the edit may not be stored yet,
    // and that read would bring the old value back.
    return m_write_elsewhere ? true : QSqlRelationalTableModel::selectRow(row);
}

void KovraSqlTableModel::setSort(int column, Qt::SortOrder order)
{
    // Kept here as well because `orderByClause` builds the clause from these members.
    m_sort_column = column;
    m_sort_order = order;
    QSqlRelationalTableModel::setSort(column, order);
}

void KovraSqlTableModel::sort(int column, Qt::SortOrder order)
{
    // Choosing the same order again costs no read while the rows are current and no edit is
    // pending.
    if (column == m_sort_column && order == m_sort_order && !isDirty() && aktuell(filter()))
        return;
    // Sets the order only and leaves the read to the callback. With an edit pending, the base's
    // own way is taken instead.
    if (m_read_elsewhere && !isDirty()) {
        setSort(column, order);
        m_read_elsewhere();
        return;
    }
    QSqlRelationalTableModel::sort(column, order);
}

QStringList KovraSqlTableModel::key_columns() const
{
    return {QStringLiteral("id")};
}

// Called by the base for each edited row. A direct write gives its result at once; a write
// elsewhere is reported as done, and its outcome arrives through `edit_written` or `edit_refused`.
bool KovraSqlTableModel::updateRowInTable(int row, const QSqlRecord &values)
{
    if (m_write_elsewhere) {
        // The row shows the edit meanwhile; the answer confirms it or reads the rows again.
        if (const std::optional<Edit> edit = edit_of(values, QSqlQueryModel::record(row), key_columns())) {
            // Counts only edits that are really sent, and makes reads requested before them too
            // old.
            ++m_own_changes;
            m_write_elsewhere(*edit);
        }
        return true;
    }
    const QSqlError failure = write_changes(values, QSqlQueryModel::record(row), key_columns());
    if (!failure.isValid()) {
        ++m_own_changes;
        return true;
    }
    // `submit` builds its message from this error.
    setLastError(failure);
    return false;
}

bool KovraSqlTableModel::submit()
{
    const bool ok = QSqlRelationalTableModel::submit();
    if (!ok) {
        // Built before `select`, which may replace the last error.
        const QString text = refusal_text(lastError());
        qWarning().noquote() << lastError().nativeErrorCode() << lastError().text();
        // Drops the refused value, so the table shows the stored rows by the time the `error`
        // signal goes out.
        select();
        Q_EMIT error(text);
    } else if (has_changes) {
        has_changes = false;
        // With a worker nothing is stored yet; `edit_written` sends the signal later.
        if (!m_write_elsewhere)
            Q_EMIT submitted();
    }
    return ok;
}

void KovraSqlTableModel::edit_written(bool changed)
{
    // A read asked for before the edit was stored shows the rows without it.
    ++m_own_changes;
    // `changed` is the answer of `run_edit`: false means the statement ran without finding the
    // row, which is told to the user like a failure.
    if (changed)
        Q_EMIT submitted();
    else
        show_refusal(row_changed_text());
}

void KovraSqlTableModel::edit_refused(const QString &reason)
{
    show_refusal(::tr("Die Eingabe konnte nicht gespeichert werden.") + QLatin1Char('\n') + reason);
}

void KovraSqlTableModel::show_refusal(const QString &text)
{
    qWarning().noquote() << QStringLiteral("Eingabe in %1 nicht gespeichert: %2").arg(table_info->table_name, text);
    // Comes before the signal, so that a message opens over the stored values and not over the
    // refused one.
    select();
    Q_EMIT error(text);
}

// Colours and runner states are answered first, then the formatted texts, alignment and font; all
// other roles, editing among them, get the base's raw value.
QVariant KovraSqlTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int column = index.column();
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        if (ids_to_color.isEmpty())
            return QVariant();
        // Calls the base directly, so the id and bib arrive unformatted and not shortened.
        const auto cell = [&](int c) { return QSqlRelationalTableModel::data(this->index(index.row(), c)); };
        const QVariant brush =
            state_brush(cell(m_id_column).toInt(), cell, column, role == Qt::BackgroundRole, !m_relational);
        return brush.isValid() ? brush : QSqlRelationalTableModel::data(index, role);
    }
    if (role == RunnerStateHighlightedRowDelegate::RunnerStatesRole) {
        // Lists all states of the row in their order, where the brushes above use only the first
        // that applies.
        QStringList states;
        const int id = QSqlRelationalTableModel::data(this->index(index.row(), m_id_column)).toInt();
        for (const QString &state : ids_to_color.states())
            if (ids_to_color.contains(state, id))
                states << state;
        return states;
    }
    // Gives the value without formatting or shortening.
    if (!m_relational && role == Qt::UserRole)
        return QSqlRelationalTableModel::data(index, Qt::DisplayRole);
    if (role == Qt::DisplayRole) {
        QElapsedTimer timer;
        timer.start();
        const QVariant raw = QSqlRelationalTableModel::data(index, role);
        log_slow(m_relational, "data statement", timer.elapsed(), table_info->table_name, QString());
        // Formatting comes first, so the length limit applies to the text the user sees. Dates are
        // formatted only in tables without resolved relations.
        return shortened(column, formatted(column, raw, time_scale_of(table_info->table_name, m_relational), !m_relational));
    }
    if (!m_relational && role == Qt::ToolTipRole) {
        const QString full = formatted(column, QSqlRelationalTableModel::data(index, Qt::DisplayRole),
                                       time_scale_of(table_info->table_name, m_relational), true)
                                 .toString();
        // A tooltip appears only where the cell's text was cut.
        return is_shortened(column, full) ? QVariant(full) : QVariant();
    }
    if (role == Qt::TextAlignmentRole)
        return alignment(column);
    if (role == Qt::FontRole) {
        const QVariant bold = font(column);
        if (bold.isValid())
            return bold;
    }
    return QSqlRelationalTableModel::data(index, role);
}

void KovraSqlTableModel::set_ids_to_color(const QList<int> &ids, const QString &state)
{
    // The timing page's polls give the same lists again and again; each repaint costs the window.
    const QList<int> before = ids_to_color.ids(state);
    // The test for the state matters on the first call with an empty list: it equals the missing
    // entry, yet the state must still be registered.
    if (ids_to_color.states().contains(state) && before == ids)
        return;
    ids_to_color.set(state, ids);
    // Leaves the ids that are in only one of the two lists. Example: from 1 2 3 to 2 4, the 2 is
    // taken out and the 4 put in, so 1, 3 and 4 are repainted.
    QSet<int> changed(before.cbegin(), before.cend());
    for (const int id : ids)
        if (!changed.remove(id))
            changed.insert(id);
    announce_colours(changed);
}

void KovraSqlTableModel::change_ids_to_color(const QString &state, const QList<int> &added, const QList<int> &removed)
{
    announce_colours(ids_to_color.change(state, added, removed));
}

void KovraSqlTableModel::announce_colours(const QSet<int> &ids)
{
    // Beyond a few rows a repaint of the whole table costs no more.
    constexpr int few_rows = 20;
    if (ids.size() > few_rows)
        return announce_colours();
    // Built at the first need after rows moved, then used for many small repaints.
    if (m_row_of_id.isEmpty()) {
        for (int row = 0; row < rowCount(); ++row)
            m_row_of_id.insert(QSqlRelationalTableModel::data(index(row, m_id_column)).toInt(), row);
    }
    for (const int id : ids) {
        const auto row = m_row_of_id.constFind(id);
        // Ids that the table does not show are passed over. Naming only the colour roles keeps the
        // cached start positions valid.
        if (row != m_row_of_id.cend())
            Q_EMIT dataChanged(index(*row, 0), index(*row, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
    }
}

void KovraSqlTableModel::announce_colours()
{
    // An empty table has no valid corner cells to announce.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                                 {Qt::BackgroundRole, Qt::ForegroundRole});
}

QString KovraSqlTableModel::selectStatement() const
{
    return statement(filter());
}

// Builds the whole read for a given filter, so that `aktuell` can compare it with the last one
// without running it. Example: column 1 `verein_id` relates to `vereine`, and the first virtual
// column is `verein`. The result selects "relTblAl_1.name AS verein" and joins `vereine` under
// that alias.
QString KovraSqlTableModel::statement(const QString &filter) const
{
    // The catalogue's columns, generated ones included: model column i is catalogue column i.
    const QString table = table_info->table_name;
    const QStringList real = table_info->real_column_names();
    if (!m_relational)
        return with_filter_and_order(QStringLiteral("SELECT %1 FROM %2").arg(real.join(QStringLiteral(", ")), table),
                                     filter, orderByClause());
    // Relation columns show the related display value under the header name Qt's relational model
    // gives them.
    QStringList labels;
    // The names of the virtual columns in catalogue order; the first belongs to the first
    // relation, the second to the next.
    for (const QString &name : table_info->column_positions)
        if (table_info->columns.value(name).is_virtual)
            labels << name;
    QStringList columns;
    QStringList joins;
    int relationNumber = 0;
    for (int i = 0; i < real.size(); ++i) {
        const ColumnInfo &column = table_info->column(i);
        if (!column.has_relation()) {
            columns << table + QLatin1Char('.') + column.name;
            continue;
        }
        // The column number makes the alias unique, so two columns may refer to the same table.
        // `orderByClause` builds the same name and must be changed along with it.
        const QString alias = QStringLiteral("relTblAl_%1").arg(i);
        // Falls back to the related table's own column name when there are fewer virtual columns
        // than relations.
        const QString header = labels.value(relationNumber++, column.relation.displayColumn());
        columns << QStringLiteral("%1.%2 AS %3").arg(alias, column.relation.displayColumn(), header);
        joins << QStringLiteral("LEFT JOIN %1 %2 ON %3.%4 = %2.%5")
                     .arg(column.relation.tableName(), alias, table, column.name, column.relation.indexColumn());
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table);
    if (!joins.isEmpty())
        sql += QLatin1Char(' ') + joins.join(QLatin1Char(' '));
    return with_filter_and_order(sql, filter, orderByClause());
}

QString KovraSqlTableModel::orderByClause() const
{
    const QStringList real = table_info->real_column_names();
    // No sort chosen, or a column that is not stored, leaves the statement without an order.
    if (m_sort_column < 0 || m_sort_column >= real.size())
        return QString();
    if (!m_relational)
        return order_clause(real.at(m_sort_column), m_sort_order);
    const ColumnInfo &column = table_info->column(m_sort_column);
    // Sorts by the related text that is shown and not by the stored reference.
    if (column.has_relation())
        return order_clause(QStringLiteral("relTblAl_%1.%2").arg(m_sort_column).arg(column.relation.displayColumn()),
                            m_sort_order);
    return order_clause(table_info->table_name + QLatin1Char('.') + column.name, m_sort_order);
}

void KovraSqlTableModel::set_ids_to_color(const QHash<int, QList<int>> &columns_by_startnummer)
{
    ids_to_color.set_multiple(columns_by_startnummer);
    // The lists are keyed by bib and not by id, so the rows cannot be narrowed down as for the
    // other states.
    announce_colours();
}

// Marks as NAS the starters the database reports for the run and, from run 2 on, those without a
// place in its order. It reads the other states' lists, so these should be set for the run before
// it is called.
void KovraSqlTableModel::set_startlist_not_at_start(int race_id, int run)
{
    if (table_info->table_name != QLatin1String("v_startliste"))
        return;
    // A run after the first must not show, nor offer as next runner, the starters by the results
    // of run 1: who has no place in the run's own start order is not at start, not "OK".
    if (m_coloured_heat != qMakePair(race_id, run)) {
        m_coloured_heat = qMakePair(race_id, run);
        // Only states already in use are emptied; naming a new one here would change the order of
        // precedence.
        for (const QString &state : {Kovra::RunnerState::OK, Kovra::RunnerState::DQ, Kovra::RunnerState::NIZ})
            if (ids_to_color.states().contains(state))
                ids_to_color.set(state, {});
    }
    QList<int> ids = KovraDatabase::fetch_not_at_start(race_id, run);
    // As long as no order is stored for the run, a missing place says nothing about a starter, and
    // only the database's list counts.
    const bool ordered =
        run >= 2
        && KovraDatabase::select_one_field(
               QStringLiteral("SELECT EXISTS (SELECT 1 FROM startreihenfolge sr JOIN starter s ON s.id = sr.starter_id "
                              "WHERE sr.lauf = :lauf AND s.wettkampf_id = :wettkampf_id)"),
               {{QStringLiteral(":lauf"), run}, {QStringLiteral(":wettkampf_id"), race_id}})
               .toBool();
    if (ordered) {
        // Each unplaced starter is looked up in the lists: they hold every runner timed so far.
        const std::array<const QString *, 5> placing_states{&Kovra::RunnerState::READY, &Kovra::RunnerState::OK,
                                                           &Kovra::RunnerState::DQ, &Kovra::RunnerState::NIZ,
                                                           &Kovra::RunnerState::ADS};
        // A starter who is in one of these lists already has a state in this run and is not
        // marked, even without a start position.
        const auto placed = [&](int starter) {
            return std::any_of(placing_states.cbegin(), placing_states.cend(),
                               [&](const QString *state) { return ids_to_color.contains(*state, starter); });
        };
        for (const int starter : unplaced_starters(run))
            if (!placed(starter))
                ids.append(starter);
    }
    set_ids_to_color(ids, Kovra::RunnerState::NAS);
}

// The answer is kept per run, an empty one too, until rows or values change. The returned
// reference points into that cache and must not be held beyond such a change.
const QList<int> &KovraSqlTableModel::unplaced_starters(int run)
{
    const auto known = m_unplaced_by_run.constFind(run);
    if (known != m_unplaced_by_run.cend())
        return *known;
    QList<int> &starters = m_unplaced_by_run[run];
    const int position = table_info->get_column_number(TableVStartliste::startposition(run));
    // A position of 9999 or more stands for having no place.
    for (int row = 0; row < rowCount(); ++row)
        if (to_whole_number(QSqlTableModel::data(index(row, position)), 0).toInt() > 9998)
            starters.append(QSqlTableModel::data(index(row, m_id_column)).toInt());
    return starters;
}

// The start list's rows are addressed by their starter.
QStringList VStartlisteTableModel::key_columns() const
{
    return {QStringLiteral("starter_id")};
}

QString VStartlisteTableModel::orderByClause() const
{
    const QStringList real = table_info->real_column_names();
    const QString column = real.value(m_sort_column);
    // A sort column out of range gives an empty name here and is handled by the base.
    if (!column.startsWith(QLatin1String("startposition_")))
        return KovraSqlTableModel::orderByClause();
    // Start positions are numbers and need no collation. Descending order applies to the position
    // alone; starters with equal positions follow by rising start number and then by name.
    return QStringLiteral("ORDER BY %1 %2, startnummer, name COLLATE deutsch")
        .arg(column, m_sort_order == Qt::DescendingOrder ? "DESC" : "ASC");
}

// With the run times among the keys, an edit finds no row once one of them has changed in the
// database, and is refused. The times cannot be edited through `setData`, so an edit does not
// alter its own key.
QStringList VResultsTableModel::key_columns() const
{
    return QStringList{QStringLiteral("starter_id")} + Kovra::je_lauf(QStringLiteral("zeit_%1"));
}

bool VResultsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    bool editable = false;
    // Only the validity and the comment of a run may be edited; the loop ends at the first run
    // with a matching column.
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE && !editable; ++lauf)
        editable = index.column() == table_info->get_column_number(QStringLiteral("zeit_%1_gueltig").arg(lauf))
                   || index.column() == table_info->get_column_number(QStringLiteral("kommentar_%1").arg(lauf));
    if (!editable) {
        qCritical().noquote() << QStringLiteral("invalid column index %1 for update of v_ergebnisliste requested")
                                     .arg(index.column());
        return false;
    }
    return KovraSqlTableModel::setData(index, value, role);
}

KovraSqlTableModel *get_table_model(std::unique_ptr<AbstractTableInfo> table_info, QObject *parent)
{
    // Copied before `table_info` is moved into the model. A class name not listed below gets the
    // general model.
    const QString model_class = table_info->model_class;
    if (model_class == QLatin1String("VStarterTableModel"))
        return new VStarterTableModel(std::move(table_info), parent);
    if (model_class == QLatin1String("VStartlisteTableModel"))
        return new VStartlisteTableModel(std::move(table_info), parent);
    if (model_class == QLatin1String("VResultsTableModel"))
        return new VResultsTableModel(std::move(table_info), parent);
    // Worked out in a statement of its own: inside the call, `table_info` might already have been
    // moved from when it is read.
    const auto relations =
        table_info->has_relations ? KovraSqlTableModel::Relations::Resolved : KovraSqlTableModel::Relations::Stored;
    return new KovraSqlTableModel(std::move(table_info), parent, relations);
}
