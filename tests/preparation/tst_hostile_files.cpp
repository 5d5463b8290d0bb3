#include "core/config.h"
#include "core/exceptions.h"
#include "preparation/csv_helper.h"
#include "preparation/dsv_punktelisten.h"

#include "preparation_fixture.h"
#include "support/fakehttpserver.h"
#include "support/memorycap.h"
#include "support/punktelistenfixtures.h"
#include "support/spreadsheetfixtures.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>

using ZipFixtures::Content;

namespace {

constexpr qint64 kGigabyte = qint64(1) << 30;

QByteArray inline_cell(const QByteArray &text)
{
    return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

QByteArray number_cell(const QByteArray &value)
{
    return "<c><v>" + value + "</v></c>";
}

const QByteArray kXlsxHeader = "<row r=\"1\">" + inline_cell("Name") + inline_cell("Vorname") + inline_cell("Jahrgang")
                               + inline_cell("Geschlecht") + inline_cell("Verein") + "</row>";

QByteArray ods_cell(const QByteArray &text)
{
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
}

const QByteArray kOdsHeader = "<table:table table:name=\"T\"><table:table-row>" + ods_cell("Name") + ods_cell("Vorname")
                              + ods_cell("Jahrgang") + ods_cell("Geschlecht") + ods_cell("Verein")
                              + "</table:table-row>";

// An .ods whose first table has the header row and then `rows`.
QByteArray ods_table(const Content &rows)
{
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

} // namespace

// Small files made to hurt the readers: a deep nesting, parts that inflate to a gigabyte, texts
// the reader would keep many times over. Each is refused with its own text at once, nothing is
// stored, the data folder stays as it was, and the process's memory stays capped throughout.
class TestHostileFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<PreparationFixture> m_fixture;
    qint64 m_event = 0;

    QString folder() const { return m_fixture->db.folder(); }
    QStringList data_folder() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }

    QString write(const QString &name, const QByteArray &content) const
    {
        QFile file(QDir(folder()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    void import_participants(const QString &path)
    {
        CsvHelper::parse_participants_file_into_db(path, m_event, 0, [](const ImportQuestion &) { return ImportAnswer::Ja; });
    }

    void download_points_lists(const FakeHttpServer &server)
    {
        KovraConfig config;
        config.set("Punktelisten", "dsv_host", server.baseUrl());
        DsvPunktelistenDownload(config, folder(), PointsListDownloadSettings()).download_and_extract();
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<PreparationFixture>();
        m_event = m_fixture->event();
    }

    void cleanup() { m_fixture.reset(); }

    // A ".zip" is the points-list archive, served to the download; any other file a participant list.
    void refusedWithoutHarm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");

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
        QTest::newRow("xlsx, shared strings of 1 GB")
            << "texte.xlsx" << SpreadsheetFixtures::xlsx({{kXlsxHeader}}, {{"<si><t>" + name + "</t></si>", kGigabyte / 9000}})
            << not_imported("texte.xlsx", kTooLarge);
        QTest::newRow("ods, rows of 1 GB")
            << "texte.ods" << ods_table({{ods_row(""), kGigabyte / ods_row("").size()}}) << not_imported("texte.ods", kTooLarge);

        QTest::newRow("xlsx, 1 GB of blanks between the rows")
            << "leer.xlsx" << SpreadsheetFixtures::xlsx({{kXlsxHeader}, {" ", kGigabyte}}) << not_imported("leer.xlsx", kTooLong);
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
        QTest::newRow("ods, one long row repeated 99,999 times")
            << "wiederholt.ods" << ods_table({{ods_row(" table:number-rows-repeated=\"99999\"")}})
            << not_imported("wiederholt.ods", kTooLarge);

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
        QVERIFY2(content.size() < 2 << 20, qPrintable(QString::number(content.size())));
        const bool points_list = name.endsWith(".zip");
        FakeHttpServer server([&](const FakeHttpRequest &) {
            FakeHttpResponse response = FakeHttpResponse::text(content);
            response.contentType = "application/zip";
            return response;
        });
        const QString path = points_list ? QString() : write(name, content);
        const QStringList before = data_folder();

        QString refused;
        {
            const MemoryCap cap(kGigabyte);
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
};

KOVRA_TEST_MAIN(TestHostileFiles)
#include "tst_hostile_files.moc"
