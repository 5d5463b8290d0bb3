/*
 * Builds the start order of run 2 from the stored run-1 results and saves it as the race's
 * positions. Control runs from startliste_lauf_2_erstellen, which writes the chosen settings to
 * the race, to startliste_lauf_2, which checks the race, reads the entitled runners through the
 * run-1 query, splits them by age group or sex and lets ordered_group arrange each group.
 * starter_ids then flattens the groups for saving. The steps lean on the query's sorting:
 * reversal_block gives a right result only for runners already sorted by time.
 */
#include "preparation/startliste_lauf_2.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "preparation/lauf_1_ergebnisse.h"

#include <QHash>

#include <algorithm>
#include <deque>

namespace {

using Reihenfolge = ResultModes::Reihenfolge;

// Steers two things that must agree, the sorting in entitled_runners and the group key in
// startliste_lauf_2. A further order that uses reversal_block has to be added here, or that
// function would receive runners sorted by bib.
bool by_sex(Reihenfolge order)
{
    return order == Reihenfolge::Fis30 || order == Reihenfolge::Fis15 || order == Reihenfolge::Nur30
        || order == Reihenfolge::Nur15;
}

// The entitled runners in the order the groups are built from.
QList<Run2Runner> entitled_runners(int wettkampf_id, bool alle, Reihenfolge order)
{
    // The states go into the SQL text because an IN list of varying length does not fit one bound
    // value; both variants are fixed literals.
    const QString states = alle ? QStringLiteral("'OK', 'DQ', 'NiZ'") : QStringLiteral("'OK'");
    const QString sorting = by_sex(order)
        ? QStringLiteral("CASE lower(geschlecht) WHEN 'w' THEN 0 ELSE 1 END, sortierwert, startnummer")
        : QStringLiteral("startnummer");
    // The three-argument arg fills all places in a single pass, so a percent sign inside the
    // inserted query is not taken for a place.
    const auto rows = KovraDatabase::select_table(
        QStringLiteral("SELECT starter_id, startnummer, name, altersklasse, lower(geschlecht) AS geschlecht,"
                       " zeit_1_gueltig, sortierwert"
                       " FROM (%1) WHERE IFNULL(startnummer, '') != '' AND startnummer NOT GLOB '[A-Za-z]*'"
                       " AND zeit_1_gueltig IN (%2) ORDER BY %3")
            .arg(lauf_1_ergebnisse_sql(), states, sorting),
        {{QStringLiteral(":wettkampf_id"), wettkampf_id}});
    QList<Run2Runner> runners;
    if (!rows)
        return runners;
    const auto column = [&rows](const char *name) { return rows->column(QString::fromLatin1(name)); };
    const int starter_id = column("starter_id"), startnummer = column("startnummer"), name = column("name"),
              altersklasse = column("altersklasse"), geschlecht = column("geschlecht"),
              zeit_1_gueltig = column("zeit_1_gueltig"), sortierwert = column("sortierwert");
    // The braces fill Run2Runner by position, so the values must follow the member order of the
    // struct.
    for (const QVariantList &v : rows->rows)
        runners.append({v.value(starter_id).toInt(), v.value(startnummer).toInt(), v.value(name).toString(),
                        v.value(altersklasse).toString(), v.value(geschlecht).toString(),
                        v.value(zeit_1_gueltig).toString(), v.value(sortierwert).toLongLong()});
    return runners;
}

// The best n of a sex reversed (all tied with the n-th among them), then the slower runners in
// order, or without them.
QList<Run2Runner> reversal_block(const QList<Run2Runner> &runners, int n, bool keep_slower)
{
    std::deque<Run2Runner> group;
    int taken = 0;
    for (const Run2Runner &runner : runners) {
        if (taken < n) {
            group.push_front(runner);
            ++taken;
        } else if (runner.zeit_1_gueltig == Kovra::RunnerState::OK && runner.sortierwert == group.front().sortierwert) {
            // The front is the slowest of the block, so the comparison also catches a longer row
            // of ties: with n = 15 and equal times on ranks 15, 16 and 17 the block grows to 17
            // and rank 17 starts first. The state check keeps disqualified runners, who share the
            // value 86400000, from joining as ties.
            group.push_front(runner);
        } else if (keep_slower) {
            group.push_back(runner);
        }
    }
    return QList<Run2Runner>(group.begin(), group.end());
}

QList<Run2Runner> ordered_group(QList<Run2Runner> runners, Reihenfolge order)
{
    switch (order) {
    case Reihenfolge::Startnummern:
        return runners;
    case Reihenfolge::StartnummernProKlasse:
        // The group arrives in bib order, so bibs 4, 7 and 9 start as 9, 7, 4.
        std::reverse(runners.begin(), runners.end());
        return runners;
    case Reihenfolge::ZeitenProKlasse:
        // Slowest first: runners without a valid time carry 86400000 and so lead the group, and
        // the stable sort leaves equal values in bib order.
        std::stable_sort(runners.begin(), runners.end(),
                         [](const Run2Runner &a, const Run2Runner &b) { return a.sortierwert > b.sortierwert; });
        return runners;
    case Reihenfolge::Fis30:
        return reversal_block(runners, 30, true);
    case Reihenfolge::Fis15:
        return reversal_block(runners, 15, true);
    case Reihenfolge::Nur30:
        return reversal_block(runners, 30, false);
    case Reihenfolge::Nur15:
        return reversal_block(runners, 15, false);
    }
    // Reached when an integer cast to the enum matches none of the orders above.
    throw KovraLogicException(tr("Unbekannte Reihenfolge für den 2. Lauf: %1").arg(int(order)));
}

} // namespace

// Yields one row per starter: row_number ranks a starter's rows by the sort_order of their state,
// then by time, and only number 1 is kept. The LEFT JOIN keeps results whose state has no entry in
// zeiten_gueltigkeit. A time of 0 or NULL counts as no valid time even when the state is OK.
// Whoever runs the query must bind :wettkampf_id.
QString lauf_1_ergebnisse_sql()
{
    return QStringLiteral(R"(
SELECT starter_id, startnummer, name, jahrgang, verein, verband, altersklasse, geschlecht, zeit_1, zeit_1_gueltig,
    sortierwert
FROM (
    SELECT e.starter_id, e.startnummer, e.name, e.jahrgang, e.verein, e.verband,
        IFNULL(e.wettkampf_altersklasse, '') AS altersklasse, e.geschlecht, e.zeit_1, e.zeit_1_gueltig,
        CASE WHEN e.zeit_1_gueltig = 'OK' AND e.zeit_1 > 0 THEN e.zeit_1 ELSE %1 END AS sortierwert,
        row_number() OVER (PARTITION BY e.starter_id
            ORDER BY zg.sort_order, CASE WHEN e.zeit_1 > 0 THEN e.zeit_1 ELSE %1 END) AS nr
    FROM v_ergebnisliste e
    LEFT JOIN zeiten_gueltigkeit zg ON zg.gueltig = e.zeit_1_gueltig
    WHERE e.wettkampf_id = :wettkampf_id
)
WHERE nr = 1
)")
        .arg(ohne_gueltige_zeit);
}

Run2StartList startliste_lauf_2(int wettkampf_id, bool alle_startberechtigt, Reihenfolge order)
{
    const QVariantMap race{{QStringLiteral(":wettkampf_id"), wettkampf_id}};
    if (!KovraDatabase::select_one_field(
             QStringLiteral("SELECT EXISTS (SELECT 1 FROM v_startliste WHERE wettkampf_id = :wettkampf_id)"), race)
             .toBool())
        throw KovraLogicException(tr("Dieser Wettkampf hat keine Starter"));
    // A race without a stored number of runs reads as 0 and is refused too.
    if (KovraDatabase::select_one_field(QStringLiteral("SELECT laeufe FROM wettkaempfe WHERE id = :wettkampf_id"), race)
            .toInt()
        < 2)
        throw KovraLogicException(tr("Für diesen Wettkampf ist nur ein Lauf eingestellt"));
    const QList<Run2Runner> runners = entitled_runners(wettkampf_id, alle_startberechtigt, order);
    if (runners.isEmpty())
        throw KovraLogicException(tr("Dieser Wettkampf hat keine gültigen Zeiten aus dem 1. Lauf"));

    // Groups in the order in which their first runner is met.
    Run2StartList groups;
    QHash<QString, qsizetype> index;
    for (const Run2Runner &runner : runners) {
        const QString key = by_sex(order) ? runner.geschlecht : runner.altersklasse;
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            // The size is the place the new group gets from the append below, so the insert comes
            // first. Positions are kept rather than pointers, since appending may move the groups
            // in memory.
            index.insert(key, groups.size());
            groups.append({key, {runner}});
        } else {
            groups[*found].starter.append(runner);
        }
    }
    for (Run2Group &group : groups)
        group.starter = ordered_group(group.starter, order);
    return groups;
}

QList<int> starter_ids(const Run2StartList &startliste)
{
    QList<int> ids;
    for (const Run2Group &group : startliste)
        for (const Run2Runner &runner : group.starter)
            ids.append(runner.starter_id);
    return ids;
}

void startliste_lauf_2_erstellen(int wettkampf_id, bool alle_startberechtigt, Reihenfolge order)
{
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfe SET modus_auslosung_2 = :order,"
                                       " alle_startberechtigt_2 = :alle WHERE id = :wettkampf_id"),
                        {{QStringLiteral(":order"), int(order)},
                         {QStringLiteral(":alle"), alle_startberechtigt ? 1 : 0},
                         {QStringLiteral(":wettkampf_id"), wettkampf_id}});
    // The order is complete before save_starting_order is called, so an exception from
    // startliste_lauf_2 means no positions are written.
    KovraDatabase::save_starting_order(starter_ids(startliste_lauf_2(wettkampf_id, alle_startberechtigt, order)),
                                       wettkampf_id, 2);
}
