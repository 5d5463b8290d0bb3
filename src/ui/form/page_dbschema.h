#pragma once
// Page 8 of the main window's page stack: `pageDbSchema`, the comparison of the stored database
// schema with the expected one.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageDbSchema
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageDbSchema;
    QVBoxLayout *verticalLayoutDbSchema;
    QHBoxLayout *horizontalLayoutDbSchemaTitel;
    QLabel *DbSchemaLabel;
    QPushButton *DbSchemaCheckPushButton;
    QFormLayout *formLayoutDbSchema;
    QLabel *DbSchemaTabellenLabel;
    QLineEdit *DbSchemaTabellenLineEdit;
    QLabel *DbSchemaIndizesLabel;
    QLineEdit *DbSchemaIndizesLineEdit;
    QLabel *DbSchemaViewsLabel;
    QLineEdit *DbSchemaViewsLineEdit;
    QLabel *DbSchemaTriggerLabel;
    QLineEdit *DbSchemaTriggerLineEdit;
    QVBoxLayout *verticalLayoutDbSchemaStruktur;
    QLabel *DbSchemaStrukturLabel;
    QPlainTextEdit *DbSchemaStrukturPlainTextEdit;

    // Builds the page and appends it to the page stack (it becomes index 8).
    void setupPageDbSchema(QStackedWidget *stackedWidget);
    void retranslatePageDbSchema();
};
