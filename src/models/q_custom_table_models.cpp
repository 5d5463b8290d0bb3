/*
 * Shows data held in memory as flat tables and tells the views about changes row by row.
 * `CustomTableModel` takes its columns from the first record, so a model without rows has no
 * columns either, while alignment and boldness are looked up by key in its public lists. Its two
 * bulk updates differ in how they match rows: `replace_rows` compares both ends of the lists,
 * `update_rows` follows a key. The one database access looks up the starters behind the start
 * numbers on display.
 */
#include "models/q_custom_table_models.h"

#include "core/exceptions.h"

#include <QFont>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace {
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// Prefers the database's own message and falls back to the driver's. It logs before throwing, so
// the text is kept even if a caller swallows the exception.
[[noreturn]] void fail(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    qCritical().noquote() << text;
    throw KovraApplicationError(text);
}
} // namespace

PandasModel::PandasModel(DataFrame frame, QObject *parent) : QAbstractTableModel(parent), m_frame(std::move(frame))
{
}

int PandasModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a cell, and a flat table has none.
    return parent.isValid() ? 0 : m_frame.row_count();
}

int PandasModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_frame.column_count();
}

QVariant PandasModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_frame.text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kRight);
    return QVariant();
}

QVariant PandasModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // A label set through `setHeaderData` wins over the frame's column name; a section past the
    // last column gives an empty value.
    if (orientation == Qt::Horizontal)
        return header_data.contains(section) ? header_data.value(section) : m_frame.columns().value(section);
    return m_frame.row_label(section);
}

bool PandasModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation == Qt::Horizontal) {
        // Stored whatever the role, though `headerData` hands it out for the display role only.
        header_data.insert(section, value);
        return true;
    }
    return QAbstractTableModel::setHeaderData(section, orientation, value, role);
}

const DataFrame &PandasModel::dataframe() const
{
    return m_frame;
}

CustomTableModel::CustomTableModel(QList<OrderedRecord> rows, int wettkampf_id, int lauf, QObject *parent)
    : QAbstractTableModel(parent), wettkampf_id(wettkampf_id), lauf(lauf), m_rows(std::move(rows))
{
}

int CustomTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CustomTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_rows.isEmpty())
        return 0;
    return int(m_rows.first().size());
}

QString CustomTableModel::key_of_column(int column) const
{
    // Gives an empty key for a model without rows or a column out of range; `data` then finds no
    // value and no special format.
    return m_rows.isEmpty() ? QString() : m_rows.first().keys().value(column);
}

QVariant CustomTableModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before rows were removed may point past the end.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const QString key = key_of_column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.at(index.row()).value(key);
    case Qt::TextAlignmentRole:
        // A key named in both lists is left-aligned, and one named in neither is right-aligned.
        if (left_aligned_columns.contains(key))
            return QVariant::fromValue(kLeft);
        if (center_aligned_columns.contains(key))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant::fromValue(kRight);
    case Qt::FontRole:
        if (bold_columns.contains(key)) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

// Example: old rows A B C D and new rows A X D share one row at each end, so `removed` is 2 and
// `added` is 1. Row 1 is overwritten with X and announced as changed, then row 2 is removed.
void CustomTableModel::replace_rows(QList<OrderedRecord> rows)
{
    const qsizetype old_count = m_rows.size();
    const qsizetype new_count = rows.size();
    qsizetype head = 0;
    while (head < old_count && head < new_count && m_rows.at(head) == rows.at(head))
        ++head;
    qsizetype tail = 0;
    // The tail may not reach into the rows the head has matched. From A A to A the head takes one
    // row, no new row is left for the tail, and exactly one row is removed.
    while (tail < old_count - head && tail < new_count - head
           && m_rows.at(old_count - 1 - tail) == rows.at(new_count - 1 - tail))
        ++tail;
    const qsizetype removed = old_count - head - tail;
    const qsizetype added = new_count - head - tail;
    const qsizetype replaced = std::min(removed, added);
    for (qsizetype i = head; i < head + replaced; ++i)
        m_rows[i] = rows.at(i);
    // The overwriting comes before inserting or removing, so these row numbers hold for the old
    // and the new list alike.
    if (replaced > 0)
        emit dataChanged(index(int(head), 0), index(int(head + replaced - 1), columnCount() - 1));
    if (added > removed) {
        beginInsertRows({}, int(head + replaced), int(head + added - 1));
        for (qsizetype i = head + replaced; i < head + added; ++i)
            m_rows.insert(i, rows.at(i));
        endInsertRows();
    } else if (removed > added) {
        beginRemoveRows({}, int(head + replaced), int(head + removed - 1));
        m_rows.remove(head + replaced, removed - added);
        endRemoveRows();
    }
}

// After step i the model's rows 0 to i equal the first i + 1 rows of `rows`. Example: keys 1 2 3
// become 2 4. Step 0 finds 2 at row 1 and removes row 0, step 1 inserts 4 at row 1, and the
// leftover 3 is cut at the end. A row that moves down is removed and inserted again, so it loses
// its selection.
bool CustomTableModel::update_rows(const QList<OrderedRecord> &rows, const QString &key)
{
    bool changed = false;
    // The search starts at `from` because the rows before it are already settled.
    const auto position = [this, &key](const QVariant &value, qsizetype from) {
        for (qsizetype row = from; row < m_rows.size(); ++row)
            if (m_rows.at(row).value(key) == value)
                return row;
        return qsizetype(-1);
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype found = position(rows.at(i).value(key), i);
        // The wanted row stands further down: the rows before it go and it moves up to i. It stays
        // in the model itself, which therefore keeps its columns.
        if (found > i) {
            beginRemoveRows({}, int(i), int(found - 1));
            m_rows.remove(i, found - i);
            endRemoveRows();
            changed = true;
        } else if (found < 0) {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, rows.at(i));
            endInsertRows();
            changed = true;
            // The inserted row is already the wanted record, so there is nothing to compare.
            continue;
        }
        if (m_rows.at(i) != rows.at(i)) {
            m_rows[i] = rows.at(i);
            emit dataChanged(index(int(i), 0), index(int(i), columnCount() - 1));
            changed = true;
        }
    }
    // What is left behind the last wanted row has no counterpart in `rows`. With an empty `rows`
    // this would take every row.
    if (m_rows.size() > rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size() - 1));
        m_rows.resize(rows.size());
        endRemoveRows();
        changed = true;
    }
    return changed;
}

void CustomTableModel::replace_row(qsizetype row, const OrderedRecord &record)
{
    // `row` must exist. The change is announced even when the record is equal to the old one.
    m_rows[row] = record;
    emit dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
}

void CustomTableModel::insert_row(qsizetype row, const OrderedRecord &record)
{
    // `row` may equal the row count, which appends.
    beginInsertRows({}, int(row), int(row));
    m_rows.insert(row, record);
    endInsertRows();
}

void CustomTableModel::remove_row(qsizetype row)
{
    beginRemoveRows({}, int(row), int(row));
    m_rows.remove(row);
    endRemoveRows();
}

int CustomTableModel::get_column_number(const QString &key) const
{
    // Searches `column_names` and not the records, so it also works while the model has no rows.
    // The result fits the shown columns only if both have the same order.
    for (qsizetype i = 0; i < column_names.size(); ++i)
        if (column_names.at(i).first == key)
            return int(i);
    throw KovraLogicException(QStringLiteral("Unbekannte Spalte: %1").arg(key));
}

// Collects the distinct start numbers under `name_column`, then asks for all of them in one
// statement. Numbers without a starter in this race are missing from the result, so callers must
// expect absent keys.
QHash<QString, QVariantMap> CustomTableModel::get_info_for_short_names(const QString &name_column) const
{
    QVariantList numbers;
    for (const OrderedRecord &row : m_rows) {
        const QVariant value = row.value(name_column);
        // Records without the column are passed over; a record that has it with a null value still
        // adds that value.
        if (row.contains(name_column) && !numbers.contains(value))
            numbers.append(value);
    }
    QHash<QString, QVariantMap> info;
    // Without numbers no statement is run.
    if (numbers.isEmpty())
        return info;

    QStringList placeholders;
    for (qsizetype i = 0; i < numbers.size(); ++i)
        placeholders << QStringLiteral("?");
    // The start list's columns and order, read for the few bibs alone: the polls of the timing
    // page ask every second.
    QSqlQuery query;
    // Only question marks are put into the text; three numbers give "IN (?, ?, ?)". The left joins
    // keep starters who have no age group or no start position.
    const QString sql =
        QStringLiteral("SELECT s.startnummer, wak.altersklasse_kurz, w.complete_name, w.verein, w.verband "
                       "FROM starter s JOIN wettkaempfer w ON w.id = s.wettkaempfer_id "
                       "LEFT JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id "
                       "LEFT JOIN startreihenfolge sr1 ON sr1.starter_id = s.id AND sr1.lauf = 1 "
                       "WHERE s.wettkampf_id = ? AND s.startnummer IN (%1) "
                       "ORDER BY CASE WHEN substr(s.startnummer, 1, 1) GLOB '[A-Za-z]' THEN 0 ELSE 1 END, "
                       "IFNULL(sr1.startposition, 9999 + IFNULL(s.startnummer, 0)), s.startnummer")
            .arg(placeholders.join(QStringLiteral(", ")));
    if (!query.prepare(sql))
        fail(query);
    // The values are bound by position, so the race must come before the start numbers, as in the
    // statement.
    query.addBindValue(wettkampf_id);
    for (const QVariant &number : std::as_const(numbers))
        query.addBindValue(number);
    if (!query.exec())
        fail(query);
    while (query.next()) {
        info.insert(query.value(0).toString(), QVariantMap{{QStringLiteral("team"), query.value(1)},
                                                           {QStringLiteral("full_name"), query.value(2)},
                                                           {QStringLiteral("verein"), query.value(3)}});
    }
    return info;
}

const QList<OrderedRecord> &CustomTableModel::rows() const
{
    return m_rows;
}

// One row and one column, enough for the single placeholder cell.
int EmptyTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

int EmptyTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant EmptyTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return QStringLiteral("No Data");
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kLeft);
    return QVariant();
}

QVariant EmptyTableModel::headerData(int, Qt::Orientation, int role) const
{
    // An empty text, because the base class would show the section number.
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
}
