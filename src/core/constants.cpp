/*
 * Converts between the stored and the typed form of the shared vocabularies and lists their
 * members. The draw modes go both ways through one table, so a name given by startreihenfolge_name
 * is read back by startreihenfolge_from_stored. Input outside a vocabulary gives an empty result
 * or the caller's default, except for a station number, which throws.
 */
#include "core/constants.h"

#include <stdexcept>

namespace Kovra {

QStringList je_lauf(const QString &muster, int anzahl)
{
    QStringList teile;
    for (int lauf = 1; lauf <= anzahl; ++lauf)
        teile.append(muster.arg(lauf));
    return teile;
}

QList<QString> RunnerState::all()
{
    return {OK, NIZ, DQ, ADS, NAS, READY, ACTIVE, MULTIPLE};
}

QString QuistorStation::zwischenzeit(int nummer)
{
    // The range keeps the shift off the neighbouring stations: 0 would give "1", the code of
    // START, and 7 would give "128", the code of ZIEL. Number 3 gives 1 << 3, so "8".
    if (nummer < 1 || nummer > 6)
        throw std::invalid_argument(
            QStringLiteral("Es gibt nur die Zwischenzeit-Module 1 bis 6, nicht %1").arg(nummer).toStdString());
    return QString::number(1 << nummer);
}

namespace {
struct NamedMode
{
    Startreihenfolge mode;
    const char *name;
};
// A mode without a row here has no name and is not recognised when read, not even by its number.
constexpr NamedMode kModes[] = {
    {Startreihenfolge::ak_aufsteigend, "ak_aufsteigend"},
    {Startreihenfolge::d_h_alle_gelost, "d_h_alle_gelost"},
    {Startreihenfolge::ak_ue60_dann_aufsteigend, "ak_ue60_dann_aufsteigend"},
    {Startreihenfolge::d_h_erste_15_gelost, "d_h_erste_15_gelost"},
    {Startreihenfolge::dsv_schueler_kat3, "dsv_schueler_kat3"},
    {Startreihenfolge::verband, "verband"},
    {Startreihenfolge::nur_sr_gleiche_zusammen, "nur_sr_gleiche_zusammen"},
};
} // namespace

QString startreihenfolge_name(Startreihenfolge mode)
{
    for (const NamedMode &m : kModes)
        if (m.mode == mode)
            return QString::fromLatin1(m.name);
    return QString();
}

std::optional<Startreihenfolge> startreihenfolge_from_stored(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    QString text = stored.toString().trimmed();
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    for (const NamedMode &m : kModes) {
        // Text that parses as a number is compared with the values alone: 3 and " 3 " both give
        // ak_ue60_dann_aufsteigend, while 9 matches no row and gives nothing.
        if (isNumber ? static_cast<int>(m.mode) == value
                     : (text == QLatin1String(m.name) || text == "Startreihenfolge." + QLatin1String(m.name)))
            return m.mode;
    }
    return std::nullopt;
}

QList<Rennkategorie> rennkategorien()
{
    return {Rennkategorie::Vereinsrennen,         Rennkategorie::DsvPunkterennen,
            Rennkategorie::DsvSchuelerpunkteKat1, Rennkategorie::DsvSchuelerpunkteKat2,
            Rennkategorie::DsvSchuelerpunkteKat3, Rennkategorie::DsvU12KidsCross,
            Rennkategorie::DsvU8U10U12,           Rennkategorie::DsvU12Finale,
            Rennkategorie::PistenbuchDe,          Rennkategorie::VielseitigkeitPistenbuchDe,
            Rennkategorie::FISDamen,              Rennkategorie::FISHerren};
}

} // namespace Kovra

QVariant FWerte::get_f_wert(const QVariant &disziplin, const QVariant &default_value)
{
    if (!disziplin.isValid() || disziplin.isNull())
        return default_value;
    QString code = disziplin.toString();
    // Both codes fold into "A" before the comparisons, which are exact: "sl" or " SL" gets the
    // default.
    if (code == "AF" || code == "DH")
        code = "A";
    if (code == "A")
        return A;
    if (code == "SG")
        return SG;
    if (code == "RS")
        return RS;
    if (code == "SL")
        return SL;
    return default_value;
}
