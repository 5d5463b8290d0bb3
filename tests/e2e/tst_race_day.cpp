// A race day end to end on the real main window: an event and a two-run federation race are set
// up through the preparation pages, both runs are timed through the fake device on loopback, and
// the results page, its printed list, the federation file and the certificates are checked
// against the test's own computation from the stamps it sent. The steps share one window and run
// in order; after a failed step the later ones are skipped.

#include "core/app_context.h"
#include "core/config.h"
#include "core/constants.h"
#include "core/helper.h"
#include "database/initdb.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/corrections.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "mainwindow/quistor/timing_results.h"
#include "mainwindow/quistor/start_queue.h"
#include "mainwindow/wkv/participants.h"
#include "mainwindow/wkv/wkv_controller.h"
#include "models/q_custom_table_models.h"
#include "models/q_sql_table_models.h"
#include "models/results_table_model.h"
#include "support/fakequistor.h"
#include "support/htmltables.h"
#include "support/testmaincontext.h"
#include "support/testseams.h"
#include "ui/add_record_dialog.h"
#include "ui/dialogs/dialog_wettkampf_bearbeiten.h"
#include "ui/form/mainwindow_form.h"
#include "ui/preview_pieces.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QString kData = QStringLiteral(KOVRA_E2E_DATA);
const QString kDbName = QStringLiteral("renntag.sqlite");
const QString kRaceCode = QStringLiteral("R2605");
// Every outside service but the device goes to a closed port on loopback.
const QString kNowhere = QStringLiteral("http://127.0.0.1:9");

// What happens to the runner at a start position of a run; everyone else finishes.
enum class Role { Finish, NotAtStart, DidNotFinish, Disqualified };

// A plan lists only the exceptions. Both members count start positions from 0, so position 4 is
// the fifth to start.
struct RunPlan
{
    // A position missing here gets Role::Finish, the default that time_run passes to value().
    QMap<int, Role> roles;
    // Run times in milliseconds by start position; the digits below a hundredth are cut off.
    QList<int> durations_ms;
};

// Three of twelve go out here, at positions 0, 4 and 7, which leaves nine for run 2. The durations
// still have an entry for each position, also where no finish is sent, because time_run checks
// that their number equals the length of the start order.
const RunPlan kRun1{{{0, Role::NotAtStart}, {4, Role::DidNotFinish}, {7, Role::Disqualified}},
                    {52317, 49871, 50554, 48236, 51009, 47788, 53402, 49123, 50987, 48650, 52001, 47555}};
// Nine entries, one for each runner with a valid first run. Another role in kRun1 changes this
// count, and with it the 9 rows and the 6 unplaced runners that later steps expect.
const RunPlan kRun2{{{1, Role::DidNotFinish}, {5, Role::NotAtStart}, {8, Role::Disqualified}},
                    {50218, 51476, 49309, 52884, 48597, 50043, 51732, 49961, 50650}};

// The index is the run number, so entry 0 is a filler. Each plan disqualifies one runner, and the
// reason of a run therefore belongs to one bib.
const QStringList kReasons{QString(), QStringLiteral("Tor 14 ausgelassen"), QStringLiteral("Einfädler Tor 7")};

// "45,32" or "1:02,30", as the lists print hundredths.
QString race_time(qint64 hundredths)
{
    // For 6230 this gives 1 minute, then 62 % 60 = 2 padded to "02", then "30", so "1:02,30". For
    // 45 there is no minute, the seconds have width 1, and the result is "0,45".
    const qint64 minutes = hundredths / 6000;
    const QString rest = QStringLiteral("%1,%2").arg(hundredths / 100 % 60, minutes ? 2 : 1, 10, QLatin1Char('0'))
                             .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return minutes ? QString::number(minutes) + u':' + rest : rest;
}

// One runner of the day as the test knows it.
struct Runner
{
    QString bib;
    QString name; // "Name, Vorname"
    QString klasse;
    QString geschlecht;
    // The index is the run number, 1 or 2; entry 0 stays unused.
    QString status[3];      // per run: "OK", "NaS", "NiZ", "DQ"; empty when not started in that run
    // A disqualified runner keeps the measured time here, so the status has to be read before the
    // time is used.
    qint64 hundredths[3]{}; // per run, from the stamps sent
    QString reason;

    // A runner counts only with two valid runs. An empty second status, left by someone who went
    // out in run 1, also fails this test.
    bool ranked() const { return status[1] == "OK" && status[2] == "OK"; }
    // The sum means something only for a ranked runner, since a run without a finish adds 0.
    qint64 total() const { return hundredths[1] + hundredths[2]; }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, and the steps hand data on
// through the members. The first step sets m_event_id and m_race_id, run_1_is_drawn fills
// m_runners, and time_run adds states and times, from which the expected lists are computed. A new
// step must stand after the ones whose data it reads.
class TestRaceDay : public QObject
{
    Q_OBJECT

private:
    // The clock of the fake device, read through the lambda given to set_clock. Only time_run
    // moves it, so the run times do not depend on how fast the test runs.
    QDateTime m_now = QDateTime(QDate(2026, 2, 3), QTime(10, 0));
    KovraConfig m_config;
    std::shared_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FakeQuistor> m_fake;
    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_out;
    // Fills and accepts the next dialog the window runs; without it a dialog is cancelled.
    std::function<int(QDialog &)> m_dialog;
    // Set by cleanup() after a failed step and never reset, so that init() skips all steps after
    // it.
    bool m_failed = false;
    int m_event_id = 0;
    int m_race_id = 0;
    // The test's own record, against which the page, the PDF, the XML file and the certificates
    // are compared. The keys sort as text, so "10" comes before "2".
    std::map<QString, Runner> m_runners; // by bib

    // This and the two accessors below dereference m_window, so they may be used only after
    // initTestCase has built the window.
    Ui_MainWindow &f() const { return m_window->form(); }
    QuistorController &quistor() const { return m_window->quistor(); }
    Participants &participants() const { return m_window->wkv().participants(); }

    // The first column of the first row. A failed query and an empty result both give an invalid
    // QVariant, which reads as 0 or as an empty string; the checks for an id above 0 rely on that.
    static QVariant value(const QString &sql)
    {
        QSqlQuery query;
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }

    // The first column of all rows, as text. A failed query is logged with its SQL and gives an
    // empty list.
    static QStringList column(const QString &sql)
    {
        QStringList values;
        QSqlQuery query;
        if (!query.exec(sql))
            qWarning().noquote() << query.lastError().text() << sql;
        while (query.next())
            values << query.value(0).toString();
        return values;
    }

    // Puts the race id in as plain text and leaves %1 and %2 alone, so callers apply arg() to the
    // result. The id is 0 until the first step has created the race.
    QString race(const QString &sql) const { return QString(sql).replace(":race", QString::number(m_race_id)); }

    QStringList box_titles() const
    {
        QStringList titles;
        // The record is a shared Qt list reached through a pointer to non-const, so without
        // as_const the loop could detach and copy it.
        for (const ShownBox &box : std::as_const(m_prompts->boxes))
            titles << box.title;
        return titles;
    }

    // One line per box, as "title: text". The import steps compare the whole string, so they also
    // fail when a second box appears.
    QString shown_boxes() const
    {
        QStringList texts;
        for (const ShownBox &box : std::as_const(m_prompts->boxes))
            texts << box.title + ": " + box.text;
        return texts.join("\n");
    }

    // The boxes of a step are those it expects, and none else; the record starts afresh.
    void expect_boxes(const QStringList &titles)
    {
        // Titles and texts are taken before the record is cleared, so the failure message can
        // still show them and the next step starts with an empty record either way. The order of
        // the titles counts. A failed check returns only from this method; the calling step goes
        // on but is marked as failed.
        const QStringList shown = box_titles();
        const QString text = shown_boxes();
        m_prompts->boxes.clear();
        QVERIFY2(shown == titles, qPrintable("shown:\n" + text));
    }

    // Compares the displayed text, so an id has to be passed as a string. A null model and a text
    // that is not found both give -1.
    static int row_of(const QAbstractItemModel *model, int column, const QString &text)
    {
        for (int row = 0; model && row < model->rowCount(); ++row)
            if (model->index(row, column).data().toString() == text)
                return row;
        return -1;
    }

    // The keys are the names under which the dialog holds its editors. Fields without a value keep
    // what the dialog put there, and dates are given in ISO form.
    static void fill_record(AddRecordDialog &dialog, const QMap<QString, QString> &values)
    {
        for (const auto &[name, editor] : std::as_const(dialog.inputs)) {
            if (!values.contains(name))
                continue;
            if (auto *date = qobject_cast<QDateEdit *>(editor))
                date->setDate(QDate::fromString(values.value(name), Qt::ISODate));
            else if (auto *spin = qobject_cast<QSpinBox *>(editor))
                spin->setValue(values.value(name).toInt());
            else if (auto *edit = qobject_cast<QLineEdit *>(editor))
                edit->setText(values.value(name));
        }
    }

    // Finds the widgets by object name, so the names here must match those of the form. The values
    // come back later: the first step compares them with the stored race, and the preview is
    // searched for the race name.
    static void fill_race(DialogWettkampfBearbeiten &dialog)
    {
        const auto set = [&dialog](const char *name, const QString &text) {
            dialog.findChild<QLineEdit *>(QLatin1String(name))->setText(text);
        };
        // Selects by the data behind an entry and not by its label, which is why enum values are
        // passed as int.
        const auto choose = [&dialog](const char *name, const QVariant &data) {
            auto *box = dialog.findChild<QComboBox *>(QLatin1String(name));
            box->setCurrentIndex(box->findData(data));
        };
        set("lineEditName", "Riesenslalom");
        set("lineEditRaceId", kRaceCode);
        choose("comboBoxKategorie", int(Kovra::Rennkategorie::DsvPunkterennen));
        choose("comboBoxDisziplin", "RS");
        choose("comboBoxWertung", int(ResultModes::ModusGesamtzeit::Addition));
        dialog.findChild<QSpinBox *>("spinBoxLaeufe")->setValue(2);
        set("lineEditSchiedsrichter", "Rita Roth (SC Tal)");
        set("lineEditRennleiter", "Rolf Rainer");
        set("lineEditTrainer", "Tina Trautmann");
        set("lineEditZeitnehmer", "Zeitnahme SC Tal");
        dialog.findChild<QTimeEdit *>("timeEditStartzeit1")->setTime(QTime(10, 0));
        dialog.findChild<QTimeEdit *>("timeEditStartzeit2")->setTime(QTime(13, 30));
        // The fields of a run carry its number at the end of their name, as in "lineEditTore2".
        // Course setter, gates and "RA" differ between the runs, so that the check after creation
        // can tell whether each value was stored under its own run.
        for (const QString run : {"1", "2"}) {
            const auto lauf = [&](const char *name, const QString &text) {
                dialog.findChild<QLineEdit *>(QLatin1String(name) + run)->setText(text);
            };
            lauf("lineEditStrecke", "Talabfahrt");
            lauf("lineEditLaenge", "1150");
            lauf("lineEditHomo", "DSV 123/45");
            lauf("lineEditHoeheStart", "1480");
            lauf("lineEditHoeheZiel", "1210");
            lauf("lineEditKurssetzer", run == "1" ? "Karl Kurz (SV Berg)" : "Kurt Lang (TSV Au)");
            lauf("lineEditTore", run == "1" ? "38" : "36");
            lauf("lineEditRA", run == "1" ? "36" : "34");
            lauf("lineEditWetter", "sonnig");
            lauf("lineEditSchnee", "hart");
            lauf("lineEditTemp", "-4 / -2");
        }
        // The dialog seam calls the filler without running the dialog, so no button is pressed.
        // This call takes its place, and the lambda that called fill_race returns the Accepted
        // result to the window.
        dialog.accepted();
    }

    // Returns standard output followed by standard error, so that a failure message holds whatever
    // the tool said. The tool must be installed on the machine that runs the test.
    static QString run_tool(const QString &program, const QStringList &arguments, int *exit_code = nullptr)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000))
            return QStringLiteral("%1 did not finish").arg(program);
        // A tool that does not start or does not end within 30 seconds has already returned above,
        // and the caller's variable keeps its value. The federation step presets -1 for this case.
        if (exit_code)
            *exit_code = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    // The bibs of the run in its stored start order.
    QStringList start_order(int lauf) const
    {
        // The index in the returned list is the start position that RunPlan counts from 0.
        return column(race("SELECT s.startnummer FROM startreihenfolge r JOIN starter s ON s.id = r.starter_id "
                           "WHERE s.wettkampf_id = :race AND r.lauf = %1 ORDER BY r.startposition")
                          .arg(lauf));
    }

    // --- the device page ---

    static void choose_data(QComboBox *box, const QVariant &data)
    {
        // Unlike a bare setCurrentIndex, this fails with the name of the box when the entry is
        // absent. The check leaves only this helper, so the caller goes on with the old selection
        // in a step already marked as failed.
        const int index = box->findData(data);
        QVERIFY2(index >= 0, qPrintable(box->objectName() + ": " + data.toString()));
        box->setCurrentIndex(index);
    }

    // Gives an empty string while the table has another model or too few rows, so it can be polled
    // until the row appears.
    QString results_bib(int row) const
    {
        const auto *model = qobject_cast<ResultsTableModel *>(f().tableViewQuistorErgebnisse->model());
        return model && row < model->rowCount() ? model->index(row, model->get_column_number("n")).data().toString()
                                                : QString();
    }

    // The page shows an EmptyTableModel when there is nothing to list. It counts as nobody on
    // course, whatever its own row count.
    int on_course_shown() const
    {
        const QAbstractItemModel *model = f().tableViewQuistorActive->model();
        return model && !qobject_cast<const EmptyTableModel *>(model) ? model->rowCount() : 0;
    }

    // The state in the newest row of this bib and run, or an empty string while nothing is stored.
    // Polling it shows when an event of the device has reached the database.
    QString state_of(const QString &bib, int lauf) const
    {
        return value(race("SELECT gueltig FROM zeiten WHERE wettkampf_id = :race AND lauf_nr = %1 AND geraete_name = '%2' "
                          "ORDER BY id DESC")
                         .arg(lauf)
                         .arg(bib))
            .toString();
    }

    // The start list of the run on the device page, as the official sees it.
    QStringList device_start_list(int count) const
    {
        // Rows are read as the view's model orders them. Compared with start_order(), this shows
        // that the page lists the runners in the stored order.
        QStringList bibs;
        const auto *model = qobject_cast<QSqlTableModel *>(f().tableViewQuistorStartliste->model());
        for (int row = 0; model && row < model->rowCount() && row < count; ++row)
            bibs << model->index(row, model->fieldIndex("startnummer")).data().toString();
        return bibs;
    }

    // Works through the row selected in the start list, as the official would, and then waits
    // twice: for the stored state and for the start list to know it.
    void mark_not_at_start(const QString &bib, int lauf)
    {
        QTableView *view = f().tableViewQuistorStartliste;
        const auto *model = qobject_cast<QSqlTableModel *>(view->model());
        QVERIFY(model);
        const int row = row_of(model, model->fieldIndex("startnummer"), bib);
        QVERIFY2(row >= 0, qPrintable("no start-list row of bib " + bib));
        view->selectRow(row);
        quistor().start_queue().quistor_timing_not_at_start();
        QTRY_COMPARE(state_of(bib, lauf), QString("NaS"));
        // Once stored, the start list shows it: "Nächsten" passes over it.
        const auto *coloured = qobject_cast<const KovraSqlTableModel *>(view->model());
        QVERIFY(coloured);
        // The model colours by starter id, not by bib, so the bib is translated first.
        const int starter = value(race("SELECT id FROM starter WHERE wettkampf_id = :race AND startnummer = " + bib)).toInt();
        QTRY_VERIFY(coloured->ids_to_color.ids("NaS").contains(starter));
    }

    // The results table is read anew first, because the row of the bib is looked up in what the
    // view shows.
    void disqualify(const QString &bib, const QString &reason)
    {
        quistor().results().quistor_timing_results_display();
        QTableView *view = f().tableViewQuistorErgebnisse;
        const auto *model = qobject_cast<ResultsTableModel *>(view->model());
        QVERIFY(model);
        const int row = row_of(model, model->get_column_number("n"), bib);
        QVERIFY2(row >= 0, qPrintable("no times row of bib " + bib));
        view->selectRow(row);
        // The menu is made for the selected row, so the selection has to come first. It owns its
        // actions and must live until the action has been triggered.
        const std::unique_ptr<QMenu> menu = quistor().corrections().quistor_timing_results_menu();
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        const auto dq = std::find_if(actions.cbegin(), actions.cend(),
                                     [](const QAction *a) { return a->text() == "markierten Läufer disqualifizieren"; });
        QVERIFY(dq != actions.cend() && (*dq)->isEnabled());
        // The reason has to be ready before the trigger, because the scripted prompt answers at
        // the moment the window asks.
        m_prompts->answer_text(reason);
        (*dq)->trigger();
    }

    // Times the run in its start order as the plan says: the runner of each start position is
    // queued by "Nächsten", started and stopped by the fake device.
    void time_run(int lauf, const RunPlan &plan)
    {
        // The checks in this method and its helpers return only from the method they stand in.
        // That is why currentTestFailed() is asked after the helpers here, and after time_run in
        // the steps that call it.
        quistor().quistor_system_show();
        choose_data(f().comboBoxQuistorVeranstaltung, m_event_id);
        choose_data(f().comboBoxQuistorWettkampf, m_race_id);
        choose_data(f().comboBoxQuistorDurchgang, lauf);
        // Shows that the selections made in the boxes have reached the controller, which the queue
        // and the stored times depend on.
        QCOMPARE(quistor().heat().lauf_nr, lauf);
        // Setting the index in code is not a click, so the click handler is called by hand.
        f().tabWidgetQuistor->setCurrentIndex(1);
        quistor().quistor_tab_click_handler(1);
        // Starts and finishes arrive over the websocket. An event sent before the page has
        // connected would be lost, and the waits below would run out.
        QTRY_COMPARE(m_fake->websocket_client_count(), 1);

        const QStringList order = start_order(lauf);
        // Guards the at() calls below: 12 runners have to match the durations of kRun1, and 9
        // those of kRun2.
        QCOMPARE(order.size(), plan.durations_ms.size());
        QCOMPARE(device_start_list(int(order.size())), order);

        // The absent runner is marked before the run begins.
        for (auto it = plan.roles.cbegin(); it != plan.roles.cend(); ++it)
            if (it.value() == Role::NotAtStart) {
                // Done for all absent runners before the first click on "Nächsten", which would
                // otherwise queue them like the others.
                mark_not_at_start(order.at(it.key()), lauf);
                if (QTest::currentTestFailed())
                    return;
                m_runners[order.at(it.key())].status[lauf] = "NaS";
            }

        QStringList disqualified;
        // One pass per start position. The runner before has to be off the course and at the top
        // of the results table before the button is pressed again, so the waits at both ends of
        // the loop belong together.
        for (int position = 0; position < order.size(); ++position) {
            const QString &bib = order.at(position);
            const Role role = plan.roles.value(position, Role::Finish);
            if (role == Role::NotAtStart)
                continue;
            // A reference into the map, so states and times set below are kept. The entry itself
            // was made when run 1 was drawn.
            Runner &runner = m_runners[bib];

            // As the official sees it: nobody left on course.
            QTRY_COMPARE(on_course_shown(), 0);
            // One click has to queue exactly one runner, and the right one. At a position after an
            // absent runner this also shows that the page passed over that runner.
            f().pushButtonQuistorQueueNext->click();
            QTRY_VERIFY2(!m_fake->queue_entries().isEmpty(), qPrintable("nobody queued for bib " + bib));
            QCOMPARE(m_fake->queue_entries().size(), 1);
            QCOMPARE(m_fake->queue_entries().first().n, bib);

            // Starts lie 90 seconds apart on whole seconds, the first at 10:01:30. The longest run
            // takes 53.402 seconds, so a finish is always earlier than the next start.
            m_now = m_now.addSecs(90);
            const FakeQuistor::Event start = m_fake->trigger_start();
            QCOMPARE(start.n, bib);
            QTRY_COMPARE(state_of(bib, lauf), QString("AdS"));

            if (role == Role::DidNotFinish) {
                // The page asks before it records a runner as out, so the answer has to be queued
                // before the call. The box stays in the record and is expected at the end of the
                // run.
                m_prompts->answer(QMessageBox::Ok);
                quistor().start_queue().quistor_timing_queue_set_dnf_async(start.i.toInt(), bib);
                QTRY_COMPARE(state_of(bib, lauf), QString("NiZ"));
                // The stored state is not enough: the device must drop the runner too, or the next
                // one would not be alone on course.
                QTRY_VERIFY(m_fake->on_course().isEmpty());
                runner.status[lauf] = "NiZ";
            } else {
                const QDateTime started = m_now;
                // The clock stands at the finish only while the finish is triggered; afterwards it
                // goes back to the start, which keeps the next starts on whole seconds.
                m_now = m_now.addMSecs(plan.durations_ms.at(position));
                const FakeQuistor::Event finish = m_fake->trigger_finish();
                // The device gives start and finish the same "i", which ties the two events to one
                // run of one runner.
                QCOMPARE(finish.i, start.i);
                QTRY_COMPARE(state_of(bib, lauf), QString("OK"));
                m_now = started;
                // The stamps count ten-thousandths of a second, so dividing by 100 gives
                // hundredths and cuts off the rest. 49871 ms become 498710 units and then 4987,
                // printed as "49,87".
                runner.hundredths[lauf] = (finish.m.toLongLong() - start.m.toLongLong()) / 100;
                runner.status[lauf] = "OK";
                QCOMPARE(value(race("SELECT zeit FROM zeiten WHERE wettkampf_id = :race AND lauf_nr = %1 "
                                    "AND geraete_name = '%2'")
                                   .arg(lauf)
                                   .arg(bib))
                             .toLongLong(),
                         runner.hundredths[lauf]);
                // This runner finishes like the others and is stored as "OK" for now. The state
                // changes only in the loop after the run.
                if (role == Role::Disqualified)
                    disqualified << bib;
            }
            // "Nächsten" goes on from the newest timed runner of the table.
            QTRY_COMPARE(results_bib(0), bib);
        }

        // Nobody is left to start: runners out of run 1 may not start run 2.
        QTRY_COMPARE(on_course_shown(), 0);
        f().pushButtonQuistorQueueNext->click();
        // The box is there as soon as the click returns, so no wait is needed. With an empty
        // record value() gives an empty box and the comparison fails, so removeLast() is reached
        // only when there is something to remove.
        QCOMPARE(m_prompts->boxes.value(m_prompts->boxes.size() - 1).title, QString("Keine Läufer verfügbar"));
        m_prompts->boxes.removeLast();
        // An entry that must not come cannot be waited for, so a wrong one gets a moment to arrive
        // before the queue is checked.
        QTest::qWait(100);
        QVERIFY(m_fake->queue_entries().isEmpty());

        // The jury's decision comes after the run.
        for (const QString &bib : std::as_const(disqualified)) {
            disqualify(bib, kReasons.at(lauf));
            if (QTest::currentTestFailed())
                return;
            // State and reason are read as one string. In SQLite joining with NULL gives NULL, so
            // the comparison cannot succeed before both are stored.
            QTRY_COMPARE(value(race("SELECT gueltig || '/' || kommentar FROM zeiten WHERE wettkampf_id = :race "
                                "AND lauf_nr = %1 AND geraete_name = '%2'")
                               .arg(lauf)
                               .arg(bib))
                         .toString(),
                     "DQ/" + kReasons.at(lauf));
            // Replaces the "OK" from the loop above, which takes the runner out of the ranking
            // and, after run 1, out of the expected start list of run 2.
            m_runners[bib].status[lauf] = "DQ";
            m_runners[bib].reason = kReasons.at(lauf);
        }
        // Only the runner who did not finish asks; nothing else pops up.
        expect_boxes({"Nicht im Ziel (Aufgabe/DNF)"});
    }

    // --- the expected lists ---

    // Ranks with ties sharing a rank, and the time behind the group's best, per age group (or
    // per gender).
    struct Placing
    {
        // Starts at 1 within the group. Runners with equal totals share the better rank and the
        // next rank is left out.
        int rank = 0;
        // Hundredths behind the first of the group; 0 for the first and for anyone level with
        // them.
        qint64 behind = 0;
    };

    // The argument names the Runner field to group by. The page and the certificates use the age
    // group, the federation file the gender.
    std::map<QString, Placing> placings(QString Runner::*group_by = &Runner::klasse) const
    {
        std::map<QString, Placing> result;
        // The pointers lead into m_runners, which does not change while the lists are built.
        QMap<QString, QList<const Runner *>> groups;
        for (const auto &[bib, runner] : m_runners)
            if (runner.ranked())
                groups[runner.*group_by] << &runner;
        for (QList<const Runner *> &group : groups) {
            std::sort(group.begin(), group.end(), [](const Runner *a, const Runner *b) { return a->total() < b->total(); });
            for (qsizetype i = 0; i < group.size(); ++i) {
                int rank = int(i) + 1;
                // Moves up as long as the runner one place ahead has the same total. With totals
                // 100, 100 and 120 the second starts at rank 2 and falls to 1, while the third
                // stays at 3.
                while (rank > 1 && group.at(rank - 2)->total() == group.at(i)->total())
                    --rank;
                result[group.at(i)->bib] = {rank, group.at(i)->total() - group.first()->total()};
            }
        }
        return result;
    }

    // Everyone without two valid runs, in the text order of the bibs.
    QList<const Runner *> not_ranked() const
    {
        QList<const Runner *> runners;
        for (const auto &[bib, runner] : m_runners)
            if (!runner.ranked())
                runners << &runner;
        return runners;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        // The fake device comes first, because its addresses go into the configuration that the
        // window is built from.
        m_fake = std::make_unique<FakeQuistor>();
        QVERIFY(m_fake->listening());
        m_fake->set_clock([this] { return m_now; });

        // Deletes the whole folder with whatever an earlier run left, so that fixed counts such as
        // 12 starters hold. It has to happen before the configuration and the database are written
        // there.
        QDir(DataFolders::data_path()).removeRecursively();
        QVERIFY(QDir().mkpath(DataFolders::data_path()));
        QVERIFY(QDir().mkpath(DataFolders::user_data_path()));
        // The local configuration as an installation on the race office's laptop has it.
        QFile local(DataFolders::data_path() + "/kovra.ini.local");
        QVERIFY(local.open(QIODevice::WriteOnly));
        // This form of arg() fills all places in one pass, and %4 stands for the same closed port
        // at each service. The device alone gets an address that answers.
        local.write(QStringLiteral("[Kovra]\ndb_name = %1\n\n[Quistor]\nhost = %2\nwebsocket_url = %3\n\n"
                                   "[VelmorLivetiming]\nhost = %4\n\n[VelmorDownload]\nhost = %4\n\n"
                                   "[MeldesystemRKM]\nhost = %4\n\n[Punktelisten]\ndsv_host = %4\npistenbuch_host = %4\n")
                        .arg(kDbName, m_fake->host(), m_fake->websocket_url(), kNowhere)
                        .toUtf8());
        // Closing writes the buffered text to disk, which read_local needs on the next lines.
        local.close();
        m_config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        // Read after the defaults so that the local values win. The comparison below proves it for
        // the address of the device.
        m_config.read_local(local.fileName());
        QCOMPARE(m_config.get("Quistor", "host"), m_fake->host());

        InitKovraDatabase schema(DataFolders::data_path() + '/' + kDbName);
        schema.drop_database();
        schema.create_tables();

        m_prompts = std::make_shared<ScriptedPrompts>();
        WindowSeams seams = test_seams(m_prompts);
        // The window's timers run, twenty times as fast.
        seams.start_timer = [](QTimer &timer, int interval_ms) { timer.start(std::max(10, interval_ms / 20)); };
        seams.run_dialog = [this](QDialog &dialog) {
            // The answer is taken out before it runs, so it serves one dialog only. A second
            // dialog without an answer of its own is rejected, and an answer may set m_dialog for
            // a dialog opened from within.
            auto answer = std::exchange(m_dialog, nullptr);
            return answer ? answer(dialog) : int(QDialog::Rejected);
        };
        seams.startwerk_host = kNowhere;
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), DataFolders::data_path(),
                                                DataFolders::user_data_path(), seams);
    }

    void init()
    {
        // A skipped step does not count as failed, so cleanup() leaves the flag as it is and the
        // skipping goes on to the end.
        if (m_failed)
            QSKIP("an earlier step of the day failed");
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_failed = true;
    }

    void cleanupTestCase()
    {
        // The window is null when initTestCase stopped before building it.
        if (m_window)
            m_window->close();
        // The window goes first: it is connected to the fake device and its models use the default
        // database connection. Qt warns when a connection is removed while queries on it are still
        // alive.
        m_window.reset();
        m_fake.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void the_event_and_a_two_run_federation_race_are_created()
    {
        f().actionVeranstaltungen->trigger();
        // The answer has to be in place before the click, because the dialog is run inside it.
        m_dialog = [](QDialog &dialog) {
            // The cast to a reference throws when the button opens a dialog of another type, so
            // the wrong dialog cannot be filled by mistake.
            fill_record(dynamic_cast<AddRecordDialog &>(dialog), {{"bezeichnung", "Kreiscup Tal"},
                                                                 {"bezeichnung_kurz", "KCT"},
                                                                 {"ort", "Tal"},
                                                                 {"ausrichter", "SC Tal e.V."},
                                                                 {"datum_von", "2026-02-03"},
                                                                 {"datum_bis", "2026-02-03"}});
            return int(QDialog::Accepted);
        };
        f().pushButtonWkvVeranstaltungAnlegen->click();
        expect_boxes({});
        // The id is looked up by the short name, as the page does not report it. A missing row
        // gives 0 and fails the next check.
        m_event_id = value("SELECT id FROM veranstaltungen WHERE bezeichnung_kurz = 'KCT'").toInt();
        QVERIFY(m_event_id > 0);
        QTableView *events = f().tableViewWkvVeranstaltungen;
        // Column 0 shows the id. The race created next has to belong to the event selected here,
        // which the comparison of the stored row checks.
        events->selectRow(row_of(events->model(), 0, QString::number(m_event_id)));

        m_dialog = [](QDialog &dialog) {
            fill_race(dynamic_cast<DialogWettkampfBearbeiten &>(dialog));
            return int(QDialog::Accepted);
        };
        f().pushButtonWkvWettkampfAnlegen->click();
        expect_boxes({});
        m_race_id = value("SELECT id FROM wettkaempfe WHERE code = '" + kRaceCode + "'").toInt();
        QVERIFY(m_race_id > 0);
        // All columns are joined into one string. A single NULL among them would make the whole
        // result NULL, so an unset column also fails the comparison.
        QCOMPARE(value(race("SELECT veranstaltungs_id || '/' || name || '/' || disziplin || '/' || laeufe || '/' || modus "
                            "|| '/' || f_wert || '/' || datum || '/' || startzeit || '/' || startzeit2 || '/' || "
                            "schiedsrichter || '/' || rennleiter || '/' || trainer FROM wettkaempfe WHERE id = :race"))
                     .toString(),
                 QStringLiteral("%1/Riesenslalom/RS/2/2/1010/2026-02-03/10:00/13:30/Rita Roth (SC Tal)/"
                                "Rolf Rainer/Tina Trautmann")
                     .arg(m_event_id));
        // These columns hold JSON keyed by run number. "tore" has an object per run and needs a
        // second key, while "kurssetzer" has the name directly.
        QCOMPARE(get_json_field(value(race("SELECT tore FROM wettkaempfe WHERE id = :race")), "2", "tore").toString(),
                 QString("36"));
        QCOMPARE(get_json_field(value(race("SELECT kurssetzer FROM wettkaempfe WHERE id = :race")), "1").toString(),
                 QString("Karl Kurz (SV Berg)"));
    }

    void participants_are_imported_and_all_enter_the_race()
    {
        QTableView *races = f().tableViewWkvWettkaempfe;
        races->selectRow(row_of(races->model(), 0, QString::number(m_race_id)));
        f().pushButtonWkvTeilnehmerAkStartliste->click();
        QCOMPARE(f().stackedWidget->currentIndex(), int(Page::Teilnehmer));
        // The participants page has to open with the event and race selected on the page before,
        // since the steps after this one work on that selection.
        QCOMPARE(f().comboBoxWkvAktuelleVeranstaltung->currentData().toInt(), m_event_id);
        QCOMPARE(f().comboBoxWkvAkWettkampf->currentData().toInt(), m_race_id);

        m_prompts->answer_file_name(kData + "/teilnehmer.csv");
        f().pushButtonImportTeilnehmerCSV->click();
        // Read and stored by workers behind the busy box.
        QTRY_COMPARE_WITH_TIMEOUT(shown_boxes(), QString("Import aus Datei: Es wurden 12 Teilnehmer importiert"), 20000);
        expect_boxes({"Import aus Datei"});
        // Shows that umlauts and "ß" survive the reading of the CSV file. The inner query sorts by
        // name, and the first letters differ, so the order is fixed.
        QCOMPARE(value("SELECT group_concat(name, ',') FROM (SELECT name FROM wettkaempfer WHERE name IN "
                       "('Dörr', 'Groß', 'Jäger', 'Kühn') ORDER BY name)")
                     .toString(),
                 QString("Dörr,Groß,Jäger,Kühn"));

        participants().wkv_tab_click_handler(2);
        f().pushButtonWkvAlleTeilnehmerHinzufuegen->click();
        expect_boxes({});
        // The rows are already stored when the click returns; only the table has to be waited for.
        QCOMPARE(value(race("SELECT count(*) FROM starter WHERE wettkampf_id = :race")).toInt(), 12);
        // The starters are read again on a worker.
        QTRY_COMPARE(f().tableViewWkvAkStarter->model()->rowCount(), 12);
    }

    void age_groups_come_from_the_template_and_are_activated()
    {
        participants().wkv_tab_click_handler(1);
        f().comboBoxWkvVorlageBearbeiten->setCurrentText("FIS/DWO");
        QVERIFY(f().tableViewWkvVorlagen->model()->rowCount() > 0);
        // The federation race came with the template's groups, inactive; the import replaces them.
        m_prompts->answer(QMessageBox::Yes);
        f().pushButtonWkvAltersklassenImportVorlage->click();
        expect_boxes({"Wettkampf-Altersklassen überschreiben?"});
        f().pushButtonWkvAltersklassenAlle->click();
        expect_boxes({});
        QCOMPARE(value(race("SELECT count(*) FROM wettkampf_altersklassen WHERE wettkampf_id = :race AND active = 0"))
                     .toInt(),
                 0);
        // The LEFT JOIN keeps starters without an age group. They would give an empty entry in the
        // list, so the comparison also proves that each starter has a group.
        QCOMPARE(column(race("SELECT DISTINCT w.geschlecht || w.jahrgang || ' ' || a.altersklasse_kurz FROM starter s "
                             "JOIN wettkaempfer w ON w.id = s.wettkaempfer_id LEFT JOIN wettkampf_altersklassen a "
                             "ON a.id = s.wettkampf_altersklassen_id WHERE s.wettkampf_id = :race ORDER BY 1")),
                 QStringList({"m2009 mU18", "m2011 mU16", "w2009 wU18", "w2011 wU16"}));
    }

    void the_points_list_is_imported_and_its_points_taken_over()
    {
        m_prompts->answer_file_name(kData + "/DSVA2605.txt");
        f().pushButtonWkvDSVPunktelisteImportieren->click();
        QTRY_COMPARE_WITH_TIMEOUT(shown_boxes(),
                                  QString("Import aus Datei: Es wurden 13 Wettkämpfer aus Punktelisten importiert"), 20000);
        expect_boxes({"Import aus Datei"});

        // The page is opened anew, and the race has to be selected still, because the points are
        // taken over for the selected race.
        participants().wkv_wettkaempfer_show();
        QCOMPARE(f().comboBoxWkvAkWettkampf->currentData().toInt(), m_race_id);
        participants().wkv_tab_click_handler(3);
        m_prompts->answer(QMessageBox::Ok);
        f().pushButtonWkvListenpunkteAktualisieren->click();
        expect_boxes({"Punkte aus Liste aktualisieren?"});
        QCOMPARE(value(race("SELECT punkteliste FROM wettkaempfe WHERE id = :race")).toString(), QString("DSVA2605.txt"));
        // The points are compared as text, so the stored form counts too: a floating-point 95
        // would read "95.0" here.
        QCOMPARE(column(race("SELECT w.name || ' ' || s.punkte FROM starter s JOIN wettkaempfer w "
                             "ON w.id = s.wettkaempfer_id WHERE s.wettkampf_id = :race AND w.name IN ('Adler', 'Maier') "
                             "ORDER BY w.name")),
                 QStringList({"Adler 35.4", "Maier 95"}));
    }

    void run_1_is_drawn()
    {
        participants().wkv_tab_click_handler(3);
        choose_data(f().comboBoxWkvStartreihenfolgeLauf1, int(Kovra::Startreihenfolge::d_h_erste_15_gelost));
        f().pushButtonWkvAuslosung->click();
        expect_boxes({});
        // Bibs are text, and without the cast they would sort as 1, 10, 11, 12, 2. The list has to
        // run from 1 to 12 without a gap or a double.
        QCOMPARE(column(race("SELECT startnummer FROM starter WHERE wettkampf_id = :race ORDER BY CAST(startnummer AS "
                             "INTEGER)")),
                 QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
        QCOMPARE(value(race("SELECT count(*) FROM startreihenfolge r JOIN starter s ON s.id = r.starter_id "
                            "WHERE s.wettkampf_id = :race AND r.lauf = 1"))
                     .toInt(),
                 12);
        // The preview is built off the window's thread.
        QTRY_VERIFY(PreviewPieces::text(*f().textEditWkvStartlisteVorschau->document()).contains("Riesenslalom (RS) - 1. Durchgang"));

        // Read after the draw because the bib is the key of the test's record. The plans give
        // roles by start position, so it does not matter which runner drew which bib.
        QSqlQuery query;
        QVERIFY(query.exec(race("SELECT s.startnummer, w.name || ', ' || w.vorname, a.altersklasse, w.geschlecht FROM starter s "
                                "JOIN wettkaempfer w ON w.id = s.wettkaempfer_id JOIN wettkampf_altersklassen a "
                                "ON a.id = s.wettkampf_altersklassen_id WHERE s.wettkampf_id = :race")));
        while (query.next()) {
            Runner runner;
            runner.bib = query.value(0).toString();
            runner.name = query.value(1).toString();
            runner.klasse = query.value(2).toString();
            runner.geschlecht = query.value(3).toString();
            m_runners[runner.bib] = runner;
        }
        // The inner joins drop a starter without an age group, and a double bib would overwrite an
        // entry. Either would leave fewer than 12.
        QCOMPARE(m_runners.size(), std::size_t(12));
    }

    void run_1_is_timed_through_the_device()
    {
        time_run(1, kRun1);
        if (QTest::currentTestFailed())
            return;
        // One row per runner, including those who were absent, did not finish or were
        // disqualified.
        QCOMPARE(value(race("SELECT count(*) FROM zeiten WHERE wettkampf_id = :race AND lauf_nr = 1")).toInt(), 12);
    }

    void run_2_is_ordered_from_run_1()
    {
        participants().wkv_wettkaempfer_show();
        participants().wkv_tab_click_handler(3);
        f().radioButtonStartlisteLauf2->setChecked(true);
        choose_data(f().comboBoxWkvStartreihenfolgeLauf2, int(ResultModes::Reihenfolge::Fis30));
        // Admits only runners with a valid first run, so the one absent, the one out and the one
        // disqualified are left off and 9 of 12 remain.
        f().radioButtonStartberechtigtLauf2Gueltige->setChecked(true);
        f().pushButtonWkvStartliste2erstellen->click();
        expect_boxes({});
        QTRY_VERIFY(PreviewPieces::text(*f().textEditWkvStartlisteVorschau->document()).contains("2. Durchgang"));

        // The runners who finished run 1, each gender's reversed by their run-1 time.
        const QStringList order = start_order(2);
        QStringList finishers;
        for (const auto &[bib, runner] : m_runners)
            if (runner.status[1] == "OK")
                finishers << bib;
        // Both lists are sorted as text and compared as sets, apart from the order. A runner who
        // is missing, extra or listed twice shows up here.
        QStringList sorted_order = order;
        sorted_order.sort();
        finishers.sort();
        QCOMPARE(sorted_order, finishers);
        // Compares neighbours only, and only within a gender. The slower runner of run 1 starts
        // first, and equal times may stand in either order.
        for (qsizetype i = 1; i < order.size(); ++i) {
            const Runner &before = m_runners[order.at(i - 1)];
            const Runner &after = m_runners[order.at(i)];
            if (before.geschlecht == after.geschlecht)
                QVERIFY2(before.hundredths[1] >= after.hundredths[1],
                         qPrintable(QStringLiteral("bib %1 before %2").arg(before.bib, after.bib)));
        }
    }

    void run_2_is_timed_through_the_device()
    {
        time_run(2, kRun2);
        if (QTest::currentTestFailed())
            return;
        // The three runners who went out in run 1 have no row for run 2, not even as absent.
        QCOMPARE(value(race("SELECT count(*) FROM zeiten WHERE wettkampf_id = :race AND lauf_nr = 2")).toInt(), 9);
    }

    void the_results_page_ranks_the_runners()
    {
        f().actionErgebnisliste->trigger();
        QCOMPARE(f().stackedWidget->currentIndex(), int(Page::Ergebnisse));
        choose_data(f().comboBoxErgebnisseVeranstaltung, m_event_id);
        choose_data(f().comboBoxErgebnisseWettkampf, m_race_id);
        choose_data(f().comboBoxErgebnisseLauf, 2);
        // The preview is filled after the selection, so the test waits for the heading of the
        // unplaced runners before it reads the tables.
        QTRY_VERIFY(PreviewPieces::text(*f().textEditErgebnisseVorschau->document()).contains("Nicht platzierte Teilnehmer"));
        expect_boxes({});
        // The variable holds the file name under which a picture of the window is saved. Without
        // it nothing is written.
        if (qEnvironmentVariableIsSet("KOVRA_SCREENSHOT"))
            m_window->grab().save(qEnvironmentVariable("KOVRA_SCREENSHOT"));

        const HtmlDocument preview(PreviewPieces::documents(*f().textEditErgebnisseVorschau->document()));
        const auto list = std::find_if(preview.tables.cbegin(), preview.tables.cend(), [](const HtmlTable &table) {
            return !table.rows.isEmpty() && table.texts(0).value(0) == "Rang";
        });
        QVERIFY2(list != preview.tables.cend(), qPrintable(preview.text));
        const QStringList head = list->texts(0);
        // Columns are found by their title, so their order may change. A missing title gives -1,
        // which the loop below turns into a failure before any cell is read.
        const auto at = [&head](const QString &title) { return head.indexOf(title); };
        for (const char *title : {"Stnr", "Name, Vorname", "1.DG", "2.DG", "Gesamt", "Diff"})
            QVERIFY2(at(title) >= 0, qPrintable(head.join(" | ")));

        const std::map<QString, Placing> expected = placings();
        // The plans leave 6: twelve starters less three in each run.
        QVERIFY(expected.size() >= 4);
        std::map<QString, QString> group_of;
        QString group;
        for (int row = 1; row < list->rows.size(); ++row) {
            const QStringList cells = list->texts(row);
            // A row with a single cell is the heading of an age group and holds for the runners
            // below it.
            if (cells.size() == 1) {
                group = cells.first();
                continue;
            }
            const QString bib = cells.value(at("Stnr"));
            const auto placing = expected.find(bib);
            // Rows of other bibs are passed over here. The size comparison after the loop makes
            // sure that no expected runner was missed.
            if (placing == expected.end())
                continue;
            const Runner &runner = m_runners[bib];
            const QString what = "bib " + bib + ": " + cells.join(" | ");
            group_of[bib] = group;
            QVERIFY2(cells.value(0) == QString::number(placing->second.rank), qPrintable(what));
            QVERIFY2(cells.value(at("Name, Vorname")) == runner.name, qPrintable(what));
            QVERIFY2(cells.value(at("1.DG")) == race_time(runner.hundredths[1]), qPrintable(what));
            QVERIFY2(cells.value(at("2.DG")) == race_time(runner.hundredths[2]), qPrintable(what));
            QVERIFY2(cells.value(at("Gesamt")) == race_time(runner.total()), qPrintable(what));
            // The first of a group, and anyone level with them, has an empty cell. 45 hundredths
            // behind are shown as "+0,45".
            const QString diff = placing->second.behind ? "+" + race_time(placing->second.behind) : QString();
            QVERIFY2(cells.value(at("Diff")) == diff, qPrintable(what));
        }
        QCOMPARE(group_of.size(), expected.size());
        for (const auto &[bib, heading] : group_of)
            QCOMPARE(heading, m_runners[bib].klasse);

        // The not-placed section: a heading per state and run, the runners below theirs.
        const auto section = std::find_if(preview.tables.cbegin(), preview.tables.cend(), [](const HtmlTable &table) {
            // The section is recognised by its first heading, which is there because position 0 of
            // run 1 is planned as absent.
            return !table.rows.isEmpty() && table.texts(0).value(0) == "Nicht am Start 1. Durchgang";
        });
        QVERIFY2(section != preview.tables.cend(), qPrintable(preview.text));
        std::map<QString, QString> heading_of;
        std::map<QString, QStringList> row_of_bib;
        QString heading;
        for (int row = 0; row < section->rows.size(); ++row) {
            const QStringList cells = section->texts(row);
            // Runner rows begin with an empty cell.
            if (!cells.value(0).isEmpty()) {
                heading = cells.first();
                continue;
            }
            // Column 1 holds the bib. A runner may stand under one heading only, so a second row
            // fails at once.
            QVERIFY2(heading_of.count(cells.value(1)) == 0, qPrintable("listed twice: " + cells.join(" | ")));
            heading_of[cells.value(1)] = heading;
            row_of_bib[cells.value(1)] = cells;
        }
        const QMap<QString, QString> headings{
            {"NaS", "Nicht am Start"}, {"NiZ", "Nicht im Ziel"}, {"DQ", "Disqualifiziert"}};
        const QList<const Runner *> out = not_ranked();
        QCOMPARE(out.size(), 6);
        QCOMPARE(heading_of.size(), std::size_t(6));
        for (const Runner *runner : out) {
            // The run in which the runner went out. With a valid first run it has to be the
            // second; otherwise it is the first, and the second was never started.
            const int lauf = runner->status[1] == "OK" ? 2 : 1;
            QCOMPARE(heading_of[runner->bib], QStringLiteral("%1 %2. Durchgang").arg(headings.value(runner->status[lauf])).arg(lauf));
            const QStringList cells = row_of_bib[runner->bib];
            QVERIFY2(cells.contains(runner->name), qPrintable(cells.join(" | ")));
            if (runner->status[lauf] == "DQ")
                QCOMPARE(cells.last(), runner->reason);
        }
    }

    void the_printed_list_holds_the_ranked_and_the_others()
    {
        const QString pdf = m_out.filePath("ergebnisliste.pdf");
        // The answer to the print dialog sends the pages to this file. The status bar message
        // below tells when it has been written.
        m_dialog = print_to_pdf(pdf);
        f().pushButtonErgebnislisteDrucken->click();
        QTRY_COMPARE(m_window->statusBar()->currentMessage(), "Gespeichert: " + pdf);
        expect_boxes({});
        // "-" sends the text to standard output, and "-layout" keeps the columns of a row
        // together.
        const QString text = run_tool("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.contains("Ergebnisliste") && text.contains("Kreiscup Tal"), qPrintable(text));
        for (const auto &[bib, runner] : m_runners)
            QVERIFY2(text.contains(runner.name), qPrintable(runner.name + " missing in\n" + text));
        for (const auto &[bib, placing] : placings()) {
            const Runner &runner = m_runners[bib];
            QVERIFY2(text.contains(race_time(runner.total())), qPrintable(runner.name));
        }
        QVERIFY(text.contains(kReasons.at(1)) && text.contains(kReasons.at(2)));
        QVERIFY(text.contains("Nicht im Ziel 2. Durchgang"));
    }

    void the_federation_file_and_its_archive_are_written()
    {
        const QString xml_path = m_out.filePath(kRaceCode + ".xml");
        m_prompts->answer_file_name(xml_path);
        f().pushButtonErgebnisseXmlSpeichern->click();
        // The path in the box has to be checked first, because expect_boxes compares only the
        // titles and then clears the record.
        QVERIFY2(m_prompts->boxes.size() == 1 && m_prompts->boxes.first().text.contains(xml_path), qPrintable(shown_boxes()));
        expect_boxes({"Information"});

        int exit_code = -1;
        // Checks the file against the RELAX NG schema in the test data; xmllint exits with 0 only
        // for a valid file.
        const QString lint = run_tool("xmllint", {"--noout", "--relaxng", KOVRA_TEST_DATA_DIR "/dsv_results.rng", xml_path},
                                      &exit_code);
        QVERIFY2(exit_code == 0, qPrintable(lint));

        QFile file(xml_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        std::map<QString, QString> ranked;     // bib -> rank and total time
        std::map<QString, QString> unranked; // bib -> status, and the reason after a blank
        // The elements for total time and reason carry no bib, so the one from the last "ranked"
        // or "notranked" element is kept for them.
        QString current;
        bool in_not_ranked = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.name().toString();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == "ranked") {
                QCOMPARE(attributes.value("status").toString(), QString("QLF"));
                current = attributes.value("bib").toString();
                ranked[current] = attributes.value("rank").toString();
                in_not_ranked = false;
            } else if (name == "totaltime" && !in_not_ranked) {
                ranked[current] += ' ' + xml.readElementText();
            } else if (name == "notranked") {
                current = attributes.value("bib").toString();
                unranked[current] = attributes.value("status").toString();
                in_not_ranked = true;
            } else if (name == "reason" && in_not_ranked) {
                unranked[current] += ' ' + xml.readElementText();
            }
        }
        // The loop also ends at a syntax error, so without this check a file cut short could be
        // taken for a complete one.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

        // The file ranks by gender and writes "01:40.76".
        std::map<QString, QString> expected_ranked;
        // Grouped by gender, the same runner can have another rank here than on the results page.
        for (const auto &[bib, placing] : placings(&Runner::geschlecht)) {
            QString total = race_time(m_runners[bib].total()).replace(',', '.');
            // Pads to a fixed width: "1:40.76" becomes "01:40.76", and a total under a minute such
            // as "59.87" becomes "00:59.87".
            total = total.contains(':') ? total.rightJustified(8, '0') : "00:" + total.rightJustified(5, '0');
            expected_ranked[bib] = QString::number(placing.rank) + ' ' + total;
        }
        QCOMPARE(ranked, expected_ranked);

        const QMap<QString, QString> statuses{{"NaS", "DNS"}, {"NiZ", "DNF"}, {"DQ", "DSQ"}};
        std::map<QString, QString> expected_not_ranked;
        for (const Runner *runner : not_ranked()) {
            const int lauf = runner->status[1] == "OK" ? 2 : 1;
            // The status carries the run number, so a runner who did not finish run 2 is "DNF2".
            // Only a disqualified runner has a reason to add.
            QString entry = statuses.value(runner->status[lauf]) + QString::number(lauf);
            if (!runner->reason.isEmpty())
                entry += ' ' + runner->reason;
            expected_not_ranked[runner->bib] = entry;
        }
        QCOMPARE(unranked, expected_not_ranked);

        // The archive bears the race code too and lies beside the XML file. Its listing has to
        // name that file.
        const QString listing = run_tool("unzip", {"-l", m_out.filePath(kRaceCode + ".zip")}, &exit_code);
        QVERIFY2(exit_code == 0 && listing.contains(kRaceCode + ".xml"), qPrintable(listing));
    }

    void the_certificates_and_the_mail_merge_name_the_placed()
    {
        f().actionUrkunden->trigger();
        choose_data(f().comboBoxUrkundenVeranstaltung, m_event_id);
        choose_data(f().comboBoxUrkundenWettkampf, m_race_id);
        const std::map<QString, Placing> expected = placings();

        const QString html_path = m_out.filePath("urkunden.html");
        m_prompts->answer_file_name(html_path);
        f().pushButtonUrkundenSpeichern->click();
        expect_boxes({"Hinweis zum HTML-Format"});
        QFile html_file(html_path);
        QVERIFY(html_file.open(QIODevice::ReadOnly));
        const HtmlDocument certificates(QString::fromUtf8(html_file.readAll()));
        // Cuts the text at the title word, which has to occur once per certificate. The first
        // piece is what stands before the first title, so it is dropped.
        QStringList pages = certificates.text.split("Urkunde", Qt::SkipEmptyParts);
        pages.removeFirst();
        QCOMPARE(pages.size(), qsizetype(expected.size()));
        for (const auto &[bib, placing] : expected) {
            const QString name = m_runners[bib].name;
            const auto page = std::find_if(pages.cbegin(), pages.cend(), [&name](const QString &p) { return p.contains(name); });
            QVERIFY2(page != pages.cend(), qPrintable(name + " has no certificate"));
            // With 6 placed runners no rank has two digits, so "1. Platz" cannot match inside "11.
            // Platz".
            QVERIFY2(page->contains(QString::number(placing.rank) + ". Platz"), qPrintable(*page));
        }

        const QString csv_path = m_out.filePath("urkunden.csv");
        m_prompts->answer_file_name(csv_path);
        f().pushButtonUrkundenCsv->click();
        expect_boxes({});
        QFile csv_file(csv_path);
        QVERIFY(csv_file.open(QIODevice::ReadOnly));
        // The mail merge has CRLF line ends. The first line is the header, and one line per placed
        // runner has to remain after it.
        QStringList lines = QString::fromUtf8(csv_file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        QVERIFY2(lines.value(0).startsWith("Veranstalter,Name,"), qPrintable(lines.value(0)));
        lines.removeFirst();
        QCOMPARE(lines.size(), qsizetype(expected.size()));
        for (const auto &[bib, placing] : expected) {
            // The name contains a comma, so the field is quoted; searching with the quotes matches
            // the whole field.
            const QString name = '"' + m_runners[bib].name + '"';
            const auto line = std::find_if(lines.cbegin(), lines.cend(), [&name](const QString &l) { return l.contains(name); });
            QVERIFY2(line != lines.cend(), qPrintable(name + " not in the mail merge"));
            // The commas on both sides make sure that the rank is a field of its own.
            QVERIFY2(line->contains(QStringLiteral(",%1. Platz,").arg(placing.rank)), qPrintable(*line));
        }
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestRaceDay)
#include "tst_race_day.moc"
