// The SQL page and the schema check of the administration group.

#include "mainwindow/admin/sql_page.h"

#include "core/helper.h"
#include "database/initdb.h"
#include "ui/sql_console.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTextEdit>

SqlPage::SqlPage(QObject *parent, const WindowServices &services, const SqlPageWidgets &widgets)
    : QObject(parent), m_services(services), m_widgets(widgets)
{
}

// The empty label marks that the versions have not been asked for yet, so the query runs on the
// first visit and later visits only switch the page.
void SqlPage::database_show_sql_form()
{
    const SqlPageWidgets &f = m_widgets;
    if (f.labelSqlSqliteVersion->text().isEmpty()) {
        QSqlQuery query;
        // A failed or empty query yields "unbekannt". That text fills the label too, so the query
        // is not tried again.
        const QString application =
            query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next() ? query.value(0).toString() : ::tr("unbekannt");
        f.labelSqlSqliteVersion->setText(::tr("SQLite-Version: %1 (Anwendung), %2 (Schema-Verwaltung)")
                                             .arg(application, InitKovraDatabase::sqlite_library_version()));
    }
    m_services.show_page(Page::Sql);
}

void SqlPage::database_execute_sql()
{
    const SqlPageWidgets &f = m_widgets;
    // Cleared before anything can throw, so a failed statement does not leave the previous result
    // looking like its own.
    f.textEditSqlResult->clear();
    InitKovraDatabase schema(m_services.db_path);
    // Plain text keeps markup in the data from being rendered. The statement gets the default
    // connection and a schema object on the same database path.
    f.textEditSqlResult->setPlainText(SqlConsole::execute(f.textEditSql->toPlainText(), QSqlDatabase::database(), schema));
}

void SqlPage::database_show_schema_check()
{
    m_services.show_page(Page::DbSchema);
    const SqlPageWidgets &f = m_widgets;
    // The report maps a topic to its text; a key it lacks reads as an empty string and blanks its
    // field.
    const QMap<QString, QString> report = InitKovraDatabase(m_services.db_path).check_schema();
    f.DbSchemaTabellenLineEdit->setText(report.value(QStringLiteral("tables")));
    f.DbSchemaIndizesLineEdit->setText(report.value(QStringLiteral("indexes")));
    f.DbSchemaViewsLineEdit->setText(report.value(QStringLiteral("views")));
    f.DbSchemaTriggerLineEdit->setText(report.value(QStringLiteral("triggers")));
    f.DbSchemaStrukturPlainTextEdit->setPlainText(report.value(QStringLiteral("object_details")));
}
