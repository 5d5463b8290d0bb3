// Database administration of the main window: backup, restore, rebuild, the SQL console and the
// tables page.

#include "mainwindow/mainwindow.h"

#include "core/config.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/initdb.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_timing.h"
#include "database/table_definitions_views.h"
#include "models/q_sql_table_models.h"
#include "ui/form/mainwindow_form.h"
#include "ui/form/page_datenbank.h"
#include "ui/form/page_dbschema.h"
#include "ui/sql_console.h"
#include "ui/time_diff.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

#include <functional>

namespace {

// Put together anew on each call, so the schema helpers below work on the file the configuration
// names at that moment. With data_path "/srv/data" and db_name "race.db" the result is
// "/srv/data/race.db".
QString database_file(const MainWindow &window)
{
    return window.data_path + "/" + window.config.get("Kovra", "db_name");
}

// One tab of the tables page. The view belongs to the form. table_info is a factory rather than an
// object because each fill hands a new description over to the function that shows the table.
struct DatabaseTab
{
    QTableView *view;
    std::function<std::unique_ptr<AbstractTableInfo>()> table_info;
    bool read_only = false;
};

// Wraps the construction of one table class in a common function type, so that tabs with different
// classes fit into one list. Nothing is constructed until the function is called.
template <class Table>
std::function<std::unique_ptr<AbstractTableInfo>()> make_info()
{
    return [] { return std::make_unique<Table>(); };
}

// In tab order of the tables page.
QList<DatabaseTab> database_tabs(const Ui_MainWindow &f)
{
    // The position in this list is the tab's index: database_tab_change_handler() looks up the
    // current tab by it, and database_show() takes the first entry for tab 0. A tab added or moved
    // in the form needs the same change here. The trailing true marks the two tables that cannot
    // be edited.
    return {{f.tableViewDbVeranstaltungen, make_info<TableVeranstaltungen>()},
            {f.tableViewDbWettkaempfe, make_info<TableWettkaempfe>()},
            {f.tableViewDbWettkampfmodus, make_info<TableWettkampfmodus>()},
            {f.tableViewDbAltersklassenVorlagen, make_info<TableAltersklassenVorlagen>()},
            {f.tableViewDbAltersklassenVorlagenAltersklassen, make_info<TableAltersklassenVorlagenAltersklassen>()},
            {f.tableViewDbWettkampfAltersklassen, make_info<TableWettkampfAltersklassen>()},
            {f.tableViewDbWettkaempfer, make_info<TableWettkaempfer>()},
            {f.tableViewDbStarter, make_info<TableStarter>()},
            {f.tableViewDbStartreihenfolge, make_info<TableStartreihenfolge>()},
            {f.tableViewDbZeiten, make_info<TableZeiten>()},
            {f.tableViewDbZeitnahmeLogbuch, make_info<TableZeitenLog>()},
            {f.tableViewDbEreignisLogbuch, make_info<TableEreignisLog>()},
            {f.tableViewDbVStarter, make_info<TableVStarter>()},
            {f.tableViewDbVStartliste, make_info<TableVStartliste>()},
            {f.tableViewDbVErgebnisliste, make_info<TableVErgebnisliste>()},
            {f.tableViewDbQuistorStationen, make_info<TableQuistorStationen>(), true},
            {f.tableViewDbZeitenGueltigkeit, make_info<TableZeitenGueltigkeit>(), true},
            {f.tableViewDbDsvPunktelisten, make_info<TableDsvPunktelisten>()},
            {f.tableViewDbDsvPunkte, make_info<TableDsvPunkte>()}};
}

// The mode is recognised by the label of the checked button, so that text must stay "Rohdaten".
// With no button checked the formatted display is used.
bool raw_display(const Ui_MainWindow &f)
{
    const QAbstractButton *checked = f.buttonGroupDbDisplayType->checkedButton();
    return checked && checked->text() == QLatin1String("Rohdaten");
}

// Fills one view in the current display mode; the reference tables are never edited here.
void fill_tab(MainWindow &window, const DatabaseTab &tab)
{
    if (raw_display(*window.form))
        window.show_table_contents_raw(tab.table_info(), tab.view);
    else
        window.show_table_contents(tab.table_info(), tab.view);
    // Comes after the filling, so that this setting is the last one made on the view.
    if (tab.read_only)
        tab.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

} // namespace

void MainWindow::database_backup()
{
    // The backup is made by a helper that knows only the file's path, not the window's connection.
    // The checkpoint first brings the content of the write-ahead log into that file.
    KovraDatabase::checkpoint();
    const QString path = SqlConsole::backup_file_name(user_data_path, seams.clock());
    InitKovraDatabase(database_file(*this)).backup_database(path);
    // Only reached when the backup returned normally; an exception from it leaves the method
    // before success is reported.
    msg_box(QMessageBox::Information, tr("Information"),
            tr("Ein Backup der Datenbank wurde in die Datei %1 geschrieben").arg(path), QMessageBox::Ok);
}

void MainWindow::database_execute_sql()
{
    // Cleared first, so that a failing statement does not leave the previous result standing as if
    // it were its own.
    form->textEditSqlResult->clear();
    try {
        InitKovraDatabase schema(database_file(*this));
        form->textEditSqlResult->setPlainText(
            SqlConsole::execute(form->textEditSql->toPlainText(), db, schema));
    } catch (const KovraError &error) {
        // KovraError carries its text as a QString and is taken as it is; for other exceptions
        // what() is read as UTF-8. Either way the program goes on and the result field stays
        // empty.
        qWarning().noquote() << "SQL console failed:" << error.message;
        show_error_message(error.message);
    } catch (const std::exception &error) {
        qWarning().noquote() << "SQL console failed:" << error.what();
        show_error_message(QString::fromUtf8(error.what()));
    }
}

void MainWindow::database_show()
{
    form->stackedWidget->setCurrentIndex(6);
    form->tabWidgetDatenbank->setCurrentIndex(0);
    // Runs on each visit to the page. Without the unique connection every visit would add another
    // one, and after three visits a single request would refresh three times.
    connect(form->tabWidgetDatenbank, &RefreshingTabWidget::refresh_requested, this, &MainWindow::database_refresh,
            Qt::UniqueConnection);
    // The first tab is filled anew on each visit; the others are filled by
    // database_tab_change_handler() when they are first opened.
    fill_tab(*this, database_tabs(*form).first());
}

void MainWindow::database_tab_change_handler()
{
    const QList<DatabaseTab> tabs = database_tabs(*form);
    // The index is -1 when there is no current tab. A tab whose view has a model is left alone:
    // loading happens once, and later updates come from database_refresh().
    const int index = form->tabWidgetDatenbank->currentIndex();
    if (index < 0 || index >= tabs.size() || tabs[index].view->model())
        return;
    fill_tab(*this, tabs[index]);
}

void MainWindow::database_change_display_mode()
{
    // Goes through every tab, not only the visible one. A view without a model counts as not
    // loaded, so the other tabs are filled in the new mode when they are next opened.
    for (const DatabaseTab &tab : database_tabs(*form)) {
        QAbstractItemModel *old = tab.view->model();
        // Editors of the formatted display must not stay on the raw columns.
        for (int column = 0; old && column < old->columnCount(); ++column)
            tab.view->setItemDelegateForColumn(column, nullptr);
        // The view lets go of the model before it is deleted. The delegates had to be reset before
        // that, while the old model could still tell its number of columns. For a tab not yet
        // opened old is null, and both the loop and the delete do nothing.
        tab.view->setModel(nullptr);
        delete old;
    }
    // Refills only the first tab and makes it the current one, whichever tab was open before.
    database_show();
}

void MainWindow::database_refresh()
{
    // Tabs not yet opened have no model, so the cast yields null and they are skipped; a refresh
    // does not load them.
    for (const DatabaseTab &tab : database_tabs(*form))
        if (auto *model = qobject_cast<QSqlTableModel *>(tab.view->model()))
            model->select();
}

QSqlTableModel *MainWindow::show_table_contents_raw(std::unique_ptr<AbstractTableInfo> table_info, QTableView *target)
{
    // Copied before table_info is moved into the model on the next line; afterwards the pointer is
    // empty.
    const QString table_name = table_info->table_name;
    auto *model = new KovraSqlTableModel(std::move(table_info), target);
    // Connected before select(), so that an error signalled during loading already reaches the
    // user.
    connect(model, &KovraSqlTableModel::error, this, [this](const QString &text) { show_error_message(text); });
    if (!model->select())
        show_error_message(model->lastError().text());
    target->setModel(model);
    // The description now belongs to the model; the reference is good for as long as the model
    // lives.
    const AbstractTableInfo &info = *model->table_info;
    const int known = info.real_column_names().size();
    for (int section = 0; section < model->columnCount(); ++section) {
        // The view may come from the formatted display with hidden columns and editors of its own,
        // so each column is set back before it gets its width.
        target->setColumnHidden(section, false);
        target->setItemDelegateForColumn(section, nullptr);
        target->horizontalHeader()->setSectionResizeMode(section, QHeaderView::Interactive);
        // The table in the file can have more columns than its description. With 12 columns and 10
        // described, sections 0 to 9 get their widths, while 10 and 11 keep the view's width and
        // are logged.
        if (section < known)
            target->setColumnWidth(section, info.column(section).width);
        else
            qWarning().noquote() << QStringLiteral("unknown column index %1 of table %2 requested").arg(section).arg(table_name);
    }
    return model;
}

void MainWindow::database_show_schema_check()
{
    form->stackedWidget->setCurrentIndex(8);
    // The report is a map from object kind to text; a kind missing from it yields an empty string
    // and so an empty field.
    const QMap<QString, QString> report = InitKovraDatabase(database_file(*this)).check_schema();
    form->DbSchemaTabellenLineEdit->setText(report.value(QStringLiteral("tables")));
    form->DbSchemaIndizesLineEdit->setText(report.value(QStringLiteral("indexes")));
    form->DbSchemaViewsLineEdit->setText(report.value(QStringLiteral("views")));
    form->DbSchemaTriggerLineEdit->setText(report.value(QStringLiteral("triggers")));
    form->DbSchemaStrukturPlainTextEdit->setPlainText(report.value(QStringLiteral("object_details")));
}

// Saves the present content before it is replaced. Callers run it while the old tables still exist
// and inside their try block, so an exception here stops them before anything is dropped. An empty
// keep means that no file has to be spared.
void MainWindow::write_safety_backup(InitKovraDatabase &schema, const QString &keep)
{
    KovraDatabase::checkpoint();
    // The name comes from the clock. When it denotes the same file as keep, "_1" goes in before
    // the last four characters, so a name ending in "a.sql" then ends in "a_1.sql". QFileInfo
    // compares the files meant, not the spelling of the paths.
    QString path = SqlConsole::backup_file_name(user_data_path, seams.clock());
    // A backup made within the same second has the same name; the file about to be restored
    // must not be overwritten by the content it is meant to replace.
    if (!keep.isEmpty() && QFileInfo(path) == QFileInfo(keep))
        path.insert(path.size() - 4, QStringLiteral("_1"));
    schema.backup_database(path);
}

namespace {

// Both notices announce the end of the program, so whoever shows one has to call close()
// afterwards.
QString restart_notice(const QString &first_line)
{
    return first_line + "\n" + ::tr("ACHTUNG!") + "\n" + ::tr("Bitte das Programm neu starten.") + "\n\n"
        + ::tr("Das Programm wird jetzt beendet.");
}

QString failure_notice(const QString &first_line, const std::exception &error)
{
    return first_line + "\n\n" + QString::fromUtf8(error.what()) + "\n\n" + ::tr("Das Programm wird jetzt beendet.");
}

} // namespace

void MainWindow::database_rebuild()
{
    const int choice = msg_box(QMessageBox::Warning, ::tr("Datenbank leeren und neu aufbauen?"),
                               ::tr("Soll der Inhalt der Datenbank wirklich komplett gelöscht und ein neues, leeres "
                                    "Schema aufgebaut werden?"),
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, Qt::AutoText,
                               ::tr(" Ok + Testdaten anlegen "));
    // 2 is the result for the additional third button, which rebuilds and then adds test data. Any
    // other answer than this and Ok leaves the database untouched.
    if (choice != QMessageBox::Ok && choice != 2)
        return;
    try {
        InitKovraDatabase schema(database_file(*this));
        // A mistaken click must not lose the races: the old content is saved first.
        write_safety_backup(schema);
        // The age-group templates survive the rebuild: they are taken out before the tables are
        // dropped and put back once the new tables exist. Moving either call across
        // drop_database() or create_tables() would lose them.
        schema.keep_ak_templates();
        // The window's own connection must not stay on the file while its tables are dropped and
        // created. From here on nothing in the window can use db, which is why the program ends
        // afterwards.
        db.close();
        schema.drop_database();
        schema.create_tables();
        schema.restore_ak_templates();
        if (choice == 2)
            schema.create_test_data();
        msg_box(QMessageBox::Information, ::tr("Information"), restart_notice(::tr("Die Datenbank wurde neu aufgebaut.")),
                QMessageBox::Ok);
    } catch (const std::exception &error) {
        // Also ends in close() below: after a failure halfway through, the connection may be
        // closed and the schema incomplete.
        show_error_message(failure_notice(::tr("Neuaufbau der Datenbank fehlgeschlagen:"), error));
    }
    close();
}

void MainWindow::database_restore()
{
    const QString path = seams.prompts->open_file_name(this, ::tr("SQL-Datei mit Datenbank-Backup öffnen"),
                                                       QDir::currentPath(),
                                                       ::tr("SQL Dateien (*.sql);;Alle Dateien (*.*)"));
    // An empty path means that the file dialog was cancelled; nothing has been touched yet.
    if (path.isEmpty())
        return;
    const int choice =
        msg_box(QMessageBox::Warning, ::tr("Datenbank löschen und durch Backup ersetzen?"),
                ::tr("Soll der Inhalt der Datenbank wirklich komplett gelöscht und durch das Backup in %1 ersetzt werden?")
                    .arg(path),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (choice != QMessageBox::Ok)
        return;
    try {
        InitKovraDatabase schema(database_file(*this));
        // The chosen file is passed along so that the safety backup cannot be written over it.
        write_safety_backup(schema, path);
        db.close();
        schema.restore_database(path);
        msg_box(QMessageBox::Information, ::tr("Information"),
                restart_notice(::tr("Die Datenbank wurde aus dem Backup wiederhergestellt.")), QMessageBox::Ok);
    } catch (const std::exception &error) {
        show_error_message(failure_notice(::tr("Wiederherstellen der Datenbank fehlgeschlagen:"), error));
    }
    // Reached after success and failure alike. The schema helper was local to the try block and is
    // gone by now.
    close();
}

void MainWindow::database_generate_testdata()
{
    try {
        InitKovraDatabase(database_file(*this)).create_test_data();
    } catch (const KovraError &error) {
        // A second run hits the unique keys of the first; the user must see why nothing happened.
        show_error_message(error.message);
        // Unlike a failed rebuild this leaves the program running, since the window's connection
        // was not closed.
        return;
    }
    msg_box(QMessageBox::Information, ::tr("Information"), restart_notice(::tr("Die Testdaten wurden angelegt.")),
            QMessageBox::Ok);
    close();
}

// Creates the data without a question, a notice or the end of the program; an exception goes on to
// the caller.
void MainWindow::create_test_data()
{
    InitKovraDatabase(database_file(*this)).create_test_data();
}

void MainWindow::database_show_sql_form()
{
    // The label serves as the marker: once it has a text, later visits skip the query.
    if (form->labelSqlSqliteVersion->text().isEmpty()) {
        QSqlQuery query(db);
        // Asks the window's own connection, while the second figure comes from the library of the
        // schema administration; the two can differ. If the query fails, the first reads
        // "unbekannt".
        const QString application =
            query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next() ? query.value(0).toString() : ::tr("unbekannt");
        form->labelSqlSqliteVersion->setText(::tr("SQLite-Version: %1 (Anwendung), %2 (Schema-Verwaltung)")
                                                 .arg(application, InitKovraDatabase::sqlite_library_version()));
    }
    form->stackedWidget->setCurrentIndex(5);
}

void MainWindow::compute_time_diff(QTableView *table_view)
{
    // QSqlTableModel derives from QSqlQueryModel, so editable tables and plain query results are
    // both accepted. Any other model gives null and ends in the message below.
    const auto *model = qobject_cast<const QSqlQueryModel *>(table_view->model());
    // A view without a model has no selection model either. selectedRows() counts only rows
    // selected across all their columns, so two single marked cells are not enough.
    const QModelIndexList rows = table_view->selectionModel() ? table_view->selectionModel()->selectedRows()
                                                              : QModelIndexList();
    if (!model || rows.size() != 2) {
        show_error_message(::tr("Bitte markiere genau zwei Zeilen, um deren Zeitdifferenz zu berechnen."));
        return;
    }
    // The rows come in the order the selection model returns them, which need not be their order
    // in the table.
    const QSqlRecord a = model->record(rows[0].row());
    const QSqlRecord b = model->record(rows[1].row());
    // The values are looked up by column name, so the model must carry these three names. A column
    // it lacks gives an invalid value, which is handed to TimeDiff like any other.
    const QString stamp = QStringLiteral("geraete_zeitstempel"), device = QStringLiteral("geraete_zeit"),
                  stored = QStringLiteral("created");
    msg_box(QMessageBox::Information, ::tr("Zeitdifferenz"),
            ::tr("Die Zeitdifferenz der Geräte-Zeitstempel der gewählten Zeilen beträgt:") + "\n"
                + TimeDiff::stamp_difference(a.value(stamp), b.value(stamp)) + "\n\n"
                + ::tr("Die Differenz der Geräte-Datum/Uhrzeiten der gewählten Zeilen beträgt:") + "\n"
                + TimeDiff::datetime_difference(a.value(device), b.value(device)) + "\n\n"
                + ::tr("Die Differenz der Datenbank-Speicherzeitpunkte der gewählten Zeilen beträgt:") + "\n"
                + TimeDiff::datetime_difference(a.value(stored), b.value(stored)),
            QMessageBox::Ok);
}
