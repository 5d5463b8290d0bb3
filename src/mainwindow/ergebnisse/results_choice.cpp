#include "mainwindow/ergebnisse/results_choice.h"

#include "database/database.h"
#include "ui/form/page_ergebnisse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

Ergebnisse::ModusGesamtzeit ResultsChoice::wertung() const
{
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
    const QVariant data = box->currentData();
    return data.isValid() && data.toInt() != 0 ? data.toInt() : fallback;
}

int wettkampf_id(const Ui_PageErgebnisse &page)
{
    return combobox_data(page.comboBoxErgebnisseWettkampf, 0);
}

QString verband(const Ui_PageErgebnisse &page)
{
    const QComboBox *box = page.comboBoxErgebnisseVerbaende;
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

ResultsChoice auswahl(const Ui_PageErgebnisse &f)
{
    ResultsChoice a;
    a.wettkampf_id = wettkampf_id(f);
    a.lauf = combobox_data(f.comboBoxErgebnisseLauf, 1);
    if (a.wettkampf_id != 0)
        if (const auto race = KovraDatabase::fetch_entity<TableWettkaempfe>(a.wettkampf_id))
            a.wettkampf = *race;
    a.verband = verband(f);
    a.verband_modus = static_cast<Ergebnisse::ModusVerband>(f.comboBoxErgebnisseVerbandModus->currentData().toInt());
    a.team_size = f.spinBoxErgebnisseTeamwertung->value();
    a.zwischenzeiten = f.checkBoxErgebnisseZwischenzeitenAnzeigen->isChecked();
    a.ak_modus = a.verband_modus == Ergebnisse::ModusVerband::Teamwertung
                     ? Ergebnisse::ModusKlasse::AlleZusammen
                     : static_cast<Ergebnisse::ModusKlasse>(f.comboBoxErgebnisseAltersklassen->currentData().toInt());
    return a;
}

QString file_stem(const Ui_PageErgebnisse &page)
{
    const QVariant veranstaltung = page.comboBoxErgebnisseVeranstaltung->currentData();
    const int race = wettkampf_id(page);
    if (!veranstaltung.isValid() || veranstaltung.toInt() == 0 || race == 0)
        return {};
    return QStringLiteral("ergebnisliste_%1_%2")
        .arg(KovraDatabase::get_veranstaltung_short_name(veranstaltung).toString(),
             KovraDatabase::get_wettkampf_short_name(race).toString());
}

} // namespace ErgebnissePage
