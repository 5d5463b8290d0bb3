/*
 * Routes errors that no code caught to a replaceable list of handlers, and resolves the program's
 * resource and data folders. The constructor publishes the context and then installs the terminate
 * hook; from there an error passes through handle_exception to each handler in turn. While no
 * context lives, the error is only logged.
 */
#include "core/app_context.h"

#include "core/buildsettings.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/helper.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>

namespace {

// The terminate hook is a plain function, so it reaches the context through this pointer; it is
// set for the lifetime of the one context.
VelmorAppContext *g_context = nullptr;

void log_exception(std::exception_ptr error)
{
    qCritical().noquote() << "unhandled exception: " + exception_original(error);
}

// An error that left every handler ends the process with status 1, after the hooks saw it.
[[noreturn]] void on_terminate()
{
    // Terminate can also be called with no exception in flight, for example when a joinable
    // std::thread is destroyed; then no handler runs and only the exit status tells of it.
    if (std::exception_ptr error = std::current_exception())
        VelmorAppContext::handle_exception(error);
    std::_Exit(1);
}

} // namespace

VelmorAppContext::VelmorAppContext(std::unique_ptr<QCoreApplication> app) : m_app(std::move(app))
{
    g_context = this;
    m_previous_terminate = std::set_terminate(on_terminate);
}

VelmorAppContext::~VelmorAppContext()
{
    // Undone in the reverse order of the constructor: the hook goes first, while the pointer it
    // reads is still set.
    std::set_terminate(m_previous_terminate);
    g_context = nullptr;
}

QCoreApplication *VelmorAppContext::app() const
{
    return m_app.get();
}

QString VelmorAppContext::get_resource(const QString &relative_name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources/") + relative_name;
}

bool VelmorAppContext::is_frozen()
{
    return BuildSettings::SHIPPED_BUILD;
}

const QList<VelmorAppContext::ExceptionHandler> &VelmorAppContext::exception_handlers() const
{
    // Building the list on first use, not in the constructor, lets the virtual call reach a
    // subclass's override; call_once keeps threads that fail together from building it twice.
    std::call_once(m_handlers_once, [this] { m_handlers = make_exception_handlers(); });
    return m_handlers;
}

QList<VelmorAppContext::ExceptionHandler> VelmorAppContext::make_exception_handlers() const
{
    return {log_exception};
}

void VelmorAppContext::handle_exception(std::exception_ptr error)
{
    if (!g_context) {
        log_exception(error);
        return;
    }
    for (const ExceptionHandler &handler : g_context->exception_handlers())
        handler(error);
}

QObject *VelmorAppContext::main_window() const
{
    return m_main_window;
}

void VelmorAppContext::set_main_window(QObject *window)
{
    m_main_window = window;
}

namespace DataFolders {

QString data_path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Velmor");
}

QString user_data_path()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmor");
}

void create()
{
    // mkpath also succeeds for a folder that exists, so repeated calls do no harm. If the second
    // folder fails, the first one stays.
    for (const QString &path : {data_path(), user_data_path()})
        if (!QDir().mkpath(path))
            throw KovraRuntimeException(
                tr("Der Ordner \"{path}\" kann nicht angelegt werden.").replace("{path}", path));
}

} // namespace DataFolders
