#pragma once
// Page 1 of the main window's page stack: `pageVeranstaltungen`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageVeranstaltungen
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageVeranstaltungen;

    // Builds the page and appends it to the page stack (it becomes index 1).
    void setupPageVeranstaltungen(QStackedWidget *stackedWidget);
    void retranslatePageVeranstaltungen();
};
