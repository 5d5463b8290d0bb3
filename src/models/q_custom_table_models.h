#pragma once
// Read-only table models over data held in memory: a data frame, a list of records, and the
// one-cell placeholder of tables that have nothing to show.

#include "core/dataframe.h"
#include "core/orderedrecord.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

class PandasModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PandasModel(DataFrame frame, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A horizontal label replaces the frame's column name; callers set labels before the model is
    // shown, so no change is announced.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

    const DataFrame &dataframe() const;

private:
    DataFrame m_frame;
    QHash<int, QVariant> header_data;
};

// The base of the timing page's models: column n shows the n-th key of the first record.
class CustomTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    CustomTableModel(QList<OrderedRecord> rows, int wettkampf_id, int lauf, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The position of `key` among the keys of `column_names`; throws KovraLogicException for an
    // unknown key (a fault of the caller).
    int get_column_number(const QString &key) const;

    // Age group, full name and club of the race's starters whose start numbers stand under
    // `name_column`, keyed by the start number as text ("team", "full_name", "verein").
    QHash<QString, QVariantMap> get_info_for_short_names(const QString &name_column = QStringLiteral("n")) const;

    const QList<OrderedRecord> &rows() const;

    // Replaces the rows by `rows` of the same keys and announces only the rows that differ: those
    // the two lists begin and end with stay, the ones between are replaced, so a view keeps its
    // selection, position and column widths.
    void replace_rows(QList<OrderedRecord> rows);
    // Replaces the rows by `rows` of the same keys, matched by their value under `key` (unique per
    // row): rows that stay keep their place and are announced only when they changed, new ones
    // are inserted and gone ones removed, so a view's selection and pressed cell stay with their
    // row. Never leaves the model empty on the way (its columns come from the rows); `rows` must
    // not be empty. True when anything changed.
    bool update_rows(const QList<OrderedRecord> &rows, const QString &key);

    int wettkampf_id;
    int lauf;
    // Key and header text, in the key order of the records.
    QList<QPair<QString, QString>> column_names;
    QStringList time_columns;
    QStringList left_aligned_columns;
    QStringList center_aligned_columns;
    QStringList bold_columns;

protected:
    // One row replaced, inserted before `row` or removed, announced to the views.
    void replace_row(qsizetype row, const OrderedRecord &record);
    void insert_row(qsizetype row, const OrderedRecord &record);
    void remove_row(qsizetype row);

private:
    QString key_of_column(int column) const;

    QList<OrderedRecord> m_rows;
};

class EmptyTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
