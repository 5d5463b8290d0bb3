#pragma once
// The results engine: one generated statement computes a race's list (ranks, time behind, race
// points, totals), `ergebnisliste` turns its rows into display-ready result rows, and
// `ergebnisliste_html` prints them. Every later reader (results page, CSV, federation XML, live
// timing, certificates) takes the rows of `ergebnisliste`; none runs the statement itself.

#include "core/constants.h"
#include "core/orderedrecord.h"
#include "database/table_definitions_base.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

class Ergebnisse : public ResultModes
{
public:
    Ergebnisse() = delete;

    // Association handling of a list (item data of the results page's box).
    enum class ModusVerband : int {
        Alle = 0,               // all runners, no association rank
        MitVerbandswertung = 1, // all runners plus a rank within the chosen association
        NurEinVerband = 2,      // only the chosen association's runners
        Teamwertung = 3,        // each association is a team
    };

    // Grouping of a list.
    enum class ModusKlasse : int {
        NachAltersklasse = 0,
        NachGeschlecht = 1,
        AlleZusammen = 2,
        NachStartreihenfolge = 3, // all classes of both genders sharing a start-order position
    };

    // Trailing columns of the printed list.
    enum class ModusDiff : int {
        KeinDiff = 0,
        Zeit = 1,   // time behind
        Punkte = 2, // time behind and race points
    };

    // Best valid time and penalty time of one run per gender, in hundredths; 0 where the gender
    // has no valid time in that run.
    struct PenaltyZeit
    {
        int m = 0;
        int w = 0;
        int m_best = 0;
        int w_best = 0;

        // The penalty time of "m" or "w"; nothing for any other gender.
        std::optional<int> fuer(const QString &geschlecht) const;
    };
    // Runs 1 to Kovra::MAX_LAEUFE, each present.
    using PenaltyZeiten = QMap<int, PenaltyZeit>;

    // The statement of a race's list for runs 1 to `lauf` (1 to Kovra::MAX_LAEUFE). It carries ":wettkampf_id"
    // and, with `verband_filter`, ":verband", which the caller binds. With `penalty_zeiten` the
    // runs count their penalty-substituted times (a penalty statement). The F-value enters only
    // when it is a whole number from 0 to 9999, without association filter and penalty.
    // Throws KovraLogicException for a run count outside 1 to Kovra::MAX_LAEUFE.
    static QString sql_ergebnisliste(int lauf = 1, ModusKlasse ak_modus = ModusKlasse::NachAltersklasse,
                                     bool verband_filter = false, const QVariant &f_wert = {},
                                     ModusGesamtzeit wertungsmodus = ModusGesamtzeit::Addition,
                                     bool zwischenzeiten = true,
                                     const std::optional<PenaltyZeiten> &penalty_zeiten = std::nullopt);

    // Wraps a statement of `sql_ergebnisliste` so that each association's `team_size` best
    // totals are added up (`summe_top_zeiten`); runners without an association come last.
    // Throws KovraLogicException for a team size below 1.
    static QString sql_ergebnisliste_teamwertung(const QString &inner_sql, int team_size);

    // Best and penalty times of the race's valid runs: penalty = floor(best × (100 + p) / 100).
    // Throws KovraRuntimeException unless `penalty_faktor` is a whole number from 1 to 100.
    static PenaltyZeiten get_penalty_zeiten(int wettkampf_id, const QVariant &penalty_faktor = 30);

    // The penalty percentage a race counts: its stored value, 30 when none or 0 is stored.
    static QVariant penalty_prozent(const QVariant &stored);

    // The choice of one result list.
    struct Auswahl
    {
        int wettkampf_id = 0;
        int lauf = 1; // runs 1 to `lauf` are evaluated
        // The chosen association; an empty text stands for the runners without one, nothing
        // matches nobody.
        std::optional<QString> verband{};
        ModusVerband verband_modus = ModusVerband::MitVerbandswertung;
        ModusKlasse ak_modus = ModusKlasse::NachAltersklasse;
        QVariant f_wert{};
        ModusGesamtzeit wertungsmodus = ModusGesamtzeit::Addition;
        QString zeitformat = QStringLiteral("short"); // "short", "medium" or "long"
        int team_size = 1;                            // totals counted per team
        bool zwischenzeiten = false;
        // Null: the race's stored percentage (30 when none or 0).
        QVariant penalty_prozent{};
    };

    // The result rows of a list in list order, every value ready for display. Keys in order:
    // ak, ak_kurz, rang, rang_verband, zeit_1 … zeit_N, kommentar_1 … kommentar_N (N being
    // Kovra::MAX_LAEUFE), gesamt, startnummer, name, jahrgang, geschlecht, verein, verband,
    // gestartet, diff, rennpunkte, listenpunkte, klasse, code, teamzeit, rennpunkte_gerundet (the
    // race points as shown and printed: rounded once, half up, from the exact value to two
    // decimals, "3.36"; "" for none), and with intermediates zeit_R_zwischenzeit_K for the
    // evaluated runs R and K = 1 to 3. `rang`, `rang_verband` and (by start order) `klasse` are
    // whole numbers or "", `gestartet` 0 or 1; `rennpunkte`, `listenpunkte`, `startnummer` and
    // `jahrgang` keep their stored types ("" for none); everything else is text.
    // A penalty race gives no list for one association or without gender separation.
    static QList<OrderedRecord> ergebnisliste(const Auswahl &auswahl);

    // A number with `stellen` decimals and a decimal point, exact halves to even ("12.35"); ""
    // for no value; a text that is no number stays as it is. Every two-decimal value of the
    // lists, the penalty report and the federation file is written by this.
    static QString dezimalzahl(const QVariant &value, int stellen = 2);

    // The choice of one printed list.
    struct Druckauswahl
    {
        QVariantMap veranstaltung{}; // bezeichnung, ort, datum_von (already "dd.mm.yyyy")
        TableWettkaempfe::Entity wettkampf{};
        int lauf = 1;
        ModusKlasse ak_modus = ModusKlasse::NachAltersklasse;
        ModusVerband verband_modus = ModusVerband::MitVerbandswertung; // Teamwertung: a team list
        QString verband{};
        int team_size = 1;
        bool zwischenzeiten = false;
        bool show_penalty = true; // false for the second list of a penalty race
    };

    // Everything a printed list needs from the database, gathered beforehand so the list can be
    // rendered away from the database connection.
    struct Druckdaten
    {
        QList<std::array<bool, 3>> zwischenzeiten{};   // used channels of runs 1 to `lauf`
        std::optional<PenaltyZeiten> penalty_zeiten{}; // penalty races printed with penalty
        QString kopfdaten{};                           // jury and course block, last run only
        QString zuschlag{};                            // the race-penalty page, when it applies
    };

    static Druckdaten ergebnisliste_html_daten(const Druckauswahl &auswahl);

    // The rows of a list and the data of its print, as `ergebnisliste` and
    // `ergebnisliste_html_daten` give them. Where the list's statement computes each runner as
    // the race penalty's list does (added times, same runs and F-value, no association filter),
    // the penalty counts the same reading, so a printed list runs its statement once.
    struct Druckliste
    {
        QList<OrderedRecord> starter;
        Druckdaten daten;
    };
    static Druckliste druckliste(const Auswahl &liste, const Druckauswahl &druck);

    // The printed list of `starter` (rows of `ergebnisliste` for the same choice); no database.
    static QString ergebnisliste_html(const Druckauswahl &auswahl, const Druckdaten &daten,
                                      QList<OrderedRecord> starter);
    // The same list as documents of at most `zeilen_je_teil` rows of a long table each, for a
    // display that lays them out one after the other; each document after the first begins with
    // the rest of the previous one's last table. 0 gives one document, the text above.
    static QStringList ergebnisliste_html_teile(const Druckauswahl &auswahl, const Druckdaten &daten,
                                                QList<OrderedRecord> starter, int zeilen_je_teil);
    // Gathers and renders in one go.
    static QString ergebnisliste_html(const Druckauswahl &auswahl, QList<OrderedRecord> starter);

    // The jury and course block of the race (runs 1 and 2 only).
    static QString kopfdaten_html(int wettkampf_id);

private:
    // The rows of a choice, as `ergebnisliste` gives them.
    using Leser = std::function<QList<OrderedRecord>(const Auswahl &)>;
    // `ergebnisliste_html_daten`, the race penalty counting the rows `zuschlagsliste` reads.
    static Druckdaten html_daten(const Druckauswahl &auswahl, const Leser &zuschlagsliste);
};

// Whether any times row of the race and run holds intermediate 1, 2 and 3 (index 0 to 2).
std::array<bool, 3> get_used_intermediates(int wettkampf_id, int lauf);
