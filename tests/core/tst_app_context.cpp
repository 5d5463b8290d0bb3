/*
 * Checks where resources are looked up, how the data folders are created and which texts
 * exceptions turn into. The resource check runs from a table: each row pairs a file name with the
 * beginnings its content may have, and the slot of the same name opens that file. The folder tests
 * delete and create folders below the home path of the process, so they need a throwaway home and
 * must leave it usable for the tests that follow.
 */
#include "core/app_context.h"
#include "core/error_text.h"
#include "core/exceptions.h"

#include "support/testmain.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QSslCertificate>

#include <algorithm>
#include <stdexcept>

class TestAppContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resourcesLieNextToTheExecutable()
    {
        QCOMPARE(VelmorAppContext::get_resource("kovra.ini"),
                 QCoreApplication::applicationDirPath() + "/resources/kovra.ini");
        QVERIFY(QFileInfo(VelmorAppContext::get_resource("sql")).isDir());
    }

    // Every name the program asks for, with the first bytes its format begins with: a missing or
    // truncated file shows up here and not when a race official opens the dialog or prints.
    void everyResourceTheProgramUsesShips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArrayList>("starts");
        // Several entries are alternatives: a form may begin with the XML declaration or directly
        // with its root element.
        const QByteArrayList ui{"<?xml", "<ui"}, png{"\x89PNG"}, wav{"RIFF"};
        for (const char *form : {"DialogSettings", "DialogAddRace", "DialogAddAgeGroup", "DialogTimestampsImport",
                                 "DialogAddTime", "DialogEditTime", "DialogTimestampSelect"})
            QTest::newRow(form) << QString("ui/%1.ui").arg(form) << ui;
        for (const char *image : {"quistor_64.png", "quistor_logo_t.png", "1x1.png"})
            QTest::newRow(image) << QString(image) << png;
        QTest::newRow("rkm_logo.svg") << "rkm_logo.svg" << QByteArrayList{"<?xml", "<svg"};
        for (const char *sound : {"start", "stop", "intermediate"})
            QTest::newRow(sound) << QString("sounds/%1.wav").arg(sound) << wav;
        QTest::newRow("release notes") << "release_notes.txt" << QByteArrayList{""};
        QTest::newRow("CA chain") << "letsencrypt-chain.pem" << QByteArrayList{"-----BEGIN CERTIFICATE-----"};
        // TrueType and OpenType outlines: Qt registers either under the name the program uses.
        const QByteArrayList font{QByteArray("\x00\x01\x00\x00", 4), "OTTO"};
        // The first tag in font is given with its length of 4 because it begins with a zero byte.
        // Read as a C string it would have length 0, and an empty prefix matches every file.
        QTest::newRow("English Towne") << "fonts/EnglishTowne.ttf" << font;
        QTest::newRow("Playball") << "fonts/Playball.ttf" << font;
        for (const char *plain : {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSansMono", "DejaVuSansMono-Bold"})
            QTest::newRow(plain) << QString("fonts/%1.ttf").arg(plain) << font;
        QTest::newRow("form translation") << "translations/en_qt_ui.qm"
                                          << QByteArrayList{QByteArray("\x3c\xb8\x64\x18\xca\xef\x9c\x95", 8)};
        QTest::newRow("defaults") << "kovra.ini" << QByteArrayList{""};
        QTest::newRow("schema version script") << "sql/init_schema_version.sql" << QByteArrayList{""};
    }

    void everyResourceTheProgramUsesShips()
    {
        QFETCH(QString, name);
        QFETCH(QByteArrayList, starts);
        QFile file(VelmorAppContext::get_resource(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray content = file.readAll();
        QVERIFY(content.size() > 4);
        // White space before the first tag is allowed, so a leading line break does not fail a
        // text format. The size check above counts the untrimmed bytes.
        const QByteArray head = content.trimmed();
        QVERIFY2(std::any_of(starts.cbegin(), starts.cend(), [&head](const QByteArray &s) { return head.startsWith(s); }),
                 head.left(16).toHex().constData());
        if (name == "letsencrypt-chain.pem") {
            // The points-list downloads trust exactly what this file holds.
            const QList<QSslCertificate> chain = QSslCertificate::fromData(content, QSsl::Pem);
            // A further certificate fails this count. An intermediate one in place of a root fails
            // the loop below, because its issuer differs from its subject.
            QCOMPARE(chain.size(), 2);
            for (const QSslCertificate &certificate : chain)
                QVERIFY(!certificate.isNull() && certificate.isSelfSigned());
        }
    }

    void dataFoldersAreCreatedInsideTheTemporaryHome()
    {
        const QString home = QDir::homePath();
        QVERIFY(DataFolders::data_path().startsWith(home + "/"));
        QVERIFY(DataFolders::data_path().endsWith("/Velmor"));
        QCOMPARE(DataFolders::user_data_path(), home + "/Documents/Velmor");
        // Both folders go first, so that isDir() below proves the work of create() and not a
        // leftover of an earlier test.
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
        // A plain file takes the place of the Documents folder, so no Velmor folder can be made
        // below it. The folder has to be removed before, as a file cannot be opened over a
        // directory.
        QFile blocker(documents);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(KovraRuntimeException, DataFolders::create());
        // Without this the blocking file would make create() fail in later tests too.
        QFile::remove(documents);
    }

    void errorTexts()
    {
        QCOMPARE(exception_text(std::make_exception_ptr(KovraRuntimeException("Fehlt"))), QString("Fehlt"));
        // A library's English reaches the boxes in German; its own words stay in the log.
        QTest::ignoreMessage(QtWarningMsg, "Fehler: kaputt");
        QCOMPARE(exception_text(std::make_exception_ptr(std::runtime_error("kaputt"))),
                 QString("Im Programm ist ein unerwarteter Fehler aufgetreten (Einzelheiten in der Datei kovra.log)."));
        // The expected message has to be announced before the call that logs it. Qt Test also
        // fails the test when an announced message never comes, so these lines check the log as
        // well as the text.
        QTest::ignoreMessage(QtWarningMsg, "Fehler: std::bad_alloc");
        QCOMPARE(exception_text(std::make_exception_ptr(std::bad_alloc())),
                 QString("Für diesen Vorgang reicht der Arbeitsspeicher nicht aus."));
        QCOMPARE(exception_original(std::make_exception_ptr(std::runtime_error("kaputt"))), QString("kaputt"));
        // A thrown int has no message to pass on, so the fixed text is expected.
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
