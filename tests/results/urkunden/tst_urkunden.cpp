// Certificates: title, place texts, the document read back through Qt's rich-text engine, the
// mail-merge CSV and the stored settings per event and race.

#include "core/app_context.h"
#include "core/exceptions.h"
#include "core/fonts.h"
#include "core/helper.h"
#include "database/database.h"
#include "results/urkunden.h"
#include "support/racefixture.h"
#include "support/testmain.h"

#include <QFont>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTextDocument>

using ModusVerband = Ergebnisse::ModusVerband;
using ModusKlasse = Ergebnisse::ModusKlasse;

namespace {

// Fills the cells of a row that have no value, such as the rank of a runner who is not placed.
const QString kein = QStringLiteral("");

// A result row with every key in the engine's order.
struct Zeile
{
    // Both ranks are QVariants because a cell holds either a number or `kein`. Tests override
    // single fields with designated initialisers, which must follow the order of declaration.
    QVariant rang = 1;
    QVariant rang_verband = kein;
    QString name = QStringLiteral("Berg, Anna");
    QString verein = QStringLiteral("SC Tal");
    QString ak = QStringLiteral("Damen");
    QString ak_kurz = QStringLiteral("D");
    QString geschlecht = QStringLiteral("w");
    QString gesamt = QStringLiteral("50,00");
};

OrderedRecord zeile(const Zeile &z)
{
    OrderedRecord r{{"ak", z.ak}, {"ak_kurz", z.ak_kurz}, {"rang", z.rang}, {"rang_verband", z.rang_verband}};
    // Puts the keys in their places first; zeit_1 then gets the total, as in a race with one run.
    for (const char *key :
         {"zeit_1", "zeit_2", "zeit_3", "zeit_4", "kommentar_1", "kommentar_2", "kommentar_3", "kommentar_4"})
        r.insert(key, kein);
    r.insert("zeit_1", z.gesamt);
    r.insert("gesamt", z.gesamt);
    // Bib and year of birth are the same for every row, so tests have to tell rows apart by name,
    // rank or time.
    r.insert("startnummer", 1);
    r.insert("name", z.name);
    r.insert("jahrgang", 2010);
    r.insert("geschlecht", z.geschlecht);
    r.insert("verein", z.verein);
    for (const char *key : {"verband", "diff", "rennpunkte", "listenpunkte", "klasse", "code", "teamzeit"})
        r.insert(key, kein);
    return r;
}

// The document a text edit would show, laid out on the page the printing prepares for
// certificates: A4 less 10 mm on every side, in screen units.
struct Dokument
{
    Dokument(const QList<OrderedRecord> &zeilen, const CertificateTexts &texte, ModusVerband modus = ModusVerband::Alle)
    {
        Urkunden::dokument_setzen(doc, zeilen, texte, modus);
        // 190 by 277 mm at 96 units per inch, about 718 by 1047. Without a page size the document
        // would be one endless page and pageCount() would say nothing about the breaks.
        doc.setPageSize(QSizeF(190 / 25.4 * 96, 277 / 25.4 * 96));
    }

    // The blocks that end a page, each right after a certificate's last line.
    int seitenumbrueche() const
    {
        // Counts breaks between certificates, so n certificates give n - 1. A break in the wrong
        // place gives -1, which no expected count can match.
        int n = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            if (!(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter))
                continue;
            // The block that carries the break has to be blank and follow the place and date line.
            // Tests that count breaks therefore need an ortdatum starting with "Tal, den".
            if (!b.previous().text().startsWith(QStringLiteral("Tal, den")) || !b.text().trimmed().isEmpty())
                return -1;
            ++n;
        }
        return n;
    }

    // The texts of one style of line outside the tables, such as the runners' names, in
    // document order.
    QStringList zeilen_in(const QString &familie, int punkt) const
    {
        QStringList texte;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            // Blocks inside tables and empty blocks are left out; an empty block has no fragment
            // to take a format from.
            if (QTextCursor(b).currentTable() || b.text().isEmpty())
                continue;
            // The first fragment stands for the whole line, so a line that changes its font
            // further on is judged by its beginning.
            const QTextCharFormat f = b.begin().fragment().charFormat();
            if (f.fontFamilies().toStringList().value(0) == familie && qRound(f.fontPointSize()) == punkt)
                texte.append(b.text().trimmed());
        }
        return texte;
    }

    // Names are found by their style alone. If the certificate's name line gets another font or
    // size, this has to follow, or the list comes back empty.
    QStringList namen() const { return zeilen_in(QStringLiteral("Playball"), 38); }

    // The blocks and cursors that tests take from this document refer back to it, so the Dokument
    // has to outlive them.
    QTextDocument doc;
};

} // namespace

class TestUrkunden : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots and skips them if it fails. The style lookups
    // and page counts below depend on these fonts.
    void initTestCase();
    void titel_data();
    void titel();
    void platz_data();
    void platz();
    void plaetze_mit_gleichstand();
    void verbandssieger_aus_der_liste();
    void dokument_aufbau();
    void texte_werden_maskiert();
    void serienbrief_csv();
    void einstellungen_je_feld_und_rennen();
    void texte_aus_veranstaltung_und_rennen();
    void ungueltige_einstellungen();
    void schriftenwarnung();
};

void TestUrkunden::initTestCase()
{
    // As at start-up: the packaged fonts under the program's own family names.
    KovraFonts::register_fonts();
    QVERIFY(is_font_installed("English Towne") && is_font_installed("Playball"));
}

void TestUrkunden::titel_data()
{
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("ak_kurz");
    QTest::addColumn<QString>("geschlecht");
    QTest::addColumn<QString>("erwartet");
    const QString dm = QStringLiteral("Deutscher Meister");
    // In U8 the title is dropped altogether and the winner gets a plain first place, with or
    // without the w in front.
    QTest::newRow("U8") << dm << "U8"
                        << "m"
                        << "1. Platz";
    QTest::newRow("wU8") << dm << "wU8"
                         << "w"
                         << "1. Platz";
    // From here on the class picks the word put before "meister": Jugend for U18, Junioren for
    // wU21, Schüler for U16 and U12, Senioren for H55.
    QTest::newRow("U18") << dm << "U18"
                         << "m"
                         << "Deutscher Jugendmeister";
    QTest::newRow("wU21") << dm << "wU21"
                          << "w"
                          << "Deutscher Juniorenmeisterin";
    QTest::newRow("wU16") << dm << "wU16"
                          << "w"
                          << "Deutscher Schülermeisterin";
    QTest::newRow("U12") << dm << "U12"
                         << "m"
                         << "Deutscher Schülermeister";
    QTest::newRow("H55") << dm << "H55"
                         << "m"
                         << "Deutscher Seniorenmeister";
    QTest::newRow("Damen") << dm << "Damen"
                           << "w"
                           << "Deutscher Meisterin";
    QTest::newRow("Herren") << dm << "Herren"
                            << "m"
                            << "Deutscher Meister";
    // "U9w" does not fit the pattern of the youth classes, so no age word is added and the sex
    // alone decides the ending.
    QTest::newRow("U9w by gender") << dm << "U9w"
                                   << "w"
                                   << "Deutscher Meisterin";
    QTest::newRow("no class, woman") << dm << ""
                                     << "w"
                                     << "Deutscher Meisterin";
    QTest::newRow("no class, man") << dm << ""
                                   << "m"
                                   << "Deutscher Meister";
    // A title typed in the female form must not get a second ending, but in wU21 it still takes
    // the age word.
    const QString dmin = QStringLiteral("Deutsche Meisterin");
    QTest::newRow("Meisterin kept") << dmin << "Damen"
                                    << "w"
                                    << "Deutsche Meisterin";
    QTest::newRow("Meisterin in wU21") << dmin << "wU21"
                                       << "w"
                                       << "Deutsche Juniorenmeisterin";
    // Every matching word in the title is changed, not just the first.
    QTest::newRow("two titles") << "Meister und Vereinsmeister"
                                << "D"
                                << "w"
                                << "Meisterin und Vereinsmeisterin";
    // "Vereinsmeister" is a compound already, so the class adds no Schüler; only the ending
    // changes. In the next row the class has no w and the sex decides.
    QTest::newRow("club champion wU14") << "Vereinsmeister"
                                        << "wU14"
                                        << "w"
                                        << "Vereinsmeisterin";
    QTest::newRow("club champion by gender") << "Vereinsmeister"
                                             << "U14"
                                             << "w"
                                             << "Vereinsmeisterin";
    // Only a word that ends in "meister" takes the female form.
    const auto word = [](const QString &titel, const QString &erwartet) {
        // The title doubles as the name of the row, so a failure shows at once which word it was.
        QTest::newRow(qPrintable(titel)) << titel << "Damen"
                                         << "w" << erwartet;
    };
    word("Kreismeister", "Kreismeisterin");
    word("Meisterschaft", "Meisterschaft");
    word("Vereinsmeisterschaft", "Vereinsmeisterschaft");
    word("Meistertitel", "Meistertitel");
    word("Meisterin", "Meisterin");
    // The umlaut has to count as a letter. A check for plain ASCII letters would see the word end
    // after "Meister" and add the ending in the middle.
    word("Meisterämter", "Meisterämter");
    word("Vereinsmeister der Meisterschaft 2025", "Vereinsmeisterin der Meisterschaft 2025");
    // A full stop does end the word, and it stays behind the new ending.
    word("Kreismeister.", "Kreismeisterin.");
}

void TestUrkunden::titel()
{
    QFETCH(QString, titel);
    QFETCH(QString, ak_kurz);
    QFETCH(QString, geschlecht);
    QFETCH(QString, erwartet);
    QCOMPARE(Urkunden::titel_anpassen(titel, ak_kurz, geschlecht), erwartet);
}

void TestUrkunden::platz_data()
{
    QTest::addColumn<ModusVerband>("modus");
    QTest::addColumn<QVariant>("rang");
    QTest::addColumn<QVariant>("rang_verband");
    QTest::addColumn<QString>("titel");
    QTest::addColumn<QString>("platz");
    QTest::addColumn<QString>("gesamt");
    const QString dm = QStringLiteral("Deutscher Meister");
    const ModusVerband mit = ModusVerband::MitVerbandswertung;
    // Without a title to award, the winner of the association gets an ordinary first place. The
    // overall rank is added because it differs from the association rank.
    QTest::newRow("first of association") << mit << QVariant(5) << QVariant(1) << ""
                                          << "1. Platz"
                                          << "Gesamtwertung: 5. Platz";
    QTest::newRow("association winner's title") << mit << QVariant(5) << QVariant(1) << dm << "Deutscher Meisterin"
                                                << "Gesamtwertung: 5. Platz";
    // With association ranking the title belongs to the first of the association. The fastest
    // runner overall gets a plain first place if she has no association rank.
    QTest::newRow("list winner outside the association") << mit << QVariant(1) << QVariant(kein) << dm << "1. Platz"
                                                         << "";
    // Both ranks are 1, so a line with the overall rank would only repeat the place and is left
    // empty.
    QTest::newRow("both ranks the same") << mit << QVariant(1) << QVariant(1) << dm << "Deutscher Meisterin"
                                         << "";
    QTest::newRow("second of association") << mit << QVariant(7) << QVariant(2) << dm << "2. Platz"
                                           << "Gesamtwertung: 7. Platz";
    // Outside the association ranking a rank in that column is ignored, both for the place and for
    // the title.
    QTest::newRow("stray association rank") << ModusVerband::Alle << QVariant(5) << QVariant(1) << dm << "5. Platz"
                                            << "";
    QTest::newRow("list winner") << ModusVerband::Alle << QVariant(1) << QVariant(kein) << dm << "Deutscher Meisterin"
                                 << "";
    QTest::newRow("one association") << ModusVerband::NurEinVerband << QVariant(2) << QVariant(2) << dm << "2. Platz"
                                     << "";
}

void TestUrkunden::platz()
{
    QFETCH(ModusVerband, modus);
    QFETCH(QVariant, rang);
    QFETCH(QVariant, rang_verband);
    QFETCH(QString, titel);
    // Class and sex come from the defaults of Zeile, a woman in Damen, which is why the expected
    // titles end in "in".
    const CertificatePlace p = Urkunden::platz(zeile({.rang = rang, .rang_verband = rang_verband}), modus, titel);
    // QTEST reads the expected value from the named column itself, so platz and gesamt need no
    // QFETCH.
    QTEST(p.platz, "platz");
    QTEST(p.gesamt, "gesamt");
}

void TestUrkunden::plaetze_mit_gleichstand()
{
    RaceFixture fx;
    const int race = fx.wettkampf({});
    const int u12 = fx.klasse("Schüler U12", "U12", "m", 1);
    const int damen = fx.klasse("Damen", "D", "w", 2);
    // Entered out of order on purpose of the check below: the order of the certificates has to
    // come from the times, not from the entries.
    for (const auto &[name, zeit] :
         {std::pair{"Fünf", 5300}, {"Drei", 5200}, {"Eins", 5000}, {"Auch drei", 5200}, {"Zwei", 5100}})
        fx.zeit(fx.starter({.name = name, .geschlecht = "m", .klasse = u12}), 1, "OK", zeit);
    // A disqualified runner has no rank and so gets no certificate, even though her class has a
    // free place.
    fx.zeit(fx.starter({.name = "Damen DQ", .klasse = damen}), 1, "DQ");
    fx.zeit(fx.starter({.name = "Damen 6000", .klasse = damen}), 1, "OK", 6000);

    // Ranks are counted per class, so the woman with 6000 is first in hers although she is slower
    // than every runner in U12.
    const QList<OrderedRecord> rows =
        Urkunden::ergebnisliste(race, kein, ModusVerband::Alle, ModusKlasse::NachAltersklasse);
    // The limit applies to the rank, not to the number of certificates: ranks 1, 2, 3 and 3 give
    // four in U12, and the women's winner makes five.
    Dokument d(rows, {.ortdatum = "Tal, den 18.01.2025", .urkunden_plaetze = 3});
    // Places 1, 2, 3 and 3 of the tie; rank 5 and the runner without rank get none.
    QStringList namen = d.namen();
    std::sort(namen.begin() + 2, namen.begin() + 4); // the tie has no order of its own
    QCOMPARE(namen, QStringList({"Eins, Vorname", "Zwei, Vorname", "Auch drei, Vorname", "Drei, Vorname",
                                 "Damen 6000, Vorname"}));
    QCOMPARE(d.seitenumbrueche(), 4);
    // Five pages with four breaks also show that each certificate fits on one page.
    QCOMPARE(d.doc.pageCount(), 5);

    // 0 stands for every place.
    QCOMPARE(Dokument(rows, {.urkunden_plaetze = 0}).namen().size(), 6);
}

void TestUrkunden::verbandssieger_aus_der_liste()
{
    RaceFixture fx;
    const int race = fx.wettkampf({.laeufe = 2});
    const int damen = fx.klasse("Damen", "D", "w", 1);
    // The four SVA runners total 10001 to 10004 and Eva 10010, so she is fifth overall and first
    // of her association.
    for (int i = 1; i <= 4; ++i)
        fx.zeiten(fx.starter({.verband = "SVA", .klasse = damen}), QStringLiteral("OK %1, OK 5000").arg(5000 + i));
    fx.zeiten(fx.starter({.name = "Svx", .vorname = "Eva", .verband = "SVX", .klasse = damen}), "OK 5010, OK 5000");

    const QList<OrderedRecord> rows =
        Urkunden::ergebnisliste(race, "SVX", ModusVerband::MitVerbandswertung, ModusKlasse::AlleZusammen);
    Dokument d(rows, {.meistertitel = "Bezirksmeister"}, ModusVerband::MitVerbandswertung);
    const QString text = d.doc.toPlainText();
    const qsizetype eva = text.indexOf("Svx, Eva");
    QVERIFY(eva > 0);
    // Cuts out Eva's certificate, from her name to the next heading. If no heading follows,
    // indexOf gives -1, the length turns negative and mid returns the rest of the text.
    const QString urkunde = text.mid(eva, text.indexOf("Urkunde", eva) - eva);
    // The lines of a certificate end in a space before the line break, which the expected text has
    // to include.
    QVERIFY2(urkunde.contains("\nBezirksmeisterin \nGesamtwertung: 5. Platz \n"), qPrintable(urkunde));
    // The total of both runs.
    QVERIFY2(urkunde.contains("Zeit: 1:40,10"), qPrintable(urkunde));
    // The four certificates before hers must not carry the title, not even that of the overall
    // winner.
    QVERIFY(!text.left(eva).contains("Bezirksmeister"));
}

void TestUrkunden::dokument_aufbau()
{
    // One complete row, one without a class and one without a rank. The last gets no certificate,
    // so the counts below are 2.
    const QList<OrderedRecord> rows{zeile({.rang = 1}), zeile({.rang = 2, .ak = kein}), zeile({.rang = kein})};
    const CertificateTexts texte{.veranstalter = "Skiclub Tal e.V.",
                              .veranstaltung = "Vereinsmeisterschaft",
                              .disziplin = "Riesenslalom",
                              .vereinsleitung = "Max Muster",
                              .ortdatum = "Tal, den 18.01.2025",
                              .image_path = VelmorAppContext::get_resource("1x1.png")};
    Dokument d(rows, texte);
    QCOMPARE(d.seitenumbrueche(), 1);
    QCOMPARE(d.doc.pageCount(), 2);
    // A break after the last certificate would print an empty page.
    QVERIFY(!(d.doc.lastBlock().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter));
    QCOMPARE(d.zeilen_in("English Towne", 90), QStringList({"Urkunde", "Urkunde"}));
    QCOMPARE(d.zeilen_in("DejaVu Sans", 13), QStringList({"Tal, den 18.01.2025", "Tal, den 18.01.2025"}));

    const QString text = d.doc.toPlainText();
    QCOMPARE(text.count("Skiclub Tal e.V."), 2);
    QCOMPARE(text.count("Vereinsmeisterschaft \nRiesenslalom"), 2);
    QVERIFY(text.contains("Klasse: Damen"));
    // The second certificate has no class, and its label is left out along with the value.
    QCOMPARE(text.count("Klasse:"), 1);
    QCOMPARE(text.count("Zeit: 50,00"), 2);
    // Only the signature that has a name is labelled.
    QCOMPARE(text.count("Max Muster"), 2);
    QCOMPARE(text.count("Vereinsleitung"), 2);
    QVERIFY(!text.contains("Kampfgericht"));

    // Looks for the first block that begins with an image; the image has to be the first fragment
    // of its block to be found.
    QTextBlock bild = d.doc.begin();
    while (bild.isValid() && !bild.begin().fragment().charFormat().isImageFormat())
        bild = bild.next();
    QVERIFY(bild.isValid());
    const QTextImageFormat bildformat = bild.begin().fragment().charFormat().toImageFormat();
    QCOMPARE(bildformat.name(), texte.image_path);
    // The height is fixed whatever the size of the picture: the file used here measures one pixel.
    QCOMPARE(bildformat.height(), 64.0);
    QCOMPARE(bild.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // With no rows nothing is written, not even the organiser or the heading.
    Dokument leer({}, texte);
    QVERIFY(leer.doc.toPlainText().trimmed().isEmpty());
}

void TestUrkunden::texte_werden_maskiert()
{
    const QString markup = QStringLiteral("<b>Fett</b> & <img src=x>");
    Dokument d({zeile({.name = markup, .verein = markup})},
               {.veranstalter = markup, .kampfgericht = markup, .meistertitel = markup, .image_path = "a\"b.png"});
    // Name, club, organiser, jury and title each show the typed text once. The title appears
    // because the default row has rank 1.
    QCOMPARE(d.doc.toPlainText().count(markup), 5);
    // Bold text would mean that the typed tag was taken as markup. The check covers every
    // fragment, so a certificate with bold text of its own would fail here too.
    for (QTextBlock b = d.doc.begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f)
            QVERIFY(f.fragment().charFormat().fontWeight() <= QFont::Normal);
    // A bare quotation mark would end the src attribute early. Finding it escaped in the exported
    // HTML shows that the whole path reached the image.
    QVERIFY(d.doc.toHtml().contains("src=\"a&quot;b.png\""));
}

void TestUrkunden::serienbrief_csv()
{
    // The rows cover a comma and quotation marks in a field, an empty class and a missing rank.
    // The second row has no class, so her title takes its ending from the sex.
    const QList<OrderedRecord> rows{
        zeile({.rang = 1,
               .name = "Alt, Uli",
               .verein = "SC Tal, e.V.",
               .ak = "Herren",
               .ak_kurz = "H",
               .geschlecht = "m"}),
        zeile({.rang = 2, .rang_verband = 1, .name = "Berg, \"Anni\"", .ak = kein, .ak_kurz = kein}),
        zeile({.rang = 3, .rang_verband = 2, .gesamt = "51,00"}),
        zeile({.rang = kein, .name = "Dorn, Ida", .gesamt = "DQ"})};
    // The limit of one place has no effect on the CSV: the runner in second place of the
    // association is exported too. Only the row without a rank is left out.
    const CertificateTexts texte{.veranstalter = "Skiclub Tal",
                              .veranstaltung = "VM",
                              .disziplin = "RS",
                              .vereinsleitung = "Max Muster",
                              .ortdatum = "Tal, den 18.01.2025",
                              .meistertitel = "Meister des Skiclubs",
                              .urkunden_plaetze = 1};
    const QByteArray csv = Urkunden::serienbrief_csv(rows, texte, ModusVerband::MitVerbandswertung);
    // Fields with a comma or a quotation mark are quoted and inner quotation marks doubled. Times
    // are quoted because of their decimal comma, and lines end in CRLF.
    QCOMPARE(csv, QByteArray(
                      "Veranstalter,Name,Verein,Veranstaltung,Disziplin,Platz,Platz Gesamt,Klasse,Zeit,Vereinsleitung,"
                      "Kampfgericht,Datum_Ort\r\n"
                      "Skiclub Tal,\"Alt, Uli\",\"SC Tal, e.V.\",VM,RS,1. Platz,,Herren,\"50,00\",Max Muster,,"
                      "\"Tal, den 18.01.2025\"\r\n"
                      "Skiclub Tal,\"Berg, \"\"Anni\"\"\",SC Tal,VM,RS,Meisterin des Skiclubs,Gesamtwertung: 2. Platz,,"
                      "\"50,00\",Max Muster,,\"Tal, den 18.01.2025\"\r\n"
                      "Skiclub Tal,\"Berg, Anna\",SC Tal,VM,RS,2. Platz,Gesamtwertung: 3. Platz,Damen,\"51,00\","
                      "Max Muster,,\"Tal, den 18.01.2025\"\r\n"));

    const QTemporaryDir dir;
    const QString path = dir.filePath("urkunden.csv");
    Urkunden::serienbrief_csv_speichern(path, rows, texte, ModusVerband::MitVerbandswertung);
    QFile file(path);
    // Opened without the Text flag, so the line ends are compared byte for byte.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), csv);
    // The folder does not exist and is not created; the failure to write is reported as an
    // exception.
    QVERIFY_THROWS_EXCEPTION(
        KovraRuntimeException,
        Urkunden::serienbrief_csv_speichern(dir.filePath("fehlt/urkunden.csv"), rows, texte, ModusVerband::Alle));
}

void TestUrkunden::einstellungen_je_feld_und_rennen()
{
    RaceFixture fx;
    const int v = fx.veranstaltung_id();
    // The first race in the fresh fixture gets id 1 and the second id 2. These ids are the keys in
    // the JSON expected below.
    const int rs = fx.wettkampf({});
    const int sl = fx.wettkampf({.name = "Slalom", .disziplin = "SL"});

    CertificateTexts texte{.veranstalter = "Skiclub Tal",
                        .disziplin = "Riesenslalom der Schüler",
                        .kampfgericht = "Eva Richter",
                        .ortdatum = "Tal, am Samstag",
                        .urkunden_plaetze = 3,
                        .image_path = "/bilder/logo.png"};
    // Each call stores just the named field, although the whole set of texts is passed along.
    for (const char *feld : {"veranstalter", "disziplin", "kampfgericht", "ortdatum", "urkunden_plaetze", "image_path"})
        Urkunden::einstellung_speichern(v, rs, feld, texte);
    Urkunden::einstellung_speichern(v, sl, "disziplin", {.disziplin = "Slalom der Schüler"});
    // One key changes, the rest stays.
    Urkunden::einstellung_speichern(v, rs, "veranstalter", {.veranstalter = "SC Tal"});

    // Discipline and place with date are stored per race under its id, the other fields once per
    // event. Comparing JSON objects ignores the order of the keys.
    QCOMPARE(Urkunden::einstellungen(v),
             QJsonDocument::fromJson(R"({"veranstalter": "SC Tal", "kampfgericht": "Eva Richter",
                                         "disziplin": {"1": "Riesenslalom der Schüler", "2": "Slalom der Schüler"},
                                         "ortdatum": {"1": "Tal, am Samstag"}, "urkunden_plaetze": 3,
                                         "image_path": "/bilder/logo.png"})")
                 .object());

    const CertificateTexts fuer_rs = Urkunden::texte_fuellen(v, rs, {});
    QCOMPARE(fuer_rs.veranstalter, "SC Tal");
    QCOMPARE(fuer_rs.disziplin, "Riesenslalom der Schüler");
    QCOMPARE(fuer_rs.ortdatum, "Tal, am Samstag");
    QCOMPARE(fuer_rs.kampfgericht, "Eva Richter");
    QCOMPARE(fuer_rs.urkunden_plaetze, 3);
    QCOMPARE(fuer_rs.image_path, "/bilder/logo.png");
    const CertificateTexts fuer_sl = Urkunden::texte_fuellen(v, sl, {});
    QCOMPARE(fuer_sl.disziplin, "Slalom der Schüler");
    // No date line was stored for this race, so it is built from place and date; the text stored
    // for the other race is not used.
    QCOMPARE(fuer_sl.ortdatum, "Tal, den 18.01.2025");

    // A misspelt field name is a programming error and raises KovraLogicException instead of being
    // stored.
    QVERIFY_THROWS_EXCEPTION(KovraLogicException, Urkunden::einstellung_speichern(v, rs, "unbekannt", texte));
}

void TestUrkunden::texte_aus_veranstaltung_und_rennen()
{
    RaceFixture fx;
    const int v = fx.veranstaltung_id();
    const int ohne_name = fx.wettkampf({.name = "", .disziplin = "SL", .datum = "2025-01-19"});
    const int ohne_datum = fx.wettkampf({.datum = ""});

    const CertificateTexts sl = Urkunden::texte_fuellen(v, ohne_name, {});
    QCOMPARE(sl.veranstaltung, "Vereinsmeisterschaft");
    // A race without a name is called by its discipline.
    QCOMPARE(sl.disziplin, "SL");
    // The race's own date comes before that of the event, which is used only if the race has none,
    // as checked below.
    QCOMPARE(sl.ortdatum, "Tal, den 19.01.2025");
    QCOMPARE(sl.urkunden_plaetze, 9999);
    QCOMPARE(Urkunden::texte_fuellen(v, ohne_datum, {}).ortdatum, "Tal, den 18.01.2025");

    // Nothing stored: typed texts stay; without a race there is no race line.
    const CertificateTexts ohne_rennen =
        Urkunden::texte_fuellen(v, 0, {.veranstalter = "Getippt", .disziplin = "Alt", .urkunden_plaetze = 5});
    QCOMPARE(ohne_rennen.veranstalter, "Getippt");
    QCOMPARE(ohne_rennen.disziplin, kein);
    QCOMPARE(ohne_rennen.ortdatum, "Tal, den 18.01.2025");
    // Unlike the organiser, the typed 5 does not stay: with nothing stored the number of places
    // goes back to 9999.
    QCOMPARE(ohne_rennen.urkunden_plaetze, 9999);

    // Without an organiser line of its own the certificate names the event's organiser.
    KovraDatabase::exec("UPDATE veranstaltungen SET ausrichter = 'SC Tal e.V.' WHERE id = :id", {{":id", v}});
    // The event's organiser replaces a typed text, but a stored one comes before both, as the last
    // check shows.
    QCOMPARE(Urkunden::texte_fuellen(v, 0, {.veranstalter = "Getippt"}).veranstalter, "SC Tal e.V.");
    // The organiser is stored per event, so race id 0 is enough here.
    Urkunden::einstellung_speichern(v, 0, "veranstalter", {.veranstalter = "Skiclub Tal"});
    QCOMPARE(Urkunden::texte_fuellen(v, 0, {}).veranstalter, "Skiclub Tal");
}

void TestUrkunden::ungueltige_einstellungen()
{
    RaceFixture fx;
    const int v = fx.veranstaltung_id();
    const int race = fx.wettkampf({});
    // Broken JSON, an array and a plain string: none of them is an object, and each is read as if
    // nothing were stored.
    for (const char *json : {"{kaputt", "[1, 2]", "\"Text\""}) {
        KovraDatabase::exec("UPDATE veranstaltungen SET urkunden_daten = :d WHERE id = :id",
                            {{":d", json}, {":id", v}});
        QVERIFY(Urkunden::einstellungen(v).isEmpty());
        QCOMPARE(Urkunden::texte_fuellen(v, race, {}).veranstaltung, "Vereinsmeisterschaft");
    }
    // The column still holds the last invalid value from the loop. Saving starts from an empty
    // object and replaces it, so the event can be used again.
    Urkunden::einstellung_speichern(v, race, "meistertitel", {.meistertitel = "Vereinsmeister"});
    QCOMPARE(fx.db().value("SELECT urkunden_daten FROM veranstaltungen WHERE id = :id", {{":id", v}}).toString(),
             R"({"meistertitel":"Vereinsmeister"})");
    // For an event that does not exist the settings are empty, not an error.
    QVERIFY(Urkunden::einstellungen(0).isEmpty());
}

void TestUrkunden::schriftenwarnung()
{
    QCOMPARE(Urkunden::schriftenwarnung(), kein);
    // The family name is a substitution for the packaged font, so removing it makes Playball count
    // as missing. The old list is kept to be put back.
    const QStringList playball = QFont::substitutes("Playball");
    QFont::removeSubstitutions("Playball");
    // The warning names both certificate fonts, even though just one of them is gone.
    QVERIFY(Urkunden::schriftenwarnung().contains("\"English Towne\" und \"Playball\""));
    // Substitutions hold for the whole process, so they are restored; the last check confirms that
    // the warning disappears again.
    QFont::insertSubstitutions("Playball", playball);
    QCOMPARE(Urkunden::schriftenwarnung(), kein);
}

KOVRA_TEST_MAIN(TestUrkunden)
#include "tst_urkunden.moc"
