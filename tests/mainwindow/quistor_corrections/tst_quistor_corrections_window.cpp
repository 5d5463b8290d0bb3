/*
 * Exercises the menu, dialogs and storing code behind the timing results table, with a real
 * window, a real database and a fake device. A test puts times in place by SQL or by letting the
 * fake device start and finish runners, selects a row by bib, scripts the answers to prompts and
 * dialogs, and then triggers a menu entry. The outcome is read from the database, the table model,
 * the boxes shown and the requests the device logged. Answers must be scripted before the trigger,
 * and outcomes that arrive through the event loop are awaited with QTRY macros.
 */
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/admin/database_backup.h"
#include "mainwindow/quistor/corrections.h"
#include "mainwindow/quistor/dialog_timestamp_select.h"
#include "mainwindow/quistor/dialog_zeit_bearbeiten.h"
#include "mainwindow/quistor/dialog_zeit_hinzufuegen.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/start_queue.h"
#include "mainwindow/quistor/timing_results.h"
#include "models/results_table_model.h"
#include "results/ergebnisse.h"
#include "support/otherwriter.h"
#include "support/quistorwindowfixture.h"
#include "support/testmaincontext.h"
#include "timing/websockets.h"
#include "ui/dialogs/dialog_switch_timestamps.h"
#include "ui/form/page_quistor.h"

#include <QButtonGroup>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <memory>

// The corrections and the finish-stamp swap on the timing results table of the real main window
// against the fake device on loopback; they are stored while other connections write.
class TestQuistorCorrectionsWindow : public QObject
{
    Q_OBJECT

private:
    QuistorWindowFixture m;
    // Intervals of the one-off timers started once the window exists. The tests read it to see
    // whether a fetch was scheduled after a swap: empty after a refusal, a single 2500 after a
    // stored swap.
    QList<int> m_timer_intervals;
    // Looked up in init() after the test data is created; add_time() writes its rows for this
    // race, in heat 1.
    int m_wettkampf_id = 0;

    QuistorController &quistor() const { return m.quistor(); }
    Ui_MainWindow &form() const { return m.form(); }
    QTableView *results() const { return form().tableViewQuistorErgebnisse; }

    // A times row of the heat; an empty index is a time entered by hand, an empty bib a device
    // time that no bib holds.
    void add_time(const QString &bib, const QString &tindex, const QString &state, int start, int stop)
    {
        // One arg() call fills each place of its number, so the bib serves both the starter lookup
        // and geraete_name. A NULL bib equals nothing in SQL, so the lookup finds no row and
        // starter_id becomes NULL too. A stamp of 0 is written as NULL, which is how a run without
        // a finish is made.
        m.exec(QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, "
                            "zeitstempel_ziel, gueltig, geraete_index, geraete_name) VALUES ((SELECT id FROM starter "
                            "WHERE wettkampf_id = %1 AND startnummer = %2), %1, 1, %3, %4, '%5', %6, %2)")
                 .arg(m_wettkampf_id)
                 .arg(bib.isEmpty() ? "NULL" : "'" + bib + "'")
                 .arg(start ? QString::number(start) : "NULL")
                 .arg(stop ? QString::number(stop) : "NULL")
                 .arg(state)
                 .arg(tindex.isEmpty() ? "NULL" : tindex));
    }

    // Shows the heat's times and selects the row of that bib.
    void select_bib(const QString &bib)
    {
        // Reloads the table first, so rows just written by SQL are there to select. The first row
        // with the bib wins when several have it, and an empty bib finds the row without one.
        quistor().results().quistor_timing_results_display();
        auto *model = qobject_cast<ResultsTableModel *>(results()->model());
        QVERIFY(model);
        const int column = model->get_column_number("n");
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, column).data().toString() == bib) {
                results()->selectRow(row);
                return;
            }
        // QFAIL and QVERIFY return from this helper only: the calling test is marked as failed but
        // runs on with whatever was selected before.
        QFAIL(qPrintable("no row of bib " + bib));
    }

    QStringList menu_entries(bool enabled_only = false)
    {
        // Builds the menu for the current selection without showing it. The entries keep the
        // menu's order, so expected lists must be written in that order; no menu at all gives an
        // empty list.
        QStringList entries;
        const std::unique_ptr<QMenu> menu = quistor().corrections().quistor_timing_results_menu();
        if (menu)
            for (const QAction *action : menu->actions())
                if (!enabled_only || action->isEnabled())
                    entries << action->text();
        return entries;
    }

    void trigger(const QString &entry)
    {
        // Builds a new menu for the selection of this moment and holds it until the action has
        // returned. Prompts and dialogs can open inside trigger(), so their answers must be set
        // before this is called.
        const std::unique_ptr<QMenu> menu = quistor().corrections().quistor_timing_results_menu();
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        QFAIL(qPrintable("no entry " + entry));
    }

    // The queries of the timing calls sent, without the system polls.
    QList<QByteArray> timing_requests() const
    {
        // The prefix covers both /timing/ and /timing/results/. Queries stay in the order of the
        // journal, so a test can check by position which call came first.
        QList<QByteArray> queries;
        for (const FakeQuistor::JournalEntry &entry : m.fake->journal())
            if (entry.path.startsWith("/timing/"))
                queries << entry.raw_query;
        return queries;
    }

    // The state the results table shows for the bib; empty when it shows no row of it.
    QString shown_state(const QString &bib) const
    {
        // Reads the model as it stands and does not reload it. Waiting on this value therefore
        // also shows that the window refreshed its table by itself after a change.
        const auto *model = qobject_cast<ResultsTableModel *>(results()->model());
        for (int row = 0; model && row < model->rowCount(); ++row)
            if (model->bib(row) == bib)
                return ResultsTableModel::state_text(model->state(row));
        return QString();
    }

    // The check for an empty list is needed because last() on an empty QList is not allowed; tests
    // also call this before a box has come up.
    QString last_box() const { return m.prompts->boxes.isEmpty() ? QString() : m.prompts->boxes.last().text; }

    // Read by the fake device through the function handed to set_clock(), so assigning a new value
    // moves the device's clock at once. It stands still between assignments, which makes run times
    // exact.
    QDateTime m_device_now;
    // The window's own clock, separate from the device's. init() sets it back because QtTest uses
    // one object for all test functions.
    QDateTime m_window_now = QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6));

    // Must name the same file that init() opens; OtherWriter uses it to reach the window's
    // database over a second connection.
    QString db_path() const { return DataFolders::data_path() + "/corrections.sqlite"; }

    // The device on the clock of the race day, the link up and its first fetch done.
    void time_with_the_device()
    {
        // The clock is set before the link comes up, so the first fetch already sees the race day.
        // Waiting for that fetch to appear in the system log keeps it from running into the steps
        // of the test.
        m_device_now = QDateTime(QDate(2026, 2, 3), QTime(14, 30));
        m.fake->set_clock([this] { return m_device_now; });
        quistor().websockets().quistor_websocket_do_ping(true);
        QTRY_COMPARE(quistor().websockets().websocket_client->state(), QAbstractSocket::ConnectedState);
        QTRY_VERIFY(form().plainTextEditQuistorSystem->toPlainText().contains("GET /timing/results/?action=all_events"));
    }

    QString state_of(const QString &bib) const
    {
        // Reads the stored state, where shown_state() reads what the table displays.
        return m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '" + bib + "'").toString();
    }

    // The runner starts on the device; the poll stores the start.
    FakeQuistor::Event start(const QString &bib)
    {
        // QTRY_COMPARE leaves its function with a plain return on failure, which does not compile
        // in a function that returns a value. The lambda gives it a void function to leave; the
        // event is returned even if the wait failed.
        m.fake->queue(bib);
        const FakeQuistor::Event event = m.fake->trigger_start();
        [&] { QTRY_COMPARE(state_of(bib), QString("AdS")); }();
        return event;
    }

    // A finish impulse `seconds` later, for the runner longest on course or, with nobody on
    // course, for no run.
    FakeQuistor::Event finish_after(int seconds)
    {
        // The clock moves before the impulse, so the finish carries the later time. Steps add up:
        // finish_after(40) and then finish_after(5) give finishes 40 s and 45 s after starts made
        // at the same clock time. The call does not wait for the finish to be stored; callers do
        // that.
        m_device_now = m_device_now.addSecs(seconds);
        return m.fake->trigger_finish();
    }

    // 15 and 16 started on the device and finished, 16 five seconds after 15.
    struct TwoFinished
    {
        // Callers unpack this with a structured binding, which goes by position: changing the
        // order of the fields would silently swap starts and finishes there.
        FakeQuistor::Event start15, start16, finish15, finish16;
    };
    TwoFinished two_finished()
    {
        // Both starts fall on the same clock time, so 15 runs 40 s and 16 runs 45 s. The last wait
        // is for 16 alone because its finish is the later one.
        time_with_the_device();
        TwoFinished runs;
        runs.start15 = start("15");
        runs.start16 = start("16");
        runs.finish15 = finish_after(40);
        runs.finish16 = finish_after(5);
        [&] { QTRY_COMPARE(state_of("16"), QString("OK")); }();
        return runs;
    }

    // Counts the device's finish impulses in the event log. Tests wait on it where an impulse may
    // not change any time, such as a finish that belongs to no run.
    int finishes_in_event_log() const { return m.value("SELECT count(*) FROM ereignis_log WHERE station = 128").toInt(); }

    // Accepts the swap dialog with the run of `index` chosen.
    void choose_in_swap(const QString &index)
    {
        // The index is captured by value because the handler stays installed after this function
        // returns and may serve several swaps. A dialog of another type is rejected.
        m.dialogs = [index](QDialog &dialog) {
            auto *swap = qobject_cast<DialogQuistorSwitchTimestamps *>(&dialog);
            if (!swap)
                return int(QDialog::Rejected);
            // The row number is also the button's id in the group. If the wanted row is missing or
            // disabled, nothing is clicked and the dialog is accepted with its own choice.
            for (int row = 0; row < swap->tableWidget->rowCount(); ++row)
                if (swap->tableWidget->item(row, 1)->text() == index && swap->radioGroup->button(row)->isEnabled())
                    swap->radioGroup->button(row)->click();
            return int(QDialog::Accepted);
        };
    }

    QString finish_of(const QString &tindex) const
    {
        // Gives finish and state as one text, such as "1453200 OK", or "- AdS" for a run still on
        // course. IFNULL is needed because joining NULL with || would make the whole text NULL.
        return m.value("SELECT IFNULL(zeitstempel_ziel, '-') || ' ' || gueltig FROM zeiten WHERE geraete_index = "
                       + tindex)
            .toString();
    }

private slots:
    void init()
    {
        // Runs before each test function and each data row. The record of timers is emptied before
        // the window opens, since the handlers set below can already be called while it is being
        // built.
        m_timer_intervals.clear();
        m_window_now = QDateTime(QDate(2026, 2, 3), QTime(14, 5, 6));
        // Only the one-off timers and the retries of a refused store run; the window's other periodic
        // ones stay still.
        m.open("corrections.sqlite", [this](WindowSeams &seams) {
            // Reads the member at each call, so a test can move the window's clock while the
            // window is open.
            seams.clock = [this] { return m_window_now; };
            // A timer passed in here runs only if this function starts it. The window pointer is
            // checked because timers may be started before the fixture holds the finished window;
            // such one-off timers run but are not recorded.
            seams.start_timer = [this](QTimer &timer, int interval_ms) {
                if (timer.isSingleShot()) {
                    // Any poll may start the look for the finish of a runner gone from the course.
                    if (m.window && m.window->timers().key(&timer) != "quistor_left_course_check")
                        m_timer_intervals << interval_ms;
                    timer.start(interval_ms);
                } else if (m.window && m.window->timers().key(&timer) == "quistor_store_retry") {
                    // Without this timer a store refused because of another writer's lock would
                    // not be tried again, and the tests with OtherWriter would wait in vain.
                    timer.start(interval_ms);
                }
            };
        });
        // Creates the race that the next query looks up by name.
        m.window->admin().backup().create_test_data();
        m_wettkampf_id = m.value("SELECT id FROM wettkaempfe WHERE name = 'Riesenslalom'").toInt();
        const int event = m.value("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = " + QString::number(m_wettkampf_id)).toInt();
        // Five runners beyond the test data, so that a test can rely on bibs 15 to 19 and treat 99
        // as unknown.
        for (const int bib : {15, 16, 17, 18, 19}) {
            m.exec(QStringLiteral("INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, "
                                "verein) VALUES (%1, 'Läufer %2', 'Vorname', 'w', 2010, 'SC Tal')")
                     .arg(event)
                     .arg(bib));
            // last_insert_rowid() is the id of the runner inserted just above on the same
            // connection; another insert between the two would link the starter to the wrong row.
            m.exec(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) VALUES (%1, "
                                "last_insert_rowid(), %2)")
                     .arg(m_wettkampf_id)
                     .arg(bib));
        }
        // The heat is chosen once its starters exist. Boxes shown during the set-up are dropped,
        // so tests count from zero.
        m.choose_heat(m_wettkampf_id, 1);
        m.prompts->boxes.clear();
    }

    // QtTest calls this after a failed test as well, so the next init() can open the same database
    // name again.
    void cleanup() { m.close(); }

    void menu_follows_the_shown_state_data()
    {
        // Each row gives the stored state, the device index and the entries expected to be
        // enabled, in menu order.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("tindex");
        QTest::addColumn<QStringList>("enabled");
        const QString dq = "markierten Läufer disqualifizieren";
        const QString lift = "Disqualifikation aufheben";
        const QString dnf = "markierten Läufer \"nicht im Ziel\" setzen";
        const QString swap = "Zielzeitstempel tauschen";
        const QString rename = "Startnummer ändern";
        // Enabled in each of the rows below, whatever the state, and last in the menu.
        const QStringList always = {"Zeit nicht werten", "Zeit bearbeiten", "Zeit manuell hinzufügen"};
        QTest::newRow("OK") << "OK" << "17" << QStringList{dq, dnf, swap, rename} + always;
        // A runner not in the finish can be neither disqualified nor set to "nicht im Ziel" again,
        // but a finish can still be swapped to him.
        QTest::newRow("NiZ") << "NiZ" << "17" << QStringList{swap, rename} + always;
        QTest::newRow("DQ") << "DQ" << "17" << QStringList{lift, dnf, rename} + always;
        // The device knows nothing of a time entered by hand.
        QTest::newRow("hand") << "OK" << "" << QStringList{dq} + always;
    }

    void menu_follows_the_shown_state()
    {
        QFETCH(QString, state);
        QFETCH(QString, tindex);
        QFETCH(QStringList, enabled);
        // NiZ is stored without a finish; the other states get a run of 453200 ten-thousandths of
        // a second, which is 45.32 s.
        add_time("15", tindex, state, 1000000, state == "NiZ" ? 0 : 1453200);
        select_bib("15");
        QCOMPARE(menu_entries(true), enabled);
    }

    void without_one_chosen_time_the_menu_offers_the_hand_time_data()
    {
        // States of the times to store, and how many rows to select once they are shown.
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<int>("selected");
        QTest::newRow("no times") << QStringList() << 0;
        QTest::newRow("all on course or not at start") << QStringList{"AdS", "NaS"} << 0;
        QTest::newRow("two rows selected") << QStringList{"OK", "OK"} << 2;
    }

    void without_one_chosen_time_the_menu_offers_the_hand_time()
    {
        QFETCH(QStringList, states);
        QFETCH(int, selected);
        // Bibs count up from 15 and device indexes from 20; only an OK time gets a finish.
        for (int i = 0; i < states.size(); ++i)
            add_time(QString::number(15 + i), QString::number(20 + i), states.at(i), 1000000, states.at(i) == "OK" ? 1453200 : 0);
        quistor().results().quistor_timing_results_display();
        if (selected > 0) {
            // In the other modes each selectRow() would replace the row selected before, and two
            // rows could not be selected together.
            results()->setSelectionMode(QAbstractItemView::MultiSelection);
            for (int row = 0; row < selected; ++row)
                results()->selectRow(row);
        }
        // Compares the full menu, disabled entries included: the entry for a hand time must be the
        // only one there.
        QCOMPARE(menu_entries(), QStringList{"Zeit manuell hinzufügen"});
    }

    void disqualify_lift_and_not_counted()
    {
        // 15 has a device index, the others are hand times. 18 and 19 get the same stamps on
        // purpose, for the ambiguous case further down.
        add_time("15", "17", "OK", 1000000, 1453200);
        add_time("16", "", "OK", 1000000, 1500000);
        add_time("18", "", "OK", 2000000, 2453200);
        add_time("19", "", "OK", 2000000, 2453200);
        select_bib("15");
        m.prompts->answer_text("Tor ausgelassen");
        trigger("markierten Läufer disqualifizieren");
        QTRY_COMPARE(shown_state("15"), QString("DQ"));
        // The text typed at the prompt is kept as the comment of the time.
        QCOMPARE(m.value("SELECT gueltig || '/' || kommentar FROM zeiten WHERE geraete_name = '15'").toString(),
                 QString("DQ/Tor ausgelassen"));

        // Not counted: a hand time by its run time.
        select_bib("16");
        m.prompts->answer(QMessageBox::Ok);
        trigger("Zeit nicht werten");
        QTRY_COMPARE(shown_state("16"), QString());
        // The time is not deleted: it moves to lauf_nr 0, which takes it out of the heat's table.
        QCOMPARE(m.value("SELECT lauf_nr FROM zeiten WHERE geraete_name = '16'").toInt(), 0);

        // Two hand times of the same run time cannot be told apart: nothing moves.
        m.exec("UPDATE zeiten SET geraete_name = '18', starter_id = NULL WHERE geraete_name = '19'");
        select_bib("18");
        m.prompts->answer(QMessageBox::Ok);
        trigger("Zeit nicht werten");
        QTRY_COMPARE(m.prompts->boxes.last().title, QString("Fehler"));
        // Both rows are still in heat 1, so neither of them was picked by chance.
        QCOMPARE(m.value("SELECT count(*) FROM zeiten WHERE geraete_name = '18' AND lauf_nr = 1").toInt(), 2);

        // Lifting needs a run time.
        m.exec("UPDATE zeiten SET zeitstempel_ziel = NULL WHERE geraete_name = '15'");
        select_bib("15");
        m.prompts->answer(QMessageBox::Ok);
        trigger("Disqualifikation aufheben");
        QTRY_COMPARE(m.prompts->boxes.last().title, QString("Fehler"));
        QCOMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '15'").toString(), QString("DQ"));
    }

    void edit_checks_and_stores_the_stamps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("stop");
        QTest::addColumn<QString>("message");
        // The finish expected in the database afterwards: the new one if the edit is accepted,
        // otherwise the original 1453200.
        QTest::addColumn<int>("stored_stop");
        // What the dialog shows for the new finish: its time of day and the run time.
        QTest::addColumn<QString>("time_of_day");
        QTest::addColumn<QString>("run_time");
        // 1009999 - 1000000 = 9999, one unit short of the 10000 that make a second. The dialog
        // cuts off instead of rounding: 0.9999 s shows as 0,99 and 100.9999 s as 00:01:40,999.
        QTest::newRow("under a second") << 1000000 << 1009999
                                        << "Die Differenz beträgt weniger als eine Sekunde.\nBitte denke daran, dass die "
                                           "Zeitstempel in Zehntausendstelsekunden eingegeben werden müssen."
                                        << 1453200 << "00:01:40,999" << "0,99";
        // Exactly 10000 units is the smallest difference accepted.
        QTest::newRow("one second") << 1000000 << 1010000 << "Die Änderung wurde gespeichert." << 1010000
                                    << "00:01:41,000" << "1,00";
        // Equal stamps are refused with the message about the order, not with the one about less
        // than a second.
        QTest::newRow("finish before start") << 1000000 << 1000000
                                             << "Der Ziel-Zeitstempel muss größer als der Start-Zeitstempel sein."
                                             << 1453200 << "00:01:40,000" << "0,00";
        QTest::newRow("unchanged") << 1000000 << 1453200 << "Es wurde keine Änderung vorgenommen." << 1453200
                                   << "00:02:25,320" << "45,32";
        // 623000 units are 62.30 s, so the run time gains a minutes part; the finish at 162.3 s is
        // 00:02:42,300.
        QTest::newRow("over a minute") << 1000000 << 1623000 << "Die Änderung wurde gespeichert." << 1623000
                                       << "00:02:42,300" << "1:02,30";
    }

    void edit_checks_and_stores_the_stamps()
    {
        QFETCH(int, start);
        QFETCH(int, stop);
        QFETCH(QString, message);
        QFETCH(int, stored_stop);
        QFETCH(QString, time_of_day);
        QFETCH(QString, run_time);
        add_time("15", "17", "OK", 1000000, 1453200);
        select_bib("15");
        // Captures by reference, which holds because the dialog is opened by the trigger() below,
        // while this function's variables still exist.
        m.dialogs = [&](QDialog &dialog) {
            auto *edit = qobject_cast<DialogZeitBearbeiten *>(&dialog);
            if (!edit)
                return int(QDialog::Rejected);
            // The dialog handler returns an int, so the QCOMPAREs sit in a void lambda. They check
            // the starting values: 1453200 - 1000000 = 453200, shown as 45,32.
            [&] {
                QCOMPARE(edit->lineEditDiff->text(), QString("453200"));
                QCOMPARE(edit->labelTimeOfDayStart->text(), QString("00:01:40,000"));
                QCOMPARE(edit->labelTimeOfDayStop->text(), QString("00:02:25,320"));
                QCOMPARE(edit->lineEditRunTime->text(), QString("45,32"));
            }();
            edit->spinBoxTimestampStart->setValue(start);
            edit->spinBoxTimestampStop->setValue(stop);
            // Checked before accepting: the labels must follow the spin boxes even for values that
            // are refused afterwards.
            [&] {
                QCOMPARE(edit->labelTimeOfDayStop->text(), time_of_day);
                QCOMPARE(edit->lineEditRunTime->text(), run_time);
            }();
            edit->accept();
            return int(QDialog::Accepted);
        };
        trigger("Zeit bearbeiten");
        // Compares only the beginning, so the box may add details after the expected message.
        QTRY_VERIFY2(last_box().startsWith(message), qPrintable(last_box()));
        QCOMPARE(m.value("SELECT zeitstempel_ziel FROM zeiten WHERE geraete_name = '15'").toInt(), stored_stop);
    }

    void a_finish_arriving_while_the_edit_error_box_is_open_is_stored()
    {
        time_with_the_device();
        start("15");
        start("16");
        // Goes to 15, who started first; 16 stays on course for the finish that arrives during the
        // box.
        finish_after(45);
        QTRY_COMPARE(state_of("15"), QString("OK"));
        select_bib("15");
        m.dialogs = [this](QDialog &dialog) {
            auto *edit = qobject_cast<DialogZeitBearbeiten *>(&dialog);
            if (!edit)
                return int(QDialog::Rejected);
            // Meanwhile the attempt went to another bib, so the edit finds no row to change.
            m.exec("UPDATE zeiten SET geraete_name = '17' WHERE geraete_name = '15'");
            // The value has to differ from the stored one, or the dialog would report that nothing
            // was changed instead of trying to store.
            edit->spinBoxTimestampStop->setValue(edit->spinBoxTimestampStop->value() + 1000);
            edit->accept();
            return int(QDialog::Accepted);
        };
        // While the box is open the window goes on taking impulses, as the box's own loop would.
        m.prompts->on_box = [this](const ShownBox &box) {
            // Other boxes must not send a finish, or the count of two below would no longer hold.
            if (box.text != "Die Änderung konnte nicht gespeichert werden.")
                return;
            finish_after(5);
            // Turns the event loop while the box still counts as open, so the impulse has to be
            // taken in before the box's caller goes on.
            QTRY_COMPARE(finishes_in_event_log(), 2);
        };
        trigger("Zeit bearbeiten");
        QTRY_COMPARE(last_box(), QString("Die Änderung konnte nicht gespeichert werden."));
        QCOMPARE(state_of("16"), QString("OK"));
        QCOMPARE(finishes_in_event_log(), 2);
    }

    void a_refused_swap_changes_nothing_and_shows_the_answer()
    {
        const auto [start15, start16, finish15, finish16] = two_finished();
        // The call itself succeeds with status 200; the refusal is only in the result text of the
        // answer, which must reach the user word for word.
        m.fake->set_fault("/timing/results/", "swap",
                          FakeQuistor::Fault::status(200, R"({"result": "Zeitstempel nicht gefunden"})"));
        select_bib("15");
        choose_in_swap(start16.i);
        trigger("Zielzeitstempel tauschen");
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(last_box(), QString("Die Anlage hat die Zielzeitstempel nicht getauscht: Zeitstempel nicht gefunden"));
        // Both runs keep the finishes the device gave them at first.
        QCOMPARE(finish_of(start15.i), finish15.m + " OK");
        QCOMPARE(finish_of(start16.i), finish16.m + " OK");
        // No fetch follows a refusal.
        QVERIFY(m_timer_intervals.isEmpty());
    }

    void a_swap_with_a_stamp_of_no_run_changes_the_time_in_the_results()
    {
        time_with_the_device();
        // Somebody breaks the light barrier while 15 is on course: the device gives 15 that
        // finish, and 15's own finish 45 s after the start belongs to no run.
        const FakeQuistor::Event start15 = start("15");
        // 30 s after the start: 15 is the only runner on course and so gets this finish.
        const FakeQuistor::Event stray = finish_after(30);
        QTRY_COMPARE(state_of("15"), QString("OK"));
        // 15 s later, 45 s after the start. Nobody is on course any more, so the device gives it
        // the index -1, which the swap dialog lists as a choice.
        const FakeQuistor::Event own = finish_after(15);
        QCOMPARE(own.i, QString("-1"));
        QTRY_COMPARE(finishes_in_event_log(), 2);
        select_bib("15");
        choose_in_swap("-1");
        trigger("Zielzeitstempel tauschen");
        QTRY_COMPARE(finish_of(start15.i), own.m + " OK");

        const auto *model = qobject_cast<ResultsTableModel *>(results()->model());
        QVERIFY(model);
        QCOMPARE(model->rowCount(), 1);
        // 30 s + 15 s = 45 s. The table refreshes after the stamp is stored, hence the wait.
        QTRY_COMPARE(model->index(0, model->get_column_number("t")).data().toString(), QString("45,00"));
        // The result list is computed apart from the timing table, so it is checked on its own for
        // the corrected time.
        Ergebnisse::Auswahl auswahl;
        auswahl.wettkampf_id = m_wettkampf_id;
        QString listed;
        for (const OrderedRecord &row : Ergebnisse::ergebnisliste(auswahl))
            if (row.value("startnummer").toString() == "15")
                listed = row.value("zeit_1").toString();
        QCOMPARE(listed, QString("45,00"));

        // The fetch after the swap brings the device's new assignment into the log and finds
        // nothing to change in the times.
        QTRY_VERIFY_WITH_TIMEOUT(m.value("SELECT geraete_index FROM zeiten_log WHERE station = 128 AND "
                                         "geraete_zeitstempel = " + own.m).toString() == start15.i, 5000);
        // The two finishes have changed places in the log: the stray one now belongs to no run.
        QCOMPARE(m.value("SELECT geraete_index FROM zeiten_log WHERE station = 128 AND geraete_zeitstempel = " + stray.m)
                     .toString(),
                 QString("-1"));
        QCOMPARE(finish_of(start15.i), own.m + " OK");
        QVERIFY2(m.prompts->boxes.isEmpty(), qPrintable(last_box()));
    }

    void a_swap_with_a_run_on_course_moves_the_finish_to_it()
    {
        time_with_the_device();
        // 16 overtook 15, whose run took 16's finish; 16 is still on course.
        const FakeQuistor::Event start15 = start("15");
        const FakeQuistor::Event start16 = start("16");
        const FakeQuistor::Event finish = finish_after(40);
        QTRY_COMPARE(state_of("15"), QString("OK"));
        // The fake device is told to answer "Ok", so this test is about what the window does with
        // an accepted swap.
        m.fake->set_fault("/timing/results/", "swap", FakeQuistor::Fault::status(200, R"({"result": "Ok"})"));
        select_bib("15");
        choose_in_swap(start16.i);
        trigger("Zielzeitstempel tauschen");
        QTRY_COMPARE(finish_of(start16.i), finish.m + " OK");
        // Having given up its only finish, the run of 15 goes back to being on course, without a
        // finish stamp.
        QCOMPARE(finish_of(start15.i), QString("- AdS"));
        QVERIFY(m.prompts->boxes.isEmpty());
    }

    void swaps_are_stored_while_another_connection_commits_in_a_loop()
    {
        const auto [start15, start16, finish15, finish16] = two_finished();
        choose_in_swap(start16.i);
        // Commits over its own connection until stopped, so each swap below has to compete for the
        // database.
        OtherWriter loop(db_path());
        // Each swap gives 15 the finish 16 holds, on the device and in the times.
        for (int swap = 1; swap <= 30; ++swap) {
            select_bib("15");
            // The message is the same for each swap; without clearing it the wait below could be
            // met by the swap before.
            m.window->statusBar()->clearMessage();
            trigger("Zielzeitstempel tauschen");
            QTRY_COMPARE_WITH_TIMEOUT(m.window->statusBar()->currentMessage(), QString("Zielzeitstempel getauscht"), 10000);
            // After an odd number of swaps 15 holds 16's finish, after an even number its own
            // again.
            QCOMPARE(finish_of(start15.i), (swap % 2 ? finish16.m : finish15.m) + " OK");
            QVERIFY2(m.prompts->boxes.isEmpty(), qPrintable(last_box()));
        }
        loop.stop();
        // More commits than swaps shows that the other connection really was writing during the
        // loop.
        QVERIFY(loop.commits() > 30);
        // Thirty is even, so 16 must end with its own finish.
        QCOMPARE(finish_of(start16.i), finish16.m + " OK");
    }

    void a_hand_time_nicht_im_ziel_and_an_edit_are_stored_while_an_import_holds_the_lock()
    {
        time_with_the_device();
        const FakeQuistor::Event start15 = start("15");
        const FakeQuistor::Event start16 = start("16");
        finish_after(45);
        QTRY_COMPARE(state_of("15"), QString("OK"));
        // The first part of "stamp state" is the finish; the edit below adds the same 1000 units,
        // a tenth of a second.
        const QString edited = QString::number(finish_of(start15.i).section(' ', 0, 0).toInt() + 1000);
        OtherWriter import(db_path(), 700);
        // The three changes must be requested while the lock is held; without this wait they could
        // be stored before it is taken.
        QTRY_VERIFY(import.held());
        m_window_now = QDateTime(QDate(2026, 2, 3), QTime(14, 31, 2, 345));
        quistor().intake().quistor_timing_manual_stop();
        // Moves the clock on after the key press. A time taken only when the row is stored would
        // read 14:31:32.345 instead of 14:31:02.345.
        m_window_now = m_window_now.addSecs(30);
        m.prompts->answer(QMessageBox::Ok);
        quistor().start_queue().quistor_timing_queue_set_dnf_async(start16.i.toInt(), "16");
        select_bib("15");
        m.dialogs = [](QDialog &dialog) {
            auto *edit = qobject_cast<DialogZeitBearbeiten *>(&dialog);
            if (!edit)
                return int(QDialog::Rejected);
            edit->spinBoxTimestampStop->setValue(edit->spinBoxTimestampStop->value() + 1000);
            edit->accept();
            return int(QDialog::Accepted);
        };
        trigger("Zeit bearbeiten");
        // The lock is still held after the last request, so none of the three could have been
        // stored yet, and the window did not wait for the lock either.
        QVERIFY(!import.released());
        QTRY_COMPARE(m.value("SELECT count(*) FROM zeiten_log WHERE station = -128").toInt(), 1);
        QTRY_COMPARE(state_of("16"), QString("NiZ"));
        QTRY_COMPARE(finish_of(start15.i), edited + " OK");
        // The moment of the key press, though the time waited for the lock.
        QCOMPARE(m.value("SELECT geraete_zeit FROM zeiten_log WHERE station = -128").toString(),
                 QString("2026-02-03 14:31:02.345"));
        // The question of "Nicht im Ziel", then the edit's confirmation once it is stored.
        QTRY_COMPARE(m.prompts->boxes.size(), 2);
        QCOMPARE(last_box(), QString("Die Änderung wurde gespeichert."));
    }

    void a_time_without_bib_can_be_left_uncounted()
    {
        // A start gate opened by accident: a device time that no bib holds.
        add_time("", "21", "OK", 1000000, 1453200);
        add_time("15", "22", "OK", 1000000, 1500000);
        select_bib("");
        // Refused with a box, because a disqualification needs a runner and this row has none.
        trigger("markierten Läufer disqualifizieren");
        QCOMPARE(m.prompts->boxes.last().title, QString("Kein Läufer verfügbar"));
        QCOMPARE(last_box(), QString("Die markierte Zeile hat keine Startnummer!"));

        m.prompts->answer(QMessageBox::Ok);
        trigger("Zeit nicht werten");
        // Without a bib the question names the time by run time and device index: 1453200 -
        // 1000000 gives 45,32.
        QVERIFY2(m.prompts->boxes.last().text.startsWith("Soll die Zeit 45,32 ohne Startnummer (Index 21) nicht gewertet "
                                                         "werden?"),
                 qPrintable(last_box()));
        QTRY_COMPARE(m.value("SELECT lauf_nr FROM zeiten WHERE geraete_index = 21").toInt(), 0);
        // The row of 15 has another index and must stay in the heat.
        QCOMPARE(m.value("SELECT lauf_nr FROM zeiten WHERE geraete_index = 22").toInt(), 1);
    }

    void edit_of_an_ambiguous_row_changes_nothing()
    {
        // Two times of the same bib in the heat, neither with a device index; the edit answers
        // with a box instead of choosing one.
        add_time("15", "", "OK", 1000000, 1453200);
        add_time("15", "", "DQ", 2000000, 2453200);
        select_bib("15");
        trigger("Zeit bearbeiten");
        QVERIFY(last_box().startsWith("Es wurde mehr als eine Zeit"));
    }

    void add_by_hand_data()
    {
        QTest::addColumn<int>("bib");
        QTest::addColumn<int>("stop");
        QTest::addColumn<QString>("first_box");
        // init() enters no runner with bib 99.
        QTest::newRow("unknown bib") << 99 << 2000000 << "In diesem Rennen gibt es keinen Starter mit Startnummer 99";
        QTest::newRow("times exist") << 15 << 2000000
                                     << "Für die Startnummer 15 wurden in diesem Lauf bereits Zeiten mit den Status "
                                        "\"OK, DQ\" registriert.\nSoll die eingegebene Zeit trotzdem hinzugefügt werden?";
        // A finish of 0 stands for a field left empty.
        QTest::newRow("no finish") << 16 << 0 << "Es wurde kein Ziel-Zeitstempel eingegeben";
        // An empty first_box means that the time is stored without a question.
        QTest::newRow("not at start") << 17 << 2000000 << "";
    }

    void add_by_hand()
    {
        QFETCH(int, bib);
        QFETCH(int, stop);
        QFETCH(QString, first_box);
        // Three times in all: two for 15 to provoke the question, and a row "not at start" for 17.
        add_time("15", "3", "OK", 1000000, 1453200);
        add_time("15", "4", "DQ", 1100000, 1553200);
        add_time("17", "", "NaS", 0, 0);
        m.dialogs = [&](QDialog &dialog) {
            auto *add = qobject_cast<DialogZeitHinzufuegen *>(&dialog);
            if (!add)
                return int(QDialog::Rejected);
            add->spinBoxBib->setValue(bib);
            add->spinBoxTimestampStart->setValue(1000000);
            add->spinBoxTimestampStop->setValue(stop);
            add->accept();
            return int(QDialog::Accepted);
        };
        quistor().corrections().quistor_timing_add_row();
        if (first_box.isEmpty()) {
            // group_concat joins the states of all rows of 17, so a plain "OK" shows that the NaS
            // row was replaced; an added row would give two states.
            QTRY_COMPARE(m.value("SELECT group_concat(gueltig) FROM zeiten WHERE geraete_name = '17'").toString(), QString("OK"));
            QVERIFY(m.prompts->boxes.isEmpty());
            QVERIFY(m.value("SELECT geraete_index FROM zeiten WHERE geraete_name = '17'").isNull());
        } else {
            // value(0) returns an empty box if none was shown, so the test fails on the comparison
            // instead of reading beyond the list. The count of three then shows that nothing was
            // added; for 15 the question was not answered with a yes.
            QCOMPARE(m.prompts->boxes.value(0).text, first_box);
            QCOMPARE(m.value("SELECT count(*) FROM zeiten").toInt(), 3);
        }
    }

    void finish_picker_offers_hand_finishes_intermediates_and_finishes_no_run_holds()
    {
        // The inner lambda looks up the handler at each call, so replacing it later also takes
        // effect for this dialog.
        DialogZeitHinzufuegen dialog(m.window.get(), {m.window->boxes(), [this](QDialog &d) { return m.dialogs(d); }});
        m.dialogs = [](QDialog &) { return int(QDialog::Rejected); };
        dialog.select_unused_timestamp("stop");
        QCOMPARE(last_box(), QString("Es sind keine nicht zugeordneten Ziel-Zeitstempel in der Datenbank vorhanden"));

        // One hand finish (-128), two device finishes (128) of the same index and one intermediate
        // time (2).
        m.exec("INSERT INTO zeiten_log (datum, station, geraete_zeitstempel, geraete_index, name, geraete_zeit) "
             "VALUES ('2026-02-03', -128, 1234567, NULL, NULL, '2026-02-03 03:25:45.67'), "
             "('2026-02-03', 128, 7654321, 5, '15', '2026-02-03 21:15:43.21'), "
             "('2026-02-03', 128, 7700000, 5, '15', '2026-02-03 21:15:47.00'), "
             "('2026-02-03', 2, 2345678, 5, '15', '2026-02-03 06:30:56.78')");
        // The run of index 5 holds the first finish; the second is for the official to decide on.
        m.exec("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_ziel, geraete_index, gueltig) "
               "VALUES (1, 1, 7654321, 5, 'OK')");
        // Filled by the handler below with the stamps in the order the picker lists them.
        QList<int> offered;
        m.dialogs = [&](QDialog &d) {
            auto *picker = qobject_cast<DialogTimestampSelect *>(&d);
            if (!picker)
                return int(QDialog::Rejected);
            for (int row = 0; row < picker->tableViewTimestamps->model()->rowCount(); ++row)
                offered << picker->tableViewTimestamps->model()->index(row, 1).data().toInt();
            picker->tableViewTimestamps->selectRow(0);
            picker->accept();
            return int(QDialog::Accepted);
        };
        dialog.select_unused_timestamp("stop");
        // Latest first. 7654321 is missing because a run holds it; 7700000 is offered although it
        // has the same index, because the run's finish is another stamp.
        QCOMPARE(offered, (QList<int>{7700000, 2345678, 1234567}));
        // The handler took the first row, and its stamp is carried over into the finish field.
        QCOMPARE(dialog.spinBoxTimestampStop->value(), 7700000);
    }

    void a_database_error_in_the_picker_shows_in_the_error_box()
    {
        DialogZeitHinzufuegen dialog(m.window.get(), {m.window->boxes(), [this](QDialog &d) { return m.dialogs(d); }});
        // Makes the picker's query fail when the button is clicked.
        m.exec("DROP TABLE zeiten_log");
        dialog.pushButtonSelectStopTimestamp->click();
        QCOMPARE(m.prompts->boxes.size(), 1);
        QVERIFY2(last_box().contains("zeiten_log"), qPrintable(last_box()));
    }

    void rename_tells_the_device_and_fetches_again()
    {
        m.fake->queue("15");
        const FakeQuistor::Event start = m.fake->trigger_start();
        m.fake->trigger_finish();
        // The start is the device's, the finish is not: the row serves only to have its name
        // changed.
        add_time("15", start.i, "OK", start.m.toInt(), start.m.toInt() + 453200);
        select_bib("15");
        m.prompts->answer_text("16");
        // Drops the calls made so far, so that only those of the rename are compared below.
        m.fake->clear_journal();
        quistor().corrections().quistor_timing_edit_name_for_tindex(results()->selectionModel()->selectedRows().first());
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().text,
                 QString("Es wurden 2 Zeitstempel von der Anlage abgerufen.\n0 davon wurden in die Zeiten des Laufs übernommen."));
        // The name is set before the fetch, so the events fetched already carry the new bib.
        QCOMPARE(timing_requests(),
                 (QList<QByteArray>{"action=set_name&name=16&index=" + start.i.toUtf8(), "action=all_events"}));
        QCOMPARE(m.value("SELECT geraete_name FROM zeiten WHERE geraete_index = " + start.i).toString(), QString("16"));
        // The time must also be linked to a starter again, not just carry the new bib as text.
        QVERIFY(!m.value("SELECT starter_id FROM zeiten WHERE geraete_index = " + start.i).isNull());

        // A refusal of the device changes nothing.
        m.fake->set_fault("/timing/", "set_name", FakeQuistor::Fault::status(200, R"({"result": "busy"})"));
        m.prompts->boxes.clear();
        m.prompts->answer_text("17");
        // The row is found under 16 now, the name given by the first rename.
        select_bib("16");
        quistor().corrections().quistor_timing_edit_name_for_tindex(results()->selectionModel()->selectedRows().first());
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().text, QString("busy"));
        QCOMPARE(m.value("SELECT geraete_name FROM zeiten WHERE geraete_index = " + start.i).toString(), QString("16"));
    }

    void swap_exchanges_the_finish_stamps_on_the_device_and_in_the_times()
    {
        // Runners 15 and 16 on course; the finish of 16 came first but belongs to 15.
        m.fake->queue("15");
        m.fake->queue("16");
        const FakeQuistor::Event start15 = m.fake->trigger_start();
        // The pauses keep the impulses apart, so that the four stamps can be told from each other.
        QTest::qWait(20);
        const FakeQuistor::Event start16 = m.fake->trigger_start();
        QTest::qWait(20);
        const FakeQuistor::Event finish15 = m.fake->trigger_finish();
        QTest::qWait(20);
        const FakeQuistor::Event finish16 = m.fake->trigger_finish();
        // The link is not used here, so the times are written by SQL with the stamps the device
        // gave.
        add_time("15", start15.i, "OK", start15.m.toInt(), finish15.m.toInt());
        add_time("16", start16.i, "OK", start16.m.toInt(), finish16.m.toInt());
        select_bib("15");

        m.dialogs = [](QDialog &dialog) {
            auto *swap = qobject_cast<DialogQuistorSwitchTimestamps *>(&dialog);
            if (!swap)
                return int(QDialog::Rejected);
            // The group allows one choice, so the last enabled row stays chosen.
            for (int row = 0; row < swap->tableWidget->rowCount(); ++row)
                if (swap->radioGroup->button(row)->isEnabled())
                    swap->radioGroup->button(row)->click();
            return int(QDialog::Accepted);
        };
        m.fake->clear_journal();
        trigger("Zielzeitstempel tauschen");
        // The swap is the second of the two calls; the first is not examined.
        QTRY_COMPARE(timing_requests().size(), 2);
        const QByteArray swap = timing_requests().at(1);
        // Number 1 is the selected run's finish, number 2 the finish chosen in the dialog.
        QVERIFY2(swap.contains("master1=" + finish15.m.toUtf8() + "&seconds1=" + finish15.tv_sec.toUtf8()),
                 swap.constData());
        QVERIFY2(swap.contains("master2=" + finish16.m.toUtf8()), swap.constData());
        // The device's answer reaches the window a moment after its request.
        QTRY_COMPARE(m.value("SELECT zeitstempel_ziel FROM zeiten WHERE geraete_index = " + start15.i).toString(), finish16.m);
        // Read without waiting: both runs must have changed by the time the first one has.
        QCOMPARE(m.value("SELECT zeitstempel_ziel FROM zeiten WHERE geraete_index = " + start16.i).toString(), finish15.m);
        // The fetch of all events follows after 2.5 s without a box.
        QTRY_VERIFY_WITH_TIMEOUT(timing_requests().size() == 3, 5000);
        QCOMPARE(timing_requests().at(2), QByteArray("action=all_events"));
        // Exactly one one-off timer was started, the delay before the fetch.
        QCOMPARE(m_timer_intervals, QList<int>{2500});
        // The log gets its new assignment only from that fetch, so this comes after the wait for
        // the third request.
        QTRY_COMPARE(
            m.value("SELECT geraete_index FROM zeiten_log WHERE station = 128 AND geraete_zeitstempel = " + finish16.m)
                .toString(),
            start15.i);
        QVERIFY(m.prompts->boxes.isEmpty());
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included in the same file,
// after the class.
KOVRA_TEST_MAIN_WITH_CONTEXT(TestQuistorCorrectionsWindow)
#include "tst_quistor_corrections_window.moc"
