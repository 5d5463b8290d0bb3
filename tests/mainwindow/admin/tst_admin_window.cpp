/*
 * Drives the main window's administration pages (tables, SQL, schema check, backup, restore and
 * rebuild) through their actions and buttons, against an SQLite file made anew for each case.
 * Message boxes and file dialogs are answered from a script that a case fills before it triggers
 * an action, and the boxes shown are read back afterwards. Timers and modal dialogs are caught and
 * recorded instead of run. Cases that check what was stored end the window first and read the file
 * through a separate connection, so the window must not be used after that.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "database/initdb.h"
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/admin/database_backup.h"
#include "mainwindow/admin/tables_page.h"
#include "mainwindow/table_reads.h"
#include "mainwindow/mainwindow.h"
#include "support/testseams.h"
#include "support/testmaincontext.h"
#include "ui/add_record_dialog.h"
#include "ui/form/mainwindow_form.h"
#include "ui/form/page_datenbank.h"
#include "ui/form/page_sql.h"
#include "ui/version_check.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTextBrowser>
#include <QSqlDatabase>
#include <QTest>

#include <memory>

// The real main window on the temporary data folder, driven through its widgets.
class TestAdminWindow : public QObject
{
    Q_OBJECT

private:
    KovraConfig m_config;
    // Shared with the window's seams. It outlives the window in cleanup(), and open_window()
    // replaces it, so answers and boxes from before a restart are gone afterwards.
    std::shared_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
    // Milliseconds the window asked for, in order. The timers themselves are not started.
    QList<int> m_timer_intervals;
    // Column names of every add-record dialog shown, one list per dialog.
    QList<QStringList> m_dialog_fields;

    // The time in the name is fixed, so the cases rely on the window making its backups at that
    // one moment. backup_path("_1") gives the name ending in "14-05-06_1.sql", which a second
    // backup in the same second must take.
    QString backup_path(const QString &suffix = QString()) const
    {
        return DataFolders::user_data_path() + "/velmor_db_backup_2026-02-03_14-05-06" + suffix + ".sql";
    }

    // Ends the window and reads one value with a connection of its own, as after a restart.
    QVariant value_after_restart(const QString &sql)
    {
        // The window has to go before the file is opened again, so m_window is null once this
        // helper has run. QTest calls cleanup() once more after the case, which then finds nothing
        // left to end.
        cleanup();
        InitKovraDatabase schema(DataFolders::data_path() + "/admin.sqlite");
        schema.connect();
        const auto rows = schema.execute(sql);
        // A failed query and an empty result both give an invalid QVariant, which toInt() turns
        // into 0 and toString() into an empty string.
        return rows && !rows->isEmpty() ? rows->first().first() : QVariant();
    }

    // Writes through the default connection, so it has to be called while a window is open and
    // before value_after_restart(). A failed check returns from this helper but does not stop the
    // calling case by itself.
    void insert_event(const QString &name)
    {
        QSqlQuery query(QSqlDatabase::database());
        QVERIFY2(query.exec("INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, datum_von, datum_bis) "
                            "VALUES ('" + name + "', '" + name + "', '2026-02-03', '2026-02-03')"),
                 qPrintable(query.lastError().text()));
    }

    // A window on the current data folder, as after a start of the program.
    void open_window()
    {
        m_prompts = std::make_shared<ScriptedPrompts>();
        WindowSeams seams = test_seams(m_prompts);
        // The timer is recorded and left alone, so nothing fires later in the middle of a case.
        seams.start_timer = [this](QTimer &, int interval_ms) { m_timer_intervals << interval_ms; };
        seams.run_dialog = [this](QDialog &dialog) {
            if (const auto *add = qobject_cast<AddRecordDialog *>(&dialog)) {
                QStringList fields;
                for (const auto &input : add->inputs)
                    fields << input.first;
                m_dialog_fields << fields;
            }
            // Rejecting at once keeps a modal dialog from blocking the test, and no record is
            // added. What can be checked is which fields the dialog offered.
            return int(QDialog::Rejected);
        };
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), DataFolders::data_path(),
                                                DataFolders::user_data_path(), seams);
    }

    // Finds the shortcut by its key among the children of the SQL page, or gives nullptr. The
    // cases emit its signal directly, because a real key press would need a shown window with the
    // focus.
    QShortcut *f8() const
    {
        for (QShortcut *shortcut : m_window->form().pageSQL->findChildren<QShortcut *>())
            if (shortcut->key() == QKeySequence(Qt::Key_F8))
                return shortcut;
        return nullptr;
    }

    // The tables page reads its tables on workers.
    void wait_for_the_tables() const
    {
        // Keeps the event loop running while it waits, so that results from the workers can
        // arrive. Rows must not be counted, selected or compared before this, as a model can be
        // set while its rows are still being read.
        QTRY_VERIFY(m_window->admin().tables().table_reads().idle());
    }

    // Keeps the order in which the actions were added. Other cases pick actions by position, so
    // the order is part of what is tested.
    static QStringList action_texts(const QWidget *view)
    {
        QStringList texts;
        for (const QAction *action : view->actions())
            texts << action->text();
        return texts;
    }

private slots:
    // QTest runs this before each case and before each row of a data-driven case, so no row sees
    // what another one stored.
    void init()
    {
        m_config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        // Must be the same file name that init() and value_after_restart() open themselves, or the
        // cases would look into a different database from the window's.
        m_config.set("Kovra", "db_name", "admin.sqlite");
        // Every case starts on a fresh schema and an empty documents folder.
        QDir(DataFolders::user_data_path()).removeRecursively();
        QDir().mkpath(DataFolders::data_path());
        QDir().mkpath(DataFolders::user_data_path());
        InitKovraDatabase schema(DataFolders::data_path() + "/admin.sqlite");
        schema.drop_database();
        schema.create_tables();
        open_window();
    }

    // The window is destroyed before the default connection is removed, because Qt expects no
    // query or model to use a connection that is being removed. Some cases call this in the middle
    // to stand for the end of the program, so it has to bear being called twice.
    void cleanup()
    {
        m_window.reset();
        m_timer_intervals.clear();
        m_dialog_fields.clear();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    // The check object must not exist until the window is shown. Comparing the whole list shows
    // that show() arms one timer and no other.
    void show_arms_the_version_check_once()
    {
        QVERIFY(!m_window->version_check());
        // The status bar's timers start with the window; only what show() arms counts here.
        m_timer_intervals.clear();
        m_window->show();
        QVERIFY(m_window->version_check());
        QCOMPARE(m_timer_intervals, QList<int>{VersionCheck::first_delay_ms});
    }

    void tables_page_switches_between_formatted_and_raw_display()
    {
        Ui_MainWindow &f = m_window->form();
        // The mode is the button's, whatever language its caption is in.
        f.radioButtonDbRawData->setText(QStringLiteral("Raw data"));
        // Triggering the action opens the page and gives the first tab its model before the call
        // returns, which is why the view can be checked at once.
        f.actionDatenbank_anzeigen->trigger();
        QCOMPARE(f.stackedWidget->currentIndex(), 6);
        QTableView *events = f.tableViewDbVeranstaltungen;
        QVERIFY(events->model());
        // Column 0 is the id. The formatted display hides it, the raw display shows it under its
        // database name.
        QVERIFY(events->isColumnHidden(0));

        f.radioButtonDbRawData->click();
        QVERIFY(events->model());
        // Raw display has to undo everything the formatted one set up: a hidden column or a
        // delegate left behind would still change what is shown.
        for (int column = 0; column < events->model()->columnCount(); ++column) {
            QVERIFY(!events->isColumnHidden(column));
            QVERIFY(!events->itemDelegateForColumn(column));
        }
        QCOMPARE(events->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
        // Switching the mode must reload just the tab on show. A tab that has not been opened yet
        // stays without a model.
        QVERIFY(!f.tableViewDbWettkaempfe->model());

        f.radioButtonDbStyledData->click();
        QVERIFY(events->isColumnHidden(0));
    }

    // A tab gets its model when it is first selected. The two reference tables must refuse
    // editing, and the events tab is checked as the opposite case, so that a page that is
    // read-only throughout would fail.
    void tables_page_fills_tabs_lazily_and_keeps_reference_tables_read_only()
    {
        Ui_MainWindow &f = m_window->form();
        f.actionDatenbank_anzeigen->trigger();
        QVERIFY(!f.tableViewDbQuistorStationen->model());
        f.tabWidgetDatenbank->setCurrentIndex(15);
        QVERIFY(f.tableViewDbQuistorStationen->model());
        // Read on a worker: a view of a whole season takes long to produce its first row.
        wait_for_the_tables();
        // The case inserts no stations: the rows have to be there from a fresh start.
        QVERIFY(f.tableViewDbQuistorStationen->model()->rowCount() > 0);
        QCOMPARE(f.tableViewDbQuistorStationen->editTriggers(), QAbstractItemView::NoEditTriggers);
        f.tabWidgetDatenbank->setCurrentIndex(16);
        QCOMPARE(f.tableViewDbZeitenGueltigkeit->editTriggers(), QAbstractItemView::NoEditTriggers);
        f.tabWidgetDatenbank->setCurrentIndex(0);
        QVERIFY(f.tableViewDbVeranstaltungen->editTriggers() != QAbstractItemView::NoEditTriggers);
    }

    // Whole tables are read as the view scrolls, and let go with their reads once the page is left.
    void leaving_the_tables_page_lets_its_tables_go()
    {
        Ui_MainWindow &f = m_window->form();
        f.actionDatenbank_anzeigen->trigger();
        f.tabWidgetDatenbank->setCurrentIndex(15);
        QVERIFY(f.tableViewDbVeranstaltungen->model() && f.tableViewDbQuistorStationen->model());
        f.actionStartseite->trigger();
        QVERIFY(!f.tableViewDbVeranstaltungen->model());
        QVERIFY(!f.tableViewDbQuistorStationen->model());
        f.actionDatenbank_anzeigen->trigger();
        // Tab 15 was the last one chosen, yet the events table on tab 0 must have a model again
        // after coming back.
        QVERIFY(f.tableViewDbVeranstaltungen->model());
    }

    // A click on a column's head reads the rows in the new order on a worker: the window shows
    // the old order until they are there.
    void a_click_on_a_column_head_sorts_on_a_worker()
    {
        // Inserted in alphabetical order, so the name that should lead in descending order is the
        // last one stored. Reading in stored order could not put it first by chance.
        for (const char *name : {"Alpencup", "Bergpokal", "Zwergenlauf"})
            insert_event(name);
        Ui_MainWindow &f = m_window->form();
        f.actionDatenbank_anzeigen->trigger();
        wait_for_the_tables();
        QTableView *view = f.tableViewDbVeranstaltungen;
        auto *model = qobject_cast<QSqlTableModel *>(view->model());
        const int bezeichnung = model->record().indexOf("bezeichnung");
        const QString first = model->index(0, bezeichnung).data().toString();
        // Setting the indicator has the same effect as a click on the head. The two checks that
        // follow must come before any wait, because they look at the time while the worker is
        // still reading.
        view->horizontalHeader()->setSortIndicator(bezeichnung, Qt::DescendingOrder);
        QVERIFY(m_window->admin().tables().table_reads().reading(view));
        QCOMPARE(model->index(0, bezeichnung).data().toString(), first);
        wait_for_the_tables();
        // The model is taken from the view again, so the check holds whether the read refilled the
        // old model or put a new one in its place.
        QCOMPARE(view->model()->index(0, bezeichnung).data().toString(), QString("Zwergenlauf"));
    }

    void f5_reselects_the_shown_tables()
    {
        Ui_MainWindow &f = m_window->form();
        f.actionDatenbank_anzeigen->trigger();
        wait_for_the_tables();
        QSqlQuery(QSqlDatabase::database())
            .exec("INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, datum_von, datum_bis) "
                  "VALUES ('Testlauf', 'TL', '2026-02-03', '2026-02-03')");
        // Counted after the insert on purpose: the model still holds the rows it read earlier, so
        // the new row is missing from this number until the refresh.
        const int before = f.tableViewDbVeranstaltungen->model()->rowCount();
        emit f.tabWidgetDatenbank->refresh_requested();
        wait_for_the_tables();
        QCOMPARE(f.tableViewDbVeranstaltungen->model()->rowCount(), before + 1);
    }

    // The check runs once on an intact schema and must report OK twice, then again after one index
    // is dropped. Without the first run, an error that is always reported would go unnoticed.
    void schema_check_reports_a_missing_index()
    {
        Ui_MainWindow &f = m_window->form();
        f.actionDatenbank_Schema_ueberpruefen->trigger();
        QCOMPARE(f.stackedWidget->currentIndex(), 8);
        QCOMPARE(f.DbSchemaTabellenLineEdit->text(), QStringLiteral("OK"));
        QCOMPARE(f.DbSchemaIndizesLineEdit->text(), QStringLiteral("OK"));
        QSqlQuery query(QSqlDatabase::database());
        // Indexes that SQLite creates itself for UNIQUE and PRIMARY KEY have no SQL text and
        // cannot be dropped, so they are left out.
        QVERIFY(query.exec("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL LIMIT 1"));
        QVERIFY(query.next());
        // Copied before the query object is used again, as the next exec() discards the current
        // row. Using the same object also ends the read of sqlite_master before the index is
        // dropped.
        const QString index = query.value(0).toString();
        QVERIFY(query.exec("DROP INDEX " + index));
        f.DbSchemaCheckPushButton->click();
        QVERIFY(f.DbSchemaIndizesLineEdit->text().contains("Index fehlt: " + index));
    }

    void rebuild_saves_a_backup_and_keeps_user_templates()
    {
        QSqlQuery query(QSqlDatabase::database());
        // A template that the user added must survive, although the rebuild deletes and recreates
        // the tables around it.
        QVERIFY(query.exec("INSERT INTO altersklassen_vorlagen VALUES (40, 'Vereinsvorlage', NULL)"));
        // The answer is queued before the action is triggered, since the question is asked and
        // answered inside trigger().
        m_prompts->answer(QMessageBox::Ok);
        m_window->form().actionDatenbank_loeschen_und_neu_initialisieren->trigger();
        QVERIFY(QFile::exists(DataFolders::user_data_path() + "/velmor_db_backup_2026-02-03_14-05-06.sql"));
        QCOMPARE(m_prompts->boxes.last().text.split('\n').first(), QStringLiteral("Die Datenbank wurde neu aufgebaut."));
        m_window.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        InitKovraDatabase schema(DataFolders::data_path() + "/admin.sqlite");
        schema.connect();
        const auto kept = schema.execute("SELECT name FROM altersklassen_vorlagen WHERE id = 40");
        QVERIFY(kept && kept->size() == 1);
        QCOMPARE(kept->first().first().toString(), QStringLiteral("Vereinsvorlage"));
    }

    // The first click must succeed and the second must be refused with a German explanation. The
    // restart keeps the file, because init() is not run again, so the second window finds the test
    // data of the first.
    void test_data_a_second_time_says_in_german_what_went_wrong()
    {
        m_window->form().pushButtonTestdaten->click();
        QCOMPARE(m_prompts->boxes.last().text.split('\n').first(), QStringLiteral("Die Testdaten wurden angelegt."));
        // The first run ends the program; the second comes after a restart.
        cleanup();
        open_window();
        m_window->form().pushButtonTestdaten->click();
        // open_window() made a new prompts object, so this counts the boxes of the second run
        // alone.
        QCOMPARE(m_prompts->boxes.size(), 1);
        QVERIFY(m_prompts->boxes[0].text.startsWith("Die Testdaten sind bereits angelegt"));
    }

    void sql_button_shows_the_rows()
    {
        Ui_MainWindow &f = m_window->form();
        f.textEditSql->setPlainText("SELECT 1 AS eins, 'zwei' AS zwei");
        f.buttonExecuteSql->click();
        const QStringList lines = f.textEditSqlResult->toPlainText().split('\n');
        // The time taken differs from run to run, so the first line is checked by its beginning
        // only.
        QVERIFY(lines[0].startsWith("SQL Query completed in "));
        // The result is comma-separated with a header line. Text is quoted and numbers are not,
        // hence 1,"zwei".
        QCOMPARE(lines.mid(1, 2), (QStringList{"\"eins\",\"zwei\"", "1,\"zwei\""}));
    }

    void backup_action_writes_the_file_and_says_where()
    {
        m_window->form().actionDatenbankBackup->trigger();
        const QString path = DataFolders::user_data_path() + "/velmor_db_backup_2026-02-03_14-05-06.sql";
        // The backup may finish after trigger() has returned, so the case waits for the box before
        // it looks for the file.
        QTRY_COMPARE(m_prompts->boxes.size(), 1);
        QVERIFY(QFile::exists(path));
        QCOMPARE(m_prompts->boxes[0].text, "Ein Backup der Datenbank wurde in die Datei " + path + " geschrieben");
    }

    void release_notes_open_from_the_start_page()
    {
        m_window->form().pushButtonReleaseNotes->click();
        // The dialog is a child of the window and is still there after the click, so it can be
        // found without any help from the seams.
        const QList<QDialog *> dialogs = m_window->findChildren<QDialog *>();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0]->windowTitle(), QStringLiteral("Release Notes"));
        const auto *browser = dialogs[0]->findChild<QTextBrowser *>();
        QVERIFY(browser);
        QVERIFY(browser->toPlainText().contains(QStringLiteral("Velmor 1.4.0")));
    }

    // One event is stored before the backup and one after it. The restored database must hold the
    // first alone, while the second must still be found in the safety backup.
    void restore_replaces_the_database_after_a_safety_backup()
    {
        Ui_MainWindow &f = m_window->form();
        insert_event("Gesichert");
        f.actionDatenbankBackup->trigger();
        // The backup has to be complete before the second event is inserted, or that event could
        // end up in the file as well.
        QTRY_COMPARE(m_prompts->boxes.size(), 1);
        insert_event("Nach dem Backup");
        m_prompts->answer_file_name(backup_path());
        m_prompts->answer(QMessageBox::Ok);
        f.actionDatenbankWiederherstellen->trigger();
        // The open program no longer matches the replaced database, so a successful restore must
        // also end it.
        QVERIFY(m_window->about_to_close());
        // Box 0 is the message of the backup made above, so the question of the restore is box 1.
        // Cancel is its default, so that pressing Enter does not delete the database.
        QCOMPARE(m_prompts->boxes[1].title, QStringLiteral("Datenbank löschen und durch Backup ersetzen?"));
        QCOMPARE(m_prompts->boxes[1].default_button, QMessageBox::Cancel);
        QCOMPARE(m_prompts->boxes.last().text,
                 QStringLiteral("Die Datenbank wurde aus dem Backup wiederhergestellt.\nACHTUNG!\n"
                                "Bitte das Programm neu starten.\n\nDas Programm wird jetzt beendet."));
        // Made in the same second as the chosen file, the safety backup must go beside it.
        QFile safety(backup_path("_1"));
        QVERIFY(safety.open(QIODevice::ReadOnly));
        QVERIFY(safety.readAll().contains("Nach dem Backup"));
        // If the later event had survived, group_concat would give both names joined by a comma
        // instead of "Gesichert".
        QCOMPARE(value_after_restart("SELECT group_concat(bezeichnung) FROM veranstaltungen "
                                     "WHERE bezeichnung IN ('Gesichert', 'Nach dem Backup')")
                     .toString(),
                 QStringLiteral("Gesichert"));
    }

    void restore_without_file_or_confirmation_changes_nothing_data()
    {
        QTest::addColumn<bool>("choose_file");
        QTest::newRow("no file chosen") << false;
        QTest::newRow("confirmation cancelled") << true;
    }

    // Covers both ways out of a restore. Without a chosen file there must be no question at all,
    // so 0 boxes. With a file and Cancel there is the question alone, so 1 box.
    void restore_without_file_or_confirmation_changes_nothing()
    {
        QFETCH(bool, choose_file);
        insert_event("Bleibt");
        m_window->admin().backup().database_backup();
        QTRY_COMPARE(m_prompts->boxes.size(), 1);
        // Drops the message of the backup, so that the count further down covers the restore
        // alone.
        m_prompts->boxes.clear();
        if (choose_file) {
            m_prompts->answer_file_name(backup_path());
            m_prompts->answer(QMessageBox::Cancel);
        }
        m_window->form().actionDatenbankWiederherstellen->trigger();
        QVERIFY(!m_window->about_to_close());
        // The file dialog starts where the backups are.
        QCOMPARE(m_prompts->file_dialog_folders, QStringList{DataFolders::user_data_path()});
        QCOMPARE(m_prompts->boxes.size(), choose_file ? 1 : 0);
        // The safety backup belongs to a restore that goes ahead. A file with "_1" here would mean
        // that the work began before the user agreed.
        QVERIFY(!QFile::exists(backup_path("_1")));
        QCOMPARE(value_after_restart("SELECT count(*) FROM veranstaltungen WHERE bezeichnung = 'Bleibt'").toInt(), 1);
    }

    void a_refused_restore_keeps_the_program_and_its_database()
    {
        insert_event("Bleibt");
        const QString broken = DataFolders::user_data_path() + "/kaputt.sql";
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Framed like a backup, but its SQL breaks off halfway.
        file.write("PRAGMA foreign_keys=OFF;\nCREATE TABLE halb (a);\nkein SQL;\nPRAGMA foreign_keys=ON;\n");
        file.close();
        m_prompts->answer_file_name(broken);
        m_prompts->answer(QMessageBox::Ok);
        m_window->form().actionDatenbankWiederherstellen->trigger();
        QVERIFY(!m_window->about_to_close());
        const QString text = m_prompts->boxes.last().text;
        // The reason between the fixed beginning and end comes from the failure itself, so it is
        // left open.
        QVERIFY2(text.startsWith("Wiederherstellen der Datenbank fehlgeschlagen:\n\n"), qPrintable(text));
        QVERIFY2(text.endsWith("\n\nDie Datenbank ist unverändert."), qPrintable(text));
        // Nothing was replaced, so no safety backup was written.
        QCOMPARE(QDir(DataFolders::user_data_path()).entryList({"velmor_db_backup_*.sql"}), QStringList());
        // The program goes on with its connection open again, foreign keys enforced as before.
        insert_event("Danach");
        QSqlQuery query(QSqlDatabase::database());
        // SQLite keeps this setting per connection and normally starts with it off, so a reopened
        // connection has to switch it on again.
        QVERIFY(query.exec("PRAGMA foreign_keys") && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        // 'Bleibt' shows that the old rows are still there, 'Danach' that the reopened connection
        // writes to the same file: together 2.
        QCOMPARE(value_after_restart("SELECT count(*) FROM veranstaltungen WHERE bezeichnung IN ('Bleibt', 'Danach')")
                     .toInt(),
                 2);
    }

    void rebuild_follows_the_chosen_button_data()
    {
        // Held as an int because one choice is an extra button without a StandardButton value. The
        // number 2 is none of those values and marks that choice for the test function.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("races");
        QTest::addColumn<int>("kept_events");
        QTest::newRow("Ok") << int(QMessageBox::Ok) << true << 0 << 0;
        // The old event is gone as with plain Ok, and the 3 races come from the test data created
        // after the rebuild.
        QTest::newRow("Ok + Testdaten anlegen") << 2 << true << 3 << 0;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << 0 << 1;
    }

    void rebuild_follows_the_chosen_button()
    {
        QFETCH(int, button);
        QFETCH(bool, closes);
        QFETCH(int, races);
        QFETCH(int, kept_events);
        insert_event("Vor dem Neuaufbau");
        if (button == 2)
            m_prompts->answer_extra();
        else
            m_prompts->answer(QMessageBox::StandardButton(button));
        m_window->form().actionDatenbank_loeschen_und_neu_initialisieren->trigger();
        // The caption is compared exactly, including the blank at either end.
        QCOMPARE(m_prompts->boxes.first().extra_buttons, QStringList{" Ok + Testdaten anlegen "});
        QCOMPARE(m_window->about_to_close(), closes);
        // The backup file must exist exactly when the rebuild went ahead, so Cancel must leave
        // none.
        QCOMPARE(QFile::exists(backup_path()), closes);
        QCOMPARE(value_after_restart("SELECT count(*) FROM wettkaempfe").toInt(), races);
        // The window was already ended by value_after_restart(), so the file can be opened here
        // for a second question.
        InitKovraDatabase schema(DataFolders::data_path() + "/admin.sqlite");
        schema.connect();
        QCOMPARE(schema.execute("SELECT count(*) FROM veranstaltungen WHERE bezeichnung = 'Vor dem Neuaufbau'")
                     ->first().first().toInt(),
                 kept_events);
    }

    // The program has stopped taking times when the safety backup fails: the box still says why it
    // ends, and the database stays as it was.
    void a_failed_rebuild_says_why_the_program_ends()
    {
        insert_event("Bleibt");
        QVERIFY(QDir(DataFolders::user_data_path()).removeRecursively());
        // An ordinary file takes the folder's name, so the backup cannot be written there and the
        // folder cannot simply be created again.
        QFile in_the_way(DataFolders::user_data_path());
        QVERIFY(in_the_way.open(QIODevice::WriteOnly));
        in_the_way.close();
        m_prompts->answer(QMessageBox::Ok);
        m_window->form().actionDatenbank_loeschen_und_neu_initialisieren->trigger();
        QVERIFY(m_window->about_to_close());
        // The first box is the question, the second the failure.
        QCOMPARE(m_prompts->boxes.size(), 2);
        const ShownBox failure = m_prompts->boxes.last();
        QCOMPARE(failure.title, QStringLiteral("Fehler"));
        QVERIFY2(failure.text.startsWith("Neuaufbau der Datenbank fehlgeschlagen:\n\n"), qPrintable(failure.text));
        QVERIFY2(failure.text.endsWith("\n\nDas Programm wird jetzt beendet."), qPrintable(failure.text));
        // Takes the blocking file away again, so that init() can create the folder for the next
        // case.
        QVERIFY(QFile::remove(DataFolders::user_data_path()));
        QCOMPARE(value_after_restart("SELECT count(*) FROM veranstaltungen WHERE bezeichnung = 'Bleibt'").toInt(), 1);
    }

    // The page must name the SQLite version behind Qt's driver and the one behind
    // InitKovraDatabase, as they can differ.
    void sql_page_names_both_sqlite_versions()
    {
        Ui_MainWindow &f = m_window->form();
        f.actionSQL_Abfrage_ausfuehren->trigger();
        QCOMPARE(f.stackedWidget->currentIndex(), 5);
        QSqlQuery query(QSqlDatabase::database());
        QVERIFY(query.exec("SELECT sqlite_version()") && query.next());
        const QString text = f.labelSqlSqliteVersion->text();
        const QString library = InitKovraDatabase::sqlite_library_version();
        QVERIFY2(text.contains(query.value(0).toString()) && text.contains(library), qPrintable(text));
        // The driver's version has to come first. When both are equal, the first and the last hit
        // may be the same place, which is why equality is allowed.
        QVERIFY(text.indexOf(query.value(0).toString()) <= text.lastIndexOf(library));
    }

    // Unlike the button on the start page, the shortcut shows no message and lets the program go
    // on. The 3 races in the file are the only proof that it worked.
    void f8_on_the_sql_page_adds_test_data_quietly()
    {
        QVERIFY(f8());
        emit f8()->activated();
        QVERIFY(m_prompts->boxes.isEmpty());
        QVERIFY(!m_window->about_to_close());
        QCOMPARE(value_after_restart("SELECT count(*) FROM wettkaempfe").toInt(), 3);
    }

    void a_failing_action_shows_its_error_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::newRow("backup into a folder that is gone") << "backup" << "velmor_db_backup_2026-02-03_14-05-06.sql";
        QTest::newRow("F8 a second time")
            << "f8"
            << "Die Testdaten sind bereits angelegt: Die Testveranstaltung steht schon in der Datenbank.";
    }

    // Both failures must end in one critical box titled "Fehler" and leave the program running,
    // unlike a failed rebuild, which ends it.
    void a_failing_action_shows_its_error()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        if (action == "backup") {
            QVERIFY(QDir(DataFolders::user_data_path()).removeRecursively());
            m_window->form().actionDatenbankBackup->trigger();
            QTRY_COMPARE(m_prompts->boxes.size(), 1);
        } else {
            emit f8()->activated();
            // The first press must stay silent, so the one box counted below can only come from
            // the second press.
            QVERIFY(m_prompts->boxes.isEmpty());
            emit f8()->activated();
        }
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes[0].title, QStringLiteral("Fehler"));
        QCOMPARE(m_prompts->boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(m_prompts->boxes[0].text.contains(text), qPrintable(m_prompts->boxes[0].text));
        QVERIFY(!m_window->about_to_close());
    }

    // Five views are compared action by action, then the texts are totalled over all tabs, so that
    // a change to a view not named here shows up too. The order matters to other cases: they take
    // the first action for adding, the last for deleting and position 2 for the time difference.
    void tables_page_views_carry_their_context_actions()
    {
        const Ui_MainWindow &f = m_window->form();
        const QString add = "Hinzufügen...", refresh = "Ansicht aktualisieren", remove = "Löschen",
                      diff = "Zeitdifferenz berechnen";
        QCOMPARE(action_texts(f.tableViewDbVeranstaltungen), (QStringList{add, refresh, remove}));
        QCOMPARE(action_texts(f.tableViewDbWettkampfmodus), (QStringList{add, refresh}));
        QCOMPARE(action_texts(f.tableViewDbZeitnahmeLogbuch), (QStringList{add, refresh, diff, remove}));
        QCOMPARE(action_texts(f.tableViewDbEreignisLogbuch), (QStringList{refresh, diff}));
        QCOMPARE(action_texts(f.tableViewDbDsvPunkte), (QStringList{refresh}));
        int adds = 0, refreshes = 0, removes = 0, diffs = 0;
        // Relies on every tab page containing a table view, as the result of findChild() is used
        // unchecked.
        for (int tab = 0; tab < f.tabWidgetDatenbank->count(); ++tab)
            for (const QString &text : action_texts(f.tabWidgetDatenbank->widget(tab)->findChild<QTableView *>())) {
                adds += text == add;
                refreshes += text == refresh;
                removes += text == remove;
                diffs += text == diff;
            }
        // Two views may compute time differences, and they are the two logs compared above. There
        // are more adds than removes because some tables, such as the modes, can be added to but
        // not deleted from.
        QCOMPARE((QList<int>{adds, refreshes, removes, diffs}), (QList<int>{11, 19, 9, 2}));
    }

    void each_add_action_opens_the_dialog_of_its_own_table()
    {
        Ui_MainWindow &f = m_window->form();
        f.actionDatenbank_anzeigen->trigger();
        // Visiting each tab first gives its table a model. The last tab is then the current one,
        // so an action that used the current tab instead of its own table would offer the wrong
        // fields.
        for (int tab = 0; tab < f.tabWidgetDatenbank->count(); ++tab)
            f.tabWidgetDatenbank->setCurrentIndex(tab);
        f.tableViewDbStarter->actions().first()->trigger();
        f.tableViewDbVeranstaltungen->actions().first()->trigger();
        QCOMPARE(m_dialog_fields.size(), 2);
        QVERIFY(m_dialog_fields[0].contains("startnummer"));
        QVERIFY(m_dialog_fields[1].contains("bezeichnung_kurz"));
    }

    void deleting_a_row_names_it_by_its_name_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("question");
        // Tab and question belong together: the name is that of the first row that a fresh schema
        // shows there.
        QTest::newRow("template") << 3 << "Soll Vorlage \"FIS/DWO\" gelöscht werden?";
        QTest::newRow("age group of a template") << 4 << "Soll Altersklasse \"Kinder weiblich\" gelöscht werden?";
    }

    void deleting_a_row_names_it_by_its_name()
    {
        QFETCH(int, tab);
        QFETCH(QString, question);
        Ui_MainWindow &f = m_window->form();
        f.actionDatenbank_anzeigen->trigger();
        f.tabWidgetDatenbank->setCurrentIndex(tab);
        auto *view = f.tabWidgetDatenbank->widget(tab)->findChild<QTableView *>();
        // Without the wait there might be no row 0 yet, and selecting it would do nothing.
        wait_for_the_tables();
        view->selectRow(0);
        // Cancel is enough, since only the wording of the question is tested, and the row stays.
        m_prompts->answer(QMessageBox::Cancel);
        view->actions().last()->trigger();
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes[0].text, question);
    }

    // Rows 0 and 1 are compared and the third is there to be ignored. The device stamps differ by
    // 22345 - 10000 = 12345, which is shown as 1.23 seconds, so 10000 units make one second. The
    // storage times 10:00:01.500 and 10:00:02.000 are 0.50 seconds apart. The second row has no
    // device time, so that difference must read "N/A".
    void time_difference_of_two_log_rows()
    {
        QSqlQuery query(QSqlDatabase::database());
        QVERIFY(query.exec("INSERT INTO zeiten_log (geraete_zeitstempel, station, datum, geraete_zeit, created) VALUES "
                           "(10000, 1, '2026-02-03', '2026-02-03 10:00:00.000', '2026-02-03 10:00:01.500'), "
                           "(22345, 1, '2026-02-03', NULL, '2026-02-03 10:00:02.000'), "
                           "(30000, 1, '2026-02-03', NULL, '2026-02-03 10:00:03.000')"));
        Ui_MainWindow &f = m_window->form();
        f.actionDatenbank_anzeigen->trigger();
        f.tabWidgetDatenbank->setCurrentIndex(10);
        QTableView *log = f.tableViewDbZeitnahmeLogbuch;
        // Position 2 in this view's list: add, refresh, time difference, delete.
        QAction *compute = log->actions().at(2);
        wait_for_the_tables();

        // One row is too few, so the action must ask for exactly two instead of computing
        // anything.
        log->selectRow(0);
        compute->trigger();
        QCOMPARE(m_prompts->boxes.last().text,
                 QStringLiteral("Bitte markiere genau zwei Zeilen, um deren Zeitdifferenz zu berechnen."));

        // Adds the second row without clearing the selection. Calling selectRow(1) could replace
        // the first row and leave one selected again.
        log->selectionModel()->select(log->model()->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        compute->trigger();
        QCOMPARE(m_prompts->boxes.last().title, QStringLiteral("Zeitdifferenz"));
        QCOMPARE(m_prompts->boxes.last().text.split('\n'),
                 (QStringList{"Die Zeitdifferenz der Geräte-Zeitstempel der gewählten Zeilen beträgt:", "00:00:01.23", "",
                              "Die Differenz der Geräte-Datum/Uhrzeiten der gewählten Zeilen beträgt:", "N/A", "",
                              "Die Differenz der Datenbank-Speicherzeitpunkte der gewählten Zeilen beträgt:",
                              "00:00:00.50"}));
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestAdminWindow)
#include "tst_admin_window.moc"
