// Storing a DSV points list of 30,000 rows through the program's import, against the sqlite3
// tool's ".import" of the same rows into a fresh database of the same schema (timed around the
// process, so its start counts too). Each side runs three times on a new database; the best run
// counts. Target: the import takes at most twice as long as the tool.

#include "core/command_runner.h"
#include "preparation/dsv_punktelisten.h"

#include "support/punktelistenfixtures.h"
#include "support/tempdatafolder.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 30000;
constexpr int kRuns = 3;

bool write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The list's entries as the CSV rows of dsv_punkte for list 1.
QByteArray as_csv(const QString &list)
{
    QByteArray csv;
    for (const PunktelistenEintrag &e : DSVPunktelistenReader::read_list(list, 5, "DSVA2503.txt").eintraege)
        csv += QStringLiteral("1,%1,%2,%3,%4,\"%5\",%6,%7,%8\n")
                   .arg(e.dsv_id)
                   .arg(e.name, e.vorname)
                   .arg(e.jahrgang)
                   .arg(e.verein, e.verband, e.punkte.toString(), e.geschlecht)
                   .toUtf8();
    return csv;
}

double import_ms(const QString &path)
{
    TestDb db;
    db.open_default_connection();
    QElapsedTimer timer;
    timer.start();
    const int stored = DSVPunktelistenReader::import_lists_to_db({path});
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (stored != kRows)
        std::fprintf(stderr, "Import speicherte %d statt %d Einträge\n", stored, kRows);
    return ms;
}

double sqlite3_ms(const QString &sqlite3, const QString &csv_path)
{
    TestDb db;
    db.query("INSERT INTO dsv_punktelisten (id, kategorie, dateiname, kalenderwoche) "
             "VALUES (1, 'DSV Aktive', 'DSVA2503.txt', '2025KW03')");
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(sqlite3, {db.path(), ".import --csv " + csv_path + " dsv_punkte"});
    process.waitForFinished(120000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const QVariant count = db.value("SELECT count(*) FROM dsv_punkte");
    if (process.exitCode() != 0 || count.toInt() != kRows)
        std::fprintf(stderr, "sqlite3 .import: Status %d, %d Zeilen: %s\n", process.exitCode(), count.toInt(),
                     process.readAllStandardError().constData());
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    TempDataFolder home;
    QCoreApplication app(argc, argv);
    // The figures only: the access layer's statement log would drown them.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\nslow_queries.warning=false"));
    const QString sqlite3 = CommandRunner::find_program("sqlite3");
    if (sqlite3.isEmpty()) {
        std::fprintf(stderr, "sqlite3 fehlt (scripts/install-deps installiert es).\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString list = PunktelistenFixtures::generated_list(kRows);
    const QString list_path = dir.filePath("DSVA2503.txt");
    const QString csv_path = dir.filePath("dsv_punkte.csv");
    if (!write_file(list_path, list.toUtf8()) || !write_file(csv_path, as_csv(list)))
        return 1;

    double ours = 1e300;
    double reference = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        ours = std::min(ours, import_ms(list_path));
        reference = std::min(reference, sqlite3_ms(sqlite3, csv_path));
    }
    std::printf("Punkteliste mit %d Einträgen, beste von %d Läufen\n", kRows, kRuns);
    std::printf("  import_lists_to_db:  %8.1f ms\n", ours);
    std::printf("  sqlite3 .import:     %8.1f ms\n", reference);
    std::printf("  Verhältnis:          %8.2f (Ziel: höchstens 2)\n", ours / reference);
    return 0;
}
