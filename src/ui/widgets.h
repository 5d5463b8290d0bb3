#pragma once
// Small custom widgets of the form.

#include <QHash>
#include <QList>
#include <QTabWidget>
#include <QTableView>

#include <optional>
#include <utility>

class QDateTimeEdit;
class QTimer;

// Makes a time field take typed digits at once: whenever it gets the focus, by the mouse too, its
// first section (the hour) is selected, so the digits replace it instead of being refused at the
// end of a full field.
void select_first_section_on_focus(QDateTimeEdit *edit);

// A page of a stacked or tab widget. A stack asks every page for its sizes, and for its height at
// each width it tries; a page of word-wrapped labels lays out all of them for every such question.
// A page not shown answers with the sizes it had when it was last shown and asks no height for a
// width, so a switch of pages lays out only the page shown.
class StackPage : public QWidget
{
    Q_OBJECT

public:
    explicit StackPage(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    mutable QSize m_hint;
    mutable QSize m_minimum;
};

// A tab widget that turns the F5 key (with or without modifiers) into `refresh_requested`.
class RefreshingTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit RefreshingTabWidget(QWidget *parent = nullptr);

Q_SIGNALS:
    void refresh_requested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A table view whose columns fit their contents after every change of its model (another model, a
// reload, changed rows or texts) and of its own width. Each column gets the width its header and
// the cells in sight ask for, at most `max_column_chars` characters while the columns together are
// wider than the view; so no cell is cut while the table has free width. Scrolling only widens
// columns, so they do not jump. A width the user chose by dragging a column's edge stays for that
// column (found by its header text).
class FittingTableView : public QTableView
{
    Q_OBJECT

public:
    // `GrowOnly` for tables that fill while times arrive: changed, new and removed rows only widen
    // columns, and another model or another width of the table fits them anew. The style keeps an
    // image of each size a header section takes, so widths that come and go would pile up images
    // all day; a column that has to grow takes `grow_step_chars` characters more at once, or a
    // heat's names, each a few pixels wider than the widest before, would do the same.
    enum class Widths { Fit, GrowOnly };

    explicit FittingTableView(QWidget *parent = nullptr, Widths widths = Widths::Fit);

    void setModel(QAbstractItemModel *model) override;

    // The widest a column gets while the table has no free width, in average characters.
    static constexpr int max_column_chars = 40;
    static constexpr int grow_step_chars = 3;

protected:
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // First and last of a run of rows or columns.
    using Span = std::pair<int, int>;
    // The cells that are new or changed since the last fit.
    struct Changed
    {
        Span rows;
        Span columns;
    };
    // On the next turn of the event loop; `whole` lets columns narrow as well.
    void schedule_fit(bool whole);
    // Cells `changed` are new or changed: a table that only grows measures just them.
    void schedule_fit(const Changed &changed);
    void fit_columns();
    // Column widths from their contents are measured on the rows in sight.
    void measure_rows_in_sight();
    // The width the contents of `section` want in the rows `rows`.
    int width_of_rows(int section, Span rows) const;
    void data_changed(const QModelIndex &top_left, const QModelIndex &bottom_right, const QList<int> &roles);
    // Rows about to come or go: where, and for rows that go the place they take.
    struct RowChange
    {
        bool inserted = false;
        int first = 0;
        int last = -1;
        int top = 0;
        int height = 0;
    };
    // The table's rows came or went. Rows on top of a table shown from its top move the rows in
    // sight and nothing else: those are moved on the screen, and only the rows new in sight are
    // painted; rows at the end paint their own place. Qt lays out and repaints all of it, which
    // in the timing tables, where every finish and every start adds or takes a row, took the
    // window's largest share.
    void row_count_changed(int before, int now);

    QTimer *m_fit_timer;
    bool m_whole_fit = false;
    bool m_measure_sight = false;
    // The cells to measure beside the rows in sight.
    std::optional<Changed> m_changed;
    QList<QMetaObject::Connection> m_model_connections;
    // Widths the user dragged, by header text.
    QHash<QString, int> m_chosen_widths;
    bool m_dragging = false;
    bool m_fitting = false;
    const bool m_grow_only;
    // The rows about to come or go, until their count reaches the header.
    std::optional<RowChange> m_row_change;
};
