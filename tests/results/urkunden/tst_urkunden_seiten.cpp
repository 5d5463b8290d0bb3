// Each certificate keeps to its A4 page, whatever fonts the machine has and however long its
// texts are. CTest runs this twice: with the machine's fonts (fonts-urw-base35 among them, whose
// "Nimbus Sans" answers for "Helvetica") and with that package's folders hidden.

#include "core/app_context.h"
#include "core/fonts.h"
#include "results/urkunden.h"
#include "support/testmaincontext.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

// Class, time and gender are the same in every row. Rank, name and club are parameters, because
// their lengths decide how much room a certificate takes.
OrderedRecord zeile(int rang, const QString &name, const QString &verein)
{
    OrderedRecord r{{"ak", QStringLiteral("Schülerinnen U14 weiblich")}, {"ak_kurz", QStringLiteral("wU14")},
                    {"rang", rang},                                      {"rang_verband", QString()}};
    r.insert("gesamt", QStringLiteral("1:02,35"));
    r.insert("name", name);
    r.insert("verein", verein);
    r.insert("geschlecht", QStringLiteral("w"));
    return r;
}

} // namespace

// Lets QtTest store the struct in a data column and fetch it again. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(CertificateTexts)

class TestUrkundenSeiten : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before the first test function, and a failure here skips the rest, so no
    // page is counted with the wrong set of fonts.
    void initTestCase()
    {
        KovraFonts::register_fonts();
        // The run with the package's fonts must see them, or it would prove nothing. Its families
        // may carry their foundry ("Nimbus Sans [URW ]").
        const QStringList nimbus = QFontDatabase::families().filter(QRegularExpression("^Nimbus Sans( \\[|$)"));
        // Any value other than "sichtbar", including an unset variable, counts as the run with
        // hidden fonts, where no matching family may be found. The pattern accepts "Nimbus Sans"
        // and "Nimbus Sans [URW ]" but not a sibling such as "Nimbus Sans Narrow".
        if (qEnvironmentVariable("KOVRA_URW_FONTS") == QLatin1String("sichtbar"))
            QVERIFY2(!nimbus.isEmpty(), "fonts-urw-base35 is not installed (scripts/install-deps installs it)");
        else
            QCOMPARE(nimbus, QStringList());
    }

    // Each row added here runs one_page_per_certificate() once, with its own texts and result
    // rows.
    void one_page_per_certificate_data()
    {
        QTest::addColumn<CertificateTexts>("texte");
        QTest::addColumn<QList<OrderedRecord>>("zeilen");
        QTest::newRow("short texts") << CertificateTexts{.veranstalter = "SC Tal",
                                                      .veranstaltung = "Vereinsmeisterschaft",
                                                      .disziplin = "Slalom",
                                                      .vereinsleitung = "Max Muster",
                                                      .kampfgericht = "Eva Muster",
                                                      .ortdatum = "Tal, den 18.01.2025",
                                                      .meistertitel = "Vereinsmeister",
                                                      .image_path = VelmorAppContext::get_resource("quistor_logo_t.png")}
                                     << QList<OrderedRecord>{zeile(1, "Berg, Anna", "SC Tal"),
                                                             zeile(2, "Tal, Eva", "SC Tal"),
                                                             zeile(3, "Öz, Lea", "SC Tal")};
        // 57 characters long. The organiser below gets it twice without a space between, 114
        // characters with "1921Skiclub" at the seam, and every result row carries it once more as
        // the club.
        const QString lang = QStringLiteral("Skiclub Oberammergau-Unterammergau und Umgebung e.V. 1921");
        QTest::newRow("long texts")
            << CertificateTexts{.veranstalter = lang + lang,
                             .veranstaltung = "Internationale Bezirksmeisterschaften der Schülerinnen und Schüler",
                             .disziplin = "Riesenslalom in zwei Durchgängen auf der Kandahar-Abfahrt",
                             .vereinsleitung = "Maximiliane Musterfrau-Oberhuber",
                             .kampfgericht = "Eva-Maria Schmidt-Leutheusser",
                             .ortdatum = "Garmisch-Partenkirchen am Hausberg, den Sonntag, 18. Januar 2025",
                             .meistertitel = "Oberbayerischer Bezirksvereinsmeister der Alpinen Disziplinen",
                             .image_path = VelmorAppContext::get_resource("quistor_logo_t.png")}
            << QList<OrderedRecord>{zeile(1, "Freifrau von Hohenzollern-Sigmaringen, Anna-Maria Theresia", lang),
                                    zeile(2, "Müller-Lüdenscheidt, Bernadette", lang),
                                    zeile(3, "Schäfer, Ursula", lang)};
    }

    // The page size is given in pixels at 96 per inch: A4 is 210 by 297 mm, less 20 mm each way
    // leaves 190 by 277 mm, which is about 718 by 1047 pixels. It is set after the content, so the
    // document is laid out for this page when its pages are counted.
    void one_page_per_certificate()
    {
        QFETCH(CertificateTexts, texte);
        QFETCH(QList<OrderedRecord>, zeilen);
        QTextDocument doc;
        Urkunden::dokument_setzen(doc, zeilen, texte, Ergebnisse::ModusVerband::Alle);
        // The page the printing prepares for certificates: A4 less 10 mm on every side.
        doc.setPageSize(QSizeF(190 / 25.4 * 96, 277 / 25.4 * 96));
        // Three rows must give exactly three pages. One certificate running over its page would
        // make it four, and a lost page break could make it fewer. The cast is there because
        // QCOMPARE wants the same type on both sides, and pageCount() returns an int.
        QCOMPARE(doc.pageCount(), int(zeilen.size()));
    }
};

KOVRA_TEST_MAIN_WITH_CONTEXT(TestUrkundenSeiten)
#include "tst_urkunden_seiten.moc"
