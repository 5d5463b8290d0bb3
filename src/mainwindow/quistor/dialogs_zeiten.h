#pragma once
// The dialogs of the time corrections: entering a time by hand, editing the two stamps of a time,
// and the picker of stamps that no run uses yet. Stamps are whole 1/10000 s since midnight.
// The picker shows its stamps through a model of src/models/, so these dialogs live in the window
// layer with the group that opens them, not in ui/dialogs.

#include "core/dataframe.h"

#include <QDialog>
#include <QVariantMap>

#include <functional>

class MessageBoxes;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

// What the dialogs need of the window: its boxes and the way it runs a dialog.
struct DialogZeitenServices
{
    const MessageBoxes &boxes;
    std::function<int(QDialog &)> run_dialog;
};

class AbstractDialogZeiten : public QDialog
{
    Q_OBJECT

public:
    // Empty until Ok; then "startnummer" (absent without a bib box), "zeitstempel_start" and
    // "zeitstempel_ziel".
    QVariantMap data;

    QSpinBox *spinBoxBib = nullptr;
    QSpinBox *spinBoxTimestampStart = nullptr;
    QSpinBox *spinBoxTimestampStop = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Fills the start ("start") or finish (any other text) stamp from the picker; the dialog
    // stays open.
    void select_unused_timestamp(const QString &station = QStringLiteral("start"));

protected:
    // Throws KovraRuntimeException when the form cannot be loaded.
    AbstractDialogZeiten(QWidget *parent, const DialogZeitenServices &services, const QString &form);
    void accepted_();
    // A picker button's slot: a database error becomes the error box.
    std::function<void()> picker_slot(const QString &station);

private:
    DialogZeitenServices m_services;
};

class DialogZeitHinzufuegen : public AbstractDialogZeiten
{
    Q_OBJECT

public:
    DialogZeitHinzufuegen(QWidget *parent, const DialogZeitenServices &services);

    QPushButton *pushButtonSelectStopTimestamp = nullptr;
};

class DialogZeitBearbeiten : public AbstractDialogZeiten
{
    Q_OBJECT

public:
    // An absent stamp is passed as 0.
    DialogZeitBearbeiten(QWidget *parent, const DialogZeitenServices &services, const QString &bib, int start,
                         int stop);

    QLineEdit *lineEditBib = nullptr;
    // The stamps' difference in 1/10000 s and as the results show a run time ("1:02,30"); beside
    // each stamp its time of day ("14:29:37,582").
    QLineEdit *lineEditDiff = nullptr;
    QLineEdit *lineEditRunTime = nullptr;
    QLabel *labelTimeOfDayStart = nullptr;
    QLabel *labelTimeOfDayStop = nullptr;
    QPushButton *pushButtonSelectStartTimestamp = nullptr;
    QPushButton *pushButtonSelectStopTimestamp = nullptr;

private:
    void update_diff();
};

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
