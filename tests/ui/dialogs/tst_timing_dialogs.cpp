/*
 * Checks what users can choose in the timing dialogs and what the dialogs return, by working their
 * widgets directly without opening them modally. The swap dialog gets a fixed list of runs around
 * one reference run; its table rows, radio buttons and result are then compared with the times
 * worked out from that list. The administration dialogs are filled in and read back through their
 * getters, including values beyond the permitted range.
 */
#include "ui/dialogs/dialog_switch_timestamps.h"
#include "ui/dialogs/quistor_admin_dialogs.h"
#include "ui/palettes.h"

#include "support/testmain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

// Builds a run whose three texts all derive from the index, so a mixed-up column would show.
SwapRun run(const QString &index, qlonglong start, qlonglong stop)
{
    // 0 stands for a missing stamp and gives an empty `SwapStamp`. Run 9 uses this for its finish.
    const auto stamp = [](qlonglong millis) {
        return millis ? SwapStamp{millis, QString::number(millis), QStringLiteral("1700000000"), QString()} : SwapStamp{};
    };
    return {index, "b" + index, "n" + index, stamp(start), stamp(stop)};
}

} // namespace

class TestTimingDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void swap_dialog_offers_only_runs_that_keep_a_positive_time()
    {
        // Reference 7 started at 1000 and finished at 5000.
        const QList<SwapRun> runs = {run("9", 6000, 0), run("8", 200, 900), run("7", 1000, 5000), run("6", 100, 7000)};
        DialogQuistorSwitchTimestamps dialog(nullptr, runs, "7");
        QTableWidget &table = *dialog.tableWidget;
        const KovraThemeAbstract &theme = CurrentTheme::theme();

        QCOMPARE(dialog.windowTitle(), QString("Zielzeitstempel für Index 7 tauschen"));
        QCOMPARE(table.horizontalHeaderItem(7)->text(), QString("neue Zeit idx 7"));
        // A finish before the reference start would give a negative time.
        QVERIFY(!dialog.radioGroup->button(1)->isEnabled());
        QCOMPARE(table.item(1, 2)->background().color(), theme.NaS.background());
        QCOMPARE(table.item(1, 2)->toolTip(), QString("Dieser Zeitstempel würde eine negative Laufzeit ergeben"));
        // The reference itself cannot be chosen.
        QVERIFY(!dialog.radioGroup->button(2)->isEnabled());
        QCOMPARE(table.item(2, 1)->background().color(), theme.Ready.background());
        // The current time of the reference: 5000 - 1000 = 4000 units read "0,40". The 6000 units
        // after a swap with run 6 read "0,60" in the same way.
        QCOMPARE(table.item(2, 6)->text(), QString("0,40"));
        // A possible partner shows the reference's new time.
        QCOMPARE(table.item(3, 7)->text(), QString("0,60"));
        QCOMPARE(table.item(3, 7)->toolTip(), QString("Zeitstempel-Tausch ist möglich"));
        // A run still on course keeps "-" and can be chosen; its start after the reference finish
        // gives a note only.
        QCOMPARE(table.item(0, 7)->text(), QString("-"));
        QVERIFY(dialog.radioGroup->button(0)->isEnabled());
        QCOMPARE(table.item(0, 1)->background().color(), theme.NiZ.background());

        // -1 means that nothing is chosen. It must still be the result after the attempts on rows
        // 2 and 1, whose buttons are disabled and whose rows therefore don't stay selected.
        QCOMPARE(dialog.get_inputs(), -1);
        table.selectRow(2);
        QVERIFY(table.selectionModel()->selectedRows().isEmpty());
        table.selectRow(1);
        QVERIFY(table.selectionModel()->selectedRows().isEmpty());
        QCOMPARE(dialog.get_inputs(), -1);

        // Selecting ticks, ticking selects.
        table.selectRow(3);
        // The result is the table row, not the run's index: 3 stands for run 6.
        QCOMPARE(dialog.get_inputs(), 3);
        // A real click is used so that the button's own signals run. The table selection has to
        // follow to row 0; `value(0)` on an empty list would give an invalid index with row -1 and
        // fail the check.
        QTest::mouseClick(dialog.radioGroup->button(0), Qt::LeftButton);
        QCOMPARE(dialog.get_inputs(), 0);
        QCOMPARE(table.selectionModel()->selectedRows().value(0).row(), 0);
    }

    // Three small dialogs are filled in and read back. Each takes its start state from its
    // constructor, so the first checks look at that state before anything is changed.
    void admin_dialogs_give_what_was_entered()
    {
        QuistorStationsSelectDialog stations(nullptr, StationFlags::INTERIM_2);
        QVERIFY(!stations.checkBoxZz1->isChecked());
        QVERIFY(stations.checkBoxZz2->isChecked());
        // Swaps both ticks, so the returned flags must come from the boxes and not from the value
        // passed in.
        stations.checkBoxZz1->setChecked(true);
        stations.checkBoxZz2->setChecked(false);
        QCOMPARE(stations.get_flags(), StationFlags(StationFlags::INTERIM_1));

        DialogQuistorChangeWindow window(nullptr);
        window.lineEditMaximum->setText("600");
        // Both keys are present even if a field was left empty, and the values are the entered
        // texts, not numbers.
        QCOMPARE(window.get_inputs(), (QVariantMap{{"minimum", ""}, {"maximum", "600"}}));

        IntegerInputDialog timers(nullptr);
        QCOMPARE(timers.get_value(), 4);
        // The spin box holds the range 1 to 100: 0 becomes 1 and 101 becomes 100, so callers get a
        // count within it without checking.
        timers.spinBox->setValue(0);
        QCOMPARE(timers.get_value(), 1);
        timers.spinBox->setValue(101);
        QCOMPARE(timers.get_value(), 100);
    }
};

KOVRA_TEST_MAIN(TestTimingDialogs)
#include "tst_timing_dialogs.moc"
