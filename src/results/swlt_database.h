#pragma once
// The database side of the Startwerk portal: the participant import and the competition's
// stored password. GUI thread, on the application's connection.

#include "results/swlt.h"

#include <QString>

class SwltDatabase
{
public:
    // Inserts the fetched participants into the local event whose competition number equals
    // `bewerb` (as text), in one statement, skipping competitors the event already has (same
    // surname, first name, year and club); `disziplinen_meldesystem` is stored as their
    // registration. Every participant is checked first: the year must be a whole number and the
    // gender "m" or "w" in any case (stored in lower case). Returns the number inserted.
    // Throws KovraRuntimeException, with the database unchanged, when the answer holds nothing
    // to import, no event has the number, or a participant fails the check (naming them), and
    // KovraDatabaseException on a database error.
    static int write_meldungen_to_db(const SwtnStruct &teilnehmer, const QString &bewerb,
                                     const QString &disziplinen_meldesystem);

    // Stores the portal password for the event with that competition number; call it only once
    // the portal accepted the login, so a mistyped password never replaces the stored one.
    // Returns the number of events changed (0 or 1).
    static int store_passwort(const QString &bewerbs_nr, const QString &passwort);
};
