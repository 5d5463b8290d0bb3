// The results CSV on fixture races: the exact bytes of a one-run, a two-run and a team list.

#include "results/ergebnisse.h"
#include "results/ergebnisse_csv.h"
#include "support/racefixture.h"
#include "support/testmain.h"

#include "core/exceptions.h"

#include <QFile>
#include <QTemporaryDir>

using ModusKlasse = Ergebnisse::ModusKlasse;
using ModusVerband = Ergebnisse::ModusVerband;

namespace {

// Sends the rows through a real file and returns its raw bytes. The file is opened without
// QIODevice::Text, so the \r\n line ends reach the comparison untranslated on any platform. A file
// that can't be opened gives an empty array, which then fails the caller's QCOMPARE.
QByteArray written(const QList<OrderedRecord> &rows, int lauf)
{
    // The folder and its content are deleted when dir goes out of scope. The QFile is declared
    // later, so it is destroyed, and thereby closed, before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ergebnisliste.csv"));
    write_results_csv(rows, lauf, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TestErgebnisseCsv : public QObject
{
    Q_OBJECT

private slots:
    void one_run_list();
    void two_run_list();
    void team_list();
    void unwritable_file_is_reported();
};

// Covers quoting and time format in one list. A semicolon in a name puts the field in quotes, and
// a quote inside a field is doubled: SC "Berg" becomes "SC ""Berg""". 5907 hundredths print as
// 59,07 and 6512 as 1:05,12. Bibs follow the order of creation, so Berg, entered second, leads
// with bib 2.
void TestErgebnisseCsv::one_run_list()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    const int klasse = fx.klasse(QStringLiteral("Schülerinnen U12"), QStringLiteral("U12w"), QStringLiteral("w"), 1);
    fx.zeiten(fx.starter({.name = "Huber; Maier", .vorname = "Anna", .jahrgang = 2014, .verband = "SVB",
                          .code = "D123", .klasse = klasse}),
              "OK 6512");
    fx.zeiten(fx.starter({.name = "Berg", .vorname = "Lea", .jahrgang = 2015, .verein = "SC \"Berg\"", .klasse = klasse}),
              "OK 5907");
    // Mia is created without a birth year or club, so her expected line shows the fixture's
    // defaults, 2010 and SC Tal. Without a valid time her rank stays empty and the state takes the
    // place of the total.
    fx.zeiten(fx.starter({.name = "Ried", .vorname = "Mia", .klasse = klasse}), "NiZ");

    const QByteArray csv = written(Ergebnisse::ergebnisliste({.wettkampf_id = race}), 1);
    QCOMPARE(csv, QByteArray("Klasse;Rang;Startnummer;Name;Jahrgang;m/w;Verein;Verband;Code;Gesamt\r\n"
                             "Schülerinnen U12;1;2;Berg, Lea;2015;w;\"SC \"\"Berg\"\"\";;;59,07\r\n"
                             "Schülerinnen U12;2;1;\"Huber; Maier, Anna\";2014;w;SC Tal;SVB;D123;1:05,12\r\n"
                             "Schülerinnen U12;;3;Ried, Mia;2010;w;SC Tal;;;NiZ\r\n"));
}

// With two runs the list gains one time column per run before the total. Lea's 5000 + 5100 = 10100
// prints as 1:41,00. A failed run shows its state in its own column, and the total names state and
// run, here NiZ2.
void TestErgebnisseCsv::two_run_list()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2});
    fx.zeiten(fx.starter({.name = "Berg", .vorname = "Lea"}), "OK 5000, OK 5100");
    fx.zeiten(fx.starter({.name = "Ried", .vorname = "Mia"}), "OK 4900, NiZ");
    fx.zeiten(fx.starter({.name = "Hohl", .vorname = "Tom", .geschlecht = "m"}), "OK 5200, OK 4800");

    // Ranking by gender restarts at 1 for Tom, although he is listed after the women. The class
    // column stays empty because no starter has a class.
    const QByteArray csv = written(
        Ergebnisse::ergebnisliste({.wettkampf_id = race, .lauf = 2, .ak_modus = ModusKlasse::NachGeschlecht}), 2);
    QCOMPARE(csv, QByteArray("Klasse;Rang;Startnummer;Name;Jahrgang;m/w;Verein;Verband;Code;Zeit 1;Zeit 2;Gesamt\r\n"
                             ";1;1;Berg, Lea;2010;w;SC Tal;;;50,00;51,00;1:41,00\r\n"
                             ";;2;Ried, Mia;2010;w;SC Tal;;;49,00;NiZ;NiZ2\r\n"
                             ";1;3;Hohl, Tom;2010;m;SC Tal;;;52,00;48,00;1:40,00\r\n"));
}

// Two totals count for a team, and the man scores together with the women: SVB has 4900 + 5200,
// SVA has 5000 + 5300. Rows are grouped by team, so the ranks read 1, 3, 2, 4 down the list.
void TestErgebnisseCsv::team_list()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    fx.zeiten(fx.starter({.name = "Berg", .vorname = "Lea", .verband = "SVB"}), "OK 5200");
    fx.zeiten(fx.starter({.name = "Ried", .vorname = "Mia", .verband = "SVA"}), "OK 5000");
    fx.zeiten(fx.starter({.name = "Hohl", .vorname = "Tom", .geschlecht = "m", .verband = "SVB"}), "OK 4900");
    fx.zeiten(fx.starter({.name = "Kurz", .vorname = "Ida", .verband = "SVA"}), "OK 5300");

    const QByteArray csv = written(Ergebnisse::ergebnisliste({.wettkampf_id = race,
                                                              .verband_modus = ModusVerband::Teamwertung,
                                                              .team_size = 2}),
                                   1);
    // Team SVB (1:41,00) before SVA (1:43,00); every record keeps its overall rank.
    QCOMPARE(csv, QByteArray("Klasse;Rang;Startnummer;Name;Jahrgang;m/w;Verein;Verband;Code;Gesamt\r\n"
                             ";1;3;Hohl, Tom;2010;m;SC Tal;SVB;;49,00\r\n"
                             ";3;1;Berg, Lea;2010;w;SC Tal;SVB;;52,00\r\n"
                             ";2;2;Ried, Mia;2010;w;SC Tal;SVA;;50,00\r\n"
                             ";4;4;Kurz, Ida;2010;w;SC Tal;SVA;;53,00\r\n"));
}

// The temporary folder exists but its subfolder "fehlt" does not, so opening the target must fail.
// An empty row list is enough to reach that error.
void TestErgebnisseCsv::unwritable_file_is_reported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fehlt/ergebnisliste.csv"));
    try {
        write_results_csv({}, 1, path);
        // QFAIL records the failure and leaves the slot, so a missing exception can't pass
        // unnoticed.
        QFAIL("no error for a folder that does not exist");
    } catch (const KovraRuntimeException &error) {
        // Only the start of the message is compared; whatever follows it may differ between
        // systems.
        QVERIFY2(error.message.startsWith(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden").arg(path)),
                 qPrintable(error.message));
    }
    QVERIFY(!QFile::exists(path));
}

KOVRA_TEST_MAIN(TestErgebnisseCsv)
#include "tst_ergebnisse_csv.moc"
