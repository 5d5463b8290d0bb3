/*
 * Checks the start list export to CSV byte by byte for both runs, and what happens without rows or
 * without a writable target. The tests fill a race through PreparationFixture, call
 * CsvHelper::save_startliste_csv(), which returns the number of rows written, and read the file
 * back. The files share one temporary folder, so each test uses its own names.
 */
#include "preparation/csv_helper.h"

#include "core/exceptions.h"
#include "preparation_fixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Opened without the Text flag so that \r\n arrives unchanged. A file that cannot be opened looks
// like an empty one.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestStartlisteCsv : public QObject
{
    Q_OBJECT

private slots:
    void writes_runs_1_and_2_exactly();
    void no_rows_writes_no_file();
    void unwritable_path_is_reported();

private:
    QTemporaryDir m_dir;
};

void TestStartlisteCsv::writes_runs_1_and_2_exactly()
{
    PreparationFixture f;
    const int event_id = f.event();
    const int race_id = f.race(event_id, 2);
    // Semicolon and quotes in the long group name, and in a competitor's name below, force
    // quoting: such a field is put in quotes and its own quotes are doubled. A comma alone does
    // not cause it.
    const int girls = f.group(race_id, "wU12", "w", 10, 11, 1, -5, true, "Schülerinnen; \"U12\"");
    const int quoted = f.starter(race_id, f.competitor(event_id, "Berg; \"Bea\""), girls, 2);
    const int plain = f.starter(race_id, f.competitor(event_id, "Ärger"), girls, 1);
    // Has neither a group nor a start position, yet must lead the list of run 1 with an empty
    // group field. In run 2 it is left out in spite of its time.
    const int forerunner = f.runner(race_id, "Vor", QVariant(), "V1");
    f.exec("INSERT INTO startreihenfolge (starter_id, lauf, startposition) VALUES (:p, 1, 1), (:q, 1, 2)",
           {{":p", plain}, {":q", quoted}});
    f.time(plain, 1, 5000);
    f.time(quoted, 1, 4000);
    f.time(forerunner, 1, 3000);

    const QString run_1 = m_dir.filePath("lauf1.csv");
    QCOMPARE(CsvHelper::save_startliste_csv(run_1, race_id), 3);
    QCOMPARE(read(run_1), QByteArray("Short Name;Full Name;Gruppe\r\n"
                                     "V1;Vor, Vor;\r\n"
                                     "1;\xc3\x84rger, Vor;wU12\r\n"
                                     "2;\"Berg; \"\"Bea\"\", Vor\";wU12\r\n"));

    // Computed anew for the order asked: the faster starts last.
    const QString run_2 = m_dir.filePath("lauf2.csv");
    // The times are 5000 for bib 1 and 4000 for bib 2, so bib 1 starts first. The false switches
    // from the short to the long group name.
    QCOMPARE(CsvHelper::save_startliste_csv(run_2, race_id, 2, false, ResultModes::Reihenfolge::Fis30), 2);
    QCOMPARE(read(run_2), QByteArray("Short Name;Full Name;Gruppe\r\n"
                                     "1;\xc3\x84rger, Vor;\"Sch\xc3\xbclerinnen; \"\"U12\"\"\"\r\n"
                                     "2;\"Berg; \"\"Bea\"\", Vor\";\"Sch\xc3\xbclerinnen; \"\"U12\"\"\"\r\n"));
    // The computed order goes only into the file; the export must not store it.
    QCOMPARE(f.value("SELECT count(*) FROM startreihenfolge WHERE lauf = 2").toInt(), 0);
}

void TestStartlisteCsv::no_rows_writes_no_file()
{
    PreparationFixture f;
    const int race_id = f.race(f.event(), 1);
    const QString path = m_dir.filePath("leer.csv");
    QCOMPARE(CsvHelper::save_startliste_csv(path, race_id), 0);
    f.runner(race_id, "A", QVariant(), 1);
    // One run only: the run-2 order cannot be computed.
    QCOMPARE(CsvHelper::save_startliste_csv(path, race_id, 2), 0);
    QVERIFY(!QFile::exists(path));
}

void TestStartlisteCsv::unwritable_path_is_reported()
{
    PreparationFixture f;
    const int race_id = f.race(f.event(), 1);
    // Now the race has a starter, so the 0 below comes from the run and not from an empty race.
    f.runner(race_id, "A", QVariant(), 1);
    try {
        // The folder "fehlt" does not exist, and opening a file for writing does not create it.
        CsvHelper::save_startliste_csv(m_dir.filePath("fehlt/liste.csv"), race_id);
        QFAIL("written");
    } catch (const KovraRuntimeException &error) {
        QVERIFY2(error.message.startsWith("Die Datei \""), qPrintable(error.message));
    }
}

KOVRA_TEST_MAIN(TestStartlisteCsv)
#include "tst_startliste_csv.moc"
