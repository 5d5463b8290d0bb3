/*
 * Runs the certificates page as a chain: showing it refills the event box, that refills the race
 * box, and a race change clears some lines and ends in urkunden_update. That method stores an
 * edited field, fills the text fields, and sets the preview together with the source for printing.
 * The choices and texts live in the widgets and are read from them when needed; the state kept
 * beside them is the print source and whether the mode boxes are connected. The modes are item
 * data of their boxes, so verbinde_modi has to run before the first rebuild.
 */
#include "mainwindow/urkunden/urkunden_handler.h"

#include "core/app_context.h"
#include "core/helper.h"
#include "mainwindow/window_helpers.h"
#include "ui/comboboxes.h"
#include "ui/shell/guarded.h"
#include "ui/shell/windowseams.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>

#include <iterator>

UrkundenHandler::UrkundenHandler(QObject *parent, const WindowServices &services, const UrkundenHandlerWidgets &widgets)
    : QObject(parent), m_services(services), m_widgets(widgets)
{
}

// With nothing selected the item data is invalid and toInt() gives 0, which urkunden_update treats
// as no event.
int UrkundenHandler::veranstaltung_id() const
{
    return m_widgets.comboBoxUrkundenVeranstaltung->currentData().toInt();
}

int UrkundenHandler::wettkampf_id() const
{
    return m_widgets.comboBoxUrkundenWettkampf->currentData().toInt();
}

// Relies on the item data verbinde_modi writes; without data the cast would get 0 whatever entry
// is shown.
Ergebnisse::ModusVerband UrkundenHandler::verband_modus() const
{
    return Ergebnisse::ModusVerband(m_widgets.comboBoxUrkundenVerbandModus->currentData().toInt());
}

Ergebnisse::ModusKlasse UrkundenHandler::ak_modus() const
{
    return Ergebnisse::ModusKlasse(m_widgets.comboBoxUrkundenAltersklassen->currentData().toInt());
}

// The first entry does not count as an association: index 0 and an empty box (-1) both give "".
QString UrkundenHandler::verband() const
{
    const QComboBox *box = m_widgets.comboBoxUrkundenVerbaende;
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

CertificateTexts UrkundenHandler::texte() const
{
    const UrkundenHandlerWidgets &f = m_widgets;
    const QComboBox *bild = f.comboBoxUrkundenBild;
    // An image entry with the data -1 stands for the resource 1x1.png; with other entries the
    // shown text itself is the path.
    return {.veranstalter = f.lineEditUrkundenVeranstalter->text(),
            .veranstaltung = f.lineEditUrkundenVeranstaltung->text(),
            .disziplin = f.lineEditUrkundenDisziplin->text(),
            .vereinsleitung = f.lineEditUrkundenVereinsleitung->text(),
            .kampfgericht = f.lineEditUrkundenKampfgericht->text(),
            .ortdatum = f.lineEditUrkundenOrtDatum->text(),
            .meistertitel = f.lineEditUrkundenMeistertitel->text(),
            .urkunden_plaetze = f.spinBoxUrkundenPlaetze->value(),
            .image_path = bild->currentData().toInt() == -1 ? VelmorAppContext::get_resource(QStringLiteral("1x1.png"))
                                                            : bild->currentText()};
}

// The widgets may not take a value as given: the spin box limits it to its range, and an image
// path not in the box leaves the selection alone. Read texte() again afterwards to get what the
// page holds.
void UrkundenHandler::felder_setzen(const CertificateTexts &texte)
{
    const UrkundenHandlerWidgets &f = m_widgets;
    f.lineEditUrkundenVeranstalter->setText(texte.veranstalter);
    f.lineEditUrkundenVeranstaltung->setText(texte.veranstaltung);
    f.lineEditUrkundenDisziplin->setText(texte.disziplin);
    f.lineEditUrkundenVereinsleitung->setText(texte.vereinsleitung);
    f.lineEditUrkundenKampfgericht->setText(texte.kampfgericht);
    f.lineEditUrkundenOrtDatum->setText(texte.ortdatum);
    f.lineEditUrkundenMeistertitel->setText(texte.meistertitel);
    f.spinBoxUrkundenPlaetze->setValue(texte.urkunden_plaetze);
    bild_waehlen(texte.image_path);
}

void UrkundenHandler::bilder_update()
{
    const QString ordner = m_services.user_data_path + QStringLiteral("/Urkunden");
    // Does nothing when the folder exists and also makes missing parent folders.
    QDir().mkpath(ordner);
    // Picking an image counts as an edit, so the handler names the field and the choice is stored
    // for the event.
    ComboBoxes::combobox_bilder_update(m_widgets.comboBoxUrkundenBild, ordner,
                                       {[this](int) { urkunden_update(QStringLiteral("image_path")); }});
}

void UrkundenHandler::bild_waehlen(const QString &path)
{
    QComboBox *box = m_widgets.comboBoxUrkundenBild;
    const int index = path.isEmpty() ? -1 : box->findText(path, Qt::MatchExactly);
    if (index < 0)
        return;
    // This runs inside urkunden_update, and the box's handler calls urkunden_update with
    // "image_path". With signals on, filling the fields could start another rebuild and store the
    // image as if the user had picked it.
    const QSignalBlocker still(box);
    box->setCurrentIndex(index);
}

void UrkundenHandler::verbinde_modi()
{
    const UrkundenHandlerWidgets &f = m_widgets;
    using MV = Ergebnisse::ModusVerband;
    using MK = Ergebnisse::ModusKlasse;
    // Modes are assigned by position, so the entries in the form must keep the order of these
    // arrays. The loops stop at the shorter side: a box with two entries gets the first two modes.
    const MV verband_modi[] = {MV::Alle, MV::MitVerbandswertung, MV::NurEinVerband};
    for (int i = 0; i < f.comboBoxUrkundenVerbandModus->count() && i < int(std::size(verband_modi)); ++i)
        f.comboBoxUrkundenVerbandModus->setItemData(i, int(verband_modi[i]));
    const MK klassen_modi[] = {MK::NachAltersklasse, MK::NachGeschlecht, MK::AlleZusammen, MK::NachStartreihenfolge};
    for (int i = 0; i < f.comboBoxUrkundenAltersklassen->count() && i < int(std::size(klassen_modi)); ++i)
        f.comboBoxUrkundenAltersklassen->setItemData(i, int(klassen_modi[i]));
    // The item data is written on each visit, but a second connection would rebuild the page twice
    // for one change.
    if (m_state.modi_verbunden)
        return;
    m_state.modi_verbunden = true;
    for (QComboBox *box : {f.comboBoxUrkundenVerbandModus, f.comboBoxUrkundenAltersklassen})
        connect(box, &QComboBox::currentIndexChanged, this,
                user_action(m_services.boxes, "urkunden_update", [this] { urkunden_update(); }));
}

void UrkundenHandler::urkunden_show()
{
    m_services.show_page(Page::Urkunden);
    // The modes must be in place before the boxes are refilled, because that ends in a rebuild
    // that reads them.
    verbinde_modi();
    urkunden_combobox_veranstaltungen_update();
}

void UrkundenHandler::urkunden_combobox_veranstaltungen_update()
{
    QComboBox *box = m_widgets.comboBoxUrkundenVeranstaltung;
    ComboBoxes::combobox_veranstaltungen_update(*m_services.seams.prompts, box,
                                                {[this](int) { urkunden_combobox_wettkaempfe_update(); },
                                                 [box](int) { WindowHelpers::combobox_adjust_label_styling(box); }});
    WindowHelpers::combobox_adjust_label_styling(box);
    // Called directly, so the race box and the preview are renewed whether or not the refill
    // reports a change.
    urkunden_combobox_wettkaempfe_update();
}

void UrkundenHandler::urkunden_combobox_wettkaempfe_update()
{
    const UrkundenHandlerWidgets &f = m_widgets;
    ComboBoxes::combobox_wettkaempfe_update(*m_services.seams.prompts, f.comboBoxUrkundenVeranstaltung,
                                            f.comboBoxUrkundenWettkampf, nullptr,
                                            {[this](int) { urkunden_wettkampf_changed(); }});
    WindowHelpers::combobox_adjust_label_styling(f.comboBoxUrkundenWettkampf);
    // Another event's lines must not stay on the certificates of this one.
    urkunden_wettkampf_changed();
}

// Empties the three lines before urkunden_update hands the fields to texte_fuellen, so the
// previous race's values do not go in. The other fields go in as they stand.
void UrkundenHandler::urkunden_wettkampf_changed()
{
    const UrkundenHandlerWidgets &f = m_widgets;
    WindowHelpers::combobox_adjust_label_styling(f.comboBoxUrkundenWettkampf);
    f.lineEditUrkundenDisziplin->clear();
    f.lineEditUrkundenVeranstaltung->clear();
    f.lineEditUrkundenOrtDatum->clear();
    urkunden_update();
}

// The order matters: images first, then storing and filling the texts, then the associations, and
// last the rows and the preview, which read all of these from the widgets.
void UrkundenHandler::urkunden_update(const QString &changed_field)
{
    const UrkundenHandlerWidgets &f = m_widgets;
    f.labelUrkundenSchriftenwarnung->setText(Urkunden::schriftenwarnung());
    const int wettkampf = wettkampf_id();
    if (wettkampf == 0) {
        f.lineEditUrkundenVeranstalter->setPlaceholderText(::tr("z.B. Skiclub Musterstadt e.V."));
        f.lineEditUrkundenKampfgericht->setPlaceholderText(::tr("z.B. Max Mustermann"));
        f.lineEditUrkundenVereinsleitung->setPlaceholderText(::tr("z.B. Max Mustermann"));
        f.lineEditUrkundenMeistertitel->setPlaceholderText(::tr("z.B. Deutscher Meister"));
    }
    // The image box must be filled before texte() reads its path and before bild_waehlen looks for
    // one in it.
    bilder_update();

    const int veranstaltung = veranstaltung_id();
    if (veranstaltung > 0) {
        // The edit is stored before the fields are filled for the same event, since filling
        // replaces what they show.
        if (!changed_field.isEmpty())
            Urkunden::einstellung_speichern(veranstaltung, wettkampf, changed_field, texte());
        felder_setzen(Urkunden::texte_fuellen(veranstaltung, wettkampf, texte()));
    }

    ComboBoxes::combobox_verbaende_update(f.comboBoxUrkundenVerbaende, wettkampf,
                                          {[this](int) { urkunden_update(); }});
    f.textEditUrkundenVorschau->clear();
    // Reset before the check for a race, so that without one the preview is empty and
    // urkunden_drucken finds nothing to print.
    m_state.print_source.reset();
    if (wettkampf == 0)
        return;
    // Must follow the refill of the association box, whose current entry goes into the query.
    const QList<OrderedRecord> zeilen = ergebnisliste();
    const CertificateTexts urkundentexte = texte();
    const Ergebnisse::ModusVerband modus = verband_modus();
    Urkunden::dokument_setzen(*f.textEditUrkundenVorschau->document(), zeilen, urkundentexte, modus);
    // The same certificates, made anew where they are printed; certificates carry no footer.
    PrintJob::Source quelle;
    // Rows, texts and mode are captured by value because the function outlives this call. Printing
    // therefore gives the state of the last rebuild, even if a field has been changed since.
    quelle.fill = [zeilen, urkundentexte, modus](QTextDocument &document) {
        Urkunden::dokument_setzen(document, zeilen, urkundentexte, modus);
    };
    quelle.screen_dpi = f.textEditUrkundenVorschau->logicalDpiX();
    quelle.left_margin = false;
    quelle.options.footer = false;
    m_state.print_source = std::move(quelle);
}

// Reads the four choices at the time of the call, so the result can differ from the preview if the
// data changed after the last rebuild.
QList<OrderedRecord> UrkundenHandler::ergebnisliste() const
{
    return Urkunden::ergebnisliste(wettkampf_id(), verband(), verband_modus(), ak_modus());
}

QString UrkundenHandler::preview_html() const
{
    return m_widgets.textEditUrkundenVorschau->toHtml();
}
