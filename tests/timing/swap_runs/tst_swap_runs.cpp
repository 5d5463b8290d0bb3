/*
 * Feeds a fixed device answer and the heat's result rows through FinishStampSwap::build and checks
 * the order of the runs, their link to bibs and the position of the reference; rounded_daytime is
 * checked on its own with a data table. The building and the refusing test share both fixtures, so
 * a changed stamp there moves positions and values expected elsewhere. Refusals arrive as
 * KovraRuntimeException, which error_of turns into text that can be compared.
 */
#include "core/exceptions.h"
#include "support/testmain.h"
#include "timing/swap_runs.h"

#include <QJsonDocument>

namespace {

QVariant answer(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).toVariant();
}

// A neighbour answer as the device sends it, in its order.
const QByteArray neighbours = R"({"events":[
    {"i":"11","c":"1","m":"3000000","t":"08:20:00.004","tv_sec":"1769502000"},
    {"i":"12","c":"1","m":"3100000","t":"08:21:40.000","tv_sec":"1769502100"},
    {"i":"-1","c":"128","m":"3300000","t":"08:25:00.000","tv_sec":"1769502300"},
    {"i":"11","c":"128","m":"3459960","t":"08:27:25.996","tv_sec":"1769502445"},
    {"i":"12","c":"2","m":"3150000","t":"08:22:30.000","tv_sec":"1769502150"},
    {"i":"-1","c":"128","m":"3200000","t":"08:23:20.000","tv_sec":"1769502200"},
    {"i":"13","c":"1","m":"3400000","t":"08:26:40.000","tv_sec":"1769502400"},
    {"i":"12","c":"128","m":"3450000","t":"08:27:25.000","tv_sec":"1769502445"},
    {"i":"12","c":"128","m":"3470000","t":"08:27:27.000","tv_sec":"1769502447"}
]})";

// The heat's rows, newest first. Index 11 was counted twice (the device was reset): the run of the
// answer is the one of its start, not the older attempt of the index.
const QList<SwapResultRow> results = {{"11", "6", "Neu, Nina", 3000000}, {"", "99", "Hand, Zeit", 0},
                                      {"12", "7", "Huber, Hans", 3100000}, {"11", "5", "Muster, Max", 2000000}};

QString error_of(const QVariant &answer, const QString &reference)
{
    try {
        FinishStampSwap::build(answer, results, reference);
    } catch (const KovraRuntimeException &error) {
        return error.message;
    }
    // No expected text equals this marker, so a build that unexpectedly succeeds shows up as a
    // failed comparison.
    return QStringLiteral("(built)");
}

} // namespace

class TestSwapRuns : public QObject
{
    Q_OBJECT

private slots:
    void builds_runs_in_finish_order();
    void rounds_the_time_of_day_data();
    void rounds_the_time_of_day();
    void refuses_answers_without_the_reference();
};

void TestSwapRuns::builds_runs_in_finish_order()
{
    const SwapRuns swap = FinishStampSwap::build(answer(neighbours), results, "12");
    QStringList order;
    for (const SwapRun &run : swap.runs)
        order.append(run.index + '@' + run.stop.daytime);
    // Runs are ordered by finish stamp, not by their place in the answer: none (0), 3200000,
    // 3300000, 3459960, 3470000. Index 12 has two finishes and the later one counts; its stamp
    // with c 2 makes no run of its own.
    QCOMPARE(order, (QStringList{"13@", "-1@08:23:20.00", "-1@08:25:00.00", "11@08:27:26.00", "12@08:27:27.00"}));
    QCOMPARE(swap.reference, 4);

    const SwapRun &unknown = swap.runs.at(0);
    QVERIFY(unknown.stnr.isEmpty() && unknown.name.isEmpty());
    QCOMPARE(unknown.start.millis, 3400000);
    QCOMPARE(unknown.stop.millis, 0);
    QVERIFY(unknown.stop.unixtime.isEmpty());

    // Two result rows carry index 11; the start 3000000 picks bib 6, not bib 5 with 2000000. The
    // time of day is rounded from 08:27:25.996 to 08:27:26.00 while millis and unixtime stay as
    // sent.
    const SwapRun &eleven = swap.runs.at(3);
    QCOMPARE(eleven.stnr, "6");
    QCOMPARE(eleven.name, "Neu, Nina");
    QCOMPARE(eleven.start.daytime, "08:20:00.00");
    QCOMPARE(eleven.stop.millis, 3459960);
    QCOMPARE(eleven.stop.unixtime, "1769502445");

    const SwapRun &twelve = swap.runs.at(4);
    QCOMPARE(twelve.stnr, "7");
    QCOMPARE(twelve.stop.millis, 3470000);
    QCOMPARE(twelve.stop.unixtime, "1769502447");
    QCOMPARE(twelve.start.millis, 3100000);

    // The two stamps with index -1 are not joined by their shared index: each becomes a run of its
    // own with a finish and a zero start.
    const SwapRun &loose = swap.runs.at(1);
    QVERIFY(loose.stnr.isEmpty());
    QCOMPARE(loose.start.millis, 0);
    QCOMPARE(loose.stop.millis, 3200000);
}

void TestSwapRuns::rounds_the_time_of_day_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");

    QTest::newRow("carry into the seconds") << "08:27:45.996" << "08:27:46.00";
    // Half a hundredth rounds up, and the carry has to pass through seconds and minutes into the
    // hour.
    QTest::newRow("carry into the hours") << "09:59:59.995" << "10:00:00.00";
    QTest::newRow("rounded down") << "12:00:00.004999" << "12:00:00.00";
    QTest::newRow("short fraction, one-digit hour") << "7:05:03.1" << "07:05:03.10";
    QTest::newRow("no fraction") << "10:00:00" << "10:00:00.00";
    QTest::newRow("no time") << "" << "";
    QTest::newRow("other text") << "kaputt" << "kaputt";
}

void TestSwapRuns::rounds_the_time_of_day()
{
    QFETCH(QString, time);
    QFETCH(QString, expected);
    QCOMPARE(FinishStampSwap::rounded_daytime(time), expected);
}

void TestSwapRuns::refuses_answers_without_the_reference()
{
    const QString none = "Der Abruf der Nachbarzeitstempel ist fehlgeschlagen oder es gibt keine Nachbarzeitstempel.";
    QCOMPARE(error_of(answer(R"({"events":[]})"), "12"), none);
    QCOMPARE(error_of(QVariant(), "12"), none);
    // Index 14 is not among the neighbours, so a filled answer is refused like an empty one; an
    // empty index has its own message.
    QCOMPARE(error_of(answer(neighbours), "14"), none);
    QCOMPARE(error_of(answer(neighbours), ""), "der Index des zu tauschenden Zeitstempels wurde nicht übergeben");
}

KOVRA_TEST_MAIN(TestSwapRuns)
#include "tst_swap_runs.moc"
