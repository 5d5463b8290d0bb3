#include "core/app_context.h"
#include "core/config.h"
#include "database/initdb.h"
#include "mainwindow/mainwindow.h"
#include "support/scriptedprompts.h"
#include "support/testmaincontext.h"
#include "ui/form/mainwindow_form.h"
#include "ui/form/page_datenbank.h"
#include "ui/version_check.h"

#include <QDialog>
#include <QDir>
#include <QSqlQuery>
#include <QTableView>
#include <QSqlDatabase>
#include <QTest>

#include <memory>

namespace {

class SilentSound : public SoundPlayer
{
public:
    void preload(const QString &) override {}
    void play(const QString &) override {}
};

} // namespace

// The real main window on the temporary data folder, driven through its widgets.
class TestAdminWindow : public QObject
{
    Q_OBJECT

private:
    KovraConfig m_config;
    std::shared_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
    QList<int> m_timer_intervals;

private slots:
    void init()
    {
        m_config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        m_config.set("Kovra", "db_name", "admin.sqlite");
        m_prompts = std::make_shared<ScriptedPrompts>();
        WindowSeams seams;
        seams.prompts = m_prompts;
        seams.sound = std::make_shared<SilentSound>();
        seams.screen_width = [](const QWidget *) { return 1920; };
        seams.start_timer = [this](QTimer &, int interval_ms) { m_timer_intervals << interval_ms; };
        seams.clock = [] { return QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6)); };
        seams.open_url = [](const QUrl &) { return true; };
        QDir().mkpath(DataFolders::data_path());
        QDir().mkpath(DataFolders::user_data_path());
        // The data folder lives for the whole test case: the schema is made once.
        const QString db_path = DataFolders::data_path() + "/admin.sqlite";
        if (!QFile::exists(db_path))
            InitKovraDatabase(db_path).create_tables();
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), DataFolders::data_path(),
                                                DataFolders::user_data_path(), seams);
    }

    void cleanup()
    {
        m_window.reset();
        m_timer_intervals.clear();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void show_arms_the_version_check_once()
    {
        QVERIFY(!m_window->version_check);
        m_window->show();
        QVERIFY(m_window->version_check);
        QCOMPARE(m_timer_intervals, QList<int>{VersionCheck::first_delay_ms});
    }

    void tables_page_switches_between_formatted_and_raw_display()
    {
        Ui_MainWindow &f = *m_window->form;
        f.actionDatenbank_anzeigen->trigger();
        QCOMPARE(f.stackedWidget->currentIndex(), 6);
        QTableView *events = f.tableViewDbVeranstaltungen;
        QVERIFY(events->model());
        QVERIFY(events->isColumnHidden(0));

        f.radioButtonDbRawData->click();
        QVERIFY(events->model());
        for (int column = 0; column < events->model()->columnCount(); ++column) {
            QVERIFY(!events->isColumnHidden(column));
            QVERIFY(!events->itemDelegateForColumn(column));
        }
        QCOMPARE(events->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("id"));
        QVERIFY(!f.tableViewDbWettkaempfe->model());

        f.radioButtonDbStyledData->click();
        QVERIFY(events->isColumnHidden(0));
    }

    void tables_page_fills_tabs_lazily_and_keeps_reference_tables_read_only()
    {
        Ui_MainWindow &f = *m_window->form;
        f.actionDatenbank_anzeigen->trigger();
        QVERIFY(!f.tableViewDbQuistorStationen->model());
        f.tabWidgetDatenbank->setCurrentIndex(15);
        QVERIFY(f.tableViewDbQuistorStationen->model());
        QVERIFY(f.tableViewDbQuistorStationen->model()->rowCount() > 0);
        QCOMPARE(f.tableViewDbQuistorStationen->editTriggers(), QAbstractItemView::NoEditTriggers);
        f.tabWidgetDatenbank->setCurrentIndex(16);
        QCOMPARE(f.tableViewDbZeitenGueltigkeit->editTriggers(), QAbstractItemView::NoEditTriggers);
        f.tabWidgetDatenbank->setCurrentIndex(0);
        QVERIFY(f.tableViewDbVeranstaltungen->editTriggers() != QAbstractItemView::NoEditTriggers);
    }

    void f5_reselects_the_shown_tables()
    {
        Ui_MainWindow &f = *m_window->form;
        f.actionDatenbank_anzeigen->trigger();
        QSqlQuery(QSqlDatabase::database())
            .exec("INSERT INTO veranstaltungen (bezeichnung, bezeichnung_kurz, datum_von, datum_bis) "
                  "VALUES ('Testlauf', 'TL', '2026-02-03', '2026-02-03')");
        const int before = f.tableViewDbVeranstaltungen->model()->rowCount();
        emit f.tabWidgetDatenbank->refresh_requested();
        QCOMPARE(f.tableViewDbVeranstaltungen->model()->rowCount(), before + 1);
    }

    void schema_check_reports_a_missing_index()
    {
        Ui_MainWindow &f = *m_window->form;
        f.actionDatenbank_Schema_ueberpruefen->trigger();
        QCOMPARE(f.stackedWidget->currentIndex(), 8);
        QCOMPARE(f.DbSchemaTabellenLineEdit->text(), QStringLiteral("OK"));
        QCOMPARE(f.DbSchemaIndizesLineEdit->text(), QStringLiteral("OK"));
        QSqlQuery query(QSqlDatabase::database());
        QVERIFY(query.exec("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL LIMIT 1"));
        QVERIFY(query.next());
        const QString index = query.value(0).toString();
        QVERIFY(query.exec("DROP INDEX " + index));
        f.DbSchemaCheckPushButton->click();
        QVERIFY(f.DbSchemaIndizesLineEdit->text().contains("Index fehlt: " + index));
    }

    void rebuild_saves_a_backup_and_keeps_user_templates()
    {
        QSqlQuery query(QSqlDatabase::database());
        QVERIFY(query.exec("INSERT INTO altersklassen_vorlagen VALUES (40, 'Vereinsvorlage', NULL)"));
        m_prompts->answer(QMessageBox::Ok);
        m_window->form->actionDatenbank_loeschen_und_neu_initialisieren->trigger();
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

    void test_data_a_second_time_shows_the_unique_key_error()
    {
        m_window->form->pushButtonTestdaten->click();
        QCOMPARE(m_prompts->boxes.last().text.split('\n').first(), QStringLiteral("Die Testdaten wurden angelegt."));
        // The first run ends the program; the second comes after a restart.
        cleanup();
        init();
        m_window->form->pushButtonTestdaten->click();
        QCOMPARE(m_prompts->boxes.size(), 1);
        QVERIFY(m_prompts->boxes[0].text.contains("UNIQUE"));
    }

    void sql_button_shows_the_rows()
    {
        Ui_MainWindow &f = *m_window->form;
        f.textEditSql->setPlainText("SELECT 1 AS eins, 'zwei' AS zwei");
        f.buttonExecuteSql->click();
        const QStringList lines = f.textEditSqlResult->toPlainText().split('\n');
        QVERIFY(lines[0].startsWith("SQL Query completed in "));
        QCOMPARE(lines.mid(1, 2), (QStringList{"\"eins\",\"zwei\"", "1,\"zwei\""}));
    }

    void backup_action_writes_the_file_and_says_where()
    {
        m_window->form->actionDatenbankBackup->trigger();
        const QString path = DataFolders::user_data_path() + "/velmor_db_backup_2026-02-03_14-05-06.sql";
        QVERIFY(QFile::exists(path));
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes[0].text, "Ein Backup der Datenbank wurde in die Datei " + path + " geschrieben");
    }

    void release_notes_open_from_the_start_page()
    {
        m_window->form->pushButtonReleaseNotes->click();
        QCOMPARE(m_window->findChildren<QDialog *>().size(), 1);
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestAdminWindow)
#include "tst_admin_window.moc"
