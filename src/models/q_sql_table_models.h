#pragma once
// Editable table models over a catalogue table or view. Every edit is written at once; the
// outcome is reported through `submitted` and `error`. Rows are coloured by runner state in the
// colours of the current theme.

#include "database/table_definitions.h"
#include "models/rows_read.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlError>
#include <QSqlRelationalTableModel>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The colour lists of a model: runner state -> row ids (the model's id column), and for
// "Multiple" start number -> the column numbers to colour. The order in which a state was first given is kept.
class IdsToColor
{
public:
    void set(const QString &state, const QList<int> &ids);
    // The ids of `added` join the state's list and those of `removed` leave it; returns the ids
    // whose colour changed. A list as long as a run changes by the few runners a time concerns.
    QSet<int> change(const QString &state, const QList<int> &added, const QList<int> &removed);
    void set_multiple(const QHash<int, QList<int>> &columns_by_startnummer);
    bool isEmpty() const { return m_order.isEmpty(); }
    const QStringList &states() const { return m_order; }
    QList<int> ids(const QString &state) const { return m_ids.value(state); }
    // Whether the state's list holds `id`; a look-up, however long the list (the timing page's
    // lists hold every runner of a run, and each cell asks at every repaint).
    bool contains(const QString &state, int id) const
    {
        const auto set = m_sets.constFind(state);
        return set != m_sets.cend() && set->contains(id);
    }
    const QHash<int, QList<int>> &multiple() const { return m_multiple; }
    // Counts the changes of the lists: who follows them compares this instead of every list.
    quint64 version() const { return m_version; }

private:
    void note(const QString &state);

    QStringList m_order;
    QHash<QString, QList<int>> m_ids;
    QHash<QString, QSet<int>> m_sets;
    QHash<int, QList<int>> m_multiple;
    quint64 m_version = 0;
};

// The catalogue rules the table model applies to flags, writes and display.
class KovraModelRules
{
public:
    explicit KovraModelRules(std::unique_ptr<AbstractTableInfo> table_info);
    virtual ~KovraModelRules() = default;

    std::unique_ptr<AbstractTableInfo> table_info;
    IdsToColor ids_to_color;
    bool has_changes = false;

    // The statement of an edit with its "?" values in order.
    struct Edit
    {
        QString sql;
        QVariantList values;
    };
    // Runs the edit on the calling thread's connection; false when no row matched (it changed or
    // vanished after the view read it). Throws KovraDatabaseException when the database refuses.
    static bool run_edit(const Edit &edit);

protected:
    // The catalogue column of a model column; nothing (and a warning) beyond the catalogue.
    const ColumnInfo *catalogue_column(int column) const;
    Qt::ItemFlags catalogue_flags(int column) const;
    // Time and date editors deliver more than the stored text; cut it to the stored length.
    QVariant trimmed_value(int column, const QVariant &value) const;
    // Formatting of the display role by the catalogue (times, decimals, dates, shortening).
    QVariant formatted(int column, const QVariant &value, const QString &time_scale, bool format_dates) const;
    // With shortening on, a text longer than the column's maximum ends in "…" at that length.
    QVariant shortened(int column, const QVariant &shown) const;
    QVariant alignment(int column) const;
    QVariant font(int column) const;
    bool is_shortened(int column, const QString &text) const;
    // The brush of the first state in `ids_to_color` that holds the row of `id`; `cell` gives the
    // raw value of a column of that row. With `multiple`, the "Multiple" state colours only its
    // listed time cells and gives no text colour.
    QVariant state_brush(int id, const std::function<QVariant(int column)> &cell, int column, bool background,
                         bool multiple) const;
    // The statement that writes the changed fields of `values` into the row(s) whose key columns
    // hold `old_values`; nothing when no field changed.
    std::optional<Edit> edit_of(const QSqlRecord &values, const QSqlRecord &old_values,
                                const QStringList &key_columns) const;
    // Runs that statement here. An invalid error when at least one row was changed; a refusal when
    // the database refused or when no row matched.
    QSqlError write_changes(const QSqlRecord &values, const QSqlRecord &old_values,
                            const QStringList &key_columns) const;
    // The German text the view shows for a refused edit.
    static QString refusal_text(const QSqlError &error);
    static QString row_changed_text();

private:
    // The catalogue's stored columns, counted once: every cell shown asks for them.
    const int m_real_columns;

protected:
    // The columns of the row's id and of the bib, found by their names once: the colour lists
    // hold ids, and every cell painted asks for its row's. -1 where the catalogue has none.
    const int m_id_column;
    const int m_bib_column;
};

// The editable model over a catalogue table or view. Qt's relational model with no relation set
// is its plain table model, so one class serves both displays: with `Relations::Resolved` each
// relation column shows the related row's display value (under the header name Qt's relational
// model gives it); with `Relations::Stored` every column shows what is stored, shortened texts
// carry their whole text as tool tip, dates follow the catalogue's display format and a
// "Multiple" colour marks single time cells.
class KovraSqlTableModel : public QSqlRelationalTableModel, public KovraModelRules
{
    Q_OBJECT

public:
    enum class Relations { Stored, Resolved };

    explicit KovraSqlTableModel(std::unique_ptr<AbstractTableInfo> table_info, QObject *parent = nullptr,
                                Relations relations = Relations::Stored);

    // A filter no row meets: a model made with it reads nothing.
    static QString no_rows();

    bool select() override;
    // Shows the rows `filter` selects, reading them again only when the filter or the database's
    // contents changed since the last read.
    bool show_filtered(const QString &filter);
    // What a read of the rows `filter` selects on another connection runs, and the database's
    // contents it is asked at; nothing when the model shows those rows already.
    struct ReadRequest
    {
        QString sql;
        QString filter;
        QString mark;
        // The model's own reads and writes when it was asked.
        quint64 own_changes = 0;
    };
    std::optional<ReadRequest> read_request(const QString &filter) const;
    // Shows rows read elsewhere for `request` as if the model had read them itself. Refused when
    // the model read or wrote rows itself since it asked (a row added, an edit): the rows are older
    // than what it shows.
    bool show_rows_read(const ReadRequest &request, std::shared_ptr<const RowsRead> rows);
    // The rows read elsewhere that the model shows; nothing after a read of its own.
    std::shared_ptr<const RowsRead> rows_read() const { return m_rows_shown.lock(); }
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // While edits are written elsewhere, an edited row keeps what was typed until the writer
    // answers: read now, it would show the row as it was before the edit.
    bool selectRow(int row) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A refused write reloads the model (the edit disappears) and is reported once through
    // `error`; a successful one after an edit announces `submitted`.
    bool submit() override;
    void setSort(int column, Qt::SortOrder order) override;
    // Reads again only when the order, the filter or the database's contents changed since the
    // last read, or edits are pending: a page that sorts its table whenever it is shown reads
    // nothing while nothing changed. A model whose rows are read elsewhere (read_elsewhere) takes
    // the new order and has them read there.
    void sort(int column, Qt::SortOrder order) override;
    // Runs `read` for a read in the model's order wherever it would read its rows itself after a
    // sort: a large table's rows are read on a worker (TableReads).
    void read_elsewhere(std::function<void()> read) { m_read_elsewhere = std::move(read); }
    // Hands every edit to `write` instead of writing it on this thread's connection, as the edits
    // of times go to the intake's writer. The writer answers with `edit_written` or `edit_refused`;
    // only then is the edit `submitted` (or reported through `error` and the rows read again).
    void write_elsewhere(std::function<void(const Edit &)> write) { m_write_elsewhere = std::move(write); }
    // `changed` false: no row matched the edit any more.
    void edit_written(bool changed);
    void edit_refused(const QString &reason);

    void set_ids_to_color(const QList<int> &ids, const QString &state);
    // The ids of `added` gain `state` and those of `removed` lose it; only their rows repaint.
    void change_ids_to_color(const QString &state, const QList<int> &added, const QList<int> &removed);
    void set_ids_to_color(const QHash<int, QList<int>> &columns_by_startnummer);
    // Colours the starters of a start list who are not at start in `run` (start-list view only).
    // For another heat than before, the result colours (OK, DQ, NiZ) of the former heat go first.
    void set_startlist_not_at_start(int race_id, int run);
    // The column of the row's id (the catalogue's `id_column`); -1 when the catalogue has none.
    int id_column() const { return m_id_column; }

Q_SIGNALS:
    void submitted();
    void error(const QString &text);

protected:
    QString selectStatement() const override;
    QString orderByClause() const override;
    bool updateRowInTable(int row, const QSqlRecord &values) override;
    // The columns that address a row when an edit is written.
    virtual QStringList key_columns() const;

    int m_sort_column = -1;
    Qt::SortOrder m_sort_order = Qt::AscendingOrder;

private:
    // Reads the rows again and reports the refused edit.
    void show_refusal(const QString &text);
    // Repaints the whole table: colours are computed at paint time.
    void announce_colours();
    // Repaints the rows of these ids only, when the rows of the ids are known and they are few.
    void announce_colours(const QSet<int> &ids);

    // The row of each id, found once per read: a poll recolours a few rows of a long start list
    // several times a second.
    QHash<int, int> m_row_of_id;
    // The starters of a start list's rows without a place in a run's start order, by run; found
    // once per read, as the not-at-start colours follow every stored time.
    const QList<int> &unplaced_starters(int run);
    QHash<int, QList<int>> m_unplaced_by_run;
    // Whether the last read was successful, with `filter` and the order set now, and nothing
    // changed since.
    bool aktuell(const QString &filter) const;
    QString statement(const QString &filter) const;

    const bool m_relational;
    // The database's contents as the last successful read found them; empty before one.
    QString m_read_mark;
    // The statement of the last read.
    QString m_read_sql;
    quint64 m_reads = 0;
    // Counts the model's own reads and written edits.
    quint64 m_own_changes = 0;
    // Set while the filter of rows read elsewhere is taken: the base would read them itself.
    bool m_ohne_lesen = false;
    // The driver of the rows read elsewhere; made with the first of them.
    QSqlDriver *m_rows_driver = nullptr;
    // The rows read elsewhere, held by the query that shows them.
    std::weak_ptr<const RowsRead> m_rows_shown;
    // The race and run the start list's colours belong to.
    QPair<int, int> m_coloured_heat;
    std::function<void()> m_read_elsewhere;
    std::function<void(const Edit &)> m_write_elsewhere;
};

// Rows are addressed by the starter's `id`, as in the plain model.
class VStarterTableModel : public KovraSqlTableModel
{
    Q_OBJECT

public:
    using KovraSqlTableModel::KovraSqlTableModel;
};

class VStartlisteTableModel : public KovraSqlTableModel
{
    Q_OBJECT

public:
    using KovraSqlTableModel::KovraSqlTableModel;

protected:
    QStringList key_columns() const override;
    // By a start position as the printed start lists: equal positions (none drawn yet) by bib,
    // then by name.
    QString orderByClause() const override;
};

class VResultsTableModel : public KovraSqlTableModel
{
    Q_OBJECT

public:
    using KovraSqlTableModel::KovraSqlTableModel;

    // Only the validity and comment columns of the runs can be edited.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

protected:
    QStringList key_columns() const override;
};

// The model a catalogue entry asks for: its own view model class, else the table model, with
// its relations resolved when it has any.
KovraSqlTableModel *get_table_model(std::unique_ptr<AbstractTableInfo> table_info, QObject *parent = nullptr);
