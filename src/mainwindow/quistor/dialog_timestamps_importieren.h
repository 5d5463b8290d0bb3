#pragma once
// The row choice of the event-log import: the rows read from the file, of which the user marks
// those to store. It shows them through a model of src/models/, so it lives in the window layer
// with the group that opens it, not in ui/dialogs.

#include "core/dataframe.h"

#include <QDialog>

class QDialogButtonBox;
class QTableView;

class DialogTimestampsImportieren : public QDialog
{
    Q_OBJECT

public:
    // Throws KovraRuntimeException when the form cannot be loaded.
    DialogTimestampsImportieren(QWidget *parent, const DataFrame &table);

    // Empty until Ok; then the marked rows in the order they were marked, with the table's columns.
    DataFrame selected_timestamps;

    QTableView *tableViewTimestamps = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private:
    void take_selection();

    DataFrame m_table;
};
