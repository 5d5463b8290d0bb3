/*
 * Creates, copies, renames and deletes templates of age groups, and stores single groups for
 * templates and races alike. New templates, empty or copied, go through insert_template, so both
 * meet the same check for a unique name. AgeGroupInput::speichern is the shared insert: the caller
 * names the table and the column of the owner, which is how a race uses it too.
 */
#include "preparation/altersklassen_vorlagen.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions_base.h"

namespace {

// Inserts the template unless its name exists (letter case ignored); the new id, or 0.
int insert_template(const QString &name)
{
    // Check and insert are one statement, so no other writer can take the name in between. When
    // the name exists, RETURNING gives no row and the empty value converts to 0, which the callers
    // read as a refusal.
    return KovraDatabase::select_one_field(
               QStringLiteral("INSERT INTO altersklassen_vorlagen (name) SELECT :name"
                              " WHERE NOT EXISTS (SELECT 1 FROM altersklassen_vorlagen WHERE name = :name)"
                              " RETURNING id"),
               {{QStringLiteral(":name"), name}})
        .toInt();
}

} // namespace

int AltersklassenVorlagen::anlegen(const QString &name)
{
    const int id = insert_template(name);
    if (id == 0)
        throw KovraRuntimeException(tr("Anlegen fehlgeschlagen. Hinweis: der Name muss eindeutig sein."));
    return id;
}

int AltersklassenVorlagen::kopieren(int vorlagen_id, const QString &name)
{
    const int id = insert_template(name);
    if (id == 0)
        throw KovraRuntimeException(tr("Kopieren fehlgeschlagen. Hinweis: der Name muss eindeutig sein."));
    // The new template must exist first, as its id goes into each copied row. Reading in id order
    // lets the copies keep the sequence of the originals; a source without groups leaves the copy
    // empty.
    KovraDatabase::exec(QStringLiteral(R"(
INSERT INTO altersklassen_vorlagen_altersklassen (vorlagen_id, altersklasse, altersklasse_kurz, geschlecht,
    alter_von, alter_bis, startreihenfolge_a, startreihenfolge_b, relative_staerke)
SELECT :neu, altersklasse, altersklasse_kurz, geschlecht, alter_von, alter_bis,
    startreihenfolge_a, startreihenfolge_b, relative_staerke
FROM altersklassen_vorlagen_altersklassen
WHERE vorlagen_id = :alt
ORDER BY id
)"),
                        {{QStringLiteral(":neu"), id}, {QStringLiteral(":alt"), vorlagen_id}});
    return id;
}

void AltersklassenVorlagen::umbenennen(int vorlagen_id, const QString &name)
{
    KovraDatabase::exec(QStringLiteral("UPDATE altersklassen_vorlagen SET name = :name WHERE id = :id"),
                        {{QStringLiteral(":name"), name}, {QStringLiteral(":id"), vorlagen_id}});
}

bool AltersklassenVorlagen::loeschen(int vorlagen_id, const QString &name, const Bestaetigung &bestaetigen)
{
    if (vorlagen_id < 1)
        return false;
    // The name serves only the question; the deletion goes by id.
    if (!bestaetigen(tr("Altersklassen-Vorlage löschen?"),
                     tr("Soll die Altersklassen-Vorlage \"{0}\" wirklich gelöscht werden?").replace("{0}", name)))
        return false;
    KovraDatabase::exec(QStringLiteral("DELETE FROM altersklassen_vorlagen WHERE id = :id"),
                        {{QStringLiteral(":id"), vorlagen_id}});
    return true;
}

void AgeGroupInput::speichern(const QString &table, const QString &owner_column, int owner_id) const
{
    try {
        // SQL cannot bind table or column names, so these two are put into the text itself and
        // must be fixed names from the code, never user input. The values are bound.
        // `startreihenfolge_b` and, for a race, `active` are not listed and take their column
        // defaults.
        KovraDatabase::exec(QStringLiteral("INSERT INTO %1 (%2, altersklasse, altersklasse_kurz, geschlecht, alter_von,"
                                           " alter_bis, startreihenfolge_a, relative_staerke) VALUES (:owner, :name,"
                                           " :short_name, :geschlecht, :alter_von, :alter_bis, :startreihenfolge,"
                                           " :relative_staerke)")
                                .arg(table, owner_column),
                            {{QStringLiteral(":owner"), owner_id},
                             {QStringLiteral(":name"), name},
                             {QStringLiteral(":short_name"), short_name},
                             {QStringLiteral(":geschlecht"), geschlecht},
                             {QStringLiteral(":alter_von"), alter_von},
                             {QStringLiteral(":alter_bis"), alter_bis},
                             {QStringLiteral(":startreihenfolge"), startreihenfolge},
                             {QStringLiteral(":relative_staerke"), relative_staerke}});
    } catch (const KovraDatabaseException &error) {
        // Callers get the same exception type as for other refused input, with the database's
        // reason on the second line.
        throw KovraRuntimeException(tr("Speichern der Altersklasse fehlgeschlagen:") + QLatin1Char('\n') + error.message);
    }
}

void AltersklassenVorlagen::altersklasse_hinzufuegen(int vorlagen_id, const AgeGroupInput &eingabe)
{
    eingabe.speichern(TableAltersklassenVorlagenAltersklassen::table_name, QStringLiteral("vorlagen_id"), vorlagen_id);
}
