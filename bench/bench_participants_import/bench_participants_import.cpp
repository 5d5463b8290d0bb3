// A generated participant list of 50,000 rows through the program's import as the window runs
// it (read and checked on one worker, stored on another through that worker's own connection)
// into a race database on disk made by the schema manager, against the same rows inserted bare
// through SQLite's C library, prepared once, in one transaction into another such database, in
// the same run. Meanwhile a 10 ms timer of this thread (the GUI thread) measures its longest
// pause. The sides take turns, five runs each on a fresh database, as a disk shared with other
// work makes single commits slow at random; the best run counts for the ratio, the longest pause
// of all runs for the pause. Targets: at most twice the bare insert, no pause over
// 50 ms. Exits non-zero when a target is missed or a run did not store every row.

#include "bench_window.h"
#include "bench_import.h"
#include "database/database.h"
#include "preparation/csv_helper.h"
#include "support/pausemeter.h"
#include "support/teilnehmerfixtures.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 50000;
constexpr int kRuns = 5;
constexpr double target_ratio = 2.0;
constexpr int tick_ms = 10;
constexpr qint64 target_pause_ms = 50;

qint64 event_in(TestDb &db)
{
    return db.value("INSERT INTO veranstaltungen (bezeichnung, datum_von) VALUES ('Cup', '2026-02-07') RETURNING id")
        .toLongLong();
}

// The import of `path` into a fresh database beside the executable.
ImportRun through_the_import(const QString &folder, const QString &path)
{
    ImportRun run;
    TestDb db(true, folder);
    const qint64 event = event_in(db);
    const qint64 race = db.value("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin) VALUES (:v, 'Slalom', "
                                 "'SL') RETURNING id",
                                 {{":v", event}})
                            .toLongLong();
    db.schema().disconnect();
    const QString db_path = db.path();
    PauseMeter pauses(tick_ms);
    QElapsedTimer timer;
    timer.start();
    const std::optional<QVariant> read = run_on_worker(
        QStringLiteral("read_participants_file"),
        [path] { return QVariant::fromValue(CsvHelper::read_participants_file(path)); }, run.error);
    if (read) {
        const auto datei = std::make_shared<const ParticipantsFile>(read->value<ParticipantsFile>());
        // A plain list for a chosen race asks nothing.
        const std::optional<ParticipantsPlan> plan =
            CsvHelper::participant_questions(*datei, true, [](const ImportQuestion &) { return ImportAnswer::Abbrechen; });
        const std::optional<QVariant> stored =
            plan ? run_on_worker(QStringLiteral("store_participants"),
                                 [datei, plan = *plan, event, race, db_path] {
                                     const KovraWriteConnection connection(db_path);
                                     return QVariant::fromValue(
                                         CsvHelper::store_participants(*datei, plan, event, race));
                                 },
                                 run.error)
                 : std::nullopt;
        run.ms = double(timer.nsecsElapsed()) / 1e6;
        if (stored)
            run.stored = db.value("SELECT count(*) FROM wettkaempfer WHERE veranstaltungs_id = :v", {{":v", event}}).toInt();
    }
    pauses.stop();
    run.pause_ms = pauses.longest_own_ms();
    return run;
}

// The rows the file holds, as the values a bare insert binds.
struct Bare
{
    QByteArray name, vorname, geschlecht, verein;
    int jahrgang = 0;
};

QList<Bare> rows_of(const QByteArray &csv)
{
    QList<Bare> rows;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines.at(i).split(';');
        if (f.size() >= 5)
            rows.append({f.at(0), f.at(1), f.at(3), f.at(4), f.at(2).toInt()});
    }
    return rows;
}

// The same rows inserted bare into a fresh database beside the executable.
ImportRun bare_inserts(const QString &folder, const QList<Bare> &rows)
{
    ImportRun run;
    TestDb db(true, folder);
    const qint64 event = event_in(db);
    db.schema().disconnect();
    const std::optional<double> ms = bare_insert(
        db.path(),
        "INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, jahrgang, geschlecht, verein) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        rows.size(),
        [&rows, event](sqlite3_stmt *insert, qsizetype i) {
            const Bare &row = rows.at(i);
            sqlite3_bind_int64(insert, 1, event);
            bind_text(insert, 2, row.name);
            bind_text(insert, 3, row.vorname);
            sqlite3_bind_int(insert, 4, row.jahrgang);
            bind_text(insert, 5, row.geschlecht);
            bind_text(insert, 6, row.verein);
        },
        run.error);
    if (!ms)
        return run;
    run.ms = *ms;
    run.stored = db.value("SELECT count(*) FROM wettkaempfer WHERE veranstaltungs_id = :v", {{":v", event}}).toInt();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchContext context(argc, argv);
    // Beside the executable, in the build folder: a disk, where the commit waits for the flush.
    const QString folder = QCoreApplication::applicationDirPath();
    QTemporaryDir files;
    const QByteArray csv = TeilnehmerFixtures::generated_csv(kRows);
    const QString path = files.filePath("teilnehmer.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size()) {
        std::fprintf(stderr, "Die Teilnehmerliste konnte nicht geschrieben werden.\n");
        return 1;
    }
    file.close();
    const QList<Bare> rows = rows_of(csv);

    ImportRuns runs(kRows);
    for (int i = 0; i < kRuns; ++i)
        runs.add(i + 1, through_the_import(folder, path), bare_inserts(folder, rows));
    const QString file_system = QString::fromUtf8(QStorageInfo(folder).fileSystemType());
    std::printf("Teilnehmerliste mit %d Zeilen, beste von %d Läufen, Datenbank auf %s\n", kRows, kRuns,
                qPrintable(file_system));
    if (file_system == QLatin1String("tmpfs"))
        std::printf("  Achtung: tmpfs liegt im Speicher, der Commit wartet auf keine Platte.\n");
    std::printf("  Import (lesen, prüfen, speichern auf Workern): %8.1f ms\n", runs.ours());
    std::printf("  dieselben Zeilen direkt über sqlite3:          %8.1f ms\n", runs.reference());
    return runs.report(target_ratio, tick_ms, target_pause_ms);
}
