/*
 * Checks that KovraFileWriter either replaces a file completely or leaves the old one as it was.
 * Content goes in through write_file() in one call, or is streamed into device() and takes effect
 * with commit(); a failure of either surfaces as KovraRuntimeException. Each slot works in a
 * folder of its own and lists or reads it afterwards.
 */
#include "core/exceptions.h"
#include "core/file_writer.h"

#include "support/fullfilesystem.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Gives an empty array for an unreadable file as well as for an empty one, so it only proves
// something when compared with real content.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFileWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Exports stream into the device; a stream's own buffer only reaches the disk on its flush.
    void streamedFileOnAFullDiskKeepsTheOldOne()
    {
        FullFileSystem disk;
        KOVRA_REQUIRE_FULL_FILE_SYSTEM(disk);
        const QString path = disk.path() + QStringLiteral("/liste.csv");
        // The old file has to be written while there is still room; only then is the disk filled.
        KovraFileWriter::write_file(path, "alt\n");
        disk.fill();

        KovraFileWriter file(path);
        QTextStream out(&file.device());
        out << "Startnummer;Name\n7;Muster\n";
        out.flush();
        QVERIFY_THROWS_EXCEPTION(KovraRuntimeException, file.commit());
        QCOMPARE(read_file(path), QByteArray("alt\n"));
        // The listing also shows that the failed write left no partial file beside the old one.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), QStringList({QStringLiteral("filler"), QStringLiteral("liste.csv")}));
    }

    void replacesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quistor_fis.qsr"));
        KovraFileWriter::write_file(path, "alt");
        KovraFileWriter::write_file(path, "neu");
        QCOMPARE(read_file(path), QByteArray("neu"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("quistor_fis.qsr")});
    }

    void missingFolderNamesTheFile()
    {
        QTemporaryDir dir;
        // The subfolder is not created, so the write cannot succeed.
        const QString path = dir.filePath(QStringLiteral("fehlt/liste.csv"));
        try {
            KovraFileWriter::write_file(path, "x");
            QFAIL("no error");
        } catch (const KovraRuntimeException &error) {
            // Only the beginning is compared, because the reason after the colon can differ
            // between systems.
            QVERIFY2(error.message.startsWith("Die Datei \"" + path + "\" konnte nicht geschrieben werden: "),
                     qPrintable(error.message));
        }
        QVERIFY(!QFile::exists(path));
    }
};

KOVRA_TEST_MAIN(TestFileWriter)
#include "tst_file_writer.moc"
