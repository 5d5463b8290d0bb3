#pragma once
// Exceptions must never cross the Qt event loop. Every slot body runs inside one of two guards:
//
// - `user_action` for what the user triggered (menus, buttons, keys, ...): the program's errors
//   and standard errors become the error box with their German text and a log line; anything
//   else goes the way of `guarded`.
// - `guarded` for timers and workers: every error is logged and handed to the exception
//   handlers of the application context (log, crash report); nothing is shown.
//
// In both the program goes on.
//
//   connect(button, &QPushButton::clicked, window, user_action(boxes, "database_backup", [this] { ... }));
//   connect(timer, &QTimer::timeout, this, guarded("fetch_latest_versions", [this] { ... }));
//   run_guarded("startup timer", [&] { ... });
//
// A wrapped callable receives as many of the signal's leading arguments as it takes. The logging
// category "kovra.slots" (off by default) names each wrapped slot as it is entered.

#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class MessageBoxes;

Q_DECLARE_LOGGING_CATEGORY(lcSlots)

// Logs where the exception being handled was caught and hands it to the context's exception
// handlers (log, crash report).
void report_current_exception(const char *where) noexcept;

// The handling of `user_action` for the exception being handled.
void report_user_action_error(const MessageBoxes &boxes, const char *action) noexcept;

// The type of an error as the crash report names it ("KovraApplicationError", "std::runtime_error").
QString exception_type_name(std::exception_ptr error);

namespace guarded_detail {

template <typename F, typename Tuple, std::size_t... I>
void call_prefix(F &f, Tuple &args, std::index_sequence<I...>)
{
    std::invoke(f, std::get<I>(args)...);
}

template <typename F, typename Tuple, std::size_t N>
constexpr bool invocable_with_prefix()
{
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::is_invocable_v<F &, std::tuple_element_t<I, Tuple> &...>;
    }(std::make_index_sequence<N>{});
}

// Calls `f` with the longest leading part of `args` it accepts.
template <std::size_t N, typename F, typename Tuple>
void call_leading(F &f, Tuple &args)
{
    if constexpr (invocable_with_prefix<F, Tuple, N>())
        call_prefix(f, args, std::make_index_sequence<N>{});
    else {
        static_assert(N > 0, "the slot accepts none of the signal's arguments");
        call_leading<N - 1>(f, args);
    }
}

} // namespace guarded_detail

template <typename F>
void run_guarded(const char *where, F &&f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        report_current_exception(where);
    }
}

template <typename F>
auto guarded(const char *where, F f)
{
    return [where, f = std::move(f)](auto &&...args) mutable {
        qCDebug(lcSlots, "%s", where);
        auto packed = std::forward_as_tuple(args...);
        run_guarded(where, [&] { guarded_detail::call_leading<sizeof...(args)>(f, packed); });
    };
}

// `boxes` must outlive every connection made with the result.
template <typename F>
auto user_action(const MessageBoxes &boxes, const char *action, F f)
{
    return [&boxes, action, f = std::move(f)](auto &&...args) mutable {
        qCDebug(lcSlots, "%s", action);
        auto packed = std::forward_as_tuple(args...);
        try {
            guarded_detail::call_leading<sizeof...(args)>(f, packed);
        } catch (...) {
            report_user_action_error(boxes, action);
        }
    };
}
