/*
 * Catches what an event handler throws before it can unwind into Qt's event loop, which does not
 * support exceptions passing through it.
 */
#include "ui/shell/kovra_application.h"

#include "core/app_context.h"
#include "core/error_text.h"

#include <exception>

KovraApplication::KovraApplication(int &argc, char **argv) : QApplication(argc, argv) {}

void KovraApplication::set_error_box(ErrorBox box)
{
    m_error_box = std::move(box);
}

KovraApplication *KovraApplication::instance()
{
    return dynamic_cast<KovraApplication *>(QCoreApplication::instance());
}

bool KovraApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        VelmorAppContext::handle_exception(error);
        // A modal box runs its own event loop and so re-enters notify; the flag keeps a second
        // error from opening another box on top.
        if (m_error_box && !m_showing) {
            m_showing = true;
            try {
                m_error_box(exception_text(error));
            } catch (...) {
                qCritical("the error box failed as well");
            }
            m_showing = false;
        }
    }
    // Reached after an exception only: the event is reported as not handled.
    return false;
}
