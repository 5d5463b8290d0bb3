/*
 * Shows a bib with its two stamps and recomputes the difference, the run time and the times of day
 * whenever either stamp box changes. The base class loads the form, limits the stamp boxes to one
 * day and gathers the values on Ok. The picker buttons go through its picker_slot, and a picked
 * stamp reaches the derived fields by way of the box's valueChanged.
 */
#include "mainwindow/quistor/dialog_zeit_bearbeiten.h"

#include "database/database.h"
#include "ui/dialogs/form_loader.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>

namespace {

// "HH:MM:SS,mmm"; empty for 0 (no stamp).
QString time_of_day(int stamp)
{
    // Stamps count 1/10000 s and QTime takes milliseconds, hence the division: 521775820 becomes
    // 52177582 ms, shown as 14:29:37,582.
    return stamp > 0 ? QTime::fromMSecsSinceStartOfDay(stamp / 10).toString(QStringLiteral("HH:mm:ss,zzz")) : QString();
}

} // namespace

DialogZeitBearbeiten::DialogZeitBearbeiten(QWidget *parent, const DialogZeitenServices &services, const QString &bib,
                                           int start, int stop)
    : AbstractDialogZeiten(parent, services, "ui/DialogEditTime.ui")
{
    lineEditBib = form_child<QLineEdit>(*this, "lineEditBib");
    lineEditDiff = form_child<QLineEdit>(*this, "lineEditDiff");
    lineEditRunTime = form_child<QLineEdit>(*this, "lineEditRunTime");
    labelTimeOfDayStart = form_child<QLabel>(*this, "labelTimeOfDayStart");
    labelTimeOfDayStop = form_child<QLabel>(*this, "labelTimeOfDayStop");
    pushButtonSelectStartTimestamp = form_child<QPushButton>(*this, "pushButtonSelectStartTimestamp");
    pushButtonSelectStopTimestamp = form_child<QPushButton>(*this, "pushButtonSelectStopTimestamp");
    lineEditBib->setText(bib);
    spinBoxTimestampStart->setValue(start);
    spinBoxTimestampStop->setValue(stop);
    // Needed once by hand: the signals are connected further down, and setValue emits nothing when
    // the box already holds that value, as with 0.
    update_diff();
    connect(spinBoxTimestampStart, &QSpinBox::valueChanged, this, &DialogZeitBearbeiten::update_diff);
    connect(spinBoxTimestampStop, &QSpinBox::valueChanged, this, &DialogZeitBearbeiten::update_diff);
    connect(pushButtonSelectStartTimestamp, &QPushButton::clicked, this, picker_slot("start"));
    connect(pushButtonSelectStopTimestamp, &QPushButton::clicked, this, picker_slot("stop"));
}

void DialogZeitBearbeiten::update_diff()
{
    const int start = spinBoxTimestampStart->value();
    const int stop = spinBoxTimestampStop->value();
    // Without a finish this goes negative, while the run time below stays empty.
    lineEditDiff->setText(QString::number(stop - start));
    labelTimeOfDayStart->setText(time_of_day(start));
    labelTimeOfDayStop->setText(time_of_day(stop));
    // Truncated to hundredths, as the results list shows it.
    lineEditRunTime->setText(stop > 0 ? KovraDatabase::time_from_splitseconds(stop - start) : QString());
}
