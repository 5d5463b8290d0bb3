#include "mainwindow/mainwindow.h"

#include "core/app_context.h"
#include "core/buildsettings.h"
#include "core/config.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "mainwindow/guarded.h"
#include "ui/form/mainwindow_form.h"
#include "ui/icons.h"
#include "ui/ui_actions.h"
#include "ui/version_check.h"
#include "webservices/kovra.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QPrinter>
#include <QResizeEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int maximise_up_to_width = 1920;
constexpr int minimum_screen_width = 1280;
} // namespace

MainWindow::MainWindow(KovraConfig &config_, VelmorAppContext &appctxt_, const QString &data_path_,
                       const QString &user_data_path_, WindowSeams seams_)
    : QMainWindow(nullptr),
      config(config_),
      appctxt(appctxt_),
      data_path(data_path_),
      user_data_path(user_data_path_),
      form(std::make_unique<Ui_MainWindow>()),
      seams(std::move(seams_))
{
    qInitResources();
    form->setupUi(this);
    setWindowIcon(QIcon(appctxt.get_resource(QStringLiteral("quistor_64.png"))));
    form->stackedWidget->setCurrentIndex(0);
    if (seams.screen_width(nullptr) <= maximise_up_to_width)
        showMaximized();

    soundfiles = {
        {QStringLiteral("start"), appctxt.get_resource(QStringLiteral("sounds/start.wav"))},
        {QStringLiteral("stop"), appctxt.get_resource(QStringLiteral("sounds/stop.wav"))},
        {QStringLiteral("intermediate"), appctxt.get_resource(QStringLiteral("sounds/intermediate.wav"))},
    };
    for (const QString &path : std::as_const(soundfiles))
        seams.sound->preload(path);

    threadpool = QThreadPool::globalInstance();
    threadpool_quistor = new QThreadPool(QCoreApplication::instance());
    threadpool_quistor->setMaxThreadCount(1);
    qInfo("Multithreading with maximum %d threads", threadpool->maxThreadCount());
    qInfo("Multithreading with maximum %d threads", threadpool_quistor->maxThreadCount());

    try {
        UiActions::assign_actions(*this);
    } catch (...) {
        const QString text = exception_text(std::current_exception());
        qCritical().noquote() << "wiring the user interface failed:" << text;
        show_error_message(tr("Fehler beim Initialisieren der Benutzeroberfläche:") + QLatin1Char('\n') + text);
    }

    apply_debug_mode();
    open_database();
    webservices = std::make_unique<KovraWebservices>(config);

    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer->setOutputFormat(QPrinter::NativeFormat);

    qInfo("finished MainWindow initialisation");
}

MainWindow::~MainWindow() = default;

void MainWindow::apply_debug_mode()
{
    form->pushButtonQuistorSync->setEnabled(false);
    form->pushButtonQuistorStations->setEnabled(false);
    if (config.get(QStringLiteral("Kovra"), QStringLiteral("debug")) != QLatin1String("1")) {
        menuBar()->removeAction(form->menuDatenbank->menuAction());
        form->pushButtonQuistorWlanPassword->hide();
        form->plainTextEditQuistorSystem->hide();
        form->plainTextEditSwltResponse->hide();
        form->verticalLayoutTabSwlt->setAlignment(Qt::AlignTop);
        form->verticalLayoutTabSystem->setAlignment(Qt::AlignTop);
    }
    // The registration-system imports are wired but not offered on screen.
    form->buttonImportVeranstaltungen->hide();
    form->pushButtonImportTeilnehmerRkm->hide();
}

void MainWindow::open_database()
{
    const QString path =
        QFileInfo(data_path + QLatin1Char('/') + config.get(QStringLiteral("Kovra"), QStringLiteral("db_name")))
            .absoluteFilePath();
    try {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=500"));
        db.setDatabaseName(path);
        qInfo().noquote() << "opening database in" << path;
        if (!db.open()) {
            const QString driver_text = db.lastError().text();
            qCritical().noquote() << driver_text;
            show_error_message(tr("Fehler beim Öffnen der Datenbank in {0}: \n{1}")
                                   .replace(QLatin1String("{0}"), path)
                                   .replace(QLatin1String("{1}"), driver_text));
            throw KovraApplicationError(tr("Das Programm kann nicht ohne Datenbank gestartet werden"));
        }
    } catch (const KovraError &error) {
        throw KovraApplicationError(tr("Das Programm kann nicht ohne Datenbank gestartet werden. Fehler:\n{0}")
                                        .replace(QLatin1String("{0}"), error.message));
    }
    for (const QString &statement : {QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("PRAGMA journal_mode=WAL"),
                                     QStringLiteral("PRAGMA optimize=0x10002")}) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            qWarning().noquote() << query.lastError().text() << "in" << statement;
    }
}

void MainWindow::show()
{
    form->labelStartseiteVersion->setText(QString::fromUtf8(BuildSettings::APP_NAME) + QStringLiteral(" Version ")
                                          + QString::fromUtf8(BuildSettings::VERSION));
    form->stackedWidget->setCurrentIndex(7);
    QMainWindow::show();
    version_check = new VersionCheck(this, threadpool,
                                     {[this] { return webservices->get_latest_versions(); },
                                      [this] { return about_to_close; }, seams.start_timer},
                                     form->firmwareVersionLineEdit, statusBar(), QString::fromUtf8(BuildSettings::VERSION));
    version_check->schedule();
    const int width = seams.screen_width(this);
    if (width <= maximise_up_to_width)
        showMaximized();
    if (width < minimum_screen_width)
        show_error_message(tr("Der Bildschirm ist kleiner als 1280x720.") + QLatin1Char('\n')
                           + tr("Die Bedienung des Programms ist möglicherweise eingeschränkt.") + QLatin1Char('\n')
                           + tr("Die Verwendung eines Computers mit größerer Bildschirmauflösung wird empfohlen."));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    emit resized(event->size());
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    about_to_close = true;
    qInfo("stopping all timers");
    for (QTimer *timer : std::as_const(timers))
        timer->stop();
    timers.clear();
    threadpool->clear();
    qInfo("waiting up to 1 second for all threads to finish");
    if (threadpool->waitForDone(1000))
        qInfo("all threads finished");
    else
        qInfo("there are still running threads");
    qInfo("closing webservices session");
    webservices->shutdown();
    // Rebuild and restore close the connection before they end the program.
    if (db.isOpen()) {
        qInfo("optimizing database before shutdown");
        KovraDatabase::optimize();
    }
    event->accept();
}

void MainWindow::startseite_show()
{
    form->stackedWidget->setCurrentIndex(7);
}

void MainWindow::switch_page(int page, QTabWidget *tabs, int tab)
{
    form->stackedWidget->setCurrentIndex(page);
    if (tabs)
        tabs->setCurrentIndex(tab);
}

void MainWindow::internal_link_activated(const QString &link)
{
    if (link == QLatin1String("/wkv/veranstaltungen"))
        switch_page(1);
    else if (link == QLatin1String("/wkv/teilnehmer"))
        switch_page(2, form->tabWidgetWkvTeilnehmer, 0);
    else if (link == QLatin1String("/wkv/ak"))
        switch_page(2, form->tabWidgetWkvTeilnehmer, 2);
    else if (link == QLatin1String("/wkv/startliste"))
        switch_page(2, form->tabWidgetWkvTeilnehmer, 3);
    else if (link == QLatin1String("/wkv/punktelisten"))
        switch_page(9);
    else if (link == QLatin1String("/quistor/system"))
        switch_page(0, form->tabWidgetQuistor, form->tabWidgetQuistor->indexOf(form->tabQuistorSystem));
    else if (link == QLatin1String("/auswertung/ergebnislisten"))
        switch_page(3);
    else if (link == QLatin1String("/auswertung/urkunden"))
        switch_page(4);
    else if (link == QLatin1String("/Urkunden"))
        seams.open_url(QUrl::fromLocalFile(user_data_path + QStringLiteral("/Urkunden")));
    else
        qCritical().noquote() << "unknown internal link activated:" << link;
}
