// Start-list operations of the access layer.

#include "database/database.h"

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
