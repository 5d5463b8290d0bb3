// The printable result list: title block, headings, the result table with a heading row per
// group, the runners not placed, the jury block and the race-penalty page. Only what Qt's
// rich-text engine renders: tables, headings, inline styles and a page-break division.

#include "results/ergebnisse.h"

#include "core/constants.h"
#include "core/helper.h"
#include "database/database.h"
#include "results/zuschlag.h"

#include <QDate>

#include <algorithm>

namespace {

using ModusKlasse = Ergebnisse::ModusKlasse;
using ModusVerband = Ergebnisse::ModusVerband;
using ModusDiff = Ergebnisse::ModusDiff;

const QString nbsp = QStringLiteral("&nbsp;");
constexpr int vereinsrennen = int(Kovra::Rennkategorie::Vereinsrennen);

QString text(const OrderedRecord &row, const QString &key)
{
    return row.value(key).toString();
}

QString gekuerzt(const QString &text, int grenze)
{
    return text.size() > grenze ? text.left(grenze - 1) + QStringLiteral("…") : text;
}

QString zelle(const QString &inhalt, const QString &attribute = QString())
{
    return QStringLiteral("<td%1>%2</td>").arg(attribute, inhalt);
}

int laeufe(const Ergebnisse::Druckauswahl &auswahl)
{
    return auswahl.wettkampf.laeufe.toInt();
}

bool letzter_lauf(const Ergebnisse::Druckauswahl &auswahl)
{
    return auswahl.lauf == laeufe(auswahl);
}

bool penalty_rennen(const Ergebnisse::Druckauswahl &auswahl)
{
    return auswahl.wettkampf.modus_wertung.toInt() == int(Ergebnisse::ModusGesamtzeit::Penalty);
}

bool vereinsrennen_gewaehlt(const Ergebnisse::Druckauswahl &auswahl)
{
    return auswahl.wettkampf.modus.toInt() == vereinsrennen;
}

// Federation races with an F-value get the race-penalty page after the list of their last run.
bool mit_zuschlagsseite(const Ergebnisse::Druckauswahl &auswahl)
{
    return !vereinsrennen_gewaehlt(auswahl) && _int(auswahl.wettkampf.f_wert, 0).toLongLong() > 0 && letzter_lauf(auswahl);
}

QString rennname(const TableWettkaempfe::Entity &wettkampf)
{
    QString name = wettkampf.name.toString().toHtmlEscaped();
    if (!wettkampf.disziplin.toString().isEmpty())
        name += QStringLiteral(" (") + wettkampf.disziplin.toString().toHtmlEscaped() + QLatin1Char(')');
    return name;
}

QString rennort(const Ergebnisse::Druckauswahl &auswahl)
{
    QString ort = auswahl.veranstaltung.value(QStringLiteral("ort")).toString().toHtmlEscaped();
    const QDate datum = QDate::fromString(auswahl.wettkampf.datum.toString(), Qt::ISODate);
    if (datum.isValid())
        ort += QStringLiteral(", ") + datum.toString(QStringLiteral("dd.MM.yyyy"));
    return ort;
}

QString verbands_ueberschrift(const Ergebnisse::Druckauswahl &auswahl)
{
    const QString verband = auswahl.verband.toHtmlEscaped();
    switch (auswahl.verband_modus) {
    case ModusVerband::MitVerbandswertung:
        return tr("<h4>mit Verbandswertung für: {verband}</h4>").replace(QStringLiteral("{verband}"), verband);
    case ModusVerband::NurEinVerband:
        return tr("<h4>Verbandswertung für: {verband}</h4>").replace(QStringLiteral("{verband}"), verband);
    case ModusVerband::Teamwertung:
        if (auswahl.team_size == 1)
            return tr("<h4>Teamwertung: Beste Zeit pro Team</h4>");
        return tr("<h4>Teamwertung: Summe der besten {team_size} Zeiten pro Team</h4>")
            .replace(QStringLiteral("{team_size}"), QString::number(auswahl.team_size));
    case ModusVerband::Alle:
        break;
    }
    return QString();
}

QString penalty_ueberschrift(const Ergebnisse::Druckauswahl &auswahl, const Ergebnisse::Druckdaten &daten)
{
    if (!penalty_rennen(auswahl))
        return QString();
    if (!auswahl.show_penalty || !daten.penalty_zeiten)
        return QStringLiteral("<h5>%1</h5>\n").arg(tr("Rennen mit Penalty-Wertung, Ergebnisse ohne Penalty-Berechnung:"));
    // Only runs 1 and 2 are shown, whatever the number of runs.
    const int gezeigt = auswahl.lauf >= 2 ? 2 : 1;
    const auto zeit = [](int hundertstel) {
        return KovraDatabase::time_from_splitseconds(hundertstel, QStringLiteral("centi"));
    };
    QString html = QStringLiteral("<h5>%1</h5>\n<table cellspacing=\"0\">\n<tr><td></td>").arg(tr("Rennen mit Penalty-Wertung"));
    for (int lauf = 1; lauf <= gezeigt; ++lauf)
        html += zelle(QString()) + zelle(tr("Bestzeit"), QStringLiteral(" align=\"right\""))
                + zelle(nbsp + nbsp + tr("Penalty"), QStringLiteral(" align=\"right\""));
    html += QStringLiteral("</tr>\n");
    for (const auto &[geschlecht, bezeichnung] : {std::pair{QStringLiteral("w"), QStringLiteral("Mädchen")},
                                                   std::pair{QStringLiteral("m"), QStringLiteral("Buben")}}) {
        QString zeile = QStringLiteral("<tr>") + zelle(bezeichnung);
        bool vollstaendig = true;
        for (int lauf = 1; lauf <= gezeigt; ++lauf) {
            const Ergebnisse::PenaltyZeit p = daten.penalty_zeiten->value(lauf);
            const int best = geschlecht == QLatin1String("w") ? p.w_best : p.m_best;
            vollstaendig = vollstaendig && best > 0;
            zeile += zelle(QString::number(lauf) + QStringLiteral(".DG")) + zelle(zeit(best), QStringLiteral(" align=\"right\""))
                     + zelle(zeit(*p.fuer(geschlecht)), QStringLiteral(" align=\"right\""));
        }
        if (vollstaendig)
            html += zeile + QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

// The columns of one printed list.
class Spalten
{
public:
    Spalten(const Ergebnisse::Druckauswahl &auswahl, const Ergebnisse::Druckdaten &daten,
            const QList<OrderedRecord> &starter)
        : lauf(auswahl.lauf), team(auswahl.verband_modus == ModusVerband::Teamwertung),
          verbandsrang(auswahl.verband_modus == ModusVerband::MitVerbandswertung || team), verband(!team),
          diff(!vereinsrennen_gewaehlt(auswahl) && letzter_lauf(auswahl) && !penalty_rennen(auswahl) ? ModusDiff::Punkte
                                                                                                      : ModusDiff::Zeit)
    {
        code = std::any_of(starter.cbegin(), starter.cend(), [](const OrderedRecord &row) { return !text(row, QStringLiteral("code")).isEmpty(); });
        for (int r = 1; r <= lauf; ++r) {
            QList<int> kanaele;
            if (auswahl.zwischenzeiten)
                for (int k = 1; k <= 3; ++k)
                    if (daten.zwischenzeiten.value(r - 1).at(k - 1))
                        kanaele.append(k);
            zwischenzeiten.append(kanaele);
            anzahl_zwischenzeiten += int(kanaele.size());
        }
    }

    int anzahl() const
    {
        return 5 + int(verbandsrang) + int(code) + int(verband) + anzahl_zwischenzeiten + lauf + int(lauf > 1) + 1
               + int(diff == ModusDiff::Punkte);
    }

    const int lauf;
    const bool team;
    const bool verbandsrang;
    const bool verband;
    const ModusDiff diff;
    bool code = false;
    QList<QList<int>> zwischenzeiten; // used channels of runs 1 to `lauf`
    int anzahl_zwischenzeiten = 0;
};

QString kopfzeile(const Spalten &spalten, const QString &verband)
{
    QString html = QStringLiteral("<tr><th nowrap>Rang</th>");
    if (spalten.verbandsrang)
        html += QStringLiteral("<th width=\"25\">%1</th>").arg(verband.toHtmlEscaped());
    html += QStringLiteral("<th>Stnr</th>");
    if (spalten.code)
        html += QStringLiteral("<th align=\"center\">%1</th>").arg(tr("Code"));
    html += QStringLiteral("<th align=\"left\">%1</th><th>%2</th><th align=\"left\">%3</th>")
                .arg(tr("Name, Vorname"), tr("JG"), tr("Verein"));
    if (spalten.verband)
        html += QStringLiteral("<th>%1</th>").arg(tr("Verb."));
    const auto zeitkopf = [&html](const QString &inhalt) { html += QStringLiteral("<th>%1&nbsp;</th>").arg(inhalt); };
    for (int r = 1; r <= spalten.lauf; ++r) {
        for (int k : spalten.zwischenzeiten.at(r - 1))
            zeitkopf((spalten.lauf == 1 ? tr("ZZ") : QStringLiteral("ZZ")) + QString::number(k));
        zeitkopf(spalten.lauf == 1 ? tr("Zeit") : QString::number(r) + QStringLiteral(".DG"));
    }
    if (spalten.lauf > 1)
        zeitkopf(tr("Gesamt"));
    zeitkopf(tr("Diff"));
    if (spalten.diff == ModusDiff::Punkte)
        html += QStringLiteral("<th>%1</th>").arg(tr("Punkte"));
    return html + QStringLiteral("</tr>\n");
}

QString gruppenkopf(const Spalten &spalten, const Ergebnisse::Druckauswahl &auswahl, const OrderedRecord &row)
{
    const QString oben = QStringLiteral(" style=\"padding-top: 6px\"");
    if (spalten.team) {
        const QString klasse = text(row, QStringLiteral("klasse"));
        const QString team = klasse.isEmpty() ? tr("keinem Team zugeordnet") : tr("Team: ") + klasse.toHtmlEscaped();
        const QString teamzeit = text(row, QStringLiteral("teamzeit"));
        return QStringLiteral("<tr><td colspan=\"4\" align=\"left\"%1>%2</td><td colspan=\"%3\" align=\"right\"%1>%4</td></tr>\n")
            .arg(oben, team)
            .arg(spalten.anzahl() - 4)
            .arg(teamzeit.isEmpty() ? QString() : tr("Teamzeit") + QStringLiteral(": ") + teamzeit.toHtmlEscaped());
    }
    QString titel;
    if (auswahl.ak_modus == ModusKlasse::NachGeschlecht)
        titel = (text(row, QStringLiteral("klasse")) == QLatin1String("w") ? tr("weiblich") : tr("männlich"))
                + tr(" (alle Altersklassen)");
    else
        titel = text(row, QStringLiteral("ak")).toHtmlEscaped();
    return QStringLiteral("<tr><td colspan=\"%1\" align=\"left\"%2>%3</td></tr>\n").arg(spalten.anzahl()).arg(oben, titel);
}

QString ergebniszeile(const Spalten &spalten, const OrderedRecord &row, bool gruppenanfang)
{
    const QString rand = gruppenanfang ? QStringLiteral(" style=\"border-top: 1px solid black\"") : QString();
    const QString mitte = QStringLiteral(" align=\"center\"") + rand;
    const QString rechts = QStringLiteral(" align=\"right\"") + rand;
    const bool fett = spalten.anzahl_zwischenzeiten > 0;
    const auto zeit = [&](const QString &inhalt, bool hervorheben) {
        return zelle((hervorheben ? QStringLiteral("<b>%1</b>") : QStringLiteral("%1")).arg(inhalt.toHtmlEscaped()) + nbsp, rechts);
    };

    QString html = QStringLiteral("<tr>") + zelle(text(row, QStringLiteral("rang")), mitte);
    if (spalten.verbandsrang)
        html += zelle(text(row, QStringLiteral("rang_verband")), mitte);
    html += zelle(text(row, QStringLiteral("startnummer")).toHtmlEscaped() + nbsp + nbsp, rechts);
    if (spalten.code)
        html += zelle(text(row, QStringLiteral("code")).toHtmlEscaped() + nbsp + nbsp, rechts);
    html += zelle(text(row, QStringLiteral("name")).toHtmlEscaped(), rand)
            + zelle(nbsp + text(row, QStringLiteral("jahrgang")).toHtmlEscaped() + nbsp, rand)
            + zelle(text(row, QStringLiteral("verein")).toHtmlEscaped(), rand);
    if (spalten.verband)
        html += zelle(text(row, QStringLiteral("verband")).toHtmlEscaped() + nbsp, mitte);
    for (int r = 1; r <= spalten.lauf; ++r) {
        for (int k : spalten.zwischenzeiten.at(r - 1))
            html += zeit(text(row, QStringLiteral("zeit_%1_zwischenzeit_%2").arg(r).arg(k)), false);
        html += zeit(text(row, QStringLiteral("zeit_%1").arg(r)), fett);
    }
    if (spalten.lauf > 1)
        html += zeit(text(row, QStringLiteral("gesamt")), fett);
    html += zeit(text(row, QStringLiteral("diff")), false);
    if (spalten.diff == ModusDiff::Punkte)
        html += zelle(Ergebnisse::dezimalzahl(row.value(QStringLiteral("rennpunkte"))), rechts);
    return html + QStringLiteral("</tr>\n");
}

// The runners not placed, per run and state.
class NichtPlatziert
{
public:
    static inline const QStringList zustaende{Kovra::RunnerState::NAS, Kovra::RunnerState::NIZ, Kovra::RunnerState::DQ};

    explicit NichtPlatziert(int lauf) : m_lauf(lauf) {}

    void eintragen(const OrderedRecord &row)
    {
        for (int r = 1; r <= m_lauf; ++r) {
            const QString zustand = text(row, QStringLiteral("zeit_%1").arg(r));
            if (!zustaende.contains(zustand))
                continue;
            // Not at start in run 1 is enough said for the later runs.
            if (r > 1 && zustand == Kovra::RunnerState::NAS
                && text(row, QStringLiteral("zeit_1")) == Kovra::RunnerState::NAS)
                continue;
            m_laeufer[{r, zustand}].append(row);
        }
    }

    QString html() const
    {
        QString html = QStringLiteral("<h4 align=\"left\">%1</h4>\n<table cellspacing=\"0\">\n").arg(tr("Nicht platzierte Teilnehmer"));
        for (int r = 1; r <= m_lauf; ++r)
            for (const QString &zustand : zustaende) {
                html += QStringLiteral("<tr><td colspan=\"6\">%1 %2. %3</td></tr>\n")
                            .arg(ueberschrift(zustand))
                            .arg(r)
                            .arg(tr("Durchgang"));
                const QList<OrderedRecord> laeufer = m_laeufer.value({r, zustand});
                if (laeufer.isEmpty())
                    html += QStringLiteral("<tr><td colspan=\"6\">[%1]</td></tr>\n").arg(tr("keine"));
                for (const OrderedRecord &row : laeufer) {
                    html += QStringLiteral("<tr><td></td>")
                            + zelle(text(row, QStringLiteral("startnummer")).toHtmlEscaped() + nbsp, QStringLiteral(" align=\"right\""));
                    QStringList felder{QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("jahrgang"),
                                       QStringLiteral("verein"), QStringLiteral("verband")};
                    if (zustand == Kovra::RunnerState::DQ)
                        felder.append(QStringLiteral("kommentar_%1").arg(r));
                    for (const QString &feld : felder)
                        html += zelle(text(row, feld).toHtmlEscaped() + nbsp);
                    html += QStringLiteral("</tr>\n");
                }
            }
        return html + QStringLiteral("</table>\n");
    }

private:
    static QString ueberschrift(const QString &zustand)
    {
        if (zustand == Kovra::RunnerState::NAS)
            return tr("Nicht am Start");
        if (zustand == Kovra::RunnerState::NIZ)
            return tr("Nicht im Ziel");
        return tr("Disqualifiziert");
    }

    const int m_lauf;
    QMap<std::pair<int, QString>, QList<OrderedRecord>> m_laeufer;
};

QString eintrag_paar(const QString &bezeichnung, const QString &wert)
{
    return zelle(bezeichnung) + zelle(wert.toHtmlEscaped());
}

QString json_text(const QVariant &json, const QString &feld, const QString &unterfeld = QString())
{
    return get_json_field(json, feld, unterfeld).toString();
}

// Two values joined by " / " when either is there.
QString paar(const QString &a, const QString &b)
{
    return a.isEmpty() && b.isEmpty() ? QString() : a + QStringLiteral(" / ") + b;
}

} // namespace

Ergebnisse::Druckdaten Ergebnisse::ergebnisliste_html_daten(const Druckauswahl &auswahl)
{
    const int wettkampf_id = auswahl.wettkampf.id.toInt();
    Druckdaten daten;
    if (auswahl.zwischenzeiten)
        for (int r = 1; r <= auswahl.lauf; ++r)
            daten.zwischenzeiten.append(get_used_intermediates(wettkampf_id, r));
    if (penalty_rennen(auswahl) && auswahl.show_penalty)
        daten.penalty_zeiten = get_penalty_zeiten(wettkampf_id, penalty_prozent(auswahl.wettkampf.penalty));
    if (letzter_lauf(auswahl))
        daten.kopfdaten = kopfdaten_html(wettkampf_id);
    if (mit_zuschlagsseite(auswahl)) {
        Zuschlagsberechnung zuschlag(wettkampf_id);
        zuschlag.calculate();
        daten.zuschlag = zuschlag.to_html();
    }
    return daten;
}

QString Ergebnisse::ergebnisliste_html(const Druckauswahl &auswahl, QList<OrderedRecord> starter)
{
    const Druckdaten daten = ergebnisliste_html_daten(auswahl);
    return ergebnisliste_html(auswahl, daten, std::move(starter));
}

QString Ergebnisse::ergebnisliste_html(const Druckauswahl &auswahl, const Druckdaten &daten, QList<OrderedRecord> starter)
{
    const Spalten spalten(auswahl, daten, starter);
    const QVariantMap &veranstaltung = auswahl.veranstaltung;
    const QString bezeichnung = veranstaltung.value(QStringLiteral("bezeichnung")).toString().toHtmlEscaped();
    const QString lauf_zusatz = auswahl.lauf < laeufe(auswahl) ? QStringLiteral(" - %1. Durchgang").arg(auswahl.lauf) : QString();

    QString html = QStringLiteral(
                       "<body style=\"font-family: 'DejaVu Sans Mono', monospace; font-size: 9pt; margin-top: 0; "
                       "padding-top: 0; color: black; background-color: white;\">\n"
                       "<div align=\"center\" style=\"margin: 0; padding: 0;\">\n<h3 style=\"margin-top: 0;\">%1<br>%2</h3>\n"
                       "<h3>%3 - %4%5</h3>\n")
                       .arg(bezeichnung, rennort(auswahl), tr("Ergebnisliste"), rennname(auswahl.wettkampf), lauf_zusatz);
    html += verbands_ueberschrift(auswahl) + penalty_ueberschrift(auswahl, daten) + QStringLiteral("<hr>\n</div>\n");
    if (letzter_lauf(auswahl))
        html += daten.kopfdaten;

    html += QStringLiteral("<table cellspacing=\"0\" width=\"100%\">\n") + kopfzeile(spalten, auswahl.verband);
    NichtPlatziert nicht_platziert(auswahl.lauf);
    QString vorherige_klasse;
    for (OrderedRecord &row : starter) {
        row.insert(QStringLiteral("verein"), gekuerzt(text(row, QStringLiteral("verein")), 21));
        row.insert(QStringLiteral("name"), gekuerzt(text(row, QStringLiteral("name")), 30));
        if (spalten.team)
            row.insert(QStringLiteral("verband"), QString());
        const QString klasse = text(row, QStringLiteral("klasse"));
        const bool gruppenanfang = klasse != vorherige_klasse;
        if (gruppenanfang)
            html += gruppenkopf(spalten, auswahl, row);
        vorherige_klasse = klasse;
        html += ergebniszeile(spalten, row, gruppenanfang);
        nicht_platziert.eintragen(row);
    }
    html += QStringLiteral("</table>\n") + nicht_platziert.html();

    if (mit_zuschlagsseite(auswahl))
        html += QStringLiteral("<div style=\"page-break-after: always\"></div>\n<h4 align=\"center\" style=\"margin-top: 0\">"
                               "%1<br>%2, %3<br>%4</h4>\n")
                    .arg(bezeichnung, veranstaltung.value(QStringLiteral("ort")).toString().toHtmlEscaped(),
                         veranstaltung.value(QStringLiteral("datum_von")).toString().toHtmlEscaped(),
                         rennname(auswahl.wettkampf))
                + daten.zuschlag;
    return html + QStringLiteral("</body>\n");
}

QString Ergebnisse::kopfdaten_html(int wettkampf_id)
{
    const std::optional<TableWettkaempfe::Entity> wettkampf = KovraDatabase::fetch_entity<TableWettkaempfe>(wettkampf_id);
    if (!wettkampf)
        return QString();
    const TableWettkaempfe::Entity &wk = *wettkampf;

    QList<std::pair<QString, QString>> links;
    for (const auto &[bezeichnung, wert] :
         {std::pair{tr("Schiedsrichter") + QStringLiteral("/TD"), wk.schiedsrichter}, std::pair{tr("Rennleiter"), wk.rennleiter},
          std::pair{tr("Trainervertreter"), wk.trainer}, std::pair{tr("Zeitnahme"), wk.zeitnehmer}})
        if (!wert.toString().isEmpty())
            links.append({bezeichnung, wert.toString()});
    QList<std::pair<QString, QString>> rechts;
    const QString strecke = json_text(wk.strecke, QStringLiteral("1"));
    const QString hoehen = paar(json_text(wk.streckendaten, QStringLiteral("1"), QStringLiteral("hoehe_start")),
                                json_text(wk.streckendaten, QStringLiteral("1"), QStringLiteral("hoehe_ziel")));
    const QString wetter = paar(json_text(wk.meteo, QStringLiteral("1"), QStringLiteral("wetter")),
                                json_text(wk.meteo, QStringLiteral("1"), QStringLiteral("schnee")));
    const QString temperatur = json_text(wk.meteo, QStringLiteral("1"), QStringLiteral("temp"));
    for (const auto &[bezeichnung, wert] :
         {std::pair{tr("Strecke"), strecke}, std::pair{tr("Höhe Start") + QLatin1Char('/') + tr("Ziel"), hoehen},
          std::pair{tr("Wetter") + QLatin1Char('/') + tr("Schnee"), wetter}, std::pair{tr("Temperatur"), temperatur}})
        if (!wert.isEmpty())
            rechts.append({bezeichnung, wert});

    const QString leer = zelle(nbsp).repeated(2);
    QString html = QStringLiteral("<table width=\"95%\">\n");
    if (!links.isEmpty() || !rechts.isEmpty()) {
        const auto kopf = [&leer](bool da, const QString &titel) {
            return da ? QStringLiteral("<td colspan=\"2\"><b>%1</b></td>").arg(titel) : leer;
        };
        html += QStringLiteral("<tr>") + kopf(!links.isEmpty(), tr("Kampfgericht/Jury"))
                + kopf(!rechts.isEmpty(), tr("Technische Daten")) + QStringLiteral("</tr>\n");
    }
    for (qsizetype i = 0; i < std::max(links.size(), rechts.size()); ++i)
        html += QStringLiteral("<tr>") + (i < links.size() ? eintrag_paar(links.at(i).first, links.at(i).second) : leer)
                + (i < rechts.size() ? eintrag_paar(rechts.at(i).first, rechts.at(i).second) : leer) + QStringLiteral("</tr>\n");

    const auto kurssetzer = [&wk](int lauf) { return json_text(wk.kurssetzer, QString::number(lauf)); };
    const auto tore = [&wk](int lauf) {
        return paar(json_text(wk.tore, QString::number(lauf), QStringLiteral("tore")),
                    json_text(wk.tore, QString::number(lauf), QStringLiteral("richtungsaenderungen")));
    };
    const QString startzeit = wk.startzeit.toString();
    if (wk.laeufe.toInt() <= 1) {
        for (const auto &[bezeichnung, wert] :
             {std::pair{tr("Kurssetzer"), kurssetzer(1)}, std::pair{tr("Tore / RA"), tore(1)}, std::pair{tr("Startzeit"), startzeit}})
            if (!wert.isEmpty())
                html += QStringLiteral("<tr>") + eintrag_paar(bezeichnung, wert) + leer + QStringLiteral("</tr>\n");
    } else {
        const bool kurs = !kurssetzer(1).isEmpty() || !kurssetzer(2).isEmpty();
        const bool tor = !tore(1).isEmpty() || !tore(2).isEmpty();
        if (kurs || tor || !startzeit.isEmpty())
            html += QStringLiteral("<tr><td colspan=\"2\"><b>%1</b></td><td colspan=\"2\"><b>%2</b></td></tr>\n")
                        .arg(tr("1. Durchgang"), tr("2. Durchgang"));
        const auto zeile = [&leer](const QString &bezeichnung, const QString &erster, const QString &zweiter) {
            return QStringLiteral("<tr>") + eintrag_paar(bezeichnung, erster)
                   + (zweiter.isEmpty() ? leer : eintrag_paar(bezeichnung, zweiter)) + QStringLiteral("</tr>\n");
        };
        if (kurs)
            html += zeile(tr("Kurssetzer"), kurssetzer(1), kurssetzer(2));
        if (tor)
            html += zeile(tr("Tore / RA"), tore(1), tore(2));
        if (!startzeit.isEmpty())
            html += zeile(tr("Startzeit"), startzeit, wk.startzeit2.toString());
    }
    return html + QStringLiteral("</table>\n<hr>\n");
}
