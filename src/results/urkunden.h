#pragma once
// Certificates of a race: the texts an event keeps for them in `urkunden_daten`, one certificate
// per ranked runner as a rich-text document, the HTML file that stores the image once, and the
// mail-merge CSV for a word processor. No widgets: the page reads its fields, calls these and
// shows the outcome.

#include "core/orderedrecord.h"
#include "results/ergebnisse.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class QTextDocument;

// The texts of the page's fields. `disziplin` and `ortdatum` belong to one race.
struct CertificateTexts
{
    QString veranstalter{};
    QString veranstaltung{};
    QString disziplin{};
    QString vereinsleitung{};
    QString kampfgericht{};
    QString ortdatum{};
    QString meistertitel{};
    int urkunden_plaetze = 9999; // certificates for places 1 to this; 0 counts as 9999
    QString image_path{};
};

// What a certificate says of the placing.
struct CertificatePlace
{
    QString platz;  // the adapted title, or the rank with ". Platz"
    QString gesamt; // "Gesamtwertung: 5. Platz" beside an association rank, else ""
};

class Urkunden
{
public:
    Urkunden() = delete;

    // The event's settings; no event, no text, invalid JSON or a JSON value that is no object
    // give an empty object.
    static QJsonObject einstellungen(int veranstaltung_id);
    // Sets the one key `feld` ("veranstalter", "disziplin", ..., "urkunden_plaetze",
    // "image_path") from `texte`, the race line and the place-and-date line under the race id,
    // and writes the whole object back. Throws KovraLogicException for an unknown key.
    static void einstellung_speichern(int veranstaltung_id, int wettkampf_id, const QString &feld,
                                      const CertificateTexts &texte);
    // The fields after choosing event and race: every stored text replaces its field's text; then
    // an empty organiser setting takes the event's organiser (`ausrichter`) when it has one;
    // an empty event line takes the event's name, an empty place-and-date line "{ort}, den {date}"
    // (the race date, else the event's start), the race line the race's name or discipline (empty
    // without a race); the places are the stored number, 9999 when none is stored. The image path
    // is the stored one, which the page takes only when its image box still offers it.
    static CertificateTexts texte_fuellen(int veranstaltung_id, int wettkampf_id, CertificateTexts felder);

    // The result rows certificates are made from: all runs of the race, its scoring mode, no
    // race points.
    static QList<OrderedRecord> ergebnisliste(int wettkampf_id, const QString &verband,
                                              Ergebnisse::ModusVerband verband_modus, Ergebnisse::ModusKlasse ak_modus);

    // The champion title adapted to the runner: "Meister" becomes "Meisterin" (and "Vereinsmeister"
    // "Vereinsmeisterin") for a woman (class short name beginning with "w" or "D", or gender
    // "w"), then by the class's age: U8 "1. Platz",
    // U10 to U16 "Schülermeister", U18 "Jugendmeister", U21 "Juniorenmeister", 50 to 75
    // "Seniorenmeister".
    static QString titel_anpassen(const QString &titel, const QString &ak_kurz, const QString &geschlecht);
    // Place and overall text of a ranked row. In `MitVerbandswertung` an association rank that
    // differs from the list rank is the place and the list rank goes to the overall line; the
    // title goes to the association winner there, elsewhere to rank 1.
    static CertificatePlace platz(const OrderedRecord &zeile, Ergebnisse::ModusVerband verband_modus,
                               const QString &meistertitel);

    // Gives `dokument` its style and one certificate per ranked row up to the places limit, in
    // row order, with a page break between two certificates. Every text is escaped.
    static void dokument_setzen(QTextDocument &dokument, const QList<OrderedRecord> &zeilen, const CertificateTexts &texte,
                                Ergebnisse::ModusVerband verband_modus);

    // The HTML of a certificate document (its toHtml()) made to stand alone: the first image
    // becomes a data URL in a rule for the class "shared-image" at the end of the head's style
    // sheet, and every image of that source an element of that class, so the image is stored once
    // and drawn as background (a browser prints it only with backgrounds on). Without an image or
    // a style sheet the HTML stays as it is.
    static QString html_datei(const QString &dokument_html);
    // Writes html_datei() as UTF-8. Throws KovraRuntimeException when the file cannot be written;
    // an existing file then stays as it was.
    static void html_speichern(const QString &path, const QString &dokument_html);

    // The mail-merge records of every ranked row (the places limit does not apply): UTF-8 without
    // byte-order mark, ",", quotes only where needed, CR LF.
    static QByteArray serienbrief_csv(const QList<OrderedRecord> &zeilen, const CertificateTexts &texte,
                                      Ergebnisse::ModusVerband verband_modus);
    // Throws KovraRuntimeException when the file cannot be written; an existing file then stays.
    static void serienbrief_csv_speichern(const QString &path, const QList<OrderedRecord> &zeilen,
                                          const CertificateTexts &texte, Ergebnisse::ModusVerband verband_modus);

    // The page's font warning, or "" when "English Towne" and "Playball" are both at hand.
    static QString schriftenwarnung();
};

// The file as a data URL: SVG as percent-encoded UTF-8 text, PNG, JPEG and GIF in Base64. A file
// that cannot be read or has another type gives "" and a warning in the log.
QString convert_image_to_data_url(const QString &path);
// A fully transparent image of one pixel as a PNG data URL.
QString empty_image_data_url();
