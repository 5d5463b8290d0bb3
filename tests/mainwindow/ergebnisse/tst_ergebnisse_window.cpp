/*
 * Opens the real main window on its results page and checks what a user would see there: table,
 * preview, boxes, status bar and the files that print, CSV and XML write. A test enters races,
 * starters and times through the race fixture, calls open_window, which hands the database over to
 * the window, and then open_page. Dialogs, boxes and timers go through seams, so a test decides
 * beforehand how they behave. Table and preview are filled later through the event loop, which is
 * why the tests wait for a value or for preview_done.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/ergebnisse/results_page.h"
#include "mainwindow/ergebnisse/results_preview.h"
#include "mainwindow/ergebnisse/uncounted_time.h"
#include "mainwindow/mainwindow.h"
#include "database/database.h"
#include "database/timing_tables_guard.h"
#include "database/transaction.h"
#include "results/ergebnisse.h"
#include "support/fullfilesystem.h"
#include "support/htmltables.h"
#include "support/otherwriter.h"
#include "support/pausemeter.h"
#include "support/racefixture.h"
#include "support/testmaincontext.h"
#include "support/testseams.h"
#include "ui/form/mainwindow_form.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/paged_print.h"
#include "ui/preview_pieces.h"
#include "ui/printing.h"
#include "ui/progress_box.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QBrush>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The results page of the real main window on a race database built by the race fixture.
class TestErgebnisseWindow : public QObject
{
    Q_OBJECT

private:
    // Kept over all tests: init reads the defaults into it again, and open_window sets the
    // database name of the test at hand.
    KovraConfig m_config;
    // Holds the database file that the window works on, so it has to outlive the window; cleanup
    // keeps that order.
    std::unique_ptr<RaceFixture> m_race;
    // Made anew by open_window and shared with the window, so answers for the boxes can be
    // scripted only after that call.
    std::shared_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
    QTemporaryDir m_out;
    // Runs the print and preview dialogs; without it every dialog is cancelled.
    std::function<int(QDialog &)> m_run_dialog;
    // Starts the timer with which the preview follows the data; the window's other timers stay.
    bool m_follow_data = false;

    Ui_MainWindow &f() const { return m_window->form(); }
    // A long list is shown in pieces that are documents of their own, so its text is collected
    // through PreviewPieces and not taken from the text edit's document alone. While nothing is
    // shown the text is empty.
    QString vorschau() const { return PreviewPieces::text(*f().textEditErgebnisseVorschau->document()); }

    // The window on the fixture's database, which from now on is the window's connection.
    void open_window()
    {
        // The path is taken apart because the window wants it in two halves: the file name goes
        // into the configuration, the folder into the constructor. The fixture's default
        // connection is closed first, since the window opens its own under the same default name.
        const QFileInfo db(m_race->db().path());
        m_race->db().close_default_connection();
        m_config.set("Kovra", "db_name", db.fileName());
        m_prompts = std::make_shared<ScriptedPrompts>();
        WindowSeams seams = test_seams(m_prompts);
        // m_run_dialog is looked up when a dialog runs, not here, so a test may set it before or
        // after the window is opened.
        seams.run_dialog = [this](QDialog &dialog) { return m_run_dialog ? m_run_dialog(dialog) : int(QDialog::Rejected); };
        // The writer's retries of a refused store run as well.
        seams.start_timer = [this](QTimer &timer, int interval_ms) {
            // A timer that matches neither condition is not started at all. The check for m_window
            // is needed because the constructor can already start timers, and m_window is still
            // null until make_unique has returned.
            if ((m_follow_data && timer.objectName() == "ergebnisse_vorschau_folgen")
                || (m_window && m_window->timers().key(&timer) == "quistor_store_retry"))
                timer.start(interval_ms);
        };
        // The seams hold lambdas that capture this test object and read its members each time they
        // are called.
        m_window = std::make_unique<MainWindow>(m_config, kovra_test_context(), db.absolutePath(),
                                                DataFolders::user_data_path(), seams);
    }

    void open_page() { f().actionErgebnisliste->trigger(); }

    // A one-run race of three runners: Berger fastest, Huber second, Maier did not finish.
    int one_run_race()
    {
        // Bibs are given in the order of entry when none is named: Huber has 1, Berger 2 and Maier
        // 3. Times are in hundredths, so 5000 is shown as 50,00. The semicolon in Berger's first
        // name is there for the CSV test, where it forces quotes around the name.
        const int race = m_race->wettkampf({});
        m_race->klasse("Schüler U14", "U14", "w", 1);
        m_race->zeiten(m_race->starter({.name = "Huber", .vorname = "Lena", .klasse = 1}), "OK 5000");
        m_race->zeiten(m_race->starter({.name = "Berger", .vorname = "Anna; Maria", .klasse = 1}), "OK 4800");
        m_race->zeiten(m_race->starter({.name = "Maier", .vorname = "Eva", .klasse = 1}), "NiZ");
        return race;
    }

    // A one-run race of `starters` runners in one class, "Läufer 1" fastest.
    int long_race(int starters)
    {
        // All rows go into one transaction, since SQLite would otherwise commit each of the
        // thousands of statements on its own, which is slow. Nothing may return before the commit
        // at the end. Runner i + 1 gets 5000 + i, so the order of entry is also the order of rank.
        KovraTransaction transaction;
        const int race = m_race->wettkampf({});
        m_race->klasse("Schüler U14", "U14", "w", 1);
        for (int i = 0; i < starters; ++i)
            m_race->zeiten(m_race->starter({.klasse = 1}), QStringLiteral("OK %1").arg(5000 + i));
        transaction.commit();
        return race;
    }

    // The window on the results page of a long race, once its preview is whole.
    [[nodiscard]] bool long_race_shown(int starters)
    {
        long_race(starters);
        open_window();
        // The spy is set up between opening the window and opening the page: it needs the
        // controller that the window owns, and it has to listen before the page starts to build
        // the preview. The result is false when the list is not whole within a minute, and callers
        // have to check it.
        QSignalSpy fertig(&m_window->ergebnisse(), &ErgebnisseController::preview_done);
        open_page();
        return fertig.wait(60000);
    }

    // The runners of a long race missing in a text.
    static int missing_runners(const QString &text, int starters)
    {
        // The search text goes on to the comma and the first name: "Läufer 1" alone would also be
        // found in "Läufer 10", while "Läufer 1, Vorname" is found only for runner 1. The result
        // is 0 when everyone is there.
        int missing = 0;
        for (int i = 1; i <= starters; ++i)
            missing += text.contains(QStringLiteral("Läufer %1, Vorname").arg(i)) ? 0 : 1;
        return missing;
    }

    // The busy box of a print, while it runs.
    ProgressBox *print_box() const
    {
        // The title tells this box from other progress boxes of the window, and the visibility
        // from one that is finished but not yet deleted. The result is null when no print is
        // running, so callers check it before use.
        for (ProgressBox *box : m_window->findChildren<ProgressBox *>())
            if (box->isVisible() && box->windowTitle() == "Druckvorgang läuft")
                return box;
        return nullptr;
    }

    // Finds the row by the bib and the column by the field name, so the tests depend neither on
    // the sort order nor on the place of a column. A bib that is not in the table gives an invalid
    // index. A refresh resets the model and makes earlier indexes stale, so tests ask again after
    // a change.
    QModelIndex cell(int startnummer, const QString &column) const
    {
        const auto *model = qobject_cast<const QSqlTableModel *>(f().tableViewErgebnisliste->model());
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, model->fieldIndex("startnummer")).data().toInt() == startnummer)
                return model->index(row, model->fieldIndex(column));
        return {};
    }

    static bool magenta(const QModelIndex &index)
    {
        // A cell without a colour of its own gives a variant without a brush, which is why it is
        // tested before the conversion.
        const QVariant brush = index.data(Qt::BackgroundRole);
        return brush.canConvert<QBrush>() && brush.value<QBrush>().color() == QColor(255, 0, 255);
    }

    // The entries of the table's context menu at the cell; `choose` takes the first entry.
    QStringList context_menu(const QModelIndex &index, bool choose)
    {
        // The menu runs an event loop of its own and blocks the call that opens it. The timer set
        // up beforehand fires inside that loop, finds the menu as the active popup, notes its
        // entries and then clicks or closes it, which lets the call return.
        QTableView *view = f().tableViewErgebnisliste;
        // The menu is asked for at a point of the viewport, so the cell has to be scrolled into
        // view before its rectangle is taken.
        view->scrollTo(index);
        QStringList offered;
        QTimer::singleShot(0, this, [&offered, choose] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Reached with no popup when the cell offers no menu; the list then stays empty.
            if (!menu)
                return;
            // The texts are read before the click, because the click closes the menu.
            for (const QAction *action : menu->actions())
                offered << action->text();
            if (choose)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
            else
                menu->close();
        });
        m_window->ergebnisse().uncounted_time().ergebnisliste_context_menu(view->visualRect(index).center());
        // Without a menu the timer has not fired yet.
        QCoreApplication::processEvents();
        return offered;
    }

    // The text of a PDF as pdftotext lays it out.
    static QString pdf_text(const QString &pdf)
    {
        // Runs the external tool and lets it write to standard output. If it is not installed or
        // fails, the text is empty, and a test that looks for runners in it fails.
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        pdftotext.waitForFinished();
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    QString status_text() const { return m_window->statusBar()->currentMessage(); }

    QStringList box_titles() const
    {
        QStringList titles;
        for (const ShownBox &box : m_prompts->boxes)
            titles << box.title;
        return titles;
    }

private slots:
    void init()
    {
        // Reading the defaults again puts the entries back that an earlier test may have changed.
        m_config.read_defaults(VelmorAppContext::get_resource("kovra.ini"));
        m_race = std::make_unique<RaceFixture>();
        // Each test finds only its own files there.
        for (const QString &file : QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_out.filePath(file));
    }

    void cleanup()
    {
        // The order matters. The window goes first, as it works on the default connection and
        // calls back into this object. The dialog function goes next, since it may hold references
        // to locals of the test that has ended. Then the connection the window left behind is
        // removed, and only after that does the fixture with its database go.
        m_window.reset();
        m_run_dialog = nullptr;
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        m_race.reset();
    }

    void page_shows_the_computed_list()
    {
        one_run_race();
        open_window();
        open_page();
        QCOMPARE(f().stackedWidget->currentIndex(), int(Page::Ergebnisse));
        // The table counts all starters, including Maier, who has no rank; the preview lists him
        // too, behind the two who finished.
        QTRY_COMPARE(f().tableViewErgebnisliste->model()->rowCount(), 3);
        QTRY_VERIFY(vorschau().contains("Maier"));
        const QString text = vorschau();
        QVERIFY(text.contains("Vereinsmeisterschaft"));
        // The place of a name in the text stands for its rank: Berger with 48,00 before Huber with
        // 50,00, although Huber was entered first.
        QVERIFY(text.indexOf("Berger") < text.indexOf("Huber"));
        QVERIFY(text.indexOf("Huber") < text.indexOf("Maier"));
        QVERIFY(m_prompts->boxes.isEmpty());
    }

    void opening_three_times_then_a_class_change_computes_once()
    {
        one_run_race();
        open_window();
        for (int i = 0; i < 3; ++i)
            open_page();
        // The counter is read after the three openings, so only what the change of class sets off
        // is measured. If each opening connected the box once more, one change would raise the
        // counter by three instead of one.
        const quint64 before = m_window->ergebnisse().page().state().refresh;
        f().comboBoxErgebnisseAltersklassen->setCurrentIndex(2);
        QCOMPARE(m_window->ergebnisse().page().state().refresh, before + 1);
        QTRY_VERIFY(vorschau().contains("Berger"));
    }

    void association_with_apostrophe_filters_the_table()
    {
        m_race->wettkampf({});
        // The apostrophe would end a string literal if the name were put into the filter's SQL as
        // it stands; the table would then fail to load instead of showing one row.
        m_race->starter({.name = "Berger", .verband = "Ski d'Or"});
        m_race->starter({.name = "Huber", .verband = "SVQ"});
        open_window();
        open_page();
        f().comboBoxErgebnisseVerbandModus->setCurrentIndex(2);
        f().comboBoxErgebnisseVerbaende->setCurrentIndex(f().comboBoxErgebnisseVerbaende->findText("Ski d'Or"));
        const QAbstractItemModel *model = f().tableViewErgebnisliste->model();
        QTRY_COMPARE(model->rowCount(), 1);
        QVERIFY(cell(1, "name").data().toString().startsWith("Berger"));
    }

    void run_box_follows_the_race()
    {
        m_race->wettkampf({.name = "Slalom", .laeufe = 3});
        m_race->zeiten(m_race->starter({.name = "Berger"}), "OK 5000, OK 5100, OK 5200");
        const int two_runs = m_race->wettkampf({.name = "Riesenslalom", .laeufe = 2});
        m_race->zeiten(m_race->starter({.name = "Huber"}), "OK 5000, OK 5100");
        open_window();
        open_page();
        QComboBox *races = f().comboBoxErgebnisseWettkampf;
        // With two races none is chosen at the start, and entry 0 stands for no race; entry 1 is
        // the first race.
        races->setCurrentIndex(1);
        f().comboBoxErgebnisseLauf->setCurrentIndex(2);
        QCOMPARE(f().comboBoxErgebnisseLauf->currentText(), "3. Lauf");
        // The run box stands on the third run when a race with two runs is chosen. It has to be
        // filled anew and fall back to the first run, or it would name a run that the race does
        // not have.
        races->setCurrentIndex(races->findData(two_runs));
        QCOMPARE(f().comboBoxErgebnisseLauf->count(), 2);
        QCOMPARE(f().comboBoxErgebnisseLauf->currentText(), "1. Lauf");
        QTRY_VERIFY(vorschau().contains("Huber"));
        // The table keeps the field zeit_3 for a race of two runs and only hides its column.
        QVERIFY(f().tableViewErgebnisliste->isColumnHidden(cell(1, "zeit_3").column()));
    }

    void several_times_in_a_run_are_marked_and_one_is_taken_out()
    {
        m_race->wettkampf({.laeufe = 2});
        const int doppelt = m_race->starter({.name = "Berger", .startnummer = 12});
        // Berger has one time in run 1 and two in run 2, so only his cell of run 2 is in doubt.
        // Huber has one time in each run and serves as the counterexample.
        m_race->zeit(doppelt, 1, "OK", 5000);
        m_race->zeit(doppelt, 2, "OK", 5100);
        m_race->zeit(doppelt, 2, "OK", 5300);
        m_race->zeiten(m_race->starter({.name = "Huber", .startnummer = 13}), "OK 5050, OK 5200");
        // The device names each time by the bib.
        m_race->db().query("UPDATE zeiten SET geraete_name = (SELECT startnummer FROM starter WHERE id = starter_id)");
        open_window();
        // The window is shown because isVisible is false for a label in a window that is not on
        // screen, whatever the page has set.
        m_window->show();
        open_page();
        // The warning comes with the opening of the page and names run and bib; it is the first of
        // the two boxes expected in this test.
        QCOMPARE(m_prompts->boxes.size(), 1);
        QCOMPARE(m_prompts->boxes.first().title, "Mehrere Laufzeiten gefunden");
        QVERIFY(m_prompts->boxes.first().text.contains("\n2. Lauf: #12\n"));
        QVERIFY(f().labelErgebnisseHinweisKontextmenu->isVisible());
        QTRY_VERIFY(cell(12, "zeit_2").isValid());
        const QModelIndex zeit = cell(12, "zeit_2");
        QVERIFY(magenta(zeit));
        QVERIFY(!magenta(cell(12, "zeit_1")));
        QVERIFY(!magenta(cell(13, "zeit_2")));

        // A cell with a single time offers no menu, so there is nothing to take out.
        QVERIFY(context_menu(cell(13, "zeit_2"), false).isEmpty());
        // The answer is queued before the click, as the question appears while the menu entry is
        // still being handled.
        m_prompts->answer(QMessageBox::Ok);
        // The cell carries the time it shows, in hundredths, under the user role. It is noted
        // before the click because the refresh afterwards replaces the rows, and it tells below
        // which of the two times has to be gone.
        const int chosen = zeit.data(Qt::UserRole).toInt();
        QCOMPARE(context_menu(zeit, true), QStringList{"Zeit nicht werten"});
        QCOMPARE(box_titles(), (QStringList{"Mehrere Laufzeiten gefunden", "Zeit nicht werten"}));
        QVERIFY(m_prompts->boxes.last().text.contains("von Startnummer 12 im 2.Lauf"));
        // The time is not deleted but moved to run 0, where it no longer counts. The intake's
        // writer does this in its own time, so the check has to wait.
        QTRY_COMPARE(m_race->db().value("SELECT count(*) FROM zeiten WHERE lauf_nr = 0 AND zeit = :zeit",
                                        {{":zeit", chosen}}),
                     1);
        // The other time of run 2 stays, so one is left there for Berger.
        QCOMPARE(m_race->db().value("SELECT count(*) FROM zeiten WHERE lauf_nr = 2 AND starter_id = :id",
                                    {{":id", doppelt}}),
                 1);
        // The refresh comes with the writer's answer, which may follow its commit by a turn.
        QTRY_VERIFY(!magenta(cell(12, "zeit_2")));
        QVERIFY(!f().labelErgebnisseHinweisKontextmenu->isVisible());
    }

    void penalty_race_previews_both_lists()
    {
        m_race->wettkampf({.laeufe = 2, .modus_wertung = -2});
        m_race->zeiten(m_race->starter({.name = "Berger", .geschlecht = "w"}), "OK 5000, OK 5100");
        m_race->zeiten(m_race->starter({.name = "Huber", .geschlecht = "m"}), "OK 4900, NiZ");
        open_window();
        open_page();
        // Entry 1 is the second run, so the list covers both runs.
        f().comboBoxErgebnisseLauf->setCurrentIndex(1);
        QTRY_VERIFY(vorschau().contains("ohne Penalty-Berechnung"));
        // Berger stands in both lists: her first mention comes before the heading of the second
        // list, her last one after it.
        QVERIFY(vorschau().indexOf("Berger") < vorschau().indexOf("ohne Penalty-Berechnung"));
        QVERIFY(vorschau().lastIndexOf("Berger") > vorschau().indexOf("ohne Penalty-Berechnung"));
        // The second list begins on a page of its own.
        QTextBlock block = f().textEditErgebnisseVorschau->document()->begin();
        // Walks to the first block that asks for a page break after itself. When there is none the
        // loop ends on an invalid block, which the check below reports before block.next() is
        // used.
        while (block.isValid() && !(block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter))
            block = block.next();
        QVERIFY(block.isValid());
        QVERIFY2(block.next().text().startsWith("Vereinsmeisterschaft"), qPrintable(block.next().text()));
    }

    // A best-run list places a runner by his best run: one ranked by run 1 who did not finish
    // run 3 shows that in his run column, not among the runners not placed.
    void a_ranked_runner_of_a_best_run_list_is_not_listed_as_not_placed()
    {
        // The best runs are Adler 48,00, Berger 49,00, Conrad 49,90 and Dorn 51,00. Dorn is
        // therefore fourth and 3,00 behind Adler, although he finished only the first of three
        // runs. Ertl has no valid run and is the only one without a rank.
        m_race->wettkampf({.laeufe = 3, .modus_wertung = -1});
        m_race->zeiten(m_race->starter({.name = "Adler"}), "OK 4800, OK 4900, OK 4850");
        m_race->zeiten(m_race->starter({.name = "Berger"}), "OK 4900, OK 4950, OK 5000");
        m_race->zeiten(m_race->starter({.name = "Conrad"}), "OK 5000, OK 4990, DQ");
        m_race->zeiten(m_race->starter({.name = "Dorn"}), "OK 5100, NiZ, NiZ");
        m_race->zeiten(m_race->starter({.name = "Ertl"}), "NiZ, DQ, NiZ");
        open_window();
        open_page();
        // The whole list: its not-placed part is built last, in pieces of its own.
        QSignalSpy fertig(&m_window->ergebnisse(), &ErgebnisseController::preview_done);
        // Entry 2 is the third run, so the list covers all three. The change drops the preview
        // that was started by opening the page, so the signal awaited below belongs to this list.
        f().comboBoxErgebnisseLauf->setCurrentIndex(2);
        QVERIFY(fertig.wait(20000));
        QVERIFY(vorschau().contains("Nicht platzierte Teilnehmer"));
        const HtmlDocument document(PreviewPieces::documents(*f().textEditErgebnisseVorschau->document()));
        // Picks the table by the first cell of its header and then the row that has the name as a
        // whole cell. Row 0 is the header and is passed over. Without a match the result is an
        // empty list, which fails the comparison instead of reading past the end.
        const auto row_of = [&document](const QString &first, const QString &name) {
            for (const HtmlTable &table : document.tables)
                if (table.texts(0).value(0) == first)
                    for (int r = 1; r < table.rows.size(); ++r)
                        if (table.texts(r).contains(name))
                            return table.texts(r);
            return QStringList();
        };
        // Rank, bib, name, year, club, association, three runs, best run, time behind.
        QCOMPARE(row_of("Rang", "Dorn, Vorname"),
                 QStringList({"4", "4", "Dorn, Vorname", "2010", "SC Tal", "", "51,00", "NiZ", "NiZ", "51,00", "+3,00"}));
        // Counted from 0, cell 8 is the third run, after rank, bib, name, year, club, association
        // and two runs.
        QCOMPARE(row_of("Rang", "Conrad, Vorname").value(8), "DQ");
        // Cuts away everything before the heading, so a name found in the rest stands in the part
        // for runners without a rank.
        const QString nicht_platziert = document.text.mid(document.text.indexOf("Nicht platzierte Teilnehmer"));
        QVERIFY2(!nicht_platziert.contains("Dorn") && !nicht_platziert.contains("Conrad"), qPrintable(nicht_platziert));
        // The runner without a valid run is listed under each run he went out in.
        QCOMPARE(nicht_platziert.count("Ertl, Vorname"), 3);
    }

    // A federation list as full as the page, long enough to be shown in pieces: its times stand
    // on one line ("1:02,00", not "1:" above "02,00"), and a start time the race dialog left at
    // 00:00 is not printed.
    void times_never_wrap_and_an_unset_start_time_is_not_printed()
    {
        RaceFixture::Rennen rennen = RaceFixture::verbandsrennen_daten();
        // Only the second start time is unset; the first keeps its 10:00, so the test can tell a
        // left-out time from a missing line.
        rennen.startzeit2 = "00:00";
        m_race->verbandsrennen(rennen);
        const QStringList namen{"Stadler", "Keller", "Kraus", "Hauser", "Brunner"};
        const QStringList vornamen{"Julia", "Jonas", "Greta", "Florian", "Karl", "Lena", "Sebastian"};
        // Long names, six-digit codes and four-digit bibs fill the width of the page. The second
        // run takes 5800 + 11 * i hundredths, so from i = 19 on it is over a minute: 6009 is shown
        // as 1:00,09, and such a time could break after the colon.
        for (int i = 0; i < 40; ++i)
            m_race->zeiten(m_race->starter({.name = namen.at(i % namen.size()),
                                            .vorname = vornamen.at(i % vornamen.size()),
                                            .jahrgang = 1960 + i,
                                            .verein = QStringLiteral("Skiclub %1").arg(10 + i),
                                            .verband = QStringLiteral("SV%1").arg(i % 8 + 1),
                                            .code = QString::number(100342 + i),
                                            .startnummer = 1000 + i}),
                           QStringLiteral("OK %1, OK %2").arg(5100 + 7 * i).arg(5800 + 11 * i));
        open_window();
        open_page();
        QSignalSpy fertig(&m_window->ergebnisse(), &ErgebnisseController::preview_done);
        // With the second run chosen the list has both runs and the total, which are the three
        // times per runner counted below.
        f().comboBoxErgebnisseLauf->setCurrentIndex(1);
        QVERIFY(fertig.wait(20000));
        QVERIFY2(vorschau().contains("10:00") && !vorschau().contains("00:00"), qPrintable(vorschau()));

        // Matches a cell that holds a time and nothing else: a sign or mark in front, minutes with
        // a colon if there are any, then seconds and two decimals. 51,00, 1:02,00 and +3,00 all
        // match, while a start time such as 10:00 does not.
        static const QRegularExpression zeit("^[+*]?(\\d+:)?\\d+,\\d\\d$");
        QStringList umbrochen;
        int zeiten = 0;
        for (QTextDocument *document : PreviewPieces::documents(*f().textEditErgebnisseVorschau->document()))
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                // Padding with non-breaking spaces would keep a time from matching, so it is taken
                // off first.
                const QString inhalt = block.text().remove(QChar::Nbsp).trimmed();
                if (!zeit.match(inhalt).hasMatch())
                    continue;
                ++zeiten;
                // The document is laid out only as far as it is needed. Asking for the block's
                // rectangle makes the layout reach this block; without it the line count could be
                // that of a block not laid out yet.
                document->documentLayout()->blockBoundingRect(block);
                if (block.layout()->lineCount() != 1)
                    umbrochen << inhalt;
            }
        // Forty runners with three times each give at least 120. Without this floor the test would
        // also pass if the pattern matched nothing at all.
        QVERIFY(zeiten >= 40 * 3);
        QVERIFY2(umbrochen.isEmpty(), qPrintable(umbrochen.join(", ")));
    }

    // Printed right after a refresh of a large race the list is whole: the print waits, with
    // the busy cursor and a word in the status bar, until the list is made, but not for the
    // preview to fill.
    void print_right_after_a_refresh_holds_every_runner()
    {
        // The list has to be long enough that it is still being built when the print button is
        // pressed.
        constexpr int starters = 2000;
        long_race(starters);
        const QString pdf = m_out.filePath("liste.pdf");
        const auto to_pdf = print_to_pdf(pdf);
        bool preview_done_at_print = true;
        // Runs when the program opens the print dialog, which is the moment the print has its
        // list. It notes whether the preview was whole by then and goes on to choose the PDF.
        m_run_dialog = [&](QDialog &dialog) {
            preview_done_at_print = m_window->ergebnisse().preview().builder().is_done();
            return to_pdf(dialog);
        };
        open_window();
        QSignalSpy fertig(&m_window->ergebnisse(), &ErgebnisseController::preview_done);
        open_page();
        // Pressed without returning to the event loop after opening the page, so the list cannot
        // be ready. The click only notes the wish to print and returns, and no file exists right
        // after it.
        f().pushButtonErgebnislisteDrucken->click();
        QVERIFY(!QFileInfo::exists(pdf));
        // overrideCursor is null when no cursor is set, so the plain arrow stands in to make the
        // comparison fail instead of crashing.
        QCOMPARE(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
                 Qt::WaitCursor);
        QCOMPARE(m_window->statusBar()->currentMessage(), QString("Ergebnisliste wird aufgebaut …"));
        // The preview says so too while it fills.
        const auto *hinweis = f().textEditErgebnisseVorschau->findChild<QLabel *>();
        QVERIFY(hinweis && !hinweis->isHidden());
        QCOMPARE(hinweis->text(), QString("Ergebnisliste wird aufgebaut …"));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->statusBar()->currentMessage(), "Gespeichert: " + pdf, 120000);
        // The print went ahead while the preview was still filling. Had it waited for
        // preview_done, the flag would be true.
        QVERIFY(!preview_done_at_print);
        QVERIFY(!QApplication::overrideCursor());
        // All 2000 runners are looked for in the file, since a print of the half-filled preview
        // would also give a valid PDF, only a shorter one.
        QCOMPARE(missing_runners(pdf_text(pdf), starters), 0);
        // The label in the preview goes only when the preview is filled, which may be well after
        // the file is written.
        QTRY_VERIFY_WITH_TIMEOUT(hinweis->isHidden(), 120000);
    }

    void a_print_waiting_for_its_list_is_cancelled_when_the_list_goes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        // The first two rows change something after the click; in the last row nothing changes,
        // but the list turns out to have no entries.
        QTest::newRow("the page is left") << "leave" << "Die Seite wurde verlassen, bevor die Liste fertig war.";
        QTest::newRow("another race is chosen")
            << "race" << "Eine andere Liste wurde gewählt, bevor die Liste fertig war.";
        QTest::newRow("the race has no runners") << "empty" << "Die Liste hat keine Einträge.";
    }

    // A print asked for while its list is being built prints that list or nothing: never an
    // empty document, nor the list chosen meanwhile. The list is long, so that the change comes
    // while it is built.
    void a_print_waiting_for_its_list_is_cancelled_when_the_list_goes()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        // Each race is entered before the window opens, while the fixture still has its
        // connection. The last one gets no starters and serves the row in which the list is empty.
        const int tal = long_race(1000);
        const int slalom = m_race->wettkampf({.name = "Slalom"});
        m_race->zeiten(m_race->starter({.name = "Zander"}), "OK 5200");
        const int leer = m_race->wettkampf({.name = "Abfahrt", .disziplin = "A"});
        const QString pdf = m_out.filePath("liste.pdf");
        m_run_dialog = print_to_pdf(pdf);
        open_window();
        open_page();
        QComboBox *races = f().comboBoxErgebnisseWettkampf;
        // With three races none is chosen at the start, so the race to print is picked here, right
        // before the click.
        races->setCurrentIndex(races->findData(change == "empty" ? leer : tal));
        f().pushButtonErgebnislisteDrucken->click();
        // Happens before the event loop has run again, so the print is certainly still waiting.
        if (change == "leave")
            f().actionVeranstaltungen->trigger();
        else if (change == "race")
            races->setCurrentIndex(races->findData(slalom));
        QTRY_COMPARE(status_text(), "Druck abgebrochen: " + reason);
        // The busy cursor belongs to the waiting print and has to be taken back when that is
        // cancelled, just as after a print that was made.
        QVERIFY(!QApplication::overrideCursor());
        // Nor is anything written once the lists chosen later are whole.
        m_window->threadpool().waitForDone();
        // A late answer of the builder comes back through the event loop. The short wait gives a
        // cancelled print the chance to go on by mistake, so that the check for the file means
        // something.
        QTest::qWait(100);
        QVERIFY(!QFileInfo::exists(pdf));
        QVERIFY(m_prompts->boxes.isEmpty());
    }

    // Times stored while the page is open reach the preview within a few seconds, and a print
    // right after one holds it: the list printed is built from the data at the click.
    void times_stored_while_the_page_is_open_reach_preview_and_print()
    {
        m_race->wettkampf({});
        m_race->zeiten(m_race->starter({.name = "Berger"}), "OK 4800");
        const int maier = m_race->starter({.name = "Maier"});
        m_race->zeiten(maier, "NiZ");
        const int zander = m_race->starter({.name = "Zander"});
        m_race->zeiten(zander, "NiZ");
        const QString pdf = m_out.filePath("liste.pdf");
        m_run_dialog = print_to_pdf(pdf);
        // Has to be set before the window is opened, because the seam looks at it at the moment
        // the timer is to be started.
        m_follow_data = true;
        open_window();
        open_page();
        QTRY_VERIFY(vorschau().contains("Zander"));
        // A finish, as the device's intake stores it.
        const auto finish = [](int starter, int hundertstel) {
            // Lives to the end of the lambda and so covers the statement below, which writes to
            // the table of times directly.
            const TimingTablesGuard::SetUpRows set_up;
            // Stamps are in ten-thousandths of a second, so hundredths are multiplied by 100: 4700
            // becomes 470000 units, and the run takes 47,00 s. Start and finish differ by exactly
            // that, as the new finish is counted from the stored start.
            KovraDatabase::exec("UPDATE zeiten SET zeitstempel_ziel = zeitstempel_start + :dauer, gueltig = 'OK'"
                                " WHERE starter_id = :id",
                                {{":dauer", hundertstel * 100}, {":id", starter}});
        };
        finish(maier, 4700);
        // Nothing is clicked here; only the timer that follows the data can bring the time into
        // the preview.
        QTRY_VERIFY_WITH_TIMEOUT(vorschau().contains("47,00"), 15000);
        finish(zander, 4600);
        // Pressed right after the second finish without waiting for the preview. Printing what is
        // on screen would give a file without the 46,00.
        f().pushButtonErgebnislisteDrucken->click();
        QTRY_COMPARE(status_text(), "Gespeichert: " + pdf);
        const QString text = pdf_text(pdf);
        QVERIFY2(text.contains("46,00") && text.contains("47,00"), qPrintable(text));
    }

    // Following the data, the preview keeps the list on screen while it is built anew and comes
    // back to where it was scrolled to.
    void a_list_built_anew_stays_on_screen_where_it_was()
    {
        QVERIFY(long_race_shown(300));
        QSignalSpy fertig(&m_window->ergebnisse(), &ErgebnisseController::preview_done);
        QScrollBar *bar = f().textEditErgebnisseVorschau->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int scrolled = bar->value();
        // At the top of the list the last check would hold for a preview that always jumps back to
        // the start, so the position has to be a real one.
        QVERIFY(scrolled > 0);
        KovraDatabase::exec("UPDATE wettkaempfer SET name = 'Neumann' WHERE name = 'Läufer 150'");
        // Called directly in place of the timer, which is not started in this test.
        m_window->ergebnisse().preview().follow_data();
        // Checked before the event loop runs: the old list must still be there while the new one
        // is being built, and the preview must not go blank in between.
        QVERIFY(vorschau().contains("Läufer 150, Vorname"));
        QVERIFY(fertig.wait(20000));
        QVERIFY(vorschau().contains("Neumann, Vorname") && !vorschau().contains("Läufer 150, Vorname"));
        QCOMPARE(bar->value(), scrolled);
    }

    // A long list's PDF is laid out and painted away from the window: its timers keep running
    // while the file is written, and the file holds every runner in the program's own fonts.
    void the_window_keeps_running_while_a_long_pdf_is_written()
    {
        constexpr int starters = 1500;
        const QString pdf = m_out.filePath("liste.pdf");
        m_run_dialog = print_to_pdf(pdf);
        // The preview is whole before the measuring starts, so its own work does not count towards
        // the pauses of the print.
        QVERIFY(long_race_shown(starters));
        PauseMeter pauses;
        f().pushButtonErgebnislisteDrucken->click();
        // The box must be up as soon as the click returns. The result is kept and checked later,
        // so that the measuring is not disturbed.
        const bool box_shown = print_box();
        QTRY_COMPARE_WITH_TIMEOUT(status_text(), "Gespeichert: " + pdf, 60000);
        // A few ticks more: work done before the first check would not show otherwise.
        QTest::qWait(30);
        pauses.stop();
        // The limit is on the processor time of the longest stretch without a tick: laying out
        // 1500 runners in the window's own thread would show up here.
        QVERIFY2(pauses.longest_cpu_ms() < 200, qPrintable(QString::number(pauses.longest_cpu_ms())));
        QVERIFY(box_shown);
        QTRY_VERIFY(!print_box());
        QCOMPARE(missing_runners(pdf_text(pdf), starters), 0);
        QProcess pdffonts;
        pdffonts.start("pdffonts", {pdf});
        QVERIFY(pdffonts.waitForFinished());
        // The tool prints two lines of heading before the fonts, so more than two lines mean at
        // least one font, and the check starts at the third.
        const QStringList lines = QString::fromUtf8(pdffonts.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 2);
        // Each line names a font, subset fonts behind a tag and "+".
        for (const QString &line : lines.mid(2))
            QVERIFY2(line.section(' ', 0, 0).section('+', -1).startsWith("DejaVuSans"), qPrintable(line));
    }

    // Abbrechen in the busy box stops the PDF: no file, not even half of one, and no error box.
    void abbrechen_stops_a_pdf_being_written()
    {
        const QString pdf = m_out.filePath("liste.pdf");
        m_run_dialog = print_to_pdf(pdf);
        QVERIFY(long_race_shown(1500));
        // The click starts the writing and returns, which leaves the box up and the file
        // unfinished for the steps below.
        f().pushButtonErgebnislisteDrucken->click();
        ProgressBox *box = print_box();
        QVERIFY(box);
        QCOMPARE(box->findChild<QPushButton *>()->text(), QString("Abbrechen"));
        box->findChild<QPushButton *>()->click();
        QTRY_COMPARE(status_text(), "Druck abgebrochen: Die Datei " + pdf + " wurde nicht geschrieben.");
        QTRY_VERIFY(!print_box());
        // Hidden files are listed too, because the temporary file beside the PDF has a name that
        // begins with a dot.
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(m_prompts->boxes.isEmpty());
    }

    // The page reads its table and builds its preview once per change: a refresh with nothing
    // changed reads nothing, one after a change reads again. Left, the page lets table and
    // preview go and makes them anew when it is opened again.
    void the_page_reads_the_race_again_only_after_a_change()
    {
        one_run_race();
        open_window();
        QSignalSpy fertig(&m_window->ergebnisse(), &ErgebnisseController::preview_done);
        open_page();
        // The first build has to be over before the spy on the table is set, or its own reset
        // would be counted.
        QVERIFY(fertig.wait(20000));
        QSignalSpy resets(f().tableViewErgebnisliste->model(), &QAbstractItemModel::modelReset);
        m_window->ergebnisse().page().ergebnisse_update();
        // That nothing happens can only be seen after giving it time to happen. The count of
        // finished previews stays at 1, which is the one from the opening.
        QTest::qWait(100);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(fertig.count(), 1);

        KovraDatabase::exec("UPDATE wettkaempfer SET name = 'Meier' WHERE name = 'Maier'");
        // The same call as before, but now the data differs, so exactly one reset follows and the
        // preview takes the new name.
        m_window->ergebnisse().page().ergebnisse_update();
        QTRY_COMPARE(resets.count(), 1);
        QTRY_VERIFY(vorschau().contains("Meier"));

        f().actionVeranstaltungen->trigger();
        // The page may either take the model away or leave an empty one; both count as letting the
        // rows go.
        QVERIFY(!f().tableViewErgebnisliste->model() || f().tableViewErgebnisliste->model()->rowCount() == 0);
        QVERIFY(vorschau().isEmpty());
        open_page();
        // The page fills both again from the database when it is opened, with the name changed
        // before.
        QTRY_COMPARE(f().tableViewErgebnisliste->model()->rowCount(), 3);
        QTRY_VERIFY(vorschau().contains("Meier"));
    }

    // Choices that follow each other before the window takes its next turn read the table once,
    // and it shows the race chosen last.
    void the_table_shows_the_race_chosen_last()
    {
        const int tal = one_run_race();
        const int slalom = m_race->wettkampf({.name = "Slalom"});
        m_race->starter({.name = "Zander"});
        open_window();
        open_page();
        QComboBox *races = f().comboBoxErgebnisseWettkampf;
        // Starts from a known race with three rows, so that the spy counts only what the next
        // choices set off.
        races->setCurrentIndex(races->findData(tal));
        QTRY_COMPARE(f().tableViewErgebnisliste->model()->rowCount(), 3);
        QSignalSpy resets(f().tableViewErgebnisliste->model(), &QAbstractItemModel::modelReset);
        // Three choices in a row without a turn of the event loop. The first and the last are the
        // same race, so showing the right one is not enough to pass; the number of resets tells
        // whether the ones between were read as well.
        races->setCurrentIndex(races->findData(slalom));
        races->setCurrentIndex(races->findData(tal));
        races->setCurrentIndex(races->findData(slalom));
        QTRY_COMPARE(f().tableViewErgebnisliste->model()->rowCount(), 1);
        // Leaves time for a second reset to show up, should one still be under way.
        QTest::qWait(50);
        QCOMPARE(resets.count(), 1);
        QVERIFY(cell(1, "name").data().toString().startsWith("Zander"));
        QTRY_VERIFY(vorschau().contains("Zander"));
        QVERIFY(!vorschau().contains("Berger"));
    }

    void an_edit_of_the_rows_read_is_written_and_shown_data()
    {
        QTest::addColumn<int>("lock_held_ms");
        // With 0 there is no second connection at all, and the edits can be stored right away.
        QTest::newRow("alone") << 0;
        // As an import's store does: the intake's writer keeps the edits until it lets go.
        QTest::newRow("while another connection stores") << 1000;
    }

    // The table's rows are read away from the window's connection; an edit of them is stored by
    // the intake's writer like every change of the times, and the refresh it brings once stored
    // shows it in the table and the preview; no box says it failed.
    void an_edit_of_the_rows_read_is_written_and_shown()
    {
        QFETCH(int, lock_held_ms);
        const int race = one_run_race();
        open_window();
        open_page();
        QComboBox *races = f().comboBoxErgebnisseWettkampf;
        races->setCurrentIndex(races->findData(race));
        QTRY_COMPARE(f().tableViewErgebnisliste->model()->rowCount(), 3);
        QTRY_VERIFY(vorschau().contains("50,00"));
        QSignalSpy resets(f().tableViewErgebnisliste->model(), &QAbstractItemModel::modelReset);
        std::optional<OtherWriter> import;
        // The other connection has to hold its lock before the edits are made, so the test waits
        // until it says so.
        if (lock_held_ms > 0) {
            import.emplace(m_race->db().path(), lock_held_ms);
            QTRY_VERIFY(import->held());
        }

        QAbstractItemModel *model = f().tableViewErgebnisliste->model();
        // Both edits are accepted at once although nothing is stored yet. They concern the same
        // time of bib 1, so the second must not overwrite the first: the stored row has to show
        // both.
        QVERIFY(model->setData(cell(1, "kommentar_1"), "Tor 5"));
        QVERIFY(model->setData(cell(1, "zeit_1_gueltig"), "DQ"));
        // The other connection still has its lock here, so the edits did not make the window wait
        // for it.
        QVERIFY(!import || !import->released());
        const QString stored = "SELECT z.gueltig || ' ' || z.kommentar FROM zeiten z JOIN starter s ON s.id = z.starter_id"
                               " WHERE s.startnummer = 1";
        // Polled until the writer gets its turn; ten seconds leave room for the one second the
        // lock is held and for repeated attempts.
        QTRY_COMPARE_WITH_TIMEOUT(KovraDatabase::select_one_field(stored).toString(), QString("DQ Tor 5"), 10000);
        // The row can only have changed after the lock was released.
        QVERIFY(!import || import->released());
        QTRY_VERIFY(resets.count() > 0);
        // The cell is looked up again each time, since the refresh after the store resets the
        // model. The row of bib 2 is compared to show that only the edited row has changed.
        QTRY_COMPARE(cell(1, "zeit_1_gueltig").data(Qt::EditRole).toString(), QString("DQ"));
        QCOMPARE(cell(1, "kommentar_1").data(Qt::EditRole).toString(), QString("Tor 5"));
        QCOMPARE(cell(2, "zeit_1_gueltig").data(Qt::EditRole).toString(), QString("OK"));
        // Huber's time no longer counts.
        QTRY_VERIFY(!vorschau().contains("50,00"));
        QVERIFY(vorschau().contains("48,00"));
        QVERIFY(m_prompts->boxes.isEmpty());
    }

    void a_newer_refresh_drops_the_running_preview()
    {
        one_run_race();
        m_race->wettkampf({.name = "Slalom"});
        open_window();
        open_page();
        QComboBox *races = f().comboBoxErgebnisseWettkampf;
        // A race is chosen and taken back before the event loop runs, so its list is under way
        // when it is no longer wanted.
        races->setCurrentIndex(1);
        races->setCurrentIndex(0);
        // Lets the started work finish and gives its result time to arrive. The preview has to
        // stay empty even then, as entry 0 means that no race is chosen.
        m_window->threadpool().waitForDone();
        QTest::qWait(50);
        QVERIFY(vorschau().isEmpty());
        // Choosing the race again has to build its list; the dropped one must not leave the
        // preview believing it is done.
        races->setCurrentIndex(1);
        QTRY_VERIFY(vorschau().contains("Berger"));
    }

    // The preview of a long list is put together from pieces: they must line up as one table and
    // print as the list laid out in one piece would.
    void a_long_list_keeps_its_columns_and_prints_as_one()
    {
        const int race = m_race->wettkampf({});
        m_race->klasse("Schüler U14", "U14", "w", 1);
        // Only the last runner has the long club name. It widens the club column of the last
        // piece, so the first pieces line up with it only if the widths are worked out over the
        // whole list.
        for (int i = 1; i <= 80; ++i)
            m_race->zeiten(m_race->starter({.verein = i == 80 ? "Wintersportverein Tal" : "SC Tal", .klasse = 1}),
                           QStringLiteral("OK %1").arg(5000 + i));
        const QString pdf = m_out.filePath("liste.pdf");
        m_run_dialog = print_to_pdf(pdf);
        open_window();
        QSignalSpy fertig(&m_window->ergebnisse(), &ErgebnisseController::preview_done);
        open_page();
        QVERIFY(fertig.wait(20000));
        QVERIFY(vorschau().contains("Läufer 1, Vorname") && vorschau().contains("Wintersportverein Tal"));

        QTextDocument *document = f().textEditErgebnisseVorschau->document();
        // The pieces of the result table: the table headed "Rang" and the ones of its width after it.
        QList<QTextTable *> stuecke;
        for (QTextDocument *teil : PreviewPieces::documents(*document))
            for (QTextFrame *frame : teil->rootFrame()->childFrames()) {
                // The first match is found by its heading. Later pieces have no heading to go by
                // and are known by the same number of columns.
                auto *table = qobject_cast<QTextTable *>(frame);
                if (table && (stuecke.isEmpty() ? table->cellAt(0, 0).firstCursorPosition().block().text() == "Rang"
                                                : table->columns() == stuecke.first()->columns()))
                    stuecke.append(table);
            }
        // With fewer pieces the comparison of their columns would prove little.
        QVERIFY(stuecke.size() > 2);
        // A later piece stands within the margins of the document shown.
        const QTextFrameFormat rand = document->rootFrame()->frameFormat();
        const qreal versatz = rand.leftMargin() + rand.border() + rand.padding();
        // Gives the left edge of each column, measured at the last row of the table. Pieces in
        // documents of their own have no page margin, so the margin of the document shown is added
        // for them; without that they would seem to stand too far left.
        const auto spalten = [document, versatz](QTextTable *table) {
            QList<qreal> links;
            for (int column = 0; column < table->columns(); ++column)
                links << table->document()->documentLayout()
                                 ->blockBoundingRect(table->cellAt(table->rows() - 1, column).firstCursorPosition().block())
                                 .left()
                             + (table->document() == document ? 0 : versatz);
            return links;
        };
        for (QTextTable *table : stuecke)
            QCOMPARE(spalten(table), spalten(stuecke.first()));

        // The same list laid out in one piece.
        const Ergebnisse::Druckauswahl druck{.veranstaltung = m_race->veranstaltung(),
                                             .wettkampf = *KovraDatabase::fetch_entity<TableWettkaempfe>(race),
                                             .verband_modus = Ergebnisse::ModusVerband::Alle};
        const QString html = Ergebnisse::ergebnisliste_html(
            druck, Ergebnisse::ergebnisliste({.wettkampf_id = race, .verband_modus = druck.verband_modus}));
        // The preview's wrap mode is taken over, because the widths of the columns depend on where
        // text may break.
        QTextOption option;
        option.setWrapMode(f().textEditErgebnisseVorschau->wordWrapMode());
        // As wide as the preview, its columns are those of the pieces.
        QTextDocument ganz;
        ganz.setDefaultTextOption(option);
        // Has to be set before setHtml: a style sheet works only on HTML that is read in after it.
        ganz.setDefaultStyleSheet(document->defaultStyleSheet());
        ganz.setHtml(html);
        ganz.setPageSize(Printing::list_page_size(f().textEditErgebnisseVorschau->logicalDpiX()));
        QTextTable *eine = nullptr;
        // Only the first table with that heading is taken; the tables above it hold the details of
        // the race.
        for (QTextFrame *frame : ganz.rootFrame()->childFrames())
            if (auto *table = qobject_cast<QTextTable *>(frame);
                !eine && table && table->cellAt(0, 0).firstCursorPosition().block().text() == "Rang")
                eine = table;
        QVERIFY(eine);
        const QList<qreal> stueckweise = spalten(stuecke.first());
        // Less than one pixel of difference is allowed, since the positions are fractions that
        // come from two separate layouts.
        for (int column = 0; column < eine->columns(); ++column)
            QVERIFY2(qAbs(ganz.documentLayout()
                              ->blockBoundingRect(eine->cellAt(eine->rows() - 1, column).firstCursorPosition().block())
                              .left()
                          - stueckweise.value(column))
                         < 1.0,
                     qPrintable(QString::number(column)));

        f().pushButtonErgebnislisteDrucken->click();
        QTRY_COMPARE(status_text(), "Gespeichert: " + pdf);
        // The same list laid out in one piece, printed the same way.
        QTextDocument whole;
        whole.setDefaultTextOption(option);
        whole.setHtml(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_out.filePath("ganz.pdf"));
        Printing::druckvorbereitung(printer);
        PagedPrint print(whole, f().textEditErgebnisseVorschau->logicalDpiX(), PageSetup::of(printer),
                         {.footer = true, .quistor_logo = true, .own_logo = {}});
        QVERIFY(print.print_all(printer));
        // 80 runners fill two pages. The texts of both files are then compared in full, so a page
        // break at another row would be noticed, and so would a different footer or a lost
        // heading.
        QCOMPARE(print.printed(), 2);
        const QString text = pdf_text(pdf);
        QVERIFY2(text.contains("Seite 2 von 2") && text.contains("Wintersportverein Tal"), qPrintable(text));
        QCOMPARE(text, pdf_text(m_out.filePath("ganz.pdf")));
    }

    void penalty_above_100_percent_is_said_in_the_preview()
    {
        // The penalty is a percentage and 150 lies outside 1 to 100, so the list cannot be
        // computed.
        m_race->wettkampf({.laeufe = 2, .modus_wertung = -2, .penalty = 150});
        m_race->zeiten(m_race->starter({.name = "Berger"}), "OK 5000, OK 5100");
        open_window();
        open_page();
        f().comboBoxErgebnisseLauf->setCurrentIndex(1);
        // The whole preview is compared: the message takes the place of the list and does not
        // stand beside it.
        QTRY_COMPARE(vorschau(), "penalty_faktor ist ein Prozentwert und muss zwischen 1 und 100 liegen (Standard: 30)");
        // The page has to go on working after the error: a change of class still leaves the runner
        // in the table.
        f().comboBoxErgebnisseAltersklassen->setCurrentIndex(1);
        QCOMPARE(f().tableViewErgebnisliste->model()->rowCount(), 1);
    }

    void printing_puts_the_preview_and_its_footer_into_the_pdf()
    {
        one_run_race();
        const QString pdf = m_out.filePath("liste.pdf");
        QString proposed;
        m_run_dialog = print_to_pdf(pdf, &proposed);
        open_window();
        open_page();
        QTRY_VERIFY(vorschau().contains("Maier"));
        f().pushButtonErgebnislisteDrucken->click();
        // The dialog runs while the click is being handled, so the proposed name is known as soon
        // as the click returns; the file itself is written later.
        QCOMPARE(proposed, DataFolders::user_data_path() + "/ergebnisliste_VM_RS.pdf");
        QTRY_COMPARE(status_text(), "Gespeichert: " + pdf);
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(pdftotext.waitForFinished());
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains("Berger") && text.contains("Maier"), qPrintable(text));
        QVERIFY2(text.contains("Seite 1 von 1"), qPrintable(text));
        // The temporary file beside it is gone.
        QCOMPARE(QDir(m_out.path()).entryList({".liste.pdf*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void a_pdf_on_a_full_disk_says_so_and_leaves_no_file()
    {
        FullFileSystem disk;
        KOVRA_REQUIRE_FULL_FILE_SYSTEM(disk);
        one_run_race();
        const QString pdf = QDir(disk.path()).filePath("liste.pdf");
        {
            // The inner block closes the file, so its content is on the disk before that is filled
            // up.
            QFile earlier(pdf);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("frühere Liste");
        }
        // Filled only now, because the earlier list still needed room. The new PDF finds none.
        disk.fill();
        m_run_dialog = print_to_pdf(pdf);
        open_window();
        open_page();
        QTRY_VERIFY(vorschau().contains("Maier"));
        f().pushButtonErgebnislisteDrucken->click();
        QTRY_COMPARE(box_titles(), QStringList{"Fehler"});
        QCOMPARE(m_prompts->boxes.first().text,
                 "Die PDF-Datei " + pdf + " konnte nicht gespeichert werden: Der Datenträger ist voll.");
        // Neither a cut file nor a temporary one; the earlier list stays as it was.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "liste.pdf"}));
        // Read back in full: a print that opened the target for writing before it had the new
        // content would have left it empty.
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("frühere Liste"));
        QVERIFY(!status_text().startsWith("Gespeichert"));
    }

    // A long list's print preview is paged through its parts; it has the pages of the list laid
    // out in one piece.
    void print_preview_paints_the_list_data()
    {
        QTest::addColumn<int>("starters");
        // 0 stands for the short race of three runners, which is built in one piece.
        QTest::newRow("one page") << 0;
        QTest::newRow("a long list") << 400;
    }
    void print_preview_paints_the_list()
    {
        QFETCH(int, starters);
        if (starters == 0)
            one_run_race();
        else
            long_race(starters);
        int pages = 0;
        int whole_pages = 0;
        bool parts = false;
        // Runs in place of the preview dialog, which is never shown. It counts the pages there and
        // counts them again for the same list put into one document.
        m_run_dialog = [&](QDialog &dialog) {
            if (auto *preview = dialog.findChild<QPrintPreviewWidget *>()) {
                // The pages are made only when the preview is painted, so without this call the
                // count would still be 0.
                preview->updatePreview();
                pages = preview->pageCount();
            }
            // A list built in pieces names how many parts it has and appends them one by one; a
            // short list has no parts and is filled in at once. Both ways give one whole document
            // to compare with.
            const PrintJob::Source source = m_window->ergebnisse().preview().builder().print_source();
            parts = source.parts > 0;
            QTextDocument whole;
            if (parts)
                for (qsizetype i = 0; i < source.parts; ++i)
                    source.append(i, whole);
            else
                source.fill(whole);
            QPrinter &printer = *static_cast<QPrintPreviewDialog &>(dialog).printer();
            // Laid out with the page of the dialog's own printer, the screen resolution and the
            // footer options of the source, so that the two counts can differ only through the way
            // the list is divided.
            whole_pages = PagedPrint(whole, source.screen_dpi, PageSetup::of(printer), source.options).pages();
            return int(QDialog::Rejected);
        };
        open_window();
        QSignalSpy fertig(&m_window->ergebnisse(), &ErgebnisseController::preview_done);
        open_page();
        QVERIFY(fertig.wait(60000));
        // The dialog function has run by the time the click returns, so the results can be
        // compared right away.
        f().pushButtonErgebnislisteDruckvorschau->click();
        QCOMPARE(parts, starters > 0);
        QCOMPARE(pages, whole_pages);
        QCOMPARE(pages > 1, starters > 0);
        QVERIFY(m_prompts->boxes.isEmpty());
    }

    void csv_button_writes_the_shown_list()
    {
        one_run_race();
        open_window();
        open_page();
        const QString path = m_out.filePath("liste.csv");
        // The name is queued before the click, as the file dialog is answered while the click is
        // being handled.
        m_prompts->answer_file_name(path);
        f().pushButtonErgebnisseSpeichern->click();
        QCOMPARE(m_prompts->file_dialog_folders,
                 QStringList{DataFolders::user_data_path() + "/ergebnisliste_VM_RS_1.csv"});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The file ends its lines with carriage return and line feed. Splitting at the line feed
        // leaves the carriage return at the end.
        QCOMPARE(lines.value(0), "Klasse;Rang;Startnummer;Name;Jahrgang;m/w;Verein;Verband;Code;Gesamt\r");
        // Rank 1, bib 2, and the name in quotes: it holds a semicolon, which would otherwise begin
        // a new field.
        QVERIFY(lines.value(1).contains(";1;2;\"Berger, Anna; Maria\";"));
        QVERIFY(m_prompts->boxes.isEmpty());
        QCOMPARE(status_text(), "Gespeichert: " + path);

        // The folder does not exist, so the file cannot be opened for writing and an error box has
        // to say so.
        m_prompts->answer_file_name(m_out.filePath("fehlt/liste.csv"));
        f().pushButtonErgebnisseSpeichern->click();
        QCOMPARE(box_titles(), QStringList{"Fehler"});
    }

    void xml_names_the_missing_fields_before_the_file_dialog()
    {
        const int race = m_race->verbandsrennen();
        m_race->zeiten(m_race->starter({.name = "Berger"}), "OK 5000, OK 5100");
        // NULL is what a race has before these fields are filled in. Each missing field gets a
        // line that says where to enter it.
        m_race->db().query("UPDATE wettkaempfe SET punkteliste = NULL, kurssetzer = NULL WHERE id = :id",
                           {{":id", race}});
        m_race->db().query("UPDATE veranstaltungen SET ausrichter = '' WHERE id = :id",
                           {{":id", m_race->veranstaltung_id()}});
        open_window();
        open_page();
        // With the first of two runs shown, the warning about the runs would come in between, so
        // the last run is chosen.
        f().comboBoxErgebnisseLauf->setCurrentIndex(1);
        // Open answers the question at the end of the box and leads to the page where the first
        // missing field is entered, not to the file dialog.
        m_prompts->answer(QMessageBox::Open);
        f().pushButtonErgebnisseXmlSpeichern->click();
        QVERIFY(m_prompts->file_dialog_folders.isEmpty());
        QCOMPARE(box_titles(), QStringList{"XML Export"});
        QCOMPARE(m_prompts->boxes.first().text,
                 "Folgende Pflichtfelder für den XML-Export sind nicht gefüllt:\n"
                 "- Ausrichter der Veranstaltung: Seite \"Veranstaltungen/Rennen\", Tabelle der Veranstaltungen, "
                 "Spalte \"Ausrichter\"\n"
                 "- verwendete Punkteliste: Seite \"Teilnehmer\", Reiter \"Starter und Altersklassen zuordnen\", "
                 "Knopf \"Listenpunkte aktualisieren\"\n"
                 "- Kurssetzer: Seite \"Veranstaltungen/Rennen\", Rennen bearbeiten, Feld \"Kurssetzer, 1. Lauf\"\n\n"
                 "Soll die Seite des ersten Feldes geöffnet werden?");
        // Open: the page of the first field.
        QCOMPARE(f().stackedWidget->currentIndex(), int(Page::Veranstaltungen));
        QVERIFY(!QFile::exists(DataFolders::user_data_path() + "/D0815.xml"));
    }

    void xml_of_a_race_the_file_does_not_cover_is_explained()
    {
        one_run_race();
        open_window();
        open_page();
        QVERIFY2(f().pushButtonErgebnisseXmlSpeichern->toolTip().contains("nur für DSV Punkterennen"),
                 qPrintable(f().pushButtonErgebnisseXmlSpeichern->toolTip()));
        // The button can be pressed for any race; the explanation comes as a box, before a file
        // name is asked for.
        f().pushButtonErgebnisseXmlSpeichern->click();
        QCOMPARE(box_titles(), QStringList{"Fehler"});
        QVERIFY(m_prompts->boxes.first().text.startsWith(
            "Die DSV-Ergebnisdatei gibt es nur für DSV Punkterennen und DSV Schülerpunkterennen (Kat. 1 bis 3).\n"));
        QVERIFY(m_prompts->file_dialog_folders.isEmpty());
    }

    void xml_export_writes_the_file_and_its_archive()
    {
        m_race->verbandsrennen();
        m_race->zeiten(m_race->starter({.name = "Berger"}), "OK 5000, OK 5100");
        // A runner who did not finish is part of the race as well, so the file is checked against
        // the schema with both kinds of result in it.
        m_race->zeiten(m_race->starter({.name = "Huber", .geschlecht = "m"}), "NiZ");
        open_window();
        open_page();
        f().comboBoxErgebnisseLauf->setCurrentIndex(1);
        const QString path = m_out.filePath("D0815.xml");
        m_prompts->answer_file_name(path);
        f().pushButtonErgebnisseXmlSpeichern->click();
        // The proposed name carries the date of the race; the name chosen here does not, and the
        // archive takes over the chosen one.
        QCOMPARE(m_prompts->file_dialog_folders, QStringList{DataFolders::user_data_path() + "/D0815_2025-01-18.xml"});
        QCOMPARE(box_titles(), QStringList{"Information"});
        QCOMPARE(m_prompts->boxes.first().text, "Die XML Ergebnisdatei wurde in die Datei\n" + path
                                                    + "\ngeschrieben, und es wurde eine Zip-Datei mit gleichem "
                                                      "Namen erstellt.");
        QCOMPARE(status_text(), "Gespeichert: " + path + " und " + m_out.filePath("D0815.zip"));
        QVERIFY(QFile::exists(m_out.filePath("D0815.zip")));
        QProcess xmllint;
        // Checks the file against the RELAX NG schema and prints nothing but errors. A tool that
        // crashed also has an exit code, so the way it ended is looked at as well.
        xmllint.start("xmllint", {"--noout", "--relaxng", KOVRA_TEST_DATA_DIR "/dsv_results.rng", path});
        QVERIFY(xmllint.waitForFinished());
        QVERIFY2(xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0,
                 xmllint.readAllStandardError().constData());
    }

    void xml_of_run_1_of_2_warns_first()
    {
        m_race->verbandsrennen();
        m_race->zeiten(m_race->starter({.name = "Berger"}), "OK 5000, OK 5100");
        open_window();
        open_page();
        // The page opens with the first run chosen, which differs from what the file will hold.
        // The user is asked before that, and after Cancel no file dialog follows.
        m_prompts->answer(QMessageBox::Cancel);
        f().pushButtonErgebnisseXmlSpeichern->click();
        QCOMPARE(box_titles(), QStringList{"XML Export"});
        QVERIFY(m_prompts->boxes.first().text.contains("Ergebnisse des 1. Laufs angezeigt, der XML-Export wird aber 2 "
                                                       "Läufe enthalten.\nTrotzdem fortfahren?"));
        QVERIFY(m_prompts->file_dialog_folders.isEmpty());
    }

    void file_buttons_say_what_is_missing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        const QString no_race = "Bitte wählen Sie zuerst einen Wettkampf aus";
        const QString no_results = "Es liegen noch keine Ergebnisse vor";
        // With two races none is chosen at the start. That is how the rows without a race come
        // about, while the others have a race but no starters.
        QTest::newRow("CSV, no race") << "pushButtonErgebnisseSpeichern" << "two races" << no_race;
        QTest::newRow("XML, no race") << "pushButtonErgebnisseXmlSpeichern" << "two races" << no_race;
        QTest::newRow("CSV, no results") << "pushButtonErgebnisseSpeichern" << "no starters" << no_results;
        QTest::newRow("XML, no results") << "pushButtonErgebnisseXmlSpeichern" << "no starters" << no_results;
    }

    void file_buttons_say_what_is_missing()
    {
        QFETCH(QString, button);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        // The federation file is for federation races only.
        if (button.contains("Xml"))
            m_race->verbandsrennen();
        else
            m_race->wettkampf({});
        if (setup != "no starters")
            m_race->zeiten(m_race->starter({.name = "Berger"}), "OK 5000");
        if (setup == "two races")
            m_race->wettkampf({.name = "Slalom"});
        open_window();
        open_page();
        // The list of the race's last run, as the federation file wants it.
        f().comboBoxErgebnisseLauf->setCurrentIndex(f().comboBoxErgebnisseLauf->count() - 1);
        // The button is found by its object name, which the data row gives as text.
        m_window->findChild<QPushButton *>(button)->click();
        QCOMPARE(box_titles(), QStringList{"Fehler"});
        QCOMPARE(m_prompts->boxes.first().text, message);
        QVERIFY(m_prompts->file_dialog_folders.isEmpty());
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestErgebnisseWindow)
#include "tst_ergebnisse_window.moc"
