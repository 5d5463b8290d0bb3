/*
 * Shows a race in the widgets of a loaded form and turns the widgets back into one RaceInput when
 * the user confirms. The constructor first loads the form and looks up its widgets, then attaches
 * item data to the combo boxes, connects the scoring rules and last fills in the stored race or
 * the event's dates. Selection and reading go through the item data, not the visible texts, so the
 * data has to be in place before the rules run. Ok runs accepted(), which builds `data`, before
 * the dialog closes; Cancel leaves `data` as it was.
 */
#include "ui/dialogs/dialog_wettkampf_bearbeiten.h"

#include "core/constants.h"
#include "core/exceptions.h"
#include "database/database.h"
#include "ui/comboboxes.h"
#include "ui/dialogs/form_loader.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace {

using Kovra::Rennkategorie;
using Wertung = ResultModes::ModusGesamtzeit;

// The order must follow the entries of comboBoxKategorie in the form: set_item_data pairs both by
// position, so a moved entry would be stored as a different category.
const QList<int> kategorien = {int(Rennkategorie::Vereinsrennen),
                               int(Rennkategorie::DsvPunkterennen),
                               int(Rennkategorie::DsvSchuelerpunkteKat1),
                               int(Rennkategorie::DsvSchuelerpunkteKat2),
                               int(Rennkategorie::DsvSchuelerpunkteKat3),
                               int(Rennkategorie::DsvU12KidsCross),
                               int(Rennkategorie::PistenbuchDe),
                               int(Rennkategorie::VielseitigkeitPistenbuchDe)};
// The order matters twice: it labels the entries of comboBoxWertung, and
// select_wertung_for_kategorie picks Addition as index 0 and Penalty as index 2.
const QList<int> wertungen = {int(Wertung::Addition), int(Wertung::Best), int(Wertung::Penalty)};
// The empty first entry stands for no discipline; the constructor gives it a null QVariant instead
// of a text.
const QStringList disziplinen = {QString(), "SL", "RS", "SG", "A", "RC", "SC"};

void set_item_data(QComboBox *box, const QList<QVariant> &data)
{
    // Stops at the shorter of the two lists: with eight values and a box of seven items the last
    // value is dropped, and with more items than values the surplus items get no data from here.
    for (int i = 0; i < data.size() && i < box->count(); ++i)
        box->setItemData(i, data[i]);
}

} // namespace

// In the body the plain names of the two ids mean the parameters, which hide the members of the
// same name; writing to a member needs `this->`.
DialogWettkampfBearbeiten::DialogWettkampfBearbeiten(QWidget *parent, const QVariant &veranstaltungs_id,
                                                     const QVariant &wettkampf_id)
    : QDialog(parent), wettkampf_id(wettkampf_id), veranstaltungs_id(veranstaltungs_id)
{
    if (wettkampf_id.isNull() && veranstaltungs_id.isNull())
        throw KovraLogicException(tr("Es muss entweder eine Veranstaltungs-Id oder eine Wettkampf-Id an den "
                                     "Wettkampf-Dialog übergeben werden."));
    // The widgets exist only after this call, so each child() lookup has to come later.
    load_dialog_form(*this, QStringLiteral("ui/DialogAddRace.ui"));
    m_kategorie = child<QComboBox>("comboBoxKategorie");
    m_wertung = child<QComboBox>("comboBoxWertung");
    m_disziplin = child<QComboBox>("comboBoxDisziplin");
    m_startreihenfolge = child<QComboBox>("comboBoxStartreihenfolge");
    m_name = child<QLineEdit>("lineEditName");
    m_code = child<QLineEdit>("lineEditRaceId");
    m_schiedsrichter = child<QLineEdit>("lineEditSchiedsrichter");
    m_rennleiter = child<QLineEdit>("lineEditRennleiter");
    m_trainer = child<QLineEdit>("lineEditTrainer");
    m_zeitnehmer = child<QLineEdit>("lineEditZeitnehmer");
    m_laeufe = child<QSpinBox>("spinBoxLaeufe");
    // Set before fill() runs, because the spin box clamps setValue to its range: a stored 0 would
    // show as 1.
    m_laeufe->setRange(1, Kovra::MAX_LAEUFE);
    m_swlt_id = child<QSpinBox>("spinBoxSwltId");
    m_min_zuschlag = child<QSpinBox>("spinBoxMinZuschlag");
    m_max_punkte = child<QSpinBox>("spinBoxMaxZuschlag");
    m_penalty = child<QSpinBox>("spinBoxPenalty");
    m_datum = child<QDateEdit>("dateEditDatum");
    m_startzeit1 = child<QTimeEdit>("timeEditStartzeit1");
    m_startzeit2 = child<QTimeEdit>("timeEditStartzeit2");
    select_first_section_on_focus(m_startzeit1);
    select_first_section_on_focus(m_startzeit2);
    m_buttons = child<QDialogButtonBox>("buttonBox");
    // Both runs' fields must be there before the dialog is used. Each takes a course setter's
    // name, however narrow the layout would make it.
    for (const int lauf : {1, 2})
        for (QLineEdit *field : lauf_felder(lauf).all())
            field->setMinimumWidth(field->fontMetrics().averageCharWidth() * course_field_chars);

    // The values are collected before accept() closes the dialog, so a caller returning from
    // exec() finds `data` complete. The unqualified accepted() is this class's own method, which
    // hides the QDialog signal of that name.
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        accepted();
        accept();
    });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(child<QPushButton>("pushButtonDatenUebernehmen"), &QPushButton::clicked, this,
            &DialogWettkampfBearbeiten::copy_data_from_first_run);
    ComboBoxes::combobox_startreihenfolge_1_init(m_startreihenfolge);
    set_item_data(m_kategorie, {kategorien.begin(), kategorien.end()});
    set_item_data(m_wertung, {wertungen.begin(), wertungen.end()});
    // Index 0 keeps a null value, which fill() selects for an empty discipline and which
    // accepted() reads back as an empty string.
    QList<QVariant> disziplin_data = {QVariant()};
    for (int i = 1; i < disziplinen.size(); ++i)
        disziplin_data << disziplinen[i];
    set_item_data(m_disziplin, disziplin_data);
    // Connected after the item data is set, since both slots read currentData(), and before
    // fill(), so that loading a race also updates whether the penalty field is enabled.
    connect(m_kategorie, &QComboBox::currentIndexChanged, this, &DialogWettkampfBearbeiten::select_wertung_for_kategorie);
    connect(m_wertung, &QComboBox::currentIndexChanged, this, &DialogWettkampfBearbeiten::set_penalty_enabled);
    // The signal comes only with a change of the index, so the state for the initial selection is
    // set by hand.
    set_penalty_enabled();

    // The race id takes precedence: when both ids are passed, the event id is replaced by the one
    // stored with the race.
    if (!wettkampf_id.isNull()) {
        setWindowTitle(tr("Rennen bearbeiten"));
        const auto race = KovraDatabase::fetch_entity<TableWettkaempfe>(wettkampf_id);
        if (!race)
            throw KovraRuntimeException(tr("Das Rennen %1 existiert nicht.").arg(wettkampf_id.toString()));
        this->veranstaltungs_id = race->veranstaltungs_id;
        fill(RaceInput::aus_datensatz(*race));
    } else {
        setWindowTitle(tr("neues Rennen anlegen"));
        const auto event = KovraDatabase::fetch_entity<TableVeranstaltungen>(veranstaltungs_id);
        if (!event)
            throw KovraRuntimeException(tr("Die Veranstaltung %1 existiert nicht.").arg(veranstaltungs_id.toString()));
        const DateRange range = Wettkampf::dialog_datumsbereich(event->datum_von, event->datum_bis);
        // The range goes first because the edit keeps its date within it. Only a new race gets
        // this range here; an edited race just shows its stored date.
        m_datum->setDateRange(range.min_date, range.max_date);
        m_datum->setDate(range.min_date);
    }
}

// Looks a widget up by type and object name and throws when there is none, so the member pointers
// set from it are not null once the constructor is through. The template can be defined here
// because it is private and used in this file only.
template <typename T>
T *DialogWettkampfBearbeiten::child(const QString &name) const
{
    T *widget = findChild<T *>(name);
    if (!widget)
        throw KovraRuntimeException(tr("Im Formular des Rennens fehlt \"%1\".").arg(name));
    return widget;
}

// Finds the fields of run 1 or 2 by the number at the end of their object names: "Strecke" and run
// 2 give "lineEditStrecke2". Each call searches the form anew, and another run number throws
// unless the form has such fields.
DialogWettkampfBearbeiten::LaufFelder DialogWettkampfBearbeiten::lauf_felder(int lauf) const
{
    const QString n = QString::number(lauf);
    auto edit = [this, &n](const char *name) { return child<QLineEdit>(QLatin1String("lineEdit") + name + n); };
    // The values go to the members of LaufFelder by position, "RA" as the eighth to
    // richtungsaenderungen. All have the same type, so swapping two would compile and silently mix
    // up the fields.
    return {edit("Strecke"), edit("Laenge"),  edit("Homo"), edit("HoeheStart"), edit("HoeheZiel"), edit("Kurssetzer"),
            edit("Tore"),    edit("RA"),      edit("Wetter"), edit("Schnee"),  edit("Temp")};
}

void DialogWettkampfBearbeiten::fill(const RaceInput &eingabe)
{
    // The category first: its automatic scoring choice must not win over the stored one.
    combobox_set_current_data(m_kategorie, eingabe.modus);
    combobox_set_current_data(m_disziplin, eingabe.disziplin.isEmpty() ? QVariant() : QVariant(eingabe.disziplin));
    combobox_set_current_data(m_startreihenfolge, eingabe.modus_auslosung);
    combobox_set_current_data(m_wertung, eingabe.modus_wertung);
    m_name->setText(eingabe.name);
    m_code->setText(eingabe.code);
    m_laeufe->setValue(eingabe.laeufe);
    // Without a valid stored date the widget keeps the one it shows, and accepted() then returns
    // that one. The same goes for the two start times below.
    if (eingabe.datum.isValid())
        m_datum->setDate(eingabe.datum);
    m_rennleiter->setText(eingabe.rennleiter);
    m_schiedsrichter->setText(eingabe.schiedsrichter);
    m_trainer->setText(eingabe.trainer);
    m_zeitnehmer->setText(eingabe.zeitnehmer);
    m_min_zuschlag->setValue(eingabe.min_zuschlag);
    m_max_punkte->setValue(eingabe.max_punkte);
    m_swlt_id->setValue(eingabe.startwerk_de_vnr);
    m_penalty->setValue(eingabe.penalty);
    if (eingabe.startzeit.isValid())
        m_startzeit1->setTime(eingabe.startzeit);
    if (eingabe.startzeit2.isValid())
        m_startzeit2->setTime(eingabe.startzeit2);
    // The run data counts from 0, the form's fields from 1: lauf_daten[0] belongs to the widgets
    // ending in 1.
    for (int run = 0; run < 2; ++run) {
        const RunData &d = eingabe.lauf_daten[run];
        const LaufFelder f = lauf_felder(run + 1);
        f.strecke->setText(d.strecke);
        f.laenge->setText(d.laenge);
        f.homo->setText(d.homo);
        f.hoehe_start->setText(d.hoehe_start);
        f.hoehe_ziel->setText(d.hoehe_ziel);
        f.kurssetzer->setText(d.kurssetzer);
        f.tore->setText(d.tore);
        f.richtungsaenderungen->setText(d.richtungsaenderungen);
        f.wetter->setText(d.wetter);
        f.schnee->setText(d.schnee);
        f.temp->setText(d.temp);
    }
}

// Starts from a fresh RaceInput and replaces `data` as a whole at the end. The ids are carried
// over from the members, and the texts are taken as typed, neither trimmed nor checked.
void DialogWettkampfBearbeiten::accepted()
{
    RaceInput e;
    e.wettkampf_id = wettkampf_id;
    e.veranstaltungs_id = veranstaltungs_id;
    e.disziplin = m_disziplin->currentData().toString();
    e.name = m_name->text();
    e.code = m_code->text();
    e.laeufe = m_laeufe->value();
    e.datum = m_datum->date();
    e.startzeit = m_startzeit1->time();
    e.startzeit2 = m_startzeit2->time();
    e.modus = m_kategorie->currentData().toInt();
    e.modus_auslosung = m_startreihenfolge->currentData().toInt();
    e.modus_wertung = m_wertung->currentData().toInt();
    e.startwerk_de_vnr = m_swlt_id->value();
    e.min_zuschlag = m_min_zuschlag->value();
    e.max_punkte = m_max_punkte->value();
    // Read whatever the scoring is: a disabled spin box still returns its value, so a stored
    // penalty survives an edit under another scoring.
    e.penalty = m_penalty->value();
    e.schiedsrichter = m_schiedsrichter->text();
    e.rennleiter = m_rennleiter->text();
    e.trainer = m_trainer->text();
    e.zeitnehmer = m_zeitnehmer->text();
    for (int run = 0; run < 2; ++run) {
        const LaufFelder f = lauf_felder(run + 1);
        // Filled by position, so the order here must match the order of the fields in RunData.
        e.lauf_daten[run] = {f.strecke->text(),    f.laenge->text(), f.homo->text(), f.hoehe_start->text(),
                             f.hoehe_ziel->text(), f.kurssetzer->text(), f.tore->text(),
                             f.richtungsaenderungen->text(), f.wetter->text(), f.schnee->text(), f.temp->text()};
    }
    data = e;
}

// Disabling leaves the number in the field, so it is there again when the user switches back to
// penalty scoring.
void DialogWettkampfBearbeiten::set_penalty_enabled()
{
    m_penalty->setEnabled(m_wertung->currentData().toInt() == int(Wertung::Penalty));
}

// Corrects the scoring after a change of category. A points race loses only best-run scoring and
// falls back to Addition, while a chosen penalty scoring stays; the kids' cross is set to Penalty
// whatever was chosen. Each index change made here triggers set_penalty_enabled through its
// signal.
void DialogWettkampfBearbeiten::select_wertung_for_kategorie()
{
    const int kategorie = m_kategorie->currentData().toInt();
    const bool punkterennen = kategorie == int(Rennkategorie::DsvPunkterennen)
                              || kategorie == int(Rennkategorie::DsvSchuelerpunkteKat1)
                              || kategorie == int(Rennkategorie::DsvSchuelerpunkteKat2)
                              || kategorie == int(Rennkategorie::DsvSchuelerpunkteKat3);
    if (punkterennen && m_wertung->currentData().toInt() == int(Wertung::Best))
        m_wertung->setCurrentIndex(0);
    else if (kategorie == int(Rennkategorie::DsvU12KidsCross))
        m_wertung->setCurrentIndex(2);
}

// Relies on all() listing the fields of both runs in the same order. Each field of the second run
// is overwritten, also by an empty text.
void DialogWettkampfBearbeiten::copy_data_from_first_run()
{
    const QList<QLineEdit *> from = lauf_felder(1).all();
    const QList<QLineEdit *> to = lauf_felder(2).all();
    for (qsizetype i = 0; i < from.size(); ++i)
        to.at(i)->setText(from.at(i)->text());
}
