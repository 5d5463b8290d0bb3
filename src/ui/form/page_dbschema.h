#pragma once
// Page 8 of the main window's page stack: `pageDbSchema`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageDbSchema
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageDbSchema;

    // Builds the page and appends it to the page stack (it becomes index 8).
    void setupPageDbSchema(QStackedWidget *stackedWidget);
    void retranslatePageDbSchema();
};
