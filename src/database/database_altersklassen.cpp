// Age-group operations of the access layer.

#include "database/database.h"

#include "database/transaction.h"

// An unknown `vorlagen_id` raises nothing: the SELECT gives no rows, and the race is committed
// with no groups at all.
void KovraDatabase::altersklassen_aus_vorlage_zuweisen(int wettkampf_id, int vorlagen_id)
{
    const QVariantMap params{{QStringLiteral(":wettkampf_id"), wettkampf_id},
                             {QStringLiteral(":vorlagen_id"), vorlagen_id}};
    // A failed copy must not leave the race without any group.
    KovraTransaction transaction;
    // The delete must run first: the copies carry the same `wettkampf_id` and would be removed
    // with the old groups.
    exec(QStringLiteral("DELETE FROM wettkampf_altersklassen WHERE wettkampf_id = :wettkampf_id"),
         {{QStringLiteral(":wettkampf_id"), wettkampf_id}});
    // The target list omits `id`, so the copies get ids of their own, assigned in the template's
    // order.
    exec(QStringLiteral(R"(
INSERT INTO wettkampf_altersklassen (wettkampf_id, altersklasse, altersklasse_kurz, geschlecht, alter_von, alter_bis,
    startreihenfolge_a, startreihenfolge_b, relative_staerke, active)
SELECT :wettkampf_id, altersklasse, altersklasse_kurz, geschlecht, alter_von, alter_bis,
    startreihenfolge_a, startreihenfolge_b, relative_staerke, 0
FROM altersklassen_vorlagen_altersklassen
WHERE vorlagen_id = :vorlagen_id
ORDER BY id
)"),
         params);
    transaction.commit();
}
