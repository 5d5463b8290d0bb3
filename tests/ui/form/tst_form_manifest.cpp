// Every object the manifest files name exists exactly once in the built form, with its class,
// on its page of the page stack and below its required ancestor.

#include "ui/form/mainwindow_form.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QMultiHash>
#include <QRegularExpression>

// Compares a built form with a set of tab-separated manifest files. initTestCase builds the form
// and indexes its objects by name; entry_data then turns the manifest lines into test rows, and
// entry looks each one up in that index. Class, page and ancestor are checked on the object found,
// using its parent chain. The index is filled once, so objects added or renamed later would not be
// seen.
class TestFormManifest : public QObject
{
    Q_OBJECT

private:
    QMainWindow window;
    Ui_MainWindow form;
    // A multi-hash keeps objects that share a name side by side. A plain hash would overwrite the
    // first, and entry could not notice duplicates.
    QMultiHash<QString, QObject *> objectsByName;

    // The walk starts at the object itself, so a page widget counts as below itself and pageOf
    // gives it its own index.
    bool isBelow(const QObject *object, const QObject *ancestor) const
    {
        for (const QObject *o = object; o; o = o->parent())
            if (o == ancestor)
                return true;
        return false;
    }

    // Gives -1 for objects outside the pages, such as the window or the stack itself; manifest
    // lines use the same value.
    int pageOf(const QObject *object) const
    {
        for (int i = 0; i < form.stackedWidget->count(); ++i)
            if (isBelow(object, form.stackedWidget->widget(i)))
                return i;
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        form.setupUi(&window);
        // findChildren searches all depths but leaves out the window itself, so it is added by
        // hand.
        objectsByName.insert(window.objectName(), &window);
        for (QObject *object : window.findChildren<QObject *>())
            objectsByName.insert(object->objectName(), object);
    }

    void manifestFilesExist()
    {
        const QStringList files = QDir(KOVRA_FORM_MANIFEST_DIR).entryList({"*.tsv"}, QDir::Files);
        QVERIFY2(files.contains("frame.tsv"), qPrintable(files.join(", ")));
        for (const QString &file : files)
            QVERIFY2(file == "frame.tsv" || QRegularExpression("^page\\d_\\w+\\.tsv$").match(file).hasMatch(),
                     qPrintable(file));
    }

    void entry_data()
    {
        QTest::addColumn<QString>("line");
        const QDir dir(KOVRA_FORM_MANIFEST_DIR);
        for (const QString &file : dir.entryList({"*.tsv"}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(file));
            QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file));
            int number = 0;
            while (!f.atEnd()) {
                const QString line = QString::fromUtf8(f.readLine()).trimmed();
                // Counted before comments and blank lines are skipped, so the row name shows the
                // real line in the file.
                ++number;
                if (line.isEmpty() || line.startsWith('#'))
                    continue;
                QTest::addRow("%s:%d %s", qPrintable(file), number, qPrintable(line.section('\t', 0, 0)))
                    << line;
            }
        }
    }

    void entry()
    {
        QFETCH(QString, line);
        const QStringList fields = line.split('\t');
        QVERIFY2(fields.size() == 3 || fields.size() == 4, "expected name, class, page and ancestor");
        const QString &name = fields[0];
        const QString &className = fields[1];
        bool isNumber = false;
        const int page = fields[2].toInt(&isNumber);
        QVERIFY2(isNumber && page >= -1 && page <= 9, "page index must be -1 to 9");
        // With three fields this yields an empty string instead of failing, and the ancestor check
        // is skipped.
        const QString ancestor = fields.value(3);

        const QList<QObject *> found = objectsByName.values(name);
        QVERIFY2(found.size() == 1, qPrintable(QString("%1 objects named %2").arg(found.size()).arg(name)));
        QObject *object = found.first();
        QCOMPARE(QString(object->metaObject()->className()), className);
        QCOMPARE(pageOf(object), page);
        if (!ancestor.isEmpty()) {
            bool below = false;
            // Starts at the parent, so an object cannot pass as its own ancestor. Any depth is
            // accepted.
            for (QObject *o = object->parent(); o && !below; o = o->parent())
                below = o->objectName() == ancestor;
            QVERIFY2(below, qPrintable(name + " is not below " + ancestor));
        }
    }
};

KOVRA_TEST_MAIN(TestFormManifest)
#include "tst_form_manifest.moc"
