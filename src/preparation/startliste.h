#pragma once
// The run-1 draw: bibs and run-1 start positions of a race's starters, drawn in groups by the
// race's start-order mode.

#include "core/constants.h"
#include "preparation/bestaetigung.h"

#include <QString>

#include <optional>
#include <random>

class Startliste
{
public:
    using Startreihenfolge = Kovra::Startreihenfolge;

    // What the draw button delivers.
    struct Auslosungsauftrag
    {
        int wettkampf_id = 0;
        QString wettkampf_text; // the race box's text, for the messages
        int reihenfolge = 0;    // the order box's mode, 0 for none
        QString stnr_auslassen; // bibs not to give out, as "3,10-20,25"
    };

    // The draw with its checks: stores the mode (it stays stored whatever follows), refuses
    // starters without assigned group (except in mode 6), asks before drawing again and draws.
    // The number of bibs drawn; nothing when the user declined. Throws KovraRuntimeException
    // with the German reason; no bib changes then.
    static std::optional<int> auslosung_starten(const Auslosungsauftrag &auftrag, std::mt19937 &random,
                                                const Bestaetigung &bestaetigen);

    // Draws bibs and run-1 positions group by group, bibs skipping `stnr_auslassen`, both
    // numbered on across the groups; forerunners (a bib beginning with a letter) keep theirs.
    // All or nothing. Throws KovraRuntimeException for mode 5 and for an invalid skip text,
    // KovraLogicException for a mode the draw does not know, before anything is written.
    // Returns the number of bibs drawn.
    static int auslosung(int wettkampf_id, int reihenfolge, const QString &stnr_auslassen, std::mt19937 &random);

    // Stores the race's run-1 mode (0 stores nothing).
    static void modus_speichern(int wettkampf_id, int reihenfolge);
};
