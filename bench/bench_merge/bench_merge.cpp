// The merge of the device's events into the heat being timed, on the season's database with the
// day's events in the log: as the fetch after a reconnect, the start of the program and every
// finish without its start run it. Beside it the same rows written bare through sqlite3 by their
// ids, the least any merge of them costs. Each run is rolled back, so all runs find the same rows.

#include "bench_window.h"
#include "hauptfenster.h"
#include "saisondatenbank.h"

#include "database/database.h"
#include "database/timing_tables_guard.h"
#include "database/transaction.h"
#include "timing/heat.h"
#include "timing/times_store.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The day's race: its runners all started, those up to `gepollt` with the start the poll stored.
constexpr int laeufer = 150;
// The other 50 runners have only log entries, so the merge has to insert their rows, while for
// these 100 it only has to add the finish.
constexpr int gepollt = 100;
constexpr int standard_runs = 7;
constexpr double target_ms = 100.0;
constexpr qint64 erster_start = 360000000; // 10:00
constexpr qint64 abstand = 300000;         // 30 s
constexpr qint64 laufzeit = 450000;        // 45 s

// Runners start 30 s apart, counted from 1: runner 1 at 360300000, which is 10:00:30, and runner
// 150 at 11:15:00. With 45 s per run the last finish is at 11:15:45, inside the time from 9:00 to
// 13:00 that main sets up.
qint64 start_of(int i)
{
    return erster_start + qint64(i) * abstand;
}

// Date and time of day as one text. The stamp counts 1/10000 s, so dividing by 10 gives
// milliseconds: 360300000 becomes 10:00:30.000.
QString tageszeit(const QDate &tag, qint64 stamp)
{
    return tag.toString(Qt::ISODate) + QLatin1Char(' ')
           + QTime::fromMSecsSinceStartOfDay(int(stamp / 10)).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Today's race in the large event, its starters taken from the event's competitors, and the day's
// device events in both logs; the race's id.
int heute_anlegen(const QDate &heute)
{
    KovraTransaction transaction;
    KovraDatabase::exec(QStringLiteral("INSERT INTO wettkaempfe (veranstaltungs_id, name, disziplin, laeufe, datum, "
                                       "modus_auslosung) VALUES (:v, 'Slalom heute', 'SL', 1, :datum, 1)"),
                        {{":v", Saisondatenbank::grosse_veranstaltung}, {":datum", heute.toString(Qt::ISODate)}});
    // The highest id is that of the race just inserted, as the open transaction keeps other
    // writers out between the two statements.
    const int rennen = KovraDatabase::select_one_field(QStringLiteral("SELECT max(id) FROM wettkaempfe")).toInt();
    // Bibs are given from 1 in the order of the competitors' ids. They equal the runner numbers
    // used for the device events, which is how a time finds its starter.
    KovraDatabase::exec(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id, startnummer) "
                                       "SELECT :w, id, row_number() OVER (ORDER BY id) FROM wettkaempfer "
                                       "WHERE veranstaltungs_id = :v ORDER BY id LIMIT :n"),
                        {{":w", rennen}, {":v", Saisondatenbank::grosse_veranstaltung}, {":n", laeufer}});
    QVariantList ereignisse;
    for (int i = 1; i <= laeufer; ++i) {
        const QString bib = QString::number(i);
        // Two events per runner, the start at station 1 and the finish at station 128, 45 s later.
        for (const auto &[station, stamp] : {std::pair{1, start_of(i)}, {128, start_of(i) + laufzeit}}) {
            const QVariantMap record{{"c", QString::number(station)}, {"i", bib}, {"m", QString::number(stamp)},
                                     {"n", bib}, {"d", heute.toString(Qt::ISODate)},
                                     {"t", tageszeit(heute, stamp).mid(11)}};
            ereignisse << record;
            // Each event is saved singly to one log here, and the collected list goes to the other
            // after the loop, so both logs hold the same events.
            KovraTimesStore::save_event_to_log(record);
        }
        if (i <= gepollt)
            KovraDatabase::exec(QStringLiteral("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, gueltig, "
                                               "geraete_index, geraete_name) VALUES (:w, 1, :start, 'AdS', :i, :i)"),
                                {{":w", rennen}, {":start", start_of(i)}, {":i", i}});
    }
    KovraTimesStore::save_timestamps_to_log(ereignisse);
    // The commit has to come before the bare connection looks for the rows, since another
    // connection sees only what is committed.
    transaction.commit();
    return rennen;
}

// The merge's effect written bare by the rows' ids on a connection of its own, rolled back.
class Bare
{
public:
    Bare(const QString &path, int rennen, const QDate &heute) : m_rennen(rennen), m_heute(heute)
    {
        // A failed open leaves the object unusable but still safe to destroy: the handle is closed
        // in the destructor, and sqlite3_close_v2 accepts a null pointer.
        m_ok = sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        sqlite3_stmt *ids = nullptr;
        // Ordered by device index, so the id at position i - 1 belongs to runner i.
        if (m_ok && sqlite3_prepare_v2(m_db, "SELECT id FROM zeiten WHERE wettkampf_id = ?1 ORDER BY geraete_index", -1,
                                       &ids, nullptr)
                        == SQLITE_OK) {
            sqlite3_bind_int(ids, 1, rennen);
            while (sqlite3_step(ids) == SQLITE_ROW)
                m_ids << sqlite3_column_int64(ids, 0);
        }
        sqlite3_finalize(ids);
        // Exactly the 100 rows stored in advance must be found. Any other number would shift the
        // ids against the runners, and the updates would hit the wrong rows.
        m_ok = m_ok && m_ids.size() == gepollt;
    }
    ~Bare() { sqlite3_close_v2(m_db); }
    bool ok() const { return m_ok; }

    // Milliseconds, or -1 when a statement failed.
    double run()
    {
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt *insert = nullptr;
        sqlite3_stmt *finish = nullptr;
        // The chain stops at the first failure. Statements not prepared stay null, which the
        // finalize calls below accept.
        bool ok = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
                  && sqlite3_prepare_v2(m_db,
                                        "INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, gueltig, "
                                        "geraete_index, geraete_name, geraete_datum_start, starter_id) VALUES (?1, 1, "
                                        "?2, 'AdS', ?3, ?3, ?4, (SELECT id FROM starter WHERE wettkampf_id = ?1 AND "
                                        "startnummer = ?3))",
                                        -1, &insert, nullptr)
                         == SQLITE_OK
                  && sqlite3_prepare_v2(m_db,
                                        "UPDATE zeiten SET zeitstempel_ziel = ?1, geraete_datum_ziel = ?2, gueltig = "
                                        "'OK' WHERE id = ?3",
                                        -1, &finish, nullptr)
                         == SQLITE_OK;
        // A copy, because the ids of the inserted rows are added to it. Those rows vanish with the
        // rollback, so the next run has to start again from the 100 lasting ones.
        QList<qint64> ids = m_ids;
        for (int i = gepollt + 1; ok && i <= laeufer; ++i) {
            const QByteArray zeit = tageszeit(m_heute, start_of(i)).toUtf8();
            sqlite3_bind_int(insert, 1, m_rennen);
            sqlite3_bind_int64(insert, 2, start_of(i));
            sqlite3_bind_int(insert, 3, i);
            sqlite3_bind_text(insert, 4, zeit.constData(), int(zeit.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            // A statement has to be reset before it can be bound and run again.
            sqlite3_reset(insert);
            // Runner 101's new id lands at position 100, which continues the order the updates
            // rely on.
            ids << sqlite3_last_insert_rowid(m_db);
        }
        for (int i = 1; ok && i <= laeufer; ++i) {
            const QByteArray zeit = tageszeit(m_heute, start_of(i) + laufzeit).toUtf8();
            sqlite3_bind_int64(finish, 1, start_of(i) + laufzeit);
            sqlite3_bind_text(finish, 2, zeit.constData(), int(zeit.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(finish, 3, ids.at(i - 1));
            ok = sqlite3_step(finish) == SQLITE_DONE;
            sqlite3_reset(finish);
        }
        // Both statements are finalized before the rollback, and this part also runs after a
        // failure, so the connection is left without an open transaction for the next run.
        sqlite3_finalize(insert);
        sqlite3_finalize(finish);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return ok ? double(timer.nsecsElapsed()) / 1e6 : -1.0;
    }

private:
    sqlite3 *m_db = nullptr;
    const int m_rennen;
    const QDate m_heute;
    QList<qint64> m_ids;
    bool m_ok = false;
};

} // namespace

int main(int argc, char *argv[])
{
    BenchContext context(argc, argv);
    // A number gives another number of runs, for a quick look.
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : standard_runs;
    Ziele ziele;
    QTemporaryDir ordner(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_merge-XXXXXX"));
    const QString saison = ordner.filePath(QStringLiteral("saison.sqlite"));
    const Saisondatenbank::Inhalt inhalt = Saisondatenbank::anlegen(saison, Saisondatenbank::Umfang::Saison);
    ziele.arbeit(inhalt.zeiten >= 100000, QStringLiteral("die Saisondatenbank hat nicht den verlangten Umfang"));
    // The merge runs on the intake's writer in the program.
    KovraDatabase::open_default_connection(saison);
    // The permission is given to this connection's handle, so the connection has to be open, and
    // it has to come before the first writes to the timing tables.
    TimingTablesGuard::allow(KovraDatabase::sqlite_handle());
    const QDate heute = QDate::currentDate();
    const int rennen = heute_anlegen(heute);
    // The heat was chosen at 9:00 in the morning.
    const Heat heat{rennen, 1, QDateTime(heute, QTime(9, 0))};
    // A fixed time after the last finish, so the result does not depend on the hour at which the
    // benchmark is run.
    const KovraTimesStore::Clock clock = [heute] { return QDateTime(heute, QTime(13, 0)); };
    Bare bare(saison, rennen, heute);
    ziele.arbeit(bare.ok(), QStringLiteral("die reinen Anweisungen finden die Zeilen des Laufs nicht"));

    QList<double> merge_ms;
    QList<double> bare_ms;
    bool richtig = true;
    // Without the bare rows no run is made at all. The lists then stay empty and main returns
    // before it takes a median.
    for (int run = 0; run < runs && bare.ok(); ++run) {
        {
            KovraTransaction transaction;
            QElapsedTimer timer;
            timer.start();
            const OrderedRecord counts = KovraTimesStore::merge_missing_times_from_log_to_zeiten(heat, clock);
            // The time is read before the counts are checked, so the checks are not part of it.
            merge_ms << double(timer.nsecsElapsed()) / 1e6;
            // Expected are 50 starts, those not stored in advance, and all 150 finishes. Each run
            // must give the same counts, which also shows that the rollback of the one before took
            // effect.
            richtig = richtig && counts.value("start").toInt() == laeufer - gepollt
                      && counts.value("ziel").toInt() == laeufer;
        }
        // Run only after the merge's transaction has ended with its block. While that one still
        // held the write lock, the first insert on the other connection would fail as busy.
        bare_ms << bare.run();
    }
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    ziele.arbeit(richtig, QStringLiteral("der Abgleich übernahm nicht alle Starts und Zielzeiten des Tages"));
    // The comparison is exact because a failed run returns this very value and a measured time is
    // never negative.
    ziele.arbeit(!bare_ms.contains(-1.0), QStringLiteral("die reinen Anweisungen scheiterten"));
    if (merge_ms.isEmpty())
        return ziele.exit_code();

    std::printf("Abgleich der Zeitstempel des Tages (%d Starts, %d Zielzeiten, %d Starts schon vom Poll) in einen Lauf "
                "der Saisondatenbank (%d Zeiten), Median aus %d Läufen:\n",
                laeufer, laeufer, gepollt, inhalt.zeiten, runs);
    const double median_merge = median(merge_ms);
    const double median_bare = median(bare_ms);
    std::printf("  merge_missing_times_from_log_to_zeiten: %.1f ms (höchstens %.1f ms)\n", median_merge,
                percentile(merge_ms, 1.0));
    // The ratio tells how much the merge costs beyond the plain writes. It is only printed; the
    // target applies to the merge's median.
    std::printf("  dieselben Zeilen direkt über sqlite3 nach ihren ids: %.1f ms (Verhältnis %.1f)\n", median_bare,
                median_merge / median_bare);
    std::printf("  Ziel: höchstens %.0f ms - %s\n", target_ms, ziele.pruefen(median_merge <= target_ms));
    return ziele.exit_code();
}
