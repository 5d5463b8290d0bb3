#pragma once

#include "core/exceptions.h"

#include <QString>

// The text of the KovraApplicationError that `fn` throws; "" when it throws none.
template <class Fn>
QString failure_text(Fn fn)
{
    try {
        fn();
    } catch (const KovraApplicationError &e) {
        return e.message;
    }
    return {};
}
