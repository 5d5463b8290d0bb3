#pragma once
// The application context: it owns the one Qt application object, finds the resource files
// copied next to the executable, installs the process's exception hooks and carries a
// back-reference to the main window. Created once by start-up, before anything that needs the
// application object, and kept until the process ends. The application object comes from the
// window side (`KovraApplication`), so that nothing here needs the widgets.

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class VelmorAppContext
{
public:
    // Receives an error that no code caught.
    using ExceptionHandler = std::function<void(std::exception_ptr)>;

    // Takes over the application object, created just before.
    explicit VelmorAppContext(std::unique_ptr<QCoreApplication> app);
    virtual ~VelmorAppContext();
    VelmorAppContext(const VelmorAppContext &) = delete;
    VelmorAppContext &operator=(const VelmorAppContext &) = delete;

    QCoreApplication *app() const;

    // Absolute path of a resource given by its relative name ("sql/init_schema_version.sql").
    // Usable before and without a context: the resources lie in "resources/" next to the executable.
    static QString get_resource(const QString &relative_name);

    // True for the shipped build of the program.
    static bool is_frozen();

    // The handlers the exception hooks call, computed once on first use. The base logs the error
    // at CRITICAL; start-up's subclass adds crash reporting.
    const QList<ExceptionHandler> &exception_handlers() const;
    // Hands an uncaught error to every handler of the living context (or logs it when there is none).
    // Used by the terminate hook and by the last catch of the event loop.
    static void handle_exception(std::exception_ptr error);

    // The main window, as the object it is; nothing before start-up sets it or once it is gone.
    QObject *main_window() const;
    void set_main_window(QObject *window);

protected:
    virtual QList<ExceptionHandler> make_exception_handlers() const;

private:
    std::unique_ptr<QCoreApplication> m_app;
    QPointer<QObject> m_main_window;
    mutable std::once_flag m_handlers_once;
    mutable QList<ExceptionHandler> m_handlers;
    std::terminate_handler m_previous_terminate = nullptr;
};

// The two per-user folders of the program.
namespace DataFolders {
// "Velmor" in the per-user application data location: database, local configuration, logs.
QString data_path();
// "Velmor" in the user's documents folder: default place of exports and backups.
QString user_data_path();
// Creates both folders (with missing parents) when they are missing; throws KovraRuntimeException
// when one cannot be created.
void create();
} // namespace DataFolders
