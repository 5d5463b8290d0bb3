#pragma once
// The picker of stamps that no run uses yet.

#include "core/dataframe.h"

#include <QDialog>
#include <QVariantMap>

class QDialogButtonBox;
class QTableView;

class DialogTimestampSelect : public QDialog
{
    Q_OBJECT

public:
    // `rows` has the columns of UnusedTimestamps::columns.
    DialogTimestampSelect(QWidget *parent, const DataFrame &rows);

    // Empty until Ok; then "selected_row" with the chosen row's values, absent without a selection.
    QVariantMap data;

    QTableView *tableViewTimestamps = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private:
    void take_selection();

    DataFrame m_rows;
};
