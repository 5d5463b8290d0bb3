/*
 * Checks the two functions that format the distance between two times as hours, minutes, seconds
 * and hundredths, one for device stamps in ten-thousandths of a second and one for date and time
 * texts. Both are driven by data rows; both cut digits off instead of rounding, start again at
 * zero after 24 hours and answer N/A for a value they cannot read.
 */
#include "support/testmain.h"
#include "ui/time_diff.h"

#include <QTest>

class TestTimeDiff : public QObject
{
    Q_OBJECT

private slots:
    void device_stamps_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<QString>("expected");
        // 22345 - 10000 = 12345 units, which is 1.2345 s; the last two digits are cut, leaving
        // 01.23.
        QTest::newRow("hundredths truncated") << QVariant(10000) << QVariant(22345) << "00:00:01.23";
        QTest::newRow("order does not matter") << QVariant(22345) << QVariant(10000) << "00:00:01.23";
        // 36610000 units are 3661 s, that is 1 h, 1 min and 1 s; the 5 extra units are half a
        // millisecond and vanish.
        QTest::newRow("hours and minutes") << QVariant(qint64(0)) << QVariant(qint64(36610000) + 5) << "01:01:01.00";
        QTest::newRow("wraps after a day") << QVariant(qint64(0)) << QVariant(qint64(25) * 3600 * 10000) << "01:00:00.00";
        QTest::newRow("null") << QVariant() << QVariant(5) << "N/A";
        QTest::newRow("not a number") << QVariant("abc") << QVariant(5) << "N/A";
    }

    void device_stamps()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(QString, expected);
        QCOMPARE(TimeDiff::stamp_difference(first, second), expected);
    }

    void date_times_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<QString>("expected");
        // The distance is 1239 ms; rounding would give 01.24.
        QTest::newRow("milliseconds") << QVariant("2026-02-03 14:05:06.120") << QVariant("2026-02-03 14:05:07.359")
                                      << "00:00:01.23";
        // A single digit counts as tenths, so .5 is 500 ms. The later time stands first here, so
        // the order does not matter for texts either.
        QTest::newRow("one digit of fraction") << QVariant("2026-02-03 14:05:06.5") << QVariant("2026-02-03 14:05:06.0")
                                               << "00:00:00.50";
        QTest::newRow("over midnight") << QVariant("2026-02-03 23:59:59.990") << QVariant("2026-02-04 00:00:01.000")
                                       << "00:00:01.01";
        // The times are 26 h 30 min apart, of which 24 h are dropped.
        QTest::newRow("wraps after a day") << QVariant("2026-02-03 10:00:00.000") << QVariant("2026-02-04 12:30:00.000")
                                           << "02:30:00.00";
        // A spring-forward gap of local time must not make the value unreadable.
        QTest::newRow("local-time gap") << QVariant("2026-03-29 02:30:00.000") << QVariant("2026-03-29 02:30:01.000")
                                        << "00:00:01.00";
        QTest::newRow("fraction required") << QVariant("2026-02-03 14:05:06") << QVariant("2026-02-03 14:05:07.000")
                                           << "N/A";
        QTest::newRow("null") << QVariant("2026-02-03 14:05:06.000") << QVariant() << "N/A";
        QTest::newRow("impossible date") << QVariant("2026-02-30 14:05:06.000") << QVariant("2026-02-03 14:05:06.000")
                                         << "N/A";
    }

    void date_times()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(QString, expected);
        QCOMPARE(TimeDiff::datetime_difference(first, second), expected);
    }
};

KOVRA_TEST_MAIN(TestTimeDiff)
#include "tst_time_diff.moc"
