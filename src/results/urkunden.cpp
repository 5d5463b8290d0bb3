/*
 * Turns ranked result rows and the texts stored per event into certificates, held as HTML for a
 * rich-text document, and into mail-merge records. Settings live as one JSON object per event:
 * they are read to fill the page's texts, and one key at a time is changed and written back.
 * Result rows and texts then go through the helpers that build styled lines, tables and whole
 * certificates, while the placing is worked out in one function shared by certificates and CSV.
 * The stand-alone HTML export works on the document's finished HTML, so the document must be
 * filled first. Nothing is kept between calls except constant, once-built helpers.
 */
#include "results/urkunden.h"

#include "core/exceptions.h"
#include "core/file_writer.h"
#include "core/fonts.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

using ModusVerband = Ergebnisse::ModusVerband;

// The text settings and the fields they come from; the race line and the place-and-date line
// are kept per race.
struct Textfeld
{
    // Both the key in the JSON object and the name callers pass as `feld`; renaming it would
    // orphan the texts already stored.
    QLatin1String schluessel;
    // A pointer to the member, so the one table serves both directions: `texte_fuellen` writes
    // through it and `einstellung_speichern` reads through it.
    QString CertificateTexts::*feld;
    // When true, the JSON value is not a text but an object of texts keyed by race id, such as
    // {"12": "Slalom"} under "disziplin".
    bool je_rennen = false;
};

// A new text setting needs its entry here, or saving it throws and loading ignores it. The places
// limit is absent because it is a number and the member pointers are to strings.
const Textfeld textfelder[] = {
    {QLatin1String("veranstalter"), &CertificateTexts::veranstalter},
    {QLatin1String("veranstaltung"), &CertificateTexts::veranstaltung},
    {QLatin1String("disziplin"), &CertificateTexts::disziplin, true},
    {QLatin1String("vereinsleitung"), &CertificateTexts::vereinsleitung},
    {QLatin1String("kampfgericht"), &CertificateTexts::kampfgericht},
    {QLatin1String("ortdatum"), &CertificateTexts::ortdatum, true},
    {QLatin1String("meistertitel"), &CertificateTexts::meistertitel},
    {QLatin1String("image_path"), &CertificateTexts::image_path},
};

// Handled separately from `textfelder` on both loading and saving.
const QLatin1String plaetze_schluessel("urkunden_plaetze");
constexpr int alle_plaetze = 9999;

// A null or empty value parses to a null document, whose object is empty, so callers need no check
// before looking up keys.
QJsonObject als_objekt(const QVariant &json)
{
    return QJsonDocument::fromJson(json.toString().toUtf8()).object();
}

// A missing key, a missing race or a value of another type gives "", which the caller takes as
// "nothing stored". With {"disziplin": {"12": "Slalom"}}, race 12 gives "Slalom" and race 13 gives
// "".
QString gespeicherter_text(const QJsonObject &daten, const Textfeld &textfeld, int wettkampf_id)
{
    const QJsonValue wert = daten.value(textfeld.schluessel);
    return textfeld.je_rennen ? wert.toObject().value(QString::number(wettkampf_id)).toString() : wert.toString();
}

// Only the first ten characters are parsed, so a time after the date does no harm. An empty or
// invalid date gives "", on which `texte_fuellen` relies to fall back to the event's start.
QString datum_text(const QVariant &iso)
{
    return QDate::fromString(iso.toString().left(10), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
}

// Needed before each toInt(): a missing rank would convert to 0 and so pass as within the places
// limit.
bool hat_rang(const QVariant &rang)
{
    return !rang.toString().isEmpty();
}

// Every word that ends in "Meister" or "meister" ("Vereinsmeister"); "Meisterschaft", "Meistertitel"
// and "Meisterin" go on with a letter and stay.
QString weiblich(QString titel)
{
    // The lookahead refuses a following letter of any alphabet, and the captured group keeps the
    // capital or small "m".
    static const QRegularExpression meister(QStringLiteral("([Mm]eister)(?!\\p{L})"));
    return titel.replace(meister, QStringLiteral("\\1in"));
}

// Compares with regard to case; the endings must be plain Latin-1 literals.
bool endet_auf(const QString &text, std::initializer_list<const char *> endungen)
{
    for (const char *endung : endungen)
        if (text.endsWith(QLatin1String(endung)))
            return true;
    return false;
}

// The printable width of the A4 page in points (10 mm margins), and what a line of a certificate
// may fill of it: every variable line stays on one line, so a certificate keeps to its page.
constexpr qreal seitenbreite = (210.0 - 20.0) / 25.4 * 72.0;
// About 485 of the page's 539 points; the tenth left over is a margin for differences between
// measuring and layout.
constexpr qreal zeilenbreite = seitenbreite * 0.9;
// A cell of the two-column tables (80 % of the page).
constexpr qreal zellenbreite = seitenbreite * 0.8 / 2.0 * 0.9;

// The font a line asks for. `punkt` is the largest size it gets: `schriftstil` may lower it for a
// long text but does not raise it.
struct Schrift
{
    QString familie;
    qreal punkt;
    bool kursiv = false;
};

// The style of `text` in `schrift`, shrunk where it would not fit `breite` points on one line.
QString schriftstil(const Schrift &schrift, const QString &text, qreal breite)
{
    // Measured in points: a device of 72 dots per inch.
    static const QImage punkte = [] {
        // 2835 dots per metre are 72 per inch, so one pixel of the font metrics equals one point
        // and widths compare directly with `breite`. With the screen's resolution the result would
        // vary from one machine to another.
        QImage geraet(1, 1, QImage::Format_Mono);
        geraet.setDotsPerMeterX(2835);
        geraet.setDotsPerMeterY(2835);
        return geraet;
    }();
    QFont font(schrift.familie);
    font.setPointSizeF(schrift.punkt);
    font.setItalic(schrift.kursiv);
    // The non-breaking space is measured too because `zeile` and `zelle` append one to the text.
    const qreal noetig = QFontMetricsF(font, &punkte).horizontalAdvance(text + QChar::Nbsp);
    // Width is taken as proportional to size and the result is rounded down to a tenth, so
    // rounding cannot make the line too wide again. A 38 point name needing 600 points in a line
    // of 484.7 gets 38 * 484.7 / 600 = 30.69, thus 30.6.
    const qreal punkt = noetig <= breite ? schrift.punkt : std::floor(schrift.punkt * breite / noetig * 10.0) / 10.0;
    return QStringLiteral("font-family: '%1'; font-size: %2pt;%3")
        .arg(schrift.familie, QString::number(punkt),
             schrift.kursiv ? QStringLiteral(" font-style: italic;") : QString());
}

// One line of a certificate, closed by a non-breaking space so that an empty line keeps its height.
QString zeile(const Schrift &schrift, const QString &stil, const QString &text, int abstand_oben = 0)
{
    // The number is filled in first and the three strings in one call, which replaces them in a
    // single pass; a "%1" inside a runner's or club's name therefore stays text. `stil` follows
    // the font settings, so it would win over them where both set the same property.
    return QStringLiteral("<p align=\"center\" style=\"margin-top: %1px; margin-bottom: 0px; %2 %3\">%4&nbsp;</p>\n")
        .arg(abstand_oben)
        .arg(schriftstil(schrift, text, zeilenbreite), stil, text.toHtmlEscaped());
}

// Measured against the width of half a table, so it fits only tables of two equal columns.
QString zelle(const QString &ausrichtung, const Schrift &schrift, const QString &text)
{
    return QStringLiteral("<td align=\"%1\" style=\"%2\">%3&nbsp;</td>")
        .arg(ausrichtung, schriftstil(schrift, text, zellenbreite), text.toHtmlEscaped());
}

QString tabellenzeile(const QString &links, const QString &rechts)
{
    return QStringLiteral("<tr>") + links + rechts + QStringLiteral("</tr>\n");
}

// `zeilen` is ready HTML and is not escaped again. It is filled in last so that a percent sign in
// a name is not taken for a placeholder.
QString tabelle(int abstand_oben, const QString &zeilen)
{
    return QStringLiteral("<table width=\"80%\" align=\"center\" border=\"0\" cellspacing=\"0\" "
                          "style=\"margin-top: %1px;\">\n%2</table>\n")
        .arg(abstand_oben)
        .arg(zeilen);
}

// The label under a signature, only where a name stands above it.
QString beschriftung(const QString &name, const QString &text)
{
    return name.isEmpty() ? QString() : text;
}

Schrift grundschrift(qreal punkt)
{
    return {KovraFonts::certificate(), punkt};
}

// The family name must stay the same as the one `schriftenwarnung` asks for.
Schrift schreibschrift(qreal punkt, bool kursiv = false)
{
    return {QStringLiteral("Playball"), punkt, kursiv};
}

// Builds one certificate from top to bottom as independent blocks. Empty texts still produce their
// line, so the parts below stand at the same height on every certificate of a race.
QString urkunde(const OrderedRecord &z, const CertificateTexts &t, ModusVerband verband_modus)
{
    const QString ak = z.value(QStringLiteral("ak")).toString();
    // Without a class the label goes as well, but the cell remains and keeps the time in the
    // right-hand column.
    const QString klasse = ak.isEmpty() ? QString() : tr("Klasse: ") + ak;
    const QString zeit = tr("Zeit") + QStringLiteral(": ") + z.value(QStringLiteral("gesamt")).toString();

    QString html = QStringLiteral("<p style=\"margin: 0px;\">&nbsp;</p>\n<p style=\"margin: 0px;\">&nbsp;</p>\n");
    // The path is escaped as an attribute value; `html_datei` undoes this when it reads the source
    // back from the document's HTML. The height of 64 is repeated in its style rule and must
    // change in both places.
    html += QStringLiteral("<p align=\"center\" style=\"margin: 0px;\"><img src=\"%1\" height=\"64\" /></p>\n")
                .arg(t.image_path.toHtmlEscaped());
    html += zeile(grundschrift(12), QString(), t.veranstalter);
    html += zeile({QStringLiteral("English Towne"), 90}, QStringLiteral("color: #d10a00;"), tr("Urkunde"), 40);
    html += zeile(schreibschrift(38, true), QStringLiteral("color: darkblue;"),
                  z.value(QStringLiteral("name")).toString(), 60);
    html += zeile(grundschrift(22), QString(), z.value(QStringLiteral("verein")).toString());
    html += zeile(grundschrift(22), QString(), t.veranstaltung, 40);
    html += zeile(grundschrift(22), QString(), t.disziplin);
    // `p.gesamt` is empty unless the association rank differs from the list rank; its line is
    // written either way.
    const CertificatePlace p = Urkunden::platz(z, verband_modus, t.meistertitel);
    html += zeile(grundschrift(26), QStringLiteral("color: crimson;"), p.platz, 40);
    html += zeile(grundschrift(16), QStringLiteral("font-weight: normal;"), p.gesamt);
    html += tabelle(30, tabellenzeile(zelle(QStringLiteral("center"), grundschrift(16), klasse),
                                      zelle(QStringLiteral("center"), grundschrift(16), zeit)));
    // Names and offices are two rows of one table, so each office stands under its name even if
    // one name has been shrunk.
    const QString namen = tabellenzeile(zelle(QStringLiteral("left"), schreibschrift(20), t.vereinsleitung),
                                        zelle(QStringLiteral("right"), schreibschrift(20), t.kampfgericht));
    const QString aemter = tabellenzeile(
        zelle(QStringLiteral("left"), grundschrift(13), beschriftung(t.vereinsleitung, tr("Vereinsleitung"))),
        zelle(QStringLiteral("right"), grundschrift(13), beschriftung(t.kampfgericht, tr("Kampfgericht"))));
    html += tabelle(50, namen + aemter);
    html += zeile(grundschrift(13), QStringLiteral("font-weight: normal;"), t.ortdatum, 40);
    return html;
}

QString stylesheet()
{
    return QStringLiteral("body { font-family: '%1'; color: black; }\n"
                          "td { color: black; font-family: '%1'; font-size: 16pt; font-weight: normal; }\n")
        .arg(KovraFonts::certificate());
}

QString urkunden_html(const QList<OrderedRecord> &zeilen, const CertificateTexts &texte, ModusVerband verband_modus)
{
    // Zero and negative limits mean no limit in practice.
    const int grenze = texte.urkunden_plaetze > 0 ? texte.urkunden_plaetze : alle_plaetze;
    QStringList urkunden;
    for (const OrderedRecord &z : zeilen) {
        const QVariant rang = z.value(QStringLiteral("rang"));
        // The limit is compared with the list rank, not with a count of certificates: with a limit
        // of 3, two runners sharing rank 3 both get one. The list rank also decides when
        // association places are printed.
        if (hat_rang(rang) && rang.toInt() <= grenze)
            urkunden.append(urkunde(z, texte, verband_modus));
    }
    // The page break has a blank of its own: an empty block would hand its break to the next
    // certificate's first line.
    return QStringLiteral("<html><body style=\"font-family: '%1';\">\n%2</body></html>")
        .arg(KovraFonts::certificate(),
             urkunden.join(QStringLiteral("<div style=\"page-break-after: always;\">&nbsp;</div>\n")));
}

// Adds the CR LF to each record, the last one included.
QString csv_zeile(const QStringList &felder)
{
    return csv_record(felder, u',') + QStringLiteral("\r\n");
}

// An attribute value as toHtmlEscaped() wrote it, back to its text.
QString html_unescaped(QString text)
{
    // The ampersand must come last. "&amp;lt;" stands for the text "&lt;"; replacing "&amp;" first
    // would create a new "&lt;" and turn it into "<".
    return text.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

} // namespace

QJsonObject Urkunden::einstellungen(int veranstaltung_id)
{
    return als_objekt(
        KovraDatabase::select_one_field(QStringLiteral("SELECT urkunden_daten FROM veranstaltungen WHERE id = :id"),
                                        {{QStringLiteral(":id"), veranstaltung_id}}));
}

// Reads, changes and rewrites the whole object so that the other keys and other races' texts
// survive. If the stored text was not a JSON object, the write replaces it with one holding just
// this key.
void Urkunden::einstellung_speichern(int veranstaltung_id, int wettkampf_id, const QString &feld,
                                     const CertificateTexts &texte)
{
    QJsonObject daten = einstellungen(veranstaltung_id);
    if (feld == plaetze_schluessel) {
        daten.insert(feld, texte.urkunden_plaetze);
    } else {
        const auto textfeld = std::find_if(std::begin(textfelder), std::end(textfelder),
                                           [&feld](const Textfeld &t) { return t.schluessel == feld; });
        // Thrown before the update, so an unknown key leaves the database unchanged.
        if (textfeld == std::end(textfelder))
            throw KovraLogicException(QStringLiteral("Unbekanntes Feld der Urkunden: ") + feld);
        const QString text = texte.*(textfeld->feld);
        if (textfeld->je_rennen) {
            // The inner object is a copy and has to be inserted again under its key. A missing or
            // wrongly typed value starts as an empty object.
            QJsonObject je_rennen = daten.value(feld).toObject();
            je_rennen.insert(QString::number(wettkampf_id), text);
            daten.insert(feld, je_rennen);
        } else {
            // An empty text is stored as such, and on loading it counts as not stored, so the
            // defaults apply again.
            daten.insert(feld, text);
        }
    }
    KovraDatabase::exec(
        QStringLiteral("UPDATE veranstaltungen SET urkunden_daten = :daten WHERE id = :id"),
        {{QStringLiteral(":daten"), QString::fromUtf8(QJsonDocument(daten).toJson(QJsonDocument::Compact))},
         {QStringLiteral(":id"), veranstaltung_id}});
}

// The order matters: stored texts come first, and the defaults then fill only what is still empty,
// with the organiser and the race line as exceptions. An unknown event returns `felder` untouched.
CertificateTexts Urkunden::texte_fuellen(int veranstaltung_id, int wettkampf_id, CertificateTexts felder)
{
    const auto veranstaltung = KovraDatabase::fetch_entity<TableVeranstaltungen>(veranstaltung_id);
    if (!veranstaltung)
        return felder;
    const QJsonObject daten = als_objekt(veranstaltung->urkunden_daten);
    for (const Textfeld &textfeld : textfelder) {
        const QString gespeichert = gespeicherter_text(daten, textfeld, wettkampf_id);
        if (!gespeichert.isEmpty())
            felder.*(textfeld.feld) = gespeichert;
    }
    // Without an organiser line of its own the event's organiser stands there.
    const QString ausrichter = veranstaltung->ausrichter.toString();
    // Tests the stored setting and not the field, so text already in the field gives way to the
    // event's organiser.
    if (daten.value(QLatin1String("veranstalter")).toString().isEmpty() && !ausrichter.isEmpty())
        felder.veranstalter = ausrichter;
    // Ids of zero or below mean that no race is chosen and cost no query.
    const auto wettkampf =
        wettkampf_id > 0 ? KovraDatabase::fetch_entity<TableWettkaempfe>(wettkampf_id) : std::nullopt;
    if (felder.veranstaltung.isEmpty())
        felder.veranstaltung = veranstaltung->bezeichnung.toString();
    if (felder.ortdatum.isEmpty()) {
        const QString renntag = wettkampf ? datum_text(wettkampf->datum) : QString();
        // The race's own date is preferred because an event can span several days.
        felder.ortdatum = veranstaltung->ort.toString() + tr(", den ")
                          + (renntag.isEmpty() ? datum_text(veranstaltung->datum_von) : renntag);
    }
    // Cleared even if the caller passed a text, so the line of a race chosen before does not
    // linger.
    if (!wettkampf)
        felder.disziplin.clear();
    else if (felder.disziplin.isEmpty())
        felder.disziplin =
            wettkampf->name.toString().isEmpty() ? wettkampf->disziplin.toString() : wettkampf->name.toString();
    const QVariant plaetze = to_whole_number(daten.value(plaetze_schluessel).toVariant(), alle_plaetze);
    felder.urkunden_plaetze = plaetze.isNull() ? alle_plaetze : plaetze.toInt();
    return felder;
}

QList<OrderedRecord> Urkunden::ergebnisliste(int wettkampf_id, const QString &verband,
                                             Ergebnisse::ModusVerband verband_modus, Ergebnisse::ModusKlasse ak_modus)
{
    const auto wettkampf = KovraDatabase::fetch_entity<TableWettkaempfe>(wettkampf_id);
    if (!wettkampf)
        return {};
    // Passing the race's number of runs as `lauf` makes the list cover the complete race. The
    // stored scoring mode is cast to the enum without a range check.
    return Ergebnisse::ergebnisliste({.wettkampf_id = wettkampf_id,
                                      .lauf = wettkampf->laeufe.toInt(),
                                      .verband = verband,
                                      .verband_modus = verband_modus,
                                      .ak_modus = ak_modus,
                                      .f_wert = 0,
                                      .wertungsmodus = Ergebnisse::ModusGesamtzeit(wettkampf->modus_wertung.toInt())});
}

// The female ending is added first, then the age group replaces the capitalised word "Meister"
// inside the result: "Meister" for "wU14" becomes "Meisterin" and then "Schülermeisterin". A title
// such as "Vereinsmeister" has no capital "M" there, so it takes the ending but no age group.
// Classes matching no ending keep the title.
QString Urkunden::titel_anpassen(const QString &titel, const QString &ak_kurz, const QString &geschlecht)
{
    QString angepasst = titel;
    if (ak_kurz.startsWith(QLatin1Char('w')) || ak_kurz.startsWith(QLatin1Char('D'))
        || geschlecht == QLatin1String("w"))
        angepasst = weiblich(angepasst);
    const auto meister = [&angepasst](const char *ersatz) {
        return angepasst.replace(QLatin1String("Meister"), QString::fromUtf8(ersatz));
    };
    // This class gets a plain place instead of a title. "U18" does not match, since it ends in
    // "18" and not in "U8".
    if (ak_kurz.endsWith(QLatin1String("U8")))
        return tr("1. Platz");
    if (endet_auf(ak_kurz, {"10", "12", "14", "16"}))
        return meister("Schülermeister");
    if (ak_kurz.endsWith(QLatin1String("18")))
        return meister("Jugendmeister");
    if (ak_kurz.endsWith(QLatin1String("21")))
        return meister("Juniorenmeister");
    if (endet_auf(ak_kurz, {"50", "55", "60", "65", "70", "75"}))
        return meister("Seniorenmeister");
    return angepasst;
}

// With association scoring, list rank 5 and association rank 2 give "2. Platz" and "Gesamtwertung:
// 5. Platz"; equal ranks leave the overall text empty. Callers pass only rows that have a list
// rank.
CertificatePlace Urkunden::platz(const OrderedRecord &zeile, Ergebnisse::ModusVerband verband_modus,
                              const QString &meistertitel)
{
    const QVariant rang = zeile.value(QStringLiteral("rang"));
    const QVariant rang_verband = zeile.value(QStringLiteral("rang_verband"));
    const bool mit_verband = verband_modus == ModusVerband::MitVerbandswertung;
    CertificatePlace p{rang.toString(), QString()};
    if (mit_verband && hat_rang(rang_verband) && rang_verband.toInt() != rang.toInt()) {
        p.platz = rang_verband.toString();
        p.gesamt = tr("Gesamtwertung: {0}. Platz").replace(QLatin1String("{0}"), rang.toString());
    }
    // A runner without an association rank gets no title in that mode, even as first of the list,
    // and keeps the list rank as place.
    const QVariant sieger = mit_verband ? rang_verband : rang;
    if (!meistertitel.isEmpty() && hat_rang(sieger) && sieger.toInt() == 1)
        p.platz = titel_anpassen(meistertitel, zeile.value(QStringLiteral("ak_kurz")).toString(),
                                 zeile.value(QStringLiteral("geschlecht")).toString());
    else
        p.platz += tr(". Platz");
    return p;
}

void Urkunden::dokument_setzen(QTextDocument &dokument, const QList<OrderedRecord> &zeilen, const CertificateTexts &texte,
                               Ergebnisse::ModusVerband verband_modus)
{
    // Must come before setHtml(), since a default style sheet applies only to HTML set after it.
    dokument.setDefaultStyleSheet(stylesheet());
    dokument.setHtml(urkunden_html(zeilen, texte, verband_modus));
}

QString Urkunden::html_datei(const QString &dokument_html)
{
    // The source is captured in its escaped form, without its quotes, wherever the attribute
    // stands in the tag.
    static const QRegularExpression bild(QStringLiteral("<img\\b[^>]*?\\bsrc=\"([^\"]*)\"[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch erstes = bild.match(dokument_html);
    const qsizetype stilende = dokument_html.indexOf(QLatin1String("</style>"), 0, Qt::CaseInsensitive);
    // Both are needed: an image to embed and a style sheet to hold its rule.
    if (!erstes.hasMatch() || stilende < 0)
        return dokument_html;
    const QString quelle = erstes.captured(1);
    const QString data_url = convert_image_to_data_url(html_unescaped(quelle));
    // The element needs a source of its own, and a transparent pixel lets the background from the
    // style rule show through.
    const QString geteilt = QStringLiteral("<img class=\"shared-image\" src=\"%1\" />").arg(empty_image_data_url());

    QString html;
    // End of the part of `dokument_html` already copied. Match positions refer to that unchanged
    // text, hence the result is built separately instead of being edited in place.
    qsizetype bis = 0;
    for (const QRegularExpressionMatch &m : bild.globalMatch(dokument_html)) {
        // Images of another source are skipped without moving `bis`, so the next copy takes them
        // over as they are.
        if (m.captured(1) != quelle)
            continue;
        html += QStringView(dokument_html).mid(bis, m.capturedStart() - bis);
        html += geteilt;
        bis = m.capturedEnd();
    }
    html += QStringView(dokument_html).mid(bis);
    // Every replaced element lies behind the head, so the style sheet's end has not moved.
    const QString regel = QStringLiteral(".shared-image { background-image: url('%1'); width: 600px; height: 64px; "
                                         "background-size: contain; background-repeat: no-repeat; "
                                         "background-position: center; display: block; }\n")
                              .arg(data_url);
    html.insert(stilende, regel);
    return html;
}

void Urkunden::html_speichern(const QString &path, const QString &dokument_html)
{
    KovraFileWriter::write_file(path, html_datei(dokument_html).toUtf8());
}

QByteArray Urkunden::serienbrief_csv(const QList<OrderedRecord> &zeilen, const CertificateTexts &texte,
                                     Ergebnisse::ModusVerband verband_modus)
{
    // The heading and the records below are matched by position alone; a new column must be added
    // at the same place in both.
    QString csv =
        csv_zeile({QStringLiteral("Veranstalter"), QStringLiteral("Name"), QStringLiteral("Verein"),
                   QStringLiteral("Veranstaltung"), QStringLiteral("Disziplin"), QStringLiteral("Platz"),
                   QStringLiteral("Platz Gesamt"), QStringLiteral("Klasse"), QStringLiteral("Zeit"),
                   QStringLiteral("Vereinsleitung"), QStringLiteral("Kampfgericht"), QStringLiteral("Datum_Ort")});
    for (const OrderedRecord &z : zeilen) {
        // Unranked rows are left out as on the certificates, and the place comes from the same
        // `platz`, so both outputs agree.
        if (!hat_rang(z.value(QStringLiteral("rang"))))
            continue;
        const CertificatePlace p = platz(z, verband_modus, texte.meistertitel);
        csv +=
            csv_zeile({texte.veranstalter, z.value(QStringLiteral("name")).toString(),
                       z.value(QStringLiteral("verein")).toString(), texte.veranstaltung, texte.disziplin, p.platz,
                       p.gesamt, z.value(QStringLiteral("ak")).toString(), z.value(QStringLiteral("gesamt")).toString(),
                       texte.vereinsleitung, texte.kampfgericht, texte.ortdatum});
    }
    return csv.toUtf8();
}

void Urkunden::serienbrief_csv_speichern(const QString &path, const QList<OrderedRecord> &zeilen,
                                         const CertificateTexts &texte, Ergebnisse::ModusVerband verband_modus)
{
    KovraFileWriter::write_file(path, serienbrief_csv(zeilen, texte, verband_modus));
}

QString Urkunden::schriftenwarnung()
{
    // Asks for the families used in `urkunde` and `schreibschrift`; a further decorative font must
    // be added here and in the text.
    if (is_font_installed(QStringLiteral("English Towne")) && is_font_installed(QStringLiteral("Playball")))
        return QString();
    return tr(
        "Hinweis: zur korrekten Darstellung der Urkunden müssen auf dem System die Schriftarten \"English Towne\" "
        "und \"Playball\" installiert sein.");
}

// The type is decided by the file's extension in any case, not by its content.
QString convert_image_to_data_url(const QString &path)
{
    qInfo().noquote() << "image file " + path;
    const auto unlesbar = [&path] {
        qWarning().noquote() << "file path " + path + " not found or not accessible";
        return QString();
    };
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return unlesbar();
    static const QHash<QString, QString> medientypen{{QStringLiteral("png"), QStringLiteral("image/png")},
                                                     {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
                                                     {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
                                                     {QStringLiteral("gif"), QStringLiteral("image/gif")},
                                                     {QStringLiteral("svg"), QStringLiteral("image/svg+xml")}};
    const QString medientyp = medientypen.value(QFileInfo(path).suffix().toLower());
    if (medientyp.isEmpty()) {
        qWarning().noquote() << "unsupported file type: " + path + " is neither png, jpg, gif nor svg";
        return QString();
    }
    const QByteArray inhalt = file.readAll();
    // readAll() cannot report a failure itself, so the error state is checked to keep a partly
    // read image from being used.
    if (file.error() != QFileDevice::NoError)
        return unlesbar();
    if (medientyp == QLatin1String("image/svg+xml")) {
        QString text = QString::fromUtf8(inhalt);
        // Otherwise the mark would be encoded in front of the SVG markup.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Percent-encoding also covers quotation marks and apostrophes, so the SVG cannot end the
        // quoted url('...') in the style rule of `html_datei`. Slashes stay readable.
        return QStringLiteral("data:image/svg+xml,") + QString::fromLatin1(QUrl::toPercentEncoding(text, "/"));
    }
    return QStringLiteral("data:") + medientyp + QStringLiteral(";base64,") + QString::fromLatin1(inhalt.toBase64());
}

QString empty_image_data_url()
{
    // Built on the first call and shared afterwards.
    static const QString url = [] {
        QImage bild(1, 1, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it must be filled; the format needs an alpha
        // channel for the transparency to reach the PNG.
        bild.fill(Qt::transparent);
        QByteArray png;
        QBuffer puffer(&png);
        puffer.open(QIODevice::WriteOnly);
        bild.save(&puffer, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }();
    return url;
}
