#include "mainwindow/startup_options.h"

#include "core/app_context.h"
#include "core/buildsettings.h"
#include "core/config.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/fonts.h"
#include "core/helper.h"
#include "core/logs.h"
#include "core/ping_probe.h"
#include "core/settings.h"
#include "database/initdb.h"
#include "database/initdb_probe.h"
#include "mainwindow/crash_reporter.h"
#include "ui/shell/guarded.h"
#include "ui/shell/kovra_application.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/theme_switcher.h"
#include "ui/palettes.h"
#include "ui/shell/message_boxes.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QSqlDatabase>
#include <QStyleFactory>
#include <QSysInfo>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

// The configured theme id; anything that is not one of the ids counts as 0 (follow the system).
int configured_theme(const KovraConfig &config)
{
    const QString text = settings::text(config, settings::kovra::theme);
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    if (!ok) {
        qWarning().noquote() << "theme \"" + text + "\" is not a whole number, the system's theme is used";
        return KovraTheme::SYSTEM_DEFAULT;
    }
    return KovraThemes::contains(id) ? id : KovraTheme::SYSTEM_DEFAULT;
}

// Start-up's context: the inherited exception handlers, plus the crash report in the shipped build.
class AppContext : public VelmorAppContext
{
public:
    AppContext(int &argc, char **argv, CrashReporter &reporter)
        : VelmorAppContext(std::make_unique<KovraApplication>(argc, argv)), m_reporter(reporter)
    {
    }

protected:
    QList<ExceptionHandler> make_exception_handlers() const override
    {
        QList<ExceptionHandler> handlers = VelmorAppContext::make_exception_handlers();
        if (is_frozen())
            handlers << crash_report_handler(m_reporter);
        return handlers;
    }

private:
    CrashReporter &m_reporter;
};

// Start-up ends here with the given status; the error was logged by whoever threw.
struct StartupExit
{
    int status;
};

// Installs a translator that loaded; it lives as long as the process.
void install_translation(QTranslator *translator, bool loaded)
{
    if (loaded)
        QCoreApplication::installTranslator(translator);
}

[[noreturn]] void refuse_to_open(const QString &absolute, const QString &text, const MessageBoxes &boxes)
{
    qCritical().noquote() << text;
    boxes.show_error_message(tr("Fehler beim Öffnen der Datenbank in {0}: \n{1}")
                                 .replace(QLatin1String("{0}"), absolute)
                                 .replace(QLatin1String("{1}"), text));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    throw StartupExit{1};
}

void create_schema(InitKovraDatabase &initdb, const MessageBoxes &boxes)
{
    try {
        initdb.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        qInfo("Die Datenbank wird initialisiert");
        initdb.create_tables();
    } catch (const KovraError &error) {
        const QString text = tr("Fehler beim Initialisieren der Datenbank: ") + error.message;
        qCritical().noquote() << text;
        boxes.show_error_message(text);
        throw StartupExit{1};
    }
    boxes.msg_box(QMessageBox::Information, tr("Information"), tr("Die Datenbank wurde initialisiert."), QMessageBox::Ok);
}

// Yes creates the schema, No leaves the file as it is (a backup may be restored from the window),
// Cancel ends the program.
bool create_in_empty_file(const MessageBoxes &boxes)
{
    qInfo("Die Datenbank ist leer");
    const int answer = boxes.msg_box(
        QMessageBox::Warning, tr("Datenbank leer"),
        tr("Das Programm wurde ohne oder mit einer leeren Datenbank gestartet.\n\nFalls Sie das Programm gerade "
           "zum ersten mal gestartet haben, wählen Sie \"Ja/Yes\" um die Datenbank zu initialisieren.\n\nFalls "
           "Sie die Datenbank aus einem Backup wiederherstellen wollen, wählen Sie \"Nein/No\" und ignorieren "
           "Sie die evtl. folgenden Fehlermeldungen.\n\nWählen Sie \"Abbrechen/Cancel\", um das Programm zu "
           "beenden.\n\nWollen Sie die Datenbank initialisieren?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return true;
    if (answer == QMessageBox::No)
        return false;
    qCritical("User interrupt");
    throw StartupExit{0};
}

// Looks into an existing file before anything writes to it: another program's database is
// refused untouched, one of a newer program version only used when the user says so. True when
// the file holds no table at all.
bool is_empty_race_database(const QString &db_path, const QString &absolute, const QStringList &own_tables,
                            const MessageBoxes &boxes)
{
    DatabaseFileContents contents;
    try {
        contents = read_database_file_contents(db_path);
    } catch (const KovraError &error) {
        refuse_to_open(absolute, error.message, boxes);
    }
    if (contents.is_foreign(own_tables)) {
        qCritical().noquote() << "Datenbank-Datei " + absolute + " gehört zu einem anderen Programm";
        boxes.show_error_message(
            tr("Die Datei \"{path}\" ist keine Renndatenbank dieses Programms: Sie enthält die Tabellen eines anderen "
               "Programms und bleibt unverändert.\nBitte die Datei an einen anderen Ort verschieben; beim nächsten "
               "Start wird dann eine neue Datenbank angelegt.\nDas Programm wird beendet.")
                .replace(QLatin1String("{path}"), absolute));
        throw StartupExit{1};
    }
    if (contents.schema_version && *contents.schema_version > InitKovraDatabase::CURRENT_SCHEMA_VERSION) {
        qWarning().noquote() << "Datenbank-Datei " + absolute + " hat die neuere Schema-Version "
                                    + *contents.schema_version;
        const int answer = boxes.msg_box(
            QMessageBox::Warning, tr("Neuere Datenbank"),
            tr("Die Datenbank \"{path}\" hat die Schema-Version {stored}; dieses Programm kennt die Versionen bis "
               "{current}.\nSie wurde mit einer neueren Programmversion bearbeitet. Arbeitet dieses Programm mit ihr, "
               "können Daten falsch angezeigt werden oder verloren gehen.\n\nMit \"Weiter\" arbeitet das Programm "
               "trotzdem mit dieser Datenbank, mit \"Abbrechen\" wird es beendet.")
                .replace(QLatin1String("{path}"), absolute)
                .replace(QLatin1String("{stored}"), *contents.schema_version)
                .replace(QLatin1String("{current}"), InitKovraDatabase::CURRENT_SCHEMA_VERSION),
            QMessageBox::Cancel, QMessageBox::Cancel, Qt::AutoText, tr("Weiter"));
        if (answer != 2)
            throw StartupExit{0};
    }
    return contents.is_empty();
}

// Steps 10 to 20: the database file exists, is usable, has the current schema version and
// has been compared with the expected schema.
void prepare_database(const KovraConfig &config, const QString &data_path, const MessageBoxes &boxes)
{
    const QString db_path = database_file(config, data_path);
    const QString absolute = QFileInfo(db_path).absoluteFilePath();
    qInfo().noquote() << "looking for database in " + absolute;
    InitKovraDatabase initdb(db_path);

    bool create = false;
    if (!QFileInfo(db_path).isFile()) {
        qWarning().noquote() << "Datenbank-Datei " + db_path + " ist nicht vorhanden";
        const int answer = boxes.msg_box(
            QMessageBox::Question, tr("Keine Datenbank vorhanden"),
            tr("Es ist (noch) keine Datenbank vorhanden.\nSoll die Datenbank initialisiert werden?\n\nWenn Du "
               "\"Abbrechen\" bzw. \"Cancel\" wählst, wird das Programm beendet."),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer != QMessageBox::Yes)
            throw StartupExit{0};
        create = true;
    } else if (!QFileInfo(db_path).isReadable() || !QFileInfo(db_path).isWritable()) {
        qCritical().noquote() << "Lese-/Schreibzugriff auf Datenbank-Datei \"" + absolute + "\" nicht möglich!";
        boxes.show_error_message(tr("Die Datenbank-Datei \"{path}\" ist vorhanden, aber nicht schreib- und lesbar.\n"
                                    "Bitte die Dateirechte überprüfen!\nDas Programm wird beendet.")
                                     .replace(QLatin1String("{path}"), absolute));
        throw StartupExit{1};
    } else if (is_empty_race_database(db_path, absolute, initdb.tables, boxes)) {
        create = create_in_empty_file(boxes);
        if (!create) {
            // No version is stamped into it, so the next start asks again.
            qInfo("die leere Datenbank bleibt unverändert");
            return;
        }
    }

    try {
        initdb.connect();
    } catch (const KovraError &error) {
        refuse_to_open(absolute, error.message, boxes);
    }
    if (create)
        create_schema(initdb, boxes);

    try {
        initdb.assert_schema();
    } catch (const KovraDbSchemaException &error) {
        qWarning().noquote() << error.message;
    }

    try {
        initdb.migrate(VelmorAppContext::get_resource(QStringLiteral("sql")));
    } catch (const KovraError &error) {
        qCritical().noquote() << error.message;
        boxes.show_error_message(error.message);
    }

    try {
        initdb.assert_schema();
    } catch (const KovraDbSchemaException &) {
        boxes.show_error_message(
            tr("Das Datenbank-Schema stimmt nicht mit dem erwarteten Schema überein. Nach dem Programmstart sollten Sie "
               "entweder die Datenbank neu initialisieren oder die Upgrade-Skripte einspielen, die Sie vom Herausgeber "
               "des Programms erhalten haben."));
    }
    initdb.disconnect();
}

// The lock beside the database file itself, its links resolved: data folders whose database is
// one file share it.
QString lock_file_of(const QString &db_path)
{
    const QFileInfo file(db_path);
    QString resolved = file.canonicalFilePath();
    if (resolved.isEmpty()) {
        const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
        resolved = (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
    }
    return QFileInfo(resolved).absolutePath() + QStringLiteral("/kovra.lock");
}

// One program per database: a second one would store every impulse of the device as well, into
// whichever heat it times. The lock of a program that ended on this computer without removing it
// is taken over; the lock of a running one never goes stale, however long it runs. A lock of
// another computer (a data folder copied from the laptop that failed) is taken over only when the
// user says so.
void lock_database(QLockFile &lock, const QString &lock_path, const QString &db_path, const MessageBoxes &boxes)
{
    lock.setStaleLockTime(0);
    const QString absolute = QFileInfo(db_path).absoluteFilePath();
    bool asked = false;
    while (!lock.tryLock()) {
        qint64 pid = 0;
        QString host;
        QString program;
        if (lock.error() != QLockFile::LockFailedError || !lock.getLockInfo(&pid, &host, &program)) {
            const QString text = tr("Die Datenbank \"%1\" kann nicht gesperrt werden (%2).").arg(absolute, lock_path);
            qCritical().noquote() << text + QStringLiteral(" (QLockFile-Fehler %1)").arg(int(lock.error()));
            boxes.show_error_message(text);
            throw StartupExit{1};
        }
        qCritical().noquote() << QStringLiteral("Die Datenbank %1 wird von Prozess %2 (%3 auf %4) benutzt, Sperre %5")
                                     .arg(absolute, QString::number(pid), program, host, lock_path);
        if (host.isEmpty() || host == QSysInfo::machineHostName() || asked) {
            boxes.show_error_message(tr("Velmor läuft bereits mit der Datenbank \"%1\" (Prozess %2).").arg(absolute).arg(pid));
            throw StartupExit{1};
        }
        asked = true;
        const QString since = QLocale().toString(QFileInfo(lock_path).lastModified(), QStringLiteral("dd.MM.yyyy HH:mm"));
        const int answer = boxes.msg_box(
            QMessageBox::Warning, tr("Datenbank von einem anderen Computer gesperrt"),
            tr("Die Datenbank \"{path}\" ist seit {since} von Velmor auf dem Computer \"{host}\" gesperrt.\n\n"
               "Läuft Velmor dort nicht mehr (etwa weil der Datenordner von jenem Computer kopiert wurde), kann dieses "
               "Programm die Sperre übernehmen. Arbeitet Velmor dort noch mit derselben Datei, darf die Sperre nicht "
               "übernommen werden.\n\nSperre übernehmen?")
                .replace(QLatin1String("{path}"), absolute)
                .replace(QLatin1String("{since}"), since)
                .replace(QLatin1String("{host}"), host),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            throw StartupExit{1};
        qWarning().noquote() << QStringLiteral("Sperre von %1 auf Wunsch übernommen").arg(host);
        lock.removeStaleLockFile();
    }
}

// The box of a start-up that ends on an error.
void show_startup_failure(const MessageBoxes &boxes, const QString &text)
{
    boxes.show_error_message(text + QStringLiteral("\n\n") + tr("Das Programm wird beendet."));
}

} // namespace

QString database_file(const KovraConfig &config, const QString &data_path)
{
    return data_path + QLatin1Char('/') + settings::get(config, settings::kovra::db_name);
}

void run_program(int &argc, char **argv, const StartupOptions &options)
{
    CrashReporter reporter(QString::fromUtf8(BuildSettings::CRASH_REPORT_ENDPOINT),
                           CrashReporter::release_text(QString::fromUtf8(BuildSettings::VERSION)),
                           QString::fromUtf8(BuildSettings::ENVIRONMENT));

    QLocale::setDefault(QLocale(QLocale::German));
    auto *qt_base = new QTranslator();
    const bool qt_base_loaded = qt_base->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    AppContext appctxt(argc, argv, reporter);
    qt_base->setParent(appctxt.app());
    install_translation(qt_base, qt_base_loaded && !qt_base->isEmpty());

    int status = 1;
    KovraConfig config;
    // Every error that ends start-up is shown, once the application can show a box.
    WindowSeams seams = options.make_seams();
    const std::shared_ptr<UserPrompts> prompts = seams.prompts;
    const MessageBoxes boxes(*prompts);
    try {
        DataFolders::create();
        const QString data_path = DataFolders::data_path();
        const QString user_data_path = DataFolders::user_data_path();
        config.read_defaults(VelmorAppContext::get_resource(QStringLiteral("kovra.ini")));
        // A broken local configuration leaves the defaults in place; it ends start-up once the
        // log is open, so it leaves its trace there.
        std::exception_ptr local_failure;
        try {
            config.read_local(data_path + QStringLiteral("/kovra.ini.local"));
        } catch (...) {
            local_failure = std::current_exception();
        }
        // Theme 0 follows the system's own palette, which is only visible before ours replaces it.
        CurrentTheme::set_system_dark(palette_is_dark(QApplication::palette()));
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
        QApplication::setPalette(CurrentTheme::theme().get_palette());
        const QString lang = settings::get(config, settings::kovra::lang);
        for (const QString &file : {QStringLiteral("translations/") + lang + QStringLiteral(".qm"),
                                    QStringLiteral("translations/") + lang + QStringLiteral("_qt_ui.qm")}) {
            auto *translator = new QTranslator(appctxt.app());
            install_translation(translator, translator->load(VelmorAppContext::get_resource(file)));
        }
        // The lock comes before the logs: a second start on the same database must not write into,
        // or rotate, the running program's log. Released when start-up or the teardown ends,
        // before the process exits.
        const QString db_path = database_file(config, data_path);
        const QString lock_path = lock_file_of(db_path);
        QLockFile database_lock(lock_path);
        try {
            lock_database(database_lock, lock_path, db_path, boxes);
        } catch (const StartupExit &exit) {
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(exit.status);
        }
        KovraLogs::setup(data_path);
        qInfo().noquote() << "starting program " + QCoreApplication::applicationFilePath();
        qInfo().noquote() << "in working directory " + QDir::currentPath();
        qInfo().noquote() << "database locked by " + lock_path;
        if (local_failure)
            std::rethrow_exception(local_failure);
        config.replace_former_livetiming_host();
        if (settings::get(config, settings::kovra::debug)) {
            KovraLogs::set_debug(true);
            qInfo("program is running in DEBUG mode");
        }
        KovraFonts::register_fonts();

        std::unique_ptr<MainWindow> window;
        try {
            prepare_database(config, data_path, boxes);

            try {
                window = std::make_unique<MainWindow>(config, appctxt, data_path, user_data_path, std::move(seams));
            } catch (const KovraApplicationError &error) {
                // The window has shown why it cannot open the database.
                qCritical().noquote() << error.message;
                throw StartupExit{1};
            }
            appctxt.set_main_window(window.get());
            window->show();
            window->themes().toggle_palette(configured_theme(config));
            QObject::connect(appctxt.app(), &QCoreApplication::aboutToQuit, window.get(), guarded("cleanup", [&window] {
                window->db().close();
                qInfo("finished cleaning up");
            }));
            qInfo("bootstrapping finished, showing application window");
            if (options.on_window_shown)
                options.on_window_shown(*window);
            const std::unique_ptr<PingProbe> probe = PingProbe::from_environment();
            status = QApplication::exec();
        } catch (const StartupExit &exit) {
            status = exit.status;
        } catch (...) {
            const QString text = exception_text(std::current_exception());
            qCritical().noquote() << "start-up failed: " + text;
            show_startup_failure(boxes, text);
            status = 1;
        }

        qInfo("event loop finished, cleaning up Qt objects");
        if (window) {
            const QString connection_name = window->db().connectionName();
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            QSqlDatabase::removeDatabase(connection_name);
        }
        qInfo("exiting");
        reporter.flush(2000);
        KovraLogs::shutdown();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        VelmorAppContext::handle_exception(error);
        show_startup_failure(boxes, exception_text(error));
        reporter.flush(2000);
        status = 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
