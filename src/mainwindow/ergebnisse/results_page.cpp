// The results page: opening it, the selection boxes, the results table and its refresh.

#include "mainwindow/ergebnisse/results_page.h"

#include "mainwindow/ergebnisse/result_files.h"
#include "mainwindow/ergebnisse/results_preview.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/exceptions.h"
#include "core/settings.h"
#include "database/database.h"
#include "database/table_definitions_views.h"
#include "mainwindow/table_reads.h"
#include "mainwindow/window_helpers.h"
#include "ui/shell/windowseams.h"
#include "models/q_sql_table_models.h"
#include "ui/comboboxes.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>

#include <memory>

// Only stores what it is given. Item data, connections and the table model are set up in
// ergebnisse_show().
ResultsPage::ResultsPage(QObject *parent, const WindowServices &services, const ResultsPageWidgets &widgets,
                         ResultsPreview &vorschau, TableReads &reads)
    : QObject(parent), m_services(services), m_widgets(widgets), m_vorschau(vorschau), m_reads(reads)
{
}

// 0 stands for no race throughout the page.
int ResultsPage::wettkampf_id() const
{
    return ErgebnissePage::combobox_data(m_widgets.comboBoxErgebnisseWettkampf, 0);
}

int ResultsPage::veranstaltung_id() const
{
    return m_widgets.comboBoxErgebnisseVeranstaltung->currentData().toInt();
}

QString ResultsPage::verband() const
{
    const QComboBox *box = m_widgets.comboBoxErgebnisseVerbaende;
    // Index 0 is the entry for no particular association and -1 is an empty box; both give an
    // empty name.
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

// Read afresh from the boxes and the database at each call, so a caller that needs one consistent
// state keeps the returned copy.
ResultsChoice ResultsPage::auswahl() const
{
    const ResultsPageWidgets &f = m_widgets;
    ResultsChoice a;
    a.wettkampf_id = wettkampf_id();
    a.lauf = ErgebnissePage::combobox_data(f.comboBoxErgebnisseLauf, 1);
    // If the race cannot be fetched, its id stays set while `wettkampf` keeps its defaults, and
    // laeufe() then depends on those.
    if (a.wettkampf_id != 0)
        if (const auto race = KovraDatabase::fetch_entity<TableWettkaempfe>(a.wettkampf_id))
            a.wettkampf = *race;
    a.verband = verband();
    // Relies on the item data that ergebnisse_show() writes into the box; without it toInt() would
    // give 0 for every entry.
    a.verband_modus = static_cast<Ergebnisse::ModusVerband>(f.comboBoxErgebnisseVerbandModus->currentData().toInt());
    a.team_size = f.spinBoxErgebnisseTeamwertung->value();
    a.zwischenzeiten = f.checkBoxErgebnisseZwischenzeitenAnzeigen->isChecked();
    // A team scoring ignores the age class box. The box keeps its own selection, which counts
    // again as soon as another mode is chosen.
    a.ak_modus = a.verband_modus == Ergebnisse::ModusVerband::Teamwertung
                     ? Ergebnisse::ModusKlasse::AlleZusammen
                     : static_cast<Ergebnisse::ModusKlasse>(f.comboBoxErgebnisseAltersklassen->currentData().toInt());
    return a;
}

QString ResultsPage::file_stem() const
{
    // Both an event and a race are needed, otherwise the stem is empty. Short names "VE" and "RE"
    // give "ergebnisliste_VE_RE"; the run is not part of it.
    const QVariant veranstaltung = m_widgets.comboBoxErgebnisseVeranstaltung->currentData();
    const int race = wettkampf_id();
    if (!veranstaltung.isValid() || veranstaltung.toInt() == 0 || race == 0)
        return {};
    return QStringLiteral("ergebnisliste_%1_%2")
        .arg(KovraDatabase::get_veranstaltung_short_name(veranstaltung).toString(),
             KovraDatabase::get_wettkampf_short_name(race).toString());
}

void ResultsPage::ergebnisse_show()
{
    // The order matters: the modes get their item data before a refresh can read them, the model
    // exists before the first read is requested, and the stored choice is restored before the
    // final call, whose refresh may store the choice shown.
    const ResultsPageWidgets &f = m_widgets;
    f.labelErgebnisseHinweisKontextmenu->hide();
    m_services.show_page(Page::Ergebnisse);
    // The position in this list is the position in the box, so the order here has to match the
    // order of the box's entries.
    const QList<Ergebnisse::ModusVerband> verband_modi = {
        Ergebnisse::ModusVerband::Alle, Ergebnisse::ModusVerband::MitVerbandswertung,
        Ergebnisse::ModusVerband::NurEinVerband, Ergebnisse::ModusVerband::Teamwertung};
    // Bounded by the box as well: with three entries the fourth mode is simply not assigned.
    for (int i = 0; i < verband_modi.size() && i < f.comboBoxErgebnisseVerbandModus->count(); ++i)
        f.comboBoxErgebnisseVerbandModus->setItemData(i, int(verband_modi[i]));
    // Tied to the order of the entries in the age class box in the same way.
    const QList<Ergebnisse::ModusKlasse> klassen_modi = {
        Ergebnisse::ModusKlasse::NachAltersklasse, Ergebnisse::ModusKlasse::NachGeschlecht,
        Ergebnisse::ModusKlasse::AlleZusammen, Ergebnisse::ModusKlasse::NachStartreihenfolge};
    for (int i = 0; i < klassen_modi.size() && i < f.comboBoxErgebnisseAltersklassen->count(); ++i)
        f.comboBoxErgebnisseAltersklassen->setItemData(i, int(klassen_modi[i]));
    connect_signals_once();
    show_results_table();
    restore_choice();
    ergebnisse_combobox_veranstaltungen_update();
}

void ResultsPage::ergebnisse_verlassen()
{
    // Undoes show_results_table(): with the pointer null the next visit makes a new model, and a
    // refresh that still arrives clears the preview instead of reading. The flags for the
    // connections and the restored choice stay set, as the boxes live on between visits.
    m_reads.let_go(m_widgets.tableViewErgebnisliste);
    m_vorschau.builder().clear(tr("Die Seite wurde verlassen, bevor die Liste fertig war."));
    m_state.model = nullptr;
}

void ResultsPage::restore_choice()
{
    // Only the first visit restores; later ones keep what the boxes show.
    if (m_state.choice_restored)
        return;
    // Set before the settings are read, so unreadable settings are reported once and not at every
    // visit.
    m_state.choice_restored = true;
    int wettkampf_id = 0;
    int lauf = 0;
    // Both values are read into locals first. If the second read throws, the first is dropped too
    // and no half choice is applied.
    try {
        wettkampf_id = settings::get(m_services.config, settings::ergebnisse::wettkampf_id);
        lauf = settings::get(m_services.config, settings::ergebnisse::lauf);
    } catch (const KovraError &error) {
        qWarning().noquote() << "Die gespeicherte Wahl der Ergebnisseite ist unlesbar: " + error.message;
        return;
    }
    // Remembers what the settings already hold, so a refresh that arrives at this same choice does
    // not save it again.
    m_state.stored_choice = {wettkampf_id, lauf};
    // Only race and run are stored, so the event comes from the race's row. A race that is no
    // longer in the table yields no event, and the boxes stay untouched.
    const QVariant event = KovraDatabase::select_one_field(
        QStringLiteral("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = :id"), {{QStringLiteral(":id"), wettkampf_id}});
    const ResultsPageWidgets &f = m_widgets;
    // A race already selected in the box takes precedence over the stored one.
    if (!event.isValid() || ErgebnissePage::combobox_data(f.comboBoxErgebnisseWettkampf, 0) != 0)
        return;
    // The event goes first because the race box is filled according to the event box.
    combobox_preselect(f.comboBoxErgebnisseVeranstaltung, event.toInt());
    combobox_preselect(f.comboBoxErgebnisseWettkampf, wettkampf_id);
    // Run 1 is the box's own default; a single item would also stop the run box's refill.
    if (lauf > 1)
        combobox_preselect(f.comboBoxErgebnisseLauf, lauf);
}

void ResultsPage::store_choice(int wettkampf_id, int lauf)
{
    // Having no race is not stored, so an empty page does not erase the last choice. Refreshes
    // come often; after (12, 1) only a different pair such as (12, 2) reaches the settings.
    if (wettkampf_id == 0 || m_state.stored_choice == std::pair(wettkampf_id, lauf))
        return;
    // Updated before saving: if the save fails, the same pair is not tried at each refresh, but
    // the next different one is.
    m_state.stored_choice = {wettkampf_id, lauf};
    try {
        settings::set(m_services.config, settings::ergebnisse::wettkampf_id, wettkampf_id);
        settings::set(m_services.config, settings::ergebnisse::lauf, lauf);
        m_services.config.save();
    } catch (const KovraError &error) {
        // Logged and not passed on, because a choice that cannot be saved must not stop the
        // refresh that called this.
        qWarning().noquote() << "Die Wahl der Ergebnisseite konnte nicht gespeichert werden: " + error.message;
    }
}

void ResultsPage::connect_signals_once()
{
    // A second set of connections would run the refresh twice for each change.
    if (m_state.signals_connected)
        return;
    m_state.signals_connected = true;
    const ResultsPageWidgets &f = m_widgets;
    // The boxes for event, race, association and run are missing here because the functions that
    // fill them are given or connect their handlers.
    const auto update = user_action(m_services.boxes, "ergebnisse_update", [this] { ergebnisse_update(); });
    connect(f.comboBoxErgebnisseVerbandModus, &QComboBox::currentIndexChanged, this, update);
    connect(f.comboBoxErgebnisseAltersklassen, &QComboBox::currentIndexChanged, this, update);
    connect(f.spinBoxErgebnisseTeamwertung, &QSpinBox::valueChanged, this, update);
    connect(f.checkBoxErgebnisseZwischenzeitenAnzeigen, &QCheckBox::stateChanged, this, update);
}

QString ResultsPage::table_filter(const ResultsChoice &a) const
{
    // Race 12 with the single association A'B gives: wettkampf_id = 12 AND verband = 'A''B'. In
    // the other association modes the table shows the whole race.
    QString filter = QStringLiteral("wettkampf_id = %1").arg(a.wettkampf_id);
    if (a.verband_modus == Ergebnisse::ModusVerband::NurEinVerband) {
        // The driver writes the literal, so an apostrophe in the name stays inside it.
        QSqlField field(QStringLiteral("verband"), QMetaType(QMetaType::QString));
        field.setValue(a.verband);
        filter += QStringLiteral(" AND verband = ") + QSqlDatabase::database().driver()->formatValue(field);
    }
    return filter;
}

void ResultsPage::show_results_table()
{
    // One model serves a whole visit; ergebnisse_verlassen() resets the pointer.
    if (m_state.model)
        return;
    // Made without the chosen race's rows: those come with the refresh's own read.
    auto info = std::make_unique<TableVErgebnisliste>(true);
    info->sortiert_nach = QStringLiteral("startnummer");
    m_state.model = m_reads.make(m_widgets.tableViewErgebnisliste, std::move(info));
    // Queued: the refresh reselects the model, which must not happen inside its own submit.
    connect(m_state.model, &KovraSqlTableModel::submitted, this,
            user_action(m_services.boxes, "ergebnisse_update", [this] { ergebnisse_update(); }), Qt::QueuedConnection);
}

void ResultsPage::read_posted_table()
{
    // Carries out the read that read_table() has requested, for a caller that cannot wait for its
    // turn.
    m_reads.read_now(m_widgets.tableViewErgebnisliste);
}

void ResultsPage::read_table(const ResultsChoice &a)
{
    // There is no model once the page has been left, so there is nothing to read and the preview
    // is emptied.
    if (!m_state.model) {
        m_vorschau.builder().clear();
        return;
    }
    // The callback holds its own copy of the choice, so table_shown() works with the choice the
    // rows were requested for, even if a box has changed since.
    m_reads.read(m_widgets.tableViewErgebnisliste, table_filter(a), [this, a] { table_shown(a); });
}

void ResultsPage::table_shown(const ResultsChoice &a)
{
    // Columns are set even when no rows came, then the preview follows: it is built only for a
    // race with rows and cleared otherwise, so no list of an earlier race remains.
    show_columns_of_runs(a.laeufe());
    // After the read: the preview's worker reads the same race, and the two would contend.
    if (a.wettkampf_id != 0 && m_state.model->rowCount() > 0)
        m_vorschau.vorschau_update(a);
    else
        m_vorschau.builder().clear();
}

void ResultsPage::ergebnisse_toggle_vorschau()
{
    QWidget *vorschau = m_widgets.widgetErgebnisseVorschau;
    // Changes the visibility only; table_shown() hands the choice to the preview regardless of it.
    vorschau->setVisible(!vorschau->isVisible());
}

void ResultsPage::ergebnisse_combobox_veranstaltungen_update()
{
    // Head of the chain event, race, refresh: a change in one box refills the next, and the last
    // step is ergebnisse_update().
    QComboBox *box = m_widgets.comboBoxErgebnisseVeranstaltung;
    ComboBoxes::combobox_veranstaltungen_update(
        *m_services.seams.prompts, box,
        {[this](int) { ergebnisse_combobox_wettkaempfe_update(); },
         [box](int) { WindowHelpers::combobox_adjust_label_styling(box); }});
    WindowHelpers::combobox_adjust_label_styling(box);
    // Called directly as well, so the race box follows even if filling the event box set off no
    // handler.
    ergebnisse_combobox_wettkaempfe_update();
}

void ResultsPage::ergebnisse_combobox_wettkaempfe_update()
{
    const ResultsPageWidgets &f = m_widgets;
    ComboBoxes::combobox_wettkaempfe_update(*m_services.seams.prompts, f.comboBoxErgebnisseVeranstaltung,
                                            f.comboBoxErgebnisseWettkampf, nullptr,
                                            {[this](int) { ergebnisse_update(); }});
    // The direct call makes sure of a refresh when the selected race did not change during the
    // fill.
    ergebnisse_update();
}

void ResultsPage::laeufe_update(int laeufe)
{
    QComboBox *box = m_widgets.comboBoxErgebnisseLauf;
    // The items are numbered 1 to n, so an equal count means that they already fit; the selected
    // run stays.
    if (box->count() == laeufe)
        return;
    // Taken before clear(), which would lose it.
    const int previous = ErgebnissePage::combobox_data(box, 1);
    // Refilled without its handler, so the refill itself computes nothing.
    disconnect(box, &QComboBox::currentIndexChanged, nullptr, nullptr);
    box->clear();
    for (int lauf = 1; lauf <= laeufe; ++lauf)
        box->addItem(QString::number(lauf) + tr(". Lauf"), lauf);
    // Run n sits at index n - 1. With run 2 selected, a race with 3 runs gets index 1 and keeps
    // run 2; a race with 1 run gets index 0.
    box->setCurrentIndex(previous <= laeufe ? previous - 1 : 0);
    // Connected only after the index is set. The disconnect above removes every receiver of this
    // signal, so another handler for this box would have to be connected again here too.
    connect(box, &QComboBox::currentIndexChanged, this,
            user_action(m_services.boxes, "ergebnisse_update", [this] { ergebnisse_update(); }));
}

void ResultsPage::show_columns_of_runs(int laeufe)
{
    QTableView *view = m_widgets.tableViewErgebnisliste;
    // Goes through all possible runs, not just those of the race, so columns hidden for an earlier
    // race come back. With 2 runs the columns of runs 1 and 2 are shown and those from 3 on
    // hidden.
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf) {
        const QString zeit = QStringLiteral("zeit_%1").arg(lauf);
        for (const QString &column : {zeit, zeit + QStringLiteral("_gueltig"), QStringLiteral("kommentar_%1").arg(lauf),
                                      zeit + QStringLiteral("_zwischenzeit_1"), zeit + QStringLiteral("_zwischenzeit_2")})
            view->setColumnHidden(m_state.model->fieldIndex(column), lauf > laeufe);
    }
}

void ResultsPage::ergebnisse_update()
{
    // Handlers and queued calls can still arrive while the window closes; they must not start a
    // read then.
    if (m_services.closing())
        return;
    ++m_state.refresh;
    const ResultsPageWidgets &f = m_widgets;
    // A first reading of the boxes. Run and association are read again below, since their boxes
    // are refilled to suit this race.
    ResultsChoice a = auswahl();
    laeufe_update(a.laeufe());
    // The refill can change the run: going from run 3 of one race to a race with 1 run leaves 3 in
    // `a` until this line sets 1.
    a.lauf = ErgebnissePage::combobox_data(f.comboBoxErgebnisseLauf, 1);
    // Stored only now, so the settings get the run that fits the race.
    store_choice(a.wettkampf_id, a.lauf);

    // Needs the race id; the name is taken from the box afterwards because the fill may have
    // changed the selection.
    ComboBoxes::combobox_verbaende_update(f.comboBoxErgebnisseVerbaende, a.wettkampf_id,
                                          {[this](int) { ergebnisse_update(); }});
    a.verband = verband();
    // Read in a turn of its own, so that a large race does not add its read to the work of the
    // turn that switched the page or the choice; refreshes until then read once.
    read_table(a);

    // Page 0 belongs to no association scoring and page 2 to teams; the two remaining modes share
    // page 1.
    switch (a.verband_modus) {
    case Ergebnisse::ModusVerband::Alle:
        f.stackedWidgetErgebnisseVerbandswertung->setCurrentIndex(0);
        break;
    case Ergebnisse::ModusVerband::Teamwertung:
        f.stackedWidgetErgebnisseVerbandswertung->setCurrentIndex(2);
        break;
    default:
        f.stackedWidgetErgebnisseVerbandswertung->setCurrentIndex(1);
    }
    // Matches auswahl(), which ignores this box for a team scoring.
    f.comboBoxErgebnisseAltersklassen->setEnabled(a.verband_modus != Ergebnisse::ModusVerband::Teamwertung);
    f.pushButtonErgebnisseXmlSpeichern->setToolTip(ResultFiles::xml_tooltip(a));

    if (a.wettkampf_id != 0)
        mark_multiple_times(a.wettkampf_id);
}

void ResultsPage::mark_multiple_times(int race)
{
    // Finds start numbers with more than one time in the same run: two times of number 7 in run 2
    // give the row (7, 2). Entries with a run number of 0 or below do not count.
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT s.startnummer, z.lauf_nr FROM zeiten z JOIN starter s ON s.id = z.starter_id"
                       " WHERE z.wettkampf_id = :wettkampf_id AND z.lauf_nr > 0"
                       " GROUP BY s.startnummer, z.lauf_nr HAVING count(*) > 1 ORDER BY z.lauf_nr, s.startnummer"),
        {{QStringLiteral(":wettkampf_id"), race}});
    // The same rows in two groupings: by start number for colouring the cells, by run for the
    // message.
    QHash<int, QList<int>> columns_by_startnummer;
    QMap<int, QStringList> startnummern_by_lauf;
    // A failed query counts as an empty list here, so the marks and the hint are still brought up
    // to date before the return below.
    for (const QVariant &row : rows.value_or(QVariantList())) {
        const int startnummer = row.toList().value(0).toInt();
        const int lauf = row.toList().value(1).toInt();
        // The row (7, 2) adds the column of zeit_2 to number 7, and "#7" to the line of run 2.
        if (m_state.model)
            columns_by_startnummer[startnummer].append(m_state.model->fieldIndex(QStringLiteral("zeit_%1").arg(lauf)));
        startnummern_by_lauf[lauf].append(QStringLiteral("#") + QString::number(startnummer));
    }
    // Passed on even when empty, so cells coloured by an earlier refresh do not stay marked.
    if (m_state.model)
        m_state.model->set_ids_to_color(columns_by_startnummer);
    // The hint to the menu stays only while a marked cell offers it.
    m_widgets.labelErgebnisseHinweisKontextmenu->setVisible(!columns_by_startnummer.isEmpty());
    if (!rows || rows->isEmpty())
        return;

    QStringList lines = {tr("Für folgende Startnummer{0} wurden mehrere Einträge in einem Lauf gefunden:")
                             .replace(QLatin1String("{0}"), rows->size() > 1 ? QStringLiteral("n") : QString())};
    // QMap runs in key order, so the runs appear ascending; numbers 7 and 9 in run 2 give "2.
    // Lauf: #7, #9".
    for (auto it = startnummern_by_lauf.cbegin(); it != startnummern_by_lauf.cend(); ++it)
        lines << QString::number(it.key()) + tr(". Lauf: ") + it.value().join(QStringLiteral(", "));
    lines << tr("Bitte setze entweder auf der Zeitnahme-Seite oder in der Tabelle links auf dieser Seite den/die "
                "nicht zu wertenden Läufe auf")
          << tr("\"Zeit nicht werten\" (rechte Maustaste auf einem pink hinterlegten Feld)");
    // Comes last, when the cells that the text refers to are already marked.
    m_services.boxes.msg_box(QMessageBox::Warning, tr("Mehrere Laufzeiten gefunden"), lines.join(QLatin1Char('\n')),
                             QMessageBox::Ok, QMessageBox::Ok);
}
