#pragma once
// Page 6 of the main window's page stack: `pageDatenbank`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageDatenbank
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageDatenbank;

    // Builds the page and appends it to the page stack (it becomes index 6).
    void setupPageDatenbank(QStackedWidget *stackedWidget);
    void retranslatePageDatenbank();
};
