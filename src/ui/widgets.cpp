/*
 * Small Qt widget helpers, most of them about doing less layout work, with a table that fits its
 * own columns as the main part. In the table, model signals, scrolling, resizing and showing only
 * note what has to be measured and start one zero-delay timer; the fit then runs once for all of
 * them and sets the column widths in a single pass. Row insertions and removals take a second
 * path: the model's announcement is kept until the vertical header reports its new count, and both
 * together decide whether moving pixels can replace a full relayout. Hence the model's connections
 * are rebuilt whenever the model changes.
 */
#include "ui/widgets.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Parented to the field it watches, so it is freed with it and nobody has to keep a pointer.
class FirstSectionOnFocus : public QObject
{
public:
    explicit FirstSectionOnFocus(QDateTimeEdit *edit) : QObject(edit), m_edit(edit) { edit->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the event: a click that gave the focus places the cursor once it is handled.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->setSelectedSection(edit->sectionAt(0)); });
        // False lets the field handle the event itself as well; the filter only listens.
        return false;
    }

private:
    QDateTimeEdit *m_edit;
};

} // namespace

void select_first_section_on_focus(QDateTimeEdit *edit)
{
    new FirstSectionOnFocus(edit);
}

StackPage::StackPage(QWidget *parent) : QWidget(parent) {}

QSize StackPage::sizeHint() const
{
    // A page hidden before it was ever asked has no valid size yet, so it is measured once even
    // though it is hidden.
    if (!isHidden() || !m_hint.isValid())
        m_hint = QWidget::sizeHint();
    return m_hint;
}

QSize StackPage::minimumSizeHint() const
{
    if (!isHidden() || !m_minimum.isValid())
        m_minimum = QWidget::minimumSizeHint();
    return m_minimum;
}

int StackPage::heightForWidth(int width) const
{
    // -1 is QWidget's own answer for a widget whose height does not depend on its width.
    return isHidden() ? -1 : QWidget::heightForWidth(width);
}

RefreshingTabWidget::RefreshingTabWidget(QWidget *parent) : QTabWidget(parent)
{
}

void RefreshingTabWidget::keyPressEvent(QKeyEvent *event)
{
    // Only an F5 the focused child left unhandled arrives here. Other keys go on to the base
    // class, which switches tabs with Ctrl+Tab.
    if (event->key() == Qt::Key_F5) {
        Q_EMIT refresh_requested();
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

FittingTableView::FittingTableView(QWidget *parent, Widths widths)
    : QTableView(parent), m_fit_timer(new QTimer(this)), m_grow_only(widths == Widths::GrowOnly)
{
    m_fit_timer->setSingleShot(true);
    m_fit_timer->setInterval(0);
    connect(m_fit_timer, &QTimer::timeout, this, &FittingTableView::fit_columns);
    // Mouse events of a header arrive at its viewport, so the filter has to sit there and not on
    // the header.
    horizontalHeader()->viewport()->installEventFilter(this);
    // A new width counts as the user's choice only while a mouse button is held on the header and
    // no fit is setting widths. Columns with the same header text share one chosen width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_dragging && !m_fitting && model())
            m_chosen_widths.insert(model()->headerData(section, Qt::Horizontal).toString(), size);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedule_fit(false); });
    if (m_grow_only) {
        // Qt's own handling of the row count, connected by name, becomes the fallback of ours.
        disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int,int)), this, SLOT(rowCountChanged(int,int)));
        connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &FittingTableView::row_count_changed);
    }
}

void FittingTableView::setModel(QAbstractItemModel *model)
{
    if (model == this->model())
        return;
    // The old model may live on after the switch; its signals would otherwise still schedule fits
    // and announce rows for a table that no longer shows it.
    for (const QMetaObject::Connection &connection : std::as_const(m_model_connections))
        disconnect(connection);
    m_model_connections.clear();
    QTableView::setModel(model);
    // A sizing to contents by whoever fills the table measures the rows in sight as well: the
    // first thousand rows of a long list take longer than the window may pause.
    measure_rows_in_sight();
    // A section keeps its resize mode from a previous model with as many columns.
    QHeaderView *header = horizontalHeader();
    for (int section = 0; section < header->count(); ++section)
        header->setSectionResizeMode(section, QHeaderView::Interactive);
    if (model) {
        // A table that only grows must not narrow on a reset or a new layout, so there the fit is
        // asked for without `whole`.
        const auto fit = [this] { schedule_fit(!m_grow_only); };
        m_model_connections = {
            connect(model, &QAbstractItemModel::modelReset, this, fit),
            connect(model, &QAbstractItemModel::layoutChanged, this, fit),
            connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        // The vertical header counts only rows directly under the root, so an
                        // announcement for another parent is forgotten.
                        m_row_change = parent == rootIndex() ? std::optional(RowChange{true, first, last}) : std::nullopt;
                    }),
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        m_row_change = std::nullopt;
                        if (parent != rootIndex())
                            return;
                        // Heights and position are taken now, because once the rows are gone the
                        // view can no longer tell them.
                        int height = 0;
                        for (int row = first; row <= last; ++row)
                            height += rowHeight(row);
                        m_row_change = RowChange{false, first, last, rowViewportPosition(first), height};
                    }),
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex &, int first, int last) {
                        schedule_fit({{first, last}, {0, horizontalHeader()->count() - 1}});
                    }),
            // Rows gone make no column want more.
            connect(model, &QAbstractItemModel::rowsRemoved, this, [this, fit] {
                if (!m_grow_only)
                    fit();
            }),
            connect(model, &QAbstractItemModel::columnsInserted, this, fit),
            connect(model, &QAbstractItemModel::columnsRemoved, this, fit),
            connect(model, &QAbstractItemModel::headerDataChanged, this, fit),
            connect(model, &QAbstractItemModel::dataChanged, this, &FittingTableView::data_changed),
        };
    }
    schedule_fit(true);
}

void FittingTableView::data_changed(const QModelIndex &top_left, const QModelIndex &bottom_right,
                                    const QList<int> &roles)
{
    // A change of colours alone leaves every width as it is.
    static const QList<int> sizing = {Qt::DisplayRole, Qt::EditRole, Qt::FontRole, Qt::DecorationRole,
                                      Qt::SizeHintRole};
    // An empty role list means that any role may have changed, so it counts as a change of size.
    if (roles.isEmpty()
        || std::any_of(roles.cbegin(), roles.cend(), [](int role) { return sizing.contains(role); }))
        schedule_fit({{top_left.row(), bottom_right.row()}, {top_left.column(), bottom_right.column()}});
}

void FittingTableView::row_count_changed(int before, int now)
{
    // Each announcement serves one count change. A reset announces no rows and therefore takes
    // Qt's own way, as does a count that does not match: 10 rows with rows 0 to 1 inserted must
    // become 12.
    const std::optional<RowChange> change = std::exchange(m_row_change, std::nullopt);
    const int count = change ? change->last - change->first + 1 : 0;
    if (!change || now != before + (change->inserted ? count : -count) || !isVisible())
        return rowCountChanged(before, now);
    const bool on_top = change->first == 0 && verticalScrollBar()->value() == 0;
    // With 10 rows before, an insertion is at the end when it starts at row 10, a removal when it
    // ends at row 9.
    const bool at_end = change->inserted ? change->first == before : change->last == before - 1;
    // The focus frame, drawn beyond its cell, and alternating colours belong to a row's place,
    // not to the row: rows that move take them along.
    if (!at_end && (!on_top || hasFocus() || alternatingRowColors()))
        return rowCountChanged(before, now);
    // For a removal this is the height measured beforehand; for an insertion it starts at 0 and is
    // summed here, as the new rows have a height only now.
    int height = change->height;
    if (change->inserted)
        for (int row = change->first; row <= change->last; ++row)
            height += rowHeight(row);
    const int position = verticalScrollBar()->value();
    updateGeometries();
    // A table scrolled to its end scrolls back as its end goes.
    if (verticalScrollBar()->value() != position)
        viewport()->update();
    else if (at_end)
        viewport()->update(0, change->inserted ? rowViewportPosition(change->first) : change->top,
                           viewport()->width(), height);
    else
        viewport()->scroll(0, change->inserted ? height : -height);
}

void FittingTableView::schedule_fit(bool whole)
{
    // Requests add up until the fit: one that allows narrowing is not undone by a later one that
    // does not.
    m_whole_fit = m_whole_fit || whole;
    m_measure_sight = true;
    if (!m_fit_timer->isActive())
        m_fit_timer->start();
}

void FittingTableView::schedule_fit(const Changed &changed)
{
    if (!m_grow_only)
        return schedule_fit(true);
    const auto joined = [](Span a, Span b) { return Span(std::min(a.first, b.first), std::max(a.second, b.second)); };
    // The join is the rectangle around both changes: rows 3 to 3 and 10 to 12 become 3 to 12, so
    // the cells between are measured too.
    m_changed = m_changed ? Changed{joined(m_changed->rows, changed.rows), joined(m_changed->columns, changed.columns)}
                          : changed;
    if (!m_fit_timer->isActive())
        m_fit_timer->start();
}

void FittingTableView::measure_rows_in_sight()
{
    // However long the table: a season's results or start list stay quick.
    horizontalHeader()->setResizeContentsPrecision(
        viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1);
}

// Works in three steps: find each column's wanted and limited width, hand out the free width, then
// resize. Returning early for a hidden table leaves the pending requests in place.
void FittingTableView::fit_columns()
{
    // A hidden table is fitted when it is shown.
    if (!model() || !isVisible())
        return;
    const bool whole = std::exchange(m_whole_fit, false);
    const std::optional<Changed> changed = std::exchange(m_changed, std::nullopt);
    QHeaderView *header = horizontalHeader();
    measure_rows_in_sight();
    // A time arriving in a long table measures its own cells, not every row in sight again.
    const bool sight = std::exchange(m_measure_sight, false) || !changed
                       || changed->rows.second - changed->rows.first + 1 > header->resizeContentsPrecision();
    const int widest = fontMetrics().averageCharWidth() * max_column_chars;
    const int grow_step = fontMetrics().averageCharWidth() * grow_step_chars;
    struct Column
    {
        int section;
        int wanted;
        int width;
    };
    QList<Column> columns;
    int used = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        // The header sizes these columns itself; they only take their share of the space.
        if (header->sectionResizeMode(section) != QHeaderView::Interactive) {
            used += header->sectionSize(section);
            continue;
        }
        const auto chosen = m_chosen_widths.constFind(model()->headerData(section, Qt::Horizontal).toString());
        Column column{section, 0, 0};
        if (chosen != m_chosen_widths.cend()) {
            // Wanted and width are equal, so a chosen column is neither limited nor given free
            // width.
            column.wanted = column.width = *chosen;
        } else if (!sight && (section < changed->columns.first || section > changed->columns.second)) {
            column.wanted = column.width = header->sectionSize(section);
        } else {
            // A column that only grows is as wide as its header since its first fit.
            column.wanted = sight ? std::max(sizeHintForColumn(section), header->sectionSizeHint(section))
                                  : width_of_rows(section, changed->rows);
            column.width = std::min(column.wanted, widest);
            if (!whole) {
                const int now = header->sectionSize(section);
                // In characters: a column of 12 that wants 14 becomes 17, and one that wants 39
                // stops at 40.
                if (m_grow_only && column.width > now)
                    column.width = std::min(column.width + grow_step, widest);
                // Also keeps a column that free width had earlier taken past the limit.
                column.width = std::max(column.width, now);
            }
        }
        used += column.width;
        columns << column;
    }
    // Free width goes to the columns held back by the limit, from the left.
    int free = viewport()->width() - used;
    // With 100 pixels free, a first column lacking 80 gets all of them and a second lacking 50
    // gets the last 20. If the columns are already too wide, `free` is negative and nothing is
    // added.
    for (Column &column : columns) {
        const int more = std::min(free, column.wanted - column.width);
        if (more > 0) {
            column.width += more;
            free -= more;
        }
    }
    // Keeps these resizes from being recorded as the user's widths, even when a fit runs during a
    // drag.
    m_fitting = true;
    for (const Column &column : std::as_const(columns))
        header->resizeSection(column.section, column.width);
    m_fitting = false;
}

int FittingTableView::width_of_rows(int section, Span rows) const
{
    int widest = 0;
    // Rows may have gone between the request and the fit, so the last row is held to the present
    // count.
    for (int row = rows.first; row <= std::min(rows.second, model()->rowCount(rootIndex()) - 1); ++row)
        if (!isRowHidden(row))
            widest = std::max(widest, sizeHintForIndex(model()->index(row, section, rootIndex())).width());
    // As the table measures a column: the grid line beside it.
    return showGrid() ? widest + 1 : widest;
}

bool FittingTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size() != resize->oldSize())
            schedule_fit(true);
    }
    return QTableView::viewportEvent(event);
}

void FittingTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    schedule_fit(true);
}

bool FittingTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        // The filter sees the press before the header does, so the flag is already set when the
        // header resizes. A double click counts too, since on a column's edge it sizes the column
        // to its contents.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_dragging = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_dragging = false;
    }
    return QTableView::eventFilter(watched, event);
}
