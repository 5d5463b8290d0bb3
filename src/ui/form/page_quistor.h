#pragma once
// Page 0 of the main window's page stack: `pageQuistor`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageQuistor
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageQuistor;

    // Builds the page and appends it to the page stack (it becomes index 0).
    void setupPageQuistor(QStackedWidget *stackedWidget);
    void retranslatePageQuistor();
};
