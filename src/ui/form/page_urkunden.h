#pragma once
// Page 4 of the main window's page stack: `pageUrkunden`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageUrkunden
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageUrkunden;

    // Builds the page and appends it to the page stack (it becomes index 4).
    void setupPageUrkunden(QStackedWidget *stackedWidget);
    void retranslatePageUrkunden();
};
