/*
 * Decides which age groups of a race are active and which of them each starter belongs to. A
 * starter row holds two group ids: the calculated one, which the database derives from the
 * competitor, and the assigned one, which zuordnen derives from the calculated one and the active
 * flags. Activation and deactivation change the flags through set_active, which then reassigns. An
 * import replaces the groups first, then renews the calculated ids and last the assignments, since
 * each step reads what the one before it wrote.
 */
#include "preparation/altersklassen.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions_base.h"

#include <QDebug>

#include <optional>

namespace {

QVariantMap race(int wettkampf_id)
{
    return {{QStringLiteral(":wettkampf_id"), wettkampf_id}};
}

QList<int> ids_of(const QString &sql, const QVariantMap &params)
{
    // A select that yields no value gives an empty list, the same as one without rows.
    QList<int> ids;
    for (const QVariant &id : KovraDatabase::select(sql, params).value_or(QVariantList()))
        ids.append(id.toInt());
    return ids;
}

void deactivate_all(int wettkampf_id)
{
    KovraDatabase::exec(QStringLiteral("UPDATE wettkampf_altersklassen SET active = 0 WHERE wettkampf_id = :wettkampf_id"),
                        race(wettkampf_id));
}

// Walks the groups of one sex and age range in start order, collecting each group with which
// the running count of calculated starters reaches 3, and the last group for a remainder.
QList<int> groups_with_three_starters(int wettkampf_id)
{
    // `starters` counts by the calculated group, not the assigned one, so the result does not
    // depend on which groups are active now.
    struct Group
    {
        int id;
        QString geschlecht;
        int alter_bis;
        int starters;
    };
    QList<Group> groups;
    for (const QVariant &row : KovraDatabase::select(QStringLiteral(R"(
SELECT wak.id, lower(wak.geschlecht), wak.alter_bis,
    (SELECT count(*) FROM starter s WHERE s.wettkampf_id = wak.wettkampf_id AND s.berechnete_altersklassen_id = wak.id)
FROM wettkampf_altersklassen wak
WHERE wak.wettkampf_id = :wettkampf_id
ORDER BY wak.startreihenfolge_a, wak.id
)"),
                                                     race(wettkampf_id))
                                   .value_or(QVariantList())) {
        const QVariantList values = row.toList();
        groups.append({values.at(0).toInt(), values.at(1).toString(), values.at(2).toInt(), values.at(3).toInt()});
    }

    // A group up to exactly 21 years belongs to both sets of its sex.
    QList<int> collected;
    for (const QString &sex : {QStringLiteral("w"), QStringLiteral("m")}) {
        for (const bool young : {true, false}) {
            // Both the count and the last group start afresh for each sex and age range. With 1,
            // 2, 0, 4 and 1 starters in start order, the count reaches 3 at the second group and 4
            // at the fourth, so these two are collected; the 1 left over adds the fifth.
            int count = 0;
            std::optional<int> last;
            for (const Group &group : groups) {
                if (group.geschlecht != sex || (young ? group.alter_bis > 21 : group.alter_bis < 21))
                    continue;
                // Set for groups without starters too: with 2 and 0 starters the remainder of 2
                // collects the second group, the last of the range.
                last = group.id;
                count += group.starters;
                if (count >= 3) {
                    collected.append(group.id);
                    count = 0;
                }
            }
            // A count above 0 means that at least one group was visited, so `last` holds a value
            // here.
            if (count > 0)
                collected.append(*last);
        }
    }
    // A group up to 21 may be listed twice, once from each range; the ids only feed an IN
    // condition, where a duplicate changes nothing.
    return collected;
}

// Sets `active` of the race's listed groups; a refusal is passed on only after the starters
// were reassigned, so the views always show a consistent state.
int set_active(int wettkampf_id, const QList<int> &ids, bool active)
{
    if (active)
        qInfo().noquote() << QStringLiteral("füge Altersklassen für Wettkampf %1 in die Datenbank ein...").arg(wettkampf_id);
    else
        qInfo().noquote() << QStringLiteral("entferne Altersklassen für Wettkampf %1 aus der Datenbank...").arg(wettkampf_id);
    std::optional<KovraDatabaseException> failure;
    int changed = 0;
    try {
        // The ids travel as one JSON list, so a single statement serves a list of any length. The
        // condition on the race keeps an id of another race from being changed.
        changed = KovraDatabase::exec(QStringLiteral("UPDATE wettkampf_altersklassen SET active = :active"
                                                     " WHERE wettkampf_id = :wettkampf_id"
                                                     " AND id IN (SELECT value FROM json_each(:ids))"),
                                      {{QStringLiteral(":active"), active ? 1 : 0},
                                       {QStringLiteral(":wettkampf_id"), wettkampf_id},
                                       {QStringLiteral(":ids"), KovraDatabase::json_list(ids)}});
        qInfo().noquote() << (active ? QStringLiteral("%1 Altersklassen hinzugefügt")
                                     : QStringLiteral("%1 Altersklassen entfernt"))
                                 .arg(changed);
    } catch (const KovraDatabaseException &error) {
        failure = error;
    }
    // Everything is cleared first, because a changed flag can also matter to starters who already
    // have a group: once their own calculated group becomes active, they must leave the neighbour
    // they were merged into.
    Altersklassen::zuordnen(wettkampf_id, true);
    if (failure)
        throw *failure;
    return changed;
}

// The merge into a neighbouring active group of the same sex: from below the general class
// upwards to the weakest group at least as strong, from above it downwards.
QString merge_statement(bool upwards)
{
    // Upwards, a calculated strength of -3 with active groups at -5, -1 and 2 gives -1: `>=` drops
    // -5 and ASC puts the nearest first. Downwards, 4 with active groups at 1, 3 and 6 gives 3.
    // The search does not stop at 0, so -3 with only 2 active gives 2. Equal strengths go to the
    // lower id. Without a match the subquery is null and the starter stays unassigned. A
    // calculated strength of exactly 0 is handled by neither direction.
    return QStringLiteral(R"(
UPDATE starter SET wettkampf_altersklassen_id = (
    SELECT a.id
    FROM wettkampf_altersklassen a
    JOIN wettkampf_altersklassen b ON b.id = starter.berechnete_altersklassen_id
    JOIN wettkaempfer w ON w.id = starter.wettkaempfer_id
    WHERE a.wettkampf_id = starter.wettkampf_id AND a.active = 1 AND a.geschlecht = w.geschlecht COLLATE NOCASE
        AND a.relative_staerke %1 b.relative_staerke
    ORDER BY a.relative_staerke %2, a.id
    LIMIT 1)
WHERE wettkampf_id = :wettkampf_id AND wettkampf_altersklassen_id IS NULL
    AND berechnete_altersklassen_id IN (
        SELECT id FROM wettkampf_altersklassen WHERE wettkampf_id = :wettkampf_id AND relative_staerke %3 0)
)")
        .arg(upwards ? QStringLiteral(">=") : QStringLiteral("<="), upwards ? QStringLiteral("ASC") : QStringLiteral("DESC"),
             upwards ? QStringLiteral("<") : QStringLiteral(">"));
}

} // namespace

void Altersklassen::altersklasse_hinzufuegen(int wettkampf_id, const AgeGroupInput &eingabe)
{
    eingabe.speichern(TableWettkampfAltersklassen::table_name, QStringLiteral("wettkampf_id"), wettkampf_id);
}

bool Altersklassen::vorlage_importieren(int wettkampf_id, int vorlagen_id, const Bestaetigung &bestaetigen)
{
    if (vorlagen_id < 1)
        throw KovraRuntimeException(tr("Bitte zuerst auf der linken Seite eine Vorlage aus der Dropdown-Liste auswählen."));
    if (wettkampf_id < 1)
        throw KovraRuntimeException(
            tr("Bitte zuerst oben eine Veranstaltung und ein Rennen aus den Dropdown-Listen auswählen."));
    // EXISTS yields 0 or 1 even for a race without groups, so there is a value to read in both
    // cases.
    const bool has_groups = KovraDatabase::select_one_field(
                                QStringLiteral("SELECT EXISTS (SELECT 1 FROM wettkampf_altersklassen"
                                               " WHERE wettkampf_id = :wettkampf_id)"),
                                race(wettkampf_id))
                                .toBool();
    // The question is asked only when there is something to lose, and before the first write, so
    // declining leaves the race as it was.
    if (has_groups
        && !bestaetigen(tr("Wettkampf-Altersklassen überschreiben?"),
                        QStringList{tr("Der Import von Altersklassen aus einer Vorlage"),
                                    tr("ersetzt alle vorhandenen Altersklassen dieses Wettkampfes!"),
                                    tr("Evtl. bestehende Zuordnungen von Wettkämpfern zu Altersklassen werden gelöscht."),
                                    QString(),
                                    tr("Sollen die Altersklassen mit denen aus der Vorlage überschrieben werden?")}
                            .join(QLatin1Char('\n'))))
        return false;
    // The groups must be replaced before the recalculation, which would otherwise pick from the
    // old ones.
    KovraDatabase::altersklassen_aus_vorlage_zuweisen(wettkampf_id, vorlagen_id);
    neu_berechnen(wettkampf_id);
    return true;
}

// The race's own event comes first: for a race of event 2, a `veranstaltungs_id` of 5 is ignored.
// It counts only when no race has the given id, as with 0; the reassignment then finds no starters
// of such a race.
void Altersklassen::neu_berechnen(int wettkampf_id, int veranstaltungs_id)
{
    // Rewriting the birth year with its own value fires the trigger that computes the groups.
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfer SET jahrgang = jahrgang WHERE veranstaltungs_id ="
                                       " COALESCE((SELECT veranstaltungs_id FROM wettkaempfe WHERE id = :wettkampf_id),"
                                       " :veranstaltungs_id)"),
                        {{QStringLiteral(":wettkampf_id"), wettkampf_id},
                         {QStringLiteral(":veranstaltungs_id"), veranstaltungs_id}});
    zuordnen(wettkampf_id, true);
}

int Altersklassen::aktivieren(int wettkampf_id, Aktivierung modus, const QList<int> &markierte)
{
    if (wettkampf_id < 1)
        return 0;
    QList<int> ids;
    switch (modus) {
    case Aktivierung::marked:
        if (markierte.isEmpty())
            throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Hinzufügen markiert"));
        // Like `all`, this adds to the groups already active; the two modes below clear the flags
        // first, so that only their own choice remains.
        ids = markierte;
        break;
    case Aktivierung::all:
        ids = ids_of(QStringLiteral("SELECT id FROM wettkampf_altersklassen WHERE wettkampf_id = :wettkampf_id"),
                     race(wettkampf_id));
        break;
    case Aktivierung::min_3_per_ak:
        deactivate_all(wettkampf_id);
        ids = groups_with_three_starters(wettkampf_id);
        break;
    case Aktivierung::dh_only:
        deactivate_all(wettkampf_id);
        // One of the two short names is enough; the error below is for a race that has neither.
        ids = ids_of(QStringLiteral("SELECT id FROM wettkampf_altersklassen WHERE wettkampf_id = :wettkampf_id"
                                    " AND altersklasse_kurz IN ('D', 'H')"),
                     race(wettkampf_id));
        if (ids.isEmpty())
            throw KovraRuntimeException(
                tr("Diesem Wettkampf sind keine Altersklassen mit den Kurznamen \"D\" und \"H\" zugeordnet"));
        break;
    }
    if (ids.isEmpty())
        return 0;
    return set_active(wettkampf_id, ids, true);
}

int Altersklassen::deaktivieren(int wettkampf_id, const QList<int> &altersklassen_ids)
{
    if (altersklassen_ids.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Entfernen markiert"));
    // Starters of a deactivated group are not simply left without one: the reassignment looks for
    // the nearest active neighbour.
    return set_active(wettkampf_id, altersklassen_ids, false);
}

// Each step fills only assignments that are still null, so an earlier step takes precedence: the
// starter's own group if active, then a neighbour. With `alle` false, starters who have a group
// are therefore passed over, even if that group is no longer active.
void Altersklassen::zuordnen(int wettkampf_id, bool alle)
{
    if (alle)
        KovraDatabase::exec(
            QStringLiteral("UPDATE v_starter SET wettkampf_altersklassen_id = NULL WHERE wettkampf_id = :wettkampf_id"),
            race(wettkampf_id));
    // A starter without a calculated group matches neither this statement nor the merges and stays
    // unassigned.
    KovraDatabase::exec(QStringLiteral(R"(
UPDATE starter SET wettkampf_altersklassen_id = berechnete_altersklassen_id
WHERE wettkampf_id = :wettkampf_id AND wettkampf_altersklassen_id IS NULL
    AND berechnete_altersklassen_id IN (
        SELECT id FROM wettkampf_altersklassen WHERE wettkampf_id = :wettkampf_id AND active = 1)
)"),
                        race(wettkampf_id));
    // The order of the two merges does not matter: one takes calculated strengths below 0, the
    // other those above, so no starter fits both.
    KovraDatabase::exec(merge_statement(true), race(wettkampf_id));
    KovraDatabase::exec(merge_statement(false), race(wettkampf_id));
}

QList<int> Altersklassen::aktive_altersklassen(int wettkampf_id)
{
    return ids_of(QStringLiteral("SELECT id FROM wettkampf_altersklassen WHERE wettkampf_id = :wettkampf_id"
                                 " AND active = 1 ORDER BY id"),
                  race(wettkampf_id));
}

QList<int> Altersklassen::starter_wettkaempfer(int wettkampf_id)
{
    // The list holds competitor ids but follows the order of the starter rows.
    return ids_of(QStringLiteral("SELECT wettkaempfer_id FROM starter WHERE wettkampf_id = :wettkampf_id ORDER BY id"),
                  race(wettkampf_id));
}
