// Storing a DSV points list of 30,000 rows through the program's import as the window runs it (on
// a worker, through that worker's own connection: the file read, checked and stored) into a
// database on disk made by the schema manager, against the same rows inserted bare through
// SQLite's C library, prepared once, in one transaction into another such database, in the same
// run. Meanwhile a 10 ms timer of this thread (the GUI thread) measures its longest pause. The
// sides take turns, five runs each on a fresh database, as a disk shared with other work makes
// single commits slow at random; the best run counts for the ratio, the longest pause of all runs
// for the pause. Targets: the import takes at most twice as long as the bare insert,
// and no pause is over 50 ms. Exits non-zero when a target is missed or a run did not store every
// row.

#include "bench_window.h"
#include "bench_import.h"
#include "database/database.h"
#include "preparation/dsv_punktelisten.h"

#include "support/pausemeter.h"
#include "support/punktelistenfixtures.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

constexpr int kRows = 30000;
constexpr int kRuns = 5;
constexpr double target_ratio = 2.0;
constexpr int tick_ms = 10;
constexpr qint64 target_pause_ms = 50;
const QString list_name = QStringLiteral("DSVA2503.txt");

bool write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The import of the list file at `path` into a fresh database beside the executable.
ImportRun through_the_import(const QString &folder, const QString &path)
{
    ImportRun run;
    TestDb db(true, folder);
    db.schema().disconnect();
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

// The values a bare insert binds, as the list's rows hold them.
struct Bare
{
    qint64 dsv_id = 0;
    QByteArray name, vorname, verein, verband, geschlecht;
    int jahrgang = 0;
    // Children's lists carry no points.
    std::optional<double> punkte;
};

QList<Bare> rows_of(const QString &list)
{
    QList<Bare> rows;
    for (const PointsListEntry &e : DSVPunktelistenReader::read_list(list, 5, list_name).eintraege)
        rows.append({e.dsv_id, e.name.toUtf8(), e.vorname.toUtf8(), e.verein.toUtf8(), e.verband.toUtf8(),
                     e.geschlecht.toUtf8(), e.jahrgang,
                     e.punkte.isNull() ? std::nullopt : std::optional<double>(e.punkte.toDouble())});
    return rows;
}

// The same rows inserted bare into a fresh database beside the executable, under a list row of
// their own as the import stores them.
ImportRun bare_inserts(const QString &folder, const QList<Bare> &rows)
{
    ImportRun run;
    TestDb db(true, folder);
    const qint64 list = db.value("INSERT INTO dsv_punktelisten (kategorie, dateiname, kalenderwoche) "
                                 "VALUES ('DSV Aktive', :datei, '2025KW03') RETURNING id",
                                 {{":datei", list_name}})
                            .toLongLong();
    db.schema().disconnect();
    const std::optional<double> ms = bare_insert(
        db.path(),
        "INSERT INTO dsv_punkte (list_id, dsv_id, name, vorname, jahrgang, verein, verband, punkte, geschlecht) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        rows.size(),
        [&rows, list](sqlite3_stmt *insert, qsizetype i) {
            const Bare &row = rows.at(i);
            sqlite3_bind_int64(insert, 1, list);
            sqlite3_bind_int64(insert, 2, row.dsv_id);
            bind_text(insert, 3, row.name);
            bind_text(insert, 4, row.vorname);
            sqlite3_bind_int(insert, 5, row.jahrgang);
            bind_text(insert, 6, row.verein);
            bind_text(insert, 7, row.verband);
            if (row.punkte)
                sqlite3_bind_double(insert, 8, *row.punkte);
            else
                sqlite3_bind_null(insert, 8);
            bind_text(insert, 9, row.geschlecht);
        },
        run.error);
    if (!ms)
        return run;
    run.ms = *ms;
    run.stored = db.value("SELECT count(*) FROM dsv_punkte").toInt();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchContext context(argc, argv);
    // Beside the executable, in the build folder: a disk, where the commit waits for the flush.
    const QString folder = QCoreApplication::applicationDirPath();
    QTemporaryDir dir;
    const QString list = PunktelistenFixtures::generated_list(kRows);
    const QString list_path = dir.filePath(list_name);
    if (!write_file(list_path, list.toUtf8())) {
        std::fprintf(stderr, "Die Punkteliste konnte nicht geschrieben werden.\n");
        return 1;
    }
    const QList<Bare> rows = rows_of(list);

    ImportRuns runs(kRows);
    for (int i = 0; i < kRuns; ++i)
        runs.add(i + 1, through_the_import(folder, list_path), bare_inserts(folder, rows));
    std::printf("Punkteliste mit %d Einträgen, beste von %d Läufen\n", kRows, kRuns);
    std::printf("  import_lists_to_db auf einem Worker (lesen, prüfen, speichern): %8.1f ms\n", runs.ours());
    std::printf("  dieselben Zeilen direkt über sqlite3:                           %8.1f ms\n", runs.reference());
    return runs.report(target_ratio, tick_ms, target_pause_ms);
}
