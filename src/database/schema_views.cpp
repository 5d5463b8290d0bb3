// The editing views and the INSTEAD OF UPDATE triggers through which the table models write.
// Whatever belongs to one run is written once and made for each run up to Kovra::MAX_LAEUFE.

#include "database/initdb.h"

#include "core/constants.h"

#include <QStringList>

namespace {

// Fills the pattern once for each run and joins the pieces with no trailing separator, so a result
// can stand last in a column list. With two runs, "zeit_%1" and " + " give zeit_1 + zeit_2.
QString je_lauf(const char *muster, const char *trenner)
{
    return Kovra::je_lauf(QString::fromUtf8(muster)).join(QString::fromUtf8(trenner));
}

} // namespace

// The label reads like 'SL - Finale - 12 - Muster, Anna'. A NULL operand makes the whole || chain
// NULL, so a starter without a bib has a row but no label.
QString InitKovraDatabase::v_starter_for_zeiten(bool execute)
{
    return create_object("v_starter_for_zeiten", R"(
CREATE VIEW v_starter_for_zeiten (id, startnummer, for_delegate) AS
SELECT s.id, s.startnummer, wk.disziplin || ' - ' || wk.name || ' - ' || s.startnummer || ' - ' || w.complete_name
FROM starter s
JOIN wettkaempfe wk ON wk.id = s.wettkampf_id
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
ORDER BY s.wettkampf_id, s.startnummer
)", execute);
}

// The class table is joined twice, wak for the assigned class and wak2 for the calculated one, by
// LEFT JOIN so that a starter lacking either still appears. SQLite sorts NULL first, so within one
// sex those without an assigned class lead.
QString InitKovraDatabase::v_starter(bool execute)
{
    return create_object("v_starter", R"(
CREATE VIEW v_starter (id, wettkampf_id, wettkaempfer_id, wettkampf_altersklassen_id, name,
    wettkampf_altersklasse, berechnete_altersklasse, berechnete_altersklassen_id, startnummer, geschlecht, verband, punkte) AS
SELECT s.id, s.wettkampf_id, s.wettkaempfer_id, s.wettkampf_altersklassen_id, w.complete_name,
    wak.altersklasse_kurz, wak2.altersklasse_kurz, s.berechnete_altersklassen_id, s.startnummer, w.geschlecht, w.verband, s.punkte
FROM starter s
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
LEFT JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id
LEFT JOIN wettkampf_altersklassen wak2 ON wak2.id = s.berechnete_altersklassen_id
ORDER BY w.geschlecht DESC, wak.id, wak2.id, w.jahrgang DESC
)", execute);
}

QString InitKovraDatabase::v_startliste(bool execute)
{
    const QString spalten = je_lauf("startposition_%1", ", ");
    // A run without a position gets 9999 plus the bib, so undrawn starters follow the drawn ones
    // in bib order: bib 12 becomes 10011, no bib 9999. This holds as long as real positions stay
    // below 9999. The alias is needed because the view's ORDER BY refers to startposition_1.
    const QString positionen = je_lauf("CASE WHEN sr%1.startposition IS NULL THEN 9999 + IFNULL(s.startnummer, 0) "
                                       "ELSE sr%1.startposition END AS startposition_%1",
                                       ",\n    ");
    // The run is tested in ON, not in WHERE, which would drop starters with no row for that run.
    const QString joins =
        je_lauf("LEFT JOIN startreihenfolge sr%1 ON sr%1.starter_id = s.id AND sr%1.lauf = %1", "\n");
    // Bibs that begin with a letter sort first, then the position in run 1 decides; a NULL bib
    // falls into the second group. GLOB is case-sensitive, hence both letter ranges.
    return create_object(QStringLiteral("v_startliste"), QStringLiteral(R"(
CREATE VIEW v_startliste (starter_id, wettkampf_id, startnummer, wettkampf_altersklasse, wettkampf_altersklassen_id,
    name, jahrgang, verein, verband, geschlecht, punkte, code, %1) AS
SELECT s.id, s.wettkampf_id, s.startnummer, wak.altersklasse_kurz, wak.id,
    w.complete_name, w.jahrgang, w.verein, w.verband, w.geschlecht, s.punkte, w.code,
    %2
FROM starter s
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
LEFT JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id
%3
ORDER BY CASE WHEN substr(s.startnummer, 1, 1) GLOB '[A-Za-z]' THEN 0 ELSE 1 END, startposition_1, s.startnummer
)").arg(spalten, positionen, joins),
                         execute);
}

// Grouped by the race as well, which changes no group (a starter has one race): a reader's race
// filter then reaches the starters before the grouping instead of filtering every race's groups.
QString InitKovraDatabase::v_ergebnisliste(bool execute)
{
    // The view names its columns by position, so these three per run must keep the order of the
    // three expressions in zeiten; the same goes for zz_spalten and zwischenzeiten.
    const QString zeit_spalten = je_lauf("zeit_%1, zeit_%1_gueltig, kommentar_%1", ",\n    ");
    const QString zz_spalten =
        je_lauf("zeit_%1_zwischenzeit_1, zeit_%1_zwischenzeit_2, zeit_%1_zwischenzeit_3", ",\n    ");
    // A run without a time row shows 0 and 'NaS' instead of NULL, so the sum in the sort order
    // stays a number. GROUP BY and ORDER BY refer to the alias zeit_%1.
    const QString zeiten =
        je_lauf("COALESCE(z%1.zeit, 0) AS zeit_%1, COALESCE(z%1.gueltig, 'NaS'), z%1.kommentar", ",\n    ");
    const QString zwischenzeiten = je_lauf("z%1.zwischenzeit1, z%1.zwischenzeit2, z%1.zwischenzeit3", ",\n    ");
    // The state is joined on the stored value, not on the 'NaS' filled in for display. A starter
    // with no row therefore has a NULL sort_order, and NULLS LAST places it behind a stored 'NaS'
    // with its 5.
    const QString joins = je_lauf("LEFT JOIN zeiten z%1 ON z%1.starter_id = s.id AND z%1.lauf_nr = %1\n"
                                  "LEFT JOIN zeiten_gueltigkeit zg%1 ON zg%1.gueltig = z%1.gueltig",
                                  "\n");
    // Class, each run's state, then the sum of the times; three terms to a line.
    const QStringList reihenfolge = QStringList{QStringLiteral("wak.startreihenfolge_a")}
                                    + Kovra::je_lauf(QStringLiteral("zg%1.sort_order ASC NULLS LAST"))
                                    + QStringList{je_lauf("zeit_%1", " + ")};
    // Two runs make four terms (class, two states, sum), which land on two lines of three and one;
    // the breaks do not affect the sorting.
    QStringList zeilen;
    for (qsizetype i = 0; i < reihenfolge.size(); i += 3)
        zeilen << reihenfolge.mid(i, 3).join(QStringLiteral(", "));
    // The times are part of the grouping, so several time rows for one run give the starter a row
    // for each distinct time: 4512 and 4530 in run 1 make two rows.
    return create_object(QStringLiteral("v_ergebnisliste"), QStringLiteral(R"(
CREATE VIEW v_ergebnisliste (starter_id, wettkampf_id, startnummer, wettkampf_altersklasse, wettkampf_altersklasse_kurz,
    altersklassen_id, geschlecht, name, jahrgang, verein, verband,
    %1,
    %2) AS
SELECT s.id, s.wettkampf_id, s.startnummer, wak.altersklasse, wak.altersklasse_kurz,
    wak.id, w.geschlecht, w.complete_name, w.jahrgang, w.verein, w.verband,
    %3,
    %4
FROM starter s
JOIN wettkaempfer w ON w.id = s.wettkaempfer_id
LEFT JOIN wettkampf_altersklassen wak ON wak.id = s.wettkampf_altersklassen_id
%5
GROUP BY s.id, s.wettkampf_id, %6
ORDER BY %7
)").arg(zeit_spalten, zz_spalten, zeiten, zwischenzeiten, joins, je_lauf("zeit_%1", ", "),
                                zeilen.join(QStringLiteral(",\n    "))),
                         execute);
}

// SQLite views are read-only without INSTEAD OF triggers, so an edit arrives here and goes on to
// starter. The id is written as given, and NULL clears the class.
QString InitKovraDatabase::v_starter_ak_update(bool execute)
{
    return create_object("v_starter_ak_update", R"(
CREATE TRIGGER v_starter_ak_update INSTEAD OF UPDATE OF wettkampf_altersklassen_id ON v_starter
FOR EACH ROW
BEGIN
    UPDATE starter SET wettkampf_altersklassen_id = NEW.wettkampf_altersklassen_id WHERE id = NEW.id;
END
)", execute);
}

// Only an active class of the starter's race and sex is taken; any other text changes nothing.
QString InitKovraDatabase::v_starter_ak_update_2(bool execute)
{
    // Without the EXISTS, an unknown class name would make the subquery NULL and wipe the assigned
    // class. Its conditions must stay equal to those of the subquery. Clearing a class therefore
    // goes through v_starter_ak_update.
    return create_object("v_starter_ak_update_2", R"(
CREATE TRIGGER v_starter_ak_update_2 INSTEAD OF UPDATE OF wettkampf_altersklasse ON v_starter
FOR EACH ROW
BEGIN
    UPDATE starter SET wettkampf_altersklassen_id = (
        SELECT wak.id FROM wettkampf_altersklassen wak
        WHERE wak.wettkampf_id = NEW.wettkampf_id AND wak.altersklasse_kurz = NEW.wettkampf_altersklasse
            AND wak.geschlecht = NEW.geschlecht AND wak.active = 1)
    WHERE id = NEW.id AND EXISTS (
        SELECT 1 FROM wettkampf_altersklassen wak
        WHERE wak.wettkampf_id = NEW.wettkampf_id AND wak.altersklasse_kurz = NEW.wettkampf_altersklasse
            AND wak.geschlecht = NEW.geschlecht AND wak.active = 1);
END
)", execute);
}

QString InitKovraDatabase::v_starter_sn_update(bool execute)
{
    return create_object("v_starter_sn_update", R"(
CREATE TRIGGER v_starter_sn_update INSTEAD OF UPDATE OF startnummer ON v_starter
FOR EACH ROW
BEGIN
    UPDATE starter SET startnummer = NEW.startnummer WHERE id = NEW.id;
END
)", execute);
}

QString InitKovraDatabase::v_startliste_ak_update(bool execute)
{
    return create_object("v_startliste_ak_update", R"(
CREATE TRIGGER v_startliste_ak_update INSTEAD OF UPDATE OF wettkampf_altersklassen_id ON v_startliste
FOR EACH ROW
BEGIN
    UPDATE starter SET wettkampf_altersklassen_id = NEW.wettkampf_altersklassen_id WHERE id = NEW.starter_id;
END
)", execute);
}

QString InitKovraDatabase::v_startliste_sn_update(bool execute)
{
    return create_object("v_startliste_sn_update", R"(
CREATE TRIGGER v_startliste_sn_update INSTEAD OF UPDATE OF startnummer ON v_startliste
FOR EACH ROW
BEGIN
    UPDATE starter SET startnummer = NEW.startnummer WHERE id = NEW.starter_id;
END
)", execute);
}

// The run number goes into the trigger name, the column and the stored lauf: for 2, writing
// startposition_2 stores lauf 2. INSERT OR REPLACE covers both a first position and a later one
// through UNIQUE (starter_id, lauf). lauf must be a run for which v_startliste has a column.
// Writing NULL stores an empty position, which the view shows as 9999 plus the bib.
QString InitKovraDatabase::v_startliste_sp_update(int lauf, bool execute)
{
    return create_object(QStringLiteral("v_startliste_sp%1_update").arg(lauf), QStringLiteral(R"(
CREATE TRIGGER v_startliste_sp%1_update INSTEAD OF UPDATE OF startposition_%1 ON v_startliste
FOR EACH ROW
BEGIN
    INSERT OR REPLACE INTO startreihenfolge (starter_id, lauf, startposition) VALUES (NEW.starter_id, %1, NEW.startposition_%1);
END
)").arg(lauf), execute);
}

// A starter may have several times in one run, so the row is picked by its zeit as well. A zeit
// that is still NULL is shown as 0 but does not equal it, so such a row is not changed. With
// foreign keys enforced, the new state must be a code in zeiten_gueltigkeit.
QString InitKovraDatabase::v_ergebnisliste_zg_update(int lauf, bool execute)
{
    return create_object(QStringLiteral("v_ergebnisliste_z%1g_update").arg(lauf), QStringLiteral(R"(
CREATE TRIGGER v_ergebnisliste_z%1g_update INSTEAD OF UPDATE OF zeit_%1_gueltig ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET gueltig = NEW.zeit_%1_gueltig WHERE starter_id = NEW.starter_id AND lauf_nr = %1 AND zeit = NEW.zeit_%1;
END
)").arg(lauf), execute);
}

QString InitKovraDatabase::v_ergebnisliste_k_update(int lauf, bool execute)
{
    return create_object(QStringLiteral("v_ergebnisliste_k%1_update").arg(lauf), QStringLiteral(R"(
CREATE TRIGGER v_ergebnisliste_k%1_update INSTEAD OF UPDATE OF kommentar_%1 ON v_ergebnisliste
FOR EACH ROW
BEGIN
    UPDATE zeiten SET kommentar = NEW.kommentar_%1 WHERE starter_id = NEW.starter_id AND lauf_nr = %1 AND zeit = NEW.zeit_%1;
END
)").arg(lauf), execute);
}
