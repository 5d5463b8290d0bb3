/*
 * Enters an event's competitors into a race as starters and removes them again. Both ways of
 * adding end in the same insert, which takes the ids as one JSON list; one gets the ids from the
 * caller, the other picks them by matching each competitor's registrations against the race. List
 * points are copied in a second statement, which needs the starter rows to exist first.
 */
#include "preparation/starter.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"

#include <QVariantMap>

namespace {

QVariantMap race_and_ids(int wettkampf_id, const QList<int> &ids)
{
    return {{QStringLiteral(":wettkampf_id"), wettkampf_id}, {QStringLiteral(":ids"), KovraDatabase::json_list(ids)}};
}

int insert_starters(int wettkampf_id, const QList<int> &ids)
{
    // "WHERE true" is needed by SQLite: without it the parser would take ON CONFLICT for the ON of
    // a join. A pair that exists already is skipped, and so are repeated ids.
    return KovraDatabase::exec(QStringLiteral("INSERT INTO starter (wettkampf_id, wettkaempfer_id)"
                                              " SELECT :wettkampf_id, value FROM json_each(:ids) WHERE true"
                                              " ON CONFLICT (wettkampf_id, wettkaempfer_id) DO NOTHING"),
                               race_and_ids(wettkampf_id, ids));
}

} // namespace

int Starter::hinzufuegen(int wettkampf_id, const QList<int> &wettkaempfer_ids, bool listenpunkte)
{
    if (wettkaempfer_ids.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Hinzufügen markiert"));
    const int added = insert_starters(wettkampf_id, wettkaempfer_ids);
    // Runs over all given ids, so starters who were in the race before get their points
    // overwritten too. Without a match the points stay as they are.
    if (listenpunkte)
        // The federation id compares as a number with the code ("00123" finds 123).
        KovraDatabase::exec(QStringLiteral(R"(
UPDATE starter SET punkte = dp.punkte
FROM wettkaempfer w
JOIN dsv_punkte dp ON dp.dsv_id = w.code
WHERE w.id = starter.wettkaempfer_id
    AND starter.wettkampf_id = :wettkampf_id
    AND starter.wettkaempfer_id IN (SELECT value FROM json_each(:ids))
)"),
                            race_and_ids(wettkampf_id, wettkaempfer_ids));
    return added;
}

int Starter::gemeldete_hinzufuegen(int wettkampf_id)
{
    if (wettkampf_id < 1)
        throw KovraRuntimeException(tr("Bitte zuerst eine Veranstaltung mit Rennen auswählen."));
    const auto rows = KovraDatabase::select(QStringLiteral(R"(
SELECT w.id, w.disziplinen_meldesystem, wk.name, wk.disziplin
FROM wettkaempfe wk
JOIN wettkaempfer w ON w.veranstaltungs_id = wk.veranstaltungs_id
WHERE wk.id = :wettkampf_id
ORDER BY w.id
)"),
                                            {{QStringLiteral(":wettkampf_id"), wettkampf_id}});
    QList<int> ids;
    // An unknown race id gives no rows and so ends in the same exception as a race nobody is
    // registered for.
    for (const QVariant &row : rows.value_or(QVariantList())) {
        const QVariantList values = row.toList();
        if (ist_gemeldet(values.at(1).toString(), values.at(2).toString(), values.at(3).toString()))
            ids.append(values.at(0).toInt());
    }
    if (ids.isEmpty())
        throw KovraRuntimeException(tr("Keine für diese Disziplin gemeldeten Wettkämpfer gefunden"));
    // Can be 0 without an exception, when everyone registered is a starter already.
    return insert_starters(wettkampf_id, ids);
}

bool Starter::ist_gemeldet(const QString &disziplinen_meldesystem, const QString &name, const QString &disziplin)
{
    for (const QString &entry : disziplinen_meldesystem.split(QLatin1Char(','))) {
        // Empty entries, as in "A,,B", are passed over so that they can't match a race with an
        // empty name or discipline.
        if (!entry.isEmpty() && (entry == name || entry == disziplin))
            return true;
    }
    return false;
}

int Starter::entfernen(int wettkampf_id, const QList<int> &wettkaempfer_ids)
{
    if (wettkaempfer_ids.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine Zeilen zum Entfernen markiert"));
    return KovraDatabase::exec(QStringLiteral("DELETE FROM starter WHERE wettkampf_id = :wettkampf_id"
                                              " AND wettkaempfer_id IN (SELECT value FROM json_each(:ids))"),
                               race_and_ids(wettkampf_id, wettkaempfer_ids));
}
