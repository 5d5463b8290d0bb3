#pragma once
// Page 5 of the main window's page stack: `pageSQL`, an SQL console on the race database.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageSql
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageSQL;
    QVBoxLayout *verticalLayoutPageSql;
    QWidget *pageSqlContentarea;
    QVBoxLayout *verticalLayoutPageSqlContentarea;
    QWidget *horizontalLayoutSql1;
    QHBoxLayout *horizontalLayoutSqlHeader;
    QLabel *welcomeText;
    QLabel *labelSqlSqliteVersion;
    QTextEdit *textEditSql;
    QLabel *labelSqlWarning;
    QHBoxLayout *horizontalLayoutSqlButtons;
    QPushButton *buttonExecuteSql;
    QPushButton *pushButtonTestdaten;
    QLabel *labelSqlResult;
    QTextEdit *textEditSqlResult;

    // Builds the page and appends it to the page stack (it becomes index 5).
    void setupPageSql(QStackedWidget *stackedWidget);
    void retranslatePageSql();
};
