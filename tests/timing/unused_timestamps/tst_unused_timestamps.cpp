/*
 * Checks which logged device timestamps are offered for a start or a finish that has not been
 * assigned yet. Each test fills the log tables, and where needed the runs in zeiten, by SQL in a
 * fresh database, then calls fetch with "start" or "stop". It compares the stamps it gets back as
 * an ordered list, from the highest to the lowest. When nothing is left to offer, fetch throws,
 * and the message is compared instead.
 */
#include "core/exceptions.h"
#include "database/database.h"
#include "support/testdb.h"
#include "support/testmain.h"
#include "timing/unused_timestamps.h"

namespace {

// Column 1 of a candidate row holds the device timestamp. The row order is kept, so comparing the
// result also checks the sorting.
QList<qlonglong> stamps(const DataFrame &candidates)
{
    QList<qlonglong> result;
    for (int row = 0; row < candidates.row_count(); ++row)
        result.append(candidates.value(row, 1).toLongLong());
    return result;
}

// Turns both outcomes of fetch into text: the message if it throws, "(offered)" if it returns. A
// call that wrongly finds candidates then fails the comparison with a readable value.
QString error_of(const QString &station)
{
    try {
        UnusedTimestamps::fetch(station);
    } catch (const KovraRuntimeException &error) {
        return error.message;
    }
    return QStringLiteral("(offered)");
}

} // namespace

class TestUnusedTimestamps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offers_hand_starts_and_starts_without_later_finish();
    void offers_hand_finishes_intermediates_and_finishes_no_run_holds();
    void names_the_missing_kind();

private:
    std::unique_ptr<TestDb> m_db;
};

void TestUnusedTimestamps::init()
{
    m_db = std::make_unique<TestDb>();
    m_db->open_default_connection();
}

void TestUnusedTimestamps::cleanup()
{
    m_db.reset();
}

void TestUnusedTimestamps::offers_hand_starts_and_starts_without_later_finish()
{
    // Station -1 is a start by hand and -128 a finish by hand, both without a device index. The
    // start 200000 of index 5 drops out because 300000 finishes the same index later, while 400000
    // has no finish at all.
    KovraDatabase::exec("INSERT INTO zeiten_log (geraete_zeitstempel, station, geraete_index, name, datum, geraete_zeit) VALUES"
                        " (100000, -1, NULL, NULL, '2026-01-27', '2026-01-27 08:00:10.000'),"
                        " (200000, 1, 5, '5', '2026-01-27', '2026-01-27 08:00:20.000'),"
                        " (300000, 128, 5, '5', '2026-01-27', '2026-01-27 08:00:30.000'),"
                        " (400000, 1, 6, '6', '2026-01-27', '2026-01-27 08:00:40.000'),"
                        // tindex 7 was used again: its finish of the day before does not count.
                        " (500000, 1, 7, '7', '2026-01-27', '2026-01-27 08:00:50.000'),"
                        " (50000, 128, 7, '7', '2026-01-26', '2026-01-26 08:00:05.000'),"
                        " (600000, -128, NULL, NULL, '2026-01-27', '2026-01-27 08:01:00.000')");
    // The event log adds its own stamps. 400000 stands in both logs and must be offered once, and
    // 700000 drops out because 800000 finishes index 8 later.
    KovraDatabase::exec("INSERT INTO ereignis_log (geraete_zeitstempel, station, geraete_index, geraete_name, geraete_zeit) VALUES"
                        " (400000, 1, 6, '6', '2026-01-27 08:00:40.000'),"
                        " (700000, 1, 8, '8', '2026-01-27 08:01:10.000'),"
                        " (800000, 128, 8, '8', '2026-01-27 08:01:20.000')");

    const DataFrame candidates = UnusedTimestamps::fetch("start");
    QCOMPARE(candidates.columns(), UnusedTimestamps::columns);
    QCOMPARE(stamps(candidates), (QList<qlonglong>{500000, 400000, 100000}));
    QCOMPARE(candidates.row(1), (QVariantList{1, 400000, 1, 6, "6", "2026-01-27 08:00:40.000", QString()}));
    // Row 2 is the hand start 100000, logged with a NULL name, which has to read as empty text.
    QVERIFY(candidates.value(2, 4).toString().isEmpty());
}

void TestUnusedTimestamps::offers_hand_finishes_intermediates_and_finishes_no_run_holds()
{
    // The run of tindex 5 holds the finish 300000; 310000 is a second finish of it. A swap gave
    // the run of tindex 7 the finish 320000, which the event log keeps as a stamp of no run.
    KovraDatabase::exec("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, geraete_index, "
                        "gueltig) VALUES (1, 1, 200000, 300000, 5, 'OK'), (1, 1, 210000, 320000, 7, 'OK')");
    // 300000 is held by a run and 100000 is a start, so neither may be offered. Stations 2 and 64
    // are intermediate stamps and count as possible finishes.
    KovraDatabase::exec("INSERT INTO zeiten_log (geraete_zeitstempel, station, geraete_index, name, datum, geraete_zeit) VALUES"
                        " (100000, -1, NULL, NULL, '2026-01-27', '2026-01-27 08:00:10.000'),"
                        " (300000, 128, 5, '5', '2026-01-27', '2026-01-27 08:00:30.000'),"
                        " (450000, 2, 6, '6', '2026-01-27', '2026-01-27 08:00:45.000'),"
                        " (460000, 64, 6, '6', '2026-01-27', '2026-01-27 08:00:46.000'),"
                        " (600000, -128, NULL, NULL, '2026-01-27', '2026-01-27 08:01:00.000')");
    // 455000 and 310000 stand only in this log, while 450000 stands in both and must appear once.
    // 320000 has lost its index (-1) but is still held by a run, so it has to be recognised by its
    // stamp.
    KovraDatabase::exec("INSERT INTO ereignis_log (geraete_zeitstempel, station, geraete_index, geraete_name, geraete_zeit) VALUES"
                        " (455000, 4, 6, '6', '2026-01-27 08:00:45.500'),"
                        " (450000, 2, 6, '6', '2026-01-27 08:00:45.000'),"
                        " (300000, 128, 5, '5', '2026-01-27 08:00:30.000'),"
                        " (310000, 128, 5, '5', '2026-01-27 08:00:31.000'),"
                        " (320000, 128, -1, '', '2026-01-27 08:00:32.000')");

    const DataFrame candidates = UnusedTimestamps::fetch("stop");
    QCOMPARE(stamps(candidates), (QList<qlonglong>{600000, 460000, 455000, 450000, 310000}));
    // Column 2 is the station, and it keeps the minus sign that marks a finish by hand.
    QCOMPARE(candidates.value(0, 2), QVariant(-128));
}

void TestUnusedTimestamps::names_the_missing_kind()
{
    // The only finish belongs to a run and there is no start, so both kinds come up empty and
    // fetch has to throw for each.
    KovraDatabase::exec("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_ziel, geraete_index, gueltig) "
                        "VALUES (1, 1, 300000, 5, 'OK')");
    KovraDatabase::exec("INSERT INTO zeiten_log (geraete_zeitstempel, station, geraete_index, name, datum, geraete_zeit) VALUES"
                        " (300000, 128, 5, '5', '2026-01-27', '2026-01-27 08:00:30.000')");
    QCOMPARE(error_of("stop"), "Es sind keine nicht zugeordneten Ziel-Zeitstempel in der Datenbank vorhanden");
    QCOMPARE(error_of("start"), "Es sind keine nicht zugeordneten Start-Zeitstempel in der Datenbank vorhanden");
}

KOVRA_TEST_MAIN(TestUnusedTimestamps)
#include "tst_unused_timestamps.moc"
