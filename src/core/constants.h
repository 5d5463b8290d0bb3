#pragma once
// Fixed vocabularies shared by all parts of the program. The values are stored in the database
// and exchanged with the timing device, so each one is exact.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace Kovra {

// The competition number of the Startwerk portal's test event: the form's pre-fill, the test
// data and the timing page's comparisons all use it.
inline constexpr const char *SWLT_TEST_BEWERBSNR = "01122";

// The largest number of runs of a race; runs are numbered 1 to MAX_LAEUFE. The views, their
// update triggers, the catalogue, the pages and both live-timing feeds carry one set of columns
// per run up to it.
inline constexpr int MAX_LAEUFE = 4;
// The intermediate times of one run (the times table's columns zwischenzeit1 to 3).
inline constexpr int ZWISCHENZEITEN_JE_LAUF = 3;
// `muster` once for each run 1 to `anzahl`, its %1 replaced by the run's number.
QStringList je_lauf(const QString &muster, int anzahl = MAX_LAEUFE);

// Run states (stored in the times' validity column) and display states of a runner. Compared
// with texts from the database or the device directly, case-sensitively.
namespace RunnerState {
inline const QString OK = QStringLiteral("OK");
inline const QString NIZ = QStringLiteral("NiZ");
inline const QString DQ = QStringLiteral("DQ");
inline const QString ADS = QStringLiteral("AdS");
inline const QString NAS = QStringLiteral("NaS");
inline const QString READY = QStringLiteral("Ready");
inline const QString ACTIVE = QStringLiteral("Active");
inline const QString MULTIPLE = QStringLiteral("Multiple");
// Every state in declaration order; each theme holds a colour pair per entry.
QList<QString> all();
} // namespace RunnerState

// Station codes of the timing device, as the device sends them.
namespace QuistorStation {
inline const QString UNBEKANNT = QString();
inline const QString MASTER = QStringLiteral("0");
inline const QString START = QStringLiteral("1");
inline const QString ZWISCHENZEIT_1 = QStringLiteral("2");
inline const QString ZWISCHENZEIT_2 = QStringLiteral("4");
inline const QString ZWISCHENZEIT_3 = QStringLiteral("8");
inline const QString ZWISCHENZEIT_4 = QStringLiteral("16");
inline const QString ZWISCHENZEIT_5 = QStringLiteral("32");
inline const QString ZWISCHENZEIT_6 = QStringLiteral("64");
inline const QString ZIEL = QStringLiteral("128");
// The code of intermediate station `nummer` (1 to 6): 2 to the power of the number.
// Throws std::invalid_argument for any other number.
QString zwischenzeit(int nummer);
} // namespace QuistorStation

// Draw modes of the first run's start list.
enum class Startreihenfolge : int {
    ak_aufsteigend = 1,
    d_h_alle_gelost = 2,
    ak_ue60_dann_aufsteigend = 3,
    d_h_erste_15_gelost = 4,
    dsv_schueler_kat3 = 5,
    verband = 6,
    nur_sr_gleiche_zusammen = 7,
};
QString startreihenfolge_name(Startreihenfolge mode);
// Reads a stored draw mode: the number, the member name, or "Startreihenfolge.<member>" as
// older records hold it. Nothing for anything else.
std::optional<Startreihenfolge> startreihenfolge_from_stored(const QVariant &stored);

// Race categories; the values are the federations' codes and the ids of `wettkampfmodus`.
enum class Rennkategorie : int {
    Vereinsrennen = 8,
    DsvPunkterennen = 2,
    DsvSchuelerpunkteKat1 = 41,
    DsvSchuelerpunkteKat2 = 42,
    DsvSchuelerpunkteKat3 = 43,
    DsvU12KidsCross = 53,
    DsvU8U10U12 = 51,
    DsvU12Finale = 52,
    PistenbuchDe = 101,
    VielseitigkeitPistenbuchDe = 6,
    FISDamen = 0,
    FISHerren = 1,
};
// All categories in declaration order.
QList<Rennkategorie> rennkategorien();

} // namespace Kovra

// F-values of the race-points formula per discipline.
struct FWerte
{
    static constexpr int A = 1250;
    static constexpr int SG = 1190;
    static constexpr int RS = 1010;
    static constexpr int SL = 730;

    // "AF" and "DH" count as "A"; an unknown, empty or missing code gives `default_value`.
    static QVariant get_f_wert(const QVariant &disziplin, const QVariant &default_value = QVariant());
};

// The scoring mode and the start orders of the runs after the first. The results class carries
// them as nested types (`Ergebnisse::ModusGesamtzeit`) by deriving from this.
struct ResultModes
{
    enum class ModusGesamtzeit : int {
        Addition = 0,
        Best = -1,
        Penalty = -2,
    };

    enum class Reihenfolge : int {
        Startnummern = 1,
        ZeitenProKlasse = 2,
        Fis30 = 3,
        Fis15 = 4,
        StartnummernProKlasse = 5,
        Nur30 = 6,
        Nur15 = 7,
    };
};
