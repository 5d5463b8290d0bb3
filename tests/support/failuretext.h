#pragma once

#include "core/exceptions.h"

#include <QString>

#include <utility>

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

// The class and text of the program error that `fn` throws: "KovraConnectionError",
// "KovraApplicationError" or "KovraRuntimeException" with its message; two empty texts when it
// throws none.
template <class Fn>
std::pair<QString, QString> failure_of(Fn fn)
{
    try {
        fn();
    } catch (const KovraConnectionError &e) {
        return {QStringLiteral("KovraConnectionError"), e.message};
    } catch (const KovraApplicationError &e) {
        return {QStringLiteral("KovraApplicationError"), e.message};
    } catch (const KovraRuntimeException &e) {
        return {QStringLiteral("KovraRuntimeException"), e.message};
    }
    return {};
}
