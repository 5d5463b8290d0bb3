#include "mainwindow/ergebnisse/ergebnisse_controller.h"

#include "core/helper.h"
#include "database/database.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/vorschauaufbau.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

int ErgebnisseController::combobox_data(const QComboBox *box, int fallback)
{
    const QVariant data = box->currentData();
    return data.isValid() && data.toInt() != 0 ? data.toInt() : fallback;
}

ErgebnisseController::ErgebnisseController(QObject *parent, const WindowServices &services,
                                           const ErgebnissePages &pages)
    : QObject(parent), m_services(services), m_pages(pages), m_busy(&services.window)
{
    m_state.vorschau = new Vorschauaufbau(pages.ergebnisse.textEditErgebnisseVorschau,
                                          {pages.threadpool, services.closing, services.status_text},
                                          vorschau_stylesheet, ::tr("Ergebnisliste wird aufgebaut …"), this);
    connect(m_state.vorschau, &Vorschauaufbau::fertig, this, &ErgebnisseController::vorschau_fertig);
}

int ErgebnisseController::wettkampf_id() const
{
    return combobox_data(m_pages.ergebnisse.comboBoxErgebnisseWettkampf, 0);
}

Ergebnisse::ModusGesamtzeit ErgebnisseController::Auswahl::wertung() const
{
    return static_cast<Ergebnisse::ModusGesamtzeit>(wettkampf.modus_wertung.toInt());
}

QString ErgebnisseController::verband() const
{
    const QComboBox *box = m_pages.ergebnisse.comboBoxErgebnisseVerbaende;
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

ErgebnisseController::Auswahl ErgebnisseController::auswahl() const
{
    const Ui_PageErgebnisse &f = m_pages.ergebnisse;
    Auswahl a;
    a.wettkampf_id = wettkampf_id();
    a.lauf = combobox_data(f.comboBoxErgebnisseLauf, 1);
    if (a.wettkampf_id != 0)
        if (const auto race = KovraDatabase::fetch_entity<TableWettkaempfe>(a.wettkampf_id))
            a.wettkampf = *race;
    a.verband = verband();
    a.verband_modus = static_cast<Ergebnisse::ModusVerband>(f.comboBoxErgebnisseVerbandModus->currentData().toInt());
    a.team_size = f.spinBoxErgebnisseTeamwertung->value();
    a.zwischenzeiten = f.checkBoxErgebnisseZwischenzeitenAnzeigen->isChecked();
    a.ak_modus = a.verband_modus == Ergebnisse::ModusVerband::Teamwertung
                     ? Ergebnisse::ModusKlasse::AlleZusammen
                     : static_cast<Ergebnisse::ModusKlasse>(f.comboBoxErgebnisseAltersklassen->currentData().toInt());
    return a;
}

Ergebnisse::Auswahl ErgebnisseController::Auswahl::liste() const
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

Ergebnisse::Druckauswahl ErgebnisseController::Auswahl::druck(const QVariantMap &veranstaltung) const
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
