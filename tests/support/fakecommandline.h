#pragma once
// The command line of the fake servers' own programs (fake_quistor, fake_livetiming,
// fake_punktelisten_server): "--help" shows how to call them, anything else that looks like an
// option is refused before the program does anything, a folder above all.

#include <QString>
#include <QStringList>

#include <optional>

namespace FakeCommandLine {

// The exit status of a wrong call.
constexpr int wrong_call_status = 2;

// With "--help" or "-h" among `arguments` (the program's name left out) `usage` goes to standard
// output and the program ends with 0; any other argument beginning with "-" is an unknown
// option: the program ends with `wrong_call_status`. Nothing when the program goes on.
std::optional<int> check_options(const QStringList &arguments, const QString &usage);

// Writes `text` and `usage` to standard error and gives `wrong_call_status`.
int wrong_call(const QString &text, const QString &usage);

} // namespace FakeCommandLine
