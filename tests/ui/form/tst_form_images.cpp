// The built-in images resolve through Qt's resource system with their sizes.

#include "ui/icons.h"

#include "support/testmain.h"

#include <QImage>

// Loads built-in pictures by resource path and checks their size, transparency and drawn content.
// Qt Test runs initTestCase first, which registers the resources the later tests load from, then
// calls image once for each row of image_data. signalStepsDiffer loads the signal pictures again
// and compares neighbouring steps, leaving it to image to prove that they load at all.
class TestFormImages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qInitResources();
        // Registering a second time must change nothing.
        qInitResources();
    }

    void image_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        const QSize checkbox(32, 32), system(24, 24);
        QTest::newRow("valid") << ":/checkbox_swlt/Valid-icon32.png" << checkbox;
        QTest::newRow("error") << ":/checkbox_swlt/Error-Symbol-icon32.png" << checkbox;
        QTest::newRow("signal off") << ":/system/signal-strength-off.png" << system;
        QTest::newRow("signal low") << ":/system/signal-strength-low.png" << system;
        QTest::newRow("signal medium") << ":/system/signal-strength-medium.png" << system;
        QTest::newRow("signal full") << ":/system/signal-strength-full.png" << system;
        QTest::newRow("clock off") << ":/system/clock-off-24.png" << system;
        QTest::newRow("clock green") << ":/system/clock-green-24.png" << system;
        QTest::newRow("clock red") << ":/system/clock-red-24.png" << system;
        QTest::newRow("logo") << ":/startseite/velmor.png" << QSize(244, 288);
    }

    void image()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        QVERIFY(image.hasAlphaChannel());
        // An alpha channel alone could still hold an opaque background, so the top left corner
        // must be fully transparent.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0;
        // Integer division sets the floor: a 24 by 24 icon has 576 pixels and 576 / 20 is 28, so
        // at least 29 must be visible.
        QVERIFY2(drawn > image.width() * image.height() / 20, "the picture is nearly empty");
    }

    // The signal pictures differ only in colour, so each step must look different.
    void signalStepsDiffer()
    {
        const QStringList steps = {"off", "low", "medium", "full"};
        for (int i = 1; i < steps.size(); ++i)
            QVERIFY(QImage(":/system/signal-strength-" + steps[i] + ".png")
                    != QImage(":/system/signal-strength-" + steps[i - 1] + ".png"));
    }
};

KOVRA_TEST_MAIN(TestFormImages)
#include "tst_form_images.moc"
