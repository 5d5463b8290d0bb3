// RefreshingTabWidget turns F5 into refresh_requested and leaves every other key alone; a StackPage
// not shown keeps the sizes it had when shown.

#include "ui/widgets.h"

#include "support/testmain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QTableView>

class TestFormWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refreshKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("emitted");
        QTest::addColumn<int>("tabAfter");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << 1 << 1;
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << 1 << 1;
        QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << int(Qt::ControlModifier) << 1 << 1;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 0 << 2;
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << 0 << 1;
    }

    void refreshKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, emitted);
        QFETCH(int, tabAfter);
        RefreshingTabWidget tabs;
        for (const char *title : {"a", "b", "c"})
            tabs.addTab(new QWidget, title);
        tabs.setCurrentIndex(1);
        QSignalSpy spy(&tabs, &RefreshingTabWidget::refresh_requested);
        QTest::keyClick(&tabs, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spy.count(), emitted);
        QCOMPARE(tabs.currentIndex(), tabAfter);
    }

    // F5 pressed in a table of a tab reaches the tab widget, because tables do not use it.
    void refreshFromChild()
    {
        RefreshingTabWidget tabs;
        auto *table = new QTableView;
        tabs.addTab(table, "t");
        QSignalSpy spy(&tabs, &RefreshingTabWidget::refresh_requested);
        QTest::keyClick(table, Qt::Key_F5);
        QCOMPARE(spy.count(), 1);
    }

    // A page hidden asks its word-wrapped text no height and keeps its sizes while the text grows;
    // shown again, it answers for the text it holds now.
    void stackPageSizesWhileHidden()
    {
        QStackedWidget stack;
        auto *first = new StackPage;
        auto *second = new StackPage;
        auto *text = new QLabel(QStringLiteral("kurz"));
        text->setWordWrap(true);
        (new QVBoxLayout(second))->addWidget(text);
        stack.addWidget(first);
        stack.addWidget(second);
        stack.setCurrentWidget(second);
        stack.show();
        QVERIFY(second->heightForWidth(200) > 0);
        const QSize shown = second->sizeHint();
        stack.setCurrentWidget(first);
        text->setText(QStringLiteral("ein viel längerer Text, der über mehrere Zeilen umbrechen muss ").repeated(8));
        QCOMPARE(second->heightForWidth(200), -1);
        QCOMPARE(second->sizeHint(), shown);
        stack.setCurrentWidget(second);
        QVERIFY(second->heightForWidth(200) > 0);
        QVERIFY(second->sizeHint().height() > shown.height());
    }
};

KOVRA_TEST_MAIN(TestFormWidgets)
#include "tst_form_widgets.moc"
