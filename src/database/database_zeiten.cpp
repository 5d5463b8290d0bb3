/*
 * Reads from `zeiten` which starters have a row marked 'NaS' in one run of one race.
 */
#include "database/database.h"

// The operations of the times store on the table `zeiten`.

QList<int> KovraDatabase::fetch_not_at_start(int wettkampf_id, int lauf_nr)
{
    QList<int> ids;
    if (wettkampf_id == 0 || lauf_nr == 0)
        return ids;
    const auto rows = select(QStringLiteral("SELECT starter_id FROM zeiten WHERE wettkampf_id = :wettkampf_id "
                                            "AND lauf_nr = :lauf_nr AND gueltig = 'NaS' ORDER BY id"),
                             {{QStringLiteral(":wettkampf_id"), wettkampf_id}, {QStringLiteral(":lauf_nr"), lauf_nr}});
    // One selected column makes each row a bare value, so it converts directly; a missing result
    // gives the empty list.
    if (rows)
        for (const QVariant &id : *rows)
            ids.append(id.toInt());
    return ids;
}
