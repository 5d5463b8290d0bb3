#pragma once
// Age-group templates: named sets of group definitions that races copy.

#include "preparation/bestaetigung.h"

#include <QString>

// The values of the add-group dialog.
struct AgeGroupInput
{
    QString name;
    QString short_name;
    QString geschlecht; // "w" or "m"
    int alter_von = 0;
    int alter_bis = 0;
    int startreihenfolge = 0;
    int relative_staerke = 0;

    // Stores the group in `table` (the templates' or the races' groups) for the owner
    // (`owner_column` = `owner_id`), without order B. Throws KovraRuntimeException with
    // "Speichern der Altersklasse fehlgeschlagen:" and the database's text.
    void speichern(const QString &table, const QString &owner_column, int owner_id) const;
};

class AltersklassenVorlagen
{
public:
    // Creates an empty template and returns its id. Throws KovraRuntimeException when the name
    // exists already (letter case ignored), KovraDatabaseException on a database error.
    static int anlegen(const QString &name);
    // Creates a template of that name with copies of every group of `vorlagen_id`; returns the new
    // id. A failed copy of the groups leaves the new template (possibly empty) and throws.
    static int kopieren(int vorlagen_id, const QString &name);
    // Throws KovraDuplicateKeyException when another template has that name.
    static void umbenennen(int vorlagen_id, const QString &name);
    // Deletes the template with its groups once the user confirmed; false when not asked (no
    // template) or declined.
    static bool loeschen(int vorlagen_id, const QString &name, const Bestaetigung &bestaetigen);
    // Adds one group to the template (see AgeGroupInput::speichern).
    static void altersklasse_hinzufuegen(int vorlagen_id, const AgeGroupInput &eingabe);
};
