#pragma once
// Page 5 of the main window's page stack: `pageSQL`.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageSql
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageSQL;

    // Builds the page and appends it to the page stack (it becomes index 5).
    void setupPageSql(QStackedWidget *stackedWidget);
    void retranslatePageSql();
};
