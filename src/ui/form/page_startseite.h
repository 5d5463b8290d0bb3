#pragma once
// Page 7 of the main window's page stack: `pageStartseite`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageStartseite
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageStartseite;

    // Builds the page and appends it to the page stack (it becomes index 7).
    void setupPageStartseite(QStackedWidget *stackedWidget);
    void retranslatePageStartseite();
};
