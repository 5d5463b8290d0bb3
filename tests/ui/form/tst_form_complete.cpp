// Walks the whole main window: every name of the manifest files is there exactly once, no two
// objects of the form share an object name, and the form holds its full set of help texts.

#include "support/testmain.h"
#include "ui/form/mainwindow_form.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Qt's own helper children, which every tab bar, spin box and scroll area brings along.
bool isQtHelper(const QString &name)
{
    return name.startsWith(QLatin1String("qt_")) || name == QLatin1String("ScrollLeftButton")
        || name == QLatin1String("ScrollRightButton");
}

// The objects of the form: the window and everything below it but Qt's helpers.
QList<QObject *> formObjects(QMainWindow &window)
{
    QList<QObject *> objects{&window};
    for (QObject *object : window.findChildren<QObject *>())
        if (!isQtHelper(object->objectName()))
            objects << object;
    return objects;
}

} // namespace

class TestFormComplete : public QObject
{
    Q_OBJECT

    QMainWindow window;
    Ui_MainWindow form;
    // Every name the manifest files list (the frame's file and a page's file may both list a page).
    QSet<QString> manifestNames;

private Q_SLOTS:
    void initTestCase()
    {
        form.setupUi(&window);
        const QDir dir(QStringLiteral(KOVRA_FORM_MANIFEST_DIR));
        const QStringList files = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &fileName : files) {
            QFile file(dir.filePath(fileName));
            QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(fileName));
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine()).trimmed();
                if (line.isEmpty() || line.startsWith('#'))
                    continue;
                manifestNames.insert(line.section('\t', 0, 0));
            }
        }
    }

    void everyManifestNameIsInTheWindowOnce()
    {
        QHash<QString, int> counts;
        for (QObject *object : formObjects(window))
            ++counts[object->objectName()];
        QStringList wrong;
        for (const QString &name : std::as_const(manifestNames))
            if (counts.value(name) != 1)
                wrong << QString("%1 found %2 times").arg(name).arg(counts.value(name));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    void noTwoObjectsShareAName()
    {
        QHash<QString, int> counts;
        for (QObject *object : formObjects(window))
            if (!object->objectName().isEmpty())
                ++counts[object->objectName()];
        QStringList twice;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > 1)
                twice << QString("%1 (%2 times)").arg(it.key()).arg(it.value());
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join("; ")));
    }

    void helpTextTotals()
    {
        int toolTips = 0;
        int statusTips = 0;
        int whatsThisTexts = 0;
        for (const QWidget *widget : window.findChildren<QWidget *>()) {
            toolTips += !widget->toolTip().isEmpty();
            statusTips += !widget->statusTip().isEmpty();
            whatsThisTexts += !widget->whatsThis().isEmpty();
        }
        // An action's tooltip falls back to its text, so only its other two help texts can be counted.
        for (const QAction *action : window.findChildren<QAction *>()) {
            statusTips += !action->statusTip().isEmpty();
            whatsThisTexts += !action->whatsThis().isEmpty();
        }
        QCOMPARE(toolTips, 49);
        QCOMPARE(statusTips, 35);
        QCOMPARE(whatsThisTexts, 16);
    }
};

KOVRA_TEST_MAIN(TestFormComplete)
#include "tst_form_complete.moc"
