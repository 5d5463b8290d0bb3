/*
 * Drives the real main window against a fake device and checks what reaches the database, the
 * tables, the status bar, the message boxes and the sound player. Before each test function and
 * data row, init opens a window with recording seams, puts the fake's clock on start_stamp and
 * adds three starters. A typical test chooses a heat, opens the timing tab, connects the websocket
 * and then lets the fake send events. Results arrive through the event loop, so tests wait with
 * QTRY macros, and wait a fixed time where something must not happen. Answers to message boxes are
 * queued before the action that opens the box.
 */
#include "database/database.h"
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/quistor/system_tab.h"
#include "mainwindow/quistor/start_queue.h"
#include "models/q_custom_table_models.h"
#include "models/q_sql_table_models.h"
#include "models/results_table_model.h"
#include "support/quistorwindowfixture.h"
#include "support/shown_cells.h"
#include "support/testmaincontext.h"
#include "timing/websockets.h"
#include "ui/palettes.h"
#include "ui/statusbar.h"

#include <QBrush>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPersistentModelIndex>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QMap>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <memory>

namespace {

// Keeps the sounds in the order they were asked for, by file name without folder or suffix, so a
// path ending in start.wav is recorded as "start". Tests compare the whole list, which also
// catches a sound played twice.
class RecordingSound : public SoundPlayer
{
public:
    void preload(const QString &) override {}
    void play(const QString &path) override { played << QFileInfo(path).baseName(); }
    QStringList played;
};

// 14:29:34.768 (after the window's clock chose the heat) and 45.321 s later, in 1/10000 s since midnight.
constexpr qint64 start_stamp = 521747680;
// The difference is 522200890 - 521747680 = 453210 ticks, or 45.321 s. The database holds it as
// 4532 hundredths and the results table shows 45,32.
constexpr qint64 finish_stamp = 522200890;

// Turns ticks since midnight into a date and time on the fixed test day. The division by 10 gives
// milliseconds and drops the last digit: 521747680 becomes 52174768 ms, which is 14:29:34.768.
QDateTime at_stamp(qint64 stamp)
{
    return QDateTime(QDate(2026, 2, 3), QTime(0, 0)).addMSecs(stamp / 10);
}

} // namespace

// The device page of the real main window against the fake device on loopback.
class TestQuistorWindow : public QObject
{
    Q_OBJECT

private:
    QuistorWindowFixture m;
    std::shared_ptr<RecordingSound> m_sound;
    std::shared_ptr<ScriptedCommands> m_commands;
    // The fake's clock reads this field through a lambda at each call, so assigning it moves the
    // device's time at once. Set it before triggering the event that is to carry that time.
    QDateTime m_fake_now;
    int m_wettkampf_id = 0;

    QuistorController &quistor() const { return m.quistor(); }
    Ui_MainWindow &form() const { return m.form(); }

    // Starters with bibs 1 to 3 in the test event's first race.
    void add_starters() { m_wettkampf_id = m.add_runners(3); }

    // Picks the entry by its item data, not by its text or position. The selection change makes
    // the window react before this returns. A failing check leaves only this helper: the test is
    // marked failed, but its body runs on.
    static void choose(QComboBox *box, int data)
    {
        const int index = box->findData(data);
        QVERIFY2(index >= 0, qPrintable(box->objectName()));
        box->setCurrentIndex(index);
    }

    void choose_heat(int lauf) { m.choose_heat(m_wettkampf_id, lauf); }

    // Calls the tab's handler directly as well, because setting an index that is already current
    // emits no change signal. That matters where a test opens the tab a second time after changing
    // the run.
    void open_zeitnahme_tab()
    {
        form().tabWidgetQuistor->setCurrentIndex(1);
        quistor().quistor_tab_click_handler(1);
    }

    // Without an argument the status bar update opens the connection if it is down. Both ends are
    // waited for: the client may report itself connected before the fake has counted it, and a
    // frame sent in between would have no receiver.
    void connect_websocket()
    {
        quistor().statusbar_handler().statusbar_update_websocket_state();
        QTRY_COMPARE(quistor().websockets().websocket_client->state(), QAbstractSocket::ConnectedState);
        QTRY_COMPARE(m.fake->websocket_client_count(), 1);
    }

    // Compare the text exactly, trailing space included: the label starts as "Websocket: not
    // connected", while the same state set by an update ends in a space.
    QString websocket_label() const { return quistor().statusbar_handler().statusbar_websocket_widget->text(); }
    QString websocket_style() const { return quistor().statusbar_handler().statusbar_websocket_widget->styleSheet(); }

    // Rows of the view's list; -1 while it shows nothing or the placeholder.
    static int rows(const QTableView *view)
    {
        // An empty but real list gives 0 and the placeholder gives -1, so a wait for a row count
        // can't be met by the placeholder's own rows.
        return view->model() && !qobject_cast<EmptyTableModel *>(view->model()) ? view->model()->rowCount() : -1;
    }

    // Gives -1 until the view holds a ResultsTableModel. The cast also yields null for a view
    // without a model, so this can be polled before the table is first filled.
    int results_rows() const
    {
        const auto *model = qobject_cast<ResultsTableModel *>(form().tableViewQuistorErgebnisse->model());
        return model ? model->rowCount() : -1;
    }

    // Looks the model up anew at each call and needs one to be set, so wait on results_rows()
    // first. An index outside the table gives an empty string.
    QString results_cell(int row, int column) const
    {
        return form().tableViewQuistorErgebnisse->model()->index(row, column).data().toString();
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so recorded sounds
    // and commands start empty every time. The seams are filled in the callback of open(), and the
    // fake's clock is set before any event is triggered.
    void init()
    {
        m_sound = std::make_shared<RecordingSound>();
        m_commands = std::make_shared<ScriptedCommands>();
        m.open("quistor.sqlite", [this](WindowSeams &seams) {
            seams.sound = m_sound;
            seams.commands = m_commands;
        });
        m_fake_now = at_stamp(start_stamp);
        m.fake->set_clock([this] { return m_fake_now; });
        add_starters();
    }

    // Runs after a failed test too, so the next one starts without the old window. In the test
    // that closes and reopens the window itself, this closes the second one.
    void cleanup() { m.close(); }

    // Follows one runner through the whole path: queued on the device, started, shown on course,
    // finished, stored and listed in the results.
    void start_and_finish_from_the_device_reach_the_results_table()
    {
        // The heat comes first because the intake files times under the chosen heat. Without one
        // an event ends up in the log only, as finish_without_a_heat_is_kept_in_the_event_log_only
        // shows.
        choose_heat(1);
        open_zeitnahme_tab();
        connect_websocket();
        m.fake->queue("2");

        m.fake->trigger_start();
        // The fake's course holds the runner before its frame is sent: a poll may store the start
        // before the frame sounds.
        QTRY_COMPARE(m_sound->played, QStringList{"start"});
        QTRY_COMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '2'").toString(), QString("AdS"));
        QTRY_COMPARE(rows(form().tableViewQuistorActive), 1);
        QCOMPARE(form().tableViewQuistorActive->model()->index(0, 2).data().toString(), QString("2"));

        // The clock must move before the finish is triggered, or the fake would stamp it with the
        // start's time and the run would last 0 s instead of 45.321 s.
        m_fake_now = at_stamp(finish_stamp);
        m.fake->trigger_finish();
        // Once the row is in the results table its time is already stored, so the checks that
        // follow need no further waiting.
        QTRY_COMPARE(results_rows(), 1);
        QCOMPARE(m.value("SELECT zeit FROM zeiten WHERE geraete_name = '2'").toInt(), 4532);
        QCOMPARE(results_cell(0, 1), QString("2"));
        QCOMPARE(results_cell(0, 5), QString("45,32"));
        QCOMPARE(results_cell(0, 6), QString("✓"));
        QCOMPARE(m_sound->played, (QStringList{"start", "stop"}));
        // The websocket message reached the status bar after the intake.
        QCOMPARE(websocket_label(), QString("Websocket: connected "));
        QVERIFY(form().plainTextEditQuistorSystem->toPlainText().contains("Websocket Message: "));
    }

    // With the timing page open, its start list of 600 runners being longer than a table model
    // reads at once, 200 finishes still leave a small journal that folds back into the database.
    void the_journal_stays_small_while_the_timing_page_is_open()
    {
        const QString race = QString::number(m_wettkampf_id);
        const QString event = m.value("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = " + race).toString();
        // The recursive query counts i from 101 to 700, which makes 600 runners. The ids begin
        // above 100 so that the next statement can pick out these runners with id > 100 and use
        // the id as bib.
        m.exec(QStringLiteral("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein)"
                              " WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 700)"
                              " SELECT i, %1, 'Läufer ' || i, 'Vorname', 'w', 2010, 'SC Tal' FROM n")
                   .arg(event));
        m.exec(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer)"
                              " SELECT %1, id, id FROM wettkaempfer WHERE id > 100")
                   .arg(race));
        choose_heat(1);
        open_zeitnahme_tab();
        connect_websocket();
        // 600 new starters and the 3 from init. The full count shows that the model has read its
        // list to the end; a query left half read would keep a read transaction open on the
        // database.
        QCOMPARE(form().tableViewQuistorStartliste->model()->rowCount(), 603);
        // Puts bibs 101 to 300 on course directly in the database, all with the same start. Index
        // and name both equal the bib, so the finish frames below find their rows without 200
        // starts being played through the fake.
        m.exec(QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, gueltig,"
                              " geraete_index, geraete_name) SELECT id, %1, 1, %2, 'AdS', startnummer, startnummer"
                              " FROM starter WHERE wettkampf_id = %1 AND startnummer BETWEEN 101 AND 300")
                   .arg(race)
                   .arg(start_stamp));
        QStringList frames;
        for (int bib = 101; bib <= 300; ++bib) {
            // Adding the bib keeps the stamps distinct: bib 101 finishes at 522200991 and bib 300
            // at 522201190. The clock text in the frame is cut to milliseconds and padded with a
            // 0, while the stamp field carries the full ticks.
            const qint64 stamp = finish_stamp + bib;
            frames << FakeQuistor::timestamp_frame({QString::number(bib), "128", QString::number(stamp), QString::number(bib),
                                                    at_stamp(stamp).time().toString("HH:mm:ss.zzz") + "0", "2026-02-03",
                                                    QString::number(at_stamp(stamp).toSecsSinceEpoch())});
        }
        // All 200 frames go out in one burst, so the intake has to store finishes while the window
        // refreshes its tables. The wait below gets 30 s in place of the macro's default for that
        // reason.
        m.fake->send_frames(frames);
        QTRY_COMPARE_WITH_TIMEOUT(m.value("SELECT count(*) FROM zeiten WHERE gueltig = 'OK'").toInt(), 200, 30000);
        QTRY_COMPARE(results_rows(), 200);

        const QString db = DataFolders::data_path() + "/quistor.sqlite";
        // SQLite can start the write-ahead log from its beginning again only when no reader still
        // needs frames in it. A read left open by a table would make the file grow with each
        // commit and pass these 4 MB. A file that is absent has size 0 and passes.
        QVERIFY2(QFileInfo(db + "-wal").size() < 4 * 1024 * 1024, qPrintable(QString::number(QFileInfo(db + "-wal").size())));
        // Another connection folds every frame back: no read of the window holds any of them
        // (tried again while the program's own checkpoint runs).
        {
            // The braces end the life of this handle before removeDatabase is called. Qt warns and
            // leaves queries unusable if a connection is removed while a QSqlDatabase object still
            // refers to it.
            QSqlDatabase checker = QSqlDatabase::addDatabase("QSQLITE", "checker");
            checker.setDatabaseName(db);
            QVERIFY(checker.open());
            const auto all_folded_back = [&checker] {
                QSqlQuery checkpoint(checker);
                return checkpoint.exec("PRAGMA wal_checkpoint(PASSIVE)") && checkpoint.next()
                       && checkpoint.value(0).toInt() == 0 && checkpoint.value(2).toInt() == checkpoint.value(1).toInt();
            };
            QTRY_VERIFY(all_folded_back());
        }
        QSqlDatabase::removeDatabase("checker");
    }

    // A finish changes the table by its rows: the table's model stays, with its selection, and
    // holds what a model made anew holds.
    void a_finish_adds_its_row_to_the_table_it_shows()
    {
        choose_heat(1);
        open_zeitnahme_tab();
        connect_websocket();
        const QString race = QString::number(m_wettkampf_id);
        // Adding the bib to the start makes bib 3 the latest starter, so newest first means 3, 2,
        // 1. The finishes add the bib too, which leaves every run time at 453210 ticks.
        m.exec(QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, gueltig,"
                              " geraete_index, geraete_name) SELECT id, %1, 1, %2 + startnummer, 'AdS', startnummer,"
                              " startnummer FROM starter WHERE wettkampf_id = %1")
                   .arg(race)
                   .arg(start_stamp));
        // Sends a finish frame straight to the window, past the fake's queue and course. The frame
        // carries its own times, so m_fake_now plays no part here.
        const auto finish = [this](int bib) {
            const qint64 stamp = finish_stamp + bib;
            m.fake->send_frames({FakeQuistor::timestamp_frame(
                {QString::number(bib), "128", QString::number(stamp), QString::number(bib),
                 at_stamp(stamp).time().toString("HH:mm:ss.zzz") + "0", "2026-02-03",
                 QString::number(at_stamp(stamp).toSecsSinceEpoch())})});
        };
        // Bib 2 goes first so that the later rows land on both sides of it: bib 3 above, bib 1
        // below. The selected row then has to move from 0 to 1, which a simple append would not
        // show.
        finish(2);
        QTRY_COMPARE(results_rows(), 1);
        QTableView *view = form().tableViewQuistorErgebnisse;
        auto *model = qobject_cast<ResultsTableModel *>(view->model());
        view->selectRow(0);
        // The spies are made after the first row is in, so the building of the table isn't
        // counted. From here on a reset would mean that the table was read anew instead of being
        // extended.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        finish(3);
        finish(1);
        QTRY_COMPARE(results_rows(), 3);
        QCOMPARE(view->model(), model);
        QCOMPARE(resets.count(), 0);
        // One insertion for each of the two finishes. A single insertion of both rows, or one row
        // taken out and put back, gives another count.
        QCOMPARE(inserted.count(), 2);
        // Newest start first; the selection stays on bib 2.
        QCOMPARE(shown_cells(*model), shown_cells(ResultsTableModel(m_wettkampf_id, 1)));
        QCOMPARE(results_cell(0, 1), QString("3"));
        QCOMPARE(view->selectionModel()->selectedRows().value(0).row(), 1);

        // A runner's time made void changes its row where it stands; the others keep theirs.
        const QList<QPersistentModelIndex> kept{model->index(0, 1), model->index(1, 1), model->index(2, 1)};
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // The answer has to be waiting before the call, since setting a runner to DNF opens a
        // confirmation box. Bib 2 was stored with index 2 and name "2", the pair passed in the
        // call.
        m.prompts->answer(QMessageBox::Ok);
        quistor().start_queue().quistor_timing_queue_set_dnf_async(2, "2");
        QTRY_COMPARE(results_cell(1, model->get_column_number("gueltig")), QString("NiZ"));
        QCOMPARE(view->model(), model);
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(resets.count(), 0);
        // One change signal whose first and last cell both lie in row 1: bib 2 alone is repainted,
        // though its neighbours belong to the same heat.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
        for (int row = 0; row < kept.size(); ++row)
            QCOMPARE(kept.at(row).row(), row);
        // A model built from the database is the yardstick: updating by rows must end in the same
        // cells as reading everything again.
        QCOMPARE(shown_cells(*model), shown_cells(ResultsTableModel(m_wettkampf_id, 1)));
        QCOMPARE(view->selectionModel()->selectedRows().value(0).row(), 1);
        // The start list follows the runner's new state alone.
        auto *startlist = qobject_cast<KovraSqlTableModel *>(form().tableViewQuistorStartliste->model());
        const auto starter = [this](int bib) {
            return m.value(QStringLiteral("SELECT id FROM starter WHERE startnummer = '%1'").arg(bib)).toInt();
        };
        // The ids come in no promised order, so they are sorted before the comparison. The
        // expected list names bib 1 before bib 3 and so counts on the lower bib having the lower
        // starter id.
        QList<int> valid = startlist->ids_to_color.ids("OK");
        std::sort(valid.begin(), valid.end());
        QCOMPARE(valid, (QList<int>{starter(1), starter(3)}));
        QCOMPARE(startlist->ids_to_color.ids("NiZ"), QList<int>{starter(2)});
        QCOMPARE(startlist->ids_to_color.ids("DQ"), QList<int>());
    }

    // The poll after each finish mostly finds the queue and the course as they were: it then
    // replaces no table and repaints no colours, and a finish recolours only by what it changed.
    void a_poll_that_finds_nothing_new_changes_nothing()
    {
        // Bib 2's finish brings the tables and colours into a settled state. One more poll is then
        // asked for, and spies watch for anything it replaces or repaints.
        choose_heat(1);
        open_zeitnahme_tab();
        connect_websocket();
        m.exec(QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, gueltig,"
                              " geraete_index, geraete_name) SELECT id, %1, 1, %2 + startnummer, 'AdS', startnummer,"
                              " startnummer FROM starter WHERE wettkampf_id = %1")
                   .arg(m_wettkampf_id)
                   .arg(start_stamp));
        const qint64 stamp = finish_stamp + 2;
        m.fake->send_frames({FakeQuistor::timestamp_frame(
            {"2", "128", QString::number(stamp), "2", at_stamp(stamp).time().toString("HH:mm:ss.zzz") + "0",
             "2026-02-03", QString::number(at_stamp(stamp).toSecsSinceEpoch())})});
        QTRY_COMPARE(results_rows(), 1);
        auto *startlist = qobject_cast<KovraSqlTableModel *>(form().tableViewQuistorStartliste->model());
        QVERIFY(startlist);
        const int runner = m.value(QStringLiteral("SELECT id FROM starter WHERE startnummer = '2'")).toInt();
        QCOMPARE(startlist->ids_to_color.ids("OK"), QList<int>{runner});

        // Counts the answered polls by their request line in the debug box. The number is compared
        // with an earlier one, since the finish asks for a poll of its own.
        const auto polls_shown = [this] {
            return form().plainTextEditQuistorSystem->toPlainText().count(
                "GET /timing/?action=get_name_queue_and_running_times");
        };
        // The finish's own poll first.
        QTRY_VERIFY(polls_shown() > 0);
        // Leaves time for work still pending after the finish's poll. Otherwise a late update
        // could be counted against the poll under test.
        QTest::qWait(50);
        const int shown = polls_shown();
        const QAbstractItemModel *pending = form().tableViewQuistorPending->model();
        const QAbstractItemModel *active = form().tableViewQuistorActive->model();
        // A table that is replaced gives up its old model, so the model's destroyed signal reveals
        // the swap even if a new model happened to get the same address.
        QSignalSpy replaced_pending(pending, &QObject::destroyed);
        QSignalSpy replaced_active(active, &QObject::destroyed);
        QSignalSpy recoloured(startlist, &QAbstractItemModel::dataChanged);
        quistor().start_queue().quistor_timing_fetch_queue_pending_and_status_async();
        QTRY_COMPARE(polls_shown(), shown + 1);
        // Objects released with deleteLater go only when their deferred delete event is handled.
        // Handling these events here makes a replaced model emit destroyed before the counts are
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(replaced_pending.count(), 0);
        QCOMPARE(replaced_active.count(), 0);
        QCOMPARE(recoloured.count(), 0);
        QCOMPARE(startlist->ids_to_color.ids("OK"), QList<int>{runner});
    }

    // Runners waiting and on course are polled every few seconds all day long: the tables keep
    // their models and rows, nothing is written while nothing changes, and the rows' buttons are
    // painted (no widget per row) and answer a click with their row's runner.
    void polls_keep_the_rows_and_their_buttons()
    {
        choose_heat(1);
        open_zeitnahme_tab();
        connect_websocket();
        // Each start comes 5 s after the one before it, so the two runners on course have
        // different start times. Bib 3 is queued afterwards and not started, which leaves one row
        // waiting.
        for (const char *bib : {"1", "2"}) {
            m_fake_now = m_fake_now.addSecs(5);
            m.fake->queue(bib);
            m.fake->trigger_start();
        }
        m.fake->queue("3");
        QTRY_COMPARE(rows(form().tableViewQuistorActive), 2);
        QTRY_COMPARE(rows(form().tableViewQuistorPending), 1);
        // The debug box holds its newest lines only; each answer sets its text anew.
        int polls_shown = 0;
        // A change of the text is counted instead of the request lines in it: with old lines
        // falling out of the box, their number may stay the same after another poll.
        connect(form().plainTextEditQuistorSystem, &QPlainTextEdit::textChanged, this, [&polls_shown] { ++polls_shown; });
        QTest::qWait(100);
        QTableView *active = form().tableViewQuistorActive;
        QTableView *pending = form().tableViewQuistorPending;
        const QAbstractItemModel *course = active->model();
        const QAbstractItemModel *queue = pending->model();
        QSignalSpy moved(course, &QAbstractItemModel::rowsRemoved);
        // The intake's writer may still be storing what the starts brought: the mark counts from
        // when it has settled.
        QString mark = KovraDatabase::data_mark();
        // Goes on until the mark has stayed the same for 300 ms. The null string in before makes
        // the first comparison fail, so at least one such pause takes place.
        for (QString before; before != mark;) {
            before = mark;
            QTest::qWait(300);
            mark = KovraDatabase::data_mark();
        }
        // Each poll is waited for before the next is sent, so three full answers are handled
        // rather than requests that overlap.
        for (int poll = 0; poll < 3; ++poll) {
            const int shown = polls_shown;
            quistor().start_queue().quistor_timing_fetch_queue_pending_and_status_async();
            QTRY_VERIFY(polls_shown > shown);
        }
        // An unchanged mark means that three polls with two runners on course and one waiting
        // wrote nothing to the database.
        QCOMPARE(KovraDatabase::data_mark(), mark);
        QVERIFY(active->model() == course);
        QVERIFY(pending->model() == queue);
        QCOMPARE(moved.count(), 0);
        QVERIFY(active->findChildren<QPushButton *>().isEmpty());
        QVERIFY(pending->findChildren<QPushButton *>().isEmpty());

        // The first runner finishes: his row goes, the second keeps his.
        m.fake->trigger_finish();
        QTRY_COMPARE(rows(active), 1);
        QVERIFY(active->model() == course);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(active->model()->index(0, 2).data().toString(), QString("2"));

        // The button is painted in the last column, so the click goes to the middle of that cell.
        // Item rectangles are in viewport coordinates, which is why the viewport and not the view
        // gets the click.
        const auto click = [](QTableView *view) {
            const QRect cell = view->visualRect(view->model()->index(0, view->model()->columnCount() - 1));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // Cancel lets the box prove which runner the row stands for without changing him: the last
        // check still finds bib 2 as AdS. The box is recorded while the click is being handled, so
        // its count is checked without a wait.
        m.prompts->answer(QMessageBox::Cancel);
        click(active);
        QCOMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.last().title, QString("Nicht im Ziel (Aufgabe/DNF)"));
        QVERIFY2(m.prompts->boxes.last().text.contains("Startnummer 2"), qPrintable(m.prompts->boxes.last().text));
        m.prompts->answer(QMessageBox::Cancel);
        click(pending);
        QCOMPARE(m.prompts->boxes.size(), 2);
        QCOMPARE(m.prompts->boxes.last().title, QString("Warteliste"));
        QVERIFY2(m.prompts->boxes.last().text.contains("Startnummer 3"), qPrintable(m.prompts->boxes.last().text));
        QCOMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '2'").toString(), QString("AdS"));
    }

    // With no heat chosen a finish still sounds and is logged, but zeiten stays empty, as there is
    // no race and run to file it under.
    void finish_without_a_heat_is_kept_in_the_event_log_only()
    {
        connect_websocket();
        m.fake->trigger_finish();
        QTRY_COMPARE(m.value("SELECT count(*) FROM ereignis_log").toInt(), 1);
        QTRY_COMPARE(m_sound->played, QStringList{"stop"});
        QCOMPARE(m.value("SELECT count(*) FROM zeiten").toInt(), 0);
        // The path is compared in full, so requests to /timing/results/ are allowed. What must not
        // occur is a request to /timing/ itself, the path the queue is polled on.
        for (const FakeQuistor::JournalEntry &entry : m.fake->journal())
            QVERIFY2(entry.path != "/timing/", qPrintable(entry.path));
    }

    void an_incomplete_choice_keeps_the_heat_with_a_red_heading()
    {
        choose_heat(1);
        QLabel *heading = form().labelQuistorCurrentHeatInfo;
        QCOMPARE(heading->text(), QString("Zeitnahme-Test, Riesenslalom (RS), 1. Lauf"));
        QCOMPARE(quistor().heat().wettkampf_id, m_wettkampf_id);

        // Entry 0 stands for no run chosen. Only the heading changes: heat() still gives the race
        // and run 1, so the heading's text is no sign of whether a heat is set.
        form().comboBoxQuistorDurchgang->setCurrentIndex(0);
        QCOMPARE(heading->text(), QString("Kein Wettkampf/Durchgang ausgewählt!"));
        QCOMPARE(heading->palette().color(QPalette::WindowText), CurrentTheme::theme().RED);
        QCOMPARE(quistor().heat().wettkampf_id, m_wettkampf_id);
        QCOMPARE(quistor().heat().lauf_nr, 1);
    }

    void run_two_without_start_order_offers_the_start_list_tab()
    {
        choose_heat(1);
        // Queued before the run is changed, because the box opens while the selection change is
        // being handled. The scripted answer presses the extra button, which leads to the
        // participants page.
        m.prompts->answer_extra();
        choose(form().comboBoxQuistorDurchgang, 2);
        QCOMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().title, QString("Keine Startliste für Lauf gefunden"));
        QCOMPARE(m.prompts->boxes.first().extra_buttons, QStringList{" zum Startlisten-Tab "});
        QCOMPARE(form().stackedWidget->currentIndex(), int(Page::Teilnehmer));
        // Run 2 was turned down for lack of a start order, so the heat stays on run 1 although the
        // box was moved to 2.
        QCOMPARE(quistor().heat().lauf_nr, 1);
    }

    void old_times_advice_data()
    {
        // The limit lies between 10 and 11: a next index of 10 gives no advice, 11 does. An empty
        // field counts as nothing to advise on.
        QTest::addColumn<QString>("next_index");
        QTest::addColumn<bool>("advised");
        QTest::newRow("11") << "11" << true;
        QTest::newRow("10") << "10" << false;
        QTest::newRow("empty") << "" << false;
    }

    void old_times_advice()
    {
        QFETCH(QString, next_index);
        QFETCH(bool, advised);
        // Has to be filled before the heat is chosen, because the choice is what looks at this
        // field.
        form().nextIndexIDXLineEdit->setText(next_index);
        choose_heat(1);
        const auto shown = [this] {
            for (const ShownBox &box : std::as_const(m.prompts->boxes))
                if (box.title == "Alte Zeitnahmen auf der Quistor Anlage")
                    return true;
            return false;
        };
        // The advice waits for the device's events; without one the device is not even asked.
        if (advised)
            QTRY_VERIFY(shown());
        // For the rows without advice this pause gives a wrong box time to appear. For the advised
        // row it confirms that the box is still among those recorded.
        QTest::qWait(100);
        QCOMPARE(shown(), advised);
    }

    void startwerk_tab_takes_the_event_login_data()
    {
        // A number counts as replaceable when it is the form's preset or empty. One typed by the
        // user stays, and then the password stays too: the row with 999 keeps "alt" although the
        // event has its own password.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::newRow("form pre-fill") << "01122" << "4711" << "geheim";
        QTest::newRow("empty") << "" << "4711" << "geheim";
        QTest::newRow("typed by the user") << "999" << "999" << "alt";
    }

    void startwerk_tab_takes_the_event_login()
    {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QFETCH(QString, password);
        // The login is written before the heat is chosen, so it is in the database whenever the
        // window reads the event. Without a WHERE clause it applies to all events there.
        m.exec("UPDATE veranstaltungen SET startwerk_de_bewerbsnr = '4711', startwerk_de_passwort = 'geheim'");
        choose_heat(1);
        form().swltBewerbsnummerLineEdit->setText(typed);
        form().swltPasswortLineEdit->setText("alt");
        quistor().quistor_tab_click_handler(2);
        QCOMPARE(form().swltBewerbsnummerLineEdit->text(), number);
        QCOMPARE(form().swltPasswortLineEdit->text(), password);
    }

    void status_bar_follows_the_connection()
    {
        QCOMPARE(websocket_label(), QString("Websocket: not connected"));
        // The label turns from "not connected" to an inactive state with 999.0 s, the age shown
        // before anything was heard. An open socket alone is not enough for "connected".
        connect_websocket();
        // Connected, but nothing heard yet.
        quistor().statusbar_handler().statusbar_update_websocket_state(QAbstractSocket::ConnectedState);
        QCOMPARE(websocket_label(), QString("Websocket: inaktiv (999.0s) "));
        QCOMPARE(websocket_style(), CurrentTheme::theme().STATUS_NOTICE);

        m.fake->drop_websocket_clients();
        // The client notices the drop through the event loop, so its state is awaited first. The
        // status bar is then given that state explicitly, as the call without an argument would
        // try to connect again.
        QTRY_COMPARE(quistor().websockets().websocket_client->state(), QAbstractSocket::UnconnectedState);
        quistor().statusbar_handler().statusbar_update_websocket_state(QAbstractSocket::UnconnectedState);
        QCOMPARE(websocket_label(), QString("Websocket: not connected "));
        QCOMPARE(websocket_style(), CurrentTheme::theme().STATUS_WARN);

        // The heartbeat opens it again; its ping's pong marks it active.
        connect_websocket();
        quistor().websockets().quistor_websocket_do_ping(true);
        QTRY_COMPARE(websocket_label(), QString("Websocket: connected "));
        QCOMPARE(websocket_style(), CurrentTheme::theme().STATUS_OK);
    }

    void websocket_label_by_activity_age_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("style");
        // Fixes the limit from both sides: 9.9 s still counts as active, exactly 10.0 s is already
        // inactive and shows its age.
        QTest::newRow("9.9 s") << 9.9 << "Websocket: connected " << CurrentTheme::theme().STATUS_OK;
        QTest::newRow("10.0 s") << 10.0 << "Websocket: inaktiv (10.0s) " << CurrentTheme::theme().STATUS_NOTICE;
    }

    void websocket_label_by_activity_age()
    {
        QFETCH(double, age);
        QFETCH(QString, label);
        QFETCH(QString, style);
        // Takes the time from the clock of the test seams, in seconds with fractions, and dates
        // the last pong back by the wanted age. The system clock could differ from it and move the
        // 10.0 s row off the limit.
        const double now = test_seams(m.prompts).clock().toMSecsSinceEpoch() / 1000.0;
        quistor().websockets().quistor_last_pong = now - age;
        quistor().statusbar_handler().statusbar_update_websocket_state(QAbstractSocket::ConnectedState);
        QCOMPARE(websocket_label(), label);
        QCOMPARE(websocket_style(), style);
    }

    void battery_warning_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("style");
        const KovraThemeAbstract &theme = CurrentTheme::theme();
        // The rows stand at the edges of three ranges: below 10 warns, 10 to 19 gives a notice,
        // and from 20 on the widget is hidden.
        QTest::newRow("9") << 9 << true << theme.STATUS_WARN;
        QTest::newRow("10") << 10 << true << theme.STATUS_NOTICE;
        QTest::newRow("19") << 19 << true << theme.STATUS_NOTICE;
        QTest::newRow("20") << 20 << false << theme.STATUS_OK;
    }

    void battery_warning()
    {
        QFETCH(int, level);
        QFETCH(bool, shown);
        QFETCH(QString, style);
        StatusbarHandler &bar = quistor().statusbar_handler();
        bar.statusbar_update_battery_warning(level);
        QCOMPARE(bar.statusbar_battery_widget->text(), QString("unbekannte Station Batterie: %1%").arg(level));
        // isHidden tells the widget's own state. isVisible would also be false if the window
        // around it weren't shown, whatever the level. Text and style are set even while the
        // widget is hidden.
        QCOMPARE(!bar.statusbar_battery_widget->isHidden(), shown);
        QCOMPARE(bar.statusbar_battery_widget->styleSheet(), style);
    }

    void station_names_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // Codes arrive as text. One that matches no station, such as 3, gets a fallback name
        // instead of an empty one; the battery label uses the same words.
        QTest::newRow("master") << "0" << "Master";
        QTest::newRow("finish") << "128" << "Ziel";
        QTest::newRow("intermediate 4") << "16" << "Zwischenzeit 4";
        QTest::newRow("unknown") << "3" << "unbekannte Station";
    }

    void station_names()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(quistor().system().quistor_station_name(code), name);
    }

    void intermediates_and_a_runner_who_does_not_finish()
    {
        choose_heat(1);
        open_zeitnahme_tab();
        connect_websocket();
        m.fake->queue("2");
        // The returned event is kept because the DNF call further down needs it to name this same
        // runner.
        const FakeQuistor::Event start = m.fake->trigger_start();
        QTRY_COMPARE(rows(form().tableViewQuistorActive), 1);

        // Station 2 is stored as the first intermediate time and sounds. Station 16 is logged as
        // well but plays nothing, so the list of sounds stays as it is.
        m.fake->trigger_intermediate("2");
        QTRY_VERIFY(!m.value("SELECT zeitstempel_zz1 FROM zeiten WHERE geraete_name = '2'").isNull());
        QCOMPARE(m_sound->played, (QStringList{"start", "intermediate"}));
        m.fake->trigger_intermediate("16");
        // Start and two intermediates make three logged events. The pause after it gives an
        // unwanted sound time to be played before the list is compared again.
        QTRY_COMPARE(m.value("SELECT count(*) FROM ereignis_log").toInt(), 3);
        QTest::qWait(100);
        QCOMPARE(m_sound->played, (QStringList{"start", "intermediate"}));

        m.prompts->answer(QMessageBox::Ok);
        quistor().start_queue().quistor_timing_queue_set_dnf_async(start.i.toInt(), "2");
        QTRY_COMPARE(m.value("SELECT gueltig FROM zeiten WHERE geraete_name = '2'").toString(), QString("NiZ"));
        // Setting DNF works on both sides: the database row becomes NiZ and the runner leaves the
        // device's course, so later polls don't bring him back.
        QTRY_VERIFY(m.fake->on_course().isEmpty());
    }

    void a_missed_start_is_recovered_by_the_fetch()
    {
        choose_heat(1);
        open_zeitnahme_tab();
        connect_websocket();
        // The connection's own fetch of the device's events is done before the runner starts.
        QTRY_VERIFY(form().plainTextEditQuistorSystem->toPlainText().contains("GET /timing/results/?action=all_events"));
        // The fault is set before the runner is queued. A single successful poll in between could
        // already bring the window what it needs to store the start, and nothing would be left to
        // recover.
        m.fake->set_fault("/timing/", "get_name_queue_and_running_times", FakeQuistor::Fault::status(500));
        m.fake->queue("3");
        m.fake->trigger_start();
        // The start has reached the event log, but the failing poll keeps it from becoming a row
        // in zeiten. Waiting for this puts the start's intake before the finish.
        QTRY_COMPARE(m.value("SELECT count(*) FROM ereignis_log").toInt(), 1);
        m_fake_now = at_stamp(finish_stamp);
        m.fake->trigger_finish();
        QTRY_COMPARE(m_sound->played, (QStringList{"start", "stop"}));
        // The finish found no row of its index: its own fetch of the device's events brings the start.
        QTRY_COMPARE(m.value("SELECT gueltig || ' ' || zeit FROM zeiten WHERE geraete_name = '3'").toString(), QString("OK 4532"));
        // One entry for the start and one for the finish. The device's full event list brings them
        // again, and they must not be logged a second time.
        QCOMPARE(m.value("SELECT count(*) FROM zeiten_log").toInt(), 2);
        QTRY_COMPARE(results_rows(), 1);
        // A failed poll shows the placeholders and no box.
        QTRY_VERIFY(qobject_cast<EmptyTableModel *>(form().tableViewQuistorActive->model()));
        QVERIFY(m.prompts->boxes.isEmpty());

        // Fetching by hand again changes nothing.
        m.fake->clear_faults();
        form().pushButtonQuistorFetchResults->click();
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().title, QString("Abruf erfolgreich"));
        QCOMPARE(m.value("SELECT count(*) FROM zeiten").toInt(), 1);
        QCOMPARE(results_rows(), 1);
    }

    void wlan_probe_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("style");
        const KovraThemeAbstract &theme = CurrentTheme::theme();
        // The label takes the name between the quotes after ESSID. The colour depends on that
        // name: the master is fine, another Quistor module gives a notice and a foreign network
        // stays neutral. A tool that can't be started reads as "unknown".
        QTest::newRow("device master") << true << QByteArray("wlan0     IEEE 802.11  ESSID:\"Quistor-Master-01\"  \n")
                                       << "WLAN: Quistor-Master-01 " << theme.STATUS_OK;
        QTest::newRow("start module") << true << QByteArray("wlan0     IEEE 802.11  ESSID:\"Quistor-Start\"\n")
                                      << "WLAN: Quistor-Start " << theme.STATUS_NOTICE;
        QTest::newRow("home network") << true << QByteArray("wlan0     IEEE 802.11  ESSID:\"Zuhause\"\n")
                                      << "WLAN: Zuhause " << theme.STATUS_DEFAULT;
        QTest::newRow("tool missing") << false << QByteArray() << "WLAN: unknown " << theme.STATUS_DEFAULT;
    }

    void wlan_probe()
    {
        QFETCH(bool, started);
        QFETCH(QByteArray, output);
        QFETCH(QString, label);
        QFETCH(QString, style);
        m_commands->result.started = started;
        m_commands->result.exit_code = started ? 0 : -1;
        m_commands->result.standard_output = output;
        QLabel *wlan = quistor().statusbar_handler().statusbar_wlan_widget;
        // The window probes once by itself after opening. Waiting until the label is filled lets
        // that probe end, so that the text compared below comes from the probe asked for here.
        QTRY_VERIFY(!wlan->text().isEmpty());
        quistor().statusbar_handler().statusbar_update_wlan();
        QTRY_COMPARE(wlan->text(), label);
        QCOMPARE(wlan->styleSheet(), style);
        // Compares the file name alone, because the program may be run by its full path when it is
        // found in one of the tool folders.
        QCOMPARE(QFileInfo(m_commands->programs.last()).fileName(), QString("iwconfig"));
    }

    void a_later_run_shows_its_own_start_list_data()
    {
        QTest::addColumn<int>("lauf");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("not_at_start");
        QTest::addColumn<QStringList>("queued");
        // The runner without a place comes last in the list but is not among those to be queued:
        // for run 2 the list shows 2, 1, 3 and the queue gets 2 and then 1.
        QTest::newRow("run 2") << 2 << QStringList{"2", "1", "3"} << "3" << QStringList{"2", "1"};
        QTest::newRow("run 3") << 3 << QStringList{"3", "2", "1"} << "1" << QStringList{"3", "2"};
    }

    void a_later_run_shows_its_own_start_list()
    {
        QFETCH(int, lauf);
        QFETCH(QStringList, order);
        QFETCH(QString, not_at_start);
        QFETCH(QStringList, queued);
        // A race of three runs. Run 1: bibs 1 and 2 valid, bib 3 not at start. Run 2 starts bib 2
        // before bib 1, bib 3 has no place; run 3 starts bib 3 before bib 2, bib 1 has no place.
        m.exec("UPDATE wettkaempfe SET laeufe = 3 WHERE id = " + QString::number(m_wettkampf_id));
        QMap<int, int> starter;
        for (int bib = 1; bib <= 3; ++bib)
            starter[bib] = m.value(QStringLiteral("SELECT id FROM starter WHERE startnummer = '%1'").arg(bib)).toInt();
        // Both start at tick 1000000. Bib 1 finishes at 1501000, so 50.1 s, and bib 2 at 1502000,
        // so 50.2 s. Both are valid in run 1 and must leave no colour in a later run.
        for (int bib = 1; bib <= 2; ++bib)
            m.exec(QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, "
                                  "zeitstempel_ziel, gueltig, geraete_index, geraete_name) "
                                  "VALUES (%1, %2, 1, 1000000, %3, 'OK', %4, '%4')")
                       .arg(starter[bib])
                       .arg(m_wettkampf_id)
                       .arg(1500000 + bib * 1000)
                       .arg(bib));
        // Not at start means there is no start time and no event from the device. The negative
        // starter id serves as index and can't collide with the positive indexes of the other two.
        m.exec(QStringLiteral("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, gueltig, "
                              "geraete_index, geraete_name) VALUES (%1, %2, 1, 0, 'NaS', -%1, '3')")
                   .arg(starter[3])
                   .arg(m_wettkampf_id));
        // The arguments are not in bib order: %1 is bib 2, %2 is bib 1 and %3 is bib 3. So run 2
        // gets bib 2 in place 1 and bib 1 in place 2, and run 3 gets bib 3 and then bib 2.
        m.exec(QStringLiteral("INSERT INTO startreihenfolge (starter_id, lauf, startposition) "
                              "VALUES (%1, 2, 1), (%2, 2, 2), (%3, 3, 1), (%1, 3, 2)")
                   .arg(starter[2])
                   .arg(starter[1])
                   .arg(starter[3]));
        choose_heat(1);
        open_zeitnahme_tab();
        auto *startlist = qobject_cast<KovraSqlTableModel *>(form().tableViewQuistorStartliste->model());
        // Run 1 does show two coloured runners. Without this check, finding no colours later would
        // prove nothing.
        QCOMPARE(startlist->ids_to_color.ids("OK").size(), 2);

        choose(form().comboBoxQuistorDurchgang, lauf);
        open_zeitnahme_tab();
        // Changing the run refills the same model instead of setting a new one, so the pointer
        // taken in run 1 stays valid for the checks below.
        QCOMPARE(startlist, qobject_cast<KovraSqlTableModel *>(form().tableViewQuistorStartliste->model()));
        const int bib_column = startlist->fieldIndex("startnummer");
        QStringList shown;
        for (int row = 0; row < startlist->rowCount(); ++row)
            shown << startlist->index(row, bib_column).data().toString();
        QCOMPARE(shown, order);
        // Run 1's results colour nobody; only the runner without a place in this run is not at start.
        const KovraThemeAbstract &theme = CurrentTheme::theme();
        for (int row = 0; row < startlist->rowCount(); ++row) {
            // An invalid variant means that the model gives no background and the view paints its
            // default. A white brush would be valid and fail here.
            const QVariant background = startlist->index(row, bib_column).data(Qt::BackgroundRole);
            if (shown[row] == not_at_start)
                QCOMPARE(background.value<QBrush>().color(), theme.NaS.background());
            else
                QVERIFY2(!background.isValid(), qPrintable("bib " + shown[row]));
        }

        // "Nächsten" follows the run's order and never offers the runner without a place.
        for (const QString &bib : queued) {
            const qsizetype before = m.fake->queue_entries().size();
            form().pushButtonQuistorQueueNext->click();
            QTRY_COMPARE(m.fake->queue_entries().size(), before + 1);
            QCOMPARE(m.fake->queue_entries().last().n, bib);
            QTRY_COMPARE(rows(form().tableViewQuistorPending), int(before + 1));
        }
        // Both runners with a place are queued by now, so this click finds nobody. It opens a box
        // and leaves the queue at two entries, although bib 3 or bib 1 is still in the list.
        form().pushButtonQuistorQueueNext->click();
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().title, QString("Keine Läufer verfügbar"));
        QCOMPARE(m.fake->queue_entries().size(), queued.size());
    }

    void wlan_tool_outside_path_fills_the_label()
    {
        // As on Debian: the tool lies in an sbin folder, and the user's PATH has none.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("sbin") && QDir(root.path()).mkpath("bin"));
        QFile tool(root.filePath("sbin/iwconfig"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\necho 'wlan0     IEEE 802.11  ESSID:\"Quistor-Master-01\"'\n");
        tool.close();
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // PATH now names an empty folder only, so the tool can be found through tool_dirs alone.
        // The old value is put back once the label is filled, since the environment belongs to the
        // whole process.
        qputenv("PATH", root.filePath("bin").toUtf8());
        // The window from init has scripted commands, so it is closed and opened again with the
        // runner that starts real processes. The label then fills from the window's own first
        // probe.
        m.close();
        m.open("quistor.sqlite", [&root](WindowSeams &seams) {
            seams.commands = CommandRunner::production();
            seams.tool_dirs = {root.filePath("sbin")};
        });
        QLabel *wlan = quistor().statusbar_handler().statusbar_wlan_widget;
        QTRY_COMPARE(wlan->text(), QString("WLAN: Quistor-Master-01 "));
        qputenv("PATH", path);
        QCOMPARE(wlan->styleSheet(), CurrentTheme::theme().STATUS_OK);
    }

    void next_runner_is_queued_on_the_device()
    {
        choose_heat(1);
        open_zeitnahme_tab();
        form().pushButtonQuistorQueueNext->click();
        QTRY_COMPARE(m.fake->queue_entries().size(), 1);
        QCOMPARE(m.fake->queue_entries().first().n, QString("1"));
        QTRY_COMPARE(rows(form().tableViewQuistorPending), 1);
        QCOMPARE(form().tableViewQuistorPending->model()->index(0, 3).data().toString(), QString("Läufer 1, Vorname"));

        form().pushButtonQuistorQueueNext->click();
        QTRY_COMPARE(m.fake->queue_entries().size(), 2);
        QCOMPARE(m.fake->queue_entries().last().n, QString("2"));
        // Queue places count from 0, so the second runner stands at "1".
        QCOMPARE(m.fake->queue_entries().last().qIdx, QString("1"));
    }

    void a_bib_already_queued_asks_before_it_is_queued_again()
    {
        choose_heat(1);
        open_zeitnahme_tab();
        // Queued on the device and not through the window, which therefore learns of it from the
        // poll requested next. Until the pending table shows the runner, the window couldn't know
        // that bib 1 is already waiting.
        m.fake->queue("1");
        quistor().start_queue().quistor_timing_fetch_queue_pending_and_status_async();
        QTRY_COMPARE(rows(form().tableViewQuistorPending), 1);
        form().tableViewQuistorStartliste->selectRow(0);
        m.prompts->answer(QMessageBox::No);
        form().pushButtonQuistorQueueSelected->click();
        QCOMPARE(m.prompts->boxes.last().title, QString("Läufer bereits am Start"));
        // Nothing signals that a request was left out, so the test gives a wrong one 200 ms to
        // reach the fake before counting.
        QTest::qWait(200);
        QCOMPARE(m.fake->queue_entries().size(), 1);
    }

    void hand_time_key_works_only_on_the_zeitnahme_tab()
    {
        // Key shortcuts need an active window with keyboard focus, so the window is really shown
        // here. The key goes to the window's handle and passes through Qt's shortcut handling as a
        // typed one would.
        m.window->show();
        m.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.window.get()));
        quistor().quistor_system_show();
        // The device's first answer has shown what it tells in the status bar.
        QTRY_VERIFY(!form().letzteAktualisierungLineEdit->text().isEmpty());
        form().tabWidgetQuistor->setCurrentIndex(1);
        form().tableViewQuistorStartliste->setFocus();
        QTest::keyClick(m.window->windowHandle(), Qt::Key_Space);
        QTRY_COMPARE(m.window->statusBar()->currentMessage(), QString("Handzeit ZIEL gespeichert"));
        // A finish taken by hand is stored with the negated station code, -128 instead of 128,
        // which keeps it apart from the device's own finishes.
        QCOMPARE(m.value("SELECT station FROM zeiten_log").toInt(), -128);

        m.window->startseite_show();
        // With the focus on a button, Space belongs to that button. The count must stay at the one
        // hand time stored before.
        form().pushButtonStartseiteZeitnahme->setFocus();
        QTest::keyClick(m.window->windowHandle(), Qt::Key_Space);
        QTest::qWait(100);
        QCOMPARE(m.value("SELECT count(*) FROM zeiten_log").toInt(), 1);
    }

    void resend_confirms_without_restart_note()
    {
        form().pushButtonQuistorResendEvents->click();
        QTRY_COMPARE(m.prompts->boxes.size(), 1);
        QCOMPARE(m.prompts->boxes.first().title, QString("Befehl akzeptiert"));
        // Compares the whole text, so a note about a restart added after the first sentence would
        // fail here.
        QCOMPARE(m.prompts->boxes.first().text, QString("Das Zeitnahmegerät hat den Befehl akzeptiert.\n"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after the class.
KOVRA_TEST_MAIN_WITH_CONTEXT(TestQuistorWindow)
#include "tst_quistor_window.moc"
