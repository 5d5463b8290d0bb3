// Storing a DSV points list of 30,000 rows through the program's import as the window runs it (on
// a worker, through that worker's own connection), against the sqlite3 tool's ".import" of the
// same rows into a fresh database of the same schema (timed around the process, so its start
// counts too). Meanwhile a 10 ms timer of this thread (the GUI thread) measures its longest pause.
// Each side runs three times on a new database; the best run counts for the ratio, the longest
// pause of all runs for the pause. Targets: the import takes at most 1.5 times as long as the
// tool, and no pause is over 50 ms. Exits non-zero when a target is missed or a run did not store
// every row.

#include "bench_window.h"
#include "bench_import.h"
#include "core/command_runner.h"
#include "database/database.h"
#include "preparation/dsv_punktelisten.h"

#include "support/pausemeter.h"
#include "support/punktelistenfixtures.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 30000;
constexpr int kRuns = 3;
constexpr double target_ratio = 1.5;
constexpr int tick_ms = 10;
constexpr qint64 target_pause_ms = 50;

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

ImportRun through_the_import(const QString &path)
{
    ImportRun run;
    TestDb db;
    const QString db_path = db.path();
    PauseMeter pauses(tick_ms);
    QElapsedTimer timer;
    timer.start();
    const std::optional<QVariant> stored = run_on_worker(
        QStringLiteral("import_lists_to_db"),
        [path, db_path] {
            const KovraWriteConnection connection(db_path);
            return QVariant(DSVPunktelistenReader::import_lists_to_db({path}));
        },
        run.error);
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    pauses.stop();
    run.pause_ms = pauses.longest_own_ms();
    if (stored && stored->toInt() == kRows)
        run.stored = db.value("SELECT count(*) FROM dsv_punkte").toInt();
    return run;
}

ImportRun through_sqlite3(const QString &sqlite3, const QString &csv_path)
{
    ImportRun run;
    TestDb db;
    db.query("INSERT INTO dsv_punktelisten (id, kategorie, dateiname, kalenderwoche) "
             "VALUES (1, 'DSV Aktive', 'DSVA2503.txt', '2025KW03')");
    db.schema().disconnect();
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(sqlite3, {db.path(), ".import --csv " + csv_path + " dsv_punkte"});
    process.waitForFinished(120000);
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.stored = db.value("SELECT count(*) FROM dsv_punkte").toInt();
    if (process.exitCode() != 0)
        run.error = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchContext context(argc, argv);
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

    ImportRuns runs(kRows);
    for (int i = 0; i < kRuns; ++i)
        runs.add(i + 1, through_the_import(list_path), through_sqlite3(sqlite3, csv_path));
    std::printf("Punkteliste mit %d Einträgen, beste von %d Läufen\n", kRows, kRuns);
    std::printf("  import_lists_to_db auf einem Worker: %8.1f ms\n", runs.ours());
    std::printf("  sqlite3 .import:                     %8.1f ms\n", runs.reference());
    return runs.report(target_ratio, tick_ms, target_pause_ms);
}
