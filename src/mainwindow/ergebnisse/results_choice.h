#pragma once
// What every topic of the results page works on: the chosen race, run, association, modes, team
// size and intermediates. ResultsPage, the owner of the boxes, reads it from them for the others.

#include "database/table_definitions_base.h"
#include "results/ergebnisse.h"

#include <QString>
#include <QVariantMap>

class QComboBox;

// The page's current choices.
struct ResultsChoice
{
    int wettkampf_id = 0;
    int lauf = 1;
    TableWettkaempfe::Entity wettkampf{};
    QString verband{};
    Ergebnisse::ModusVerband verband_modus = Ergebnisse::ModusVerband::Alle;
    Ergebnisse::ModusKlasse ak_modus = Ergebnisse::ModusKlasse::NachAltersklasse;
    int team_size = 1;
    bool zwischenzeiten = false;
    int laeufe() const { return wettkampf.laeufe.isValid() ? wettkampf.laeufe.toInt() : 1; }
    Ergebnisse::ModusGesamtzeit wertung() const;
    Ergebnisse::Auswahl liste() const;
    Ergebnisse::Druckauswahl druck(const QVariantMap &veranstaltung) const;
};

namespace ErgebnissePage {

// The box's item data, or `fallback` for none or 0.
int combobox_data(const QComboBox *box, int fallback);

} // namespace ErgebnissePage
