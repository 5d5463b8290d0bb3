/*
 * Builds the real main window on a temporary data folder and checks its start, closing, page
 * links, message boxes, debug output, sounds, error handling and themes. A fixture holds the
 * configuration, the scripted prompts, the recorded sounds and the screen width, and hands them to
 * the window through replaceable seams. Configuration has to be set before the window is made,
 * while the screen width is read at each call and may change later. Boxes are recorded instead of
 * shown, so tests queue answers first and inspect the list afterwards. The data folder, the
 * current theme and the default database connection are shared by the whole process, which is why
 * fixtures and tests clean up after themselves.
 */
#include "core/app_context.h"
#include "core/config.h"
#include "core/exceptions.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/quistor/debug_box.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "mainwindow/sound_board.h"
#include "mainwindow/theme_switcher.h"
#include "mainwindow/window_helpers.h"
#include "support/fakehttpserver.h"
#include "support/testseams.h"
#include "support/testmaincontext.h"
#include "ui/form/mainwindow_form.h"
#include "ui/palettes.h"

#include <QMenuBar>
#include <QScopeGuard>
#include <QShortcut>
#include <QSqlDatabase>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace {

// Notes the paths in call order instead of making any noise, with preloading and playing kept
// apart.
class RecordingSound : public SoundPlayer
{
public:
    void preload(const QString &path) override { preloaded << path; }
    void play(const QString &path) override { played << path; }
    QStringList preloaded;
    QStringList played;
};

// The real main window on the temporary data folder, with scripted prompts and sound.
struct Window
{
    explicit Window(const QString &debug = QStringLiteral("0"), const QString &db_name = QStringLiteral("test.sqlite"))
    {
        // The defaults come first, so that the values set below replace them and not the other way
        // round.
        config.read_defaults(VelmorAppContext::get_resource(QStringLiteral("kovra.ini")));
        config.set(QStringLiteral("Kovra"), QStringLiteral("debug"), debug);
        config.set(QStringLiteral("Kovra"), QStringLiteral("db_name"), db_name);
        // The timers run here: the heartbeat must find no device but on a closed loopback port.
        config.set(QStringLiteral("Quistor"), QStringLiteral("host"), QStringLiteral("http://127.0.0.1:9"));
        config.set(QStringLiteral("Quistor"), QStringLiteral("websocket_url"), QStringLiteral("ws://127.0.0.1:9/ws"));
    }
    ~Window()
    {
        // The window has to go before its database connection is removed, since Qt warns about a
        // connection that is still in use. Members are destroyed only after this body has run, so
        // the reset must be explicit. The connection is registered process-wide and would
        // otherwise outlive the fixture.
        window.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    WindowSeams seams()
    {
        WindowSeams s = test_seams(prompts);
        s.sound = sound;
        // Captures the fixture and reads the member at each call, so a test can change the width
        // after the window is built. The fixture must therefore stay at its address while the
        // window lives.
        s.screen_width = [this](const QWidget *) { return screen_width; };
        // Timers really run in these tests, so a window that processes events may also do its
        // periodic work.
        s.start_timer = [](QTimer &timer, int interval) { timer.start(interval); };
        s.open_url = [this](const QUrl &url) {
            opened << url;
            // Tells the caller that the address was opened, although it is only recorded.
            return true;
        };
        return s;
    }

    MainWindow &make()
    {
        // The fixture owns the window and the returned reference ends with it. If the constructor
        // throws, the pointer stays null and the fixture can still be destroyed normally.
        window = std::make_unique<MainWindow>(config, kovra_test_context(), data_path(), user_data_path(), seams());
        return *window;
    }

    static QString data_path() { return DataFolders::data_path(); }
    static QString user_data_path() { return DataFolders::user_data_path(); }

    KovraConfig config;
    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
    std::shared_ptr<RecordingSound> sound = std::make_shared<RecordingSound>();
    int screen_width = 1920;
    QList<QUrl> opened;
    std::unique_ptr<MainWindow> window;
};

bool in_menu_bar(MainWindow &w, QMenu *menu)
{
    // A menu appears in a menu bar through its menuAction, so looking for that action tells
    // whether it was added, even while the window is not shown.
    return w.menuBar()->actions().contains(menu->menuAction());
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so all fixtures find the folders in place.
    void initTestCase() { DataFolders::create(); }

    void debug_widgets_only_in_debug_mode_data()
    {
        QTest::addColumn<QString>("debug");
        QTest::addColumn<bool>("shown");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        // Only the exact text "1" switches debug mode on; "true" counts as off.
        QTest::newRow("true") << "true" << false;
    }
    void debug_widgets_only_in_debug_mode()
    {
        QFETCH(QString, debug);
        QFETCH(bool, shown);
        Window fixture(debug);
        MainWindow &w = fixture.make();
        Ui_MainWindow &f = w.form();
        QCOMPARE(in_menu_bar(w, f.menuDatenbank), shown);
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false for
        // every widget here, because the window is never shown.
        QCOMPARE(!f.pushButtonQuistorWlanPassword->isHidden(), shown);
        QCOMPARE(!f.plainTextEditQuistorSystem->isHidden(), shown);
        QCOMPARE(!f.plainTextEditSwltResponse->isHidden(), shown);
        // Without the debug output the tab's content is aligned to the top; with it that alignment
        // is absent.
        QCOMPARE(f.verticalLayoutTabSystem->alignment() == Qt::AlignTop, !shown);
        // The checks from here on do not depend on the debug setting and hold for all three rows.
        QVERIFY(f.buttonImportVeranstaltungen->isHidden());
        QVERIFY(f.pushButtonImportTeilnehmerRkm->isHidden());
        QVERIFY(!f.pushButtonQuistorSync->isEnabled());
        QVERIFY(!f.pushButtonQuistorStations->isEnabled());
        QVERIFY(fixture.prompts->boxes.isEmpty());
        // One thread makes the jobs of this pool run strictly one after the other, and an expiry
        // of -1 keeps that thread alive between jobs.
        QCOMPARE(w.threadpool_quistor().maxThreadCount(), 1);
        QCOMPARE(w.threadpool_quistor().expiryTimeout(), -1);
        // As a child of the window the pool would be destroyed together with it, even while a job
        // is still running.
        QVERIFY(w.threadpool_quistor().parent() != &w);
        QVERIFY(w.db().isOpen());
        QCOMPARE(fixture.sound->preloaded.size(), 3);
        QVERIFY(!w.windowIcon().isNull());
    }

    void a_database_that_cannot_be_opened_gives_one_box()
    {
        // SQLite creates a missing file but not a missing folder, so this name cannot be opened.
        Window fixture(QStringLiteral("0"), QStringLiteral("kein/ordner/test.sqlite"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(".")));
        try {
            fixture.make();
            QFAIL("the window was built without its database");
        } catch (const KovraApplicationError &error) {
            QCOMPARE(error.message, QStringLiteral("Das Programm kann nicht ohne Datenbank gestartet werden. Fehler:\n"
                                                   "Das Programm kann nicht ohne Datenbank gestartet werden"));
        }
        // The constructor shows one box for the failed opening and then throws. The text of the
        // exception must not produce a second box.
        QCOMPARE(fixture.prompts->boxes.size(), 1);
        const ShownBox &box = fixture.prompts->boxes.first();
        QCOMPARE(box.title, QStringLiteral("Fehler"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        // Only the start is compared: what follows the line break is the reason for the failure,
        // which is not fixed here.
        QVERIFY(box.text.startsWith(QStringLiteral("Fehler beim Öffnen der Datenbank in ") + Window::data_path()
                                    + QStringLiteral("/kein/ordner/test.sqlite: \n")));
    }

    void show_opens_the_start_page_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("warnings");
        QTest::newRow("1920") << 1920 << 0;
        // 1280 is the smallest width without a warning; 1024 lies below it and gives one box.
        QTest::newRow("1280") << 1280 << 0;
        QTest::newRow("1024") << 1024 << 1;
    }
    void show_opens_the_start_page()
    {
        QFETCH(int, width);
        QFETCH(int, warnings);
        Window fixture;
        fixture.screen_width = width;
        MainWindow &w = fixture.make();
        w.show();
        // Page 7 is the start page, the same one that actionStartseite leads back to in the link
        // test.
        QCOMPARE(w.form().stackedWidget->currentIndex(), 7);
        QCOMPARE(w.form().labelStartseiteVersion->text(), QStringLiteral("Velmor Version 1.4.0"));
        QVERIFY(w.isMaximized());
        QCOMPARE(fixture.prompts->boxes.size(), warnings);
        if (warnings)
            QCOMPARE(fixture.prompts->boxes.first().text,
                     QStringLiteral("Der Bildschirm ist kleiner als 1280x720.\nDie Bedienung des Programms ist "
                                    "möglicherweise eingeschränkt.\nDie Verwendung eines Computers mit größerer "
                                    "Bildschirmauflösung wird empfohlen."));
    }

    void closing_stops_timers_and_queued_work()
    {
        Window fixture;
        MainWindow &w = fixture.make();
        auto *timer = new QTimer(&w);
        // Closing has to stop the timers in this map and empty it, so the test adds one of its own
        // that is running.
        w.timers().insert(QStringLiteral("quistor_system"), timer);
        timer->start(10);
        std::atomic<bool> release{false};
        std::atomic<int> ran{0};
        // Occupy every thread, so the extra job stays queued.
        const int threads = w.threadpool().maxThreadCount();
        for (int i = 0; i < threads; ++i)
            w.threadpool().start([&] {
                QElapsedTimer running;
                running.start();
                // Each blocker gives up after 200 ms, because release is set only after close()
                // returns. Should close() wait longer than that, a thread becomes free and would
                // take the extra job, unless closing had removed it from the queue.
                while (!release && running.elapsed() < 200)
                    QThread::msleep(1);
            });
        w.threadpool().start([&] { ++ran; });
        w.close();
        release = true;
        QVERIFY(w.about_to_close());
        QVERIFY(!timer->isActive());
        QVERIFY(w.timers().isEmpty());
        // Only when the pool is idle is the counter final: a job that survived closing would have
        // run by now.
        w.threadpool().waitForDone();
        QCOMPARE(ran.load(), 0);
        // After closing, an error message must no longer open a box.
        w.boxes().show_error_message(QStringLiteral("nach dem Schließen"));
        QVERIFY(fixture.prompts->boxes.isEmpty());
    }

    // Qt's raster painting hands the parts of a large fill to Qt's global pool and waits for
    // them: the window's workers (a preview being built, a download waiting on its server) must
    // not hold those threads, or the window could not paint until they ended.
    void the_window_paints_while_every_worker_thread_is_busy()
    {
        Window fixture;
        MainWindow &w = fixture.make();
        w.resize(1600, 1000);
        std::atomic<bool> release{false};
        std::atomic<bool> gave_up{false};
        // Runs on every way out, also when a check fails and returns early. The workers use the
        // two flags on this stack frame, so they have to end before the flags do.
        const auto unblock = qScopeGuard([&] {
            release = true;
            w.threadpool().waitForDone();
        });
        for (int i = 0; i < w.threadpool().maxThreadCount(); ++i)
            w.threadpool().start([&] {
                QElapsedTimer running;
                running.start();
                // The time limit turns a deadlock into a failed check: if painting waited for
                // these workers, they would give up after 5 s, grab() would return and gave_up
                // would be set.
                while (!release && running.elapsed() < 5000)
                    QThread::msleep(1);
                gave_up = gave_up || !release;
            });
        // Painting must not begin before all workers run, or a thread still free could hide the
        // problem.
        QTRY_COMPARE(w.threadpool().activeThreadCount(), w.threadpool().maxThreadCount());
        QVERIFY(!w.grab().isNull());
        QVERIFY(!gave_up);
    }

    void a_version_answer_after_the_window_is_gone_is_dropped()
    {
        std::atomic<bool> release{false};
        FakeHttpServer server([&](const FakeHttpRequest &) {
            while (!release)
                QThread::msleep(5);
            // 9.9.9 is higher than the program's 1.4.0, so an answer that still got through would
            // call for an update notice.
            return FakeHttpResponse::json(R"({"velmor": "9.9.9", "quistor": "3.2.0"})");
        });
        // Declared after the server and so destroyed before it: the handler is released even if a
        // check fails, and does not loop on while the server is taken down.
        const auto unblock = qScopeGuard([&] { release = true; });
        Window fixture;
        fixture.config.set(QStringLiteral("VelmorDownload"), QStringLiteral("host"), server.baseUrl());
        fixture.make().show();
        // The request has to be on its way before the window closes, otherwise no answer would be
        // left to drop.
        QTRY_COMPARE(server.requests().size(), 1);
        // Taken while the window exists and used after it is gone, which relies on the pool
        // outliving the window.
        QThreadPool &pool = fixture.window->threadpool();
        // The window waits one second for the stalled job, then goes while the job still runs.
        fixture.window->close();
        fixture.window.reset();
        release = true;
        QVERIFY(pool.waitForDone(10000));
        // An answer handed to the main thread would still sit in its event queue. Delivering it
        // now makes a late notice appear before the labels are searched.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        for (const QWidget *widget : QApplication::allWidgets())
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                QVERIFY(!label->text().startsWith(QStringLiteral("Velmor Update")));
    }

    void quit_action_closes_the_window()
    {
        Window fixture;
        MainWindow &w = fixture.make();
        w.form().actionBeenden->trigger();
        QVERIFY(w.about_to_close());
    }

    void internal_links_switch_pages_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("tab");
        // A tab of -1 means that the link opens a page without a participant tab to check.
        QTest::newRow("veranstaltungen") << "/wkv/veranstaltungen" << 1 << -1;
        QTest::newRow("teilnehmer") << "/wkv/teilnehmer" << 2 << 0;
        QTest::newRow("ak") << "/wkv/ak" << 2 << 2;
        QTest::newRow("startliste") << "/wkv/startliste" << 2 << 3;
        QTest::newRow("punktelisten") << "/wkv/punktelisten" << 9 << -1;
        QTest::newRow("quistor") << "/quistor/system" << 0 << -1;
        QTest::newRow("ergebnisse") << "/auswertung/ergebnislisten" << 3 << -1;
        QTest::newRow("urkunden") << "/auswertung/urkunden" << 4 << -1;
    }
    void internal_links_switch_pages()
    {
        QFETCH(QString, link);
        QFETCH(int, page);
        QFETCH(int, tab);
        Window fixture;
        MainWindow &w = fixture.make();
        w.show();
        // Emitting the label's own signal tests its connection as well as the handler behind it.
        emit w.form().labelStartseiteHilfe->linkActivated(link);
        QCOMPARE(w.form().stackedWidget->currentIndex(), page);
        if (tab >= 0)
            QCOMPARE(w.form().tabWidgetWkvTeilnehmer->currentIndex(), tab);
        // The device page is checked by its tab widget, so this holds even if the tabs are
        // reordered.
        if (link == QLatin1String("/quistor/system"))
            QCOMPARE(w.form().tabWidgetQuistor->currentWidget(), w.form().tabQuistorSystem);
        w.form().actionStartseite->trigger();
        QCOMPARE(w.form().stackedWidget->currentIndex(), 7);
    }

    void folder_link_and_unknown_links()
    {
        Window fixture;
        MainWindow &w = fixture.make();
        w.show();
        w.internal_link_activated(QStringLiteral("/Urkunden"));
        // Comparing the whole list also proves that the folder was opened exactly once. The link's
        // path is appended to the user data folder.
        QCOMPARE(fixture.opened, QList<QUrl>{QUrl::fromLocalFile(Window::user_data_path() + QStringLiteral("/Urkunden"))});
        QTest::ignoreMessage(QtCriticalMsg, "unknown internal link activated: /gibtsnicht");
        // An unknown link is logged and leaves the current page as it was.
        w.internal_link_activated(QStringLiteral("/gibtsnicht"));
        QCOMPARE(w.form().stackedWidget->currentIndex(), 7);
    }

    void message_box_font_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("style");
        // The rows sit on both sides of each limit: 20 line breaks keep 14pt and 21 give 12pt,
        // 2024 characters keep it and 2025 do not. A width of 1279 gives 12pt even for a short
        // text.
        QTest::newRow("20 line breaks") << QString(20, QLatin1Char('\n')) << 1920 << "font-size: 14pt";
        QTest::newRow("21 line breaks") << QString(21, QLatin1Char('\n')) << 1920 << "font-size: 12pt";
        QTest::newRow("2024 characters") << QString(2024, QLatin1Char('x')) << 1920 << "font-size: 14pt";
        QTest::newRow("2025 characters") << QString(2025, QLatin1Char('x')) << 1920 << "font-size: 12pt";
        QTest::newRow("small screen") << QStringLiteral("kurz") << 1279 << "font-size: 12pt";
    }
    void message_box_font()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, style);
        Window fixture;
        MainWindow &w = fixture.make();
        // Set after the window is built, which works because the width is asked for when the box
        // opens.
        fixture.screen_width = width;
        w.boxes().msg_box(QMessageBox::Information, QStringLiteral("Titel"), text);
        QCOMPARE(fixture.prompts->boxes.size(), 1);
        QCOMPARE(fixture.prompts->boxes[0].style_sheet, style);
        QCOMPARE(fixture.prompts->boxes[0].label_minimum_width, 600);
        // Ok and Cancel are what a caller gets who names no buttons.
        QCOMPARE(fixture.prompts->boxes[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }

    void message_box_answers()
    {
        Window fixture;
        MainWindow &w = fixture.make();
        fixture.prompts->answer_extra();
        // The additional button is reported as 2, which is not the value of any standard button,
        // so callers can tell it apart from Ok and Cancel.
        QCOMPARE(w.boxes().msg_box(QMessageBox::Question, QStringLiteral("T"), QStringLiteral("x"), QMessageBox::Ok | QMessageBox::Cancel,
                           QMessageBox::Ok, Qt::AutoText, QStringLiteral(" Ok + Testdaten anlegen ")),
                 2);
        QCOMPARE(fixture.prompts->boxes[0].extra_buttons, QStringList{QStringLiteral(" Ok + Testdaten anlegen ")});
        fixture.prompts->answer(QMessageBox::Ok);
        // Offering an additional button does not change the results of the standard ones.
        QCOMPARE(w.boxes().msg_box(QMessageBox::Question, QStringLiteral("T"), QStringLiteral("x"), QMessageBox::Ok | QMessageBox::Cancel,
                           QMessageBox::Ok, Qt::AutoText, QStringLiteral("extra")),
                 int(QMessageBox::Ok));
        fixture.prompts->answer(QMessageBox::Cancel);
        QCOMPARE(w.boxes().msg_box(QMessageBox::Question, QStringLiteral("T"), QStringLiteral("x")), int(QMessageBox::Cancel));
    }

    void error_box_texts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // A time-out of the device's address is replaced by a plain sentence. The next row shows
        // that the same error for another address is passed on unchanged.
        QTest::newRow("device time-out") << "HTTP request failed. Connection to 192.168.4.1 timed out. (connect timeout=3)"
                                         << "Es besteht keine Verbindung zum Quistor-System";
        QTest::newRow("other address") << "Connection to 10.0.0.7 timed out" << "Connection to 10.0.0.7 timed out";
        QTest::newRow("plain") << "Ungültige Angabe" << "Ungültige Angabe";
    }
    void error_box_texts()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        Window fixture;
        MainWindow &w = fixture.make();
        // What the user was told must also be found in "kovra.log".
        QTest::ignoreMessage(QtWarningMsg, qPrintable("show_error_message with message: " + message));
        w.boxes().show_error_message(message);
        QCOMPARE(fixture.prompts->boxes.size(), 1);
        QCOMPARE(fixture.prompts->boxes[0].title, QStringLiteral("Fehler"));
        QCOMPARE(fixture.prompts->boxes[0].text, shown);
        QCOMPARE(fixture.prompts->boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void prepend_text_keeps_the_newest_lines()
    {
        QPlainTextEdit edit;
        QStringList old;
        for (int i = 1; i <= 16; ++i)
            old << QStringLiteral("alt %1").arg(i);
        edit.setPlainText(old.join(QLatin1Char('\n')));
        // The limit counts new and old lines together: 3 new and 16 old make 19, so the last
        // three, "alt 14" to "alt 16", fall away and 13 old ones remain.
        DebugBox::prepend_text(&edit, QStringLiteral("neu 1\nneu 2\nneu 3"), 16);
        const QStringList lines = edit.toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 16);
        QCOMPARE(lines.mid(0, 3), (QStringList{"neu 1", "neu 2", "neu 3"}));
        QCOMPARE(lines.mid(3), old.mid(0, 13));
    }

    void debug_entry_of_a_device_answer()
    {
        Window fixture(QStringLiteral("1"));
        MainWindow &w = fixture.make();
        // 61.239 s is expected as "01.23s": the full minute is left out, and the rest of 1.239 is
        // cut to two decimals, where rounding would give 1.24.
        const QVariantMap answer{{QStringLiteral("elapsed"), 61.239}, {QStringLiteral("r"), QVariantMap{{"result", "Ok"}}}};
        w.quistor().debug_box().show_webservice_result_debug_info(answer, QStringLiteral("/sys"));
        // An answer that is plain text and not a map is written as it is, without a response time.
        w.quistor().debug_box().show_webservice_result_debug_info(QStringLiteral("kaputt"), QStringLiteral("/x"));
        // The later entry stands first, because new text is put in front. Both entries expect the
        // same time, so the test depends on a clock that stands still.
        QCOMPARE(w.form().plainTextEditQuistorSystem->toPlainText(),
                 QStringLiteral("03.02.2026 14:05:06  -  /x  -  kaputt\n\n"
                                "03.02.2026 14:05:06  -  /sys  -  Responsezeit: 01.23s\n{\"result\":\"Ok\"}\n\n"));
    }

    void sanitize_filename_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        // A slash would split the name into folder and file, so it becomes an underscore. Quotes
        // are removed without a substitute, and the last row's backslash, colon and asterisk stay.
        QTest::newRow("slash") << "Slalom U12 1/2" << "Slalom U12 1_2";
        QTest::newRow("quotes") << "\"Alpen\" 'Cup'" << "Alpen Cup";
        QTest::newRow("kept") << "a\\b:c*d" << "a\\b:c*d";
    }
    void sanitize_filename()
    {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        QCOMPARE(WindowHelpers::sanitize_filename(name), clean);
    }

    void label_of_an_empty_selection_turns_red_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<bool>("red");
        QTest::newRow("prompt 0") << QVariant(0) << true;
        // An entry without data counts like the prompt entry with id 0: nothing is selected.
        QTest::newRow("no data") << QVariant() << true;
        QTest::newRow("id 1") << QVariant(1) << false;
        QTest::newRow("id 17") << QVariant(17) << false;
    }
    void label_of_an_empty_selection_turns_red()
    {
        QFETCH(QVariant, data);
        QFETCH(bool, red);
        Window fixture;
        MainWindow &w = fixture.make();
        QComboBox *box = w.form().comboBoxErgebnisseVeranstaltung;
        QLabel *label = w.form().labelErgebnisseVeranstaltung;
        // Once the box is empty, the one entry added next becomes the current one, so its data
        // decides the colour.
        box->clear();
        box->addItem(QStringLiteral("Eintrag"), data);
        const QColor normal = label->palette().color(QPalette::WindowText);
        WindowHelpers::combobox_adjust_label_styling(box);
        QCOMPARE(label->palette().color(QPalette::WindowText) == CurrentTheme::theme().RED, red);
        // Gives the same entry a real id. The second call must bring back the colour noted before
        // the first, so the styling works in both directions.
        box->setItemData(0, 5);
        WindowHelpers::combobox_adjust_label_styling(box);
        QCOMPARE(label->palette().color(QPalette::WindowText), normal);
    }

    void a_selection_box_without_label_is_ignored()
    {
        QWidget parent;
        auto *box = new QComboBox(&parent);
        // The label is found by name: comboBoxErgebnisseVeranstaltung goes with
        // labelErgebnisseVeranstaltung. No "labelOhneLabel" exists here, and the unrelated label
        // must not be touched.
        box->setObjectName(QStringLiteral("comboBoxOhneLabel"));
        box->addItem(QStringLiteral("Bitte auswählen"), 0);
        auto *other = new QLabel(&parent);
        other->setObjectName(QStringLiteral("labelAnderes"));
        const QPalette before = other->palette();
        WindowHelpers::combobox_adjust_label_styling(box);
        QCOMPARE(other->palette(), before);
        QCOMPARE(box->palette(), parent.palette());
    }

    void sounds_play_by_key()
    {
        auto sound = std::make_shared<RecordingSound>();
        const SoundBoard sounds(sound);
        sounds.play_sound(QStringLiteral("stop"));
        // No sound belongs to this key, so nothing is played and no error is raised.
        sounds.play_sound(QStringLiteral("gong"));
        QCOMPARE(sound->played.size(), 1);
        QVERIFY(sound->played[0].endsWith(QStringLiteral("/stop.wav")));
        // The recorder would accept any path, so the test checks that the file is really there.
        QVERIFY(QFileInfo::exists(sound->played[0]));
    }

    void trigger_error_raises_after_its_box()
    {
        Window fixture;
        MainWindow &w = fixture.make();
        QVERIFY_THROWS_EXCEPTION(KovraApplicationError, WindowHelpers::trigger_error(w.boxes()));
        QCOMPARE(fixture.prompts->boxes.size(), 1);
        QVERIFY(fixture.prompts->boxes[0].text.startsWith(QStringLiteral("Nach dem Klick auf \"OK\"")));
        // Through its key the error reaches the handling of unhandled errors, not a second box.
        QShortcut *f9 = nullptr;
        // The shortcut is looked up by its key among the direct children of the central widget.
        // The check after the loop stops the test before a null pointer is used.
        for (QShortcut *shortcut : w.form().centralwidget->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
            if (shortcut->key() == QKeySequence(Qt::Key_F9))
                f9 = shortcut;
        QVERIFY(f9);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("unhandled error in trigger_error")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("absichtlich ausgelöster Fehler")));
        // Emitting the signal replaces a real key press, which would need a focused window.
        emit f9->activated();
        // One box came from the direct call above and one from the shortcut. A box for the error
        // itself would make it three.
        QCOMPARE(fixture.prompts->boxes.size(), 2);
    }

    void an_error_that_no_slot_catches_shows_its_box_and_the_program_goes_on()
    {
        Window fixture;
        MainWindow &w = fixture.make();
        w.show();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("unhandled exception: database is locked")));
        // No wrapper surrounds this function, so the exception leaves it in the middle of Qt's
        // event delivery and has to be caught there, logged and shown.
        QTimer::singleShot(0, &w, [] { throw KovraDatabaseException(QStringLiteral("database is locked")); });
        QTRY_COMPARE(fixture.prompts->boxes.size(), 1);
        QCOMPARE(fixture.prompts->boxes[0].title, QStringLiteral("Fehler"));
        QCOMPARE(fixture.prompts->boxes[0].text, QStringLiteral("database is locked"));
        QVERIFY(w.isVisible());
        // A second timer that still fires proves that the event loop survived the exception.
        bool later = false;
        QTimer::singleShot(0, &w, [&later] { later = true; });
        QTRY_VERIFY(later);
    }

    void themeSwitch_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("link");
        QTest::newRow("light normal") << 3 << "3" << "color: rgb(0, 0, 100)";
        QTest::newRow("light extreme") << 4 << "4" << "color: rgb(0, 0, 255)";
        QTest::newRow("dark normal") << 1 << "1" << "color: rgb(156, 195, 255)";
        QTest::newRow("dark extreme") << 2 << "2" << "color: rgb(156, 195, 255)";
        // 0 follows the system and is resolved at once: on a light system theme 3 becomes current,
        // and "3" is stored, not "0".
        QTest::newRow("system (light)") << 0 << "3" << "color: rgb(0, 0, 100)";
    }

    void themeSwitch()
    {
        QFETCH(int, theme);
        QFETCH(QString, stored);
        QFETCH(QString, link);
        Window fixture;
        const QString local = Window::data_path() + QStringLiteral("/kovra.ini.local");
        // The local file is read before the window is made; the switch below must write the chosen
        // theme into it.
        fixture.config.read_local(local);
        MainWindow &w = fixture.make();
        // Fixes the system's setting, so that the result of the last row does not depend on the
        // machine running the test.
        CurrentTheme::set_system_dark(false);
        w.themes().toggle_palette(theme);
        const KovraThemeAbstract &current = CurrentTheme::theme();
        QCOMPARE(QString::number(current.id), stored);
        QCOMPARE(fixture.config.get("Kovra", "theme"), stored);
        // Read back from disk, because the value in memory alone would not survive a restart.
        QFile file(local);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains("theme = " + stored));
        QCOMPARE(QApplication::palette().color(QPalette::Window), current.palette.color(QPalette::Window));
        // The status bar and its labels keep their own palette, so they are themed apart.
        QCOMPARE(w.form().statusBar->palette().color(QPalette::Window), current.palette.color(QPalette::Window));
        const QList<QLabel *> bar_labels = w.form().statusBar->findChildren<QLabel *>();
        // Without this check an empty list would let the loop below pass without comparing
        // anything.
        QVERIFY(!bar_labels.isEmpty());
        for (const QLabel *label : bar_labels)
            QCOMPARE(label->palette().color(QPalette::WindowText), current.palette.color(QPalette::WindowText));
        QVERIFY(w.form().labelStartseiteHilfe->text().contains(link));
        const QPalette hint = w.form().labelQuistorHinweis->palette();
        // The hint is white on red in a dark theme, and red on the ordinary window colour in a
        // light one.
        QCOMPARE(hint.color(QPalette::WindowText), current.dark ? current.WHITE : current.RED);
        QCOMPARE(hint.color(QPalette::Window), current.dark ? current.RED : current.palette.color(QPalette::Window));
        // Theme and palette belong to the process and not to the window, so they are put back for
        // the tests that follow.
        CurrentTheme::set_theme(*KovraThemes::get(KovraTheme::LIGHT_NORMAL));
        QApplication::setPalette(CurrentTheme::theme().get_palette());
    }

    void themeShortcutCycles()
    {
        Window fixture;
        fixture.config.read_local(Window::data_path() + QStringLiteral("/kovra.ini.local"));
        MainWindow &w = fixture.make();
        w.themes().toggle_palette(KovraTheme::LIGHT_NORMAL);
        w.form().actionDunkel_extremer_Kontrast->trigger();
        QCOMPARE(CurrentTheme::theme().id, KovraTheme::DARK_EXTREME);
        // Without an argument the call picks the next theme itself: from dark with extreme
        // contrast to dark normal, and from there to light normal.
        w.themes().toggle_palette();
        QCOMPARE(CurrentTheme::theme().id, KovraTheme::DARK_NORMAL);
        w.themes().toggle_palette();
        QCOMPARE(CurrentTheme::theme().id, KovraTheme::LIGHT_NORMAL);
        w.themes().toggle_palette(KovraTheme::LIGHT_NORMAL);
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestMainWindow)
#include "tst_mainwindow.moc"
