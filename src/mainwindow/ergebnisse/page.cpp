// The results page: opening it, the selection boxes, the results table and its refresh.

#include "mainwindow/ergebnisse/page.h"

#include "mainwindow/ergebnisse/dateien.h"
#include "mainwindow/ergebnisse/vorschau.h"

#include "core/config.h"
#include "core/constants.h"
#include "core/exceptions.h"
#include "core/q_worker.h"
#include "core/settings.h"
#include "database/database.h"
#include "database/table_definitions_views.h"
#include "mainwindow/table_services.h"
#include "mainwindow/window_helpers.h"
#include "ui/shell/windowseams.h"
#include "models/gelesene_zeilen.h"
#include "models/q_sql_table_models.h"
#include "ui/comboboxes.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>
#include <QThreadPool>

#include <memory>

ResultsPage::ResultsPage(QObject *parent, const WindowServices &services, Ui_PageErgebnisse &page,
                         ResultsPreview &vorschau, QThreadPool &threadpool)
    : QObject(parent), m_services(services), m_page(page), m_vorschau(vorschau), m_threadpool(threadpool)
{
    // A timer and not a queued call: a queued call would run before the window paints the page
    // it switched to and before it takes the next input.
    m_table_read.setSingleShot(true);
    // Starting a waiting timer again only restarts it, so several refreshes in one turn lead to a
    // single timeout.
    m_table_read.setInterval(0);
    connect(&m_table_read, &QTimer::timeout, this,
            user_action(m_services.boxes, "ergebnisse_tabelle", [this] { read_table(); }));
}

// Opens the page in a fixed order: modes into the boxes, signals, table, stored choice, then the
// chain of box updates that ends in a refresh. The refresh reads the modes from the item data and
// marks cells in the model, so both have to be there first.
void ResultsPage::ergebnisse_show()
{
    Ui_PageErgebnisse &f = m_page;
    f.labelErgebnisseHinweisKontextmenu->hide();
    m_services.show_page(Page::Ergebnisse);
    const QList<Ergebnisse::ModusVerband> verband_modi = {
        Ergebnisse::ModusVerband::Alle, Ergebnisse::ModusVerband::MitVerbandswertung,
        Ergebnisse::ModusVerband::NurEinVerband, Ergebnisse::ModusVerband::Teamwertung};
    // Modes are matched to the form's items by position: item 0 gets Alle, item 3 Teamwertung.
    // Reordering the items in the form without this list would select the wrong mode.
    for (int i = 0; i < verband_modi.size() && i < f.comboBoxErgebnisseVerbandModus->count(); ++i)
        f.comboBoxErgebnisseVerbandModus->setItemData(i, int(verband_modi[i]));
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

// Undoes what ergebnisse_show() built. The read is dropped first so that a worker's late answer is
// ignored; a timer still waiting finds no model in read_table() and shows nothing. The null model
// makes the next visit create a new one.
void ResultsPage::ergebnisse_verlassen()
{
    drop_table_read();
    m_vorschau.aufbau().leeren(tr("Die Seite wurde verlassen, bevor die Liste fertig war."));
    TableServices::clear_model(m_page.tableViewErgebnisliste);
    m_state.model = nullptr;
}

// Brings back the race and run of the last session, once per page object. A race that no longer
// exists yields no event and leaves the boxes alone.
void ResultsPage::restore_choice()
{
    if (m_state.choice_restored)
        return;
    // Set before reading, so an unreadable setting is reported once and not at each visit.
    m_state.choice_restored = true;
    int wettkampf_id = 0;
    int lauf = 0;
    // Both values are read before either is used, so a failure at the second does not restore half
    // a choice.
    try {
        wettkampf_id = settings::get(m_services.config, settings::ergebnisse::wettkampf_id);
        lauf = settings::get(m_services.config, settings::ergebnisse::lauf);
    } catch (const KovraError &error) {
        qWarning().noquote() << "Die gespeicherte Wahl der Ergebnisseite ist unlesbar: " + error.message;
        return;
    }
    // Remembering the pair keeps store_choice() from writing back what was just read.
    m_state.stored_choice = {wettkampf_id, lauf};
    const QVariant event = KovraDatabase::select_one_field(
        QStringLiteral("SELECT veranstaltungs_id FROM wettkaempfe WHERE id = :id"), {{QStringLiteral(":id"), wettkampf_id}});
    Ui_PageErgebnisse &f = m_page;
    // A race already chosen in this session wins over the stored one.
    if (!event.isValid() || ErgebnissePage::combobox_data(f.comboBoxErgebnisseWettkampf, 0) != 0)
        return;
    combobox_preselect(f.comboBoxErgebnisseVeranstaltung, event.toInt());
    combobox_preselect(f.comboBoxErgebnisseWettkampf, wettkampf_id);
    // Run 1 is the box's own default; a single item would also stop the run box's refill.
    if (lauf > 1)
        combobox_preselect(f.comboBoxErgebnisseLauf, lauf);
}

// Called by each refresh but writes only when the pair changed. Race 0 is skipped, so an empty
// page does not erase the last real choice.
void ResultsPage::store_choice(int wettkampf_id, int lauf)
{
    if (wettkampf_id == 0 || m_state.stored_choice == std::pair(wettkampf_id, lauf))
        return;
    // Noted before the save, so a failing save warns once per choice instead of at each refresh.
    m_state.stored_choice = {wettkampf_id, lauf};
    try {
        settings::set(m_services.config, settings::ergebnisse::wettkampf_id, wettkampf_id);
        settings::set(m_services.config, settings::ergebnisse::lauf, lauf);
        m_services.config.save();
    } catch (const KovraError &error) {
        qWarning().noquote() << "Die Wahl der Ergebnisseite konnte nicht gespeichert werden: " + error.message;
    }
}

// The page is shown many times; without the flag each visit would add another connection and one
// change would refresh several times. The event, race, run and federation boxes get their handlers
// when they are filled.
void ResultsPage::connect_signals_once()
{
    if (m_state.signals_connected)
        return;
    m_state.signals_connected = true;
    Ui_PageErgebnisse &f = m_page;
    const auto update = user_action(m_services.boxes, "ergebnisse_update", [this] { ergebnisse_update(); });
    connect(f.comboBoxErgebnisseVerbandModus, &QComboBox::currentIndexChanged, this, update);
    connect(f.comboBoxErgebnisseAltersklassen, &QComboBox::currentIndexChanged, this, update);
    connect(f.spinBoxErgebnisseTeamwertung, &QSpinBox::valueChanged, this, update);
    connect(f.checkBoxErgebnisseZwischenzeitenAnzeigen, &QCheckBox::stateChanged, this, update);
}

// Gives the SQL condition for the table's rows. Race 12 with the single federation "SV d'Or"
// becomes wettkampf_id = 12 AND verband = 'SV d''Or'; the other modes show all rows of the race.
QString ResultsPage::table_filter(const ResultsChoice &a) const
{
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
    if (m_state.model)
        return;
    // Made without the chosen race's rows: those come with the refresh's own read.
    m_state.columns_to_fit = ErgebnissePage::auswahl(m_page).wettkampf_id != 0;
    QTableView *view = m_page.tableViewErgebnisliste;
    auto info = std::make_unique<TableVErgebnisliste>(true);
    info->sortiert_nach = QStringLiteral("startnummer");
    QSqlTableModel *model = m_services.tables.show_table_contents(std::move(info), view, table_filter({}));
    m_state.model = qobject_cast<KovraSqlTableModel *>(model);
    // The cast gives null for any other model class. Failing here is clearer than a null model
    // later, since reads and markings rely on this class's own methods.
    if (!m_state.model)
        throw KovraLogicException(QStringLiteral("Die Ergebnistabelle hat kein Ergebnismodell"));
    // Queued: the refresh reselects the model, which must not happen inside its own submit.
    connect(m_state.model, &KovraSqlTableModel::submitted, this,
            user_action(m_services.boxes, "ergebnisse_update", [this] { ergebnisse_update(); }), Qt::QueuedConnection);
}

// Finishes an outstanding read at once, whether its timer still waits or a worker is reading. On
// return the table is shown and its preview requested, which printing relies on. With nothing
// outstanding the table is current and no read is made.
void ResultsPage::read_posted_table()
{
    if (m_table_read.isActive() || m_table_reading)
        read_table(true);
}

// Single entry to all reads, from the timer and from read_posted_table(). Any earlier read is made
// void first, so the last call decides what is shown.
void ResultsPage::read_table(bool sofort)
{
    m_table_read.stop();
    drop_table_read();
    if (m_services.closing())
        return;
    if (!m_state.model) {
        m_vorschau.aufbau().leeren();
        return;
    }
    // The choice is taken from the page now and not when the refresh was posted, so changes made
    // in between are included.
    ResultsChoice a = ErgebnissePage::auswahl(m_page);
    a.verband = ErgebnissePage::verband(m_page);
    const QString filter = table_filter(a);
    const std::optional<KovraSqlTableModel::Leseauftrag> auftrag = m_state.model->leseauftrag(filter);
    // Without a read order from the model, or when the caller cannot wait, the model reads in this
    // thread and the table is complete on return. Otherwise a worker does the read.
    if (!auftrag || sofort) {
        m_state.model->zeigen(filter);
        table_shown(a);
        return;
    }
    read_table_on_worker(*auftrag, a);
}

// Does not stop a running worker, only makes its answer stale: a read started as number 7 finds
// the counter at 8 and is ignored.
void ResultsPage::drop_table_read()
{
    ++m_table_reads;
    m_table_reading = false;
}

// Reads the rows in the thread pool and shows them back in the page's thread. The rows travel
// through the shared pointer; the worker's return value only says that it is done.
void ResultsPage::read_table_on_worker(const KovraSqlTableModel::Leseauftrag &auftrag, const ResultsChoice &a)
{
    const quint64 nummer = m_table_reads;
    auto gelesen = std::make_shared<GeleseneZeilen>();
    auto *worker = new Worker(QStringLiteral("ergebnisse_tabelle_lesen"),
                              [gelesen, sql = auftrag.sql, db_file = QSqlDatabase::database().databaseName()] {
                                  // A database connection may be used only in the thread that made
                                  // it, so the worker opens its own, by the file name taken in the
                                  // page's thread.
                                  const KovraReadConnection verbindung(db_file);
                                  *gelesen = zeilen_lesen(sql);
                                  return QVariant(true);
                              });
    // An answer for an earlier choice, or for a table that went meanwhile, is dropped.
    const auto aktuell = [this, nummer] {
        // Both handlers ask this first. A waiting timer counts as outdated too, because a newer
        // read is about to follow.
        return !m_services.closing() && nummer == m_table_reads && m_state.model && !m_table_read.isActive();
    };
    connect(worker->is_signals, &WorkerSignals::result, this,
            user_action(m_services.boxes, "ergebnisse_tabelle", [this, aktuell, gelesen, auftrag, a] {
                if (!aktuell())
                    return;
                m_table_reading = false;
                m_state.model->gelesen_zeigen(auftrag, std::move(*gelesen));
                table_shown(a);
            }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("ergebnisse_tabelle", [this, aktuell](const QString &text) {
                // A failure of an outdated read is not shown either, as it concerns a choice the
                // user has left.
                if (!aktuell())
                    return;
                m_table_reading = false;
                m_services.boxes.show_error_message(text);
            }));
    // Set before the start so that read_posted_table() knows a read is under way.
    m_table_reading = true;
    m_threadpool.start(worker);
}

// Common end of both ways to read, with the rows already in the model. Starts the preview for the
// same choice the rows were read with.
void ResultsPage::table_shown(const ResultsChoice &a)
{
    // Fitted once per model, so widths the user sets afterwards survive later refreshes.
    if (m_state.columns_to_fit) {
        m_state.columns_to_fit = false;
        m_page.tableViewErgebnisliste->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    }
    show_columns_of_runs(a.laeufe());
    // After the read: the preview's worker reads the same race, and the two would contend.
    if (a.wettkampf_id != 0 && m_state.model->rowCount() > 0)
        m_vorschau.vorschau_update(a);
    else
        m_vorschau.aufbau().leeren();
}

void ResultsPage::ergebnisse_toggle_vorschau()
{
    QWidget *vorschau = m_page.widgetErgebnisseVorschau;
    vorschau->setVisible(!vorschau->isVisible());
}

// First link of a chain: events, then races, then the refresh. The next link is called directly at
// the end, so the chain runs through even if filling the box changes no selection.
void ResultsPage::ergebnisse_combobox_veranstaltungen_update()
{
    QComboBox *box = m_page.comboBoxErgebnisseVeranstaltung;
    ComboBoxes::combobox_veranstaltungen_update(
        *m_services.seams.prompts, box,
        {[this](int) { ergebnisse_combobox_wettkaempfe_update(); },
         [box](int) { WindowHelpers::combobox_adjust_label_styling(box); }});
    WindowHelpers::combobox_adjust_label_styling(box);
    ergebnisse_combobox_wettkaempfe_update();
}

// The refresh is called directly as well as given as a handler: the call covers this update, the
// handler later choices by the user.
void ResultsPage::ergebnisse_combobox_wettkaempfe_update()
{
    Ui_PageErgebnisse &f = m_page;
    ComboBoxes::combobox_wettkaempfe_update(*m_services.seams.prompts, f.comboBoxErgebnisseVeranstaltung,
                                            f.comboBoxErgebnisseWettkampf, nullptr,
                                            {[this](int) { ergebnisse_update(); }});
    ergebnisse_update();
}

// Fits the run box to the race's number of runs. An equal count leaves items, selection and
// handler untouched.
void ResultsPage::laeufe_update(int laeufe)
{
    QComboBox *box = m_page.comboBoxErgebnisseLauf;
    if (box->count() == laeufe)
        return;
    const int previous = ErgebnissePage::combobox_data(box, 1);
    // Refilled without its handler, so the refill itself computes nothing.
    disconnect(box, &QComboBox::currentIndexChanged, nullptr, nullptr);
    box->clear();
    for (int lauf = 1; lauf <= laeufe; ++lauf)
        box->addItem(QString::number(lauf) + tr(". Lauf"), lauf);
    // Items count from 0, runs from 1. Going from three runs to two, run 2 stays chosen at index
    // 1, while run 3 falls back to run 1.
    box->setCurrentIndex(previous <= laeufe ? previous - 1 : 0);
    // The disconnect above removed every receiver of this signal, so connecting again leaves
    // exactly one handler.
    connect(box, &QComboBox::currentIndexChanged, this,
            user_action(m_services.boxes, "ergebnisse_update", [this] { ergebnisse_update(); }));
}

// Goes through all possible runs, not just those of the race, so that columns hidden for a shorter
// race come back. With two runs, the five columns of each run from the third on are hidden.
void ResultsPage::show_columns_of_runs(int laeufe)
{
    QTableView *view = m_page.tableViewErgebnisliste;
    for (int lauf = 1; lauf <= Kovra::MAX_LAEUFE; ++lauf) {
        const QString zeit = QStringLiteral("zeit_%1").arg(lauf);
        for (const QString &column : {zeit, zeit + QStringLiteral("_gueltig"), QStringLiteral("kommentar_%1").arg(lauf),
                                      zeit + QStringLiteral("_zwischenzeit_1"), zeit + QStringLiteral("_zwischenzeit_2")})
            view->setColumnHidden(m_state.model->fieldIndex(column), lauf > laeufe);
    }
}

// Every change of choice ends here. The boxes are brought in line from race to run to federation,
// each read only after it was refilled, because a refill can change its value. The table, and the
// preview after it, follow when the timer fires.
void ResultsPage::ergebnisse_update()
{
    if (m_services.closing())
        return;
    ++m_state.refresh;
    Ui_PageErgebnisse &f = m_page;
    ResultsChoice a = ErgebnissePage::auswahl(m_page);
    laeufe_update(a.laeufe());
    // Read again: the run taken with the choice above may not exist in the new race.
    a.lauf = ErgebnissePage::combobox_data(f.comboBoxErgebnisseLauf, 1);
    store_choice(a.wettkampf_id, a.lauf);

    ComboBoxes::combobox_verbaende_update(f.comboBoxErgebnisseVerbaende, a.wettkampf_id,
                                          {[this](int) { ergebnisse_update(); }});
    a.verband = ErgebnissePage::verband(m_page);
    // Read in a turn of its own, so that a large race does not add its read to the work of the
    // turn that switched the page or the choice; refreshes until then read once.
    m_table_read.start();

    // Page 0 belongs to the mode without a federation setting, page 2 to team scoring, page 1 to
    // both modes that concern a federation.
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
    f.comboBoxErgebnisseAltersklassen->setEnabled(a.verband_modus != Ergebnisse::ModusVerband::Teamwertung);
    f.pushButtonErgebnisseXmlSpeichern->setToolTip(ResultFiles::xml_tooltip(a));

    if (a.wettkampf_id != 0)
        mark_multiple_times(a.wettkampf_id);
}

// Finds start numbers with more than one time in the same run, marks their cells and warns the
// user. If 7 has two times in run 2, the query gives the row (7, 2), the cell zeit_2 of 7 is
// marked and the text says "2. Lauf: #7".
void ResultsPage::mark_multiple_times(int race)
{
    const auto rows = KovraDatabase::select(
        QStringLiteral("SELECT s.startnummer, z.lauf_nr FROM zeiten z JOIN starter s ON s.id = z.starter_id"
                       " WHERE z.wettkampf_id = :wettkampf_id AND z.lauf_nr > 0"
                       " GROUP BY s.startnummer, z.lauf_nr HAVING count(*) > 1 ORDER BY z.lauf_nr, s.startnummer"),
        {{QStringLiteral(":wettkampf_id"), race}});
    QHash<int, QList<int>> columns_by_startnummer;
    QMap<int, QStringList> startnummern_by_lauf;
    // A failed query counts as no rows here, so old marks go and no warning appears.
    for (const QVariant &row : rows.value_or(QVariantList())) {
        const int startnummer = row.toList().value(0).toInt();
        const int lauf = row.toList().value(1).toInt();
        if (m_state.model)
            columns_by_startnummer[startnummer].append(m_state.model->fieldIndex(QStringLiteral("zeit_%1").arg(lauf)));
        startnummern_by_lauf[lauf].append(QStringLiteral("#") + QString::number(startnummer));
    }
    // Called with an empty list too, since that is what removes marks once the duplicates are
    // settled.
    if (m_state.model)
        m_state.model->set_ids_to_color(columns_by_startnummer);
    // The hint to the menu stays only while a marked cell offers it.
    m_page.labelErgebnisseHinweisKontextmenu->setVisible(!columns_by_startnummer.isEmpty());
    if (!rows || rows->isEmpty())
        return;

    QStringList lines = {tr("Für folgende Startnummer{0} wurden mehrere Einträge in einem Lauf gefunden:")
                             .replace(QLatin1String("{0}"), rows->size() > 1 ? QStringLiteral("n") : QString())};
    // The map is sorted by run, so the lines appear in run order.
    for (auto it = startnummern_by_lauf.cbegin(); it != startnummern_by_lauf.cend(); ++it)
        lines << QString::number(it.key()) + tr(". Lauf: ") + it.value().join(QStringLiteral(", "));
    lines << tr("Bitte setze entweder auf der Zeitnahme-Seite oder in der Tabelle links auf dieser Seite den/die "
                "nicht zu wertenden Läufe auf")
          << tr("\"Zeit nicht werten\" (rechte Maustaste auf einem pink hinterlegten Feld)");
    m_services.boxes.msg_box(QMessageBox::Warning, tr("Mehrere Laufzeiten gefunden"), lines.join(QLatin1Char('\n')),
                             QMessageBox::Ok, QMessageBox::Ok);
}
