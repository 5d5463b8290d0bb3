/*
 * Draws the run-1 start list of a race: bibs and start positions for all starters but the
 * forerunners. The entry point checks the request, stores the mode and asks before existing bibs
 * are replaced; the draw then reads the starters sorted by group, cuts them into groups, shuffles
 * these as the mode demands and numbers them straight through. One generator is passed along to
 * every shuffle, so the order of groups and starters decides the result as much as its seed does.
 */
#include "preparation/startliste.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/transaction.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Forerunners carry a bib beginning with a letter; the draw leaves them alone.
const QString not_forerunner = QStringLiteral("IFNULL(s.startnummer, '') NOT GLOB '[A-Za-z]*'");

struct Drawn
{
    int starter_id;
    // Starters of a group have to stand next to each other in the list, since the groups are cut
    // where this key changes.
    QString key;   // the group the starter is drawn in
    QVariant punkte;
};

struct DrawGroup
{
    QString key;
    QList<int> starter_ids;
};

// A uniformly random index below n from the generator's raw output (the same on every platform).
quint32 random_below(std::mt19937 &random, quint32 n)
{
    const quint64 range = quint64(std::mt19937::max()) + 1;
    // Values from the limit up are thrown away, as they would favour the small remainders. With n
    // = 10 the range 4294967296 leaves 6, so the limit is 4294967290 and the top 6 values are
    // drawn again. n must not be 0.
    const quint64 limit = range - range % n;
    quint64 value = 0;
    do
        value = random();
    while (value >= limit);
    return quint32(value % n);
}

void shuffle(QList<int> &ids, std::mt19937 &random)
{
    // Fisher-Yates from the end: each place swaps with a random one at or before it. Lists of no
    // or one id take nothing from the generator.
    for (qsizetype i = ids.size() - 1; i > 0; --i)
        std::swap(ids[i], ids[random_below(random, quint32(i + 1))]);
}

// The rows of a mode in the order of their draw groups; `key` names the group.
QList<Drawn> read_starters(int wettkampf_id, int mode)
{
    using M = Kovra::Startreihenfolge;
    QString key;
    QString order;
    // As an inner join this drops starters without an age class, which is why auslosung_starten
    // refuses them beforehand. The association mode does without the join.
    QString join = QStringLiteral("JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id");
    const QString by_sex = QStringLiteral("CASE lower(wak.geschlecht) WHEN 'w' THEN 0 ELSE 1 END");
    switch (M(mode)) {
    case M::ak_aufsteigend:
        key = QStringLiteral("wak.altersklasse_kurz");
        order = QStringLiteral("wak.startreihenfolge_a, wak.id");
        break;
    case M::d_h_alle_gelost:
    case M::d_h_erste_15_gelost:
        key = QStringLiteral("lower(wak.geschlecht)");
        order = by_sex;
        break;
    case M::verband:
        join.clear();
        key = QStringLiteral("lower(IFNULL(w.verband, ''))");
        order = key + QStringLiteral(" COLLATE deutsch");
        break;
    case M::nur_sr_gleiche_zusammen:
        key = QStringLiteral("wak.startreihenfolge_a");
        order = key;
        break;
    default:
        throw KovraLogicException(tr("Unbekannter Modus für die Auslosung: %1").arg(mode));
    }
    // The id as last sort key fixes the order within a group, so that the same generator state
    // gives the same draw.
    const auto rows = KovraDatabase::select(QStringLiteral(R"(
SELECT s.id, %1, s.punkte
FROM starter s
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
%2
WHERE s.wettkampf_id = :wettkampf_id AND %3
ORDER BY %4, s.id
)")
                                                .arg(key, join, not_forerunner, order),
                                            {{QStringLiteral(":wettkampf_id"), wettkampf_id}});
    QList<Drawn> starters;
    for (const QVariant &row : rows.value_or(QVariantList())) {
        const QVariantList values = row.toList();
        starters.append({values.at(0).toInt(), values.at(1).toString(), values.at(2)});
    }
    return starters;
}

// Points below 9999 other than 999 rank a starter; none, 999 or 9999 and more do not.
std::optional<double> ranking_points(const QVariant &punkte)
{
    bool ok = false;
    const double points = punkte.toString().toDouble(&ok);
    if (!ok || points >= 9999 || points == 999)
        return std::nullopt;
    return points;
}

// Mode 4 within one sex: the best 15 by rank (all tied at 15 included) drawn, the other ranked
// starters by rank, then those without points drawn.
QList<DrawGroup> points_blocks(const QString &key, const QList<Drawn> &starters, std::mt19937 &random)
{
    QList<QPair<double, int>> ranked;
    DrawGroup unranked{key + QStringLiteral(" ohne Punkte"), {}};
    for (const Drawn &starter : starters) {
        if (const auto points = ranking_points(starter.punkte))
            ranked.append({*points, starter.starter_id});
        else
            unranked.starter_ids.append(starter.starter_id);
    }
    // Lowest points first; being stable, the sort leaves starters with equal points in the order
    // of their ids.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    DrawGroup best{key + QStringLiteral(" beste 15"), {}};
    DrawGroup rest{key + QStringLiteral(" nach Punkten"), {}};
    int rank = 0;
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        // Tied starters share the rank of the first of them. If places 15 to 17 have equal points,
        // all three get rank 15 and are drawn with the best, which makes 17; the next one has rank
        // 18 and goes to the rest.
        if (i == 0 || ranked.at(i).first != ranked.at(i - 1).first)
            rank = int(i) + 1;
        (rank <= 15 ? best : rest).starter_ids.append(ranked.at(i).second);
    }
    shuffle(best.starter_ids, random);
    shuffle(unranked.starter_ids, random);
    // The order here is the start order of the blocks. Any of them may be empty; auslosung passes
    // over those.
    return {best, rest, unranked};
}

QList<DrawGroup> draw_groups(int wettkampf_id, int mode, std::mt19937 &random)
{
    const QList<Drawn> starters = read_starters(wettkampf_id, mode);
    QList<DrawGroup> groups;
    for (qsizetype first = 0; first < starters.size();) {
        qsizetype end = first;
        while (end < starters.size() && starters.at(end).key == starters.at(first).key)
            ++end;
        // The members run from the first starter with this key up to, but without, the first one
        // with another key.
        const QList<Drawn> members = starters.mid(first, end - first);
        if (mode == int(Kovra::Startreihenfolge::d_h_erste_15_gelost)) {
            groups.append(points_blocks(members.first().key, members, random));
        } else {
            DrawGroup group{members.first().key, {}};
            for (const Drawn &member : members)
                group.starter_ids.append(member.starter_id);
            shuffle(group.starter_ids, random);
            groups.append(group);
        }
        first = end;
    }
    return groups;
}

// Both lists run in parallel and need the same length. Ids 7 and 9 with bibs 4 and 6 from position
// 4 become [[7,4,4],[9,6,5]], which both statements read.
void write_group(const QList<int> &ids, const QList<int> &bibs, int first_position)
{
    QStringList rows;
    rows.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        rows.append(QStringLiteral("[%1,%2,%3]").arg(ids.at(i)).arg(bibs.at(i)).arg(first_position + i));
    const QVariantMap params{{QStringLiteral(":rows"), QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']')}};
    KovraDatabase::exec(QStringLiteral(R"(
UPDATE starter SET startnummer = j.bib
FROM (SELECT json_extract(value, '$[0]') AS id, json_extract(value, '$[1]') AS bib FROM json_each(:rows)) AS j
WHERE starter.id = j.id
)"),
                        params);
    // A position from an earlier draw is replaced, since a starter has one row per run.
    KovraDatabase::exec(QStringLiteral(R"(
INSERT INTO startreihenfolge (starter_id, lauf, startposition)
SELECT json_extract(value, '$[0]'), 1, json_extract(value, '$[2]') FROM json_each(:rows) WHERE true
ON CONFLICT (starter_id, lauf) DO UPDATE SET startposition = excluded.startposition
)"),
                        params);
}

// The condition becomes part of the statement, so it has to be SQL that calls the starter table s.
bool any_starter(int wettkampf_id, const QString &condition)
{
    return KovraDatabase::select_one_field(
               QStringLiteral("SELECT EXISTS (SELECT 1 FROM starter s WHERE s.wettkampf_id = :wettkampf_id AND %1)")
                   .arg(condition),
               {{QStringLiteral(":wettkampf_id"), wettkampf_id}})
        .toBool();
}

} // namespace

std::optional<int> Startliste::auslosung_starten(const Auslosungsauftrag &auftrag, std::mt19937 &random,
                                                 const Bestaetigung &bestaetigen)
{
    if (auftrag.wettkampf_id < 1)
        throw KovraRuntimeException(tr("Bitte zuerst eine Veranstaltung mit Rennen auswählen."));
    if (!any_starter(auftrag.wettkampf_id, QStringLiteral("true")))
        throw KovraRuntimeException(tr("Für das Rennen \"{0}\" wurden noch keine Starter ausgewählt. Bitte zuerst "
                                       "Starter hinzufügen.")
                                        .replace("{0}", auftrag.wettkampf_text));
    if (auftrag.reihenfolge == 0)
        throw KovraRuntimeException(tr("Bitte einen Modus für die Auslosung/Startreihenfolge auswählen."));
    // Stored before the remaining checks and the question, so the chosen mode is kept even if no
    // draw follows.
    modus_speichern(auftrag.wettkampf_id, auftrag.reihenfolge);
    if (auftrag.reihenfolge != int(Startreihenfolge::verband)
        && any_starter(auftrag.wettkampf_id, not_forerunner + QStringLiteral(" AND s.wettkampf_altersklassen_id IS NULL")))
        throw KovraRuntimeException(
            tr("Es gibt Starter ohne zugewiesene Altersklasse! Bitte zuerst Altersklassen zuweisen."));
    // Bibs of forerunners alone don't raise the question. A refusal returns nothing, which sets it
    // apart from a draw's count.
    if (any_starter(auftrag.wettkampf_id, not_forerunner + QStringLiteral(" AND s.startnummer IS NOT NULL"))
        && !bestaetigen(tr("Auslosung erneut durchführen?"),
                        tr("Sollen für das Rennen \"{0}\" erneut Startnummern ausgelost werden?").replace("{0}", auftrag.wettkampf_text)
                            + QLatin1Char('\n') + tr("Bereits vergebene Startnummern werden überschrieben!")))
        return std::nullopt;
    try {
        return auslosung(auftrag.wettkampf_id, auftrag.reihenfolge, auftrag.stnr_auslassen, random);
    } catch (const KovraRuntimeException &error) {
        qCritical().noquote() << QStringLiteral("Auslosung für Wettkampf %1 fehlgeschlagen: %2")
                                     .arg(auftrag.wettkampf_id)
                                     .arg(error.message);
        // Passes on the same exception, so the caller still gets its message after the log entry.
        throw;
    }
}

int Startliste::auslosung(int wettkampf_id, int reihenfolge, const QString &stnr_auslassen, std::mt19937 &random)
{
    if (reihenfolge == int(Startreihenfolge::dsv_schueler_kat3))
        throw KovraRuntimeException(
            tr("Die Startreihenfolge für DSV Schüler Kategorie 3 Rennen ist noch nicht implementiert."));
    const QSet<int> skipped = stnr_auslassen.isEmpty() ? QSet<int>() : parse_ranges(stnr_auslassen);
    // Reading and shuffling are finished before the transaction begins; an unknown mode throws
    // here with no bib written.
    const QList<DrawGroup> groups = draw_groups(wettkampf_id, reihenfolge, random);

    KovraTransaction transaction;
    // Both counters run on across the groups, so a group starts where the one before it ended.
    int bib = 0;
    int position = 0;
    for (const DrawGroup &group : groups) {
        if (group.starter_ids.isEmpty())
            continue;
        qInfo().noquote() << QStringLiteral("Auslosung Wettkampf %1, Gruppe %2").arg(wettkampf_id).arg(group.key);
        QList<int> bibs;
        bibs.reserve(group.starter_ids.size());
        const int first_position = position + 1;
        for (qsizetype i = 0; i < group.starter_ids.size(); ++i) {
            ++bib;
            ++position;
            // Skipped numbers use up a bib but no position, and the loop passes several in a row.
            // With 2 and 3 left out, three starters get bibs 1, 4 and 5 at positions 1, 2 and 3.
            while (skipped.contains(bib))
                ++bib;
            bibs.append(bib);
        }
        write_group(group.starter_ids, bibs, first_position);
    }
    transaction.commit();
    // The last position equals the number of starters drawn; the last bib may be higher.
    return position;
}

void Startliste::modus_speichern(int wettkampf_id, int reihenfolge)
{
    // Without a race or a mode nothing is stored, and no exception is thrown.
    if (wettkampf_id < 1 || reihenfolge == 0)
        return;
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfe SET modus_auslosung = :modus WHERE id = :id"),
                        {{QStringLiteral(":modus"), reihenfolge}, {QStringLiteral(":id"), wettkampf_id}});
}
