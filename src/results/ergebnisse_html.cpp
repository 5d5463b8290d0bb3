// The printable result list: title block, headings, the result table with a heading row per
// group, the runners not placed, the jury block and the race-penalty page. Only what Qt's
// rich-text engine renders: tables, headings, inline styles and a page-break division.

#include "results/ergebnisse.h"

#include "core/constants.h"
#include "core/helper.h"
#include "core/html_pieces.h"
#include "database/database.h"
#include "results/zuschlag.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace {

using ModusKlasse = Ergebnisse::ModusKlasse;
using ModusVerband = Ergebnisse::ModusVerband;
using ModusDiff = Ergebnisse::ModusDiff;

// Markup, not a character: it must be added after the text around it has been escaped, or the
// entity itself would be printed.
const QString nbsp = QStringLiteral("&nbsp;");
constexpr int vereinsrennen = int(Kovra::Rennkategorie::Vereinsrennen);

const QString body_anfang = QStringLiteral(
    "<body style=\"font-family: 'DejaVu Sans Mono', monospace; font-size: 9pt; margin-top: 0; "
    "padding-top: 0; color: black; background-color: white;\">\n");
// Handed to `HtmlPieces` together with the opening, and also written by hand at the end of
// `ergebnisliste_html_teile`, which closes the last document.
const QString body_ende = QStringLiteral("</body>\n");

// A null value reads as an empty text, which the callers here treat as "nothing there".
QString text(const OrderedRecord &row, const QString &key)
{
    return row.value(key).toString();
}

// The ellipsis counts towards the limit: with 30, a name of 30 characters stays whole and one of
// 31 becomes its first 29 plus "…". Shorten before escaping, since a cut through an entity such as
// "&amp;" would leave broken markup.
QString gekuerzt(const QString &text, int grenze)
{
    return text.size() > grenze ? text.left(grenze - 1) + QStringLiteral("…") : text;
}

// Neither argument is escaped here, and `attribute` has to bring its own leading space. Both are
// filled in by one `arg` call, so a "%1" inside the content is not taken for a placeholder.
QString zelle(const QString &inhalt, const QString &attribute = QString())
{
    return QStringLiteral("<td%1>%2</td>").arg(attribute, inhalt);
}

int laeufe(const Ergebnisse::Druckauswahl &auswahl)
{
    return auswahl.wettkampf.laeufe.toInt();
}

// For a race of two runs this is false for the list after run 1 and true for the list over both.
// The jury block, the points column and the race-penalty page all depend on it.
bool letzter_lauf(const Ergebnisse::Druckauswahl &auswahl)
{
    return auswahl.lauf == laeufe(auswahl);
}

bool penalty_rennen(const Ergebnisse::Druckauswahl &auswahl)
{
    return auswahl.wettkampf.modus_wertung.toInt() == int(Ergebnisse::ModusGesamtzeit::Penalty);
}

// Only a best-run list lets a runner out in one run still be placed by another.
bool bester_lauf_zaehlt(const Ergebnisse::Druckauswahl &auswahl)
{
    // With a single run evaluated there is no other run that could place the runner, so such a
    // list follows the ordinary rules even in a best-run race.
    return auswahl.wettkampf.modus_wertung.toInt() == int(Ergebnisse::ModusGesamtzeit::Best) && auswahl.lauf >= 2;
}

// Index 0 holds the key of run 1, hence `at(r - 1)` wherever a run number is used.
const QStringList laufzeiten = Kovra::je_lauf(QStringLiteral("zeit_%1"));
// The order matters: `NichtPlatziert::schreiben` prints the groups of a run in this sequence.
const QStringList ausfaelle{Kovra::RunnerState::NAS, Kovra::RunnerState::NIZ, Kovra::RunnerState::DQ};

// The run in which the runner went out ("NaS", "NiZ" or "DQ"); 0 while he is in. Outside a
// best-run list he had no right to start the later runs, so they show no state of their own.
int ausgeschieden_in(const OrderedRecord &row, int lauf)
{
    // The earliest run wins: the run texts "51,20", "NiZ", "NaS" give 2. The comparison is with
    // the exact state texts, so a time or an empty run does not count as going out.
    for (int r = 1; r <= lauf; ++r)
        if (ausfaelle.contains(text(row, laufzeiten.at(r - 1))))
            return r;
    return 0;
}

bool ist_vereinsrennen(const Ergebnisse::Druckauswahl &auswahl)
{
    return auswahl.wettkampf.modus.toInt() == vereinsrennen;
}

// Federation races with an F-value get the race-penalty page after the list of their last run.
bool mit_zuschlagsseite(const Ergebnisse::Druckauswahl &auswahl)
{
    // Asked twice, by `html_daten` to decide whether the page is computed and by
    // `ergebnisliste_html_teile` to decide whether it is printed. Both must get the same choice,
    // otherwise the heading of the page would stand above an empty text.
    return !ist_vereinsrennen(auswahl) && to_whole_number(auswahl.wettkampf.f_wert, 0).toLongLong() > 0
           && letzter_lauf(auswahl);
}

QString rennname(const TableWettkaempfe::Entity &wettkampf)
{
    // Name and discipline are escaped here, so the result goes into markup as it is; escaping it
    // again would show the entities.
    QString name = wettkampf.name.toString().toHtmlEscaped();
    if (!wettkampf.disziplin.toString().isEmpty())
        name += QStringLiteral(" (") + wettkampf.disziplin.toString().toHtmlEscaped() + QLatin1Char(')');
    return name;
}

QString rennort(const Ergebnisse::Druckauswahl &auswahl)
{
    QString ort = auswahl.veranstaltung.value(QStringLiteral("ort")).toString().toHtmlEscaped();
    // This is the day of the race, not the first day of the event. If it is missing or not an ISO
    // date, the place stands alone without the comma.
    const QDate datum = QDate::fromString(auswahl.wettkampf.datum.toString(), Qt::ISODate);
    if (datum.isValid())
        ort += QStringLiteral(", ") + datum.toString(QStringLiteral("dd.MM.yyyy"));
    return ort;
}

QString verbands_ueberschrift(const Ergebnisse::Druckauswahl &auswahl)
{
    // Escaped before it replaces the marker, because the translated text around the marker
    // contains tags that must survive.
    const QString verband = auswahl.verband.toHtmlEscaped();
    switch (auswahl.verband_modus) {
    case ModusVerband::MitVerbandswertung:
        return tr("<h4>mit Verbandswertung für: {verband}</h4>").replace(QStringLiteral("{verband}"), verband);
    case ModusVerband::NurEinVerband:
        return tr("<h4>Verbandswertung für: {verband}</h4>").replace(QStringLiteral("{verband}"), verband);
    case ModusVerband::Teamwertung:
        // With one counted time nothing is added up, so the wording about a sum is used from a
        // team size of 2 on.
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
    // Three outcomes: nothing for a race without penalty scoring, a bare note when the list is
    // printed without penalty or no penalty times were gathered, otherwise the table of best and
    // penalty times.
    if (!penalty_rennen(auswahl))
        return QString();
    if (!auswahl.show_penalty || !daten.penalty_zeiten)
        return QStringLiteral("<h5>%1</h5>\n")
            .arg(tr("Rennen mit Penalty-Wertung, Ergebnisse ohne Penalty-Berechnung:"));
    // Only runs 1 and 2 are shown, whatever the number of runs.
    const int gezeigt = auswahl.lauf >= 2 ? 2 : 1;
    const auto zeit = [](int hundertstel) {
        return KovraDatabase::time_from_splitseconds(hundertstel, QStringLiteral("centi"));
    };
    // The heading row opens with one empty cell for the gender; each run then takes three cells:
    // its label, the best time and the penalty time. The rows below must keep this pattern.
    QString html =
        QStringLiteral("<h5>%1</h5>\n<table cellspacing=\"0\">\n<tr><td></td>").arg(tr("Rennen mit Penalty-Wertung"));
    for (int lauf = 1; lauf <= gezeigt; ++lauf)
        html += zelle(QString()) + zelle(tr("Bestzeit"), QStringLiteral(" align=\"right\""))
                + zelle(nbsp + nbsp + tr("Penalty"), QStringLiteral(" align=\"right\""));
    html += QStringLiteral("</tr>\n");
    for (const auto &[geschlecht, bezeichnung] : {std::pair{QStringLiteral("w"), QStringLiteral("Mädchen")},
                                                  std::pair{QStringLiteral("m"), QStringLiteral("Buben")}}) {
        // The row is built completely before it is known whether it will be used; it reaches the
        // table only if `vollstaendig` is still true after the last shown run.
        QString zeile = QStringLiteral("<tr>") + zelle(bezeichnung);
        bool vollstaendig = true;
        for (int lauf = 1; lauf <= gezeigt; ++lauf) {
            // A run missing from the map yields a `PenaltyZeit` of zeros, which counts as a run
            // without a valid time.
            const Ergebnisse::PenaltyZeit p = daten.penalty_zeiten->value(lauf);
            const int best = geschlecht == QLatin1String("w") ? p.w_best : p.m_best;
            // A best time of 0 means that nobody of this gender finished the run. With 5120 in run
            // 1 and 0 in run 2 the flag turns false and the gender's whole row is dropped.
            vollstaendig = vollstaendig && best > 0;
            // The optional can be dereferenced without a test because the loop passes just "w" and
            // "m", the two genders for which `fuer` gives a value.
            zeile += zelle(QString::number(lauf) + QStringLiteral(".DG"))
                     + zelle(zeit(best), QStringLiteral(" align=\"right\""))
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
    // Decides once which columns the list has; heading, group rows and result rows all follow this
    // object. Points need a race that is not a `Vereinsrennen`, the list of its last run and no
    // penalty scoring; otherwise the time behind stands alone. A team list has a rank column but
    // no association column.
    Spalten(const Ergebnisse::Druckauswahl &auswahl, const Ergebnisse::Druckdaten &daten,
            const QList<OrderedRecord> &starter)
        : lauf(auswahl.lauf), team(auswahl.verband_modus == ModusVerband::Teamwertung),
          verbandsrang(auswahl.verband_modus == ModusVerband::MitVerbandswertung || team), verband(!team),
          diff(!ist_vereinsrennen(auswahl) && letzter_lauf(auswahl) && !penalty_rennen(auswahl) ? ModusDiff::Punkte
                                                                                                     : ModusDiff::Zeit)
    {
        // One runner with a code is enough to give the whole list the column, so all rows must be
        // looked at before the heading is written.
        code = std::any_of(starter.cbegin(), starter.cend(),
                           [](const OrderedRecord &row) { return !text(row, QStringLiteral("code")).isEmpty(); });
        for (int r = 1; r <= lauf; ++r) {
            // The used channels of this run, in ascending order. A run for which `daten` holds no
            // entry reads as three times false and so gets no intermediate columns.
            QList<int> kanaele;
            if (auswahl.zwischenzeiten)
                for (int k = 1; k <= 3; ++k)
                    if (daten.zwischenzeiten.value(r - 1).at(k - 1))
                        kanaele.append(k);
            zwischenzeiten.append(kanaele);
            anzahl_zwischenzeiten += int(kanaele.size());
            QStringList schluessel;
            for (int k : kanaele)
                schluessel.append(QStringLiteral("zeit_%1_zwischenzeit_%2").arg(r).arg(k));
            // The run's own time goes in last, and `ergebniszeile` relies on that. With channels 1
            // and 3 used in run 2 the keys are "zeit_2_zwischenzeit_1", "zeit_2_zwischenzeit_3",
            // "zeit_2".
            schluessel.append(QStringLiteral("zeit_%1").arg(r));
            zeit_schluessel.append(schluessel);
        }
    }

    int anzahl() const
    {
        // The 5 stands for rank, start number, name, year and club, the single 1 for the time
        // behind. Two runs with association rank, association and points, without codes or
        // intermediates, give 5 + 1 + 1 + 2 + 1 + 1 + 1 = 12. The group rows span this number, so
        // it must change together with the cells of `kopfzeile` and `ergebniszeile`.
        return 5 + int(verbandsrang) + int(code) + int(verband) + anzahl_zwischenzeiten + lauf + int(lauf > 1) + 1
               + int(diff == ModusDiff::Punkte);
    }

    const int lauf;
    // Must stay declared before `verbandsrang` and `verband`: members are initialised in the order
    // of their declaration, and both of those read it.
    const bool team;
    const bool verbandsrang;
    const bool verband;
    const ModusDiff diff;
    bool code = false;
    QList<QList<int>> zwischenzeiten;   // used channels of runs 1 to `lauf`
    QList<QStringList> zeit_schluessel; // per run: the used intermediate keys, then the run's
    int anzahl_zwischenzeiten = 0;
};

// Writes its cells in the same order and under the same conditions as `ergebniszeile`; a column
// added to one has to be added to the other at the same place.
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
        // Intermediates stand in front of the run they belong to, so with two runs the sequence
        // can be "ZZ1", "1.DG", "ZZ1", "2.DG".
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

// `row` is the first row of the group, and the texts of the group are taken from it alone.
QString gruppenkopf(const Spalten &spalten, const Ergebnisse::Druckauswahl &auswahl, const OrderedRecord &row)
{
    const QString oben = QStringLiteral(" style=\"padding-top: 6px\"");
    if (spalten.team) {
        const QString klasse = text(row, QStringLiteral("klasse"));
        const QString team = klasse.isEmpty() ? tr("keinem Team zugeordnet") : tr("Team: ") + klasse.toHtmlEscaped();
        const QString teamzeit = text(row, QStringLiteral("teamzeit"));
        // The team name spans 4 columns and the team time the remaining ones: in a list of 11
        // columns 4 + 7, so that both cells together fill the row.
        return QStringLiteral(
                   "<tr><td colspan=\"4\" align=\"left\"%1>%2</td><td colspan=\"%3\" align=\"right\"%1>%4</td></tr>\n")
            .arg(oben, team, QString::number(spalten.anzahl() - 4),
                 teamzeit.isEmpty() ? QString() : tr("Teamzeit") + QStringLiteral(": ") + teamzeit.toHtmlEscaped());
    }
    QString titel;
    // By gender the title is made from `klasse`, where anything but "w" counts as male. The other
    // groupings print `ak`, although the change of group is still recognised by `klasse`.
    if (auswahl.ak_modus == ModusKlasse::NachGeschlecht)
        titel = (text(row, QStringLiteral("klasse")) == QLatin1String("w") ? tr("weiblich") : tr("männlich"))
                + tr(" (alle Altersklassen)");
    else
        titel = text(row, QStringLiteral("ak")).toHtmlEscaped();
    return QStringLiteral("<tr><td colspan=\"%1\" align=\"left\"%2>%3</td></tr>\n")
        .arg(QString::number(spalten.anzahl()), oben, titel);
}

// The person columns of a row as printed: shortened, then escaped.
struct Person
{
    // Made once per runner and used for the result row and for the list of those not placed, so
    // both show the same shortened texts. In a team list the association stays empty because the
    // group heading already names it.
    Person(const OrderedRecord &row, bool team)
        : startnummer(text(row, QStringLiteral("startnummer")).toHtmlEscaped()),
          code(text(row, QStringLiteral("code")).toHtmlEscaped()),
          name(gekuerzt(text(row, QStringLiteral("name")), 30).toHtmlEscaped()),
          jahrgang(text(row, QStringLiteral("jahrgang")).toHtmlEscaped()),
          verein(gekuerzt(text(row, QStringLiteral("verein")), 21).toHtmlEscaped()),
          verband(team ? QString() : text(row, QStringLiteral("verband")).toHtmlEscaped())
    {
    }

    QString startnummer;
    QString code;
    QString name;
    QString jahrgang;
    QString verein;
    QString verband;
};

// A cell of the texts `inhalt`, appended one by one: a list writes some 40,000 cells.
template <class... Texte> void zelle_anhaengen(QString &html, const QString &attribute, const Texte &...inhalt)
{
    // Appends straight to the caller's text and so avoids a temporary string per cell. Nothing is
    // escaped: `nbsp` and bold tags pass through, and texts entered by users must arrive escaped.
    html += QLatin1String("<td");
    html += attribute;
    html += QLatin1Char('>');
    ((html += inhalt), ...);
    html += QLatin1String("</td>");
}

// `ausgeschieden`: the run the runner went out in, whose later runs he was not due to start (0: none).
void ergebniszeile(QString &html, const Spalten &spalten, const OrderedRecord &row, const Person &person,
                   bool gruppenanfang, int ausgeschieden)
{
    // Each of these pairs is indexed by `r`: entry 0 for a row inside a group, entry 1 with a line
    // above for the first row of a group.
    static const QString mitte[2] = {QStringLiteral(" align=\"center\""),
                                     QStringLiteral(" align=\"center\" style=\"border-top: 1px solid black\"")};
    static const QString rechts[2] = {QStringLiteral(" align=\"right\""),
                                      QStringLiteral(" align=\"right\" style=\"border-top: 1px solid black\"")};
    static const QString links[2] = {QString(), QStringLiteral(" style=\"border-top: 1px solid black\"")};
    // A time is never broken over two lines ("1:" above "02,00"): its column takes its width.
    static const QString time_cell[2] = {
        QStringLiteral(" align=\"right\" style=\"white-space: nowrap\""),
        QStringLiteral(" align=\"right\" style=\"white-space: nowrap; border-top: 1px solid black\"")};
    const int r = gruppenanfang ? 1 : 0;
    // Run times and totals are set in bold just when intermediates are printed, to tell them from
    // the plain figures beside them.
    const bool fett = spalten.anzahl_zwischenzeiten > 0;
    // Times, states and differences are the program's own texts: nothing to escape.
    const auto zelle_mit = [&](const QString &wert, bool hervorheben) {
        if (hervorheben)
            zelle_anhaengen(html, time_cell[r], QLatin1String("<b>"), wert, nbsp, QLatin1String("</b>"));
        else
            zelle_anhaengen(html, time_cell[r], wert, nbsp);
    };
    const auto zeit = [&](const QString &key, bool hervorheben) { zelle_mit(text(row, key), hervorheben); };

    html += QLatin1String("<tr>");
    zelle_anhaengen(html, mitte[r], text(row, QStringLiteral("rang")));
    if (spalten.verbandsrang)
        zelle_anhaengen(html, mitte[r], text(row, QStringLiteral("rang_verband")));
    zelle_anhaengen(html, rechts[r], person.startnummer, nbsp, nbsp);
    if (spalten.code)
        zelle_anhaengen(html, rechts[r], person.code, nbsp, nbsp);
    zelle_anhaengen(html, links[r], person.name);
    zelle_anhaengen(html, links[r], nbsp, person.jahrgang, nbsp);
    zelle_anhaengen(html, links[r], person.verein);
    if (spalten.verband)
        zelle_anhaengen(html, mitte[r], person.verband, nbsp);
    for (int n = 1; n <= spalten.lauf; ++n) {
        const QStringList &lauf = spalten.zeit_schluessel.at(n - 1);
        // Stops before the last key, which is the run's own time and is handled separately below.
        // A run without intermediates has one key, so the loop does not start.
        for (qsizetype k = 0; k + 1 < lauf.size(); ++k)
            zeit(lauf.at(k), false);
        const QString zustand = text(row, lauf.last());
        // Blanks a "NaS" that merely follows from going out earlier: "NiZ" in run 1 and "NaS" in
        // run 2 leave run 2 empty. A "NaS" in the run he went out in is kept, and so is any other
        // text in a later run. With `ausgeschieden` 0 nothing is blanked.
        const bool nicht_faellig = ausgeschieden > 0 && n > ausgeschieden && zustand == Kovra::RunnerState::NAS;
        zelle_mit(nicht_faellig ? QString() : zustand, fett);
    }
    if (spalten.lauf > 1)
        zeit(QStringLiteral("gesamt"), fett);
    zeit(QStringLiteral("diff"), false);
    if (spalten.diff == ModusDiff::Punkte)
        zelle_anhaengen(html, rechts[r], text(row, QStringLiteral("rennpunkte_gerundet")));
    html += QLatin1String("</tr>\n");
}

// The runners not placed, per run and state.
class NichtPlatziert
{
public:
    explicit NichtPlatziert(int lauf, bool bester_lauf) : m_lauf(lauf), m_bester_lauf(bester_lauf) {}

    // Only runners without a rank: a best-run list places a runner by his best run, and the runs
    // he went out in show in his run columns. Each runner is listed once, in the run he went out
    // in; in a best-run list, where he may start again, under every later run he went out in as
    // well ("NaS" after going out excepted).
    void eintragen(const OrderedRecord &row, const Person &person)
    {
        // A runner who has a rank or never went out is skipped. One without a rank but without a
        // state in his runs is not listed either.
        const int ausgeschieden = ausgeschieden_in(row, m_lauf);
        if (ausgeschieden == 0 || !text(row, QStringLiteral("rang")).isEmpty())
            return;
        eintragen(row, person, ausgeschieden);
        if (!m_bester_lauf)
            return;
        // In a best-run list, "NiZ", "NaS", "DQ" over three runs put the runner under run 1 as
        // "NiZ" and under run 3 as "DQ"; the "NaS" of run 2 is passed over.
        for (int r = ausgeschieden + 1; r <= m_lauf; ++r) {
            const QString zustand = text(row, laufzeiten.at(r - 1));
            if (ausfaelle.contains(zustand) && zustand != Kovra::RunnerState::NAS)
                eintragen(row, person, r);
        }
    }

    void schreiben(HtmlPieces &teile) const
    {
        teile.html() += QStringLiteral("<h4 align=\"left\">%1</h4>\n").arg(tr("Nicht platzierte Teilnehmer"));
        teile.begin_table(QStringLiteral("<table cellspacing=\"0\">\n"));
        // The headings come from the two loops, not from the entries found, so a run and state
        // without runners still appears, with a bracketed "none" below it.
        for (int r = 1; r <= m_lauf; ++r)
            for (const QString &zustand : ausfaelle) {
                teile.row() += QStringLiteral("<tr><td colspan=\"6\">%1 %2. %3</td></tr>\n")
                                     .arg(ueberschrift(zustand))
                                     .arg(r)
                                     .arg(tr("Durchgang"));
                // `value` gives an empty list for an unknown key and, unlike `[]`, adds nothing to
                // the map, which a const method could not do.
                const QStringList zeilen = m_zeilen.value({r, zustand});
                if (zeilen.isEmpty())
                    teile.row() += QStringLiteral("<tr><td colspan=\"6\">[%1]</td></tr>\n").arg(tr("keine"));
                for (const QString &zeile : zeilen)
                    teile.row() += zeile;
            }
        teile.html() += QLatin1String("</table>\n");
    }

private:
    static QString ueberschrift(const QString &zustand)
    {
        if (zustand == Kovra::RunnerState::NAS)
            return tr("Nicht am Start");
        if (zustand == Kovra::RunnerState::NIZ)
            return tr("Nicht im Ziel");
        // Reached for "DQ" alone, since `zustand` comes from `ausfaelle` and the other two states
        // have returned above.
        return tr("Disqualifiziert");
    }

    // Files one finished table row under the given run. The state is read again from the row
    // because in a best-run list it can differ from run to run.
    void eintragen(const OrderedRecord &row, const Person &person, int r)
    {
        const QString zustand = text(row, laufzeiten.at(r - 1));
        QString html = QStringLiteral("<tr><td></td>");
        zelle_anhaengen(html, QStringLiteral(" align=\"right\""), person.startnummer, nbsp);
        QStringList felder{person.code, person.name, person.jahrgang, person.verein, person.verband};
        // The comment belongs to this run, not to the runner as a whole, and is shown for
        // disqualifications only. It is free text, so it is escaped here like the person texts
        // before it.
        if (zustand == Kovra::RunnerState::DQ)
            felder.append(text(row, QStringLiteral("kommentar_%1").arg(r)).toHtmlEscaped());
        for (const QString &feld : felder)
            zelle_anhaengen(html, QString(), feld, nbsp);
        m_zeilen[{r, zustand}].append(html + QStringLiteral("</tr>\n"));
    }

    const int m_lauf;
    const bool m_bester_lauf;
    // Finished rows by run and state, in the order in which the runners were entered, which is the
    // order of the result list.
    QMap<std::pair<int, QString>, QStringList> m_zeilen;
};

// Escapes the value but not the label: pass stored values raw and use fixed texts of the program
// as labels.
QString eintrag_paar(const QString &bezeichnung, const QString &wert)
{
    return zelle(bezeichnung) + zelle(wert.toHtmlEscaped());
}

// The race's stored data is addressed by run, with the run number as text: "1" for run 1, followed
// by a field name where a run has several values.
QString json_text(const QVariant &json, const QString &feld, const QString &unterfeld = QString())
{
    return get_json_field(json, feld, unterfeld).toString();
}

// A start time as stored, or "" while none is set: the race dialog's time field stores 00:00 when
// it is left as it opened.
QString start_time_if_set(const QVariant &startzeit)
{
    const QString text = startzeit.toString();
    // The first five characters suffice for the test, so "00:00:00" also counts as unset. A set
    // time is returned unchanged, with its seconds if it has any, and a text that is no time is
    // passed on too.
    return QTime::fromString(text.left(5), QStringLiteral("HH:mm")) == QTime(0, 0) ? QString() : text;
}

// Two values joined by " / " when either is there.
QString paar(const QString &a, const QString &b)
{
    // The separator stays when one side is missing: "1450" and an empty text give "1450 / ", which
    // shows which of the two values is there.
    return a.isEmpty() && b.isEmpty() ? QString() : a + QStringLiteral(" / ") + b;
}

} // namespace

Ergebnisse::Druckdaten Ergebnisse::ergebnisliste_html_daten(const Druckauswahl &auswahl)
{
    // Here the race penalty's list is read from the database when it is needed. `html_daten` takes
    // the reader as a parameter so that a caller can answer with rows it has already read.
    return html_daten(auswahl, [](const Auswahl &liste) { return ergebnisliste(liste); });
}

Ergebnisse::Druckdaten Ergebnisse::html_daten(const Druckauswahl &auswahl, const Leser &zuschlagsliste)
{
    const int wettkampf_id = auswahl.wettkampf.id.toInt();
    Druckdaten daten;
    // Appended in run order, so index 0 belongs to run 1, as `Spalten` expects. Without
    // intermediates the list stays empty and nothing is queried.
    if (auswahl.zwischenzeiten)
        for (int r = 1; r <= auswahl.lauf; ++r)
            daten.zwischenzeiten.append(get_used_intermediates(wettkampf_id, r));
    // `penalty_prozent` has to come first: it turns a missing or zero percentage into 30, while
    // `get_penalty_zeiten` throws for 0. If this stays unset, the print carries the note about
    // results without penalty instead of the table.
    if (penalty_rennen(auswahl) && auswahl.show_penalty)
        daten.penalty_zeiten = get_penalty_zeiten(wettkampf_id, penalty_prozent(auswahl.wettkampf.penalty));
    if (letzter_lauf(auswahl))
        daten.kopfdaten = kopfdaten_html(wettkampf_id);
    if (mit_zuschlagsseite(auswahl)) {
        Zuschlagsberechnung zuschlag(wettkampf_id);
        // The calculation names the list it needs, gets its rows and is then rendered, in this
        // order. If it names none, it still runs, with no rows.
        const std::optional<Auswahl> liste = zuschlag.liste();
        zuschlag.calculate(liste ? zuschlagsliste(*liste) : QList<OrderedRecord>());
        daten.zuschlag = zuschlag.to_html();
    }
    return daten;
}

QString Ergebnisse::ergebnisliste_html(const Druckauswahl &auswahl, QList<OrderedRecord> starter)
{
    const Druckdaten daten = ergebnisliste_html_daten(auswahl);
    return ergebnisliste_html(auswahl, daten, std::move(starter));
}

QString Ergebnisse::ergebnisliste_html(const Druckauswahl &auswahl, const Druckdaten &daten,
                                       QList<OrderedRecord> starter)
{
    // A limit of 0 means no splitting, so the first document is the whole list.
    return ergebnisliste_html_teile(auswahl, daten, std::move(starter), 0).first();
}

QStringList Ergebnisse::ergebnisliste_html_teile(const Druckauswahl &auswahl, const Druckdaten &daten,
                                                 QList<OrderedRecord> starter, int zeilen_je_teil)
{
    // Needs the complete list, before any row is written: the code column depends on all runners,
    // and every document of a split list must have the same columns.
    const Spalten spalten(auswahl, daten, starter);
    const QVariantMap &veranstaltung = auswahl.veranstaltung;
    const QString bezeichnung = veranstaltung.value(QStringLiteral("bezeichnung")).toString().toHtmlEscaped();
    // Marks an interim list: after run 1 of a two-run race the title ends in " - 1. Durchgang",
    // and the final list has no such addition.
    const QString lauf_zusatz =
        auswahl.lauf < laeufe(auswahl) ? QStringLiteral(" - %1. Durchgang").arg(auswahl.lauf) : QString();

    HtmlPieces teile(zeilen_je_teil, body_anfang, body_ende);
    QString &kopf = teile.html();
    kopf += QStringLiteral("<div align=\"center\" style=\"margin: 0; padding: 0;\">\n"
                           "<h3 style=\"margin-top: 0;\">%1<br>%2</h3>\n<h3>%3 - %4%5</h3>\n")
                .arg(bezeichnung, rennort(auswahl), tr("Ergebnisliste"), rennname(auswahl.wettkampf), lauf_zusatz);
    kopf += verbands_ueberschrift(auswahl) + penalty_ueberschrift(auswahl, daten) + QStringLiteral("<hr>\n</div>\n");
    // Finished markup from `kopfdaten_html`, inserted without escaping; it brings its own table
    // and closing rule.
    if (letzter_lauf(auswahl))
        kopf += daten.kopfdaten;

    teile.begin_table(QStringLiteral("<table cellspacing=\"0\" width=\"100%\">\n"));
    teile.html() += kopfzeile(spalten, auswahl.verband);
    const bool bester_lauf = bester_lauf_zaehlt(auswahl);
    NichtPlatziert nicht_platziert(auswahl.lauf, bester_lauf);
    // Starts empty, so rows with an empty `klasse` at the top of the list get neither a group
    // heading nor a line above them.
    QString vorherige_klasse;
    for (const OrderedRecord &row : starter) {
        const Person person(row, spalten.team);
        const QString klasse = text(row, QStringLiteral("klasse"));
        // Compares with the row before only, so the rows of a group must be adjacent; a group that
        // came back later in the list would get its heading a second time.
        const bool gruppenanfang = klasse != vorherige_klasse;
        QString &html = teile.row();
        // Heading and first runner go into the same row text, so a split into documents cannot
        // part them.
        if (gruppenanfang)
            html += gruppenkopf(spalten, auswahl, row);
        vorherige_klasse = klasse;
        // Best-run lists pass 0 and so keep every "NaS" visible, since there a runner who went out
        // may start again.
        ergebniszeile(html, spalten, row, person, gruppenanfang, bester_lauf ? 0 : ausgeschieden_in(row, auswahl.lauf));
        // Collected in the same pass, but written after the result table is closed, because the
        // runners not placed get a table of their own.
        nicht_platziert.eintragen(row, person);
    }
    teile.html() += QLatin1String("</table>\n");
    nicht_platziert.schreiben(teile);

    // Fetched anew instead of using `kopf` again: a long table may have ended in a later document
    // than the one it began in.
    QString &html = teile.html();
    // The division is not empty: Qt would give its break to the heading, which then ends the page before.
    if (mit_zuschlagsseite(auswahl))
        html += QStringLiteral(
                    "<div style=\"page-break-after: always\">&nbsp;</div>\n<h4 align=\"center\" style=\"margin-top: 0\">"
                    "%1<br>%2, %3<br>%4</h4>\n")
                    .arg(bezeichnung, veranstaltung.value(QStringLiteral("ort")).toString().toHtmlEscaped(),
                         veranstaltung.value(QStringLiteral("datum_von")).toString().toHtmlEscaped(),
                         rennname(auswahl.wettkampf))
                + daten.zuschlag;
    html += body_ende;
    return teile.pieces();
}

QString Ergebnisse::kopfdaten_html(int wettkampf_id)
{
    const std::optional<TableWettkaempfe::Entity> wettkampf =
        KovraDatabase::fetch_entity<TableWettkaempfe>(wettkampf_id);
    // An unknown race gives an empty text, so the print simply has no such block.
    if (!wettkampf)
        return QString();
    const TableWettkaempfe::Entity &wk = *wettkampf;

    // Jury on the left, course data on the right, as label and value. Empty values are left out
    // while collecting, so the entries after them move up and no gaps appear.
    QList<std::pair<QString, QString>> links;
    for (const auto &[bezeichnung, wert] :
         {std::pair{tr("Schiedsrichter") + QStringLiteral("/TD"), wk.schiedsrichter},
          std::pair{tr("Rennleiter"), wk.rennleiter}, std::pair{tr("Trainervertreter"), wk.trainer},
          std::pair{tr("Zeitnahme"), wk.zeitnehmer}})
        if (!wert.toString().isEmpty())
            links.append({bezeichnung, wert.toString()});
    QList<std::pair<QString, QString>> rechts;
    // Course, heights and weather are read for run 1 alone and stand for the whole race; what
    // differs by run follows further down.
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

    // Two empty cells take the place of one label and its value, which keeps the table at four
    // columns when one side has nothing to show.
    const QString leer = zelle(nbsp).repeated(2);
    QString html = QStringLiteral("<table width=\"95%\">\n");
    if (!links.isEmpty() || !rechts.isEmpty()) {
        const auto kopf = [&leer](bool da, const QString &titel) {
            return da ? QStringLiteral("<td colspan=\"2\"><b>%1</b></td>").arg(titel) : leer;
        };
        html += QStringLiteral("<tr>") + kopf(!links.isEmpty(), tr("Kampfgericht/Jury"))
                + kopf(!rechts.isEmpty(), tr("Technische Daten")) + QStringLiteral("</tr>\n");
    }
    // Runs to the longer side. With four jury entries and one course entry, rows 2 to 4 have the
    // filler on the right.
    for (qsizetype i = 0; i < std::max(links.size(), rechts.size()); ++i)
        html += QStringLiteral("<tr>") + (i < links.size() ? eintrag_paar(links.at(i).first, links.at(i).second) : leer)
                + (i < rechts.size() ? eintrag_paar(rechts.at(i).first, rechts.at(i).second) : leer)
                + QStringLiteral("</tr>\n");

    const auto kurssetzer = [&wk](int lauf) { return json_text(wk.kurssetzer, QString::number(lauf)); };
    const auto tore = [&wk](int lauf) {
        return paar(json_text(wk.tore, QString::number(lauf), QStringLiteral("tore")),
                    json_text(wk.tore, QString::number(lauf), QStringLiteral("richtungsaenderungen")));
    };
    const QString startzeit = start_time_if_set(wk.startzeit);
    // A missing number of runs reads as 0 and also takes this simple layout, with one pair per row
    // and the right half empty.
    if (wk.laeufe.toInt() <= 1) {
        for (const auto &[bezeichnung, wert] :
             {std::pair{tr("Kurssetzer"), kurssetzer(1)}, std::pair{tr("Tore / RA"), tore(1)},
              std::pair{tr("Startzeit"), startzeit}})
            if (!wert.isEmpty())
                html += QStringLiteral("<tr>") + eintrag_paar(bezeichnung, wert) + leer + QStringLiteral("</tr>\n");
    } else {
        // Found out beforehand because the heading of the two runs is written only if at least one
        // row follows it.
        const bool kurs = !kurssetzer(1).isEmpty() || !kurssetzer(2).isEmpty();
        const bool tor = !tore(1).isEmpty() || !tore(2).isEmpty();
        if (kurs || tor || !startzeit.isEmpty())
            html += QStringLiteral("<tr><td colspan=\"2\"><b>%1</b></td><td colspan=\"2\"><b>%2</b></td></tr>\n")
                        .arg(tr("1. Durchgang"), tr("2. Durchgang"));
        // The left half keeps its label even without a value, while the right half is blanked
        // together with its label. If just run 2 has a course setter, the row shows the bare label
        // on the left and label and name on the right.
        const auto zeile = [&leer](const QString &bezeichnung, const QString &erster, const QString &zweiter) {
            return QStringLiteral("<tr>") + eintrag_paar(bezeichnung, erster)
                   + (zweiter.isEmpty() ? leer : eintrag_paar(bezeichnung, zweiter)) + QStringLiteral("</tr>\n");
        };
        if (kurs)
            html += zeile(tr("Kurssetzer"), kurssetzer(1), kurssetzer(2));
        if (tor)
            html += zeile(tr("Tore / RA"), tore(1), tore(2));
        if (!startzeit.isEmpty())
            html += zeile(tr("Startzeit"), startzeit, start_time_if_set(wk.startzeit2));
    }
    return html + QStringLiteral("</table>\n<hr>\n");
}
