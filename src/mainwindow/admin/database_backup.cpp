// Backup, restore, rebuild and test data of the administration group.

#include "mainwindow/admin/database_backup.h"

#include "core/error_text.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "database/initdb.h"
#include "mainwindow/wkv/busy_workers.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"
#include "ui/sql_console.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QWidget>

namespace {

QString restart_notice(const QString &first_line)
{
    return first_line + "\n" + ::tr("ACHTUNG!") + "\n" + ::tr("Bitte das Programm neu starten.") + "\n\n"
        + ::tr("Das Programm wird jetzt beendet.");
}

QString failure_notice(const QString &first_line, std::exception_ptr error)
{
    return first_line + "\n\n" + exception_text(error) + "\n\n" + ::tr("Das Programm wird jetzt beendet.");
}

// Once the program has stopped taking times, the error box no longer shows; this one says why it ends.
void show_ending_failure(const MessageBoxes &boxes, const QString &first_line, std::exception_ptr error)
{
    const QString text = failure_notice(first_line, error);
    qWarning().noquote() << text;
    boxes.msg_box(QMessageBox::Critical, QStringLiteral("Fehler"), text, QMessageBox::Ok);
}

void close_application_connection()
{
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
}

// Replacing the file under a connection that still holds it may corrupt the new one.
[[noreturn]] void refuse_while_held()
{
    throw KovraDatabaseException(::tr("Die Datenbank-Datei wird noch von einem Vorgang im Hintergrund benutzt und "
                                      "wurde deshalb nicht ersetzt."));
}

} // namespace

DatabaseBackup::DatabaseBackup(QObject *parent, const WindowServices &services, QThreadPool &threadpool)
    : QObject(parent), m_services(services), m_workers(new BusyWorkers(this, services, threadpool))
{
}

void DatabaseBackup::database_backup()
{
    const QString path = SqlConsole::backup_file_name(m_services.user_data_path, m_services.seams.clock());
    auto progress = std::make_shared<WorkerProgress>();
    // The worker's own connection reads one state of the database while the device's writer goes
    // on storing; the file is written whole or, after Abbrechen or a failure, not at all.
    m_workers->start_download(
        QStringLiteral("database_backup"),
        [db_path = m_services.db_path, path, progress] {
            const KovraReadConnection connection(db_path);
            InitKovraDatabase::write_backup(KovraDatabase::sqlite_handle(), path, progress.get());
            return QVariant(path);
        },
        ::tr("Die Datenbank wird in die Datei %1 gesichert.").arg(path),
        [this](const QVariant &written) {
            m_services.boxes.msg_box(QMessageBox::Information, ::tr("Information"),
                                     ::tr("Ein Backup der Datenbank wurde in die Datei %1 geschrieben").arg(written.toString()),
                                     QMessageBox::Ok);
        },
        progress, ::tr("Datenbank-Backup"));
}

void DatabaseBackup::write_safety_backup(InitKovraDatabase &schema, const QString &keep) const
{
    QString path = SqlConsole::backup_file_name(m_services.user_data_path, m_services.seams.clock());
    // A backup made within the same second has the same name; the file about to be restored
    // must not be overwritten by the content it is meant to replace.
    if (!keep.isEmpty() && QFileInfo(path) == QFileInfo(keep))
        path.insert(path.size() - 4, QStringLiteral("_1"));
    schema.backup_database(path);
}

void DatabaseBackup::database_rebuild()
{
    const int choice = m_services.boxes.msg_box(
        QMessageBox::Warning, ::tr("Datenbank leeren und neu aufbauen?"),
        ::tr("Soll der Inhalt der Datenbank wirklich komplett gelöscht und ein neues, leeres Schema aufgebaut werden?"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, Qt::AutoText, ::tr(" Ok + Testdaten anlegen "));
    if (choice != QMessageBox::Ok && choice != 2)
        return;
    // Whatever follows ends the program: it stops taking the device's impulses, which the device
    // keeps for the next start, so that none reaches the database after its safety backup or
    // while the connection is closed.
    const bool let_go = m_services.begin_closing();
    try {
        if (!let_go)
            refuse_while_held();
        InitKovraDatabase schema(m_services.db_path);
        // A mistaken click must not lose the races: the old content is saved first.
        KovraDatabase::checkpoint();
        write_safety_backup(schema);
        schema.keep_ak_templates();
        close_application_connection();
        schema.drop_database();
        schema.create_tables();
        schema.restore_ak_templates();
        if (choice == 2)
            schema.create_test_data();
        m_services.boxes.msg_box(QMessageBox::Information, ::tr("Information"),
                                 restart_notice(::tr("Die Datenbank wurde neu aufgebaut.")), QMessageBox::Ok);
    } catch (const std::exception &) {
        show_ending_failure(m_services.boxes, ::tr("Neuaufbau der Datenbank fehlgeschlagen:"), std::current_exception());
    }
    m_services.window.close();
}

void DatabaseBackup::database_restore()
{
    const QString path = m_services.seams.prompts->open_file_name(
        &m_services.window, ::tr("SQL-Datei mit Datenbank-Backup öffnen"), m_services.user_data_path,
        ::tr("SQL Dateien (*.sql);;Alle Dateien (*.*)"));
    if (path.isEmpty())
        return;
    const int choice = m_services.boxes.msg_box(
        QMessageBox::Warning, ::tr("Datenbank löschen und durch Backup ersetzen?"),
        ::tr("Soll der Inhalt der Datenbank wirklich komplett gelöscht und durch das Backup in %1 ersetzt werden?")
            .arg(path),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (choice != QMessageBox::Ok)
        return;
    InitKovraDatabase schema(m_services.db_path);
    try {
        // Only once the restored file has proven sound: the safety backup (a refused file leaves no
        // copy behind), then the program stops taking the device's impulses, which the device
        // keeps for the next start, so that none reaches the database while it is replaced.
        schema.restore_database(path, [&] {
            write_safety_backup(schema, path);
            if (!m_services.begin_closing())
                refuse_while_held();
            KovraDatabase::checkpoint();
            close_application_connection();
        });
    } catch (const std::exception &) {
        // Once the program has stopped taking times, a failure to replace the file ends it too.
        if (m_services.closing()) {
            show_ending_failure(m_services.boxes, ::tr("Wiederherstellen der Datenbank fehlgeschlagen:"),
                                std::current_exception());
            m_services.window.close();
            return;
        }
        // Refused before it replaces the database: nothing has changed, the program goes on.
        m_services.boxes.show_error_message(::tr("Wiederherstellen der Datenbank fehlgeschlagen:") + "\n\n"
                                            + exception_text(std::current_exception()) + "\n\n"
                                            + ::tr("Die Datenbank ist unverändert."));
        return;
    }
    m_services.boxes.msg_box(QMessageBox::Information, ::tr("Information"),
                             restart_notice(::tr("Die Datenbank wurde aus dem Backup wiederhergestellt.")),
                             QMessageBox::Ok);
    m_services.window.close();
}

void DatabaseBackup::database_generate_testdata()
{
    InitKovraDatabase(m_services.db_path).create_test_data();
    m_services.boxes.msg_box(QMessageBox::Information, ::tr("Information"),
                             restart_notice(::tr("Die Testdaten wurden angelegt.")), QMessageBox::Ok);
    m_services.window.close();
}

void DatabaseBackup::create_test_data()
{
    InitKovraDatabase(m_services.db_path).create_test_data();
}
