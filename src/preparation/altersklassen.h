#pragma once
// The age groups of a race: copies from a template, activation, the calculated groups and the
// assignment of starters to the active groups.

#include "preparation/altersklassen_vorlagen.h"
#include "preparation/bestaetigung.h"

#include <QList>

class Altersklassen
{
public:
    // Which groups an activation takes.
    enum class Aktivierung {
        marked,       // the groups given
        all,          // every group of the race
        min_3_per_ak, // walking the groups in start order, each group that completes 3 starters
        dh_only,      // only the groups with the short names "D" and "H"
    };

    // Adds one inactive group to the race (see AgeGroupInput::speichern).
    static void altersklasse_hinzufuegen(int wettkampf_id, const AgeGroupInput &eingabe);

    // Replaces the race's groups by the template's (asking first when the race has groups) and
    // recomputes the race; afterwards every group is inactive and no starter has an assigned
    // group. False when the user declined. Throws KovraRuntimeException without template or race.
    static bool vorlage_importieren(int wettkampf_id, int vorlagen_id, const Bestaetigung &bestaetigen);

    // Recomputes the calculated groups of every competitor of the race's event (of
    // `veranstaltungs_id` without race) and reassigns all starters of the race.
    static void neu_berechnen(int wettkampf_id, int veranstaltungs_id = 0);

    // Activates groups of the race and reassigns all its starters; returns the number activated.
    // `min_3_per_ak` and `dh_only` first set every group inactive. Throws KovraRuntimeException
    // for `marked` without ids and for `dh_only` without "D" or "H" groups (the groups stay
    // inactive, the assignments as they were). A failed activation still reassigns, then throws.
    static int aktivieren(int wettkampf_id, Aktivierung modus, const QList<int> &markierte = {});
    // Deactivates the groups and reassigns all starters; returns the number deactivated.
    // Throws KovraRuntimeException without ids.
    static int deaktivieren(int wettkampf_id, const QList<int> &altersklassen_ids);

    // Assigns the race's starters to active groups: its calculated group when active, else the
    // nearest active group of the same sex by relative strength (upwards from below 0,
    // downwards from above 0). `alle` first clears every assignment; without it starters keep
    // their group.
    static void zuordnen(int wettkampf_id, bool alle);

    // For the colouring of the views: the race's active groups and the competitors that start.
    static QList<int> aktive_altersklassen(int wettkampf_id);
    static QList<int> starter_wettkaempfer(int wettkampf_id);
};
