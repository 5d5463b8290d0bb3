/*
 * Feeds oversized, deeply nested and malformed input to the importers, downloads and restore of
 * the program and checks that each attempt ends in one exact German message. The spreadsheet and
 * archive rows go straight to the participant import or the points-list download, while the other
 * rows pass through refusal(), which picks the entry point by Road. A row writes or serves its
 * fixture, notes the file names in the data folder, runs the import under a memory cap, and then
 * compares message, folder and tables with the state before. The fixture database is rebuilt for
 * each row, so the expected table counts of 0 do not depend on earlier rows.
 */
#include "core/command_runner.h"
#include "core/config.h"
#include "core/exceptions.h"
#include "core/logs.h"
#include "database/initdb.h"
#include "preparation/csv_helper.h"
#include "preparation/dsv_alpin.h"
#include "preparation/dsv_punktelisten.h"
#include "timing/quistor_timestamps.h"
#include "webservices/kovra.h"

#include "preparation_fixture.h"
#include "support/fakehttpserver.h"
#include "support/memorycap.h"
#include "support/punktelistenfixtures.h"
#include "support/qsrcipher.h"
#include "support/spreadsheetfixtures.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

using ZipFixtures::Content;

namespace {

// Serves both as the inflated size most of the big fixtures aim for and as the limit handed to
// MemoryCap, so a reader that kept such a part whole would run into the cap.
constexpr qint64 kGigabyte = qint64(1) << 30;

QByteArray inline_cell(const QByteArray &text)
{
    // The text goes in without XML escaping, so callers must pass text free of markup characters.
    return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

QByteArray number_cell(const QByteArray &value)
{
    return "<c><v>" + value + "</v></c>";
}

// The five column titles are those of kParticipantsHeader, so the spreadsheets get past the header
// and are refused for what follows it.
const QByteArray kXlsxHeader = "<row r=\"1\">" + inline_cell("Name") + inline_cell("Vorname") + inline_cell("Jahrgang")
                               + inline_cell("Geschlecht") + inline_cell("Verein") + "</row>";

QByteArray ods_cell(const QByteArray &text)
{
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
}

// Leaves the table element open on purpose: ods_table() closes it after the rows, so it cannot be
// used alone.
const QByteArray kOdsHeader = "<table:table table:name=\"T\"><table:table-row>" + ods_cell("Name") + ods_cell("Vorname")
                              + ods_cell("Jahrgang") + ods_cell("Geschlecht") + ods_cell("Verein")
                              + "</table:table-row>";

// An .ods whose first table has the header row and then `rows`.
QByteArray ods_table(const Content &rows)
{
    // Joins three lists of pieces, where a piece is a text with an optional repeat count. The rows
    // must be balanced XML by themselves, since the closing tag appended here belongs to
    // kOdsHeader.
    return SpreadsheetFixtures::ods(Content{{kOdsHeader}} + rows + Content{{"</table:table>"}});
}

QString not_imported(const QString &file, const QString &reason)
{
    return "Die Datei \"" + file + "\" wird nicht importiert: " + reason;
}

const QString kTooDeep = "Sie ist keine gültige Tabellendatei (zu tief verschachtelt).";
const QString kTooLong = "Sie enthält einen Text von mehr als 10000 Zeichen; so lang ist keine Zelle einer "
                         "Teilnehmerliste.";
const QString kTooLarge = "Entpackt ist sie größer als 200 MB; so groß ist keine Teilnehmerliste.";

// Where a fixture goes in: a participant file, an answer of the points-list server or of the
// maker's download server (the version check), the output of mdb-export, an event-log backup
// to import, a backup of the database to restore.
enum class Road { Participants, PointsListServer, VersionServer, MdbTool, EventLog, Backup };

const QByteArray kParticipantsHeader = "Name,Vorname,Jahrgang,Geschlecht,Verein\r\n";
// Used by qsr() to encipher and by refusal() to read, so an event log gets through deciphering and
// is judged by its entries.
const QString kQsrKey = QStringLiteral("0123456789abcdef");
// What the logs may grow by while one fixture is refused.
constexpr qint64 kSmallLogs = 64 * 1024;
// The bound the points-list download and mdb-export get in place of the real ones, so the
// fixtures stay small.
constexpr qint64 kSmallBound = 64 * 1024;

QByteArray qsr(const QByteArray &events)
{
    // `events` is the inside of a JSON array: objects separated by commas, without the brackets.
    // The text is padded with blanks before it is enciphered.
    return QsrCipher::encipher(QsrCipher::padded(R"({"events":[)" + events + "]}", QsrCipher::Padding::Blanks),
                               kQsrKey.toUtf8());
}

qint64 logs_size(const QString &folder)
{
    // Counts only *.log files directly in the folder; subfolders are not searched.
    qint64 size = 0;
    for (const QFileInfo &log : QDir(folder).entryInfoList({"*.log"}, QDir::Files))
        size += log.size();
    return size;
}

} // namespace

// Lets a Road be a test data column and be fetched by QFETCH. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Road)

// Small files made to hurt the readers: a deep nesting, parts that inflate to a gigabyte, texts
// the reader would keep many times over. Each is refused with its own text at once, nothing is
// stored, the data folder stays as it was, and the process's memory stays capped throughout.
class TestHostileFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<PreparationFixture> m_fixture;
    // Belongs to the current fixture's database; init() sets it anew together with m_fixture.
    qint64 m_event = 0;
    // Holds the untouched dump apart from the altered copy, which write() puts into the data
    // folder under the same name.
    QTemporaryDir m_backups;

    QString folder() const { return m_fixture->db.folder(); }
    // Names only, hidden ones included, so a temporary file left behind shows up as a difference.
    // Contents are not compared here; the database is checked by its own queries.
    QStringList data_folder() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }

    QString write(const QString &name, const QByteArray &content) const
    {
        // The file is closed when this object goes out of scope, so the content is on disk before
        // the caller uses the returned path.
        QFile file(QDir(folder()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    void import_participants(const QString &path)
    {
        // Answers each question of the import with Ja, so a row cannot end early because a
        // question was declined.
        CsvHelper::parse_participants_file_into_db(path, m_event, 0, [](const ImportQuestion &) { return ImportAnswer::Ja; });
    }

    void download_points_lists(const FakeHttpServer &server)
    {
        KovraConfig config;
        config.set("Punktelisten", "dsv_host", server.baseUrl());
        // Keeps the default settings, unlike the download in refusal(): the archive itself is
        // small and has to get past the bound on the answer, so that its unpacked list is what
        // gets refused.
        DsvPunktelistenDownload(config, folder(), PointsListDownloadSettings()).download_and_extract();
    }

    // Sends the fixture in by `road`: the text of its refusal, "" when it was taken.
    QString refusal(Road road, const QString &path, const FakeHttpServer &server, qint64 flood)
    {
        // Each road gets a configuration without earlier settings; only the two server roads fill
        // in an address.
        KovraConfig config;
        try {
            switch (road) {
            case Road::Participants:
                import_participants(path);
                break;
            case Road::PointsListServer: {
                config.set("Punktelisten", "dsv_host", server.baseUrl());
                PointsListDownloadSettings settings;
                // 64 * 1024 bytes, which is the "64 KB" the expected message names.
                settings.max_body_bytes = kSmallBound;
                DsvPunktelistenDownload(config, folder(), settings).download_and_extract();
                break;
            }
            case Road::VersionServer:
                config.set("VelmorDownload", "host", server.baseUrl());
                KovraWebservices(config, KovraWebservicesSettings()).get_latest_versions();
                break;
            case Road::MdbTool: {
                // The tool runs as a child process and inherits the environment, so the amount
                // must be set before read_mdb() starts it. The test removes the variable
                // afterwards.
                qputenv("FAKE_MDB_FLOOD", QByteArray::number(flood));
                MdbToolsSource tools(CommandRunner::production(), {}, {}, 20000, kSmallBound);
                // The row writes no rennen.mdb; the path is merely handed on to the fake tools,
                // which the test has put first in PATH.
                DsvAlpinImporter::read_mdb(folder() + "/rennen.mdb", tools);
                break;
            }
            case Road::EventLog:
                // The argument is evaluated first, so a refusal while reading means that saving is
                // never called.
                QuistorTimestamps::save_timestamps_to_log(QuistorTimestamps::read_timestamps_from_file(path, kQsrKey));
                break;
            case Road::Backup:
                InitKovraDatabase(m_fixture->db.path()).restore_database(path);
                break;
            }
        } catch (const KovraError &e) {
            return e.message;
        } catch (const std::bad_alloc &) {
            // Turned into a text so that running into the memory cap shows up as a wrong message
            // in the comparison instead of an escaping exception.
            return "bad_alloc";
        }
        // Reached when nothing was thrown. The empty text then differs from the row's expected
        // message, so accepted input makes the row fail.
        return QString();
    }

    // A backup of the fixture's database whose newest schema version is `version`.
    QByteArray backup_of_version(const QString &version)
    {
        const QString path = QDir(m_backups.path()).filePath("sicherung.sql");
        m_fixture->db.schema().backup_database(path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QByteArray dump = file.readAll();
        // Adds the version row just before the transaction ends, so apart from that row the dump
        // is a real backup of this database. It relies on the dump containing "COMMIT;" followed
        // by a newline; otherwise replace() would change nothing and the version would be missing.
        dump.replace("COMMIT;\n", "INSERT INTO schema_version(version) VALUES('" + version.toUtf8() + "');\nCOMMIT;\n");
        return dump;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each data row, not once per test function.
        m_fixture = std::make_unique<PreparationFixture>();
        m_event = m_fixture->event();
    }

    // Without this, init() would build the next fixture while the previous one still existed,
    // because make_unique runs before the assignment drops the old object.
    void cleanup() { m_fixture.reset(); }

    // A ".zip" is the points-list archive, served to the download; any other file a participant list.
    void refusedWithoutHarm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");

        // Each <b> is closed again, so the XML is well formed. The tags add up to only 700,000
        // bytes, far below the 200 MB limit, which leaves the depth as the reason for refusal.
        const QByteArray deep_xlsx = SpreadsheetFixtures::xlsx({{kXlsxHeader + "<row r=\"2\"><c t=\"inlineStr\"><is><t>"},
                                                                {"<b>", 100000},
                                                                {"</b>", 100000},
                                                                {"</t></is></c></row>"}});
        QTest::newRow("xlsx, nested 100,000 deep") << "tief.xlsx" << deep_xlsx << not_imported("tief.xlsx", kTooDeep);
        QTest::newRow("ods, nested 100,000 deep")
            << "tief.ods"
            << ods_table({{"<table:table-row><table:table-cell office:value-type=\"string\"><text:p>"},
                          {"<text:span>", 100000},
                          {"</text:span>", 100000},
                          {"</text:p></table:table-cell></table:table-row>"}})
            << not_imported("tief.ods", kTooDeep);

        // This cell breaks both the text limit and the 200 MB limit. Expecting kTooLong demands
        // that the text is measured while it is being read, not after the whole part has been
        // unpacked.
        QTest::newRow("xlsx, one inline cell of 1 GB")
            << "zelle.xlsx"
            << SpreadsheetFixtures::xlsx({{kXlsxHeader + "<row r=\"2\"><c t=\"inlineStr\"><is><t>"},
                                          {"x", kGigabyte},
                                          {"</t></is></c></row>"}})
            << not_imported("zelle.xlsx", kTooLong);
        QTest::newRow("ods, one cell of 1 GB")
            << "zelle.ods"
            << ods_table({{"<table:table-row><table:table-cell office:value-type=\"string\"><text:p>"},
                          {"x", kGigabyte},
                          {"</text:p></table:table-cell></table:table-row>"}})
            << not_imported("zelle.ods", kTooLong);

        // Competitors whose names are 9,000 characters long, each within every limit.
        const QByteArray name(9000, 'n');
        const auto ods_row = [&](const QByteArray &attributes) {
            return "<table:table-row" + attributes + ">" + ods_cell(name) + ods_cell(name) + ods_cell("2010") + ods_cell("m")
                   + ods_cell(name) + "</table:table-row>";
        };
        // kGigabyte / 9000 gives 119,304 strings. Each stays under the 10,000 characters allowed
        // for one text, so only their sum can trigger the refusal.
        QTest::newRow("xlsx, shared strings of 1 GB")
            << "texte.xlsx" << SpreadsheetFixtures::xlsx({{kXlsxHeader}}, {{"<si><t>" + name + "</t></si>", kGigabyte / 9000}})
            << not_imported("texte.xlsx", kTooLarge);
        // Dividing by the real length of a row, tags included, keeps the total just under 1 GB
        // whatever ods_row() writes.
        QTest::newRow("ods, rows of 1 GB")
            << "texte.ods" << ods_table({{ods_row(""), kGigabyte / ods_row("").size()}}) << not_imported("texte.ods", kTooLarge);

        // The blanks lie outside any cell but form one unbroken text, so the limit of 10,000
        // characters is expected to stop them before the 200 MB limit does.
        QTest::newRow("xlsx, 1 GB of blanks between the rows")
            << "leer.xlsx" << SpreadsheetFixtures::xlsx({{kXlsxHeader}, {" ", kGigabyte}}) << not_imported("leer.xlsx", kTooLong);
        // One element of 23 characters stands for 1,000 blanks. The 1,073,741 elements take about
        // 25 MB of XML, below 200 MB, so the limit has to count the blanks they expand to: the
        // eleventh element passes 10,000.
        QTest::newRow("ods, 1 GB of blanks in a cell")
            << "leer.ods"
            << ods_table({{"<table:table-row><table:table-cell office:value-type=\"string\"><text:p>"},
                          {"<text:s text:c=\"1000\"/>", kGigabyte / 1000},
                          {"</text:p></table:table-cell></table:table-row>"}})
            << not_imported("leer.ods", kTooLong);

        // A small part whose texts the reader would hand on many times: one shared string in every
        // row, one row repeated.
        QTest::newRow("xlsx, one long shared string in 99,999 rows")
            << "verweise.xlsx"
            << SpreadsheetFixtures::xlsx({{kXlsxHeader},
                                          {"<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>0</v></c>" + number_cell("2010")
                                               + "<c t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c></row>",
                                           99999}},
                                         {{"<si><t>" + name + "</t></si><si><t>m</t></si>"}})
            << not_imported("verweise.xlsx", kTooLarge);
        // The row has three cells of 9,000 characters, about 27 KB of text. Repeated 99,999 times
        // that is roughly 2.7 billion characters, so the size has to be counted with the
        // repetitions, not from the XML alone.
        QTest::newRow("ods, one long row repeated 99,999 times")
            << "wiederholt.ods" << ods_table({{ods_row(" table:number-rows-repeated=\"99999\"")}})
            << not_imported("wiederholt.ods", kTooLarge);

        // Converted to UTF-8 before its size is used below, because umlauts take two bytes and the
        // repeat count is worked out in bytes.
        const QByteArray list_line = (PunktelistenFixtures::line({20001, "Müller", "Jörg", "2008", "SC", "WSV", "45.20", "M"})
                                      + "\n")
                                         .toUtf8();
        QTest::newRow("points-list archive, a list of 256 MB")
            << "punktelisten.zip" << ZipFixtures::zip({{"DSVA2503.txt", {{list_line, kGigabyte / 4 / list_line.size()}}}})
            << "Die Datei DSVA2503.txt im DSV-Archiv ist entpackt größer als 50 MB; so groß ist keine Punkteliste. Es "
               "wurde nichts gespeichert.";
    }

    void refusedWithoutHarm()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // The shift binds tighter than the comparison, so the bound is 2 MiB. It proves that the
        // fixture is small as delivered and becomes large only when unpacked.
        QVERIFY2(content.size() < 2 << 20, qPrintable(QString::number(content.size())));
        const bool points_list = name.endsWith(".zip");
        // Started for each row but asked only by the archive rows. The handler captures `content`
        // by reference, which works because `content` is declared earlier and so outlives the
        // server.
        FakeHttpServer server([&](const FakeHttpRequest &) {
            FakeHttpResponse response = FakeHttpResponse::text(content);
            response.contentType = "application/zip";
            return response;
        });
        const QString path = points_list ? QString() : write(name, content);
        // Taken after write(), so the fixture's own file is in both lists and only files added or
        // removed by the import count.
        const QStringList before = data_folder();

        QString refused;
        {
            const MemoryCap cap(kGigabyte);
            // Without this check, a run in which the cap could not be set would pass without
            // having tested memory at all.
            QVERIFY(cap.capped());
            try {
                if (points_list)
                    download_points_lists(server);
                else
                    import_participants(path);
            } catch (const KovraError &e) {
                refused = e.message;
            } catch (const std::bad_alloc &) {
                refused = "bad_alloc";
            }
        }
        QCOMPARE(refused, message);
        QCOMPARE(data_folder(), before);
        QCOMPARE(m_fixture->value("SELECT count(*) FROM wettkaempfer").toInt(), 0);
        QCOMPARE(m_fixture->value("SELECT count(*) FROM dsv_punktelisten").toInt(), 0);
    }

    // Files, answers and tool output past what a real one reaches, and rows no device or office
    // writes: each is refused in German as soon as it shows, nothing is stored, and what the logs
    // get of it stays small. `size` makes the file that big without writing it (a sparse file),
    // or is what mdb-export writes; the status is that of the servers' answer. "{port}" in the
    // message stands for the fake server's port, "{file}" for the file's path.
    void refusedInGermanWithSmallLogs_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("participants, a line of 70,000 characters")
            << Road::Participants << "lang.csv" << kParticipantsHeader + QByteArray(70000, 'x') + "\r\n" << qint64(0) << 0
            << "Die Zeile 2 der Datei lang.csv ist länger als 65536 Zeichen; so lang ist keine Zeile einer "
               "Teilnehmerliste. Es wurde nichts importiert.";
        // 10,000 characters pass the line limit, so the row gets as far as the column check. It
        // has no comma and counts as 1 column instead of 5; the message quotes 200 characters and
        // an ellipsis.
        QTest::newRow("participants, a short row of 10,000 characters quoted cut")
            << Road::Participants << "kurz.csv" << kParticipantsHeader + QByteArray(10000, 'x') + "\r\n" << qint64(0) << 0
            << "Die Datei enthält eine Zeile mit ungültigen Werten; es wurde nichts importiert:\n\nZeile 2: Die Zeile "
               "entspricht nicht dem erwarteten Format (1 statt 5 Spalten): "
                   + QString(200, 'x') + "…";
        // 5 * 2^30 / 2 is 2,684,354,560 bytes, more than a signed 32-bit number can hold, so the
        // size must be handled in 64 bits.
        QTest::newRow("participants, a file of 2.5 GB")
            << Road::Participants << "gross.csv" << kParticipantsHeader << qint64(5) * kGigabyte / 2 << 0
            << "Die Datei gross.csv ist größer als 200 MB; so groß ist keine Teilnehmerliste. Es wurde nichts "
               "importiert.";
        // Two bytes followed by zeros are no readable archive, so the expected message requires
        // the file size to be checked before the archive is opened.
        QTest::newRow("participants, a spreadsheet of 2.5 GB")
            << Road::Participants << "gross.xlsx" << QByteArray("PK") << qint64(5) * kGigabyte / 2 << 0
            << "Die Datei gross.xlsx ist größer als 200 MB; so groß ist keine Teilnehmerliste. Es wurde nichts "
               "importiert.";
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        // The encoder writes a byte order mark and two bytes per character, an even length. The
        // single "\n" byte appended in the row below makes it odd and leaves half a character at
        // the end.
        const QByteArray utf16_file = utf16.encode(QString::fromUtf8(kParticipantsHeader + "Müller,Anna,2010,w,SC\r\n"));
        QTest::newRow("participants, UTF-16 cut in its last character")
            << Road::Participants << "utf16.csv" << utf16_file + "\n" << qint64(0) << 0
            << "Die Datei utf16.csv ist als UTF-16 gespeichert, aber ihr letztes Zeichen ist abgeschnitten: Sie ist "
               "unvollständig. Es wurde nichts importiert.";

        // Four times the bound, and no archive either: the expected text shows that size is judged
        // before content. The next row is small enough to reach the archive check.
        QTest::newRow("points-list server, an answer past the bound")
            << Road::PointsListServer << QString() << QByteArray(4 * kSmallBound, 'x') << qint64(0) << 200
            << "Die Antwort von http://127.0.0.1:{port} ist größer als 64 KB; so groß ist keine Punkteliste. Es wurde "
               "nichts gespeichert.";
        QTest::newRow("points-list server, no archive")
            << Road::PointsListServer << QString() << QByteArray("<html>Wartung</html>") << qint64(0) << 200
            << "Die Antwort von http://127.0.0.1:{port} ist kein ZIP-Archiv mit DSV-Punktelisten. Es wurde nichts "
               "gespeichert.";
        const QString version_call = "Beim Versuch, die Funktion \"Update-Informationen abrufen\" auszuführen, ist "
                                     "folgender Fehler aufgetreten:\nHTTP request failed. ";
        // The message names the status only. None of the 8 MB body may appear in it, and the limit
        // on the logs keeps the body out of them too.
        QTest::newRow("version server, 500 with 8 MB")
            << Road::VersionServer << QString() << QByteArray(8 << 20, 'x') << qint64(0) << 500
            << version_call + "Status: 500 Internal Server Error";
        // Well-formed JSON, so the length is the only thing to refuse.
        QTest::newRow("version server, an answer of 2 MB")
            << Road::VersionServer << QString() << "{\"velmor\":\"" + QByteArray(2 << 20, '9') + "\"}" << qint64(0) << 200
            << version_call + "Die Antwort von http://127.0.0.1:{port} ist größer als 1 MB; so große Antworten nimmt das "
                              "Programm nicht an.";

        // The empty name means that no file is written; the 4 MiB in `size` reach the tool through
        // FAKE_MDB_FLOOD.
        QTest::newRow("mdb-export, output past the bound")
            << Road::MdbTool << QString() << QByteArray() << qint64(4 << 20) << 0
            << "'mdb-export tblBewerb' hat mehr als 64 KB ausgegeben; so groß ist keine Tabelle einer Renndatenbank. "
               "Es wurde nichts importiert.";

        // The first entry is valid, so the message must count to entry 2. The index 99999999999 is
        // above 2147483647, the largest 32-bit value.
        QTest::newRow("event log, qsr with an index beyond 32 bits")
            << Road::EventLog << "anlage.qsr"
            << qsr(R"({"i":"3","c":"1","m":"5","n":"12"},{"i":"99999999999","c":"128","m":"9","n":"12"})") << qint64(0)
            << 0 << "Die .qsr-Datei ist fehlerhaft: im Eintrag 2 liegt \"99999999999\" in der Spalte \"Index\" außerhalb "
                    "von -2147483648 bis 2147483647.";
        QTest::newRow("event log, CSV with a name of 6 characters")
            << Road::EventLog << "anlage.csv"
            << QByteArray("Index,Station,Name,Zeitstempel,Uhrzeit,Datum\r\n1,1,12,100,08:00:00.0,2026-01-27\r\n"
                          "2,128,ABCDEF,200,08:00:01.0,2026-01-27\r\n")
            << qint64(0) << 0
            << "Die CSV-Datei ist fehlerhaft: in Zeile 3 hat der Name \"ABCDEF\" in der Spalte \"Name\" mehr als 5 "
               "Zeichen.";

        // Here `content` is not the file but the schema version; the test turns it into a full
        // dump with backup_of_version().
        QTest::newRow("backup of a newer schema")
            << Road::Backup << "sicherung.sql" << QByteArray("2099-01-01_00-00") << qint64(0) << 0
            << "Die Sicherung {file} stammt von einer neueren Programmversion: Ihre Datenbank hat den Stand "
               "2099-01-01_00-00, dieses Programm kennt nur Stände bis "
                   + InitKovraDatabase::CURRENT_SCHEMA_VERSION
                   + ". Sie wird nicht wiederhergestellt; bitte die neuere Programmversion verwenden.";
    }

    void refusedInGermanWithSmallLogs()
    {
        QFETCH(Road, road);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QFETCH(int, status);
        QFETCH(QString, message);
        QVERIFY2(content.size() < 16 << 20, qPrintable(QString::number(content.size())));
        FakeHttpServer server([&](const FakeHttpRequest &) {
            FakeHttpResponse response = FakeHttpResponse::text(content, status);
            // JSON is announced only for a successful version answer; the 500 answer and the
            // points-list answers go out as ZIP.
            response.contentType = road == Road::VersionServer && status == 200 ? "application/json" : "application/zip";
            return response;
        });
        const QString fake_tools = QStringLiteral(KOVRA_FAKE_MDBTOOLS);
        const QByteArray path_before = qgetenv("PATH");
        // Put in front, so the fake tools are found before installed ones. The old value is kept
        // and restored after the run.
        qputenv("PATH", fake_tools.toUtf8() + ":" + path_before);
        qputenv("FAKE_MDB_DIR", QStringLiteral(KOVRA_MDB_FIXTURES "/mdb_slalom").toUtf8());
        QString path;
        // Must come before the test for a name, since the backup row has a name too but needs its
        // content converted.
        if (road == Road::Backup)
            path = write(name, backup_of_version(QString::fromUtf8(content)));
        else if (!name.isEmpty())
            path = write(name, content);
        // Limited to participant files because `size` means the amount of output on the mdb-export
        // road, where there is no file to enlarge.
        if (road == Road::Participants && size > 0)
            QVERIFY(QFile::resize(path, size));
        const QStringList before = data_folder();
        // A restore that went through would bring the version 2099-01-01_00-00 into this list, so
        // comparing it afterwards shows that the database was not replaced.
        const QVariant versions = m_fixture->value("SELECT group_concat(version) FROM schema_version");

        // A folder of its own, so that the log files do not change the listing of the data folder.
        QTemporaryDir logs;
        KovraLogs::setup(logs.path(), {false, {}});
        QString refused;
        {
            const MemoryCap cap(kGigabyte);
            QVERIFY(cap.capped());
            refused = refusal(road, path, server, size);
        }
        // Logging ends before the files are measured, so nothing can be added to them between the
        // run and the check.
        KovraLogs::shutdown();
        qputenv("PATH", path_before);
        qunsetenv("FAKE_MDB_FLOOD");

        // The port and the path are known only at run time, so the placeholders are filled in
        // here, on the local copy of the message.
        QCOMPARE(refused, message.replace("{port}", QString::number(server.port())).replace("{file}", path));
        QVERIFY2(logs_size(logs.path()) < kSmallLogs, qPrintable(QString::number(logs_size(logs.path()))));
        QCOMPARE(data_folder(), before);
        QCOMPARE(m_fixture->value("SELECT group_concat(version) FROM schema_version"), versions);
        // Checks the same tables for each road. Table names cannot be bound as SQL parameters,
        // hence the insertion with arg().
        for (const char *table : {"wettkaempfer", "wettkaempfe", "dsv_punktelisten", "zeiten_log"})
            QCOMPARE(m_fixture->value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
    }
};

KOVRA_TEST_MAIN(TestHostileFiles)
#include "tst_hostile_files.moc"
