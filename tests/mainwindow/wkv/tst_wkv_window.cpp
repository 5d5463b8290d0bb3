/*
 * Drives the event, race, participant and start list pages of a real main window and checks the
 * outcome in the database, in the views and in the previews. init builds an empty schema and a
 * window whose clock, message boxes and dialogs are in the test's hands; cleanup drops the window
 * and then the connection. Tests insert rows by SQL, open a page through the window's own actions,
 * and read results back with value(). Large tables and previews come from workers, so a test has
 * to wait for them before it looks at row counts or preview text.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "core/constants.h"
#include "database/initdb.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/wkv/age_groups.h"
#include "mainwindow/wkv/start_list.h"
#include "mainwindow/wkv/participants.h"
#include "mainwindow/wkv/events_and_races.h"
#include "mainwindow/table_reads.h"
#include "mainwindow/wkv/wkv_controller.h"
#include "support/pausemeter.h"
#include "support/testmaincontext.h"
#include "support/testseams.h"
#include "ui/add_record_dialog.h"
#include "ui/delegates.h"
#include "ui/dialogs/dialog_altersklasse_hinzufuegen.h"
#include "ui/dialogs/dialog_wettkampf_bearbeiten.h"
#include "ui/form/mainwindow_form.h"
#include "ui/palettes.h"
#include "ui/preview_builder.h"
#include "ui/preview_pieces.h"

#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimeEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

// The preparation pages of the real main window on a temporary data folder.
class TestWkvWindow : public QObject
{
    Q_OBJECT

private:
    // Filled anew by init, so settings changed in one test do not reach the next.
    KovraConfig m_config;
    // Shared with the window's seams: it records the message boxes shown in boxes and hands out
    // the answers queued by a test. boxes grows through a test, so later checks count the earlier
    // ones too.
    std::shared_ptr<ScriptedPrompts> m_prompts;
    // Built last in init and destroyed first in cleanup, because it works on the database
    // connection that cleanup removes.
    std::unique_ptr<MainWindow> m_window;
    // Answers the next program dialog; without it every dialog is cancelled.
    std::function<int(QDialog &)> m_dialog;
    // What the window's clock says.
    QDateTime m_now;

    // First column of the first row, read on the default connection. A failing query and one
    // without rows both give an invalid value, which toInt() turns into 0; a check for 0 therefore
    // does not tell an empty result from a mistyped query.
    static QVariant value(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database());
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }

    // A failed statement is reported with its text and the database's message. The check returns
    // from this helper only, so the test goes on, already marked as failed.
    static void exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database());
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + "\n" + sql));
    }

    // An event of 10 to 12 January 2025, a race with `modus_auslosung` 6 and three competitors.
    void insert_race_with_competitors()
    {
        exec("INSERT INTO veranstaltungen (id, bezeichnung, bezeichnung_kurz, ort, datum_von, datum_bis) "
             "VALUES (1, 'Vereinsmeisterschaft', 'VM', 'Tal', '2025-01-10', '2025-01-12')");
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, disziplin, name, code, laeufe, datum, modus) "
             "VALUES (1, 1, 'SL', 'Slalom', '12', 2, '2025-01-10', 8)");
        // The ids are left to the database; tests that need them select them by name or copy them.
        // The angle brackets and the ampersand in the last first name would be lost or changed if
        // a preview took names for markup.
        exec("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein, verband) VALUES "
             "(1, 'Adler', 'Anna', 'w', 2010, 'SC Tal', 'SVQ'), (1, 'Berg', 'Ben', 'm', 2011, 'SC Tal', 'SVQ'), "
             "(1, 'Conrad', 'Cleo <C&C>', 'w', 2009, 'SV Berg', 'SVQ')");
    }

    // The start list's table is read, its preview and the bib distribution lists (when asked for)
    // are built off the window's thread.
    // Workers build the previews and read the tables; on a loaded machine a large one takes
    // seconds, and only a wait that never ends is a fault.
    static constexpr int work_timeout_ms = 30000;
    // The window's own longest pause while a large table or list is read: read or laid out on
    // the window's thread, it held the window for several hundred milliseconds; a loaded two-core
    // machine adds far less.
    static constexpr qint64 max_own_pause_ms = 250;

    // Keeps the event loop running while it waits, since finished work is handed over on the
    // window's thread. A timeout fails the test but returns only from this helper.
    void wait_for_the_previews() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_window->wkv().start_list().is_done(), work_timeout_ms);
    }

    // The page's large tables are read on workers.
    void wait_for_the_tables() const
    {
        // Covers the tables alone. A test that reads preview text needs wait_for_the_previews as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->wkv().table_reads().idle(), work_timeout_ms);
    }

    // Used as the failure text where no box is expected, so that the unexpected message itself is
    // shown.
    QString shown_texts() const
    {
        QStringList texts;
        for (const ShownBox &box : m_prompts->boxes)
            texts << box.title + ": " + box.text;
        return texts.join("\n");
    }

    // Opens the participants page on the event and race, as from page 1.
    void open_participants()
    {
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        // Takes the first race listed, which has to be race 1. The comparisons below check the ids
        // held by the boxes, not their positions.
        f.tableViewWkvWettkaempfe->selectRow(0);
        f.pushButtonWkvTeilnehmerAkStartliste->click();
        QCOMPARE(f.stackedWidget->currentIndex(), int(Page::Teilnehmer));
        QCOMPARE(f.comboBoxWkvAktuelleVeranstaltung->currentData().toInt(), 1);
        QCOMPARE(f.comboBoxWkvAkWettkampf->currentData().toInt(), 1);
    }

    // Opens the participants page on event 1 and `race`, chosen in the page's boxes.
    void open_race(int race)
    {
        Ui_MainWindow &f = m_window->form();
        f.actionTeilnehmer->trigger();
        // The event comes first because the race box offers the races of the chosen event. An id
        // not in a box gives index -1, which leaves no current data and fails the comparison at
        // the end.
        f.comboBoxWkvAktuelleVeranstaltung->setCurrentIndex(f.comboBoxWkvAktuelleVeranstaltung->findData(1));
        f.comboBoxWkvAkWettkampf->setCurrentIndex(f.comboBoxWkvAkWettkampf->findData(race));
        QCOMPARE(f.comboBoxWkvAkWettkampf->currentData().toInt(), race);
    }

    // Matches the whole text. The action belongs to the menu and is gone with it, so the caller
    // has to keep the menu until it has triggered the entry. An entry not found gives null.
    static QAction *menu_entry(QMenu &menu, const QString &text)
    {
        for (QAction *action : menu.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

private slots:
    void init()
    {
        m_config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        m_config.set("Kovra", "db_name", "wkv.sqlite");
        // Files written by an earlier test, such as exported lists, must not be found by the next
        // one.
        QDir(DataFolders::user_data_path()).removeRecursively();
        QDir().mkpath(DataFolders::data_path());
        QDir().mkpath(DataFolders::user_data_path());
        // The same file as the db_name set above. Dropping and creating the tables gives each test
        // an empty schema, and the window is built only after that.
        InitKovraDatabase schema(DataFolders::data_path() + "/wkv.sqlite");
        schema.drop_database();
        schema.create_tables();
        m_prompts = std::make_shared<ScriptedPrompts>();
        WindowSeams seams = test_seams(m_prompts);
        m_now = seams.clock();
        // Reads m_now at each call, so a test can move the window's time after the window has been
        // built.
        seams.clock = [this] { return m_now; };
        seams.run_dialog = [this](QDialog &dialog) {
            // Takes the answer out before using it: one answer serves one dialog, and a second
            // dialog in the same test is cancelled unless m_dialog is set again.
            auto answer = std::exchange(m_dialog, nullptr);
            return answer ? answer(dialog) : int(QDialog::Rejected);
        };
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), DataFolders::data_path(),
                                                DataFolders::user_data_path(), seams);
    }

    void cleanup()
    {
        // The window's models and queries use the default connection, and a connection should have
        // no users left when it is removed.
        m_window.reset();
        m_dialog = nullptr;
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void creates_a_race_of_the_selected_event_through_the_dialog()
    {
        exec("INSERT INTO veranstaltungen (id, bezeichnung, bezeichnung_kurz, datum_von, datum_bis) "
             "VALUES (1, 'Vereinsmeisterschaft', 'VM', '2025-01-10', '2025-01-12')");
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        QCOMPARE(f.stackedWidget->currentIndex(), int(Page::Veranstaltungen));
        QCOMPARE(f.tableViewWkvVeranstaltungen->model()->rowCount(), 1);
        // Without a race there is nothing to open the participants page on.
        QVERIFY(!f.pushButtonWkvTeilnehmerAkStartliste->isEnabled());

        m_dialog = [](QDialog &dialog) {
            auto &race = dynamic_cast<DialogWettkampfBearbeiten &>(dialog);
            // The date editor offers the event's days, preset to the first.
            auto *date = race.findChild<QDateEdit *>("dateEditDatum");
            // The lambda has to return an int, so the check macros cannot be used in it. A wrong
            // preset cancels the dialog instead; no race is stored then and the comparisons after
            // the click fail.
            if (date->minimumDate() != QDate(2025, 1, 10) || date->maximumDate() != QDate(2025, 1, 12)
                || date->date() != QDate(2025, 1, 10))
                return int(QDialog::Rejected);
            // One to four runs, one preset.
            const auto *laeufe = race.findChild<QSpinBox *>("spinBoxLaeufe");
            if (laeufe->minimum() != 1 || laeufe->maximum() != 4 || laeufe->value() != 1)
                return int(QDialog::Rejected);
            race.findChild<QLineEdit *>("lineEditName")->setText("Slalom");
            race.findChild<QComboBox *>("comboBoxDisziplin")->setCurrentIndex(1);
            race.findChild<QComboBox *>("comboBoxKategorie")->setCurrentIndex(1);
            // No OK button is clicked here, so the dialog's own handling is called directly. The
            // value returned afterwards only tells the window how the dialog ended.
            race.accepted();
            return int(QDialog::Accepted);
        };
        f.pushButtonWkvWettkampfAnlegen->click();
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
        // The date was not touched in the dialog, so the event's first day is stored. The mode 2
        // and the value 730 come with the category at index 1.
        QCOMPARE(value("SELECT name || '/' || disziplin || '/' || datum || '/' || modus || '/' || f_wert FROM wettkaempfe"),
                 QVariant("Slalom/SL/2025-01-10/2/730"));
        // A federation points race gets the inactive groups of "FIS/DWO".
        QVERIFY(value("SELECT count(*) FROM wettkampf_altersklassen WHERE active = 0").toInt() > 0);
        QCOMPARE(f.tableViewWkvWettkaempfe->model()->rowCount(), 1);
        // The new race enables the button that was disabled at the start of the test.
        QVERIFY(f.pushButtonWkvTeilnehmerAkStartliste->isEnabled());

        // The races table's date editor keeps to the event's days as well.
        QTableView *races = f.tableViewWkvWettkaempfe;
        const int datum = qobject_cast<QSqlTableModel *>(races->model())->record().indexOf("datum");
        auto *delegate = qobject_cast<DateInputDelegate *>(races->itemDelegateForColumn(datum));
        QVERIFY(delegate);
        // The view becomes the editor's parent, yet the unique_ptr deletes it at the end of the
        // test; a deleted child takes itself off its parent's list, so it is not deleted twice.
        // The empty index shows that the range does not depend on the row.
        std::unique_ptr<QWidget> editor(delegate->createEditor(races, {}, {}));
        auto *date = qobject_cast<QDateEdit *>(editor.get());
        QCOMPARE(date->minimumDate(), QDate(2025, 1, 10));
        QCOMPARE(date->maximumDate(), QDate(2025, 1, 12));
    }

    // An event made in January for a race in January: its season starts on the column's 1 July,
    // not on the day it was made, so a girl born in 2012 is 13 and in U14.
    void an_event_made_in_january_takes_the_season_start_of_its_column()
    {
        // Five days before the race, so that a season start preset to the current day would be
        // plainly different from 1 July.
        m_now = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        QDate begins_on;
        QString season_format;
        m_dialog = [&](QDialog &dialog) {
            for (const auto &[column, editor] : dynamic_cast<AddRecordDialog &>(dialog).inputs) {
                // Null for editors of other types. It is used only in the branches of date
                // columns.
                auto *date = qobject_cast<QDateEdit *>(editor);
                if (column == "bezeichnung")
                    qobject_cast<QLineEdit *>(editor)->setText("Kreiscup Tal");
                else if (column == "datum_von") {
                    // Reads the preset before overwriting it: it has to be the day of the window's
                    // clock, 5 January 2026.
                    begins_on = date->date();
                    date->setDate(QDate(2026, 1, 10));
                } else if (column == "datum_bis")
                    date->setDate(QDate(2026, 1, 10));
                else if (column == "startdatum_wettkampfjahr")
                    season_format = date->displayFormat();
            }
            return int(QDialog::Accepted);
        };
        f.pushButtonWkvVeranstaltungAnlegen->click();
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
        QCOMPARE(begins_on, QDate(2026, 1, 5));
        QCOMPARE(season_format, QString("d. MMMM"));
        // The dialog left the season start alone, so the column's default is stored. Its year does
        // not matter to the user, since the editor shows day and month only.
        QCOMPARE(value("SELECT datum_von || ' ' || startdatum_wettkampfjahr FROM veranstaltungen"),
                 QVariant("2026-01-10 2020-07-01"));

        const int event = value("SELECT id FROM veranstaltungen").toInt();
        exec(QStringLiteral("INSERT INTO wettkaempfe (id, veranstaltungs_id, disziplin, name, laeufe, datum, modus) "
                            "VALUES (1, %1, 'SL', 'Slalom', 1, '2026-01-10', 8)")
                 .arg(event));
        // The two groups meet at the age in question. The season that holds 10 January 2026 began
        // on 1 July 2025, and 2025 - 2012 = 13 falls into 12 to 13. Counted from 2026 she would be
        // 14 and land in U16.
        exec("INSERT INTO wettkampf_altersklassen (wettkampf_id, altersklasse, altersklasse_kurz, geschlecht, alter_von,"
             " alter_bis, startreihenfolge_a, active) VALUES (1, 'Schülerinnen U14', 'U14', 'w', 12, 13, 1, 1),"
             " (1, 'Schülerinnen U16', 'U16', 'w', 14, 15, 2, 1)");
        exec(QStringLiteral("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein)"
                            " VALUES (1, %1, 'Adler', 'Anna', 'w', 2012, 'SC Tal')")
                 .arg(event));
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) VALUES (1, 1, 1)");
        // The starter was inserted without a group; the one read here is worked out by the
        // database.
        QCOMPARE(value("SELECT wak.altersklasse_kurz FROM starter s"
                       " JOIN wettkampf_altersklassen wak ON wak.id = s.berechnete_altersklassen_id"),
                 QVariant("U14"));
    }

    // The button below the races opens the participants page on the race marked there, also
    // when the page's event box already holds that event.
    void the_race_button_chooses_the_marked_race()
    {
        insert_race_with_competitors();
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, disziplin, name, code, laeufe, datum, modus) "
             "VALUES (2, 1, 'RS', 'Riesenslalom', '13', 1, '2025-01-11', 8)");
        // Opens the page on race 1 first, so that its event box already holds event 1 when the
        // button is used again. Choosing the same event once more changes nothing in that box, and
        // the race still has to follow.
        open_participants();
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        f.tableViewWkvWettkaempfe->selectRow(1);
        // Makes sure the marked row really is race 2 before the button is judged by it.
        QCOMPARE(f.tableViewWkvWettkaempfe->selectionModel()->selectedRows().value(0).data().toInt(), 2);
        f.pushButtonWkvTeilnehmerAkStartliste->click();
        QCOMPARE(f.stackedWidget->currentIndex(), int(Page::Teilnehmer));
        QCOMPARE(f.comboBoxWkvAktuelleVeranstaltung->currentData().toInt(), 1);
        QCOMPARE(f.comboBoxWkvAkWettkampf->currentData().toInt(), 2);
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
    }

    void a_competitor_is_added_to_the_event_once()
    {
        insert_race_with_competitors();
        open_participants();
        // Kept in a variable because the same answer is needed twice and each dialog uses it up.
        const auto fill = [](QDialog &dialog) {
            const QHash<QString, QString> values = {
                {"name", "Dorn"}, {"vorname", "Dora"}, {"geschlecht", "w"}, {"jahrgang", "2012"}, {"verein", "SC Tal"}};
            // Fills only text editors whose column is listed. The event is not among them, so the
            // id checked below was supplied by the window.
            for (const auto &[column, editor] : dynamic_cast<AddRecordDialog &>(dialog).inputs)
                if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && values.contains(column))
                    edit->setText(values.value(column));
            return int(QDialog::Accepted);
        };
        m_dialog = fill;
        m_window->form().pushButtonTeilnehmerHinzufuegen->click();
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
        QCOMPARE(value("SELECT veranstaltungs_id FROM wettkaempfer WHERE name = 'Dorn'").toInt(), 1);
        wait_for_the_tables();
        // The three competitors inserted before and the new one; the table is read on a worker,
        // hence the wait above.
        QCOMPARE(m_window->form().tableViewWkvTeilnehmer->model()->rowCount(), 4);

        m_dialog = fill;
        m_window->form().pushButtonTeilnehmerHinzufuegen->click();
        // The same person again: the window shows one box that explains the clash, and the count
        // below proves that no second row was written.
        QCOMPARE(m_prompts->boxes.size(), 1);
        QVERIFY2(m_prompts->boxes.first().text.startsWith(
                     "Es existiert bereits eine Zeile mit dieser eindeutigen Eigenschaft:\nDiese Person ist bereits eingetragen"),
                 qPrintable(shown_texts()));
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer WHERE name = 'Dorn'").toInt(), 1);
    }

    void refuses_a_race_without_name_code_or_discipline()
    {
        exec("INSERT INTO veranstaltungen (id, bezeichnung, bezeichnung_kurz) VALUES (1, 'VM', 'VM')");
        Ui_MainWindow &f = m_window->form();
        // The event was written by SQL and its page has not been shown yet, so the window has no
        // event to attach a race to.
        f.pushButtonWkvWettkampfAnlegen->click();
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes.first().text, QString("Bitte zuerst eine Veranstaltung anlegen"));

        f.actionVeranstaltungen->trigger();
        // Accepts the dialog as it opens, with name, code and discipline left empty.
        m_dialog = [](QDialog &dialog) {
            dynamic_cast<DialogWettkampfBearbeiten &>(dialog).accepted();
            return int(QDialog::Accepted);
        };
        f.pushButtonWkvWettkampfAnlegen->click();
        // The box from the first click is still counted; the new one is the last.
        QCOMPARE(m_prompts->boxes.size(), 2);
        QCOMPARE(m_prompts->boxes.last().text, QString("Fehler beim Speichern des Rennens:\nDas Rennen muss entweder "
                                                       "einen Namen, einen Code oder eine Disziplin haben"));
        QCOMPARE(value("SELECT count(*) FROM wettkaempfe").toInt(), 0);
    }

    void editing_a_race_keeps_what_the_dialog_does_not_show()
    {
        insert_race_with_competitors();
        // Values that differ from those of a fresh race, so that an edit which dropped them would
        // show in the final comparison.
        exec("UPDATE wettkaempfe SET modus_wertung = -1, livetiming_id = 'lt-7', punkteliste = 'dsv.xml', "
             "modus_auslosung_2 = 3 WHERE id = 1");
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        bool penalty_follows_category = false;
        m_dialog = [&penalty_follows_category](QDialog &dialog) {
            auto &race = dynamic_cast<DialogWettkampfBearbeiten &>(dialog);
            auto *category = race.findChild<QComboBox *>("comboBoxKategorie");
            auto *scoring = race.findChild<QComboBox *>("comboBoxWertung");
            auto *penalty = race.findChild<QSpinBox *>("spinBoxPenalty");
            // The scoring stored as -1 is shown, and the penalty field is closed with it.
            const bool best_shown = scoring->currentData().toInt() == -1 && !penalty->isEnabled();
            // Changing the category has to move the scoring to -2 and open the penalty field. The
            // result is kept in a flag, as the lambda cannot use the check macros.
            category->setCurrentIndex(category->findData(53));
            penalty_follows_category = best_shown && scoring->currentData().toInt() == -2 && penalty->isEnabled();
            // Goes back to the stored category and sets the scoring by hand, since the category
            // change had replaced it. The race is then accepted with the values it came with.
            category->setCurrentIndex(category->findData(8));
            scoring->setCurrentIndex(scoring->findData(-1));
            race.accepted();
            return int(QDialog::Accepted);
        };
        f.tableViewWkvWettkaempfe->selectRow(0);
        // The menu is built on request and owned by this test; edit belongs to it and has to be
        // triggered while it lives.
        std::unique_ptr<QMenu> menu = m_window->wkv().events().wkv_wettkaempfe_menu();
        QAction *edit = menu_entry(*menu, "markierte Zeile bearbeiten");
        QVERIFY(edit && edit->isEnabled());
        edit->trigger();
        QVERIFY(penalty_follows_category);
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
        // Live timing id, points list and run-2 order were never touched in the dialog and must
        // come out as they went in.
        QCOMPARE(value("SELECT modus_wertung || '/' || livetiming_id || '/' || punkteliste || '/' || modus_auslosung_2 "
                       "|| '/' || name FROM wettkaempfe WHERE id = 1"),
                 QVariant("-1/lt-7/dsv.xml/3/Slalom"));
    }

    void a_refused_delete_leaves_the_rows()
    {
        insert_race_with_competitors();
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        f.tableViewWkvVeranstaltungen->selectRow(0);
        std::unique_ptr<QMenu> menu = m_window->wkv().events().wkv_veranstaltungen_menu();
        // Queued before the entry is triggered, because the question is asked during that call.
        m_prompts->answer(QMessageBox::No);
        menu_entry(*menu, "markierte Zeile(n) löschen")->trigger();
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(value("SELECT count(*) FROM veranstaltungen").toInt(), 1);
        // The event's race is counted too, in the database here and in the table below, so a
        // delete that went ahead for either would be noticed.
        QCOMPARE(value("SELECT count(*) FROM wettkaempfe").toInt(), 1);
        QCOMPARE(f.tableViewWkvVeranstaltungen->model()->rowCount(), 1);
        QCOMPARE(f.tableViewWkvWettkaempfe->model()->rowCount(), 1);
    }

    void an_edited_event_shows_at_once_on_the_device_page()
    {
        insert_race_with_competitors();
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        QAbstractItemModel *events = f.tableViewWkvVeranstaltungen->model();
        // Columns are looked up by name, so the test does not depend on their order in the table.
        const int column = qobject_cast<QSqlTableModel *>(events)->fieldIndex("bezeichnung_kurz");
        QVERIFY(events->setData(events->index(0, column), "UMB"));
        // As the view does when the editor closes.
        QVERIFY(events->submit());
        // The device page was not opened in this test: its box has to follow the edit by itself.
        QVERIFY(f.comboBoxQuistorVeranstaltung->findText("UMB") >= 0);
    }

    void header_boxes_adopt_the_event_and_race_of_page_one()
    {
        insert_race_with_competitors();
        exec("INSERT INTO veranstaltungen (id, bezeichnung, bezeichnung_kurz, datum_von) VALUES "
             "(2, 'Zwei', 'Z', '2025-02-01'), (3, 'Drei', 'D', '2025-03-01')");
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name, modus) VALUES (2, 1, 'Riesenslalom', 8)");
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        // The events may be listed in another order than their ids, so the row of event 1 is
        // searched for by the id in the first column. If it is not found, -1 marks no row.
        const int row = [&f] {
            for (int r = 0; r < f.tableViewWkvVeranstaltungen->model()->rowCount(); ++r)
                if (f.tableViewWkvVeranstaltungen->model()->index(r, 0).data().toInt() == 1)
                    return r;
            return -1;
        }();
        f.tableViewWkvVeranstaltungen->selectRow(row);
        f.tableViewWkvWettkaempfe->selectRow(0);
        f.pushButtonWkvTeilnehmerAkStartliste->click();
        QCOMPARE(f.comboBoxWkvAktuelleVeranstaltung->currentData().toInt(), 1);
        // The prompt entry plus the two races of event 1. The other events have no races here.
        QCOMPARE(f.comboBoxWkvAkWettkampf->count(), 3);
        QCOMPARE(f.comboBoxWkvAkWettkampf->itemText(0), QString("Bitte Wettkampf auswählen"));
        // Put together from code 12, name Slalom and discipline SL of the marked race.
        QCOMPARE(f.comboBoxWkvAkWettkampf->currentText(), QString("12 Slalom (SL)"));
        wait_for_the_tables();
        QCOMPARE(f.tableViewWkvTeilnehmer->model()->rowCount(), 3);
    }

    void age_groups_come_from_a_template_and_are_activated()
    {
        insert_race_with_competitors();
        // All three competitors start in the race, so that activating the groups has someone to
        // assign.
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id) SELECT 1, id FROM wettkaempfer");
        m_window->show();
        open_participants();
        Ui_MainWindow &f = m_window->form();
        f.comboBoxWkvVorlageBearbeiten->setCurrentText("FIS/DWO");
        QVERIFY(f.tableViewWkvVorlagen->model()->rowCount() > 0);
        f.pushButtonWkvAltersklassenImportVorlage->click();
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
        // Taken from the database, not written as a number: the test holds for a template of any
        // length, as long as it is not empty.
        const int groups = value("SELECT count(*) FROM wettkampf_altersklassen WHERE wettkampf_id = 1").toInt();
        QVERIFY(groups > 0);
        // An import alone switches no group on.
        QCOMPARE(value("SELECT count(*) FROM wettkampf_altersklassen WHERE active = 1").toInt(), 0);
        QCOMPARE(f.tableViewWkvWettkampfAltersklassen->model()->rowCount(), groups);

        f.pushButtonWkvAltersklassenAlle->click();
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
        QCOMPARE(value("SELECT count(*) FROM wettkampf_altersklassen WHERE active = 1").toInt(), groups);
        // Activating the groups has also given every starter one of them.
        QCOMPARE(value("SELECT count(*) FROM starter WHERE wettkampf_altersklassen_id IS NULL").toInt(), 0);
        // The active groups and the competitors who start in the race are marked.
        const auto marked = [](const QTableView *view) {
            const QColor active = CurrentTheme::theme().color_pair(Kovra::RunnerState::ACTIVE)->background();
            int rows = 0;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                rows += view->model()->index(row, 1).data(Qt::BackgroundRole).value<QBrush>().color() == active;
            return rows;
        };
        QCOMPARE(marked(f.tableViewWkvAkAltersklassen), groups);
        // The group table is judged at once, but the competitors' table is filled by a worker.
        wait_for_the_tables();
        QCOMPARE(marked(f.tableViewWkvAkAlleTeilnehmer), 3);

        // A second import asks before it replaces the groups; declining keeps them active.
        m_prompts->answer(QMessageBox::No);
        f.pushButtonWkvAltersklassenImportVorlage->click();
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes.first().title, QString("Wettkampf-Altersklassen überschreiben?"));
        QCOMPARE(value("SELECT count(*) FROM wettkampf_altersklassen WHERE active = 1").toInt(), groups);

        m_dialog = [](QDialog &dialog) {
            auto &group = dynamic_cast<DialogAltersklasseHinzufuegen &>(dialog);
            group.findChild<QLineEdit *>("lineEditName")->setText("Gäste");
            group.findChild<QLineEdit *>("lineEditShortName")->setText("G");
            group.findChild<QSpinBox *>("spinBoxAlterVon")->setValue(100);
            group.findChild<QSpinBox *>("spinBoxAlterBis")->setValue(110);
            // Presses the dialog's real OK button and hands back the result the dialog then has,
            // so its own checks decide whether it is accepted.
            group.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            return dialog.result();
        };
        std::unique_ptr<QMenu> menu = m_window->wkv().age_groups().wkv_wettkampf_altersklassen_menu();
        menu_entry(*menu, "Altersklasse hinzufügen")->trigger();
        // Still the one box from the declined import; adding a group shows none.
        QVERIFY2(m_prompts->boxes.size() == 1, qPrintable(shown_texts()));
        // Sex and state joined as text: the dialog's preset sex w, followed by 0 for inactive.
        QCOMPARE(value("SELECT geschlecht || active FROM wettkampf_altersklassen WHERE altersklasse_kurz = 'G'"),
                 QVariant("w0"));
        QCOMPARE(f.tableViewWkvWettkampfAltersklassen->model()->rowCount(), groups + 1);
    }

    void starters_are_drawn_previewed_and_exported()
    {
        insert_race_with_competitors();
        open_participants();
        Ui_MainWindow &f = m_window->form();
        // Calls the handler of a tab click directly; 2 is the tab's index.
        m_window->wkv().participants().wkv_tab_click_handler(2);
        // "alle hinzufügen" takes every competitor, also while their rows are still being read.
        f.pushButtonWkvAlleTeilnehmerHinzufuegen->click();
        // A second click finds all competitors entered already, and the count stays at three.
        f.pushButtonWkvAlleTeilnehmerHinzufuegen->click();
        QCOMPARE(value("SELECT count(*) FROM starter WHERE wettkampf_id = 1").toInt(), 3);
        wait_for_the_tables();
        QCOMPARE(f.tableViewWkvAkAlleTeilnehmer->model()->rowCount(), 3);
        QCOMPARE(f.tableViewWkvAkStarter->model()->rowCount(), 3);

        m_window->wkv().participants().wkv_tab_click_handler(3);
        f.comboBoxWkvStartreihenfolgeLauf1->setCurrentIndex(f.comboBoxWkvStartreihenfolgeLauf1->findData(6));
        // Bib 2 is to be left out. Three starters then get 1, 3 and 4, as compared below.
        f.lineEditWkvStartlisteNummernAuslassen->setText("2");
        f.pushButtonWkvAuslosung->click();
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
        // The draw decides who gets which bib, so only the set of numbers is compared. The cast
        // sorts them as numbers even if the column holds text, where 10 would come before 9.
        QCOMPARE(value("SELECT group_concat(startnummer, ',') FROM (SELECT startnummer FROM starter "
                       "ORDER BY CAST(startnummer AS INTEGER))"),
                 QVariant("1,3,4"));
        QCOMPARE(m_window->statusBar()->currentMessage(), QString("3 Startnummern ausgelost"));
        QCOMPARE(value("SELECT modus_auslosung FROM wettkaempfe WHERE id = 1").toInt(), 6);
        wait_for_the_previews();
        QCOMPARE(f.tableViewWkvStartliste->model()->rowCount(), 3);
        const QString preview = PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document());
        // The last name holds angle brackets and an ampersand; found unchanged, it shows that
        // names are not read as markup.
        QVERIFY2(preview.contains("Startliste") && preview.contains("12 Slalom (SL) - 1. Durchgang")
                     && preview.contains("Adler, Anna") && preview.contains("Conrad, Cleo <C&C>"),
                 qPrintable(preview));
        // The bib distribution lists are built when they are printed or previewed, not beside
        // every start list: the preview asked for them builds them.
        QVERIFY(f.textEditWkvVerteilliste->document()->isEmpty());
        // The request that builds the lists, so the wait after it is needed again.
        f.pushButtonWkvStnrVerteillisteDruckvorschau->click();
        wait_for_the_previews();
        QVERIFY(PreviewPieces::text(*f.textEditWkvVerteilliste->document()).contains("Startnummern-Verteilliste"));

        // A second draw asks first; declining keeps the bibs.
        m_prompts->answer(QMessageBox::Cancel);
        f.pushButtonWkvAuslosung->click();
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes.first().title, QString("Auslosung erneut durchführen?"));
        QCOMPARE(value("SELECT group_concat(startnummer, ',') FROM (SELECT startnummer FROM starter "
                       "ORDER BY CAST(startnummer AS INTEGER))"),
                 QVariant("1,3,4"));

        const QString path = DataFolders::user_data_path() + "/liste.csv";
        m_prompts->answer_file_name(path);
        f.pushButtonStartlisteCsv->click();
        // The declined draw left the first box; the report on the export is the second.
        QCOMPARE(m_prompts->boxes.size(), 2);
        QCOMPARE(m_prompts->boxes.last().text, "Es wurden 3 Starter in die Datei " + path + " geschrieben");
        QCOMPARE(m_window->statusBar()->currentMessage(), "Gespeichert: " + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The file ends its lines with carriage return and line feed. Split at the line feed, each
        // line keeps the carriage return.
        QCOMPARE(lines.first(), QByteArray("Short Name;Full Name;Gruppe\r"));
        // One header, three starters and the empty rest after the last line end make five.
        QCOMPARE(lines.size(), 5);
    }

    void a_draw_by_age_group_needs_assigned_groups()
    {
        insert_race_with_competitors();
        // Entered without bibs and without any groups set up, which is the state the draw has to
        // refuse.
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id) SELECT 1, id FROM wettkaempfer");
        open_participants();
        Ui_MainWindow &f = m_window->form();
        m_window->wkv().participants().wkv_tab_click_handler(3);
        f.comboBoxWkvStartreihenfolgeLauf1->setCurrentIndex(f.comboBoxWkvStartreihenfolgeLauf1->findData(1));
        f.pushButtonWkvAuslosung->click();
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes.first().text,
                 QString("Es gibt Starter ohne zugewiesene Altersklasse! Bitte zuerst Altersklassen zuweisen."));
        // The chosen mode stays stored; no bib is given.
        QCOMPARE(value("SELECT modus_auslosung FROM wettkaempfe WHERE id = 1").toInt(), 1);
        QCOMPARE(value("SELECT count(*) FROM starter WHERE startnummer IS NOT NULL").toInt(), 0);
    }

    void run_two_options_follow_the_race_and_store_the_order()
    {
        insert_race_with_competitors();
        // Bibs equal the competitors' ids, which spares the test a draw.
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 1, id, id FROM wettkaempfer");
        // Written before the page is opened, so the controls have to pick these values up from the
        // race.
        exec("UPDATE wettkaempfe SET modus_auslosung_2 = 3, alle_startberechtigt_2 = 1 WHERE id = 1");
        open_participants();
        Ui_MainWindow &f = m_window->form();
        m_window->wkv().participants().wkv_tab_click_handler(3);
        f.radioButtonStartlisteLauf2->setChecked(true);
        // The options of the two runs share one stack: index 0 for run 1 and 1 for run 2.
        QCOMPARE(f.stackedWidgetWkvStartliste->currentIndex(), 1);
        QCOMPARE(f.comboBoxWkvStartreihenfolgeLauf2->currentData().toInt(), 3);
        QVERIFY(f.radioButtonStartberechtigtLauf2Alle->isChecked());

        // Without run-1 times there is no order; the chosen one is stored nevertheless.
        f.comboBoxWkvStartreihenfolgeLauf2->setCurrentIndex(f.comboBoxWkvStartreihenfolgeLauf2->findData(5));
        f.radioButtonStartberechtigtLauf2Gueltige->setChecked(true);
        f.pushButtonWkvStartliste2erstellen->click();
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes.first().text, QString("Dieser Wettkampf hat keine gültigen Zeiten aus dem 1. Lauf"));
        // Order 5 was chosen, and 0 stands for valid starters only, in place of the stored 3 and
        // 1. The refusal above has not kept them from being saved.
        QCOMPARE(value("SELECT modus_auslosung_2 || '/' || alle_startberechtigt_2 FROM wettkaempfe WHERE id = 1"),
                 QVariant("5/0"));
        QVERIFY(PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document()).isEmpty());

        f.radioButtonStartlisteLauf1->setChecked(true);
        QCOMPARE(f.stackedWidgetWkvStartliste->currentIndex(), 0);
        // Going back to run 1 builds its preview on a worker, hence the wait. The refused run 2
        // had none to wait for.
        wait_for_the_previews();
        QVERIFY(PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document()).contains("1. Durchgang"));
    }

    // The family names in the view's `column`, in the order shown.
    static QStringList names(const QTableView *view, const char *column = "name")
    {
        // The cell shows family and first name, as in "Adler, Anna"; the part before the comma is
        // kept. A view without such a model gives an empty list, and a model without rows does
        // too.
        QStringList shown;
        if (const auto *model = qobject_cast<const QSqlTableModel *>(view->model()))
            for (int row = 0; row < model->rowCount(); ++row)
                shown << model->index(row, model->fieldIndex(column)).data().toString().section(',', 0, 0);
        return shown;
    }

    // The page's tables come from workers: the race chosen shows its own starters and start list
    // beside the event's competitors, and a name edited in the competitors' table is stored and
    // shown in the race's tables read next.
    void choosing_a_race_shows_its_rows_read_on_workers()
    {
        insert_race_with_competitors();
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, disziplin, name, laeufe, modus) "
             "VALUES (2, 1, 'SG', 'Super-G', 1, 8)");
        // The two races share no starter: Adler and Berg in race 1, Conrad alone in race 2. A
        // table left over from the other race is then easy to tell.
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 1, id, id FROM wettkaempfer "
             "WHERE name <> 'Conrad'");
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 2, id, 7 FROM wettkaempfer "
             "WHERE name = 'Conrad'");
        open_race(1);
        Ui_MainWindow &f = m_window->form();
        wait_for_the_tables();
        const QStringList everyone{"Adler", "Berg", "Conrad"};
        QCOMPARE(names(f.tableViewWkvTeilnehmer), everyone);
        QCOMPARE(names(f.tableViewWkvAkAlleTeilnehmer), everyone);
        QCOMPARE(names(f.tableViewWkvAkStarter), (QStringList{"Adler", "Berg"}));
        QCOMPARE(names(f.tableViewWkvStartliste), (QStringList{"Adler", "Berg"}));

        f.comboBoxWkvAkWettkampf->setCurrentIndex(f.comboBoxWkvAkWettkampf->findData(2));
        wait_for_the_tables();
        // The event's competitors stay the same for either race; only the race's own two tables
        // change.
        QCOMPARE(names(f.tableViewWkvAkAlleTeilnehmer), everyone);
        QCOMPARE(names(f.tableViewWkvAkStarter), QStringList{"Conrad"});
        QCOMPARE(names(f.tableViewWkvStartliste), QStringList{"Conrad"});

        auto *competitors = qobject_cast<QSqlTableModel *>(f.tableViewWkvTeilnehmer->model());
        // Row 2 is Conrad, as the comparison of the names above has shown.
        QVERIFY(competitors->setData(competitors->index(2, competitors->fieldIndex("name")), "Cramer"));
        // Writes the row to the database. The count below reads it from there, not from the model.
        QVERIFY(competitors->submit());
        QCOMPARE(value("SELECT count(*) FROM wettkaempfer WHERE name = 'Cramer'").toInt(), 1);
        wait_for_the_tables();
        QCOMPARE(names(f.tableViewWkvTeilnehmer), (QStringList{"Adler", "Berg", "Cramer"}));
        QCOMPARE(names(f.tableViewWkvAkAlleTeilnehmer), (QStringList{"Adler", "Berg", "Cramer"}));
        // Conrad is the starter of the race chosen last, so the new name has to arrive in its
        // table as well.
        QCOMPARE(names(f.tableViewWkvAkStarter), QStringList{"Cramer"});
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
    }

    // The race's starters and its start list are read on workers: choosing a race of 50,000
    // starters holds the window only briefly. Shown for run 2, which has no order yet, the start
    // list has no preview to build.
    void choosing_a_large_race_keeps_the_window_responsive()
    {
        insert_race_with_competitors();
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, disziplin, name, laeufe, modus) "
             "VALUES (2, 1, 'SG', 'Super-G', 2, 8)");
        // Counts from 101 to 50100, which makes 50,000 competitors with ids clear of the first
        // three. The remainder of 40 spreads them over 40 clubs.
        exec("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein, verband)"
             " WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 50100)"
             " SELECT i, 1, 'Läufer ' || i, 'Vorname', 'w', 2010, 'SC ' || (i % 40), 'SVQ' FROM n");
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 2, id, id FROM wettkaempfer"
             " WHERE id > 100");
        // Opens on the small race, so that the measured part below holds nothing but the change to
        // the large one.
        open_race(1);
        Ui_MainWindow &f = m_window->form();
        f.radioButtonStartlisteLauf2->setChecked(true);
        wait_for_the_tables();
        wait_for_the_previews();

        // Started only now and stopped before the checks: inserting the rows and opening the page
        // do not count.
        PauseMeter pauses;
        f.comboBoxWkvAkWettkampf->setCurrentIndex(f.comboBoxWkvAkWettkampf->findData(2));
        wait_for_the_tables();
        pauses.stop();
        // Looks at the longest single pause, not at the total. Reading may take long as long as
        // the window stays free meanwhile.
        QVERIFY2(pauses.longest_own_ms() < max_own_pause_ms, qPrintable(QString::number(pauses.longest_own_ms())));
        // All rows have to be there. A table still filling up in the window's turns would have a
        // short pause and a wrong count.
        QCOMPARE(f.tableViewWkvAkStarter->model()->rowCount(), 50000);
        QCOMPARE(f.tableViewWkvStartliste->model()->rowCount(), 50000);
        // Lets work still under way finish before cleanup takes the window down.
        wait_for_the_previews();
    }

    // The preview of a race of 2,000 starters is built off the window's thread: a click on the
    // start-list tab after a change holds the window only briefly, and the preview then holds
    // every starter as changed.
    void the_start_list_tab_of_a_large_race_keeps_the_window_responsive()
    {
        insert_race_with_competitors();
        // Ids 101 to 2100, which makes 2,000 starters. The three competitors inserted first do not
        // start.
        exec("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein, verband)"
             " WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 2100)"
             " SELECT i, 1, 'Läufer ' || i, 'Vorname', 'w', 2010, 'SC ' || (i % 40), 'SVQ' FROM n");
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 1, id, id FROM wettkaempfer"
             " WHERE id > 100");
        open_participants();
        Ui_MainWindow &f = m_window->form();
        f.pushButtonWkvStnrVerteillisteDruckvorschau->click();
        wait_for_the_previews();
        // The participants tab leaves the built bib lists as they are laid out: laid out anew,
        // the whole list would be laid out in the window's turns while the user works on.
        const QTextBlock last = f.textEditWkvVerteilliste->document()->lastBlock();
        // A block with lines has been laid out. The last one stands for the whole document, since
        // layout goes from top to bottom.
        QVERIFY(last.layout()->lineCount() > 0);
        emit f.tabWidgetWkvTeilnehmer->tabBarClicked(0);
        QVERIFY(last.layout()->lineCount() > 0);
        // Changed behind the window's back: the new club can reach the preview only if the tab
        // click reads the rows again.
        exec("UPDATE wettkaempfer SET verein = 'Skiclub Neu' WHERE id = 2100");

        PauseMeter pauses;
        f.tabWidgetWkvTeilnehmer->setCurrentIndex(3);
        // Setting the index does not emit the click signal, while a user's click does both.
        emit f.tabWidgetWkvTeilnehmer->tabBarClicked(3);
        wait_for_the_previews();
        pauses.stop();
        QVERIFY2(pauses.longest_own_ms() < max_own_pause_ms, qPrintable(QString::number(pauses.longest_own_ms())));
        const QString preview = PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document());
        // The comma after the number matters: without it, a search for 210 would also be met by
        // 2100.
        for (int bib = 101; bib <= 2100; ++bib)
            QVERIFY2(preview.contains(QStringLiteral("Läufer %1, Vorname").arg(bib)), qPrintable(QString::number(bib)));
        QVERIFY(preview.contains("Skiclub Neu"));
    }

    // A race without starters leaves the empty preview as it is: emptied again, its document
    // would be swapped for another empty one and freed on a worker, beside the window's work.
    void a_race_without_starters_leaves_the_empty_preview_as_it_is()
    {
        insert_race_with_competitors();
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, disziplin, name, code, laeufe, datum, modus) "
             "VALUES (2, 1, 'SG', 'Super-G', '13', 1, '2025-01-11', 8)");
        open_race(1);
        Ui_MainWindow &f = m_window->form();
        m_window->wkv().participants().wkv_tab_click_handler(3);
        wait_for_the_tables();
        wait_for_the_previews();
        QVERIFY(f.textEditWkvStartlisteVorschau->document()->isEmpty());
        // Kept for comparison only and not used to reach the document, which may be gone by then.
        const QTextDocument *empty = f.textEditWkvStartlisteVorschau->document();
        f.comboBoxWkvAkWettkampf->setCurrentIndex(f.comboBoxWkvAkWettkampf->findData(2));
        wait_for_the_tables();
        wait_for_the_previews();
        // The same object, not just another empty document.
        QVERIFY(f.textEditWkvStartlisteVorschau->document() == empty);
    }

    void start_times_take_typed_digits_at_once()
    {
        insert_race_with_competitors();
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        f.tableViewWkvVeranstaltungen->selectRow(0);
        QStringList typed;
        m_dialog = [&typed](QDialog &dialog) {
            dialog.show();
            // Mouse and key events need a dialog that is really on screen. If it does not appear,
            // typed stays empty and the comparison at the end fails.
            if (!QTest::qWaitForWindowExposed(&dialog))
                return int(QDialog::Rejected);
            // A click into the end of the field, as a user does, then the digits.
            for (const char *name : {"timeEditStartzeit1", "timeEditStartzeit2"}) {
                auto *field = dialog.findChild<QTimeEdit *>(name);
                // The line edit inside the time editor takes the mouse click; it has no name of
                // its own here, so it is found by type.
                auto *text = field->findChild<QLineEdit *>();
                // Four pixels from the right edge, at half the height, which is behind the text.
                QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() - 4, text->height() / 2));
                // Gives the event loop a turn, so that whatever the click put off has run before
                // the first digit.
                QTest::qWait(20);
                QTest::keyClicks(field, "0930");
                typed << field->time().toString("HH:mm");
            }
            // Cancelled once the times are read, so no race is saved.
            return int(QDialog::Rejected);
        };
        f.pushButtonWkvWettkampfAnlegen->click();
        // Four digits fill hours and minutes of both fields without the separator being typed.
        QCOMPARE(typed, (QStringList{"09:30", "09:30"}));
    }

    void leaving_the_participants_page_lets_its_tables_go_until_it_is_shown_again()
    {
        insert_race_with_competitors();
        // Berg competes but does not start, so the starters' tables hold two rows where the
        // competitors' tables hold three.
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 1, id, id FROM wettkaempfer "
             "WHERE name <> 'Berg'");
        open_participants();
        Ui_MainWindow &f = m_window->form();
        f.tabWidgetWkvTeilnehmer->setCurrentIndex(3);
        m_window->wkv().participants().wkv_tab_click_handler(3);
        wait_for_the_tables();
        wait_for_the_previews();
        const QList<QTableView *> views{f.tableViewWkvTeilnehmer, f.tableViewWkvAkAlleTeilnehmer,
                                        f.tableViewWkvAkStarter, f.tableViewWkvStartliste};
        // Reads the names of all four views at once. A view without a model gives an empty list,
        // which is how the released state is recognised below.
        const auto rows = [&views] {
            QList<QStringList> tables;
            for (const QTableView *view : views) {
                QStringList names;
                if (const auto *model = qobject_cast<const QSqlTableModel *>(view->model()))
                    for (int row = 0; row < model->rowCount(); ++row)
                        names << model->index(row, model->fieldIndex("name")).data().toString().section(',', 0, 0);
                tables << names;
            }
            return tables;
        };
        const QList<QStringList> shown = rows();
        QCOMPARE(shown.first(), (QStringList{"Adler", "Berg", "Conrad"}));
        QCOMPARE(shown.at(1), (QStringList{"Adler", "Berg", "Conrad"}));
        QCOMPARE(shown.at(2).size(), 2);
        QCOMPARE(shown.at(3).size(), 2);
        // Guarded pointers turn null when a model is destroyed. They tell a model that was freed
        // from one merely taken off its view.
        QList<QPointer<QAbstractItemModel>> models;
        for (const QTableView *view : views)
            models << view->model();

        // An edit of the event and of the race on page 1 refreshes the page's boxes, not its tables.
        f.actionVeranstaltungen->trigger();
        // Checked right after leaving the page, with no wait: the models are already gone by then.
        for (int i = 0; i < views.size(); ++i)
            QVERIFY2(models.at(i).isNull() && !views.at(i)->model(), qPrintable(views.at(i)->objectName()));
        QVERIFY(f.textEditWkvStartlisteVorschau->document()->isEmpty());
        QAbstractItemModel *events = f.tableViewWkvVeranstaltungen->model();
        QVERIFY(events->setData(events->index(0, qobject_cast<QSqlTableModel *>(events)->fieldIndex("bezeichnung_kurz")),
                                "UMB"));
        QVERIFY(events->submit());
        QAbstractItemModel *races = f.tableViewWkvWettkaempfe->model();
        QVERIFY(races->setData(races->index(0, qobject_cast<QSqlTableModel *>(races)->fieldIndex("name")),
                               "Torlauf"));
        QVERIFY(races->submit());
        // Switching the run on the hidden page must not read its tables again either.
        f.radioButtonStartlisteLauf2->setChecked(true);
        f.radioButtonStartlisteLauf1->setChecked(true);
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
        QCOMPARE(rows(), (QList<QStringList>{{}, {}, {}, {}}));
        QVERIFY(f.textEditWkvStartlisteVorschau->document()->isEmpty());

        f.actionTeilnehmer->trigger();
        // Tab, event and race are as they were left, although the tables behind them had been
        // given up.
        QCOMPARE(f.tabWidgetWkvTeilnehmer->currentIndex(), 3);
        QCOMPARE(f.comboBoxWkvAktuelleVeranstaltung->currentData().toInt(), 1);
        QCOMPARE(f.comboBoxWkvAkWettkampf->currentData().toInt(), 1);
        wait_for_the_tables();
        // The event's short name and the race's name were edited, not the competitors, so the rows
        // have to match those from before.
        QCOMPARE(rows(), shown);
        wait_for_the_previews();
        // The name given to the race on page 1 while this page was away.
        QVERIFY2(PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document()).contains("Torlauf"),
                 qPrintable(PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document())));

        // Each leave and return leaves nothing behind in the views.
        const auto kept = [&views] {
            QList<qsizetype> objects;
            for (const QTableView *view : views)
                objects << view->findChildren<QObject *>().size();
            return objects;
        };
        // The count after one return is the measure; three more rounds must not change it.
        const QList<qsizetype> once = kept();
        for (int turn = 0; turn < 3; ++turn) {
            f.actionStartseite->trigger();
            f.actionTeilnehmer->trigger();
        }
        wait_for_the_tables();
        // Objects marked for later deletion stay children until that event is handled, and waiting
        // in a test does not reliably deliver it. Sent by hand, it keeps them out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(kept(), once);
    }

    void the_start_list_table_lists_the_previews_order()
    {
        insert_race_with_competitors();
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 1, id, id FROM wettkaempfer");
        // Run 1 starts Conrad, Adler, Berg; run 2 Berg, then Conrad, and Adler has no place.
        exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) SELECT s.id, 1, "
             "CASE w.name WHEN 'Conrad' THEN 1 WHEN 'Adler' THEN 2 ELSE 3 END "
             "FROM starter s JOIN wettkaempfer w ON w.id = s.wettkaempfer_id");
        exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) SELECT s.id, 2, "
             "CASE w.name WHEN 'Berg' THEN 1 ELSE 2 END "
             "FROM starter s JOIN wettkaempfer w ON w.id = s.wettkaempfer_id WHERE w.name <> 'Adler'");
        open_participants();
        Ui_MainWindow &f = m_window->form();
        m_window->wkv().participants().wkv_tab_click_handler(3);
        const auto table = [&f] {
            const auto *model = qobject_cast<const QSqlTableModel *>(f.tableViewWkvStartliste->model());
            QStringList names;
            for (int row = 0; row < model->rowCount(); ++row)
                names << model->index(row, model->fieldIndex("name")).data().toString().section(',', 0, 0);
            return names;
        };
        // Looks at each pair of neighbours: the first name has to be found, and before the second.
        // A missing second name gives -1, which lies before any find, so that fails too. The comma
        // keeps the club SV Berg from being taken for the competitor Berg.
        const auto preview_lists = [&f](const QStringList &names) {
            const QString text = PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document());
            for (qsizetype i = 1; i < names.size(); ++i)
                if (text.indexOf(names.at(i - 1) + ",") < 0 || text.indexOf(names.at(i - 1) + ",") > text.indexOf(names.at(i) + ","))
                    return false;
            return true;
        };
        wait_for_the_previews();
        QCOMPARE(table(), (QStringList{"Conrad", "Adler", "Berg"}));
        QVERIFY2(preview_lists(table()), qPrintable(PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document())));

        f.radioButtonStartlisteLauf2->setChecked(true);
        wait_for_the_previews();
        // Adler has no place in run 2. The table still lists him, after those who have one, while
        // the preview leaves him out.
        QCOMPARE(table(), (QStringList{"Berg", "Conrad", "Adler"}));
        // Only the two placed names are passed on; with Adler in the list the helper would return
        // false.
        QVERIFY2(preview_lists({"Berg", "Conrad"}), qPrintable(PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document())));
        QVERIFY(!PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document()).contains("Adler"));
    }

    // The start list's rows come from a worker; an edit of them is written, and the next read
    // shows every row where it now stands, the edited one too.
    void an_edit_of_the_start_list_read_on_a_worker_is_written_and_shown()
    {
        insert_race_with_competitors();
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 1, id, id FROM wettkaempfer");
        exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) SELECT s.id, 1, "
             "CASE w.name WHEN 'Conrad' THEN 1 WHEN 'Adler' THEN 2 ELSE 3 END "
             "FROM starter s JOIN wettkaempfer w ON w.id = s.wettkaempfer_id");
        open_participants();
        Ui_MainWindow &f = m_window->form();
        m_window->wkv().participants().wkv_tab_click_handler(3);
        wait_for_the_previews();
        // Kept across the second read below, so the start list has to go on using this same model.
        auto *model = qobject_cast<QSqlTableModel *>(f.tableViewWkvStartliste->model());
        const auto rows = [model] {
            QStringList shown;
            for (int row = 0; row < model->rowCount(); ++row)
                shown << model->index(row, model->fieldIndex("name")).data().toString().section(',', 0, 0) + " "
                             + model->index(row, model->fieldIndex("startposition_1")).data().toString();
            return shown;
        };
        QCOMPARE(rows(), (QStringList{"Conrad 1", "Adler 2", "Berg 3"}));

        // Row 0 is Conrad, and 5 puts her behind the other two.
        QVERIFY(model->setData(model->index(0, model->fieldIndex("startposition_1")), 5));
        QVERIFY(model->submit());
        // The column belongs to the joined start list; the edit has to arrive in the table of
        // positions, in the row for run 1.
        QCOMPARE(value("SELECT sr.startposition FROM startreihenfolge sr JOIN starter s ON s.id = sr.starter_id "
                       "JOIN wettkaempfer w ON w.id = s.wettkaempfer_id WHERE w.name = 'Conrad' AND sr.lauf = 1")
                     .toInt(),
                 5);
        // A click on the tab reads the list again. Until then the edited row keeps its place.
        m_window->wkv().participants().wkv_tab_click_handler(3);
        wait_for_the_previews();
        // Sorted by position, not renumbered: 2, 3 and 5 stay as stored, and place 1 is left open.
        QCOMPARE(rows(), (QStringList{"Adler 2", "Berg 3", "Conrad 5"}));
        const QString preview = PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document());
        QVERIFY2(preview.indexOf("Adler, Anna") < preview.indexOf("Conrad, Cleo"), qPrintable(preview));
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
    }

    void the_start_list_prints_to_a_pdf_file()
    {
        insert_race_with_competitors();
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 1, id, id FROM wettkaempfer");
        open_participants();
        m_window->wkv().participants().wkv_tab_click_handler(3);
        const QString path = DataFolders::user_data_path() + "/startliste.pdf";
        QString preset;
        // The answer chooses the given path and stores in preset the file name the dialog
        // proposed.
        m_dialog = print_to_pdf(path, &preset);
        m_window->form().pushButtonWkvStartlisteDrucken->click();
        // The print waits for the whole list; its PDF is proposed in the export folder, not in the
        // program's working folder.
        QTRY_COMPARE(preset, DataFolders::user_data_path() + "/startliste_VM_SL_1.pdf");
        // The message appears once the file is written, so the size is checked after it.
        QTRY_COMPARE(m_window->statusBar()->currentMessage(), "Gespeichert: " + path);
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
        // A rough lower limit that tells a real document from an empty or broken file.
        QVERIFY(QFileInfo(path).size() > 1000);

        // The window's dialog answer serves one dialog.
        m_dialog = print_to_pdf(path, &preset);
        m_window->form().pushButtonWkvVerteillisteDrucken->click();
        QTRY_COMPARE(preset, DataFolders::user_data_path() + "/startnummernverteillisten_VM_SL_1.pdf");
    }

    // The start list's print names its file at the click: another race chosen while the print
    // waits for the list either lets it finish with the first race's list or cancels it; the
    // second race's list is never written under the first race's name.
    void another_race_chosen_while_the_start_list_print_waits_never_prints_it()
    {
        insert_race_with_competitors();
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, disziplin, name, code, laeufe, datum, modus) "
             "VALUES (2, 1, 'SG', 'Super-G', '13', 1, '2025-01-11', 8)");
        // Both races have the same three starters, so names cannot tell the lists apart. The
        // race's name has to, and it is what the PDF is searched for below.
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) SELECT 1, id, id FROM wettkaempfer");
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer)"
             " SELECT 2, id, id + 10 FROM wettkaempfer");
        Ui_MainWindow &f = m_window->form();
        f.actionVeranstaltungen->trigger();
        f.pushButtonWkvTeilnehmerAkStartliste->click();
        f.comboBoxWkvAkWettkampf->setCurrentIndex(f.comboBoxWkvAkWettkampf->findData(1));
        m_window->wkv().participants().wkv_tab_click_handler(3);
        const QString path = DataFolders::user_data_path() + "/startliste.pdf";
        m_dialog = print_to_pdf(path);
        f.pushButtonWkvStartlisteDrucken->click();
        // Follows the click directly, with no turn of the event loop between them.
        f.comboBoxWkvAkWettkampf->setCurrentIndex(f.comboBoxWkvAkWettkampf->findData(2));
        const QString cancelled("Druck abgebrochen: Eine andere Liste wurde gewählt, bevor die Liste fertig war.");
        // Which of the two happens depends on how fast the list is built, so either message ends
        // the wait.
        QTRY_VERIFY(QList<QString>({cancelled, "Gespeichert: " + path})
                        .contains(m_window->statusBar()->currentMessage()));
        wait_for_the_previews();
        // The page itself has to show the race chosen last, whatever became of the print.
        QVERIFY(PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document()).contains("Super-G"));
        // No worker may still be writing the file when it is looked for or read.
        m_window->threadpool().waitForDone();
        if (m_window->statusBar()->currentMessage() == cancelled) {
            // The answer is still there, so the print dialog was never opened, and nothing was
            // written.
            QVERIFY(m_dialog);
            QVERIFY(!QFileInfo::exists(path));
        } else {
            QProcess pdftotext;
            // Turns the PDF into text; the dash sends it to standard output. The tool has to be
            // installed on the machine that runs the test.
            pdftotext.start("pdftotext", {path, "-"});
            QVERIFY(pdftotext.waitForFinished());
            const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
            QVERIFY2(text.contains("Slalom") && !text.contains("Super-G"), qPrintable(text));
        }
        QVERIFY2(m_prompts->boxes.isEmpty(), qPrintable(shown_texts()));
    }

    void participants_and_start_list_sort_names_in_german_order()
    {
        exec("INSERT INTO veranstaltungen (id, bezeichnung, bezeichnung_kurz, ort, datum_von, datum_bis) "
             "VALUES (1, 'Vereinsmeisterschaft', 'VM', 'Tal', '2025-01-10', '2025-01-12')");
        exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, disziplin, name, code, laeufe, datum, modus) "
             "VALUES (1, 1, 'SL', 'Slalom', '12', 1, '2025-01-10', 8)");
        // Inserted in mixed order, so a table that simply keeps the database's order fails.
        exec("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) VALUES "
             "(1, 'Strauss', 'A', 'w', 2010, 'SC'), (1, 'Schmid', 'A', 'w', 2010, 'SC'), "
             "(1, 'Straße', 'A', 'w', 2010, 'SC'), (1, 'Abt', 'A', 'w', 2010, 'SC'), "
             "(1, 'Schäfer', 'A', 'w', 2010, 'SC'), (1, 'Äbi', 'A', 'w', 2010, 'SC')");
        // No bibs yet: the start list has nothing but the names to order by.
        exec("INSERT INTO starter (wettkampf_id, wettkaempfer_id) SELECT 1, id FROM wettkaempfer");
        open_participants();
        // Umlauts sort with their base letter and ß as ss: Äbi comes before Abt as "abi" before
        // "abt", and Straße before Strauss as "strasse" before "strauss". Sorted by character
        // code, Äbi would come last.
        const QStringList german{"Äbi", "Abt", "Schäfer", "Schmid", "Straße", "Strauss"};
        // Reads a column by name from either table. The start list joins family and first name, so
        // the part before the comma is compared.
        const auto column = [](const QAbstractItemModel *model, const QString &name) {
            QStringList values;
            const int c = qobject_cast<const QSqlTableModel *>(model)->fieldIndex(name);
            for (int row = 0; row < model->rowCount(); ++row)
                values << model->index(row, c).data().toString().section(',', 0, 0);
            return values;
        };
        Ui_MainWindow &f = m_window->form();
        wait_for_the_tables();
        QCOMPARE(column(f.tableViewWkvTeilnehmer->model(), "name"), german);
        m_window->wkv().participants().wkv_tab_click_handler(3);
        wait_for_the_previews();
        QCOMPARE(column(f.tableViewWkvStartliste->model(), "name"), german);
        const QString preview = PreviewPieces::text(*f.textEditWkvStartlisteVorschau->document());
        QList<qsizetype> positions;
        for (const QString &name : german)
            positions << preview.indexOf(name + ", A");
        // A name not found gives -1 and could still leave the positions sorted, for instance as
        // the first one, so it is ruled out separately.
        QVERIFY2(!positions.contains(-1) && std::is_sorted(positions.begin(), positions.end()), qPrintable(preview));
    }
};

// As the class is declared in this source file, its moc output is included right after it.
KOVRA_TEST_MAIN_WITH_CONTEXT(TestWkvWindow)
#include "tst_wkv_window.moc"
