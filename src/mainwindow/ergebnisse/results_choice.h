#pragma once
// What every topic of the results page reads from its boxes: the chosen race, run, association,
// modes, team size and intermediates, and the name stem of the files written from it.

#include "database/table_definitions_base.h"
#include "results/ergebnisse.h"

#include <QString>
#include <QVariantMap>

class QComboBox;
struct Ui_PageErgebnisse;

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
ResultsChoice auswahl(const Ui_PageErgebnisse &page);
int wettkampf_id(const Ui_PageErgebnisse &page);
// The chosen association, "" for none.
QString verband(const Ui_PageErgebnisse &page);
// "ergebnisliste_<event>_<race>" without extension, or "" without event or race.
QString file_stem(const Ui_PageErgebnisse &page);

} // namespace ErgebnissePage
