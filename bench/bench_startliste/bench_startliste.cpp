// The run-1 draw and the run-2 order of a race with 2,000 starters in 20 active age groups,
// against the same 2,000 bibs and positions written bare through the sqlite3 library.

#include "database/database.h"
#include "database/transaction.h"
#include "preparation/startliste.h"
#include "preparation/startliste_lauf_2.h"
#include "support/tempdatafolder.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int starters = 2000;
constexpr int runs = 7;

void fill_race()
{
    KovraTransaction transaction;
    KovraDatabase::exec("INSERT INTO veranstaltungen (id, bezeichnung, datum_von) VALUES (1, 'Cup', '2025-01-10')");
    KovraDatabase::exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name, laeufe) VALUES (1, 1, 'Slalom', 2)");
    // 20 groups of one year each, 10 per sex.
    KovraDatabase::exec(R"(
WITH RECURSIVE g(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM g WHERE i < 19)
INSERT INTO wettkampf_altersklassen (id, wettkampf_id, altersklasse, altersklasse_kurz, geschlecht, alter_von,
    alter_bis, startreihenfolge_a, relative_staerke, active)
SELECT i + 1, 1, 'Gruppe ' || i, 'G' || i, CASE WHEN i < 10 THEN 'w' ELSE 'm' END, 10 + i % 10, 10 + i % 10, i + 1, 0, 1
FROM g
)");
    KovraDatabase::exec(QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1)
INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein, verband)
SELECT i + 1, 1, 'Name' || i, 'Vorname', CASE WHEN i % 20 < 10 THEN 'w' ELSE 'm' END, 2014 - i % 10, 'SC ' || (i % 37),
    'V' || (i % 5)
FROM n
)")
                            .arg(starters));
    KovraDatabase::exec("INSERT INTO starter (id, wettkampf_id, wettkaempfer_id, punkte)"
                        " SELECT id, 1, id, (id * 7919) % 20000 / 100.0 FROM wettkaempfer");
    KovraDatabase::exec("UPDATE starter SET wettkampf_altersklassen_id = berechnete_altersklassen_id");
    KovraDatabase::exec("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel,"
                        " gueltig) SELECT id, 1, 1, 360000000 + id * 1000, 360000000 + id * 1000 + 400000"
                        " + (id * 104729) % 200000, 'OK' FROM starter");
    transaction.commit();
}

double median_ms(const std::function<void()> &operation)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(runs / 2);
}

// The same bibs and run-1 positions, one prepared statement each, in one transaction.
void write_bare(sqlite3 *connection)
{
    sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *bib = nullptr;
    sqlite3_stmt *position = nullptr;
    sqlite3_prepare_v2(connection, "UPDATE starter SET startnummer = ?1 WHERE id = ?2", -1, &bib, nullptr);
    sqlite3_prepare_v2(connection,
                       "INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (?1, 1, ?2)"
                       " ON CONFLICT (starter_id, lauf) DO UPDATE SET startposition = excluded.startposition",
                       -1, &position, nullptr);
    for (int id = 1; id <= starters; ++id) {
        sqlite3_bind_int(bib, 1, starters + 1 - id);
        sqlite3_bind_int(bib, 2, id);
        sqlite3_step(bib);
        sqlite3_reset(bib);
        sqlite3_bind_int(position, 1, id);
        sqlite3_bind_int(position, 2, starters + 1 - id);
        sqlite3_step(position);
        sqlite3_reset(position);
    }
    sqlite3_finalize(bib);
    sqlite3_finalize(position);
    sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    TempDataFolder home;
    QCoreApplication app(argc, argv);
    // Only the figures: the statement log would drown them.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QTextStream out(stdout);
    TestDb db;
    db.open_default_connection();
    fill_race();

    sqlite3 *connection = nullptr;
    if (sqlite3_open(db.path().toUtf8().constData(), &connection) != SQLITE_OK) {
        out << "Die Datenbank kann nicht geöffnet werden.\n";
        return 1;
    }
    sqlite3_busy_timeout(connection, 1000);
    const double reference = median_ms([&] { write_bare(connection); });
    sqlite3_close(connection);

    std::mt19937 random(1);
    const double mode_1 = median_ms([&] { Startliste::auslosung(1, 1, QString(), random); });
    const double mode_4 = median_ms([&] { Startliste::auslosung(1, 4, QString(), random); });
    const double run_2 = median_ms([] {
        KovraDatabase::save_starting_order(starter_ids(startliste_lauf_2(1, false, ErgebnisseModi::Reihenfolge::Fis30)),
                                           1, 2);
    });

    out << QStringLiteral("Startliste, %1 Starter in 20 Altersklassen, Median aus %2 Läufen\n").arg(starters).arg(runs);
    out << QStringLiteral("Referenz (sqlite3, Startnummern und Positionen): %1 ms\n").arg(reference, 0, 'f', 1);
    const auto line = [&](const QString &name, double ms) {
        out << QStringLiteral("%1: %2 ms, %3 x Referenz, Ziel unter 100 ms: %4\n")
                   .arg(name)
                   .arg(ms, 0, 'f', 1)
                   .arg(ms / reference, 0, 'f', 2)
                   .arg(ms < 100 ? QStringLiteral("ja") : QStringLiteral("nein"));
    };
    line(QStringLiteral("Auslosung Modus 1"), mode_1);
    line(QStringLiteral("Auslosung Modus 4"), mode_4);
    line(QStringLiteral("2. Lauf Fis30 berechnen und speichern"), run_2);
    return 0;
}
