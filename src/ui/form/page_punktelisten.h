#pragma once
// Page 9 of the main window's page stack: `pagePunktelisten`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PagePunktelisten
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pagePunktelisten;

    // Builds the page and appends it to the page stack (it becomes index 9).
    void setupPagePunktelisten(QStackedWidget *stackedWidget);
    void retranslatePagePunktelisten();
};
