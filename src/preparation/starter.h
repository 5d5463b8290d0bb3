#pragma once
// Starters: the entry of an event's competitors into one of its races.

#include <QList>
#include <QString>

class Starter
{
public:
    // Makes starters of the competitors (ids) in one statement, leaving those that start in the
    // race already as they are; with `listenpunkte` the selected starters whose competitor's code
    // is in a points list get those points. Returns the number of new starters. Throws
    // KovraRuntimeException without ids, KovraDatabaseException on a database error.
    static int hinzufuegen(int wettkampf_id, const QList<int> &wettkaempfer_ids, bool listenpunkte = true);

    // Makes starters of the event's competitors registered for the race (without list points);
    // returns the number of new starters. Throws KovraRuntimeException without a race or when
    // nobody is registered.
    static int gemeldete_hinzufuegen(int wettkampf_id);

    // True when an entry of the comma-separated registrations equals the race's name or
    // discipline exactly (letter case and blanks count).
    static bool ist_gemeldet(const QString &disziplinen_meldesystem, const QString &name, const QString &disziplin);

    // Removes the competitors' starters from the race; their start positions go with them, their
    // times stay without starter. Returns the number removed. Throws KovraRuntimeException
    // without ids.
    static int entfernen(int wettkampf_id, const QList<int> &wettkaempfer_ids);
};
