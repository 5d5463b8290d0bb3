/*
 * Turns the page's choice into the arguments for the results list and for printing. Scoring mode
 * and f_wert come from the race itself, not from a box.
 */
#include "mainwindow/ergebnisse/results_choice.h"

#include <QComboBox>

Ergebnisse::ModusGesamtzeit ResultsChoice::wertung() const
{
    // A null field converts to 0 and so selects the mode with the value 0.
    return static_cast<Ergebnisse::ModusGesamtzeit>(wettkampf.modus_wertung.toInt());
}

Ergebnisse::Auswahl ResultsChoice::liste() const
{
    return {.wettkampf_id = wettkampf_id,
            .lauf = lauf,
            .verband = verband,
            .verband_modus = verband_modus,
            .ak_modus = ak_modus,
            .f_wert = wettkampf.f_wert,
            .wertungsmodus = wertung(),
            .team_size = team_size,
            .zwischenzeiten = zwischenzeiten};
}

Ergebnisse::Druckauswahl ResultsChoice::druck(const QVariantMap &veranstaltung) const
{
    return {.veranstaltung = veranstaltung,
            .wettkampf = wettkampf,
            .lauf = lauf,
            .ak_modus = ak_modus,
            .verband_modus = verband_modus,
            .verband = verband,
            .team_size = team_size,
            .zwischenzeiten = zwischenzeiten};
}

namespace ErgebnissePage {

int combobox_data(const QComboBox *box, int fallback)
{
    // A box without a current item has invalid data and gives the fallback, as does data that does
    // not convert to a number.
    const QVariant data = box->currentData();
    return data.isValid() && data.toInt() != 0 ? data.toInt() : fallback;
}

} // namespace ErgebnissePage
