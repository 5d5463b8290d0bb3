#include "models/queue_models.h"
#include "models/results_table_model.h"

#include "support/testmain.h"

#include <QTest>

// The timing page's in-memory models: totals and state texts of the results, running times on course.
class TestTimingModels : public QObject
{
    Q_OBJECT

private slots:
    void total_data()
    {
        using Runs = QList<QPair<QVariant, QVariant>>;
        using Modus = ResultsTableModel::Modus;
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<int>("modus");
        QTest::addColumn<QVariant>("total");
        QTest::newRow("addition") << Runs{{4600, "OK"}, {4510, "OK"}} << int(Modus::Addition) << QVariant(qint64(9110));
        QTest::newRow("addition with an earlier NiZ") << Runs{{4600, "OK"}, {QVariant(), "NiZ"}} << int(Modus::Addition)
                                                      << QVariant();
        QTest::newRow("penalty adds too") << Runs{{100, "OK"}, {200, "OK"}} << int(Modus::Penalty) << QVariant(qint64(300));
        QTest::newRow("best of the OK runs") << Runs{{4900, "OK"}, {QVariant(), "DQ"}, {5000, "OK"}} << int(Modus::Best)
                                             << QVariant(qint64(4900));
        QTest::newRow("best without OK") << Runs{{4900, "DQ"}, {5000, "NiZ"}} << int(Modus::Best) << QVariant();
        QTest::newRow("other mode") << Runs{{4900, "OK"}, {5000, "OK"}} << 7 << QVariant();
    }

    void total()
    {
        using Runs = QList<QPair<QVariant, QVariant>>;
        QFETCH(Runs, runs);
        QFETCH(int, modus);
        QFETCH(QVariant, total);
        const auto sum = ResultsTableModel::total(runs, ResultsTableModel::Modus(modus));
        QCOMPARE(sum ? QVariant(*sum) : QVariant(), total);
    }

    void state_texts()
    {
        QCOMPARE(ResultsTableModel::state_text("OK"), QString("✓"));
        QCOMPARE(ResultsTableModel::state_text("DQ"), QString("DQ"));
        QCOMPARE(ResultsTableModel::state_text("NiZ"), QString("NiZ"));
        QCOMPARE(ResultsTableModel::state_text("AdS"), QString());
    }

    void running_time_counts_on_each_second()
    {
        // No starter lookup without a race.
        QueueStatusTableModel model({QVariantMap{{"index", "4"}, {"milliseconds", "123400"}, {"name", ""}, {"start", "1"}}},
                                    0, 0);
        QCOMPARE(model.index(0, 1).data().toString(), QString("12,34"));
        model.increase_time_column();
        QCOMPARE(model.index(0, 1).data().toString(), QString("13,34"));
        QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QString("NiZ (Aufgabe/DNF)"));
    }
};

KOVRA_TEST_MAIN(TestTimingModels)
#include "tst_timing_models.moc"
