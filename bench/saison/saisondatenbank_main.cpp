// Writes the season's database into a file, for trying the program on it by hand.

#include "saisondatenbank.h"

#include "core/exceptions.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>

// Builds the database at the path given as first argument and prints the counts that anlegen()
// returns. The exit code is 2 for a wrong call, 1 when a KovraError ends the work, with its
// message on stderr, and 0 otherwise.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const QStringList arguments = app.arguments().mid(1);
    // A leading dash is refused, so an option put first, as in `--nur-rennen saison.db`, is not
    // taken for the name of the file to make.
    if (arguments.isEmpty() || arguments.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "Aufruf: saisondatenbank <Datei> [--nur-rennen]\n");
        return 2;
    }
    try {
        const auto umfang = arguments.contains(QStringLiteral("--nur-rennen")) ? Saisondatenbank::Umfang::NurGrossesRennen
                                                                              : Saisondatenbank::Umfang::Saison;
        const Saisondatenbank::Inhalt inhalt = Saisondatenbank::anlegen(arguments.first(), umfang);
        std::printf("%d Veranstaltungen, %d Wettkämpfe, %d Wettkämpfer, %d Starter, %d Zeiten\n", inhalt.veranstaltungen,
                    inhalt.wettkaempfe, inhalt.wettkaempfer, inhalt.starter, inhalt.zeiten);
    } catch (const KovraError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return 1;
    }
    return 0;
}
