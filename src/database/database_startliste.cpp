// Start-list operations of the access layer.

#include "database/database.h"

#include "database/transaction.h"

QMap<int, QString> KovraDatabase::fetch_altersklassen_gruppen(int wettkampf_id)
{
    const auto rows = select(QStringLiteral(R"(
SELECT startreihenfolge_a, group_concat(altersklasse, ', ')
FROM (
    SELECT DISTINCT wak.startreihenfolge_a, wak.altersklasse
    FROM starter s
    JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id
    WHERE s.wettkampf_id = :wettkampf_id
    ORDER BY wak.startreihenfolge_a, wak.altersklasse
)
GROUP BY startreihenfolge_a
)"),
                             {{QStringLiteral(":wettkampf_id"), wettkampf_id}});
    QMap<int, QString> groups;
    if (rows)
        for (const QVariant &row : *rows) {
            const QVariantList values = row.toList();
            groups.insert(values.at(0).toInt(), values.at(1).toString());
        }
    return groups;
}

void KovraDatabase::save_starting_order(const QList<int> &starter_ids, int wettkampf_id, int lauf)
{
    // Both statements or neither: a failed insert must not leave the race without positions.
    KovraTransaction transaction;
    exec(QStringLiteral("DELETE FROM startreihenfolge WHERE lauf = :lauf"
                        " AND starter_id IN (SELECT id FROM starter WHERE wettkampf_id = :wettkampf_id)"),
         {{QStringLiteral(":lauf"), lauf}, {QStringLiteral(":wettkampf_id"), wettkampf_id}});
    if (!starter_ids.isEmpty())
        // json_each walks the list in order, so a later entry of the same starter wins.
        exec(QStringLiteral("INSERT INTO startreihenfolge (starter_id, lauf, startposition)"
                            " SELECT value, :lauf, key + 1 FROM json_each(:ids) WHERE true"
                            " ON CONFLICT (starter_id, lauf) DO UPDATE SET startposition = excluded.startposition"),
             {{QStringLiteral(":lauf"), lauf}, {QStringLiteral(":ids"), json_list(starter_ids)}});
    transaction.commit();
}
