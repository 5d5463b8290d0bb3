/*
 * Works out the penalty of a race for women and men from the rows of its result list and renders
 * it as HTML. calculate() asks liste() whether the race can be counted, turns each row into a
 * Laeufer with the cap already applied and hands the whole list to berechne() once per gender.
 * That step fills the runner lists, the sums A, B and C and the status of its Zuschlag. to_html()
 * computes nothing itself but reads those fields, so it belongs after a calculation. The helpers
 * at the top format cells and tables from the finished values.
 */
#include "results/zuschlag.h"

#include "core/constants.h"
#include "core/helper.h"
#include "database/database.h"
#include "results/ergebnisse.h"

#include <algorithm>
#include <numeric>

namespace {

using Laeufer = Zuschlag::Laeufer;

constexpr double kein_punktwert = 9999.99;
// Applies when the race stores no positive maximum of its own, see calculate().
constexpr int standard_cap = 250;
const QString nbsp = QStringLiteral("&nbsp;");
const QString oberer_rand = QStringLiteral(" style=\"border-top: 1px solid black\"");
const QString oberer_rand_rechts = QStringLiteral(" style=\"border-top: 1px solid black\" align=\"right\"");

QString zahl(double wert, int stellen = 2)
{
    return Ergebnisse::dezimalzahl(wert, stellen);
}

bool hat_punkte(const QVariant &listenpunkte)
{
    // The empty text is tested first because it would convert to 0.0 and pass for the best
    // possible points. The marker is compared with a tolerance, as it may have gone through a
    // conversion: 9999.99 means none, while 9999.98 is 0.01 away and still counts as points.
    return !listenpunkte.toString().isEmpty() && qAbs(listenpunkte.toDouble() - kein_punktwert) > 0.001;
}

Laeufer laeufer(const OrderedRecord &row, double cap)
{
    Laeufer l;
    l.startnummer = row.value(QStringLiteral("startnummer"));
    const QVariant rang = row.value(QStringLiteral("rang"));
    // Without a rank the field stays empty instead of becoming 0, which would sort before rank 1
    // and bring an unranked runner into the best ten.
    if (!rang.toString().isEmpty())
        l.rang = rang.toInt();
    l.geschlecht = row.value(QStringLiteral("geschlecht")).toString();
    l.listenpunkte = row.value(QStringLiteral("listenpunkte"));
    l.hat_punkte = hat_punkte(l.listenpunkte);
    // With a cap of 250, list points of 180.5 count 180.5, 300 count 250 and missing ones count
    // 250. The stored value stays untouched in listenpunkte, because the sorting in berechne() and
    // the brackets in the report need it.
    l.listenpunkte_max = l.hat_punkte ? std::min(l.listenpunkte.toDouble(), cap) : cap;
    const QVariant rennpunkte = row.value(QStringLiteral("rennpunkte"));
    if (!rennpunkte.toString().isEmpty())
        l.rennpunkte = rennpunkte.toDouble();
    l.rennpunkte_gerundet = row.value(QStringLiteral("rennpunkte_gerundet")).toString();
    // A row without this value converts to 0 and so counts as not started.
    l.gestartet = row.value(QStringLiteral("gestartet")).toInt() == 1;
    l.code = row.value(QStringLiteral("code")).toString();
    l.name = row.value(QStringLiteral("name")).toString();
    l.gesamt = row.value(QStringLiteral("gesamt")).toString();
    l.diff = row.value(QStringLiteral("diff")).toString();
    return l;
}

// The start value has to be 0.0: std::accumulate sums in the type of its start value, so a plain 0
// would cut the decimals off at each step. An empty list gives 0.0.
template <class Wert> double summe(const QList<Laeufer> &laeufer, Wert wert)
{
    return std::accumulate(laeufer.cbegin(), laeufer.cend(), 0.0,
                           [&wert](double s, const Laeufer &l) { return s + wert(l); });
}

// The counted points, in brackets where the cap replaced missing or higher list points.
QString gezaehlte_punkte(const Laeufer &l)
{
    const QString text = zahl(l.listenpunkte_max);
    // With a cap of 250, a runner with 300 gets brackets and one with exactly 250 does not, since
    // nothing was replaced.
    if (!l.hat_punkte || l.listenpunkte.toDouble() > l.listenpunkte_max)
        return QLatin1Char('(') + text + QLatin1Char(')');
    return text;
}

QString zelle(const QString &inhalt, const QString &attribute = QString())
{
    // The content goes in as it is, so texts from the database must be escaped by the caller.
    // Attributes need their own leading space, as they follow directly on "<td". Both values are
    // filled in by one arg() call, so a "%2" inside one of them is not replaced again.
    return QStringLiteral("<td%1>%2</td>").arg(attribute, inhalt);
}

QString kopfzelle(const QString &inhalt)
{
    return QStringLiteral("<th style=\"border-bottom: 1px solid black\">%1</th>").arg(inhalt);
}

QString beste_10_html(const Zuschlag &z)
{
    QString html = QStringLiteral("<div>%1</div>\n<table cellspacing=\"0\">\n<tr>")
                       .arg(tr("Die besten 10 klassierten Läufer des Rennens:"));
    for (const QString &kopf : {tr("Rang"), tr("Code"), tr("Name"), tr("Listenpunkte"), nbsp + tr("Beste 5"),
                                tr("Diff"), nbsp + tr("Rennpunkte")})
        html += kopfzelle(kopf);
    html += QStringLiteral("</tr>\n");
    for (const Laeufer &l : z.beste_10_klassiert) {
        // Counted runners are found by bib: runners without a code would all match each other.
        const bool gezaehlt =
            std::any_of(z.niedrigste_5_listenpunkte_klassiert.cbegin(), z.niedrigste_5_listenpunkte_klassiert.cend(),
                        [&l](const Laeufer &g) { return g.startnummer == l.startnummer; });
        // Runners outside the counted five leave the columns for the counted points and the race
        // points empty, so these two columns show just what went into A and C. The race points are
        // printed rounded while C sums the unrounded ones, so adding up the printed column can
        // differ slightly from C.
        html += QStringLiteral("<tr>")
                + zelle(l.rang ? QString::number(*l.rang) : QString(), QStringLiteral(" align=\"center\""))
                + zelle(nbsp + l.code.toHtmlEscaped() + nbsp, QStringLiteral(" align=\"center\""))
                + zelle(l.name.toHtmlEscaped())
                + zelle(l.hat_punkte ? Ergebnisse::dezimalzahl(l.listenpunkte) : QString(),
                        QStringLiteral(" align=\"right\""))
                + zelle(gezaehlt ? gezaehlte_punkte(l) : QString(), QStringLiteral(" align=\"right\""))
                + zelle(nbsp + l.diff.toHtmlEscaped(), QStringLiteral(" align=\"right\""))
                + zelle(gezaehlt ? l.rennpunkte_gerundet : QString(), QStringLiteral(" align=\"right\""))
                + QStringLiteral("</tr>\n");
    }
    // Four empty cells, A, an empty cell and C make seven, one under each heading. The row of
    // letters below has to keep the same layout.
    html += QStringLiteral("<tr>") + zelle(QString(), oberer_rand).repeated(4)
            + zelle(zahl(z.wert_a), oberer_rand_rechts) + zelle(QString(), oberer_rand)
            + zelle(zahl(z.wert_c), oberer_rand_rechts) + QStringLiteral("</tr>\n");
    html += QStringLiteral("<tr>") + zelle(QString()).repeated(4)
            + zelle(QStringLiteral("<b>A</b>"), QStringLiteral(" align=\"center\"")) + zelle(QString())
            + zelle(QStringLiteral("<b>C</b>") + nbsp.repeated(3), QStringLiteral(" align=\"right\""))
            + QStringLiteral("</tr>\n</table>\n");
    return html;
}

QString beste_5_gestartet_html(const Zuschlag &z)
{
    QString html = QStringLiteral("<div style=\"margin-top: 3px\">%1</div>\n<table cellspacing=\"0\">\n<tr>")
                       .arg(tr("Die besten 5 gestarteten Läufer des Rennens laut Punkteliste:"));
    for (const QString &kopf : {tr("Rang"), tr("Code"), tr("Name"), tr("Listenpunkte"), tr("Rennergebnis")})
        html += kopfzelle(kopf);
    html += QStringLiteral("</tr>\n");
    // The first column is a running position by list points, not the rank in the race. The race
    // rank goes into the last column, where a starter without one shows the text of gesamt
    // instead.
    int nummer = 0;
    for (const Laeufer &l : z.niedrigste_5_listenpunkte_gestartet)
        html +=
            QStringLiteral("<tr>") + zelle(QString::number(++nummer), QStringLiteral(" align=\"center\""))
            + zelle(l.code.toHtmlEscaped()) + zelle(l.name.toHtmlEscaped())
            + zelle(gezaehlte_punkte(l), QStringLiteral(" align=\"right\""))
            + zelle(l.rang ? QString::number(*l.rang) : l.gesamt.toHtmlEscaped(), QStringLiteral(" align=\"right\""))
            + QStringLiteral("</tr>\n");
    // Three empty cells, B and one more empty cell match the five headings.
    html += QStringLiteral("<tr>") + zelle(QString(), oberer_rand).repeated(3)
            + zelle(zahl(z.wert_b), oberer_rand_rechts) + zelle(QString(), oberer_rand) + QStringLiteral("</tr>\n");
    html += QStringLiteral("<tr>") + zelle(QString()).repeated(3)
            + zelle(QStringLiteral("<b>B</b>"), QStringLiteral(" align=\"right\"")) + zelle(QString())
            + QStringLiteral("</tr>\n</table>\n");
    return html;
}

QString formel_html(const Zuschlag &z)
{
    const QString mitte = QStringLiteral(" align=\"center\"");
    const QString rechts = QStringLiteral(" align=\"right\"");
    // The formula row has nine cells, so the rows below it span eight and put their value in the
    // ninth, right under the calculated penalty. Adding a cell to the formula means changing this
    // span and the row of letters too.
    const QString zeile_rest = QStringLiteral("<tr><td colspan=\"8\">%1</td><td align=\"right\">%2</td></tr>\n");
    return QStringLiteral("<table cellspacing=\"0\" style=\"margin-top: 3px\">\n<tr>")
           + zelle(tr("Berechneter Zuschlag:")) + zelle(QStringLiteral("(")) + zelle(zahl(z.wert_a), rechts)
           + zelle(QStringLiteral("+")) + zelle(zahl(z.wert_b), rechts) + zelle(QStringLiteral("-"))
           + zelle(zahl(z.wert_c), rechts) + zelle(QStringLiteral(") / 10 ="))
           + zelle(zahl(z.berechneter_zuschlag, 3), rechts) + QStringLiteral("</tr>\n<tr>")
           + zelle(QString()).repeated(2) + zelle(QStringLiteral("<b>A</b>"), mitte) + zelle(QString())
           + zelle(QStringLiteral("<b>B</b>"), mitte) + zelle(QString()) + zelle(QStringLiteral("<b>C</b>"), mitte)
           + zelle(QString()).repeated(2) + QStringLiteral("</tr>\n")
           + zeile_rest.arg(tr("Gerundet:"), zahl(z.berechneter_zuschlag))
           + zeile_rest.arg(tr("Minimum Zuschlag:"), zahl(z.min_zuschlag))
           + zeile_rest.arg(QStringLiteral("<b>") + tr("Angewandter Zuschlag:") + QStringLiteral("</b>"),
                            QStringLiteral("<b>") + zahl(z.angewandter_zuschlag) + QStringLiteral("</b>"))
           + QStringLiteral("</table>\n");
}

} // namespace

Zuschlag::Zuschlag(const QString &geschlecht, double min_zuschlag) : geschlecht(geschlecht), min_zuschlag(min_zuschlag)
{
}

void Zuschlag::berechne_zuschlag()
{
    // Needs the three sums set. The value is rounded before it is compared with the minimum, so
    // the report and the comparison use the same number. With A = 600, B = 550 and C = 437.5 it is
    // 712.5 / 10 = 71.25, which beats a minimum of 60; with C = 650 it is 50 and the minimum of 60
    // applies.
    berechneter_zuschlag = Ergebnisse::dezimalzahl((wert_a + wert_b - wert_c) / 10.0, 3).toDouble();
    angewandter_zuschlag = std::max(berechneter_zuschlag, min_zuschlag);
}

Zuschlagsberechnung::Zuschlagsberechnung(int wettkampf_id)
    : wettkampf_id(wettkampf_id), wettkampf(KovraDatabase::fetch_entity<TableWettkaempfe>(wettkampf_id))
{
    // Passed explicitly, so the default of 60 in the constructor of Zuschlag does not apply here:
    // with a minimum of 0 the calculated value is used unless it is negative.
    const double minimum = wettkampf ? to_whole_number(wettkampf->min_zuschlag, 0).toDouble() : 0.0;
    // fuer() picks by position and to_html() prints in this order, so women must stay first and
    // men second.
    zuschlag = {Zuschlag(QStringLiteral("w"), minimum), Zuschlag(QStringLiteral("m"), minimum)};
}

const Zuschlag &Zuschlagsberechnung::fuer(const QString &geschlecht) const
{
    // Anything other than "m" gets the entry of the women, also an empty text.
    return geschlecht == QLatin1String("m") ? zuschlag.at(1) : zuschlag.at(0);
}

std::optional<Ergebnisse::Auswahl> Zuschlagsberechnung::liste() const
{
    // Stays null when the race was not found, so the return below also covers that case and the
    // later uses of wettkampf can rely on a record. A value of 99 gives no list, 100 does.
    const QVariant f = wettkampf ? to_whole_number(wettkampf->f_wert) : QVariant();
    if (f.isNull() || f.toLongLong() < 100)
        return std::nullopt;
    // Added times whatever the race's own scoring, ranked per gender.
    Ergebnisse::Auswahl auswahl;
    auswahl.wettkampf_id = wettkampf_id;
    // Takes the list after the race's last run. A missing or zero count of runs becomes 1, and a
    // count above the supported maximum is reduced to it.
    auswahl.lauf = std::clamp(wettkampf->laeufe.toInt(), 1, Kovra::MAX_LAEUFE);
    auswahl.verband_modus = Ergebnisse::ModusVerband::Alle;
    auswahl.ak_modus = Ergebnisse::ModusKlasse::NachGeschlecht;
    auswahl.f_wert = f.toInt();
    return auswahl;
}

bool Zuschlagsberechnung::calculate()
{
    // Without a selection an empty list is passed on; the overload then checks the F-value before
    // the rows and sets the matching status.
    const std::optional<Ergebnisse::Auswahl> auswahl = liste();
    return calculate(auswahl ? Ergebnisse::ergebnisliste(*auswahl) : QList<OrderedRecord>());
}

bool Zuschlagsberechnung::calculate(const QList<OrderedRecord> &rows)
{
    const std::optional<Ergebnisse::Auswahl> auswahl = liste();
    if (!auswahl) {
        for (Zuschlag &z : zuschlag)
            z.status = Zuschlag::Status::FWertFehlt;
        return false;
    }
    // Set before the check for rows, so the F-value is known even when the list is empty. In that
    // case the results of both genders are left as they were.
    f_wert = auswahl->f_wert.toInt();
    if (rows.isEmpty())
        return false;

    // A stored 0 or no value leads to the default of 250, a stored 300 is used as it is. The cap
    // must be known before the rows are converted, as laeufer() works it into each runner.
    const qint64 gespeichert = to_whole_number(wettkampf->max_punkte, 0).toLongLong();
    const double cap = gespeichert > 0 ? double(gespeichert) : double(standard_cap);
    QList<Laeufer> laeufer_liste;
    laeufer_liste.reserve(rows.size());
    for (const OrderedRecord &row : rows)
        laeufer_liste.append(laeufer(row, cap));
    for (Zuschlag &z : zuschlag)
        berechne(z, laeufer_liste);
    return true;
}

// Takes A and C from the same five ranked runners and B from the starters, ranked or not. Each
// early return sets its status first and leaves the sums alone, so the sums mean something only
// when the status is OK.
void Zuschlagsberechnung::berechne(Zuschlag &z, const QList<Laeufer> &alle)
{
    // Sorted by pointer: a runner carries a dozen texts and values.
    QList<const Laeufer *> klassiert;
    // Both lists point into `alle`, which must stay unchanged until kopien() has made values of
    // the chosen runners.
    QList<const Laeufer *> gestartet;
    for (const Laeufer &l : alle) {
        if (l.geschlecht != z.geschlecht)
            continue;
        // The two tests are independent: a runner who started but has no rank counts for B only.
        if (l.rang)
            klassiert.append(&l);
        if (l.gestartet)
            gestartet.append(&l);
    }
    // mid() copes with short lists: asking for ten of seven runners gives the seven.
    const auto kopien = [](const QList<const Laeufer *> &laeufer, qsizetype anzahl) {
        QList<Laeufer> liste;
        for (const Laeufer *l : laeufer.mid(0, anzahl))
            liste.append(*l);
        return liste;
    };
    // Each runner in this list has a rank, so the values can be read without a test. Equal ranks
    // keep the order of the rows, and that order decides who is in when a tie crosses the tenth
    // place.
    std::stable_sort(klassiert.begin(), klassiert.end(),
                     [](const Laeufer *a, const Laeufer *b) { return *a->rang < *b->rang; });
    z.beste_10_klassiert = kopien(klassiert, 10);
    if (z.beste_10_klassiert.size() < 5) {
        z.status = Zuschlag::Status::ZuWenigLaeuferInWertung;
        return;
    }

    QList<Laeufer> mit_punkten;
    QList<Laeufer> ohne_punkte;
    // Both lists inherit the order by rank, which the sorting below builds on.
    for (const Laeufer &l : z.beste_10_klassiert)
        (l.hat_punkte ? mit_punkten : ohne_punkte).append(l);
    // Sorted by the stored points, not the capped ones: with a cap of 250, a runner with 260 comes
    // before one with 300 although both count 250. The choice matters for C, where their race
    // points differ.
    std::stable_sort(mit_punkten.begin(), mit_punkten.end(), [](const Laeufer &a, const Laeufer &b) {
        return a.listenpunkte.toDouble() < b.listenpunkte.toDouble();
    });
    z.niedrigste_5_listenpunkte_klassiert = mit_punkten.mid(0, 5);
    if (z.niedrigste_5_listenpunkte_klassiert.size() < 3) {
        z.status = Zuschlag::Status::ZuWenigLaeuferMitPunkten;
        return;
    }
    // Topped up with the runners without points who have the most race points, the later
    // ranked first among equals; each counts the cap.
    std::reverse(ohne_punkte.begin(), ohne_punkte.end());
    // Example: four runners have points, so one more is wanted, and ranks 4, 7 and 9 without
    // points have 20, 35 and 35 race points. Reversing gives 9, 7, 4, the stable sort keeps 9
    // before 7, and rank 9 is taken. An unstable sort would lose that order.
    std::stable_sort(ohne_punkte.begin(), ohne_punkte.end(), [](const Laeufer &a, const Laeufer &b) {
        return a.rennpunkte.value_or(0.0) > b.rennpunkte.value_or(0.0);
    });
    // Three runners with points are joined by two, five by none. At least five runners were
    // ranked, so the list ends with exactly five.
    z.niedrigste_5_listenpunkte_klassiert += ohne_punkte.mid(0, 5 - z.niedrigste_5_listenpunkte_klassiert.size());

    const auto gezaehlt = [](const Laeufer &l) { return l.listenpunkte_max; };
    z.wert_a = summe(z.niedrigste_5_listenpunkte_klassiert, gezaehlt);
    // Races without race points (four runs) count C = 0.
    z.wert_c =
        summe(z.niedrigste_5_listenpunkte_klassiert, [](const Laeufer &l) { return l.rennpunkte.value_or(0.0); });

    // Here the capped value decides, so starters without points line up with those at or above the
    // cap. Ties affect which names are shown but not B, as equal values are summed either way.
    // With fewer than five starters B sums the ones there are.
    std::stable_sort(gestartet.begin(), gestartet.end(),
                     [](const Laeufer *a, const Laeufer *b) { return a->listenpunkte_max < b->listenpunkte_max; });
    z.niedrigste_5_listenpunkte_gestartet = kopien(gestartet, 5);
    z.wert_b = summe(z.niedrigste_5_listenpunkte_gestartet, gezaehlt);
    z.berechne_zuschlag();
    z.status = Zuschlag::Status::OK;
}

QString Zuschlagsberechnung::to_html() const
{
    QString html;
    for (const Zuschlag &z : zuschlag) {
        html += QStringLiteral("<h3 style=\"margin-bottom: 3px\">%1</h3>\n")
                    .arg(z.geschlecht == QLatin1String("w") ? QStringLiteral("Zuschlagsberechnung Damen")
                                                            : QStringLiteral("Zuschlagsberechnung Herren"));
        QString fehler;
        // The genders are independent: one can end in a message while the other gets its tables.
        // An empty message is what leads to the tables below.
        switch (z.status) {
        case Zuschlag::Status::FWertFehlt:
            fehler = tr("Es wurde kein F-Wert angegeben, Zuschlagsberechnung nicht möglich.");
            break;
        case Zuschlag::Status::ZuWenigLaeuferInWertung:
            fehler = tr("Es waren zu wenig Läufer in der Wertung, Zuschlagsberechnung nicht möglich.");
            break;
        case Zuschlag::Status::ZuWenigLaeuferMitPunkten:
            fehler = tr("Es waren zu wenig Läufer mit Punkten unter den ersten 10, Zuschlagsberechnung nicht möglich.");
            break;
        case Zuschlag::Status::NochNichtBerechnet:
        case Zuschlag::Status::OK:
            break;
        }
        if (!fehler.isEmpty()) {
            html += QStringLiteral("<h4>%1</h4>\n").arg(fehler);
            continue;
        }
        html += QStringLiteral("<div style=\"margin-bottom: 3px\">F-Wert: %1</div>\n").arg(f_wert);
        html += beste_10_html(z) + beste_5_gestartet_html(z) + formel_html(z);
    }
    return html + QStringLiteral("<hr>\n");
}
