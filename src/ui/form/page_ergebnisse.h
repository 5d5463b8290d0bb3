#pragma once
// Page 3 of the main window's page stack: `pageErgebnisse`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageErgebnisse
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageErgebnisse;

    // Builds the page and appends it to the page stack (it becomes index 3).
    void setupPageErgebnisse(QStackedWidget *stackedWidget);
    void retranslatePageErgebnisse();
};
