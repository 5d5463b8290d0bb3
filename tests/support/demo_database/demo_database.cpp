// The race database of a trial by hand (scripts/demo): a new database file at the given path,
// made as the program makes it on its first start, with the program's test data (the test event
// and its three races). A file that is there already stays as it is, so a trial goes on where the
// last one ended; only a file this program has just created is removed when its making fails.
//
//   demo_database <Datenbankdatei>

#include "core/exceptions.h"
#include "database/initdb.h"
#include "support/fakecommandline.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString usage = QStringLiteral(
    "Aufruf: demo_database <Datenbankdatei>\n"
    "Legt die Renndatenbank mit den Testdaten des Programms an, wenn es die Datei noch nicht gibt.");

int cannot_create(const QString &path, const QString &reason)
{
    std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("Die Datei %1 kann nicht angelegt werden: %2").arg(path, reason)));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (const std::optional<int> status = FakeCommandLine::check_options(arguments, usage))
        return *status;
    if (arguments.size() != 1)
        return FakeCommandLine::wrong_call(QStringLiteral("Es wird genau eine Datenbankdatei erwartet."), usage);
    const QString path = arguments.first();
    // Creating the file is the test whether it is there: another program that made it a moment
    // ago keeps it.
    QFile created(path);
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(path) ? 0 : cannot_create(path, created.errorString());
    created.close();
    // Companions of a former file of this name must not be replayed into the new one.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    try {
        InitKovraDatabase initdb(path);
        initdb.connect();
        initdb.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        initdb.create_tables();
        initdb.create_test_data();
        initdb.disconnect();
    } catch (const KovraError &error) {
        // The next trial tries again from nothing.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
        std::fprintf(stderr, "%s\n", qPrintable(error.message));
        return 1;
    }
    return 0;
}
