#pragma once
// The administration pages' widgets, split by the topic that owns them. `AdminController` builds
// each part from the generated form and hands it to its topic alone. The fields keep the form's
// names, so a search for a widget finds its owner.

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class RefreshingTabWidget;

// `SqlPage`: the SQL console (page 5) and the schema check (page 8).
struct SqlPageWidgets
{
    QLabel *labelSqlSqliteVersion;
    const QTextEdit *textEditSql;
    QTextEdit *textEditSqlResult;
    QLineEdit *DbSchemaTabellenLineEdit;
    QLineEdit *DbSchemaIndizesLineEdit;
    QLineEdit *DbSchemaViewsLineEdit;
    QLineEdit *DbSchemaTriggerLineEdit;
    QPlainTextEdit *DbSchemaStrukturPlainTextEdit;
};

// `TablesPage`: the tables page; the display mode's button group comes beside it.
struct TablesPageWidgets
{
    // Tab i holds the view of catalogue entry i.
    RefreshingTabWidget *tabWidgetDatenbank;
    const QAbstractButton *radioButtonDbRawData;
};
