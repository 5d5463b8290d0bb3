#include "support/testmain.h"
#include "ui/widgets.h"

#include <QHeaderView>
#include <QStandardItemModel>

// A timing table fills while times arrive: a new or changed row widens its columns as far as it
// needs, wherever it stands, and nothing narrows them until the table is fitted anew.
class TestFittingTableView : public QObject
{
    Q_OBJECT

    static QList<QStandardItem *> row(const QString &name, const QString &club)
    {
        return {new QStandardItem(name), new QStandardItem(club)};
    }

private slots:
    void rows_widen_a_growing_table_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("row");
        QTest::newRow("neue Zeile oben") << false << 0;
        QTest::newRow("neue Zeile außer Sicht") << false << 60;
        QTest::newRow("geänderte Zeile") << true << 2;
        QTest::newRow("geänderte Zeile außer Sicht") << true << 50;
    }

    void rows_widen_a_growing_table()
    {
        QFETCH(bool, changed);
        QFETCH(int, row);
        QStandardItemModel model(0, 2);
        for (int i = 0; i < 60; ++i)
            model.appendRow(this->row(QStringLiteral("Läufer %1").arg(i), QStringLiteral("SC")));
        FittingTableView view(nullptr, FittingTableView::Widths::GrowOnly);
        view.resize(900, 300);
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QHeaderView *header = view.horizontalHeader();
        QTRY_VERIFY(header->sectionSize(1) > 0);
        const int club_width = header->sectionSize(1);
        const QString club = QStringLiteral("Skiclub Oberhollenzer-Wallnöfer");
        if (changed)
            model.setData(model.index(row, 1), club);
        else
            model.insertRow(row, this->row(QStringLiteral("Neu"), club));
        const int wanted = view.fontMetrics().horizontalAdvance(club);
        QTRY_VERIFY2(header->sectionSize(1) > wanted, qPrintable(QString::number(header->sectionSize(1))));
        QVERIFY(header->sectionSize(1) > club_width);

        // A shorter text keeps the width.
        const int grown = header->sectionSize(1);
        model.setData(model.index(changed ? row : 0, 1), QStringLiteral("SC"));
        QTest::qWait(50);
        QCOMPARE(header->sectionSize(1), grown);
    }
};

KOVRA_TEST_MAIN(TestFittingTableView)
#include "tst_fitting_table_view.moc"
