#include "mainwindow/guarded.h"

#include "core/exceptions.h"

#include <QDebug>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The one crash-report hook of the process; set by start-up before the event loop.
UnhandledErrorHandler &handler()
{
    static UnhandledErrorHandler instance;
    return instance;
}

QString type_name(const std::type_info &info)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : info.name());
}

} // namespace

void set_unhandled_error_handler(UnhandledErrorHandler new_handler)
{
    handler() = std::move(new_handler);
}

void report_current_exception(const char *where) noexcept
{
    QString type;
    QString message;
    try {
        throw;
    } catch (const KovraError &error) {
        type = type_name(typeid(error));
        message = error.message;
    } catch (const std::exception &error) {
        type = type_name(typeid(error));
        message = QString::fromUtf8(error.what());
    } catch (...) {
        type = QStringLiteral("unknown");
        message = QStringLiteral("unbekannter Fehler");
    }
    try {
        qCritical().noquote() << "unhandled error in" << where << "-" << type << ":" << message;
        if (handler())
            handler()(type, message);
    } catch (...) {
        // Reporting must never take the program down; the log line above is what remains.
    }
}
