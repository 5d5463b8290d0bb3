// The certificate image as data URL and the saved HTML file that stores it once.

#include "core/app_context.h"
#include "core/exceptions.h"
#include "results/urkunden.h"
#include "support/testmain.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

namespace {

// One result row for a women's class. Only name and rank vary, so a list of these differs just in
// what the tests look for, and each row is meant to yield one certificate.
OrderedRecord zeile(const QString &name, int rang)
{
    return {{"ak", "Damen"},     {"ak_kurz", "D"}, {"rang", rang},      {"rang_verband", ""},
            {"gesamt", "50,00"}, {"name", name},   {"geschlecht", "w"}, {"verein", "SC Tal"}};
}

// A file that cannot be opened reads as empty bytes, the same as an empty file, so a comparison
// with real content fails instead of stopping the test here.
QByteArray lesen(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void schreiben(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestUrkundenDateien : public QObject
{
    Q_OBJECT

private slots:
    void png_als_data_url();
    void svg_als_data_url();
    void kein_bild_data();
    void kein_bild();
    void leeres_bild();
    void mitgelieferte_bilder();
    void html_datei();
    void html_datei_ohne_lesbares_bild();
    void html_speichern();

private:
    // One object runs all the test functions, so they share this folder and files from earlier
    // ones are still there. Each function therefore uses file names of its own, and "fehlt.png",
    // "weg.gif" and the folder "fehlt" must never be created.
    QTemporaryDir m_dir;
};

void TestUrkundenDateien::png_als_data_url()
{
    QImage bild(3, 2, QImage::Format_RGB32);
    bild.fill(Qt::red);
    // The suffix is in capitals and the name holds a space and an umlaut; the expected type is
    // still image/png, so the suffix has to match regardless of case.
    const QString path = m_dir.filePath("Logo Bär.PNG");
    QVERIFY(bild.save(path, "PNG"));
    QCOMPARE(convert_image_to_data_url(path), "data:image/png;base64," + lesen(path).toBase64());

    // The four-letter suffix must lead to image/jpeg as well.
    const QString jpeg = m_dir.filePath("foto.jpeg");
    QVERIFY(bild.save(jpeg, "JPEG"));
    QCOMPARE(convert_image_to_data_url(jpeg), "data:image/jpeg;base64," + lesen(jpeg).toBase64());
}

void TestUrkundenDateien::svg_als_data_url()
{
    // The sample mixes both kinds of quotes, umlauts, angle brackets and a bare percent sign, the
    // characters that a percent-encoded URL can easily get wrong.
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><text x='1'>Größe 100%</text></svg>");
    const QString path = m_dir.filePath("logo.svg");
    // The file starts with a UTF-8 byte order mark. It must not reach the URL: the decoded text is
    // compared below with the sample, which has none.
    schreiben(path, "\xEF\xBB\xBF" + svg.toUtf8());
    const QString url = convert_image_to_data_url(path);
    QVERIFY(url.startsWith("data:image/svg+xml,%3Csvg%20xmlns%3D%22http%3A//www.w3.org/2000/svg%22"));
    // A percent sign passes only when two upper-case hex digits follow. "%3C" is fine, while the
    // sign of "100%" left unescaped would be followed by "%3" and match; it has to become "%25".
    QVERIFY(!url.contains(QRegularExpression("[ <>\"'%](?![0-9A-F]{2})")));
    // The first comma ends the header of a data URL, so everything after it is the encoded image.
    QCOMPARE(QUrl::fromPercentEncoding(url.mid(url.indexOf(',') + 1).toLatin1()), svg);
}

void TestUrkundenDateien::kein_bild_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warnung");
    QTest::newRow("missing") << "fehlt.png"
                             << "file path %1 not found or not accessible";
    // This path exists, but as a folder, and gets the same warning as a missing file.
    QTest::newRow("folder") << "ordner.png"
                            << "file path %1 not found or not accessible";
    QTest::newRow("bitmap") << "bild.bmp"
                            << "unsupported file type: %1 is neither png, jpg, gif nor svg";
    // The file holds real PNG data, yet it is refused: the suffix decides, not the content.
    QTest::newRow("no extension") << "bild"
                                  << "unsupported file type: %1 is neither png, jpg, gif nor svg";
}

void TestUrkundenDateien::kein_bild()
{
    QFETCH(QString, name);
    QFETCH(QString, warnung);
    // The fixtures are made again for every data row; mkpath() also succeeds when the folder is
    // already there.
    QVERIFY(QDir(m_dir.path()).mkpath("ordner.png"));
    QImage(2, 2, QImage::Format_RGB32).save(m_dir.filePath("bild.bmp"), "BMP");
    QImage(2, 2, QImage::Format_RGB32).save(m_dir.filePath("bild"), "PNG");
    const QString path = m_dir.filePath(name);
    // Has to come before the call. It also makes the test fail if exactly this text, with the full
    // path filled in, is never logged.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warnung.arg(path)));
    QCOMPARE(convert_image_to_data_url(path), QString());
}

void TestUrkundenDateien::leeres_bild()
{
    const QString url = empty_image_data_url();
    QVERIFY(url.startsWith("data:image/png;base64,"));
    // Decoding the URL back to pixels checks the image itself rather than one particular encoding
    // of it.
    const QImage bild = QImage::fromData(QByteArray::fromBase64(url.mid(url.indexOf(',') + 1).toLatin1()), "PNG");
    QCOMPARE(bild.size(), QSize(1, 1));
    QCOMPARE(qAlpha(bild.pixel(0, 0)), 0);
}

void TestUrkundenDateien::mitgelieferte_bilder()
{
    const QImage platzhalter(VelmorAppContext::get_resource("1x1.png"));
    QCOMPARE(platzhalter.size(), QSize(1, 1));
    QCOMPARE(qAlpha(platzhalter.pixel(0, 0)), 0);
    // Loading the SVG through QImage needs Qt's SVG image plugin, so a setup without it fails here
    // with the logo's name.
    for (const char *logo : {"quistor_logo_t.png", "rkm_logo.svg"}) {
        const QString path = VelmorAppContext::get_resource(logo);
        QVERIFY2(!QImage(path).isNull(), logo);
        QVERIFY(!convert_image_to_data_url(path).isEmpty());
    }
    QVERIFY(QImage(VelmorAppContext::get_resource("quistor_logo_t.png")).hasAlphaChannel());
}

void TestUrkundenDateien::html_datei()
{
    QImage logo(4, 4, QImage::Format_ARGB32);
    logo.fill(Qt::blue);
    // Space, ampersand, quotes and hash are special in HTML attributes or URLs. The path must
    // survive toHtml() and be read back from there, since html_datei() gets nothing but the text.
    const QString path = m_dir.filePath("Verein & \"Logo\" #1.png");
    QVERIFY(logo.save(path, "PNG"));
    QTextDocument doc;
    Urkunden::dokument_setzen(doc, {zeile("Berg, Anna", 1), zeile("Kurz, Eva", 2), zeile("Moor, Ida", 3)},
                              {.image_path = path}, Ergebnisse::ModusVerband::Alle);
    const QString vorher = doc.toHtml();
    QCOMPARE(vorher.count("<img"), 3);

    const QString html = Urkunden::html_datei(vorher);
    const QString data_url = convert_image_to_data_url(path);
    QCOMPARE(html.count(data_url), 1);
    // The real image and the empty placeholder share this prefix: one in the style rule plus one
    // in each of the three img tags makes 4.
    QCOMPARE(html.count("data:image/png;base64,"), 1 + 3);
    QCOMPARE(html.count("<img"), 3);
    QCOMPARE(html.count(QStringLiteral("<img class=\"shared-image\" src=\"%1\" />").arg(empty_image_data_url())), 3);
    // The file name contains "Logo", so this shows that no local path is left in the saved page.
    QVERIFY(!html.contains("Logo"));
    const qsizetype regel = html.indexOf(".shared-image { background-image: url('" + data_url
                                         + "'); width: 600px; "
                                           "height: 64px; background-size: contain; background-repeat: no-repeat; "
                                           "background-position: center; display: block; }");
    // indexOf() gives -1 when the rule differs in even one character.
    QVERIFY(regel > 0);
    // The rule must be the last line of the style sheet: its line break is directly followed by
    // the closing tag.
    QCOMPARE(html.indexOf("</style>"), html.indexOf('\n', regel) + 1);
    // Everything else stays as it was.
    QCOMPARE(html.count("page-break-after:always"), 2);
    QVERIFY(html.contains("Kurz, Eva"));
}

void TestUrkundenDateien::html_datei_ohne_lesbares_bild()
{
    QTextDocument doc;
    // A supported suffix on a file that does not exist, so the warning is about access and not
    // about the type.
    const QString path = m_dir.filePath("weg.gif");
    Urkunden::dokument_setzen(doc, {zeile("Berg, Anna", 1)}, {.image_path = path}, Ergebnisse::ModusVerband::Alle);
    QTest::ignoreMessage(QtWarningMsg, qPrintable("file path " + path + " not found or not accessible"));
    const QString html = Urkunden::html_datei(doc.toHtml());
    // The rule is still written, with an empty URL, and the unreadable path disappears from the
    // page.
    QVERIFY(html.contains(".shared-image { background-image: url(''); "));
    QVERIFY(!html.contains(path));

    // Without an image there is nothing to share, and without a style block there is no place for
    // the rule; both texts must come back unchanged.
    for (const QString &unveraendert :
         QStringList{"<html><head><style></style></head><body>Text</body></html>",
                     "<html><head></head><body><img src=\"" + path + "\" /></body></html>"})
        QCOMPARE(Urkunden::html_datei(unveraendert), unveraendert);
}

void TestUrkundenDateien::html_speichern()
{
    const QString html = "<html><head><style></style></head><body>Müller, Jörg</body></html>";
    const QString path = m_dir.filePath("urkunden.html");
    Urkunden::html_speichern(path, html);
    QCOMPARE(lesen(path), html.toUtf8());
    // The parent folder does not exist. Saving must not create it but report the failure as an
    // exception.
    QVERIFY_THROWS_EXCEPTION(KovraRuntimeException, Urkunden::html_speichern(m_dir.filePath("fehlt/u.html"), html));
}

KOVRA_TEST_MAIN(TestUrkundenDateien)
#include "tst_urkunden_dateien.moc"
