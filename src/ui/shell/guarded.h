#pragma once
// Exceptions must never cross the Qt event loop. Every slot body runs inside `guarded`, which
// catches the program's errors and any std::exception, logs them and hands them to the
// exception handlers of the application context (log, crash report); the program goes on.
//
//   connect(button, &QPushButton::clicked, window, guarded("quistor_sync", [window] { ... }));
//   run_guarded("startup timer", [&] { ... });
//
// A wrapped callable receives as many of the signal's leading arguments as it takes.

#include <QString>

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Logs where the exception being handled was caught and hands it to the context's exception
// handlers (log, crash report).
void report_current_exception(const char *where) noexcept;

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
        auto packed = std::forward_as_tuple(args...);
        run_guarded(where, [&] { guarded_detail::call_leading<sizeof...(args)>(f, packed); });
    };
}
