// A stand-in for the federation's and Pistenbuch's list servers on 127.0.0.1: the DSV ZIP (three
// lists of week 2025KW03 and a readme) at "/punktelisten/zip" and the Pistenbuch list at
// "/LSV-DATEIEN/lsv_SkiAlpin.txt". It prints the lines for "kovra.ini.local" that point the
// program at it and serves until it is ended with Ctrl+C.

#include "support/fakecommandline.h"
#include "support/fakehttpserver.h"
#include "support/punktelistenfixtures.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Puts two fixed entries with umlauts and "ß" ahead of the generated ones, so every list also
// exercises the decoding of UTF-8. `count` goes to the generated part only; the two fixed entries
// come on top.
QByteArray dsv_list(int count)
{
    using PunktelistenFixtures::line;
    const QString umlauts = line({20001, "Müller", "Jörg", "2008", "SC Mülheim", "WSV", "45.20", "M"}) + "\n"
                            + line({20002, "Weiß", "Käthe", "2009", "Skiclub Füssen", "BSV", "61.07", "F"}) + "\n";
    return (umlauts + PunktelistenFixtures::generated_list(count)).toUtf8();
}

const QString usage = QStringLiteral(
    "Aufruf: fake_punktelisten_server\n"
    "Spielt die Server der DSV- und der Pistenbuch-Punktelisten auf einem freien Port von 127.0.0.1.");

// Starts from the plain text response and replaces just its content type, so the other fields stay
// as text() sets them.
FakeHttpResponse answer(const QByteArray &body, const QByteArray &type)
{
    FakeHttpResponse response = FakeHttpResponse::text(body);
    response.contentType = type;
    return response;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    // A returned status ends the program before any list is built or a port is opened.
    if (const std::optional<int> status = FakeCommandLine::check_options(arguments, usage))
        return *status;
    if (!arguments.isEmpty())
        return FakeCommandLine::wrong_call(QStringLiteral("Es werden keine Argumente erwartet."), usage);
    // Built once before the server starts, so repeated downloads get identical bytes.
    const QByteArray zip = PunktelistenFixtures::zip({{"DSVA2503.txt", dsv_list(300)},
                                                      {"DSVSA2503.txt", dsv_list(120)},
                                                      {"DSVKA2503.txt", dsv_list(80)},
                                                      {"readme.txt", "Punktelisten der Kalenderwoche 3/2025\n"}});
    const QByteArray pistenbuch = PunktelistenFixtures::pistenbuch_list();
    // The handler holds references to both bodies. They are declared before the server and so are
    // destroyed after it.
    FakeHttpServer server([&](const FakeHttpRequest &request) {
        if (request.path == QLatin1String("/punktelisten/zip"))
            return answer(zip, "application/zip");
        if (request.path == QLatin1String("/LSV-DATEIEN/lsv_SkiAlpin.txt"))
            return answer(pistenbuch, "text/plain; charset=windows-1252");
        // Every other path gets a 404, so a mistyped address shows up as an error.
        return FakeHttpResponse::text("nicht gefunden", 404);
    });
    std::printf("Punktelisten-Server auf %s\nIn kovra.ini.local eintragen:\n\n[Punktelisten]\n"
                "dsv_host = %s\npistenbuch_host = %s\n\nBeenden mit Strg+C.\n",
                qPrintable(server.baseUrl()), qPrintable(server.baseUrl()), qPrintable(server.baseUrl()));
    // Output to a pipe or file is buffered, and exec() does not return while serving; without the
    // flush the address could stay unseen.
    std::fflush(stdout);
    return app.exec();
}
