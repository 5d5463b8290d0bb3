// The generated statement of a result list and its team wrapper.

#include "results/ergebnisse.h"

#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"

#include <QStringList>

namespace {

// A whole number as the database or a caller hands it over; nothing for texts, fractions and
// truth values.
std::optional<qint64> ganze_zahl(const QVariant &value)
{
    // The decision goes by the type the variant holds, not by its content, so the text "12" gives
    // nothing although toLongLong() could convert it. An invalid variant falls to the default
    // branch too. Both the race point factor and the penalty percentage pass through here.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

using ModusGesamtzeit = Ergebnisse::ModusGesamtzeit;
using ModusKlasse = Ergebnisse::ModusKlasse;

// Run-dependent pieces of the statement, each for runs 1 to N.
class Laeufe
{
public:
    // The count is not checked here; sql_ergebnisliste rejects values outside 1 to MAX_LAEUFE
    // before it builds a Laeufe.
    explicit Laeufe(int anzahl) : m_anzahl(anzahl) {}

    // `muster` with %1 replaced by each run number, joined by `trenner`.
    QString je_lauf(const QString &muster, const QString &trenner) const
    {
        return Kovra::je_lauf(muster, m_anzahl).join(trenner);
    }

    // For two runs and "z%1.zeit" this yields "(z1.zeit + z2.zeit)". A NULL in one run makes the
    // whole sum NULL, so callers pair it with NULLS LAST or an all-OK test.
    QString summe(const QString &muster) const
    {
        return QLatin1Char('(') + je_lauf(muster, QStringLiteral(" + ")) + QLatin1Char(')');
    }

    // Every run "OK", tested on the joined states so that a run without a row fails.
    QString alle_ok() const
    {
        // Two runs give "(z1.gueltig || z2.gueltig) = 'OKOK'". A "DQ" in the second run compares
        // 'OKDQ' and fails, while a missing row makes the concatenation NULL, which a CASE WHEN
        // treats as not met.
        return QStringLiteral("(%1) = '%2'")
            .arg(je_lauf(QStringLiteral("z%1.gueltig"), QStringLiteral(" || ")),
                 QStringLiteral("OK").repeated(m_anzahl));
    }
    // Tests each run separately, because here a missing row must not spoil the result: NULL OR
    // true is still true in SQL.
    QString eines_ok() const
    {
        return QLatin1Char('(') + je_lauf(QStringLiteral("z%1.gueltig = 'OK'"), QStringLiteral(" OR "))
               + QLatin1Char(')');
    }
    // Run 1 is compared first, then run 2 and so on. A run without a row, or with a state that
    // zeiten_gueltigkeit does not list, has a NULL sort_order and goes behind the others.
    QString sort_orders() const { return je_lauf(QStringLiteral("zg%1.sort_order NULLS LAST"), QStringLiteral(", ")); }

private:
    int m_anzahl;
};

// The run time a penalty list counts: the gender's penalty time for "NiZ" and "DQ", a valid
// time cut to it; nothing for other states or genders. A gender without a valid time in the run
// has no penalty time yet, so its "NiZ" and "DQ" runs keep their state.
QString effektive_zeit(int n, const Ergebnisse::PenaltyZeit &penalty)
{
    // The gender is resolved in SQL, so one statement serves both genders. Any other gender yields
    // NULL, and the two-argument min() in effektive_zeit is NULL as soon as one argument is.
    const auto je_geschlecht = [](const QString &m, const QString &w) {
        return QStringLiteral("(CASE w.geschlecht WHEN 'm' THEN %1 WHEN 'w' THEN %2 END)").arg(m, w);
    };
    // Zero stands for "no penalty time" and must become NULL; as a number it would give an "NiZ"
    // or "DQ" run a time of 0 and put it first.
    const auto strafzeit = [](int p) { return p > 0 ? QString::number(p) : QStringLiteral("NULL"); };
    // With a penalty time of 6500, a valid 6200 stays 6200, a valid 7000 counts as 6500, and "DQ"
    // counts as 6500. A run with no row matches neither branch and stays NULL.
    return QStringLiteral(
               "(CASE WHEN z%1.gueltig IN ('NiZ', 'DQ') THEN %2 WHEN z%1.gueltig = 'OK' THEN min(z%1.zeit, %3) END)")
        .arg(QString::number(n), je_geschlecht(strafzeit(penalty.m), strafzeit(penalty.w)),
             je_geschlecht(QString::number(penalty.m), QString::number(penalty.w)));
}

QString zwischenzeit_spalten(int n)
{
    return QStringLiteral("z%1.zwischenzeit1 AS zeit_%1_zwischenzeit_1, z%1.zwischenzeit2 AS zeit_%1_zwischenzeit_2, "
                          "z%1.zwischenzeit3 AS zeit_%1_zwischenzeit_3")
        .arg(n);
}

} // namespace

// Builds the text only; the caller binds :wettkampf_id, and :verband just when verband_filter is
// set. Passing penalty_zeiten selects the penalty list and overrides wertungsmodus. The filter
// sits in WHERE, which SQL applies before window functions, so ranks and gaps then count within
// that federation.
QString Ergebnisse::sql_ergebnisliste(int lauf, ModusKlasse ak_modus, bool verband_filter, const QVariant &f_wert,
                                      ModusGesamtzeit wertungsmodus, bool zwischenzeiten,
                                      const std::optional<PenaltyZeiten> &penalty_zeiten)
{
    if (lauf < 1 || lauf > Kovra::MAX_LAEUFE)
        throw KovraLogicException(QStringLiteral("Ergebnisliste für %1 Läufe angefordert").arg(lauf));
    const Laeufe laeufe(lauf);
    const bool penalty = penalty_zeiten.has_value();
    // Best mode needs at least two runs: min() with a single argument is an aggregate in SQLite
    // and would collapse the list to one row. A single run is therefore handled by the sum branch,
    // where best time and total are the same.
    const bool best = !penalty && wertungsmodus == ModusGesamtzeit::Best && lauf >= 2;

    // Per-run time as shown in the list, index 0 holding run 1. Without penalties an invalid run
    // shows no time even if its row has one stored.
    QStringList zeit_ausdruecke;
    for (int n = 1; n <= lauf; ++n)
        zeit_ausdruecke.append(penalty ? effektive_zeit(n, penalty_zeiten->value(n))
                                       : QStringLiteral("(CASE WHEN z%1.gueltig = 'OK' THEN z%1.zeit END)").arg(n));
    const QString summe = laeufe.summe(QStringLiteral("z%1.zeit"));

    // The best run, an invalid run counting as the largest time.
    const QString bestzeit = QStringLiteral("min(%1)").arg(laeufe.je_lauf(
        QStringLiteral("CASE WHEN z%1.gueltig = 'OK' THEN z%1.zeit ELSE 2147483647 END"), QStringLiteral(", ")));

    // One ordering shared by all windows, so ranks and gaps agree. Penalty lists go by the sum of
    // the counted times, best lists put runners with at least one valid run first, and sum lists
    // compare the run states before the total, so a fast total cannot make up for a worse state.
    QString fenster_ordnung;
    if (penalty)
        fenster_ordnung =
            QLatin1Char('(') + zeit_ausdruecke.join(QStringLiteral(" + ")) + QStringLiteral(") NULLS LAST");
    else if (best)
        fenster_ordnung = QStringLiteral("CASE WHEN %1 THEN 0 ELSE 1 END, %2 NULLS LAST, %3")
                              .arg(laeufe.eines_ok(), bestzeit, laeufe.sort_orders());
    else
        fenster_ordnung = laeufe.sort_orders() + QStringLiteral(", ") + summe + QStringLiteral(" NULLS LAST");

    const std::optional<qint64> f = ganze_zahl(f_wert);
    // Points are measured against the first row of the gender window, which under a federation
    // filter would be that federation's best and not the race winner; hence no points then.
    // Example with F = 730, winner 10000, runner 10250: (1.025 - 1) * 730 = 18.25, and in whole
    // numbers (250 * 730 * 200 + 10000) / 20000 = 1825 hundredths.
    const bool mit_rennpunkten = !penalty && !best && lauf <= 3 && !verband_filter && f && *f >= 0 && *f <= 9999;

    QStringList spalten{QStringLiteral("s.id AS starter_id"),
                        QStringLiteral("s.wettkampf_id"),
                        QStringLiteral("s.startnummer"),
                        QStringLiteral("s.punkte AS listenpunkte"),
                        QStringLiteral("wak.altersklasse"),
                        QStringLiteral("wak.altersklasse_kurz"),
                        QStringLiteral("wak.id AS altersklassen_id"),
                        QStringLiteral("w.geschlecht"),
                        QStringLiteral("w.complete_name"),
                        QStringLiteral("w.jahrgang"),
                        QStringLiteral("w.verein"),
                        QStringLiteral("NULLIF(w.verband, '') AS verband"),
                        QStringLiteral("w.code")};
    // The penalty list defines no "gesamt" window, so no column may refer to it there. The WINDOW
    // clause below follows the same condition; both have to change together.
    if (!penalty)
        spalten.append(QStringLiteral("rank() OVER gesamt AS rang_gesamt"));
    // A missing first run is reported as "NaS". The flag gestartet looks at run 1 alone, so a
    // runner without a row there counts as not started whatever later runs hold.
    spalten << QStringLiteral("rank() OVER mw AS rang_mw") << QStringLiteral("rank() OVER ak AS rang_ak")
            << QStringLiteral("wak.startreihenfolge_a AS ak_order")
            << QStringLiteral("IFNULL(z1.gueltig, 'NaS') AS zeit_1_gueltig")
            << QStringLiteral("z1.kommentar AS kommentar_1")
            << QStringLiteral("CASE WHEN z1.gueltig IN ('OK', 'DQ', 'NiZ') THEN 1 ELSE 0 END AS gestartet");
    if (zwischenzeiten)
        spalten.append(zwischenzeit_spalten(1));
    spalten.append(zeit_ausdruecke.at(0) + QStringLiteral(" AS zeit_1"));

    if (penalty) {
        const QString alle_ok = laeufe.alle_ok();
        for (const QString &fenster : {QStringLiteral("mw"), QStringLiteral("ak")})
            spalten.append(QStringLiteral("CASE WHEN %1 THEN %2 - first_value(%2) OVER %3 END AS diff_%3")
                               .arg(alle_ok, summe, fenster));
        // The point columns are present in each mode, as NULL where they do not apply, so readers
        // find the same names.
        spalten << QStringLiteral("NULL AS rennpunkte") << QStringLiteral("NULL AS rennpunkte_hundertstel");
    } else if (best) {
        // The test for a valid run is needed because bestzeit yields 2147483647 when no run is
        // valid, and that number must not show up as a time or a gap. Runs of 5000 and 4800 give
        // 4800; a "DQ" and 4800 give 4800 as well.
        const QString beste = QStringLiteral("CASE WHEN %1 THEN %2 END").arg(laeufe.eines_ok(), bestzeit);
        for (const QString &fenster : {QStringLiteral("gesamt"), QStringLiteral("mw"), QStringLiteral("ak")})
            spalten.append(QStringLiteral("%1 - first_value(%2) OVER %3 AS diff_%3").arg(beste, bestzeit, fenster));
        spalten << QStringLiteral("NULL AS rennpunkte") << QStringLiteral("NULL AS rennpunkte_hundertstel")
                << beste + QStringLiteral(" AS zeit_gesamt");
    } else {
        // The same test guards gaps, points and total, so a runner with one invalid run gets NULL
        // in all of them. In the point formula the cast to REAL matters: dividing two integers
        // would cut 10250 / 10000 to 1 and give 0 points.
        const QString alle_ok = laeufe.alle_ok();
        for (const QString &fenster : {QStringLiteral("gesamt"), QStringLiteral("mw"), QStringLiteral("ak")})
            spalten.append(QStringLiteral("CASE WHEN %1 THEN %2 - first_value(%2) OVER %3 END AS diff_%3")
                               .arg(alle_ok, summe, fenster));
        // Shown and printed race points are rounded once, half up, from the exact value
        // (T - T_winner) * F / T_winner, in whole numbers; the three decimals are what is stored
        // and what the federation file carries.
        spalten << (mit_rennpunkten ? QStringLiteral("CASE WHEN %1 THEN ROUND((CAST(%2 AS REAL) / first_value(%2) "
                                                     "OVER mw - 1) * %3, 3) END AS rennpunkte")
                                          .arg(alle_ok, summe)
                                          .arg(*f)
                                    : QStringLiteral("NULL AS rennpunkte"))
                << (mit_rennpunkten ? QStringLiteral("CASE WHEN %1 THEN ((%2 - first_value(%2) OVER mw) * %3 * 200 "
                                                     "+ first_value(%2) OVER mw) / (2 * first_value(%2) OVER mw) "
                                                     "END AS rennpunkte_hundertstel")
                                          .arg(alle_ok, summe)
                                          .arg(*f)
                                    : QStringLiteral("NULL AS rennpunkte_hundertstel"));
        // The team wrapper relies on this name and on NULL for an incomplete result, since it
        // drops those rows before it counts and sums.
        spalten.append(QStringLiteral("CASE WHEN %1 THEN %2 END AS zeit_gesamt").arg(alle_ok, summe));
    }

    // Run 1 was written before the gaps and totals, so the loop starts at 2 and later runs follow
    // them. The times list is zero-based, hence n - 1.
    for (int n = 2; n <= lauf; ++n) {
        if (zwischenzeiten)
            spalten.append(zwischenzeit_spalten(n));
        spalten << zeit_ausdruecke.at(n - 1) + QStringLiteral(" AS zeit_%1").arg(n)
                << QStringLiteral("IFNULL(z%1.gueltig, 'NaS') AS zeit_%1_gueltig").arg(n)
                << QStringLiteral("z%1.kommentar AS kommentar_%1").arg(n);
    }

    // Of several rows of one starter in one run the newest counts, so a list is repeatable.
    const QString joins = laeufe.je_lauf(
        QStringLiteral(
            "LEFT JOIN zeiten z%1 ON z%1.id = (SELECT max(id) FROM zeiten WHERE starter_id = s.id AND lauf_nr = %1)\n"
            "LEFT JOIN zeiten_gueltigkeit zg%1 ON zg%1.gueltig = z%1.gueltig"),
        QStringLiteral("\n"));

    // By start order, classes that share a startreihenfolge_a are ranked as one group; otherwise
    // the short class name separates them. Penalty lists rank by class name in each mode.
    const QString klasse = !penalty && ak_modus == ModusKlasse::NachStartreihenfolge
                               ? QStringLiteral("wak.startreihenfolge_a")
                               : QStringLiteral("wak.altersklasse_kurz");
    QStringList fenster{QStringLiteral("mw AS (PARTITION BY w.geschlecht ORDER BY %1)").arg(fenster_ordnung),
                        QStringLiteral("ak AS (PARTITION BY %1 ORDER BY %2)").arg(klasse, fenster_ordnung)};
    if (!penalty)
        fenster.append(QStringLiteral("gesamt AS (ORDER BY %1)").arg(fenster_ordnung));

    // Each mode has to set a value, because the final ORDER BY puts a comma right after it.
    QString ordnung;
    switch (ak_modus) {
    case ModusKlasse::AlleZusammen:
        // The penalty list has no rang_gesamt column, so it falls back to gender and gender rank.
        // DESC puts "w" before "m".
        ordnung = penalty ? QStringLiteral("w.geschlecht DESC, rang_mw") : QStringLiteral("rang_gesamt");
        break;
    case ModusKlasse::NachStartreihenfolge:
        ordnung = QStringLiteral("ak_order, rang_ak");
        break;
    case ModusKlasse::NachAltersklasse:
        // wak.id keeps classes with the same start order apart, whereas the mode above lets them
        // run together in one ranking.
        ordnung = QStringLiteral("ak_order, wak.id, rang_ak");
        break;
    case ModusKlasse::NachGeschlecht:
        ordnung = QStringLiteral("w.geschlecht DESC, rang_mw");
        break;
    }

    // Runners equal on every key (no time yet, a shared rank) follow in German name order.
    return QStringLiteral("SELECT\n    %1\nFROM starter s\nJOIN wettkaempfer w ON w.id = s.wettkaempfer_id\n"
                          "LEFT JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id\n%2\n"
                          "WHERE s.wettkampf_id = :wettkampf_id%3\nWINDOW %4\n"
                          "ORDER BY %5, w.complete_name COLLATE deutsch")
        .arg(spalten.join(QStringLiteral(",\n    ")), joins,
             verband_filter ? QStringLiteral(" AND w.verband = :verband") : QString(),
             fenster.join(QStringLiteral(",\n    ")), ordnung);
}

// Adds each federation's team time, the sum of its team_size fastest totals, to every row of the
// list. With a size of 3, totals of 100, 110, 120 and 130 give 330, while a federation with two
// totals gets NULL and sorts behind the timed ones. Inner_sql must deliver zeit_gesamt and
// rang_gesamt, which a penalty list does not.
QString Ergebnisse::sql_ergebnisliste_teamwertung(const QString &inner_sql, int team_size)
{
    if (team_size < 1)
        throw KovraLogicException(QStringLiteral("Teamwertung mit Teamgröße %1 angefordert").arg(team_size));
    // ROW_NUMBER gives tied runners different numbers, so no more than team_size times enter a
    // sum; rank() could let extra ones in. Runners without a federation have NULL there, which
    // joins to nothing, and the final ORDER BY puts them last. Inner_sql is inserted first and
    // must hold no % markers, or the second arg() would replace one of those.
    return QStringLiteral(R"(WITH race_results AS (
%1
),
valid_times_count AS (
    SELECT verband, count(*) AS anzahl FROM race_results WHERE zeit_gesamt IS NOT NULL GROUP BY verband
),
top_times_per_verband AS (
    SELECT nummeriert.verband, CASE WHEN anzahl.anzahl >= %2 THEN sum(nummeriert.zeit_gesamt) END AS summe_top_zeiten
    FROM (
        SELECT verband, zeit_gesamt, ROW_NUMBER() OVER (PARTITION BY verband ORDER BY zeit_gesamt) AS verbandsrang
        FROM race_results WHERE zeit_gesamt IS NOT NULL
    ) nummeriert
    JOIN valid_times_count anzahl ON anzahl.verband = nummeriert.verband
    WHERE nummeriert.verbandsrang <= %2
    GROUP BY nummeriert.verband
)
SELECT race_results.*, top_times_per_verband.summe_top_zeiten
FROM race_results
LEFT JOIN top_times_per_verband ON top_times_per_verband.verband = race_results.verband
ORDER BY race_results.verband IS NULL, top_times_per_verband.summe_top_zeiten NULLS LAST, race_results.verband,
    race_results.rang_gesamt, race_results.complete_name COLLATE deutsch)")
        .arg(inner_sql)
        .arg(team_size);
}

// Gives nothing for a gender other than m or w, in either case of letter. A 0 is a different
// answer: the gender is known but has no penalty time.
std::optional<int> Ergebnisse::PenaltyZeit::fuer(const QString &geschlecht) const
{
    if (geschlecht.compare(QLatin1String("m"), Qt::CaseInsensitive) == 0)
        return m;
    if (geschlecht.compare(QLatin1String("w"), Qt::CaseInsensitive) == 0)
        return w;
    return std::nullopt;
}

// Null, empty and "0" all mean "not set" and become 30. Other values pass through unchecked;
// get_penalty_zeiten tests the range.
QVariant Ergebnisse::penalty_prozent(const QVariant &stored)
{
    if (stored.toString().isEmpty() || stored.toString() == QLatin1String("0"))
        return 30;
    return stored;
}

Ergebnisse::PenaltyZeiten Ergebnisse::get_penalty_zeiten(int wettkampf_id, const QVariant &penalty_faktor)
{
    // Checked before the database is asked. Fractions and texts give no whole number and are
    // refused like 0 or 101.
    const std::optional<qint64> prozent = ganze_zahl(penalty_faktor);
    if (!prozent || *prozent < 1 || *prozent > 100)
        throw KovraRuntimeException(
            tr("penalty_faktor ist ein Prozentwert und muss zwischen 1 und 100 liegen (Standard: 30)"));

    // Each run gets an entry up front, so a run without valid times is still found in the map,
    // with default values.
    PenaltyZeiten zeiten;
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf)
        zeiten.insert(lauf, PenaltyZeit{});
    // Fetches the fastest valid time per run and gender. The bound on lauf_nr keeps the loop below
    // from adding runs beyond MAX_LAEUFE to the map.
    const auto rows = KovraDatabase::select(QStringLiteral(R"(
SELECT z.lauf_nr, lower(w.geschlecht), min(z.zeit)
FROM zeiten z
JOIN starter s ON s.id = z.starter_id
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
WHERE z.wettkampf_id = :wettkampf_id AND z.gueltig = 'OK' AND w.geschlecht IN ('m', 'w')
    AND z.lauf_nr BETWEEN 1 AND :max_laeufe
GROUP BY z.lauf_nr, lower(w.geschlecht)
)"),
                                            {{QStringLiteral(":wettkampf_id"), wettkampf_id},
                                             {QStringLiteral(":max_laeufe"), Kovra::MAX_LAEUFE}});
    // Without a result the loop does not run and the default entries are returned.
    for (const QVariant &row : rows.value_or(QVariantList())) {
        const QVariantList values = row.toList();
        PenaltyZeit &lauf = zeiten[values.at(0).toInt()];
        // 64 bits are needed because the product with up to 200 can exceed an int.
        const qint64 best = values.at(2).toLongLong();
        // Whole numbers only: a double product lands a hundredth low for most percentages.
        const qint64 produkt = best * (100 + *prozent);
        // Rounds down: a best time of 5678 at 30 percent gives 738140, so 7381. Integer division
        // cuts toward zero, so a negative product with a remainder needs one less: -150 becomes
        // -2, not -1.
        const int penalty = int(produkt / 100 - (produkt % 100 < 0 ? 1 : 0));
        // The query lets just m and w through, so the else branch is w.
        if (values.at(1).toString() == QLatin1String("m")) {
            lauf.m_best = int(best);
            lauf.m = penalty;
        } else {
            lauf.w_best = int(best);
            lauf.w = penalty;
        }
    }
    return zeiten;
}

std::array<bool, 3> get_used_intermediates(int wettkampf_id, int lauf)
{
    // "IS NOT NULL" gives 1 or 0 per row, so max() is 1 once a single row has that split. With no
    // rows max() is NULL, which IFNULL turns into 0.
    const auto rows =
        KovraDatabase::select(QStringLiteral(R"(
SELECT IFNULL(max(zwischenzeit1 IS NOT NULL), 0), IFNULL(max(zwischenzeit2 IS NOT NULL), 0),
    IFNULL(max(zwischenzeit3 IS NOT NULL), 0)
FROM zeiten WHERE wettkampf_id = :wettkampf_id AND lauf_nr = :lauf
)"),
                              {{QStringLiteral(":wettkampf_id"), wettkampf_id}, {QStringLiteral(":lauf"), lauf}});
    // Stays all false if the query delivers nothing.
    std::array<bool, 3> benutzt{false, false, false};
    if (rows && !rows->isEmpty()) {
        const QVariantList values = rows->first().toList();
        // value(k) returns an invalid variant for a missing column instead of failing, and that
        // reads as unused.
        for (int k = 0; k < 3; ++k)
            benutzt[k] = values.value(k).toInt() == 1;
    }
    return benutzt;
}
