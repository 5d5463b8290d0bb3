/*
 * Imports the participants fetched from the portal into the local database and stores a
 * competition's portal password. The import checks the fetch, looks up the local event and checks
 * each participant before it writes them with a single statement, so a failed check leaves the
 * table unchanged. The rows travel to SQLite as one JSON text.
 */
#include "results/swlt_database.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "core/ordered_json.h"
#include "database/database.h"

namespace {

QString named(const SwTeilnehmer &t)
{
    return QStringLiteral("%1, %2 (%3)").arg(t.name, t.vorname, t.verein);
}

// [name, vorname, geschlecht, jahrgang, verein, verband] of a checked participant.
QVariant checked_row(const SwTeilnehmer &t)
{
    // Spaces around the year are tolerated, but an empty or non-numeric text stops the import. The
    // message shows the text as received.
    bool ok = false;
    const int jahrgang = t.jahrgang.trimmed().toInt(&ok);
    if (!ok)
        throw KovraRuntimeException(tr("Der Teilnehmer {name} hat keinen gültigen Jahrgang: \"{jahrgang}\". "
                                       "Es wurde niemand importiert.")
                                        .replace("{name}", named(t))
                                        .replace("{jahrgang}", t.jahrgang));
    // Lower case, as the age-group triggers compare it.
    const QString geschlecht = t.geschlecht.trimmed().toLower();
    if (geschlecht != QLatin1String("m") && geschlecht != QLatin1String("w"))
        throw KovraRuntimeException(tr("Der Teilnehmer {name} hat kein gültiges Geschlecht (m oder w): "
                                       "\"{geschlecht}\". Es wurde niemand importiert.")
                                        .replace("{name}", named(t))
                                        .replace("{geschlecht}", t.geschlecht));
    // The statement in write_meldungen_to_db picks these values by index, $[0] to $[5], so a new
    // order has to be made in both places.
    return QVariantList{t.name, t.vorname, geschlecht, jahrgang, t.verein, t.verband};
}

} // namespace

int SwltDatabase::write_meldungen_to_db(const SwtnStruct &teilnehmer, const QString &bewerb,
                                         const QString &disziplinen_meldesystem)
{
    if (teilnehmer.Fehlermeldung != QLatin1String("ok") || teilnehmer.Teilnehmer.isEmpty())
        throw KovraRuntimeException(tr("Die Webservice-Antwort konnte nicht verarbeitet werden, oder im Meldesystem "
                                       "liegen keine Meldungen für diese Veranstaltung vor."));
    const QVariant veranstaltungs_id = KovraDatabase::select_one_field(
        QStringLiteral("SELECT id FROM veranstaltungen WHERE startwerk_de_bewerbsnr = :bewerb"),
        {{QStringLiteral(":bewerb"), bewerb}});
    if (!veranstaltungs_id.isValid())
        throw KovraRuntimeException(tr("In der lokalen Datenbank wurde keine Veranstaltung mit der Startwerk "
                                       "Bewerbsnummer {0} gefunden.")
                                        .replace("{0}", bewerb));
    // json_each turns the collected list into one table row per participant. "WHERE true" is
    // needed because SQLite would otherwise read the ON of the conflict clause as a join
    // condition. A participant whose event, name, vorname, jahrgang and verein match a stored row
    // is skipped, not updated, so the import can be repeated after new registrations.
    QVariantList rows;
    for (const SwTeilnehmer &t : teilnehmer.Teilnehmer)
        rows.append(checked_row(t));
    // The participant's code is not stored; phone, mail and registration id stay NULL, so they
    // never collide in the unique registration id.
    return KovraDatabase::exec(QStringLiteral(R"(INSERT INTO wettkaempfer (veranstaltungs_id, name, vorname, geschlecht, jahrgang, verein, verband,
                          disziplinen_meldesystem)
SELECT :veranstaltungs_id, json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'),
       json_extract(value, '$[3]'), json_extract(value, '$[4]'), json_extract(value, '$[5]'), :disziplinen
FROM json_each(:rows) WHERE true
ON CONFLICT (veranstaltungs_id, name, vorname, jahrgang, verein) DO NOTHING
)"),
                               {{QStringLiteral(":veranstaltungs_id"), veranstaltungs_id},
                                {QStringLiteral(":disziplinen"), disziplinen_meldesystem},
                                {QStringLiteral(":rows"), QString::fromUtf8(OrderedJson::write(rows))}});
}

int SwltDatabase::store_passwort(const QString &bewerbs_nr, const QString &passwort)
{
    // A plain update: for an unknown number it matches no row and adds none.
    return KovraDatabase::exec(QStringLiteral("UPDATE veranstaltungen SET startwerk_de_passwort = :passwort "
                                              "WHERE startwerk_de_bewerbsnr = :bewerb"),
                               {{QStringLiteral(":passwort"), passwort}, {QStringLiteral(":bewerb"), bewerbs_nr}});
}
