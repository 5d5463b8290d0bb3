#pragma once
// Page 2 of the main window's page stack: `pageTeilnehmerAltersklassen`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageTeilnehmer
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageTeilnehmerAltersklassen;

    // Builds the page and appends it to the page stack (it becomes index 2).
    void setupPageTeilnehmer(QStackedWidget *stackedWidget);
    void retranslatePageTeilnehmer();
};
