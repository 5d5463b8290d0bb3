#include "support/testmain.h"
#include "ui/widgets.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>

// The area a widget paints, from the moment it is made.
class PaintedArea : public QObject
{
public:
    explicit PaintedArea(QWidget *widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// A timing table fills while times arrive: a new or changed row widens its columns as far as it
// needs, wherever it stands, and nothing narrows them until the table is fitted anew.
class TestFittingTableView : public QObject
{
    Q_OBJECT

    static QList<QStandardItem *> row(const QString &name, const QString &club)
    {
        return {new QStandardItem(name), new QStandardItem(club)};
    }

    // `view` over `model`, shown and fitted once.
    static bool shown(FittingTableView &view, QStandardItemModel &model)
    {
        view.resize(900, 300);
        view.setModel(&model);
        view.show();
        return QTest::qWaitForWindowExposed(&view)
               && QTest::qWaitFor([&view] { return view.horizontalHeader()->sectionSize(1) > 0; });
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
        QVERIFY(shown(view, model));
        QHeaderView *header = view.horizontalHeader();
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

    // A heat's names, each a little longer than the longest before, widen their column in steps
    // of a few characters: the style keeps an image of every width a header section takes.
    void a_column_growing_by_a_letter_widens_in_steps()
    {
        QStandardItemModel model(0, 2);
        for (int i = 0; i < 20; ++i)
            model.appendRow(row(QStringLiteral("Läufer %1").arg(i), QStringLiteral("SC")));
        FittingTableView view(nullptr, FittingTableView::Widths::GrowOnly);
        QVERIFY(shown(view, model));
        QHeaderView *header = view.horizontalHeader();
        QSet<int> widths{header->sectionSize(1)};
        const int letters = 4 * FittingTableView::grow_step_chars;
        QString club = QStringLiteral("Skiclub");
        for (int i = 0; i < letters; ++i) {
            club += QLatin1Char('n');
            model.insertRow(0, row(QStringLiteral("Neu %1").arg(i), club));
            const int wanted = view.fontMetrics().horizontalAdvance(club);
            QTRY_VERIFY(header->sectionSize(1) > wanted);
            widths.insert(header->sectionSize(1));
        }
        const QFontMetrics metrics = view.fontMetrics();
        const int grown = metrics.horizontalAdvance(club) - metrics.horizontalAdvance(QStringLiteral("Skiclub"));
        const int steps = grown / (metrics.averageCharWidth() * FittingTableView::grow_step_chars) + 2;
        QVERIFY2(widths.size() <= steps, qPrintable(QStringLiteral("%1 Breiten").arg(widths.size())));
    }

    void rows_that_come_and_go_paint_their_place_alone_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("whole");
        // "count" rows inserted at "first", or removed for a negative count.
        QTest::newRow("eine neu oben") << 60 << 0 << 1 << false << false << false;
        QTest::newRow("zwei neu oben") << 60 << 0 << 2 << false << false << false;
        QTest::newRow("eine weg oben") << 60 << 0 << -1 << false << false << false;
        QTest::newRow("eine neu am Ende") << 3 << 3 << 1 << false << false << false;
        QTest::newRow("eine weg am Ende") << 3 << 2 << -1 << false << false << false;
        QTest::newRow("neu oben, Tabelle gescrollt") << 60 << 0 << 1 << true << false << true;
        QTest::newRow("neu oben, Tabelle mit Fokus") << 60 << 0 << 1 << false << true << true;
        QTest::newRow("weg oben, Tabelle mit Fokus") << 60 << 0 << -1 << false << true << true;
        QTest::newRow("neu in der Mitte") << 60 << 2 << 1 << false << false << true;
    }

    // Rows coming or going on top of a growing table shown from its top move the rows in sight
    // and nothing else, and rows at its end leave the others where they are: the table paints
    // only what is new in sight, and shows what a repaint of all of it shows.
    void rows_that_come_and_go_paint_their_place_alone()
    {
        QFETCH(int, rows);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(bool, scrolled);
        QFETCH(bool, focus);
        QFETCH(bool, whole);
        QStandardItemModel model(0, 2);
        for (int i = 0; i < rows; ++i)
            model.appendRow(row(QStringLiteral("Läufer %1").arg(i), QStringLiteral("SC %1").arg(i)));
        FittingTableView view(nullptr, FittingTableView::Widths::GrowOnly);
        view.resize(400, 300);
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectRow(1);
        if (scrolled)
            view.verticalScrollBar()->setValue(5);
        if (focus) {
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            view.setFocus();
            QVERIFY(view.hasFocus());
        } else {
            view.clearFocus();
        }
        QTest::qWait(50);
        const int height = view.rowHeight(0) * std::abs(count);
        const QRect place(0, count > 0 ? view.rowHeight(0) * first : view.rowViewportPosition(first),
                          view.viewport()->width(), height);
        PaintedArea painted(view.viewport());
        if (count < 0)
            model.removeRows(first, -count);
        for (int i = 0; i < count; ++i)
            model.insertRow(first, row(QStringLiteral("Neu %1").arg(i), QStringLiteral("SC")));
        QTest::qWait(100);
        if (whole)
            QCOMPARE(painted.region.boundingRect(), view.viewport()->rect());
        else if (count < 0 && first == 0)
            QCOMPARE(painted.region.boundingRect(), QRect(0, view.viewport()->height() - height, place.width(), height));
        else
            QCOMPARE(painted.region.boundingRect(), place);
        const QImage shown = view.screen()->grabWindow(view.winId()).toImage();
        view.viewport()->repaint();
        QCOMPARE(view.screen()->grabWindow(view.winId()).toImage(), shown);
    }
};

KOVRA_TEST_MAIN(TestFittingTableView)
#include "tst_fitting_table_view.moc"
