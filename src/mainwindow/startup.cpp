/*
 * Takes the program from its first object to the end of the process. run_program sets up locale,
 * application context, configuration, log and fonts, then palette and translations, has
 * prepare_database check, create and migrate the database, and only then builds the window and
 * enters the event loop. StartupExit carries an exit status out of the database step, past the
 * window; other exceptions give status 1. The function does not return to its caller: it ends the
 * process itself, so what must be released in order is released by hand before that.
 */
#include "mainwindow/startup.h"

#include "core/app_context.h"
#include "core/buildsettings.h"
#include "core/config.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "core/logs.h"
#include "database/initdb.h"
#include "mainwindow/crashreporter.h"
#include "ui/shell/guarded.h"
#include "mainwindow/mainwindow.h"
#include "ui/palettes.h"
#include "ui/shell/message_boxes.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QStyleFactory>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

namespace {

// The configured theme id; anything that is not one of the ids counts as 0 (follow the system).
int configured_theme(const KovraConfig &config)
{
    // A missing option gives a null string, which fails the number check below and so ends in the
    // same warning and default as a text like "dark".
    const QString text = config.has_option(QStringLiteral("Kovra"), QStringLiteral("theme"))
                             ? config.get(QStringLiteral("Kovra"), QStringLiteral("theme"))
                             : QString();
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    if (!ok) {
        qWarning().noquote() << "theme \"" + text + "\" is not a whole number, the system's theme is used";
        return KovraTheme::SYSTEM_DEFAULT;
    }
    // A whole number that is not a known id falls back without a warning, unlike text that is no
    // number.
    return KovraThemes::contains(id) ? id : KovraTheme::SYSTEM_DEFAULT;
}

// Start-up's context: the inherited exception handlers, plus the crash report in the shipped build.
class AppContext : public VelmorAppContext
{
public:
    AppContext(int &argc, char **argv, CrashReporter &reporter) : VelmorAppContext(argc, argv), m_reporter(reporter) {}

protected:
    QList<ExceptionHandler> make_exception_handlers() const override
    {
        // The report handler is appended behind the inherited ones, so their order among
        // themselves stays as the base class gives it.
        QList<ExceptionHandler> handlers = VelmorAppContext::make_exception_handlers();
        if (is_frozen())
            handlers << crash_report_handler(m_reporter);
        return handlers;
    }

private:
    // Only a reference: the reporter has to outlive the context, which is why run_program creates
    // it first.
    CrashReporter &m_reporter;
};

// Start-up ends here with the given status; the error was logged by whoever threw.
struct StartupExit
{
    // 0 where the user chose to leave, 1 where the database could not be used or created; it
    // becomes the exit status of the process.
    int status;
};

// The font files come from distribution packages whose family names may differ from the names
// the program uses; a substitution keeps the program's names working.
void register_fonts()
{
    const std::pair<const char *, const char *> fonts[] = {{"fonts/EnglishTowne.ttf", "English Towne"},
                                                           {"fonts/Playball.ttf", "Playball"}};
    for (const auto &[file, family] : fonts) {
        const QString path = VelmorAppContext::get_resource(QString::fromLatin1(file));
        // Qt's font database needs the application object, so this runs only after the context has
        // been built.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id == -1) {
            qCritical().noquote() << "Laden der Schriftart fehlgeschlagen: " + path;
            // A font that cannot be loaded is no reason to stop; the next one is still tried.
            continue;
        }
        qInfo().noquote() << "Schriftart geladen: " + path;
        const QStringList installed = QFontDatabase::applicationFontFamilies(id);
        // If Playball.ttf registered as "Playball Std", say, a request for "Playball" would be
        // served by that family. Where the names agree, nothing is substituted.
        if (!installed.isEmpty() && !installed.contains(QLatin1String(family)))
            QFont::insertSubstitution(QLatin1String(family), installed.first());
    }
}

// Installs a translator that loaded; it lives as long as the process.
void install_translation(QTranslator *translator, bool loaded)
{
    if (loaded)
        QCoreApplication::installTranslator(translator);
}

// Used for a new file and for an empty one. A KovraError is left to the caller, which turns it
// into a StartupExit with status 1.
void create_tables(InitKovraDatabase &initdb)
{
    qInfo("Die Datenbank wird initialisiert");
    initdb.create_tables();
}

// Steps 10 to 20: the database file exists, is usable, has the current schema version and
// has been compared with the expected schema.
void prepare_database(const KovraConfig &config, const QString &data_path, const MessageBoxes &boxes)
{
    const QString db_path = MainWindow::database_file(config, data_path);
    const QString absolute = QFileInfo(db_path).absoluteFilePath();
    qInfo().noquote() << "looking for database in " + absolute;

    bool create = false;
    // Asked before connect(), because SQLite normally creates a missing file on opening it;
    // afterwards a new database could not be told from one that was there.
    if (!QFileInfo(db_path).isFile()) {
        qWarning().noquote() << "Datenbank-Datei " + db_path + " ist nicht vorhanden";
        const auto answer = boxes.msg_box(
            QMessageBox::Question, tr("Keine Datenbank vorhanden"),
            tr("Es ist (noch) keine Datenbank vorhanden.\nSoll die Datenbank initialisiert werden?\n\nWenn Du "
               "\"Abbrechen\" bzw. \"Cancel\" wählst, wird das Programm beendet."),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
        // Declining is a regular way out, not an error, hence status 0.
        if (answer != QMessageBox::Yes)
            throw StartupExit{0};
        // Only remembered here, since creating the tables needs the connection opened below.
        create = true;
    } else if (!QFileInfo(db_path).isReadable() || !QFileInfo(db_path).isWritable()) {
        qCritical().noquote() << "Lese-/Schreibzugriff auf Datenbank-Datei \"" + absolute + "\" nicht möglich!";
        boxes.show_error_message(tr("Die Datenbank-Datei \"{path}\" ist vorhanden, aber nicht schreib- und lesbar.\n"
                                    "Bitte die Dateirechte überprüfen!\nDas Programm wird beendet.")
                                     .replace(QLatin1String("{path}"), absolute));
        throw StartupExit{1};
    }

    InitKovraDatabase initdb(db_path);
    try {
        initdb.connect();
    } catch (const KovraError &error) {
        qCritical().noquote() << error.message;
        boxes.show_error_message(tr("Fehler beim Öffnen der Datenbank in {0}: \n{1}")
                                     .replace(QLatin1String("{0}"), absolute)
                                     .replace(QLatin1String("{1}"), error.message));
        std::fprintf(stderr, "%s\n", error.message.toLocal8Bit().constData());
        throw StartupExit{1};
    }

    if (create) {
        try {
            // SQLite keeps WAL mode in the database file, so setting it at creation holds for
            // later connections too. The mode cannot be changed inside a transaction, so it is set
            // before the tables are created.
            initdb.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
            create_tables(initdb);
        } catch (const KovraError &error) {
            const QString text = tr("Fehler beim Initialisieren der Datenbank: ") + error.message;
            qCritical().noquote() << text;
            boxes.show_error_message(text);
            throw StartupExit{1};
        }
        boxes.msg_box(QMessageBox::Information, tr("Information"), tr("Die Datenbank wurde initialisiert."),
                      QMessageBox::Ok);
    }

    try {
        // The first check looks for an empty database. Any other mismatch is only logged, because
        // the migration below may still cure it.
        initdb.assert_schema();
    } catch (const KovraDbSchemaException &error) {
        if (error.code != KovraDbSchemaException::schema_empty) {
            qWarning().noquote() << error.message;
        } else {
            qInfo("Die Datenbank ist leer");
            const auto answer = boxes.msg_box(
                QMessageBox::Warning, tr("Datenbank leer"),
                tr("Das Programm wurde ohne oder mit einer leeren Datenbank gestartet.\n\nFalls Sie das Programm gerade "
                   "zum ersten mal gestartet haben, wählen Sie \"Ja/Yes\" um die Datenbank zu initialisieren.\n\nFalls "
                   "Sie die Datenbank aus einem Backup wiederherstellen wollen, wählen Sie \"Nein/No\" und ignorieren "
                   "Sie die evtl. folgenden Fehlermeldungen.\n\nWählen Sie \"Abbrechen/Cancel\", um das Programm zu "
                   "beenden.\n\nWollen Sie die Datenbank initialisieren?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
            // Yes creates the tables, No goes on to the migration with the database as it is, and
            // any other answer ends the program with status 0.
            if (answer == QMessageBox::Yes) {
                try {
                    create_tables(initdb);
                } catch (const KovraError &create_error) {
                    qCritical().noquote() << tr("Fehler beim Initialisieren der Datenbank: ") + create_error.message;
                    throw StartupExit{1};
                }
                boxes.msg_box(QMessageBox::Information, tr("Information"), tr("Die Datenbank wurde initialisiert."),
                              QMessageBox::Ok);
            } else if (answer != QMessageBox::No) {
                qCritical("User interrupt");
                throw StartupExit{0};
            }
        }
    }

    try {
        // A KovraError here does not end start-up: the window still opens, and the check below
        // tells the user if the schema does not match.
        initdb.migrate(VelmorAppContext::get_resource(QStringLiteral("sql")));
    } catch (const KovraError &error) {
        qCritical().noquote() << error.message;
        boxes.show_error_message(error.message);
    }

    try {
        // Repeated because the migration may have changed the schema. A mismatch that is left is
        // now shown to the user, but start-up continues.
        initdb.assert_schema();
    } catch (const KovraDbSchemaException &) {
        boxes.show_error_message(
            tr("Das Datenbank-Schema stimmt nicht mit dem erwarteten Schema überein. Nach dem Programmstart sollten Sie "
               "entweder die Datenbank neu initialisieren oder die Upgrade-Skripte einspielen, die Sie vom Herausgeber "
               "des Programms erhalten haben."));
    }
    // The start-up connection ends here; run_program builds the window with its own db() only
    // afterwards.
    initdb.disconnect();
}

} // namespace

void run_program(int &argc, char **argv, const StartupOptions &options)
{
    CrashReporter reporter(QString::fromUtf8(BuildSettings::CRASH_REPORT_ENDPOINT),
                           CrashReporter::release_text(QString::fromUtf8(BuildSettings::VERSION)),
                           QString::fromUtf8(BuildSettings::ENVIRONMENT));

    // Set before the Qt translator is loaded: the default-constructed QLocale() below is then
    // German, so qtbase_de is looked for whatever language the system or the configuration names.
    QLocale::setDefault(QLocale(QLocale::German));
    auto *qt_base = new QTranslator();
    const bool qt_base_loaded = qt_base->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    AppContext appctxt(argc, argv, reporter);
    // The translator was made before the application existed, so it gets its owner only now;
    // installing it needs the application as well.
    qt_base->setParent(appctxt.app());
    install_translation(qt_base, qt_base_loaded && !qt_base->isEmpty());

    int status = 1;
    KovraConfig config;
    try {
        // Comes first because the local configuration and the log setup below both work with the
        // data path.
        DataFolders::create();
        const QString data_path = DataFolders::data_path();
        const QString user_data_path = DataFolders::user_data_path();
        config.read_defaults(VelmorAppContext::get_resource(QStringLiteral("kovra.ini")));
        config.read_local(data_path + QStringLiteral("/kovra.ini.local"));
        config.replace_former_livetiming_host();
        KovraLogs::setup(data_path);
        qInfo().noquote() << "starting program " + QCoreApplication::applicationFilePath();
        qInfo().noquote() << "in working directory " + QDir::currentPath();
        if (config.get_boolean(QStringLiteral("Kovra"), QStringLiteral("debug"))) {
            KovraLogs::set_debug(true);
            qInfo("program is running in DEBUG mode");
        }
        register_fonts();

        WindowSeams seams = options.make_seams();
        // Built before the seams move into the window and used only until then: the database
        // questions come up while there is no window yet.
        const MessageBoxes boxes(*seams.prompts);
        // Declared outside the inner try so that the teardown can still reach the window after an
        // exception.
        std::unique_ptr<MainWindow> window;
        try {
            // Theme 0 follows the system's own palette, which is only visible before ours replaces it.
            CurrentTheme::set_system_dark(palette_is_dark(QApplication::palette()));
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
            QApplication::setPalette(CurrentTheme::theme().get_palette());
            const QString lang = config.get(QStringLiteral("Kovra"), QStringLiteral("lang"));
            // For "en" these are translations/en.qm and translations/en_qt_ui.qm. Qt asks the
            // translator installed last first, so the second file wins over the first, and both
            // win over qtbase.
            for (const QString &file : {QStringLiteral("translations/") + lang + QStringLiteral(".qm"),
                                        QStringLiteral("translations/") + lang + QStringLiteral("_qt_ui.qm")}) {
                auto *translator = new QTranslator(appctxt.app());
                install_translation(translator, translator->load(VelmorAppContext::get_resource(file)));
            }
            // Runs after the translators are installed, so its boxes appear in the configured
            // language, and before the window, which a StartupExit skips.
            prepare_database(config, data_path, boxes);

            window = std::make_unique<MainWindow>(config, appctxt, data_path, user_data_path, std::move(seams));
            appctxt.set_main_window(window.get());
            window->show();
            window->toggle_palette(configured_theme(config));
            // With the window as context object the connection ends when the window is destroyed,
            // so the lambda cannot run on an empty pointer after the reset below.
            QObject::connect(appctxt.app(), &QCoreApplication::aboutToQuit, window.get(), guarded("cleanup", [&window] {
                window->db().close();
                qInfo("finished cleaning up");
            }));
            qInfo("bootstrapping finished, showing application window");
            if (options.on_window_shown)
                options.on_window_shown(*window);
            status = QApplication::exec();
        } catch (const StartupExit &exit) {
            // Only prepare_database throws this, so the window is still null here and its teardown
            // is skipped.
            status = exit.status;
        } catch (...) {
            qCritical().noquote() << "start-up failed: " + exception_text(std::current_exception());
            status = 1;
        }

        qInfo("event loop finished, cleaning up Qt objects");
        if (window) {
            // The name is copied first because db() is gone with the window. removeDatabase comes
            // last, as Qt expects no object to use the connection any more by then.
            const QString connection_name = window->db().connectionName();
            window.reset();
            // The event loop has ended and processEvents does not handle deferred deletes, so
            // objects given to deleteLater() are deleted explicitly here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            QSqlDatabase::removeDatabase(connection_name);
        }
        qInfo("exiting");
        reporter.flush(2000);
        KovraLogs::shutdown();
    } catch (...) {
        // Reached by errors outside the inner try, such as an unreadable configuration that
        // throws, or a failure during the teardown.
        VelmorAppContext::handle_exception(std::current_exception());
        reporter.flush(2000);
        status = 1;
    }
    // _Exit runs no destructors or atexit handlers and need not flush the C streams, so both are
    // flushed by hand. Anything that must be cleaned up at exit belongs above this point.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
