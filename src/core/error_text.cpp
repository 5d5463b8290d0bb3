#include "core/error_text.h"

#include "core/exceptions.h"
#include "core/helper.h"

QString exception_text(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KovraError &e) {
        return e.message;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return tr("Unbekannter Fehler");
    }
}
