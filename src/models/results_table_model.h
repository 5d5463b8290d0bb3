#pragma once
// The times of a heat on the timing page, newest first: each with its state, the runner's states
// in the earlier runs and, from run 2 on, the total by the race's scoring mode. Rows in the "DQ"
// and "NiZ" states carry their own colours; all others the "OK" colours.

#include "core/constants.h"
#include "models/row_texts.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

class OrderedRecord;

class ResultsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Modus = ResultModes::ModusGesamtzeit;

    // Reads the heat's times; a heat whose times are all on course or not at start has no rows
    // and no columns.
    ResultsTableModel(int wettkampf_id, int lauf, Modus modus = Modus::Addition, QObject *parent = nullptr);

    // Reads the heat's times again and changes only the rows that differ, so a view keeps its
    // selection, position and column widths. Nothing is changed and false returned when the table
    // would gain or lose its columns, as between no rows and some: then a new model shows them.
    bool neu_lesen();
    // The same for the rows of one timing index only, as after its finish.
    bool neu_lesen(const QString &geraete_index);

    Modus modus() const { return m_modus; }
    const int wettkampf_id;
    const int lauf;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The column of `key` ("i", "n", "full_name", "verein", "team", "t", "gueltig",
    // "zeit_<run>_gueltig", "gesamt"); throws KovraLogicException for a key the heat has not.
    int get_column_number(const QString &key) const;

    // What the corrections and the swap read of a row: its timing index (null for a time entered
    // by hand), bib, full name, stored state ("OK", "DQ", …; null without one) and run time in
    // hundredths (null without one).
    QVariant timing_index(int row) const;
    QString bib(int row) const;
    QString full_name(int row) const;
    QString state(int row) const;
    QVariant run_time(int row) const;

    // The stored state of the bib's newest time; nothing while the table holds none of the bib.
    std::optional<QString> newest_state(const QString &bib) const;
    // The same for every bib of the table, in the order of their newest times.
    QList<std::pair<QString, std::optional<QString>>> newest_states() const;
    // The bibs whose rows came, went or changed since the last call (the rows of a new model
    // count as none).
    QStringList take_changed_bibs();

    // The shown text of a state: "DQ", "NiZ", "✓" for "OK", nothing for any other.
    static QString state_text(const QVariant &state);
    // The total of a row over its run and the earlier runs, in hundredths; nothing when the
    // scoring mode gives none.
    static std::optional<qint64> total(const QList<QPair<QVariant, QVariant>> &times_and_states, Modus modus);

private:
    enum class Column { Index, Bib, Name, Verein, Team, Zeit, Gueltig, Earlier, Gesamt };
    // What a row holds beside its texts; a number the row has not is `unset`.
    static constexpr qint64 unset = std::numeric_limits<qint64>::min();
    struct Numbers
    {
        qint64 id = 0;
        qint64 geraete_index = unset;
        qint64 zeit = unset;
        qint64 gesamt = unset;
        int verein = 0;
        int team = 0;
        int gueltig = 0;
        std::array<int, Kovra::MAX_LAEUFE - 1> earlier{};
        friend bool operator==(const Numbers &, const Numbers &) = default;
    };
    // A heat keeps thousands of rows all day: a row holds its numbers as numbers, its bib and name
    // as places in `m_row_texts`, and refers to its club, age group and states by their place in
    // `m_texts`.
    struct Row : Numbers
    {
        RowTexts::Place bib;
        RowTexts::Place name;
    };
    // A row as read, before its texts are kept.
    struct ReadRow : Numbers
    {
        QString bib;
        QString name;
    };

    std::deque<ReadRow> read_rows(const std::optional<QString> &geraete_index = std::nullopt);
    ReadRow row_of(const OrderedRecord &time);
    static qint64 number(const QVariant &value);
    static QVariant variant(qint64 value);
    int text_id(const QVariant &value);
    // `read` kept as a row; the texts of `row` stay where it holds them already.
    Row kept(const ReadRow &read, const Row &row);
    Row kept(const ReadRow &read);
    bool same(const Row &row, const ReadRow &read) const;
    QStringView bib_of(const Row &row) const { return m_row_texts.text(row.bib); }
    QVariant cell(const Row &row, int column) const;
    // Takes `neu` (newest first, as read) in place of the rows `covered` holds: rows of an id in
    // both are replaced where they differ, new ones inserted and the others removed, so a view's
    // selection stays with its row. The model never becomes empty on the way.
    template <typename Covered>
    void merge(std::deque<ReadRow> neu, const Covered &covered);
    void emit_row_changed(qsizetype row);
    void note_changed(QStringView bib);

    Modus m_modus;
    // What each column shows; from run 2 on one column per earlier run, then the total.
    QList<std::pair<Column, int>> m_columns;
    QStringList m_keys;
    QStringList m_headers;
    std::deque<Row> m_rows;
    RowTexts m_row_texts;
    // Clubs, age groups and states repeat from row to row: each text once, the null text first.
    QStringList m_texts{QString()};
    QHash<QString, int> m_text_ids;
    QStringList m_changed_bibs;
};
