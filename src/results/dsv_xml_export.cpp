/*
 * Writes the results of one race as an XML file and packs that file into a ZIP archive beside it.
 * is_export() drives the work: an Ergebnisdatei loads the race, checks the mandatory fields,
 * computes the penalties and sorts the result rows, and its dokument() then builds the XML in
 * memory. Nothing reaches the disk until the document is complete, so missing fields or a name
 * that cannot be split leave existing files untouched. The static helpers turn stored values into
 * the format's codes and texts; the check for mandatory fields can also be asked for alone,
 * without an export.
 */
#include "results/dsv_xml_export.h"

#include "core/buildsettings.h"
#include "core/constants.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/file_writer.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "results/ergebnisse.h"
#include "results/zuschlag.h"

#include <JlCompress.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

using Person = DsvXmlExport::Person;

constexpr double kein_punktwert = 9999.99;

// Goes by the stored type, not by the value: the text "1.5" is no fraction here and passes through
// unchanged.
bool bruchzahl(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A stored or JSON value as text; numbers in decimal, never in exponent form.
QString wert_text(const QVariant &value)
{
    // The shortest digits that give the same number back are used, so 1250000.0 becomes "1250000"
    // and 0.1 stays "0.1".
    if (bruchzahl(value))
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return value.toString();
}

// An element with text, or an empty-element tag when there is none.
void element(QXmlStreamWriter &w, const QString &name, const QString &text)
{
    // An empty value still leaves its tag in the file. Callers that want no tag at all must test
    // for it themselves.
    if (text.isEmpty())
        w.writeEmptyElement(name);
    else
        w.writeTextElement(name, text);
}

QString geschlecht_code(const QVariant &geschlecht)
{
    // Whatever is not "w" gives "M", an empty value included.
    return geschlecht.toString() == QLatin1String("w") ? QStringLiteral("L") : QStringLiteral("M");
}

// Two decimals; no value and 9999.99 (a runner without points) give "".
QString listenpunkte(const QVariant &punkte)
{
    // The points are compared with a tolerance because a double does not hold 9999.99 exactly. A
    // null value has an empty text and is caught by the first test.
    if (punkte.toString().isEmpty() || qAbs(punkte.toDouble() - kein_punktwert) < 0.001)
        return {};
    return Ergebnisse::dezimalzahl(punkte);
}

// The time that counts: a penalty list marks a replaced time with "*", the file holds the time.
QString laufzeit(const QVariant &text)
{
    // "*1:02,34" loses its star and becomes "01:02.34".
    QString zeit = text.toString();
    if (zeit.startsWith(u'*'))
        zeit.remove(0, 1);
    return DsvXmlExport::format_time(zeit);
}

// The discipline codes of the format; downhill is stored as "A" (or "AF").
QString disziplin_code(const QVariant &disziplin)
{
    const QString code = disziplin.toString();
    return code == QLatin1String("A") || code == QLatin1String("AF") ? QStringLiteral("DH") : code;
}

// The points-list file names without their extensions ("DSVA2503.txt,DSVSA2503.txt" gives
// "DSVA2503,DSVSA2503").
QString punktelisten(const QVariant &punkteliste)
{
    QStringList namen = punkteliste.toString().split(u',');
    for (QString &name : namen) {
        // Only the last dot counts, and a dot at the very start is no extension, so a name such as
        // ".txt" stays whole.
        const qsizetype punkt = name.lastIndexOf(u'.');
        if (punkt > 0)
            name.truncate(punkt);
    }
    return namen.join(u',');
}

// Course data is stored as JSON with the run number as key. `feld` names an entry below that key;
// without it the value of the run itself is asked for.
QVariant lauf_wert(const QVariant &json, int lauf, const char *feld = nullptr)
{
    return get_json_field(json, QString::number(lauf), feld ? QString::fromLatin1(feld) : QString());
}

// The mandatory fields the race and its event lack, in the file's order (course data of run 1).
QList<DsvXmlExport::Pflichtfeld> pflichtfelder(const TableWettkaempfe::Entity &wk,
                                              const TableVeranstaltungen::Entity &v)
{
    using E = DsvXmlExport::Eingabe;
    // Each row holds the name used in the error message, the label of the input field, the place
    // where it is entered, and the current value. QT_TRANSLATE_NOOP only marks the texts for
    // translation; tr() translates them when a field turns out to be missing.
    const struct
    {
        const char *bezeichnung;
        const char *feld;
        E eingabe;
        QVariant wert;
    } felder[] = {
        {QT_TRANSLATE_NOOP("@default", "Datum des Rennens"), QT_TRANSLATE_NOOP("@default", "Datum"), E::Rennen,
         wk.datum},
        {QT_TRANSLATE_NOOP("@default", "Race Code"), QT_TRANSLATE_NOOP("@default", "Rennnummer"), E::Rennen, wk.code},
        {QT_TRANSLATE_NOOP("@default", "Ausrichter der Veranstaltung"), QT_TRANSLATE_NOOP("@default", "Ausrichter"),
         E::Veranstaltung, v.ausrichter},
        {QT_TRANSLATE_NOOP("@default", "Disziplin"), QT_TRANSLATE_NOOP("@default", "Disziplin"), E::Rennen,
         wk.disziplin},
        {QT_TRANSLATE_NOOP("@default", "Name des Rennens"), QT_TRANSLATE_NOOP("@default", "Name"), E::Rennen, wk.name},
        {QT_TRANSLATE_NOOP("@default", "Ort der Veranstaltung"), QT_TRANSLATE_NOOP("@default", "Ort"),
         E::Veranstaltung, v.ort},
        {QT_TRANSLATE_NOOP("@default", "verwendete Punkteliste"),
         QT_TRANSLATE_NOOP("@default", "Listenpunkte aktualisieren"), E::Listenpunkte, wk.punkteliste},
        {QT_TRANSLATE_NOOP("@default", "Rennleiter"), QT_TRANSLATE_NOOP("@default", "Rennleiter"), E::Rennen,
         wk.rennleiter},
        {QT_TRANSLATE_NOOP("@default", "Schiedsrichter"), QT_TRANSLATE_NOOP("@default", "Schiedsrichter / TD"),
         E::Rennen, wk.schiedsrichter},
        {QT_TRANSLATE_NOOP("@default", "Trainervertreter"), QT_TRANSLATE_NOOP("@default", "Trainervertreter"),
         E::Rennen, wk.trainer},
        {QT_TRANSLATE_NOOP("@default", "Name der Strecke"), QT_TRANSLATE_NOOP("@default", "Strecke, 1. Lauf"),
         E::Rennen, lauf_wert(wk.strecke, 1)},
        {QT_TRANSLATE_NOOP("@default", "Anzahl der Tore"), QT_TRANSLATE_NOOP("@default", "Tore, 1. Lauf"), E::Rennen,
         lauf_wert(wk.tore, 1, "tore")},
        {QT_TRANSLATE_NOOP("@default", "Anzahl Richtungsänderungen"),
         QT_TRANSLATE_NOOP("@default", "Richtungsänderungen, 1. Lauf"), E::Rennen,
         lauf_wert(wk.tore, 1, "richtungsaenderungen")},
        {QT_TRANSLATE_NOOP("@default", "Höhe Start"), QT_TRANSLATE_NOOP("@default", "Höhe Start, 1. Lauf"), E::Rennen,
         lauf_wert(wk.streckendaten, 1, "hoehe_start")},
        {QT_TRANSLATE_NOOP("@default", "Höhe Ziel"), QT_TRANSLATE_NOOP("@default", "Höhe Ziel, 1. Lauf"), E::Rennen,
         lauf_wert(wk.streckendaten, 1, "hoehe_ziel")},
        {QT_TRANSLATE_NOOP("@default", "Streckenlänge"), QT_TRANSLATE_NOOP("@default", "Länge, 1. Lauf"), E::Rennen,
         lauf_wert(wk.streckendaten, 1, "laenge")},
        {QT_TRANSLATE_NOOP("@default", "Kurssetzer"), QT_TRANSLATE_NOOP("@default", "Kurssetzer, 1. Lauf"), E::Rennen,
         lauf_wert(wk.kurssetzer, 1)},
        {QT_TRANSLATE_NOOP("@default", "Startzeit"), QT_TRANSLATE_NOOP("@default", "Startzeit 1. Lauf"), E::Rennen,
         wk.startzeit},
    };
    QList<DsvXmlExport::Pflichtfeld> fehlend;
    for (const auto &f : felder)
        if (f.wert.isNull() || f.wert.toString().isEmpty())
            fehlend.append({tr(f.bezeichnung), tr(f.feld), f.eingabe});
    return fehlend;
}

// Gives nothing for an empty bib or one with letters. lade_ergebnisse() drops such rows, which is
// why the sorting and writing code may use the result without a check.
std::optional<qlonglong> startnummer(const OrderedRecord &row)
{
    bool ok = false;
    const qlonglong nummer = row.value(QStringLiteral("startnummer")).toString().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(nummer) : std::nullopt;
}

// One race as the file sees it: race and event records, runs, penalties and result rows, all read
// before anything is written.
class Ergebnisdatei
{
public:
    // Throws when the race is missing or lacks mandatory fields.
    explicit Ergebnisdatei(int wettkampf_id)
    {
        // The steps here build on each other: the event is found through the race, the field check
        // needs both, and the result rows need the number of runs.
        const auto wettkampf = KovraDatabase::fetch_entity<TableWettkaempfe>(wettkampf_id);
        if (!wettkampf)
            throw KovraRuntimeException(tr("Wettkampf mit der ID '%1' nicht gefunden").arg(wettkampf_id));
        m_wettkampf = *wettkampf;
        // An event that cannot be found is replaced by an empty record and does not stop the
        // export here; the field check that follows looks at this record.
        m_veranstaltung = KovraDatabase::fetch_entity<TableVeranstaltungen>(m_wettkampf.veranstaltungs_id)
                              .value_or(TableVeranstaltungen::Entity{});
        // An empty or unreadable number of runs gives 0 and is raised to 1. Larger numbers are cut
        // to the maximum, so the loops over runs stay within what the program knows.
        m_laeufe = std::clamp(m_wettkampf.laeufe.toInt(), 1, Kovra::MAX_LAEUFE);
        // Checked before the penalties and results are computed, so an incomplete race fails
        // without that work.
        pruefe_pflichtfelder();

        Zuschlagsberechnung berechnung(wettkampf_id);
        // The penalties for each gender are fetched after calculate(). The order of the two calls
        // below is the order of the racepenalty elements in the file.
        berechnung.calculate();
        m_zuschlaege = {berechnung.fuer(QStringLiteral("w")), berechnung.fuer(QStringLiteral("m"))};
        lade_ergebnisse();
    }

    // The whole document, pretty-printed.
    QByteArray dokument() const
    {
        QByteArray xml;
        QXmlStreamWriter w(&xml);
        // Since no document start is written, the formatting can put a line break before the root
        // element. It is removed below, because the XML declaration added at the end brings its
        // own.
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        w.writeStartElement(QStringLiteral("dsv_alpine_raceresults"));
        rennbeschreibung(w);
        renndaten(w);
        ergebnisse(w);
        w.writeEndDocument();
        // writeStartDocument() would name the encoding "UTF-8"; the format's files say "utf-8".
        if (xml.startsWith('\n'))
            xml.remove(0, 1);
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + xml;
    }

private:
    // Throws the list of every missing mandatory field.
    void pruefe_pflichtfelder() const
    {
        // The names are gathered first and thrown together, so the user sees everything that is
        // missing in one message.
        QStringList fehlend;
        for (const DsvXmlExport::Pflichtfeld &feld : pflichtfelder(m_wettkampf, m_veranstaltung))
            fehlend.append(feld.bezeichnung);
        if (!fehlend.isEmpty())
            throw KovraRuntimeException(tr("Folgende Pflichtfelder für den XML-Export sind nicht gefüllt:") + u'\n'
                                        + fehlend.join(u'\n'));
    }

    // The ranked runners (women, then men, each by rank) and the others by bib; rows whose bib is
    // not a number are left out.
    void lade_ergebnisse()
    {
        Ergebnisse::Auswahl auswahl;
        auswahl.wettkampf_id = m_wettkampf.id.toInt();
        // The list is asked for as it stands after the last run, over all associations and with
        // classes by gender, so a rank counts within women or men.
        auswahl.lauf = m_laeufe;
        auswahl.verband_modus = Ergebnisse::ModusVerband::Alle;
        auswahl.ak_modus = Ergebnisse::ModusKlasse::NachGeschlecht;
        auswahl.f_wert = m_wettkampf.f_wert;
        auswahl.wertungsmodus = Ergebnisse::ModusGesamtzeit(m_wettkampf.modus_wertung.toInt());
        // A rank of 0 or none sends a row to the unranked. Ranked rows keep the order in which the
        // list gives them and are not sorted again.
        for (const OrderedRecord &row : Ergebnisse::ergebnisliste(auswahl)) {
            if (!startnummer(row))
                continue;
            (row.value(QStringLiteral("rang")).toInt() != 0 ? m_klassiert : m_nicht_klassiert).append(row);
        }
        // Rows with the same bib keep their order from the list. The bibs are compared as numbers,
        // so 9 comes before 10.
        std::stable_sort(m_nicht_klassiert.begin(), m_nicht_klassiert.end(),
                         [](const OrderedRecord &a, const OrderedRecord &b) { return *startnummer(a) < *startnummer(b); });
    }

    // Goes through wert_text(), so a length stored as a fraction does not turn into exponent form.
    static QString lauf_text(const QVariant &json, int lauf, const char *feld = nullptr)
    {
        return wert_text(lauf_wert(json, lauf, feld));
    }

    void rennbeschreibung(QXmlStreamWriter &w) const
    {
        const QString datum = m_wettkampf.datum.toString();
        w.writeStartElement(QStringLiteral("racedescription"));
        element(w, QStringLiteral("racedate"), datum);
        // The value is fixed for the file as a whole; the penalties and the runners carry their
        // own gender.
        element(w, QStringLiteral("gender"), QStringLiteral("A"));
        // Takes the first four characters of the date, so the stored date must begin with the
        // year: "2025-01-18" gives "2025".
        element(w, QStringLiteral("season"), datum.left(4));
        element(w, QStringLiteral("raceid"), m_wettkampf.code.toString());
        element(w, QStringLiteral("raceorganizer"), m_veranstaltung.ausrichter.toString());
        element(w, QStringLiteral("discipline"), disziplin_code(m_wettkampf.disziplin));
        element(w, QStringLiteral("category"), DsvXmlExport::get_category(m_wettkampf.modus));
        element(w, QStringLiteral("racename"), m_wettkampf.name.toString());
        element(w, QStringLiteral("raceplace"), m_veranstaltung.ort.toString());
        element(w, QStringLiteral("timing"), QStringLiteral("Quistor"));
        element(w, QStringLiteral("software"),
                QString::fromUtf8(BuildSettings::APP_NAME) + QStringLiteral(" V") + BuildSettings::VERSION);
        element(w, QStringLiteral("dataprocessing_by"), m_wettkampf.zeitnehmer.toString());
        w.writeEndElement();
    }

    void renndaten(QXmlStreamWriter &w) const
    {
        w.writeStartElement(QStringLiteral("racedata"));
        element(w, QStringLiteral("useddsvlist"), punktelisten(m_wettkampf.punkteliste));
        element(w, QStringLiteral("fvalue"), DsvXmlExport::to_string(to_whole_number(m_wettkampf.f_wert)));
        zuschlaege(w);
        // The jury is stored as free text, one name a field. It is passed on as a last name alone,
        // which makes set_personal_data() split it into its parts.
        const QList<std::pair<QString, QVariant>> jury{{QStringLiteral("ChiefRace"), m_wettkampf.rennleiter},
                                                       {QStringLiteral("Referee"), m_wettkampf.schiedsrichter},
                                                       {QStringLiteral("RepresentativeTrainer"), m_wettkampf.trainer}};
        for (const auto &[funktion, person] : jury) {
            w.writeStartElement(QStringLiteral("racejury"));
            w.writeAttribute(QStringLiteral("function"), funktion);
            DsvXmlExport::set_personal_data(w, Person{.lastname = person.toString()});
            w.writeEndElement();
        }
        // There is one rundata element for each run of the race, even for a run without course
        // data, whose tags are then empty.
        for (int lauf = 1; lauf <= m_laeufe; ++lauf)
            laufdaten(w, lauf);
        w.writeEndElement();
    }

    void zuschlaege(QXmlStreamWriter &w) const
    {
        // Writes one element per gender, women first, as the constructor filled the list.
        for (const Zuschlag &zuschlag : m_zuschlaege) {
            w.writeStartElement(QStringLiteral("racepenalty"));
            w.writeAttribute(QStringLiteral("gender"), geschlecht_code(zuschlag.geschlecht));
            element(w, QStringLiteral("applied_penalty"), DsvXmlExport::to_string(zuschlag.angewandter_zuschlag));
            element(w, QStringLiteral("calculated_penalty"), DsvXmlExport::to_string(zuschlag.berechneter_zuschlag));
            w.writeEndElement();
        }
    }

    void laufdaten(QXmlStreamWriter &w, int lauf) const
    {
        w.writeStartElement(QStringLiteral("rundata"));
        w.writeAttribute(QStringLiteral("runnumber"), QString::number(lauf));
        w.writeStartElement(QStringLiteral("coursedata"));
        element(w, QStringLiteral("coursename"), lauf_text(m_wettkampf.strecke, lauf));
        element(w, QStringLiteral("homologationnumber"), lauf_text(m_wettkampf.streckendaten, lauf, "homo"));
        element(w, QStringLiteral("number_of_gates"), lauf_text(m_wettkampf.tore, lauf, "tore"));
        element(w, QStringLiteral("number_of_turninggates"), lauf_text(m_wettkampf.tore, lauf, "richtungsaenderungen"));
        element(w, QStringLiteral("startaltitude"), lauf_text(m_wettkampf.streckendaten, lauf, "hoehe_start"));
        element(w, QStringLiteral("finishaltitude"), lauf_text(m_wettkampf.streckendaten, lauf, "hoehe_ziel"));
        element(w, QStringLiteral("courselength"), lauf_text(m_wettkampf.streckendaten, lauf, "laenge"));
        w.writeStartElement(QStringLiteral("coursesetter"));
        DsvXmlExport::set_personal_data(w, Person{.lastname = lauf_text(m_wettkampf.kurssetzer, lauf)});
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("forerunner"));
        w.writeAttribute(QStringLiteral("order"), QStringLiteral("1"));
        // An empty person still writes the tags for last name, first name and club, so the
        // forerunner element is there without data.
        DsvXmlExport::set_personal_data(w, Person{});
        w.writeEndElement();
        w.writeEndElement();

        // The temperature is a single stored text, while the format wants one value for the start
        // and one for the finish.
        const auto [temperatur_start, temperatur_ziel] =
            DsvXmlExport::split_temperature(lauf_text(m_wettkampf.meteo, lauf, "temp"));
        w.writeStartElement(QStringLiteral("meteodata"));
        element(w, QStringLiteral("weather"), lauf_text(m_wettkampf.meteo, lauf, "wetter"));
        element(w, QStringLiteral("snowtexture"), lauf_text(m_wettkampf.meteo, lauf, "schnee"));
        element(w, QStringLiteral("temperature_startaltitude"), temperatur_start);
        element(w, QStringLiteral("temperature_finishaltitude"), temperatur_ziel);
        w.writeEndElement();
        element(w, QStringLiteral("starttime"), startzeit(lauf));
        w.writeEndElement();
    }

    // Runs 3 and 4 start at the race's third start time when it has one.
    QString startzeit(int lauf) const
    {
        // Run 2 uses the second start time. Runs 3 and 4 fall back to it when no third one is set.
        if (lauf == 1)
            return m_wettkampf.startzeit.toString();
        if (lauf >= 3 && !m_wettkampf.startzeit3.toString().isEmpty())
            return m_wettkampf.startzeit3.toString();
        return m_wettkampf.startzeit2.toString();
    }

    void ergebnisse(QXmlStreamWriter &w) const
    {
        // Both groups are written even when they hold no rows.
        w.writeStartElement(QStringLiteral("raceresults"));
        w.writeStartElement(QStringLiteral("classified_competitors"));
        for (const OrderedRecord &row : m_klassiert)
            gewertet(w, row);
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("not_classified_competitors"));
        for (const OrderedRecord &row : m_nicht_klassiert)
            nicht_gewertet(w, row);
        w.writeEndElement();
        w.writeEndElement();
    }

    // Writes a runner with a rank. The competitor element comes before the results here, while
    // nicht_gewertet() puts the list points first.
    static void gewertet(QXmlStreamWriter &w, const OrderedRecord &row)
    {
        w.writeStartElement(QStringLiteral("ranked"));
        w.writeAttribute(QStringLiteral("gender"), geschlecht_code(row.value(QStringLiteral("geschlecht"))));
        w.writeAttribute(QStringLiteral("status"), QStringLiteral("QLF"));
        w.writeAttribute(QStringLiteral("rank"), row.value(QStringLiteral("rang")).toString());
        w.writeAttribute(QStringLiteral("bib"), QString::number(*startnummer(row)));
        wettkaempfer(w, row);
        w.writeStartElement(QStringLiteral("raceresult"));
        element(w, QStringLiteral("dsvlistpoints"), listenpunkte(row.value(QStringLiteral("listenpunkte"))));
        element(w, QStringLiteral("totaltime"), laufzeit(row.value(QStringLiteral("gesamt"))));
        element(w, QStringLiteral("racepoints"), Ergebnisse::dezimalzahl(row.value(QStringLiteral("rennpunkte"))));
        // Run 1 gets its element in any case, with an empty tag if there is no time. Run 2 is left
        // out when its time is empty, as in a race with one run.
        for (int lauf = 1; lauf <= 2; ++lauf) {
            const QVariant zeit = row.value(QStringLiteral("zeit_%1").arg(lauf));
            if (lauf == 2 && zeit.toString().isEmpty())
                break;
            w.writeStartElement(QStringLiteral("runtime"));
            w.writeAttribute(QStringLiteral("runnumber"), QString::number(lauf));
            element(w, QStringLiteral("time_of_run"), laufzeit(zeit));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }

    static void nicht_gewertet(QXmlStreamWriter &w, const OrderedRecord &row)
    {
        w.writeStartElement(QStringLiteral("notranked"));
        w.writeAttribute(QStringLiteral("gender"), geschlecht_code(row.value(QStringLiteral("geschlecht"))));
        w.writeAttribute(QStringLiteral("bib"), QString::number(*startnummer(row)));
        // For these rows the column for the total holds the runner's state in place of a time, and
        // convert_status() turns it into the code.
        w.writeAttribute(QStringLiteral("status"), DsvXmlExport::convert_status(row.value(QStringLiteral("gesamt"))));
        // The remark on run 1 goes before that on run 2. Without either, the reason element is
        // left out, not written as an empty tag.
        QString grund = row.value(QStringLiteral("kommentar_1")).toString();
        if (grund.isEmpty())
            grund = row.value(QStringLiteral("kommentar_2")).toString();
        if (!grund.isEmpty())
            element(w, QStringLiteral("reason"), grund);
        element(w, QStringLiteral("dsvlistpoints"), listenpunkte(row.value(QStringLiteral("listenpunkte"))));
        wettkaempfer(w, row);
        w.writeEndElement();
    }

    static void wettkaempfer(QXmlStreamWriter &w, const OrderedRecord &row)
    {
        const QString name = row.value(QStringLiteral("name")).toString();
        // The name must hold the separator exactly once: "A, B" gives last name A and first name
        // B. A name with no comma or with two of them ends the whole export, and the message gives
        // the bib so that the runner can be found.
        const QStringList teile = name.split(QStringLiteral(", "));
        if (teile.size() != 2)
            throw KovraRuntimeException(
                tr("Der Name \"%1\" (Startnummer %2) lässt sich nicht in Nachname und Vorname teilen.")
                    .arg(name, row.value(QStringLiteral("startnummer")).toString()));
        w.writeStartElement(QStringLiteral("competitor"));
        element(w, QStringLiteral("dsvcode"), row.value(QStringLiteral("code")).toString());
        element(w, QStringLiteral("year_of_birth"), row.value(QStringLiteral("jahrgang")).toString());
        // With a first name filled in, set_personal_data() writes the parts as they are and does
        // not try to split the last name.
        DsvXmlExport::set_personal_data(w, Person{.gender = geschlecht_code(row.value(QStringLiteral("geschlecht"))),
                                                  .lastname = teile.at(0),
                                                  .firstname = teile.at(1),
                                                  .club = row.value(QStringLiteral("verein")).toString(),
                                                  .association = row.value(QStringLiteral("verband")).toString()});
        w.writeEndElement();
    }

    TableWettkaempfe::Entity m_wettkampf;
    TableVeranstaltungen::Entity m_veranstaltung;
    // Lies between 1 and MAX_LAEUFE once the constructor has run.
    int m_laeufe = 1;
    QList<Zuschlag> m_zuschlaege; // women, then men
    // Every row in this list and the next has a bib that reads as a number.
    QList<OrderedRecord> m_klassiert;
    QList<OrderedRecord> m_nicht_klassiert;
};

// Puts the same opening before each ZIP error. Being noreturn, it can close a failed check in
// schreibe_zip() as a throw would.
[[noreturn]] void zip_fehler(const QString &text)
{
    throw KovraRuntimeException(tr("Fehler beim Erstellen der ZIP-Datei: ") + text);
}

// The archive is packed into a temporary file beside it and then put in place of an older one,
// so a failure keeps the older archive whole.
void schreibe_zip(const QString &xml_pfad)
{
    if (!QFileInfo::exists(xml_pfad))
        zip_fehler(tr("XML-Datei %1 nicht gefunden").arg(xml_pfad));
    const QString ziel = DsvXmlExport::zip_pfad(xml_pfad);
    // The X's are replaced by characters that make the name unique. The file lies in the folder of
    // the target, so the rename below stays within one file system and does not have to copy.
    QTemporaryFile temporaer(ziel + QStringLiteral(".XXXXXX"));
    if (!temporaer.open())
        zip_fehler(tr("Die Datei \"%1\" konnte nicht angelegt werden: %2").arg(temporaer.fileTemplate(),
                                                                               file_error_text(temporaer)));
    // A temporary file is readable by its owner alone. Taking over the rights of the XML file lets
    // the archive be read by the same users.
    temporaer.setPermissions(QFileInfo(xml_pfad).permissions());
    // Closed so that the packer can open the file by its name. The file itself stays until
    // `temporaer` is destroyed.
    temporaer.close();
    if (!JlCompress::compressFile(temporaer.fileName(), xml_pfad))
        zip_fehler(tr("Die XML-Datei konnte nicht nach \"%1\" gepackt werden.").arg(temporaer.fileName()));
    std::error_code fehler;
    // std::filesystem::rename() replaces an existing file, which QFile::rename() refuses to do.
    // The error code keeps it from throwing an exception of its own.
    std::filesystem::rename(QFileInfo(temporaer.fileName()).filesystemFilePath(), QFileInfo(ziel).filesystemFilePath(),
                            fehler);
    if (fehler)
        zip_fehler(tr("Die Datei \"%1\" konnte nicht ersetzt werden: %2")
                       .arg(ziel, file_error_text(QString::fromLocal8Bit(fehler.message()))));
    // The file now bears its final name. Until this point an error thrown above makes the
    // destructor remove the temporary file.
    temporaer.setAutoRemove(false);
}

// The platform's line end after every line.
QByteArray mit_zeilenenden(QByteArray text)
{
#ifdef Q_OS_WIN
    // The text must come with plain "\n" line ends; an existing "\r\n" would turn into "\r\r\n".
    text.replace("\n", "\r\n");
#endif
    return text;
}

} // namespace

// The XML file is written before the archive, because the packer reads it from the disk. If
// packing fails, the new XML file stays where it is and the caller gets the error.
void DsvXmlExport::is_export(int wettkampf_id, const QString &path)
{
    qInfo().noquote() << "Exportiere DSV XML Ergebnisdatei für wettkampf_id" << wettkampf_id;
    try {
        const Ergebnisdatei datei(wettkampf_id);
        QElapsedTimer uhr;
        uhr.start();
        const QByteArray xml = datei.dokument();
        // Covers building the document alone; reading the race and writing the file are not
        // measured.
        const double sekunden = uhr.nsecsElapsed() / 1e9;
        qInfo().noquote() << "Schreibe DSV Ergebnisliste nach" << path;
        KovraFileWriter::write_file(path, mit_zeilenenden(xml));
        qInfo().noquote() << "XML pretty printing took" << sekunden << "s";
        schreibe_zip(path);
    } catch (const KovraError &error) {
        qWarning().noquote() << "DSV XML Export fehlgeschlagen:" << error.message;
        // Both branches log the error and throw it again as a KovraRuntimeException, so the caller
        // has one type to handle for either kind.
        throw KovraRuntimeException(error.message);
    } catch (const std::exception &error) {
        qWarning().noquote() << "DSV XML Export fehlgeschlagen:" << error.what();
        throw KovraRuntimeException(exception_text(std::current_exception()));
    }
}

// Writes the elements of a person into the element that is open. Names from free text arrive as a
// last name alone and are split here; a person who already has a first name or a club is written
// unchanged.
void DsvXmlExport::set_personal_data(QXmlStreamWriter &parent, const Person &person)
{
    Person p = person;
    if (!p.lastname.isEmpty() && p.firstname.isEmpty() && p.club.isEmpty()) {
        const QString text = p.lastname.trimmed();
        if (text.contains(u'(')) {
            // Expects a first word of letters, digits, dots or hyphens, then the last name, then
            // the club in brackets at the end: "A.-B. C D (E)" gives "A.-B.", "C D" and "E". The
            // Unicode option lets the first word contain umlauts.
            static const QRegularExpression mit_verein(QStringLiteral(R"(^([\w.\-]+) (.*) \((.*)\)$)"),
                                                       QRegularExpression::UseUnicodePropertiesOption);
            // A text with a bracket that does not fit the pattern stays whole as the last name.
            const QRegularExpressionMatch treffer = mit_verein.match(text);
            if (treffer.hasMatch()) {
                p.firstname = treffer.captured(1);
                p.lastname = treffer.captured(2);
                p.club = treffer.captured(3);
            }
        } else if (const qsizetype blank = text.indexOf(u' '); blank > 0) {
            // Without a club the first blank divides the name: "A B C" gives first name A and last
            // name "B C". A single word stays the last name.
            p.firstname = text.left(blank);
            p.lastname = text.mid(blank + 1);
        }
    }
    // Gender, association and nation are left out when empty, while last name, first name and club
    // are written in any case.
    if (!p.gender.isEmpty())
        element(parent, QStringLiteral("gender"), p.gender);
    element(parent, QStringLiteral("lastname"), p.lastname);
    element(parent, QStringLiteral("firstname"), p.firstname);
    element(parent, QStringLiteral("club"), p.club);
    if (!p.association.isEmpty())
        element(parent, QStringLiteral("association"), p.association);
    if (!p.nation.isEmpty())
        element(parent, QStringLiteral("nation"), p.nation);
}

// Turns the program's notation into minutes, seconds and hundredths with two digits each:
// "1:02,34" becomes "01:02.34" and "5,30" becomes "00:05.30". Minutes with more than two digits
// are kept in full.
QString DsvXmlExport::format_time(const QString &text)
{
    static const QRegularExpression zeit(QStringLiteral(R"(^(?:(\d+):)?(\d{1,2}),(\d{2})$)"));
    const QRegularExpressionMatch treffer = zeit.match(text);
    // One digit for the seconds is accepted only without minutes, so "1:5,30" does not fit. Such a
    // text is logged and returned unchanged, and the export goes on.
    if (!treffer.hasMatch() || (treffer.hasCaptured(1) && treffer.capturedLength(2) != 2)) {
        qWarning().noquote() << "Zeit nicht im Format M:SS,cc oder S,cc:" << text;
        return text;
    }
    const QString minuten = treffer.hasCaptured(1) ? treffer.captured(1) : QStringLiteral("0");
    return minuten.rightJustified(2, u'0') + u':' + treffer.captured(2).rightJustified(2, u'0') + u'.'
           + treffer.captured(3);
}

QString DsvXmlExport::convert_status(const QVariant &total_text)
{
    // A state is stored as text. Another type, such as a number or no value at all, is logged and
    // gives an empty status.
    if (total_text.typeId() != QMetaType::QString) {
        qWarning().noquote() << "Ergebnis-Status ist kein string:" << total_text.toString();
        return {};
    }
    const QString text = total_text.toString();
    static const QList<std::pair<QString, QString>> codes{{Kovra::RunnerState::NIZ, QStringLiteral("DNF")},
                                                          {Kovra::RunnerState::DQ, QStringLiteral("DSQ")},
                                                          {Kovra::RunnerState::NAS, QStringLiteral("DNS")}};
    static_assert(Kovra::MAX_LAEUFE <= 9, "a run is one digit after the state");
    // Allows one run number or nothing after the state; with a maximum of 4 the pattern is
    // "^[1-4]?$". A maximum of 10 would make the range in the brackets wrong.
    static const QRegularExpression lauf_ziffer(QStringLiteral("^[1-%1]?$").arg(Kovra::MAX_LAEUFE));
    // The state is replaced and the run number is carried over: NIZ followed by 2 gives "DNF2",
    // NIZ alone gives "DNF". With other text behind it the state does not match.
    for (const auto &[zustand, code] : codes)
        if (text.startsWith(zustand) && lauf_ziffer.match(text.mid(zustand.size())).hasMatch())
            return code + text.mid(zustand.size());
    qWarning().noquote() << "unbekannter Ergebnis-Status:" << text;
    return {};
}

// Runs the same check as the export but returns the missing fields with their place of entry, so a
// caller can show them before it starts one. An empty list means that the check in the export
// passes for the same data.
QList<DsvXmlExport::Pflichtfeld> DsvXmlExport::fehlende_pflichtfelder(int wettkampf_id)
{
    const auto wettkampf = KovraDatabase::fetch_entity<TableWettkaempfe>(wettkampf_id);
    if (!wettkampf)
        throw KovraRuntimeException(tr("Wettkampf mit der ID '%1' nicht gefunden").arg(wettkampf_id));
    return pflichtfelder(*wettkampf, KovraDatabase::fetch_entity<TableVeranstaltungen>(wettkampf->veranstaltungs_id)
                                         .value_or(TableVeranstaltungen::Entity{}));
}

QString DsvXmlExport::zip_pfad(const QString &xml_pfad)
{
    // Looks for the dot in the file name alone, so a dot in a folder is not taken for an
    // extension: "a.b/erg" becomes "a.b/erg.zip" and "a.b/erg.xml" becomes the same.
    const QString name = QFileInfo(xml_pfad).fileName();
    const qsizetype punkt = name.lastIndexOf(u'.');
    return (punkt > 0 ? xml_pfad.chopped(name.size() - punkt) : xml_pfad) + QStringLiteral(".zip");
}

bool DsvXmlExport::kategorie_abgedeckt(const QVariant &race_category)
{
    // "SO" is what get_category() gives for a category without a code of its own, so a new case
    // there changes the answer here too.
    return get_category(race_category) != QLatin1String("SO");
}

QString DsvXmlExport::get_category(const QVariant &race_category)
{
    switch (to_whole_number(race_category).toInt()) {
    case int(Kovra::Rennkategorie::DsvPunkterennen):
        return QStringLiteral("PR");
    case int(Kovra::Rennkategorie::DsvSchuelerpunkteKat1):
        return QStringLiteral("PRSK1");
    case int(Kovra::Rennkategorie::DsvSchuelerpunkteKat2):
        return QStringLiteral("PRSK2");
    case int(Kovra::Rennkategorie::DsvSchuelerpunkteKat3):
        return QStringLiteral("PRSK3");
    default:
        return QStringLiteral("SO");
    }
}

// A missing value gives an empty text, which element() turns into an empty tag. `decimals` applies
// to fractions; whole numbers and texts are returned as they are.
QString DsvXmlExport::to_string(const QVariant &value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (bruchzahl(value))
        return Ergebnisse::dezimalzahl(value, decimals);
    return value.toString();
}

// "-5 / -2" gives "-5" for the start and "-2" for the finish. A text without a slash counts for
// both, and anything after a second slash is dropped.
std::pair<QString, QString> DsvXmlExport::split_temperature(const QString &temperature)
{
    if (!temperature.contains(u'/'))
        return {temperature, temperature};
    const QStringList teile = temperature.split(u'/');
    return {teile.at(0).trimmed(), teile.at(1).trimmed()};
}
