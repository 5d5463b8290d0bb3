#include "ui/shell/guarded.h"

#include "core/app_context.h"

#include <QDebug>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

QString type_name(const std::type_info &info)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : info.name());
}

} // namespace

QString exception_type_name(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return type_name(typeid(e));
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

void report_current_exception(const char *where) noexcept
{
    try {
        qCritical() << "unhandled error in" << where;
        VelmorAppContext::handle_exception(std::current_exception());
    } catch (...) {
        // Reporting must never take the program down; the log line above is what remains.
    }
}
