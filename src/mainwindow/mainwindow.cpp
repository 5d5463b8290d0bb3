/*
 * Builds the window, its services and the controllers of the feature groups, switches pages,
 * follows internal links and carries out the ordered shutdown. The constructor works in dependency
 * order: form, pools, web clients, printer and table services first, then the controllers, which
 * reach the window through one bundle of references and callbacks, then the wiring of the actions
 * and last the database. show() adds the version check, so code running earlier has to cope with
 * its absence. Closing runs through begin_closing(), which does its work once and remembers the
 * outcome for later callers; the destructor then waits for the device call still under way.
 */
#include "mainwindow/mainwindow.h"

#include "core/app_context.h"
#include "core/buildsettings.h"
#include "core/config.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "database/wal_checkpointer.h"
#include "mainwindow/admin/admin_controller.h"
#include "mainwindow/admin/tables_page.h"
#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/ergebnisse/results_page.h"
#include "mainwindow/quistor/heat_selection.h"
#include "mainwindow/quistor/intake.h"
#include "mainwindow/quistor/quistor_controller.h"
#include "mainwindow/sound_board.h"
#include "mainwindow/startup_options.h"
#include "mainwindow/table_services.h"
#include "mainwindow/theme_switcher.h"
#include "mainwindow/urkunden/urkunden_controller.h"
#include "mainwindow/urkunden/urkunden_handler.h"
#include "mainwindow/wkv/points_lists.h"
#include "mainwindow/wkv/start_list.h"
#include "mainwindow/wkv/participants.h"
#include "mainwindow/wkv/events_and_races.h"
#include "mainwindow/wkv/wkv_controller.h"
#include "models/q_sql_table_models.h"
#include "results/swlt.h"
#include "ui/form/mainwindow_form.h"
#include "ui/closing_wait.h"
#include "ui/icons.h"
#include "ui/shell/kovra_application.h"
#include "ui/statusbar.h"
#include "ui/version_check.h"
#include "webservices/kovra.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QMenuBar>
#include <QPrinter>
#include <QResizeEvent>
#include <QStatusBar>
#include <QSqlError>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

namespace {
// Inclusive: a screen of 1920 pixels gets a maximised window, one of 2560 keeps the form's size.
// The constructor and show() both test against it.
constexpr int maximise_up_to_width = 1920;
// A narrower screen only brings a notice in show(); the program goes on. The comparison is strict,
// so 1280 passes and 1279 is reported.
constexpr int minimum_screen_width = 1280;
// How long the status bar says what an action wrote or did.
constexpr int status_duration_ms = 10000;
// How long closing waits for the device's writer, the workers and the checkpointer to let go of
// the database file: a slow disk's last commits, a worker's read in progress.
constexpr int let_go_bound_ms = 15000;

// Hides what only developers use; the buttons the device page enables later start disabled.
void apply_debug_mode(Ui_MainWindow &f, QMenuBar &menu_bar, const KovraConfig &config)
{
    // Both buttons are disabled in debug mode as well, which is why these two lines stand before
    // the test.
    f.pushButtonQuistorSync->setEnabled(false);
    f.pushButtonQuistorStations->setEnabled(false);
    if (!config.debug_mode()) {
        menu_bar.removeAction(f.menuDatenbank->menuAction());
        f.pushButtonQuistorWlanPassword->hide();
        f.plainTextEditQuistorSystem->hide();
        f.plainTextEditSwltResponse->hide();
        // With the text fields hidden nothing fills the height of these tabs any more; the top
        // alignment keeps the remaining rows together instead of spreading them.
        f.verticalLayoutTabSwlt->setAlignment(Qt::AlignTop);
        f.verticalLayoutTabSystem->setAlignment(Qt::AlignTop);
    }
    // The registration-system imports are wired but not offered on screen.
    f.buttonImportVeranstaltungen->hide();
    f.pushButtonImportTeilnehmerRkm->hide();
}

// Throws KovraApplicationError after its box when the database cannot be opened.
QSqlDatabase open_database(const QString &file, const MessageBoxes &boxes)
{
    // Made absolute so that the error box names the full location, whatever the working directory
    // is.
    const QString path = QFileInfo(file).absoluteFilePath();
    try {
        return KovraDatabase::open_default_connection(path);
    } catch (const KovraDatabaseException &error) {
        qCritical().noquote() << error.message;
        boxes.show_error_message(tr("Fehler beim Öffnen der Datenbank in {0}: \n{1}")
                                       .replace(QLatin1String("{0}"), path)
                                       .replace(QLatin1String("{1}"), error.message));
        // The box above has already given the path and the cause. This exception ends the
        // construction of the window and tells start-up that there is nothing to run.
        throw KovraApplicationError(tr("Das Programm kann nicht ohne Datenbank gestartet werden. Fehler:\n{0}")
                                        .replace(QLatin1String("{0}"),
                                                 tr("Das Programm kann nicht ohne Datenbank gestartet werden")));
    }
}

} // namespace

// Members are initialised in the order of their declaration in the header, not of this list.
// m_boxes takes the prompts and the screen width from m_seams, so m_seams has to stay declared
// before it. The parameter seams has been moved from, so the body uses m_seams.
MainWindow::MainWindow(KovraConfig &config, VelmorAppContext &appctxt, const QString &data_path,
                       const QString &user_data_path, WindowSeams seams)
    : QMainWindow(nullptr),
      m_config(config),
      m_appctxt(appctxt),
      m_data_path(data_path),
      m_user_data_path(user_data_path),
      m_seams(std::move(seams)),
      m_form(std::make_unique<Ui_MainWindow>()),
      m_boxes(*m_seams.prompts, this, m_seams.screen_width, [this] { return m_about_to_close; })
{
    qInitResources();
    // Creates the widgets; whatever touches m_form's members has to come after it.
    m_form->setupUi(this);
    setWindowIcon(QIcon(m_appctxt.get_resource(QStringLiteral("quistor_64.png"))));
    show_page(Page::Quistor);
    // No window is passed because this one is not on a screen yet; show() asks again with it.
    // showMaximized() also makes the window visible, so on such a screen it appears before the
    // rest of the constructor has run.
    if (m_seams.screen_width(nullptr) <= maximise_up_to_width)
        showMaximized();

    m_themes = std::make_unique<ThemeSwitcher>(m_config, *m_form);
    m_sounds = std::make_unique<SoundBoard>(m_seams.sound);

    // The workers' pool is owned by the application. It is not Qt's global pool: Qt's raster
    // painting splits a large fill into jobs on that pool and waits for them, so on a machine with
    // few cores a preview being built or a slow download there would hold the window's painting.
    m_threadpool = new QThreadPool(QCoreApplication::instance());
    m_threadpool_quistor = create_device_pool();
    qInfo("Multithreading with maximum %d threads", m_threadpool->maxThreadCount());
    qInfo("Multithreading with maximum %d threads", m_threadpool_quistor->maxThreadCount());

    // Clients only: neither touches the network before it is asked.
    m_webservices = std::make_shared<KovraWebservices>(m_config, m_seams.webservice_settings());
    // An empty host in the seams selects the default one.
    m_swlt_webservices = std::make_shared<SwltWebservices>(
        m_seams.startwerk_host.isEmpty() ? SwltWebservices::default_host() : m_seams.startwerk_host);
    m_threadpool_swlt = create_swlt_pool();

    // One printer for the competition, results and certificate pages: a setting changed through
    // one of them is there for the others too.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    m_printer->setOutputFormat(QPrinter::NativeFormat);

    // Has to exist before the bundle below, which dereferences m_tables.
    m_tables = std::make_unique<TableServices>(
        *this, m_boxes, m_seams.run_dialog, [this](const QString &link) { internal_link_activated(link); },
        m_seams.clock, m_form->tableViewWkvVeranstaltungen, m_form->tableViewWkvWettkaempfe);
    // The initialisers are matched by position, so their order must follow the members of
    // WindowServices. The callbacks capture the window and read its members when they are called:
    // m_quistor is still null at this point, and begin_closing() and store_change() work only
    // because nobody calls them before the controllers exist.
    const WindowServices shared{*this,
                                m_config,
                                m_data_path,
                                m_user_data_path,
                                database_file(m_config, m_data_path),
                                m_seams,
                                m_boxes,
                                *m_tables,
                                [this](Page page) { show_page(page); },
                                [this](const QString &text) { statusBar()->showMessage(text, status_duration_ms); },
                                [this](const QString &link) { internal_link_activated(link); },
                                [this] { return m_about_to_close; },
                                [this] { return m_webservices; },
                                {m_swlt_webservices, m_threadpool_swlt.get()},
                                [this](const QString &text) {
                                    // Unlike the message callback further up, which expires after
                                    // 10 seconds, this text stays until another replaces it or an
                                    // empty one clears it.
                                    if (text.isEmpty())
                                        statusBar()->clearMessage();
                                    else
                                        statusBar()->showMessage(text);
                                },
                                [this] { return begin_closing(); },
                                [this](const TimesChange &change) { m_quistor->intake().store_change(change); }};
    m_admin = new AdminController(
        this, shared,
        {*m_form->stackedWidget, *m_form, *m_form, *m_form, *m_form->buttonGroupDbDisplayType}, *m_threadpool);
    m_quistor = new QuistorController(
        this, shared, {*m_form, *m_form->buttonGroupSwltTypZeiten},
        {*statusBar(), m_timers, *m_threadpool, *m_threadpool_quistor,
         [this](const QString &sound) { m_sounds->play_sound(sound); },
         [this](const QString &link) { internal_link_activated(link); },
         [this](const QString &version) {
             // The version check is created by show(); until then a firmware version is passed on
             // without a notice.
             return m_version_check ? m_version_check->add_firmware_version_notice(version) : version;
         }});
    connect(this, &MainWindow::resized, &m_quistor->statusbar_handler(), &StatusbarHandler::statusbar_update_size_label);

    m_wkv = new WkvController(this, shared, {*m_form->stackedWidget, *m_form, *m_form, *m_form}, *m_printer,
                              *m_threadpool);
    // New or changed events must appear in the heat selection of the device page. The receiver is
    // m_quistor, so this connection can only be made once both controllers exist.
    connect(m_wkv, &WkvController::events_submitted, m_quistor,
            user_action(m_boxes, "quistor_ui_combobox_veranstaltungen_update",
                        [this] { m_quistor->heat_selection().quistor_ui_combobox_veranstaltungen_update(); }));
    m_ergebnisse =
        new ErgebnisseController(this, shared, {*m_form, [this]() -> QPrinter & { return *m_printer; }, *m_threadpool});
    m_urkunden = new UrkundenController(this, shared,
                                        {*m_form, [this]() -> QPrinter & { return *m_printer; }, *m_threadpool});

    // Pages of whole tables and long lists let their models and documents go when they are left.
    m_page = static_cast<Page>(m_form->stackedWidget->currentIndex());
    connect(m_form->stackedWidget, &QStackedWidget::currentChanged, this, guarded("page_left", [this](int page) {
                // The exchange stores the new page and yields the one being left. Going from
                // Datenbank to Ergebnisse therefore calls database_page_left() and nothing of the
                // results page; that one is cleared when it is left in turn.
                switch (std::exchange(m_page, static_cast<Page>(page))) {
                case Page::Datenbank:
                    m_admin->tables().database_page_left();
                    break;
                case Page::Punktelisten:
                    m_wkv->points_lists().punktelisten_verlassen();
                    break;
                case Page::Teilnehmer:
                    m_wkv->participants().teilnehmer_verlassen();
                    break;
                case Page::Ergebnisse:
                    m_ergebnisse->page().ergebnisse_verlassen();
                    break;
                default:
                    break;
                }
            }));

    ActionTable table(*this, m_boxes);
    // A failure while wiring is logged and shown but does not end construction, so the window
    // still comes up, possibly with commands that do nothing.
    try {
        UiActions::assign_actions(*this, table);
    } catch (...) {
        const QString text = exception_text(std::current_exception());
        qCritical().noquote() << "wiring the user interface failed:" << text;
        m_boxes.show_error_message(tr("Fehler beim Initialisieren der Benutzeroberfläche:") + QLatin1Char('\n') + text);
    }
    m_action_rows = table.rows();

    apply_debug_mode(*m_form, *menuBar(), m_config);
    // The controllers above are constructed while m_db is still unopened, so their constructors
    // cannot count on this connection. When opening fails, the exception leaves the constructor
    // and the body of ~MainWindow does not run.
    m_db = open_database(database_file(m_config, m_data_path), m_boxes);
    m_quistor->heat_selection().quistor_restore_heat();
    // The callback captures the window, so the destructor has to take it back. Without a
    // KovraApplication instance no box is registered.
    if (KovraApplication *app = KovraApplication::instance())
        app->set_error_box([this](const QString &text) { m_boxes.show_error_message(text); });

    qInfo("finished MainWindow initialisation");
}

// The body runs before the members are destroyed, so the configuration, the clients and the
// controllers still exist while the last device call finishes.
MainWindow::~MainWindow()
{
    // No device call outlives the window: the one under way reads the configuration the window
    // was given and ends at its client's time-out at the latest; the calls still queued never start.
    m_threadpool_quistor->clear();
    // Has no time limit of its own. The queue must be cleared first, otherwise this would also
    // wait for each call still queued.
    m_threadpool_quistor->waitForDone();
    if (KovraApplication *app = KovraApplication::instance())
        app->set_error_box({});
}

// Hides QWidget::show(), which is not virtual: a call through a QWidget pointer, or
// showMaximized(), skips the steps here. The base version is therefore called by its qualified
// name, which also avoids recursion.
void MainWindow::show()
{
    m_form->labelStartseiteVersion->setText(QString::fromUtf8(BuildSettings::APP_NAME) + QStringLiteral(" Version ")
                                            + QString::fromUtf8(BuildSettings::VERSION));
    show_page(Page::Startseite);
    QMainWindow::show();
    // Set directly once, so that the label is right even if no resize follows the first display.
    m_quistor->statusbar_handler().statusbar_update_size_label(size());
    // The request captures its own shared pointer to the client, so one still running on a worker
    // keeps the client alive after the window has let go of it.
    m_version_check = new VersionCheck(this, m_threadpool,
                                       {[web = m_webservices] { return web->get_latest_versions(); },
                                        [this] { return m_about_to_close; }, m_seams.start_timer},
                                       m_form->firmwareVersionLineEdit, statusBar(),
                                       QString::fromUtf8(BuildSettings::VERSION));
    m_version_check->schedule();
    const int width = m_seams.screen_width(this);
    if (width <= maximise_up_to_width)
        showMaximized();
    if (width < minimum_screen_width)
        m_boxes.show_error_message(tr("Der Bildschirm ist kleiner als 1280x720.") + QLatin1Char('\n')
                                   + tr("Die Bedienung des Programms ist möglicherweise eingeschränkt.")
                                   + QLatin1Char('\n')
                                   + tr("Die Verwendung eines Computers mit größerer Bildschirmauflösung wird empfohlen."));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // Reaches the size label in the status bar through the connection made in the constructor.
    emit resized(event->size());
    event->accept();
}

// The event is accepted in either case: the window also closes when the wait in begin_closing()
// ran out, which is why its result is not used here.
void MainWindow::closeEvent(QCloseEvent *event)
{
    begin_closing();
    // Rebuild and restore close the connection before they end the program.
    if (m_db.isOpen()) {
        qInfo("optimizing database before shutdown");
        // Comes after begin_closing(), so that the timers are stopped and the workers have had
        // their time to let go of the file.
        KovraDatabase::optimize();
    }
    event->accept();
}

// m_about_to_close is set before the wait starts, so a second call arriving during the wait
// returns false at once, and one after it gets the stored result. Neither repeats a step.
bool MainWindow::begin_closing()
{
    if (m_about_to_close)
        return m_let_go;
    // The frames still waiting are stored as usual first; only then do slots stop working.
    m_quistor->intake().quistor_websocket_shutdown();
    m_about_to_close = true;
    qInfo("stopping all timers");
    for (QTimer *timer : std::as_const(m_timers))
        timer->stop();
    // Empties only the table of names; the timers themselves are children of the window and go
    // with it.
    m_timers.clear();
    // Drops jobs that have not started. Those already running go on and are what the wait below
    // looks at.
    m_threadpool->clear();
    m_threadpool_swlt->clear();
    // Device calls still queued would start while the program ends, behind a stalled device.
    m_threadpool_quistor->clear();
    qInfo("closing webservices session");
    m_webservices->shutdown();
    // The workers without the database are given a second, as before; whatever holds the file is
    // waited for longer, with a box.
    qInfo("waiting for the threads that hold the database");
    // The callback names the first thing still being waited for: the device's writer, then workers
    // with an open connection, then the checkpointer, then workers without the database. An empty
    // text means that nothing is left to wait for.
    m_let_go = ClosingWait::wait(
        this,
        [this](qint64 waited_ms) {
            if (!m_quistor->intake().writer_drained())
                return ::tr("Die Zeiten der Anlage werden noch gespeichert ...");
            if (const int open = KovraThreadConnection::open_connections(); open > 0)
                return open == 1 ? ::tr("Ein Vorgang im Hintergrund benutzt noch die Datenbank ...")
                                 : ::tr("%1 Vorgänge im Hintergrund benutzen noch die Datenbank ...").arg(open);
            if (!WalCheckpointer::idle())
                return ::tr("Das Protokoll der Datenbank wird noch in die Datenbank-Datei übertragen ...");
            // A worker without the database, such as a slow download, holds up closing for a
            // second at most: at 400 ms it still counts, from 1000 ms on it no longer does,
            // although the whole wait may last 15 seconds.
            if (waited_ms < 1000 && m_threadpool->activeThreadCount() > 0)
                return ::tr("Vorgänge im Hintergrund werden beendet ...");
            return QString();
        },
        let_go_bound_ms);
    // Only logged. m_let_go is about the database file, so it can be true while a worker without a
    // connection is still running.
    if (m_threadpool->activeThreadCount() == 0)
        qInfo("all threads finished");
    else
        qInfo("there are still running threads");
    return m_let_go;
}

// The values of Page must equal the page indices of the form's stacked widget. A real change also
// runs the page_left handler; asking for the page already shown does not.
void MainWindow::show_page(Page page)
{
    m_form->stackedWidget->setCurrentIndex(static_cast<int>(page));
}

void MainWindow::startseite_show()
{
    show_page(Page::Startseite);
}

// Compares whole strings, case included: "/auswertung/urkunden" opens the certificates page,
// "/Urkunden" the folder of that name in the user data path. An unknown link is logged and leaves
// the page as it is.
void MainWindow::internal_link_activated(const QString &link)
{
    Ui_MainWindow &f = *m_form;
    const auto switch_page = [this](Page page, QTabWidget *tabs, int tab) {
        show_page(page);
        tabs->setCurrentIndex(tab);
    };
    if (link == QLatin1String("/wkv/veranstaltungen")) {
        m_wkv->events().wkv_veranstaltungen_show();
    } else if (link == QLatin1String("/wkv/teilnehmer")) {
        // This link and "/wkv/ak" lead to the same page and the same loading call; only the tab
        // differs, 0 here and 2 there.
        switch_page(Page::Teilnehmer, f.tabWidgetWkvTeilnehmer, 0);
        m_wkv->participants().wkv_wettkaempfer_show();
    } else if (link == QLatin1String("/wkv/ak")) {
        switch_page(Page::Teilnehmer, f.tabWidgetWkvTeilnehmer, 2);
        m_wkv->participants().wkv_wettkaempfer_show();
    } else if (link == QLatin1String("/wkv/startliste")) {
        m_wkv->participants().wkv_startliste_show();
    } else if (link == QLatin1String("/wkv/punktelisten")) {
        m_wkv->points_lists().wkv_dsv_punktelisten_show();
    } else if (link == QLatin1String("/quistor/system"))
        m_quistor->quistor_system_show();
    else if (link == QLatin1String("/auswertung/ergebnislisten"))
        m_ergebnisse->page().ergebnisse_show();
    else if (link == QLatin1String("/auswertung/urkunden"))
        m_urkunden->urkunden_handler().urkunden_show();
    else if (link == QLatin1String("/Urkunden"))
        m_seams.open_url(QUrl::fromLocalFile(m_user_data_path + QStringLiteral("/Urkunden")));
    else
        qCritical().noquote() << "unknown internal link activated:" << link;
}
