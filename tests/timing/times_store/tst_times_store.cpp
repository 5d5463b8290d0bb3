/*
 * Runs KovraTimesStore against a small database that is built anew for each test. Stamps from
 * polls, impulses and hand input go into the log tables or straight into the times rows, the merge
 * later fills those rows from the log, and corrections mark, swap, rename or invalidate them. A
 * test prepares rows with insert_row or through the store, performs its action and compares what
 * states or select_rows reads back. Clocks are passed in as functions, so results do not depend on
 * the day of the test run. Expected warnings have to be announced before the call that logs them.
 */
#include "core/exceptions.h"
#include "database/database.h"
#include "database/transaction.h"
#include "timing/times_store.h"

#include "support/testdb.h"
#include "support/testmain.h"

#include <QMap>
#include <QRegularExpression>

#include <sqlite3.h>

#include <functional>
#include <memory>

using Action = std::function<void()>;
// The data tables carry the action to run as a column, and QTest keeps column values by metatype.
// The macro specialises a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

namespace {

// The fixture's race and run, its starters' bibs and the attempt most tests stamp.
constexpr int W = 1;
constexpr int L = 1;
// Stamps count tenths of a millisecond within the day: 10:00 is 360000000 and the last valid stamp
// is 863999999. A run's time is kept in hundredths of a second, so a finish at START + 451000
// gives 4510, shown as 45,10.
constexpr qint64 START = 3700000;
const QString TINDEX = QStringLiteral("17");
// A NULL as the access layer reads it.
const QVariant NUL = QVariant(QString());

// The returned function holds the parsed moment by value and answers the same time at every call.
const KovraTimesStore::Clock clock_at(const QString &moment)
{
    const QDateTime time = QDateTime::fromString(moment, Qt::ISODateWithMs);
    return [time] { return time; };
}

// The day has to agree with the default date of device_event and with the race date inserted by
// init, since the merge takes its day from this clock when none is given.
const KovraTimesStore::Clock race_day = clock_at("2025-01-27T10:00:00.000");

// The defaults describe an impulse of bib 7 on the race day. The fraction has four digits on
// purpose of coverage: the store keeps three of them.
QVariantMap device_event(const QString &c, const QString &i, qint64 m, const QString &n = "7",
                  const QString &d = "2025-01-27", const QString &t = "10:11:12.3456")
{
    QVariantMap record{{"c", c}, {"i", i}, {"m", QString::number(m)}, {"d", d}, {"t", t}};
    // A null name leaves the entry out altogether, as for an impulse without a name; an empty but
    // non-null name would still be inserted.
    if (!n.isNull())
        record.insert("n", n);
    return record;
}

// An entry of the poll's answer. It has neither date nor time of day, so the store has to find
// those elsewhere when it logs the start.
QVariantMap on_course(const QString &index, qint64 start, const QString &name)
{
    return {{"index", index}, {"start", QString::number(start)}, {"name", name}};
}

QVariantList select_rows(const QString &sql, const QVariantMap &params = {})
{
    // A select without a result becomes an empty list, so it appears as a failed comparison in the
    // test. Rows of one column come back as plain values, rows of several columns as nested lists.
    return KovraDatabase::select(sql, params).value_or(QVariantList());
}

// "run:state" of the times rows in table order.
QStringList states()
{
    QStringList out;
    for (const QVariant &row : select_rows("SELECT lauf_nr, gueltig FROM zeiten ORDER BY id"))
        out << row.toList().value(0).toString() + ":" + row.toList().value(1).toString();
    return out;
}

// Writes the row directly and bypasses the store's checks, which makes combinations possible that
// the store itself would refuse or correct, such as "OK" with a run time of 0. Invalid values
// become NULL.
void insert_row(const QVariant &starter, int lauf, const QVariant &start, const QVariant &finish, const QString &state,
                const QVariant &index = TINDEX, const QString &name = "7")
{
    KovraDatabase::exec("INSERT INTO zeiten (starter_id, wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, "
                        "gueltig, geraete_index, geraete_name) VALUES (:s, :w, :l, :start, :ziel, :g, :i, :n)",
                        {{":s", starter}, {":w", W}, {":l", lauf}, {":start", start}, {":ziel", finish},
                         {":g", state}, {":i", index}, {":n", name}});
}

// An empty result means that nothing was thrown, so tests of successful actions can expect "" from
// the same call. Exceptions outside KovraError pass through.
QString text_of(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const KovraError &e) {
        return e.message;
    }
    return {};
}

// The virtual machine's steps of every statement run by `fn` on the application's connection,
// by statement text: they grow with the rows a statement reads, not with the depth of an index.
QMap<QString, qint64> steps_of(const std::function<void()> &fn)
{
    QMap<QString, qint64> steps;
    sqlite3 *connection = KovraDatabase::sqlite_handle();
    // SQLite takes a plain function pointer, so the lambda captures nothing and receives the map
    // through the context argument.
    const auto profile = [](unsigned, void *context, void *statement, void *) {
        auto *stmt = static_cast<sqlite3_stmt *>(statement);
        (*static_cast<QMap<QString, qint64> *>(context))[QString::fromUtf8(sqlite3_sql(stmt))] +=
            sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        // The last argument of the status call above resets the counter, so a prepared statement
        // that is run again adds its new steps and not its total. The key is the text with
        // placeholders, which lets two measurements with different values be compared.
        return 0;
    };
    sqlite3_trace_v2(connection, SQLITE_TRACE_PROFILE, profile, &steps);
    fn();
    // The callback holds a pointer to the local map, so it has to be removed before the function
    // returns.
    sqlite3_trace_v2(connection, 0, nullptr, nullptr);
    return steps;
}

} // namespace

// QTest calls init before and cleanup after every test and every data row, so a row never sees
// what an earlier one stored. Ids therefore start at 1 in each case, which several tests rely on.
class TestTimesStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;

private Q_SLOTS:
    // A fresh database per test: one race with bibs 7 (starter 1) and 8 (starter 2), both in age
    // group "U12", and a second race (id 2) of the same day.
    void init()
    {
        m_db = std::make_unique<TestDb>();
        // The store and the helpers reach the database through static functions, so this
        // connection has to be open before the first insert.
        m_db->open_default_connection();
        KovraDatabase::exec("INSERT INTO veranstaltungen (id, bezeichnung, datum_von) VALUES (1, 'Cup', '2025-01-27')");
        // Race 1 has four runs, which the tests of earlier runs need; race 2 exists to show that
        // its rows are left alone.
        KovraDatabase::exec("INSERT INTO wettkaempfe (id, veranstaltungs_id, name, disziplin, laeufe, datum) "
                            "VALUES (1, 1, 'Slalom', 'SL', 4, '2025-01-27'), (2, 1, 'Riesenslalom', 'RS', 1, '2025-01-27')");
        KovraDatabase::exec("INSERT INTO wettkampf_altersklassen (id, wettkampf_id, altersklasse, altersklasse_kurz, "
                            "geschlecht, alter_von, alter_bis, startreihenfolge_a, active) "
                            "VALUES (1, 1, 'Schüler U12', 'U12', 'm', 0, 99, 1, 1)");
        KovraDatabase::exec("INSERT INTO wettkaempfer (id, veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein) "
                            "VALUES (1, 1, 'Muster', 'Max', 'm', 2014, 'SC Tal'), (2, 1, 'Berg', 'Ben', 'm', 2014, 'SV See')");
        // The same person starts in race 2 with bib 7 as well, so a lookup by bib that forgets the
        // race would find two starters.
        KovraDatabase::exec("INSERT INTO starter (id, wettkampf_id, wettkaempfer_id, wettkampf_altersklassen_id, startnummer) "
                            "VALUES (1, 1, 1, 1, 7), (2, 1, 2, 1, 8), (3, 2, 1, 1, 7)");
    }

    void cleanup() { m_db.reset(); }

    void transitions_data()
    {
        QTest::addColumn<QString>("from"); // state of the one existing row (start stamp START), "" for none
        QTest::addColumn<QVariant>("finish");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("after");
        const QVariant none;
        // Returns an action with the stamp captured by value, because it runs later, after this
        // function has ended.
        const auto finish_at = [](qint64 m) { return [m] { KovraTimesStore::save_finish_time_to_zeiten(device_event("128", TINDEX, m), W, L); }; };
        const auto merge = [](const QVariantList &log) {
            // An empty log makes the merge work on the existing row alone, which is how the
            // corrections of hand-edited states are reached. The heat has no chosen moment here,
            // so the start is not limited by one.
            return [log] {
                if (!log.isEmpty())
                    KovraTimesStore::save_timestamps_to_log(log);
                KovraTimesStore::merge_missing_times_from_log_to_zeiten(Heat{W, L, {}}, race_day);
            };
        };
        QTest::newRow("none -> AdS by the poll") << "" << none
            << Action([] { KovraTimesStore::save_start_time_to_zeiten({on_course(TINDEX, START, "7")}, W, L); })
            << QStringList{"1:AdS"};
        QTest::newRow("none -> AdS by the merge") << "" << none << Action(merge({device_event("1", TINDEX, START)}))
                                                << QStringList{"1:AdS"};
        QTest::newRow("AdS -> OK by a finish") << "AdS" << none << Action(finish_at(START + 451000)) << QStringList{"1:OK"};
        QTest::newRow("AdS -> NiZ by a finish on the start stamp") << "AdS" << none << Action(finish_at(START))
                                                                 << QStringList{"1:NiZ"};
        // 50 ticks are half a hundredth of a second. The run time comes out as 0, which is no
        // valid time, so the row must not become "OK".
        QTest::newRow("AdS -> NiZ by a finish under a hundredth after the start") << "AdS" << none
            << Action(finish_at(START + 50)) << QStringList{"1:NiZ"};
        QTest::newRow("AdS -> OK by the merge") << "AdS" << none << Action(merge({device_event("128", TINDEX, START + 451000)}))
                                              << QStringList{"1:OK"};
        QTest::newRow("AdS -> NiZ by the merge with zeit 0") << "AdS" << none << Action(merge({device_event("128", TINDEX, START + 50)}))
                                                           << QStringList{"1:NiZ"};
        QTest::newRow("AdS -> NiZ by did not finish") << "AdS" << none
            << Action([] { KovraTimesStore::mark_did_not_finish(TINDEX, "7", W, L); }) << QStringList{"1:NiZ"};
        // The row has both stamps and a run time above 0, so the merge no longer accepts "NiZ"
        // although no new stamp came in.
        QTest::newRow("hand NiZ with a time -> OK by the merge") << "NiZ" << QVariant(START + 451000) << Action(merge({}))
                                                               << QStringList{"1:OK"};
        QTest::newRow("OK -> NiZ by did not finish") << "OK" << QVariant(START + 451000)
            << Action([] { KovraTimesStore::mark_did_not_finish(TINDEX, "7", W, L); }) << QStringList{"1:NiZ"};
        QTest::newRow("DQ -> NiZ by did not finish") << "DQ" << QVariant(START + 451000)
            << Action([] { KovraTimesStore::mark_did_not_finish(TINDEX, "7", W, L); }) << QStringList{"1:NiZ"};
        // 99 ticks are the largest distance that still gives a run time of 0; from 100 on it would
        // be 1.
        QTest::newRow("OK with zeit 0 -> NiZ by the merge") << "OK" << QVariant(START + 99) << Action(merge({}))
                                                          << QStringList{"1:NiZ"};
        QTest::newRow("DQ with zeit 0 -> NiZ by the merge") << "DQ" << QVariant(START) << Action(merge({}))
                                                          << QStringList{"1:NiZ"};
        QTest::newRow("NiZ -> DQ") << "NiZ" << none
            << Action([] { KovraTimesStore::mark_dq("7", TINDEX, W, L, false, QString("Tor 12")); }) << QStringList{"1:DQ"};
        // The undo returns to "OK" because the row has a run time; without one it is refused, as
        // correctionsChangeOneRowOrNothing shows.
        QTest::newRow("DQ with a time -> OK by undo") << "DQ" << QVariant(START + 451000)
            << Action([] { KovraTimesStore::mark_dq("7", TINDEX, W, L, true); }) << QStringList{"1:OK"};
        QTest::newRow("none -> NaS") << "" << none << Action([] { KovraTimesStore::mark_not_at_start("7", W, L); })
                                     << QStringList{"1:NaS"};
        // With no row to change, the mark creates one, so a runner whose start was never received
        // can still be recorded.
        QTest::newRow("none -> NiZ by did not finish") << "" << none
            << Action([] { KovraTimesStore::mark_did_not_finish(TINDEX, "7", W, L); }) << QStringList{"1:NiZ"};
        QTest::newRow("OK stays OK at a second finish") << "OK" << QVariant(START + 451000) << Action(finish_at(START + 460000))
                                                      << QStringList{"1:OK"};
        // An invalidated row is not deleted: it moves to run 0 and keeps its state.
        QTest::newRow("OK -> run 0 by invalidating") << "OK" << QVariant(START + 451000)
            << Action([] { KovraTimesStore::invalidate_time(W, L, "7", TINDEX); }) << QStringList{"0:OK"};
        const auto swapped_to = [](qint64 m) {
            // The entry names the index, the new finish stamp and its device time; a stamp of 0
            // takes the finish away.
            return [m] { KovraTimesStore::take_swapped_finishes(W, L, {{TINDEX, m, QVariant()}}); };
        };
        QTest::newRow("AdS -> OK by a swapped finish") << "AdS" << none << Action(swapped_to(START + 451000))
                                                     << QStringList{"1:OK"};
        QTest::newRow("NiZ -> OK by a swapped finish") << "NiZ" << none << Action(swapped_to(START + 451000))
                                                     << QStringList{"1:OK"};
        QTest::newRow("OK -> NiZ by a swapped finish on the start stamp") << "OK" << QVariant(START + 451000)
                                                                        << Action(swapped_to(START)) << QStringList{"1:NiZ"};
        QTest::newRow("AdS -> NiZ by a swapped finish under a hundredth after the start") << "AdS" << none
            << Action(swapped_to(START + 99)) << QStringList{"1:NiZ"};
        // A swap may change the stamp of a disqualified run but not lift the disqualification.
        QTest::newRow("DQ stays DQ with a swapped finish") << "DQ" << QVariant(START + 451000)
                                                         << Action(swapped_to(START + 460000)) << QStringList{"1:DQ"};
        QTest::newRow("OK -> AdS by swapping the finish away") << "OK" << QVariant(START + 451000)
                                                             << Action(swapped_to(0)) << QStringList{"1:AdS"};
        // A finish before the start cannot be kept, so the row ends without one and counts as on
        // course again.
        QTest::newRow("OK -> AdS by a swapped finish before the start") << "OK" << QVariant(START + 451000)
                                                                      << Action(swapped_to(START - 1)) << QStringList{"1:AdS"};
        QTest::newRow("NaS -> deleted by removing") << "" << none
            << Action([] {
                   KovraTimesStore::mark_not_at_start("7", W, L);
                   KovraTimesStore::remove_not_at_start("7", W, L);
               })
            << QStringList();
        // The poll's start belongs to starter 1, so the "NaS" row of the same starter gives way
        // and one row remains.
        QTest::newRow("NaS -> deleted by the poll's insert") << "" << none
            << Action([] {
                   KovraTimesStore::mark_not_at_start("7", W, L);
                   KovraTimesStore::save_start_time_to_zeiten({on_course(TINDEX, START, "7")}, W, L);
               })
            << QStringList{"1:AdS"};
    }

    void transitions()
    {
        QFETCH(QString, from);
        QFETCH(QVariant, finish);
        QFETCH(Action, action);
        QFETCH(QStringList, after);
        // The row gets starter 1 and index 17, the ones the actions address. An empty state stands
        // for a heat without rows.
        if (!from.isEmpty())
            insert_row(1, L, START, finish, from);
        action();
        QCOMPARE(states(), after);
    }

    void finishBeforeStartReachesTheRowThroughTheMerge()
    {
        const QVariantMap finish = device_event("128", TINDEX, START + 451234);
        // The finish comes before its start is known. There is no row to stamp, so the store warns
        // and leaves the impulse to the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Kein passender Eintrag in Zeiten für wettkampf_id=1, "
                                                              "lauf_nr=1, geraete_index=17 gefunden! Geräte-Zeitstempel: 4151234$"));
        KovraTimesStore::save_event_to_log(finish);
        KovraTimesStore::save_finish_time_to_zeiten(finish, W, L);
        QVERIFY(states().isEmpty());
        // The device's 10:11:12.3456 is cut to 10:11:12.345, not rounded to 346.
        QCOMPARE(select_rows("SELECT geraete_zeitstempel, station, geraete_index, geraete_name, geraete_zeit FROM ereignis_log"),
                 QVariantList({QVariantList{4151234, 128, 17, "7", "2025-01-27 10:11:12.345"}}));

        KovraTimesStore::save_timestamps_to_log({device_event("1", TINDEX, START, "7", "2025-01-27", "10:04:20.0001"), finish});
        const OrderedRecord counts = KovraTimesStore::merge_missing_times_from_log_to_zeiten(Heat{W, L, {}}, race_day, QString("2025-01-27"));
        QCOMPARE(counts.keys(), QStringList({"start", "ziel", "starter_id", "zwischenzeiten"}));
        QCOMPARE(counts.value("start").toInt(), 1);
        QCOMPARE(counts.value("ziel").toInt(), 1);
        // The merge inserts the start without a starter and links it in the same call through bib
        // 7, hence this third count.
        QCOMPARE(counts.value("starter_id").toInt(), 1);
        QCOMPARE(counts.value("zwischenzeiten").toInt(), 0);
        // 4151234 - 3700000 = 451234 ticks, which gives 4512 hundredths.
        QCOMPARE(select_rows("SELECT starter_id, gueltig, zeit, geraete_datum_start, geraete_datum_ziel FROM zeiten"),
                 QVariantList({QVariantList{1, "OK", 4512, "2025-01-27 10:04:20.000", "2025-01-27 10:11:12.345"}}));
    }

    // A stamp that cannot be a time of the attempt stays in the log; the row stays as it was.
    void finishesThatCannotBeTimesAreRefused_data()
    {
        QTest::addColumn<QVariant>("finish");  // of the row before (start stamp START)
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QVariantList>("row");  // finish stamp and state after
        const QVariant none;
        const int refused = int(StampVerdict::Kind::Refused);
        QTest::newRow("before the start") << none << QString::number(START - 1) << refused
            << "Zielzeit für Startnummer 7 (Index 17) nicht gespeichert: der Zeitstempel 3699999 liegt vor dem Start (3700000)."
            << QVariantList{NUL, "AdS"};
        // This number does not fit into 64 bits. It has to be refused by its text and must not
        // wrap into a valid stamp.
        QTest::newRow("far beyond the day") << none << "100000000000000000000" << refused
            << "Zielzeit für Startnummer 7 (Index 17) nicht gespeichert: der Zeitstempel \"100000000000000000000\" liegt nicht im Tag."
            << QVariantList{NUL, "AdS"};
        // 24 * 3600 * 10000 = 864000000 is midnight of the next day and so the first stamp outside
        // the day.
        QTest::newRow("one past the day") << none << "864000000" << refused
            << "Zielzeit für Startnummer 7 (Index 17) nicht gespeichert: der Zeitstempel \"864000000\" liegt nicht im Tag."
            << QVariantList{NUL, "AdS"};
        // The first finish stays valid. The reason names both times, 45,10 and 46,00, because the
        // user has to decide which one counts.
        QTest::newRow("a second finish") << QVariant(START + 451000) << QString::number(START + 460000) << refused
            << "Zweite Zielzeit für Startnummer 7 (Index 17): 45,10 bleibt gewertet, 46,00 steht im Protokoll und kann mit "
               "\"Zeit bearbeiten\" übernommen werden."
            << QVariantList{START + 451000, "OK"};
        // The device may send an impulse again; an identical stamp is neither an error nor a
        // reason for a warning.
        QTest::newRow("the same finish again") << QVariant(START + 451000) << QString::number(START + 451000)
            << int(StampVerdict::Kind::Repeated) << QString() << QVariantList{START + 451000, "OK"};
        QTest::newRow("the last stamp of the day") << none << "863999999" << int(StampVerdict::Kind::Stored) << QString()
            << QVariantList{863999999, "OK"};
    }

    void finishesThatCannotBeTimesAreRefused()
    {
        QFETCH(QVariant, finish);
        QFETCH(QString, stamp);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QFETCH(QVariantList, row);
        // The state has to fit the stamps, since a refused finish must leave exactly this row
        // behind.
        insert_row(1, L, START, finish, finish.isValid() ? "OK" : "AdS");
        // The reason in the verdict and the logged warning are the same text. Stored and repeated
        // stamps have no reason.
        if (!reason.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(reason));
        QVariantMap record = device_event("128", TINDEX, 0);
        // The stamp goes in as text afterwards, because the helper takes a 64-bit number and could
        // not carry the oversized one.
        record.insert("m", stamp);
        const StampVerdict verdict = KovraTimesStore::save_finish_time_to_zeiten(record, W, L);
        QCOMPARE(int(verdict.kind), kind);
        QCOMPARE(verdict.reason, reason);
        QCOMPARE(select_rows("SELECT zeitstempel_ziel, gueltig FROM zeiten"), QVariantList({row}));
    }

    void intermediatesKeepTheFirstStampOfTheRun()
    {
        insert_row(1, L, START, QVariant(), "AdS");
        QTest::ignoreMessage(QtWarningMsg, "Zwischenzeit für Startnummer 7 (Index 17) nicht gespeichert: der Zeitstempel "
                                           "3690000 liegt vor dem Start (3700000).");
        QCOMPARE(int(KovraTimesStore::save_intermediate_time_to_zeiten(device_event("2", TINDEX, START - 10000), W, L).kind),
                 int(StampVerdict::Kind::Refused));
        KovraTimesStore::save_intermediate_time_to_zeiten(device_event("2", TINDEX, START + 100000), W, L);
        // Unlike a second finish, a later intermediate with a different stamp is not refused with
        // a warning but counts as repeated; the first stamp of the run stays.
        QCOMPARE(int(KovraTimesStore::save_intermediate_time_to_zeiten(device_event("2", TINDEX, START + 120000), W, L).kind),
                 int(StampVerdict::Kind::Repeated));
        QCOMPARE(select_rows("SELECT zeitstempel_zz1 FROM zeiten"), QVariantList({START + 100000}));
    }

    // The merge claims a start only from the heat's first stored start on or, without one, from
    // the moment the heat was chosen; older starts belong to an earlier run or a training.
    void mergeClaimsOnlyStartsThatCanBelongToTheHeat_data()
    {
        QTest::addColumn<bool>("first_start");  // the heat has a stored start at 10:00:00
        QTest::addColumn<QString>("chosen_at");
        QTest::addColumn<QVariantList>("claimed");
        // Starts of the day in the log by timing index: 17 at 09:00, 19 at 09:59:59.9999, 18 at
        // 10:00 (the heat's stored start, where it has one), 20 just after, 21 at 10:30; 22 is no
        // stamp of the day.
        QTest::newRow("from its first stored start") << true << "2025-01-27T10:20:00.000" << QVariantList{18, 20, 21};
        // The stored start at 10:00 wins over the earlier choice at 09:30, so index 19 stays out
        // although it lies after the choice.
        QTest::newRow("before its first stored start") << true << "2025-01-27T09:30:00.000" << QVariantList{18, 20, 21};
        // Without a stored start the choice at 09:30 is the limit: index 17 at 09:00 is left out,
        // 19 at 09:59:59.9999 is claimed.
        QTest::newRow("without one, from the choice") << false << "2025-01-27T09:30:00.000" << QVariantList{18, 19, 20, 21};
        // The heat was chosen at 18:00 the day before. Comparing times of day alone would reject
        // every start, so the date of the choice has to count too.
        QTest::newRow("chosen on another day") << false << "2025-01-26T18:00:00.000" << QVariantList{17, 18, 19, 20, 21};
        // An empty text gives an invalid moment, which sets no limit. Index 22 still stays out
        // because its stamp is outside the day.
        QTest::newRow("no moment known") << false << QString() << QVariantList{17, 18, 19, 20, 21};
    }

    void mergeClaimsOnlyStartsThatCanBelongToTheHeat()
    {
        QFETCH(bool, first_start);
        QFETCH(QString, chosen_at);
        QFETCH(QVariantList, claimed);
        constexpr qint64 ten = 360000000;
        // This row exists before the merge, so index 18 appears among the claimed ones without
        // having been claimed.
        if (first_start)
            insert_row(1, L, ten, QVariant(), "AdS", "18");
        // 36000000 ticks are one hour and 18000000 half an hour; the single ticks around 10:00
        // test the limit itself.
        KovraTimesStore::save_timestamps_to_log({device_event("1", "17", ten - 36000000), device_event("1", "19", ten - 1),
                                                 device_event("1", "18", ten), device_event("1", "20", ten + 1),
                                                 device_event("1", "21", ten + 18000000),
                                                 device_event("1", "22", 864000000)});
        const Heat heat{W, L, QDateTime::fromString(chosen_at, Qt::ISODateWithMs)};
        KovraTimesStore::merge_missing_times_from_log_to_zeiten(heat, race_day);
        QCOMPARE(select_rows("SELECT geraete_index FROM zeiten ORDER BY geraete_index"), claimed);
    }

    void impulsesWithoutHeatOrStationAreDropped_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<int>("wettkampf");
        QTest::addColumn<QString>("warning");
        QTest::newRow("finish without race") << "128" << 0 << "^Websocket-Nachricht verworfen, da noch kein Wettkampf/Lauf ausgewählt war: \\{";
        QTest::newRow("intermediate without race") << "2" << 0 << "^Websocket-Nachricht verworfen, da noch kein Wettkampf";
        // Station 16 is the fourth intermediate, but a times row has places for three, so the
        // impulse is dropped although a heat is chosen.
        QTest::newRow("intermediate 4") << "16" << W << "^Websocket-Nachricht verworfen, da Station 16 keine bekannte Zwischenzeit-Station ist: \\{";
    }

    void impulsesWithoutHeatOrStationAreDropped()
    {
        QFETCH(QString, station);
        QFETCH(int, wettkampf);
        QFETCH(QString, warning);
        insert_row(1, L, START, QVariant(), "AdS");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        const QVariantMap record = device_event(station, TINDEX, START + 1000);
        if (station == "128")
            KovraTimesStore::save_finish_time_to_zeiten(record, wettkampf, L);
        else
            KovraTimesStore::save_intermediate_time_to_zeiten(record, wettkampf, L);
        // COALESCE returns the first stamp that is set, so "leer" proves in one value that none of
        // the four columns was written.
        QCOMPARE(select_rows("SELECT COALESCE(zeitstempel_ziel, zeitstempel_zz1, zeitstempel_zz2, zeitstempel_zz3, 'leer'), gueltig FROM zeiten"),
                 QVariantList({QVariantList{"leer", "AdS"}}));
    }

    void onlyTheNewestRowOfAnAttemptIsStamped()
    {
        // A "NiZ" row marked before the start was polled, then the start row.
        KovraTimesStore::mark_did_not_finish(TINDEX, "7", W, L);
        // The start does not complete the "NiZ" row but adds a second one with the same index.
        // From here on two rows match the impulses, and the newer one has to receive them.
        KovraTimesStore::save_start_time_to_zeiten({on_course(TINDEX, START, "7")}, W, L);
        KovraTimesStore::save_intermediate_time_to_zeiten(device_event("4", TINDEX, START + 200000), W, L);
        KovraTimesStore::save_finish_time_to_zeiten(device_event("128", TINDEX, START + 451000), W, L);
        // Station 4 is the second intermediate: 200000 ticks after the start give 2000, and the
        // finish gives 4510. The older row stays without stamps.
        QCOMPARE(select_rows("SELECT gueltig, zeitstempel_zz2, zeit, zwischenzeit2 FROM zeiten ORDER BY id"),
                 QVariantList({QVariantList{"NiZ", NUL, NUL, NUL},
                               QVariantList{"OK", START + 200000, 4510, 2000}}));
    }

    void didNotFinishAfterADeviceResetLeavesTheOlderRunOfTheIndex()
    {
        insert_row(1, L, START, START + 451000, "OK", TINDEX, "7");
        insert_row(2, L, START + 900000, QVariant(), "AdS", TINDEX, "8");
        // The reset device gave index 17 to bib 8 as well. The mark must reach the new attempt and
        // not the finished run of bib 7.
        KovraTimesStore::mark_did_not_finish(TINDEX, "8", W, L);
        QCOMPARE(states(), (QStringList{"1:OK", "1:NiZ"}));
    }

    void repeatedPollKeepsOneRowWithTheNewBib()
    {
        KovraTimesStore::save_event_to_log(device_event("1", TINDEX, START, "7", "2025-01-27", "10:04:20.0001"));
        KovraTimesStore::save_start_time_to_zeiten({on_course(TINDEX, START, "7")}, W, L);
        // Index and start stamp are those of the first poll, so the row is updated and its starter
        // follows the new bib. The second entry is a new attempt.
        KovraTimesStore::save_start_time_to_zeiten({on_course(TINDEX, START, "8"), on_course("18", START + 300000, "VL1")}, W, L);
        // "VL1" belongs to no starter and had no event in the log, so its starter and its device
        // time stay NULL.
        QCOMPARE(select_rows("SELECT starter_id, geraete_name, gueltig, geraete_datum_start FROM zeiten ORDER BY id"),
                 QVariantList({QVariantList{2, "8", "AdS", "2025-01-27 10:04:20.000"},
                               QVariantList{NUL, "VL1", "AdS", NUL}}));
    }

    // The poll reports the runners on course every few seconds: what it stores once it never
    // writes again, so the data mark that lets tables skip their reads stays; only a change is
    // written, and what it leaves to store says so beforehand.
    void aPollThatBringsNothingNewLeavesTheDataMark()
    {
        // Bib 8 waits in the start queue after it was marked not at start.
        KovraTimesStore::mark_not_at_start("8", W, L);
        const QVariantList answer{on_course(TINDEX, START, "7"), on_course("18", START + 300000, "VL1")};
        // Repeats what one poll does: log the starts, store the rows, then remove the "NaS" marks
        // of the named bibs, all in one transaction.
        const auto poll = [](const QVariantList &entries) {
            KovraTransaction transaction;
            for (const QVariant &entry : entries)
                KovraTimesStore::save_start_time_to_log(entry.toMap(), race_day);
            KovraTimesStore::save_start_time_to_zeiten(entries, W, L);
            KovraTimesStore::remove_not_at_start(QStringList{"8", "7", "VL1"}, W, L);
            transaction.commit();
        };
        // Nothing is stored yet, so the whole answer is reported as still to be written.
        QCOMPARE(KovraTimesStore::starts_to_store(answer, W, L, race_day), answer);
        poll(answer);
        // The mark of bib 8 is gone although that bib has no start yet, because the list of names
        // contains it.
        QCOMPARE(states(), QStringList({"1:AdS", "1:AdS"}));
        // The mark is taken after the first poll; the two identical polls that follow must not
        // change it, not even by writing equal values.
        const QString mark = KovraDatabase::data_mark();
        poll(answer);
        poll(answer);
        QCOMPARE(KovraDatabase::data_mark(), mark);
        QCOMPARE(KovraTimesStore::starts_to_store(answer, W, L, race_day), QVariantList());
        // Without a heat nothing is left to store either, as the log already holds both starts.
        QCOMPARE(KovraTimesStore::starts_to_store(answer, 0, 0, race_day), QVariantList());

        // The forerunner's attempt is given to bib 8 on the device.
        const QVariantList renamed{answer.at(0), on_course("18", START + 300000, "8")};
        // One changed name is enough to report its entry again, while the unchanged one is left
        // out.
        QCOMPARE(KovraTimesStore::starts_to_store(renamed, W, L, race_day), QVariantList{renamed.at(1)});
        poll(renamed);
        QVERIFY(KovraDatabase::data_mark() != mark);
        QCOMPARE(select_rows("SELECT geraete_name, starter_id FROM zeiten ORDER BY id"),
                 QVariantList({QVariantList{"7", 1}, QVariantList{"8", 2}}));
        // The new name reaches the log as well as the times row.
        QCOMPARE(select_rows("SELECT name FROM zeiten_log ORDER BY geraete_zeitstempel"), QVariantList({"7", "8"}));
    }

    void startLogTakesTheDeviceTimeAndKeepsIt()
    {
        // The event log is the source of the time of day, which the poll's entry lacks; the date
        // comes from the clock.
        KovraTimesStore::save_event_to_log(device_event("1", TINDEX, START, "7", "2025-01-27", "10:04:20.0001"));
        KovraTimesStore::save_start_time_to_log(on_course(TINDEX, START, "7"), race_day);
        // The second call has the same stamp but another index. The name is replaced, while index
        // 17 and the device time of the first call remain.
        KovraTimesStore::save_start_time_to_log(on_course("99", START, "8"), race_day);
        QCOMPARE(select_rows("SELECT geraete_zeitstempel, station, geraete_index, name, datum, geraete_zeit FROM zeiten_log"),
                 QVariantList({QVariantList{START, 1, 17, "8", "2025-01-27", "2025-01-27 10:04:20.000"}}));
    }

    void logUpsertReplacesNameIndexAndTime()
    {
        // The result counts the records handled. The second one has a null name, which is stored
        // as an empty text and not as NULL.
        QCOMPARE(KovraTimesStore::save_timestamps_to_log({device_event("128", "17", 4000000, "7"), device_event("128", "-1", 4100000, QString())}), 2);
        // Station and stamp equal those of the first record, so its row is overwritten in place
        // and no third row appears.
        QCOMPARE(KovraTimesStore::save_timestamps_to_log({device_event("128", "18", 4000000, "8", "2025-01-27", "11:00:00.1")}), 1);
        QCOMPARE(select_rows("SELECT geraete_index, name, geraete_zeit FROM zeiten_log ORDER BY id"),
                 QVariantList({QVariantList{18, "8", "2025-01-27 11:00:00.1"}, QVariantList{-1, "", "2025-01-27 10:11:12.345"}}));
    }

    void manyRecordsAreSplitAndAtomic()
    {
        // A small bound-value limit makes the 3,000 records take several statements.
        sqlite3_limit(KovraDatabase::sqlite_handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 999);
        QVariantList records;
        // Each record has a stamp of its own, so none replaces another and the row count can be
        // compared with 3000.
        for (int i = 0; i < 3000; ++i)
            records << device_event("128", QString::number(i + 1), 1000000 + i, QString::number(i % 90));
        QCOMPARE(KovraTimesStore::save_timestamps_to_log(records), 3000);
        QCOMPARE(select_rows("SELECT count(*) FROM zeiten_log"), QVariantList({3000}));

        // A record the table refuses in the last statement leaves nothing of the call behind,
        // also inside a caller's transaction.
        QVariantList broken = records;
        // The stamps move from 1000000..1002999 to 1005000..1007999. They no longer meet stored
        // rows, so anything left behind by the failed call would raise the count.
        for (QVariant &record : broken) {
            QVariantMap map = record.toMap();
            map.insert("m", map.value("m").toLongLong() + 5000);
            record = map;
        }
        // This record has no stamp. It stands last so that earlier statements of the call have
        // already succeeded when it fails.
        broken.last() = QVariantMap{{"c", "128"}, {"i", "1"}, {"d", "2025-01-27"}};
        QVERIFY(!text_of([&] { KovraTimesStore::save_timestamps_to_log(broken); }).isEmpty());
        QCOMPARE(select_rows("SELECT count(*) FROM zeiten_log"), QVariantList({3000}));
        {
            KovraTransaction outer;
            KovraDatabase::exec("INSERT INTO zeiten_log (geraete_zeitstempel, station, datum) VALUES (1, 1, '2025-01-27')");
            QVERIFY(!text_of([&] { KovraTimesStore::save_timestamps_to_log(broken); }).isEmpty());
            // The count is 3000 and the caller's own row: the failed call undoes its work and
            // leaves the surrounding transaction intact.
            QCOMPARE(select_rows("SELECT count(*) FROM zeiten_log"), QVariantList({3001}));
            // The outer transaction must still be able to commit after the inner failure.
            outer.commit();
        }
        QCOMPARE(select_rows("SELECT count(*) FROM zeiten_log"), QVariantList({3001}));
    }

    void mergeTakesOnlyWhatBelongsToIt()
    {
        // The row has a bib but no starter, so the merge also has a link to make.
        insert_row(QVariant(), L, START, QVariant(), "AdS", TINDEX, "7");
        KovraTimesStore::save_timestamps_to_log({
            device_event("1", "20", 3800000, "8", "2025-01-26"),         // another day
            device_event("1", "21", 3900000, "VL1"),                     // a training start: claimed
            device_event("1", "22", 3950000, "7"),                       // owned by race 2 already
            device_event("2", TINDEX, START + 100000),                   // intermediates 1 to 3 fill
            device_event("4", TINDEX, START + 200000),
            device_event("8", TINDEX, START + 300000),
            device_event("16", TINDEX, START + 350000),                  // intermediates 4 to 6 never
            device_event("-128", "", START + 400000, QString()),         // hand times never
            device_event("128", TINDEX, START + 300500, "7", "2025-01-26"),
        });
        // Race 2 already holds the start of index 22, so race 1 must not claim the same attempt a
        // second time.
        KovraDatabase::exec("INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, geraete_index, gueltig) "
                            "VALUES (2, 1, 3950000, 22, 'AdS')");
        // No date is given, so the merge works on the clock's day, 27 January.
        const OrderedRecord counts = KovraTimesStore::merge_missing_times_from_log_to_zeiten(Heat{W, L, {}}, race_day);
        QCOMPARE(counts.value("start").toInt(), 1);
        // The finish in the log carries the date of the day before and must not be used.
        QCOMPARE(counts.value("ziel").toInt(), 0);
        // The count is of stamps, not rows: all three belong to index 17.
        QCOMPARE(counts.value("zwischenzeiten").toInt(), 3);
        QCOMPARE(counts.value("starter_id").toInt(), 1);
        // The row of race 2 was inserted before the merge ran, so the claimed start of index 21
        // comes last by id.
        QCOMPARE(select_rows("SELECT wettkampf_id, geraete_index, starter_id, zeitstempel_zz1, zeitstempel_zz2, "
                             "zeitstempel_zz3, zeitstempel_ziel FROM zeiten ORDER BY id"),
                 QVariantList({QVariantList{1, 17, 1, START + 100000, START + 200000, START + 300000, NUL},
                               QVariantList{2, 22, NUL, NUL, NUL, NUL, NUL},
                               QVariantList{1, 21, NUL, NUL, NUL, NUL, NUL}}));
        // The other day's finish is merged with that day.
        KovraTimesStore::merge_missing_times_from_log_to_zeiten(Heat{W, L, {}}, race_day, QString("2025-01-26"));
        // 300500 ticks give 3005 hundredths. The query names index 17 because the log also holds a
        // start of that other day.
        QCOMPARE(select_rows("SELECT zeit FROM zeiten WHERE geraete_index = 17"), QVariantList({3005}));
    }

    // On a season's database the merge must cost what the heat and the day cost: the same merge
    // beside a season of other races, runs and days reads no more rows.
    void mergeReadsOnlyTheHeatAndTheDaysLog()
    {
        // Ten attempts are logged but six have a row, so a merge has four starts to claim and ten
        // finishes to fill.
        for (int i = 1; i <= 10; ++i) {
            if (i <= 6)
                insert_row(QVariant(), L, START + i * 1000, QVariant(), "AdS", i, QString::number(i));
            KovraTimesStore::save_timestamps_to_log({device_event("1", QString::number(i), START + i * 1000, QString::number(i)),
                                                     device_event("128", QString::number(i), START + i * 1000 + 451000,
                                                                  QString::number(i))});
        }
        // The transaction is not committed, so its changes are undone at the end. The second
        // measurement finds the same work, which the counts of 4 and 10 confirm.
        const auto merge = [] {
            KovraTransaction transaction;
            const OrderedRecord counts = KovraTimesStore::merge_missing_times_from_log_to_zeiten(Heat{W, L, {}}, race_day);
            QCOMPARE(counts.value("start").toInt(), 4);
            QCOMPARE(counts.value("ziel").toInt(), 10);
        };
        const QMap<QString, qint64> alone = steps_of(merge);
        // Other races and runs with the same timing indexes, starts without their device date, and
        // the impulses of other days in both logs.
        KovraDatabase::exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3000) "
                            "INSERT INTO zeiten (wettkampf_id, lauf_nr, zeitstempel_start, zeitstempel_ziel, gueltig, "
                            "geraete_index, geraete_name) SELECT 2 + k % 2, k % 3, 1000 + k, 5000 + k, 'OK', 1 + k % 10, "
                            "CAST(1 + k % 10 AS TEXT) FROM n");
        // The dates run backwards from 26 January, so none of these 3,000 impulses is of the race
        // day although their indexes match the heat's.
        KovraDatabase::exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3000) "
                            "INSERT INTO zeiten_log (geraete_zeitstempel, station, geraete_index, name, datum) "
                            "SELECT :start + k, CASE WHEN k % 2 = 0 THEN 1 ELSE 128 END, 1 + k % 10, CAST(1 + k % 10 AS TEXT), "
                            "date('2025-01-26', '-' || (k % 100) || ' days') FROM n",
                            {{":start", START}});
        KovraDatabase::exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3000) "
                            "INSERT INTO ereignis_log (geraete_zeitstempel, station, geraete_index, geraete_name) "
                            "SELECT k, 1, 1 + k % 10, CAST(1 + k % 10 AS TEXT) FROM n");
        const QMap<QString, qint64> in_season = steps_of(merge);
        // Both measurements must have run the same statements, otherwise the comparison by text
        // below would miss one.
        QCOMPARE(in_season.keys(), alone.keys());
        // The margin of 100 steps is small against the 3,000 rows added to each table: a statement
        // that read them all would exceed it.
        for (auto it = alone.cbegin(); it != alone.cend(); ++it)
            QVERIFY2(in_season.value(it.key()) <= it.value() + 100,
                     qPrintable(QStringLiteral("%1 Schritte statt %2: %3").arg(in_season.value(it.key())).arg(it.value()).arg(it.key())));
    }

    void mergeChoosesTheFinishAfterTheStart()
    {
        insert_row(1, L, START, QVariant(), "AdS");
        // One finish lies before the start and cannot belong to the run. Of the two later ones the
        // earlier counts, whatever their order in the log: 451000 gives 4510 and not 5000.
        KovraTimesStore::save_timestamps_to_log({device_event("128", TINDEX, START - 1000), device_event("128", TINDEX, START + 500000),
                                                 device_event("128", TINDEX, START + 451000)});
        KovraTimesStore::merge_missing_times_from_log_to_zeiten(Heat{W, L, {}}, race_day);
        QCOMPARE(select_rows("SELECT zeit, gueltig FROM zeiten"), QVariantList({QVariantList{4510, "OK"}}));
    }

    void mergeChecksItsArguments_data()
    {
        QTest::addColumn<int>("wettkampf");
        QTest::addColumn<int>("lauf");
        QTest::addColumn<QString>("datum");
        QTest::addColumn<QString>("text");
        QTest::newRow("no race") << 0 << 1 << QString() << "Es muss auf der Quistor Zeitnahme-Seite ein Wettkampf ausgewählt sein";
        QTest::newRow("no run") << 1 << 0 << QString() << "Es muss auf der Quistor Zeitnahme-Seite ein Durchgang ausgewählt sein";
        // The date is text and has to have two-digit months and days, since this shortened form
        // would not equal the stored dates.
        QTest::newRow("short date") << 1 << 1 << "2025-1-27"
                                    << "Das datum muss an merge_missing_times_from_log_to_zeiten im Format YYYY-MM-DD übergeben werden";
    }

    void mergeChecksItsArguments()
    {
        QFETCH(int, wettkampf);
        QFETCH(int, lauf);
        QFETCH(QString, datum);
        QFETCH(QString, text);
        // A null text stands for a call without a date, which is allowed; the cases with one
        // expect a different complaint.
        const auto date = datum.isNull() ? std::nullopt : std::optional<QString>(datum);
        // The comparison covers the beginning of the message, so the store may add details after
        // it.
        QVERIFY(text_of([&] { KovraTimesStore::merge_missing_times_from_log_to_zeiten(Heat{wettkampf, lauf, {}}, race_day, date); })
                    .startsWith(text));
    }

    void notAtStartStaysOneRowAndGivesWayOnlyToAStarter()
    {
        KovraTimesStore::mark_not_at_start("7", W, L);
        KovraTimesStore::mark_not_at_start("7", W, L);
        // Bib 55 has no starter in the race, so no row is written for it, and the repeated mark of
        // bib 7 adds none.
        KovraTimesStore::mark_not_at_start("55", W, L);
        QCOMPARE(select_rows("SELECT starter_id, geraete_index, geraete_name, gueltig FROM zeiten"),
                 QVariantList({QVariantList{1, -1, "7", "NaS"}}));
        // The result lists starter ids, not bibs: bib 7 is starter 1.
        QCOMPARE(KovraDatabase::fetch_not_at_start(W, L), QList<int>{1});
        // The merge inserts its start without starter, so the mark stays.
        KovraTimesStore::save_timestamps_to_log({device_event("1", TINDEX, START)});
        KovraTimesStore::merge_missing_times_from_log_to_zeiten(Heat{W, L, {}}, race_day);
        QCOMPARE(states(), QStringList({"1:NaS", "1:AdS"}));
        // A start from the poll is linked to its starter at once and therefore removes the mark.
        // Index 30 is a new attempt, so the row of index 17 stays beside it.
        KovraTimesStore::save_start_time_to_zeiten({on_course("30", START + 9, "7")}, W, L);
        QCOMPARE(states(), QStringList({"1:AdS", "1:AdS"}));
    }

    void handTimesAreLoggedAtTheClocksMoment()
    {
        KovraTimesStore::save_manual_time_to_log("start", clock_at("2025-01-27T10:04:20.123"));
        KovraTimesStore::save_manual_time_to_log("stop", clock_at("2025-01-27T10:04:20.123"), "7");
        // 10:04:20.123 is 36260.123 seconds after midnight, hence 362601230. Hand times use the
        // negative station numbers, have no index, and store an empty name when none is given.
        QCOMPARE(select_rows("SELECT geraete_zeitstempel, station, geraete_index, name, datum, geraete_zeit FROM zeiten_log ORDER BY id"),
                 QVariantList({QVariantList{362601230, -1, NUL, "", "2025-01-27", "2025-01-27 10:04:20.123"},
                               QVariantList{362601230, -128, NUL, "7", "2025-01-27", "2025-01-27 10:04:20.123"}}));
    }

    void renameLinksTheStarterOfTheNewBib()
    {
        insert_row(1, L, START, QVariant(), "AdS");
        KovraTimesStore::update_name_in_zeiten(W, L, TINDEX, "8");
        QCOMPARE(select_rows("SELECT starter_id, geraete_name FROM zeiten"), QVariantList({QVariantList{2, "8"}}));
        // A rename that finds no row changes nothing and is reported in the log instead of being
        // thrown.
        QTest::ignoreMessage(QtWarningMsg, "Beim Ändern des Namens Index \"99\" in \"8\" gab es keine passende Zeile in "
                                           "Zeiten: wettkampf_id: 1, lauf_nr: 1");
        KovraTimesStore::update_name_in_zeiten(W, L, "99", "8");
    }

    // After a device reset two rows of the heat share a timing index: a rename from the times
    // names its row, one from the runners on course is the newest row of the index.
    void renameAfterADeviceResetChangesOnlyItsRow_data()
    {
        QTest::addColumn<QVariant>("zeiten_id");
        QTest::addColumn<QVariantList>("after");
        // The id picks the older row although the newer one has the same index and would be taken
        // otherwise.
        QTest::newRow("the older row by its id") << QVariant(1)
                                                 << QVariantList{QVariantList{2, "8"}, QVariantList{NUL, "9"}};
        QTest::newRow("the runner on course") << QVariant()
                                              << QVariantList{QVariantList{1, "7"}, QVariantList{2, "8"}};
    }

    void renameAfterADeviceResetChangesOnlyItsRow()
    {
        QFETCH(QVariant, zeiten_id);
        QFETCH(QVariantList, after);
        // The fresh database gives this row id 1, the one used in the data table.
        insert_row(1, L, START, START + 451000, "OK", TINDEX, "7");
        insert_row(QVariant(), L, START + 900000, QVariant(), "AdS", TINDEX, "9");
        KovraTimesStore::update_name_in_zeiten(W, L, TINDEX, "8", zeiten_id);
        QCOMPARE(select_rows("SELECT starter_id, geraete_name FROM zeiten ORDER BY id"), after);
    }

    void correctionsChangeOneRowOrNothing_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<QStringList>("after");
        // The state of the four rows that the test inserts; every refused correction has to leave
        // it untouched.
        const QStringList unchanged{"1:OK", "1:OK", "1:OK", "1:NiZ"};
        // Without an index the bib alone matches three rows. The store must undo the change
        // instead of disqualifying more than one.
        QTest::newRow("dq of two rows") << Action([] { KovraTimesStore::mark_dq("7", QVariant(), W, L); })
                                        << "Es wurde mehr als eine Zeit als disqualifiziert markiert!" << true << unchanged;
        QTest::newRow("dq of no row") << Action([] { KovraTimesStore::mark_dq("9", TINDEX, W, L); })
                                      << "Die Disqualifikation konnte nicht gespeichert werden!" << true << unchanged;
        QTest::newRow("undo without run time") << Action([] { KovraTimesStore::mark_dq("8", "30", W, L, true); })
                                               << "Die Disqualifikation konnte nicht aufgehoben werden!\nEvtl. liegt keine "
                                                  "Laufzeit vor oder Läufer war nicht DQ."
                                               << true << unchanged;
        // All three rows of bib 7 have the run time 4510, also the one shifted by 10 ticks at both
        // ends.
        QTest::newRow("invalidate three rows of one time")
            << Action([] { KovraTimesStore::invalidate_time(W, L, "7", QVariant(), 4510); })
            << "Es wurde mehr als eine Zeit in invalidiert!" << true << unchanged;
        QTest::newRow("invalidate no row") << Action([] { KovraTimesStore::invalidate_time(W, L, "8", QVariant(), 4510); })
                                           << "Die Zeit konnte nicht invalidiert werden!" << true << unchanged;
        // Without a bib only a row without one is meant.
        QTest::newRow("invalidate without bib") << Action([] { KovraTimesStore::invalidate_time(W, L, "", TINDEX); })
                                                << "Die Zeit konnte nicht invalidiert werden!" << true << unchanged;
        // Missing arguments are noticed before anything is written, so there is no warning about
        // affected rows.
        QTest::newRow("invalidate without heat") << Action([] { KovraTimesStore::invalidate_time(W, 0, "7", TINDEX); })
                                                 << "Zum Invalidieren einer Zeit muss eine Wettkampf-ID und eine "
                                                    "Lauf-Nr. übergeben werden!"
                                                 << false << unchanged;
        // Index "0" counts as no index, so the call names neither an attempt nor a time.
        QTest::newRow("invalidate without index or time") << Action([] { KovraTimesStore::invalidate_time(W, L, "7", "0"); })
                                                          << "Zum Invalidieren einer Zeit muss entweder ein Geräte-Index "
                                                             "oder eine Zeit übergeben werden!"
                                                          << false << unchanged;
        // A time of 0 means the row without a run time. This is different from giving no time,
        // which is refused above.
        QTest::newRow("invalidate by time 0") << Action([] { KovraTimesStore::invalidate_time(W, L, "8", QVariant(), 0); })
                                              << "" << false << QStringList{"1:OK", "1:OK", "1:OK", "0:NiZ"};
        // The index decides here: the time fits three rows, but one of them has index 17.
        QTest::newRow("invalidate by index") << Action([] { KovraTimesStore::invalidate_time(W, L, "7", TINDEX, 4510); })
                                             << "" << false << QStringList{"1:OK", "1:OK", "0:OK", "1:NiZ"};
        // Marking and undoing must restore the row fully; the test also checks that no comment is
        // left.
        QTest::newRow("undo the one dq") << Action([] {
                                                KovraTimesStore::mark_dq("7", TINDEX, W, L, false, QString("Tor 3"));
                                                KovraTimesStore::mark_dq("7", TINDEX, W, L, true);
                                            })
                                         << "" << false << unchanged;
    }

    void correctionsChangeOneRowOrNothing()
    {
        QFETCH(Action, action);
        QFETCH(QString, text);
        QFETCH(bool, warns);
        QFETCH(QStringList, after);
        // Two hand-made rows of bib 7 with the same time and no index, a timed one, and a "NiZ" of bib 8.
        insert_row(1, L, START, START + 451000, "OK", QVariant());
        insert_row(1, L, START + 10, START + 451010, "OK", QVariant());
        insert_row(1, L, START, START + 451000, "OK");
        insert_row(2, L, QVariant(), QVariant(), "NiZ", "30", "8");
        // A change that hit the wrong number of rows logs how many there were, in addition to the
        // error it throws.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(" Zeilen betroffen, nichts geändert"));
        QCOMPARE(text_of(action), text);
        QCOMPARE(states(), after);
        QCOMPARE(select_rows("SELECT count(*) FROM zeiten WHERE kommentar IS NOT NULL"), QVariantList({0}));
    }

    void swappedFinishesMoveWithTheirDeviceTime()
    {
        // Index 17 gives its finish away and index 18, which starts later, is to receive it.
        insert_row(1, L, START, START + 451000, "OK");
        insert_row(2, L, START + 500000, QVariant(), "AdS", "18", "8");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("vor dem Start"));
        // Index 17 takes a stamp of no run, 18 the finish of 17, which lies before its start; the
        // stamp of no run has no row.
        const QStringList refused = KovraTimesStore::take_swapped_finishes(
            W, L,
            {{TINDEX, START + 460000, QVariant("2025-01-27 10:11:58.000")},
             {"18", START + 451000, QVariant("2025-01-27 10:11:57.100")},
             {"-1", START + 451000, QVariant()}});
        // 3700000 + 451000 = 4151000 lies before the start of index 18 at 4200000. The refusal is
        // returned as text and does not stop the swap for index 17.
        QCOMPARE(refused, QStringList{"Zielzeit für Startnummer 8 (Index 18) nicht übernommen: der Zeitstempel 4151000 "
                                      "liegt vor dem Start (4200000)."});
        // IFNULL is needed because joining a NULL with || would make the whole text NULL and hide
        // which part is missing.
        QCOMPARE(select_rows("SELECT geraete_index || ':' || IFNULL(zeitstempel_ziel, '-') || ':' || "
                             "IFNULL(geraete_datum_ziel, '-') || ':' || gueltig FROM zeiten ORDER BY id"),
                 (QVariantList{"17:4160000:2025-01-27 10:11:58.000:OK", "18:-:-:AdS"}));
    }

    void dqKeepsItsReason()
    {
        insert_row(1, L, START, START + 451000, "OK");
        QVERIFY(KovraTimesStore::mark_dq("7", TINDEX, W, L, false, QString("Tor 12 ausgelassen")));
        QCOMPARE(select_rows("SELECT gueltig, kommentar FROM zeiten"), QVariantList({QVariantList{"DQ", "Tor 12 ausgelassen"}}));
        // An empty bib is answered with false and not with an exception.
        QVERIFY(!KovraTimesStore::mark_dq("", TINDEX, W, L));
    }

    void currentTimesWithEarlierRuns()
    {
        // Bib 7 has two rows in run 1, one "OK" and one "DQ". Rows 3 to 6 belong to run 2, and the
        // row of run 4 must not appear in the result.
        insert_row(1, 1, START, START + 451000, "OK", "10", "7");
        insert_row(1, 1, START, START + 462000, "DQ", "11", "7");
        insert_row(2, 2, START, START + 470000, "OK", "20", "8");
        insert_row(1, 2, START, START + 445000, "OK", "21", "7");
        insert_row(QVariant(), 2, START, START + 500000, "NiZ", "22", "55");
        insert_row(QVariant(), 2, START, QVariant(), "AdS", "23", "9");
        insert_row(1, 4, START, START + 400000, "OK", "40", "7");
        const QList<OrderedRecord> rows = KovraTimesStore::fetch_current_times(W, 2);
        // Three finished rows become four, because the run of bib 7 is listed once for each of its
        // two earlier rows. The row still on course is left out.
        QCOMPARE(rows.size(), 4);
        // The order of the keys is part of the result. Each earlier run appends two of them, here
        // for run 1.
        QCOMPARE(rows.first().keys(), QStringList({"geraete_index", "zeit", "geraete_name", "wettkampf_altersklasse", "name",
                                                   "verein", "gueltig", "id", "zeit_1", "zeit_1_gueltig"}));
        const auto values = [](const OrderedRecord &row) {
            QVariantList out;
            for (const QString &key : row.keys())
                out << row.value(key);
            return out;
        };
        // Bib 55 has no starter, so age group, name, club and the earlier run are NULL, but the
        // row is still listed.
        QCOMPARE(values(rows.at(0)), QVariantList({22, 5000, "55", NUL, NUL, NUL, "NiZ", 5, NUL, NUL}));
        QCOMPARE(values(rows.at(1)), QVariantList({21, 4450, "7", "U12", "Muster, Max", "SC Tal", "OK", 4, 4510, "OK"}));
        QCOMPARE(values(rows.at(2)), QVariantList({21, 4450, "7", "U12", "Muster, Max", "SC Tal", "OK", 4, 4620, "DQ"}));
        // Bib 8 has no row in run 1, so the comparison stops before the two keys of that run.
        QCOMPARE(values(rows.at(3)).mid(0, 8), QVariantList({20, 4700, "8", "U12", "Berg, Ben", "SV See", "OK", 3}));
        // The rows of one timing index alone.
        const QList<OrderedRecord> of_21 = KovraTimesStore::fetch_current_times(W, 2, QString("21"));
        // The filter by index keeps both entries of the run, in the same order as in the full
        // list.
        QCOMPARE(of_21.size(), 2);
        QCOMPARE(values(of_21.at(0)), values(rows.at(1)));
        QCOMPARE(values(of_21.at(1)), values(rows.at(2)));
        // The first run has nothing before it, so the eight basic keys remain; for run 4 the added
        // ones go up to run 3.
        QCOMPARE(KovraTimesStore::fetch_current_times(W, 1).first().keys().size(), 8);
        QCOMPARE(KovraTimesStore::fetch_current_times(W, 4).first().keys().last(), QString("zeit_3_gueltig"));
        QVERIFY(KovraTimesStore::fetch_current_times(0, 2).isEmpty());
    }
};

KOVRA_TEST_MAIN(TestTimesStore)
#include "tst_times_store.moc"
