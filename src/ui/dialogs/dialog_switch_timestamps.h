#pragma once
// The choice of the run whose finish stamp is exchanged with the marked run's: one row per run
// in finish order, a radio button each; runs that would get a negative time cannot be chosen.

#include "timing/swap_runs.h"

#include <QDialog>

class QButtonGroup;
class QDialogButtonBox;
class QItemSelection;
class QTableWidget;

class DialogQuistorSwitchTimestamps : public QDialog
{
    Q_OBJECT

public:
    DialogQuistorSwitchTimestamps(QWidget *parent, const QList<SwapRun> &times, const QString &index);

    // The row of the chosen run, -1 when none is chosen.
    int get_inputs() const;

    QTableWidget *tableWidget = nullptr;
    QButtonGroup *radioGroup = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private:
    void fill_row(int row, const SwapRun &run, const SwapRun *reference);
    void selection_changed(const QItemSelection &selected, const QItemSelection &deselected);
    void radio_clicked(int row);
    bool choosable(int row) const;

    int m_reference_row = -1;
    bool m_adjusting = false;
};
