/*
 * Shows the runs in a table and lets the user pick the one whose stop time shall go to the
 * reference run, the run named by `index`. The constructor finds the reference row first, because
 * fill_row computes each other row's outcome against it and disables impossible choices. Row
 * selection and radio buttons mirror each other through selection_changed and radio_clicked. The
 * dialog swaps nothing itself; get_inputs reports the chosen row.
 */
#include "ui/dialogs/dialog_switch_timestamps.h"

#include "database/database.h"
#include "ui/palettes.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The order must match the header labels set in the constructor; ColumnCount stays last so that it
// equals the number of columns.
enum Column { Radio, Index, Stnr, Name, Start, Stop, Laufzeit, NewTime, ColumnCount };

QLabel *label(QWidget *parent, const QString &text, int points)
{
    auto *result = new QLabel(text, parent);
    QFont font = result->font();
    font.setPointSize(points);
    result->setFont(font);
    return result;
}

QString run_time(qlonglong millis)
{
    return KovraDatabase::time_from_splitseconds(millis, "decimilli");
}

} // namespace

DialogQuistorSwitchTimestamps::DialogQuistorSwitchTimestamps(QWidget *parent, const QList<SwapRun> &times,
                                                             const QString &index)
    : QDialog(parent)
{
    setWindowTitle(tr("Zielzeitstempel für Index %1 tauschen").arg(index));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label(this,
                            tr("Falls ein Läufer einen anderen auf der Strecke überholt hat, oder eine andere Person\n"
                               "die Zielschranke ausgelöst hat, kann die Zuordnung der Zielzeitstempel hier\n"
                               "geändert werden.\n"
                               "Bitte wähle die Zeile, die dem markierten Läufer zugeordnet werden soll."),
                            14));

    tableWidget = new QTableWidget(int(times.size()), ColumnCount, this);
    tableWidget->setHorizontalHeaderLabels({QString(), tr("Index"), tr("Startnr."), tr("Name"), tr("Startzeitpunkt"),
                                            tr("Zielzeitpunkt"), tr("Laufzeit"), tr("neue Zeit idx %1").arg(index)});
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setMinimumWidth(725);
    // Columns not listed here keep the default width.
    for (const auto &[column, width] : {std::pair{Radio, 50}, {Index, 50}, {Stnr, 50}, {Name, 130}, {NewTime, 125}})
        tableWidget->setColumnWidth(column, width);
    radioGroup = new QButtonGroup(this);
    radioGroup->setExclusive(true);

    // Compared as numbers, so "07" and "7" name the same run. Should several rows match, the last
    // one becomes the reference.
    const int reference_index = index.toInt();
    for (int row = 0; row < times.size(); ++row)
        if (times[row].index.toInt() == reference_index)
            m_reference_row = row;
    const SwapRun *reference = m_reference_row >= 0 ? &times[m_reference_row] : nullptr;
    // Needs m_reference_row and radioGroup to be set already, since fill_row uses both.
    for (int row = 0; row < times.size(); ++row)
        fill_row(row, times[row], reference);
    layout->addWidget(tableWidget);

    layout->addWidget(label(this,
                            tr("Hinweise:\n"
                               "* In dieser Ansicht sind Rundungsfehler von einer Hundertstelsekunde möglich.\n"
                               "* Diese Rundungsfehler übertragen sich nicht auf die Ergebnisliste.\n"
                               "* Ein Tausch ist nicht möglich, wenn die Laufzeit dadurch negativ würde."),
                            12));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);

    // Connected after the table is filled, so building the rows triggers neither handler.
    connect(tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DialogQuistorSwitchTimestamps::selection_changed);
    connect(radioGroup, &QButtonGroup::idClicked, this, &DialogQuistorSwitchTimestamps::radio_clicked);
}

// Expects to run once per row. The radio button's group id is the row number, which choosable,
// radio_clicked and get_inputs rely on.
void DialogQuistorSwitchTimestamps::fill_row(int row, const SwapRun &run, const SwapRun *reference)
{
    const KovraThemeAbstract &theme = CurrentTheme::theme();
    // The wrapper widget exists to centre the radio button in its cell; the table takes ownership
    // of it.
    auto *cell = new QWidget(tableWidget);
    auto *cell_layout = new QHBoxLayout(cell);
    cell_layout->setContentsMargins(0, 0, 0, 0);
    cell_layout->setAlignment(Qt::AlignCenter);
    auto *radio = new QRadioButton(cell);
    cell_layout->addWidget(radio);
    radioGroup->addButton(radio, row);
    tableWidget->setCellWidget(row, Radio, cell);

    const auto item = [&](Column column, const QString &text, Qt::Alignment alignment) {
        auto *entry = new QTableWidgetItem(text);
        entry->setTextAlignment(alignment | Qt::AlignVCenter);
        tableWidget->setItem(row, column, entry);
    };
    item(Index, run.index, Qt::AlignHCenter);
    item(Stnr, run.stnr, Qt::AlignHCenter);
    item(Name, run.name, Qt::AlignHCenter);
    item(Start, run.start.daytime, Qt::AlignHCenter);
    item(Stop, run.stop.daytime, Qt::AlignHCenter);
    // A time of 0 counts as "not recorded"; the run time cell then stays empty.
    const bool complete = run.start.millis != 0 && run.stop.millis != 0;
    item(Laufzeit, complete ? run_time(run.stop.millis - run.start.millis) : QString(), Qt::AlignRight);
    item(NewTime, QStringLiteral("-"), Qt::AlignRight);

    // Starts at Index because the Radio column holds a cell widget and no item, so item() would
    // return null there. Without colours only the tooltip is set.
    const auto paint = [&](const std::optional<ColorTuple> &colours, const QString &tip) {
        cell->setToolTip(tip);
        for (int column = Index; column < ColumnCount; ++column) {
            QTableWidgetItem *entry = tableWidget->item(row, column);
            if (colours)
                entry->setBackground(colours->background());
            entry->setToolTip(tip);
        }
    };
    // The reference run cannot be swapped with itself, so its row is marked, its button disabled
    // and the new time left at "-".
    if (row == m_reference_row) {
        radio->setEnabled(false);
        cell->setStyleSheet(theme.Ready_Style);
        paint(theme.Ready, QString());
        return;
    }
    // Without a reference row both values are 0, which skips the two checks below and leaves the
    // row selectable and uncoloured.
    const qlonglong reference_start = reference ? reference->start.millis : 0;
    const qlonglong reference_stop = reference ? reference->stop.millis : 0;
    // The reference run would keep its start and get this row's stop. With a reference start of
    // 10000, a stop of 65000 gives 55000 and is offered; a stop of 9000 gives -1000 and disables
    // the row. A result of exactly 0 is refused too.
    if (run.stop.millis != 0 && reference_start != 0) {
        const qlonglong new_time = run.stop.millis - reference_start;
        if (new_time <= 0) {
            radio->setEnabled(false);
            paint(theme.NaS, tr("Dieser Zeitstempel würde eine negative Laufzeit ergeben"));
        } else {
            tableWidget->item(row, NewTime)->setText(run_time(new_time));
            paint(theme.AdS, tr("Zeitstempel-Tausch ist möglich"));
        }
    }
    // Looks at the other half of the swap: this row's start with the reference's stop. A start of
    // 40000 and a reference stop of 30000 give -10000, which only recolours the row as a hint and
    // leaves it selectable. Rows already disabled keep their own tooltip.
    if (run.start.millis != 0 && reference_stop != 0 && reference_stop - run.start.millis <= 0 && radio->isEnabled())
        paint(theme.NiZ, tr("Hinweis: nach dem Tausch wird die Laufzeit dieser Zeile negativ!"));
}

bool DialogQuistorSwitchTimestamps::choosable(int row) const
{
    return row != m_reference_row && radioGroup->button(row) && radioGroup->button(row)->isEnabled();
}

// Lets the radio button follow the selected row and rejects rows that cannot be chosen. If row 2
// is selected and the user clicks a disabled row 4, row 4 is deselected, row 2 selected again, and
// the radio button stays on row 2.
void DialogQuistorSwitchTimestamps::selection_changed(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The select() calls below emit selectionChanged synchronously; without this flag the undo
    // would re-enter the handler.
    if (m_adjusting)
        return;
    QItemSelectionModel *model = tableWidget->selectionModel();
    const QModelIndexList chosen = selected.indexes();
    if (std::any_of(chosen.begin(), chosen.end(), [this](const QModelIndex &i) { return !choosable(i.row()); })) {
        // A row that cannot be chosen is never selected: the change is undone.
        m_adjusting = true;
        model->select(selected, QItemSelectionModel::Deselect);
        model->select(deselected, QItemSelectionModel::Select);
        m_adjusting = false;
        return;
    }
    const QItemSelection now = model->selection();
    // Clearing the selection leaves the last checked radio button, and so the answer, as it was.
    if (now.isEmpty())
        return;
    // With several rows selected, the top row of the first range decides.
    const int top = now.first().top();
    if (choosable(top))
        radioGroup->button(top)->setChecked(true);
}

// Acts only when the clicked row is not already the sole selection. selectRow leads back into
// selection_changed, but its setChecked emits no idClicked, so the two handlers cannot loop.
void DialogQuistorSwitchTimestamps::radio_clicked(int row)
{
    const QModelIndexList rows = tableWidget->selectionModel()->selectedRows();
    if (rows.size() != 1 || rows.first().row() != row)
        tableWidget->selectRow(row);
}

// The position in the list given to the constructor, or -1 when no radio button is checked.
int DialogQuistorSwitchTimestamps::get_inputs() const
{
    return radioGroup->checkedId();
}
