#pragma once
// Editing the two stamps of a time, with their difference, the run time and the times of day.

#include "mainwindow/quistor/abstract_dialog_zeiten.h"

class QLabel;
class QLineEdit;
class QPushButton;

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
