/*
 * Copies points from the stored points lists to the starters of one race and records in the race
 * which lists they came from. The race's mode is first translated to a list category, then a
 * stored list of that category is looked for, and only then is the user asked; nothing is written
 * before the answer is yes. One SQL statement assigns the points, and the file names it returns
 * feed the log line, the race's `punkteliste` field and the result. A run without a match still
 * clears that field before it throws.
 */
#include "preparation/listenpunkte.h"

#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "preparation/punktelisten.h"

#include <QDebug>

QString Listenpunkte::listenkategorie(int modus)
{
    // QMap::value gives an empty string for a mode without an entry, and `aktualisieren` tests for
    // that to refuse the race.
    return Punktelisten::kategorie_mapping.value(Kovra::Rennkategorie(modus));
}

std::optional<QStringList> Listenpunkte::aktualisieren(int wettkampf_id, const Bestaetigung &bestaetigen)
{
    if (wettkampf_id < 1)
        throw KovraRuntimeException(tr("Bitte zuerst eine Veranstaltung mit Rennen auswählen."));
    const QVariantMap race{{QStringLiteral(":wettkampf_id"), wettkampf_id}};
    const QString kategorie = listenkategorie(
        KovraDatabase::select_one_field(QStringLiteral("SELECT modus FROM wettkaempfe WHERE id = :wettkampf_id"), race)
            .toInt());
    if (kategorie.isEmpty())
        throw KovraRuntimeException(
            tr("An diesem Rennen ist eine Kategorie eingestellt, für die kein Bezug zu einer Punkteliste definiert ist. "
               "Die Zuweisung von Punkten zu Läufern ist nicht möglich.")
            + QLatin1Char('\n')
            + tr("Aktuell werden unterstützt: DSV Punkterennen, DSV Schülerpunkterennen, DSV U12, Pistenbuch"));
    // The week only fills the question below; the UPDATE looks for the newest list per starter on
    // its own. Weeks are compared as text, which follows time for the form that
    // Punktelisten::dsv_liste builds, because year and week have fixed widths: "2025KW03" sorts
    // before "2025KW10".
    const QVariant woche = KovraDatabase::select_one_field(
        QStringLiteral("SELECT kalenderwoche FROM dsv_punktelisten WHERE kategorie = :kategorie"
                       " ORDER BY kalenderwoche DESC LIMIT 1"),
        {{QStringLiteral(":kategorie"), kategorie}});
    if (!woche.isValid())
        throw KovraRuntimeException(
            tr("Velmor hat keine Liste der Kategorie {}. Bitte gehe auf die Seite Wettkampfvorbereitungen -> "
               "Punktelisten und rufe die aktuellen Liste ab oder importiere eine Listendatei.")
                .replace("{}", kategorie));
    if (!bestaetigen(tr("Punkte aus Liste aktualisieren?"),
                     QStringList{tr("Velmor verfügt über die Punkteliste \"{0}\" aus der Kalenderwoche {1}.")
                                     .replace("{0}", kategorie)
                                     .replace("{1}", woche.toString()),
                                 tr("Sollen die Listenpunkte der Wettkämpfer aus dieser Liste aktualisiert werden?"),
                                 tr("Hinweis: die aktuellen Punktelisten können auf der Seite"),
                                 tr("Wettkampfvorbereitungen -> Punktelisten abgerufen bzw. importiert werden.")}
                         .join(QLatin1Char('\n'))))
        return std::nullopt;

    // One entry per starter, from the newest list that holds the code (compared as a number when
    // the code is one); the RETURNING clause may not read the FROM tables, so it asks the entry.
    const auto files = KovraDatabase::select(QStringLiteral(R"(
WITH eintrag AS (
    SELECT starter_id, punkte, dateiname FROM (
        SELECT s.id AS starter_id, dp.punkte, pl.dateiname,
            row_number() OVER (PARTITION BY s.id ORDER BY pl.kalenderwoche DESC, pl.id DESC) AS nr
        FROM starter s
        JOIN wettkaempfe wk ON wk.id = s.wettkampf_id
        JOIN wettkaempfer w ON w.id = s.wettkaempfer_id AND w.veranstaltungs_id = wk.veranstaltungs_id
        JOIN dsv_punkte dp ON dp.dsv_id = w.code
        JOIN dsv_punktelisten pl ON pl.id = dp.list_id AND pl.kategorie = :kategorie
        WHERE s.wettkampf_id = :wettkampf_id)
    WHERE nr = 1)
UPDATE starter SET punkte = eintrag.punkte
FROM eintrag
WHERE starter.id = eintrag.starter_id
RETURNING (SELECT e.dateiname FROM eintrag e WHERE e.starter_id = starter.id)
)"),
                                             {{QStringLiteral(":kategorie"), kategorie},
                                              {QStringLiteral(":wettkampf_id"), wettkampf_id}});
    // RETURNING gives one file name per updated starter, so a name comes back as often as its list
    // was used. The loop keeps one of each: A, A, B, A becomes A, B.
    QStringList names;
    for (const QVariant &name : files.value_or(QVariantList()))
        if (!names.contains(name.toString()))
            names.append(name.toString());
    // Sorting makes the stored text independent of the order in which the database returned the
    // rows.
    names.sort();
    // Several names arise when some starters' codes are missing from the newest list but found in
    // another one, so the race's points may come from different weeks.
    if (names.size() > 1)
        qWarning().noquote() << QStringLiteral("Listenpunkte aus mehreren Listen: %1").arg(names.join(QLatin1Char(',')));
    else if (names.size() == 1)
        qInfo().noquote() << QStringLiteral("Listenpunkte aus der Liste %1").arg(names.first());
    // This has to run before the check for an empty result: without names an invalid QVariant is
    // stored, so the race no longer names a list from an earlier run.
    KovraDatabase::exec(QStringLiteral("UPDATE wettkaempfe SET punkteliste = :punkteliste WHERE id = :wettkampf_id"),
                        {{QStringLiteral(":punkteliste"), names.isEmpty() ? QVariant() : names.join(QLatin1Char(','))},
                         {QStringLiteral(":wettkampf_id"), wettkampf_id}});
    // Starters without a match keep the points they had, since the UPDATE touches only rows that
    // have an entry in `eintrag`.
    if (names.isEmpty())
        throw KovraRuntimeException(tr("Es wurden keine übereinstimmenden Rennläufer-Codes/IDs in der Liste gefunden"));
    return names;
}
