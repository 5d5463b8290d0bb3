/*
 * Answers the help option and refuses unknown ones, giving the caller an exit status to end with,
 * or nothing to go on.
 */
#include "support/fakecommandline.h"

#include <cstdio>

namespace FakeCommandLine {

std::optional<int> check_options(const QStringList &arguments, const QString &usage)
{
    // A pass of its own, so "--bad --help" still prints the usage and gives 0.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::printf("%s\n", qPrintable(usage));
            return 0;
        }
    }
    for (const QString &argument : arguments)
        if (argument.startsWith(QLatin1Char('-')))
            return wrong_call(QStringLiteral("Unbekannte Option \"%1\".").arg(argument), usage);
    return std::nullopt;
}

int wrong_call(const QString &text, const QString &usage)
{
    std::fprintf(stderr, "%s\n\n%s\n", qPrintable(text), qPrintable(usage));
    return wrong_call_status;
}

} // namespace FakeCommandLine
