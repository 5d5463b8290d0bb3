/*
 * Turns exceptions caught at the edge of a slot into log lines, reports or an error box. Both
 * report functions read the exception being handled, so they must be called from inside a catch
 * block. Being noexcept, they let nothing out themselves.
 */
#include "ui/shell/guarded.h"

#include "core/app_context.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "ui/shell/message_boxes.h"

#include <QDebug>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

Q_LOGGING_CATEGORY(lcSlots, "kovra.slots", QtInfoMsg)

namespace {

QString type_name(const std::type_info &info)
{
    int status = 0;
    // The demangled name comes from malloc, hence free as the deleter.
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
        // Through the reference, typeid names the thrown type, not std::exception.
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

void report_user_action_error(const MessageBoxes &boxes, const char *action) noexcept
{
    const std::exception_ptr error = std::current_exception();
    try {
        // Only standard exceptions are handled inside; others, and a failure while showing the
        // box, fall to the outer catch.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &) {
            const QString text = exception_text(error);
            qWarning().noquote() << QString::fromLatin1(action) + " failed: " + text;
            boxes.show_error_message(text);
        }
    } catch (...) {
        report_current_exception(action);
    }
}
