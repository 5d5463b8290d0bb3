// The local configuration of a trial by hand (scripts/demo): sets the given keys in the file and
// keeps everything else it holds (the heat being timed, the theme, ...), so a trial goes on where
// the last one ended although the fakes' ports change at every start.
//
//   demo_settings <kovra.ini.local> <Abschnitt>.<Schlüssel>=<Wert> ...

#include "core/config.h"
#include "core/exceptions.h"
#include "support/fakecommandline.h"

#include <QCoreApplication>

#include <array>
#include <cstdio>

namespace {

const QString usage = QStringLiteral(
    "Aufruf: demo_settings <kovra.ini.local> <Abschnitt>.<Schlüssel>=<Wert> ...\n"
    "Setzt die Schlüssel in der lokalen Konfiguration und behält alles andere, was sie enthält.");

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (const std::optional<int> status = FakeCommandLine::check_options(arguments, usage))
        return *status;
    if (arguments.size() < 2)
        return FakeCommandLine::wrong_call(QStringLiteral("Es werden eine Datei und mindestens ein Schlüssel erwartet."),
                                           usage);
    QList<std::array<QString, 3>> settings;
    for (const QString &setting : arguments.mid(1)) {
        const qsizetype dot = setting.indexOf(QLatin1Char('.'));
        const qsizetype equals = setting.indexOf(QLatin1Char('='));
        if (dot < 1 || equals < dot + 2)
            return FakeCommandLine::wrong_call(
                QStringLiteral("\"%1\" ist nicht von der Form <Abschnitt>.<Schlüssel>=<Wert>.").arg(setting), usage);
        settings.append({setting.left(dot), setting.mid(dot + 1, equals - dot - 1), setting.mid(equals + 1)});
    }
    try {
        KovraConfig config;
        config.read_local(arguments.first());
        for (const auto &[section, key, value] : settings)
            config.set(section, key, value);
        config.save();
    } catch (const KovraError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return 1;
    }
    return 0;
}
