// Database administration of the main window: backup and the SQL console.

#include "mainwindow/mainwindow.h"

#include "core/config.h"
#include "core/exceptions.h"
#include "database/database.h"
#include "database/initdb.h"
#include "ui/form/mainwindow_form.h"
#include "ui/sql_console.h"

namespace {

QString database_file(const MainWindow &window)
{
    return window.data_path + "/" + window.config.get("Kovra", "db_name");
}

} // namespace

void MainWindow::database_backup()
{
    KovraDatabase::checkpoint();
    const QString path = SqlConsole::backup_file_name(user_data_path, seams.clock());
    InitKovraDatabase(database_file(*this)).backup_database(path);
    msg_box(QMessageBox::Information, tr("Information"),
            tr("Ein Backup der Datenbank wurde in die Datei %1 geschrieben").arg(path), QMessageBox::Ok);
}

void MainWindow::database_execute_sql()
{
    form->textEditSqlResult->clear();
    try {
        InitKovraDatabase schema(database_file(*this));
        form->textEditSqlResult->setPlainText(
            SqlConsole::execute(form->textEditSql->toPlainText(), db, schema));
    } catch (const KovraError &error) {
        qWarning().noquote() << "SQL console failed:" << error.message;
        show_error_message(error.message);
    } catch (const std::exception &error) {
        qWarning().noquote() << "SQL console failed:" << error.what();
        show_error_message(QString::fromUtf8(error.what()));
    }
}
