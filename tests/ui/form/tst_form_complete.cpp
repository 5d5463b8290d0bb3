// Walks the whole main window: every name of the manifest files is there exactly once, and no
// two objects of the form share an object name.

#include "support/testmain.h"
#include "ui/form/mainwindow_form.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The objects of the form: the window and everything below it, without Qt's own helper
// children ("qt_..."), which every tab widget, spin box and scroll area brings along.
QList<QObject *> formObjects(QMainWindow &window)
{
    QList<QObject *> objects{&window};
    for (QObject *object : window.findChildren<QObject *>()) {
        const QString name = object->objectName();
        if (!name.startsWith(QLatin1String("qt_")))
            objects << object;
    }
    return objects;
}

} // namespace

class TestFormComplete : public QObject
{
    Q_OBJECT

    QMainWindow window;
    Ui_MainWindow form;
    // Manifest name -> the files that list it.
    QMap<QString, QStringList> manifestNames;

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
                manifestNames[line.section('\t', 0, 0)] << fileName;
            }
        }
    }

    void everyManifestNameIsListedOnce()
    {
        QStringList twice;
        for (auto it = manifestNames.cbegin(); it != manifestNames.cend(); ++it)
            if (it.value().size() > 1)
                twice << it.key() + " (" + it.value().join(", ") + ")";
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join("; ")));
    }

    void everyManifestNameIsInTheWindowOnce()
    {
        QHash<QString, int> counts;
        for (QObject *object : formObjects(window))
            ++counts[object->objectName()];
        QStringList wrong;
        for (auto it = manifestNames.cbegin(); it != manifestNames.cend(); ++it)
            if (counts.value(it.key()) != 1)
                wrong << QString("%1 found %2 times").arg(it.key()).arg(counts.value(it.key()));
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
};

KOVRA_TEST_MAIN(TestFormComplete)
#include "tst_form_complete.moc"
