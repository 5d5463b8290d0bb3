#include "core/app_context.h"
#include "core/error_text.h"
#include "core/exceptions.h"

#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

class TestAppContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resourcesLieNextToTheExecutable()
    {
        const QString path = VelmorAppContext::get_resource("kovra.ini");
        QCOMPARE(path, QCoreApplication::applicationDirPath() + "/resources/kovra.ini");
        QVERIFY(QFileInfo(path).isFile());
        for (const char *name : {"fonts/EnglishTowne.ttf", "fonts/Playball.ttf", "letsencrypt-chain.pem"})
            QVERIFY2(QFileInfo(VelmorAppContext::get_resource(name)).size() > 0, name);
    }

    void dataFoldersAreCreatedInsideTheTemporaryHome()
    {
        const QString home = QDir::homePath();
        QVERIFY(DataFolders::data_path().startsWith(home + "/"));
        QVERIFY(DataFolders::data_path().endsWith("/Velmor"));
        QCOMPARE(DataFolders::user_data_path(), home + "/Documents/Velmor");
        QDir(DataFolders::data_path()).removeRecursively();
        QDir(DataFolders::user_data_path()).removeRecursively();
        DataFolders::create();
        QVERIFY(QFileInfo(DataFolders::data_path()).isDir());
        QVERIFY(QFileInfo(DataFolders::user_data_path()).isDir());
    }

    void folderThatCannotBeCreatedIsAnError()
    {
        const QString documents = QDir::homePath() + "/Documents";
        QDir(documents).removeRecursively();
        QFile blocker(documents);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(KovraRuntimeException, DataFolders::create());
        QFile::remove(documents);
    }

    void errorTexts()
    {
        QCOMPARE(exception_text(std::make_exception_ptr(KovraRuntimeException("Fehlt"))), QString("Fehlt"));
        QCOMPARE(exception_text(std::make_exception_ptr(std::runtime_error("kaputt"))), QString("kaputt"));
        QCOMPARE(exception_text(std::make_exception_ptr(42)), QString("Unbekannter Fehler"));
    }

    void uncaughtErrorWithoutContextIsLogged()
    {
        QTest::ignoreMessage(QtCriticalMsg, "unhandled exception: Fehlt");
        VelmorAppContext::handle_exception(std::make_exception_ptr(KovraRuntimeException("Fehlt")));
    }
};

KOVRA_TEST_MAIN(TestAppContext)
#include "tst_app_context.moc"
