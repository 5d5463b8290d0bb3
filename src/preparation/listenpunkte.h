#pragma once
// The list points of a race's starters, taken from the newest stored points list of the race's
// category.

#include "preparation/bestaetigung.h"

#include <QString>
#include <QStringList>

#include <optional>

class Listenpunkte
{
public:
    // The points-list category of a race category ("DSV Aktive", "DSV Schüler", "DSV Kinder",
    // "Pistenbuch"), "" for a category without list.
    static QString listenkategorie(int modus);

    // Gives every starter of the race whose competitor's code is in a list of the race's category
    // the list's points (asking first) and stores the lists' file names in the race. Returns them,
    // or nothing when the user declined. Throws KovraRuntimeException without a race, for a
    // category without list, without a stored list, and when no code matched (`punkteliste` is
    // then cleared).
    static std::optional<QStringList> aktualisieren(int wettkampf_id, const Bestaetigung &bestaetigen);
};
