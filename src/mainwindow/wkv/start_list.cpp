// The start-list tab: the run-1 draw, the run-2 order, the previews of both runs, the bib
// distribution lists, their print and print preview and the CSV file.

#include "mainwindow/wkv/start_list.h"

#include "core/constants.h"
#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "database/table_definitions_views.h"
#include "mainwindow/wkv/chosen_race.h"
#include "mainwindow/table_reads.h"
#include "mainwindow/wkv/wkv_page.h"
#include "mainwindow/window_helpers.h"
#include "preparation/csv_helper.h"
#include "preparation/startliste.h"
#include "preparation/start_list_documents.h"
#include "preparation/startliste_lauf_2.h"
#include "ui/comboboxes.h"
#include "ui/printing.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/userprompts.h"
#include "ui/shell/windowseams.h"
#include "ui/preview_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTextEdit>

namespace {

using Reihenfolge = ResultModes::Reihenfolge;

// Falls back to the order by bib when the box has no entry or one with value 0. Other values are
// cast unchecked, so the box may only hold numbers of the enum.
Reihenfolge lauf_2_order(const StartListWidgets &f)
{
    const int value = f.comboBoxWkvStartreihenfolgeLauf2->currentData().toInt();
    return value > 0 ? Reihenfolge(value) : Reihenfolge::Startnummern;
}

// The radio button alone decides which run the tab, the preview, the file names and the CSV file
// deal with.
bool lauf_2(const StartListWidgets &f)
{
    return f.radioButtonStartlisteLauf2->isChecked();
}

// Empties a preview that holds a list. An empty one stays as it is: emptied again, it would swap
// its empty document for another and free the first off the window's thread.
void empty(PreviewBuilder &preview, const QString &reason = QString())
{
    if (preview.holds_list())
        preview.clear(reason);
}

// Small enough that laying out one piece of a preview leaves the window responsive.
constexpr int zeilen_je_teil = 15;

// The table lists the starters in the order of the preview beside it: by the start positions of
// the run shown, by bib in the mode that draws groups of equal start order.
QString preview_order(const StartListWidgets &f)
{
    // Run 2 is tested first, since the run-1 mode has no say in its order. The returned names are
    // columns of the table's model.
    if (lauf_2(f))
        return QStringLiteral("startposition_2");
    if (f.comboBoxWkvStartreihenfolgeLauf1->currentData().toInt()
        == int(Kovra::Startreihenfolge::nur_sr_gleiche_zusammen))
        return QStringLiteral("startnummer");
    return QStringLiteral("startposition_1");
}

// Only the order: the next read brings the rows in it.
void sort_like_preview(QSqlTableModel *model, const StartListWidgets &f)
{
    // The column is looked up in the model's record, so the model must know its table before this
    // is called.
    model->setSort(model->record().indexOf(preview_order(f)), Qt::AscendingOrder);
}

} // namespace

// Both preview builders share the pool and the environment, and as children of this object they
// are deleted with it. The widgets, the chosen race, the printer and the reads are only referenced
// and have to outlive it.
StartList::StartList(QObject *parent, const WindowServices &services, QWidget &page_stack,
                     const StartListWidgets &widgets, const ChosenRace &chosen, QPrinter &printer,
                     QThreadPool &threadpool, TableReads &reads)
    : QObject(parent),
      m_services(services),
      m_page_stack(page_stack),
      m_widgets(widgets),
      m_chosen(chosen),
      m_printer(printer),
      m_druck(WindowHelpers::print_environment(services, threadpool)),
      m_reads(reads)
{
    const PreviewBuilder::Environment umgebung{threadpool, services.closing, services.status_text};
    m_state.startliste = new PreviewBuilder(widgets.textEditWkvStartlisteVorschau, umgebung, QString(),
                                            ::tr("Startliste wird aufgebaut …"), this);
    m_state.verteilliste = new PreviewBuilder(widgets.textEditWkvVerteilliste, umgebung, QString(),
                                              ::tr("Startnummern-Verteillisten werden aufgebaut …"), this);
    // The bib distribution lists are only printed, so they are built when a print or print preview
    // asks for them, not with every start list the tab shows: their pieces would take turns of the
    // window beside those of the start list's preview. Print and preview lay them out for the
    // printer: laid out for it beforehand, a long list would be laid out again, all of it, on the
    // window's thread after every build.
    widgets.textEditWkvVerteilliste->hide();
}

// Puts the controls back to their first choices. The next wkv_startliste_starter_show sets them
// again from the values stored for the chosen race, as far as there are any.
void StartList::wkv_startliste_reset_options()
{
    const StartListWidgets &f = m_widgets;
    f.comboBoxWkvStartreihenfolgeLauf1->setCurrentIndex(0);
    f.comboBoxWkvStartreihenfolgeLauf2->setCurrentIndex(0);
    f.radioButtonStartberechtigtLauf2Gueltige->setChecked(true);
    f.radioButtonStartlisteLauf1->setChecked(true);
    f.stackedWidgetWkvStartliste->setCurrentIndex(0);
}

// The flag of the triggering signal is ignored, because the refresh reads the state from the
// widgets.
void StartList::wkv_startliste_update(bool)
{
    wkv_startliste_starter_show();
}

// Full refresh of the tab: fills the order boxes, applies the race's stored settings, sets the
// table's order and columns and then starts the read. The preview follows from the read's
// callback.
void StartList::wkv_startliste_starter_show()
{
    const StartListWidgets &f = m_widgets;
    // Nothing is read while the tab is hidden, so other pages may call this after each change. In
    // return, the tab needs a call when it comes to the front.
    if (!WkvPage::in_front(*f.pageTeilnehmerAltersklassen))
        return;
    // The boxes need their entries before the stored modes can be selected in them further down.
    ComboBoxes::combobox_startreihenfolge_1_init(
        f.comboBoxWkvStartreihenfolgeLauf1,
        {user_action(m_services.boxes, "wkv_startliste_modus_auslosung_changed",
                     [this] { wkv_startliste_modus_auslosung_changed(); })});
    ComboBoxes::combobox_startreihenfolge_2_init(f.comboBoxWkvStartreihenfolgeLauf2);
    // Without a race the record stays empty: the run-1 controls are shown, and the table is still
    // read with the given id, so the rows of an earlier race do not stay in view.
    const int race = m_chosen.current_wettkampf();
    std::optional<TableWettkaempfe::Entity> record;
    if (race > 0)
        record = KovraDatabase::fetch_entity<TableWettkaempfe>(race);
    if (record) {
        // A stored value that names no known mode, or the mode 0, leaves the box as it is.
        const auto mode = Kovra::startreihenfolge_from_stored(record->modus_auslosung);
        if (mode && int(*mode) > 0) {
            // Selecting the stored mode must not store it again.
            const QSignalBlocker blocker(f.comboBoxWkvStartreihenfolgeLauf1);
            combobox_set_current_data(f.comboBoxWkvStartreihenfolgeLauf1, int(*mode));
        }
    }
    // The run-2 settings are applied only while run 2 is shown. With run 2 ticked but no race
    // chosen, the else branch shows the run-1 controls.
    if (record && lauf_2(f)) {
        // NULL converts to 0, so a race without a stored run-2 order does not change the box.
        if (record->modus_auslosung_2.toInt() > 0)
            combobox_set_current_data(f.comboBoxWkvStartreihenfolgeLauf2, record->modus_auslosung_2.toInt());
        // Only a stored 1 admits all starters. 0 and NULL both select the restriction to valid
        // ones.
        if (record->alle_startberechtigt_2.toInt() == 1)
            f.radioButtonStartberechtigtLauf2Alle->setChecked(true);
        else
            f.radioButtonStartberechtigtLauf2Gueltige->setChecked(true);
        f.stackedWidgetWkvStartliste->setCurrentIndex(1);
    } else {
        f.stackedWidgetWkvStartliste->setCurrentIndex(0);
    }
    QTableView *view = f.tableViewWkvStartliste;
    // Done once per model: repeating it would connect the submit handler again and update the
    // preview several times for one edit.
    if (!view->model()) {
        // Read in the preview's order at once: sorting after the first read would read again.
        auto info = std::make_unique<TableVStartliste>();
        info->sortiert_nach = preview_order(f);
        WkvPage::on_submitted(this, m_services.boxes, m_reads.make(view, std::move(info)),
                              "wkv_startliste_druckvorschau_update", [this] { wkv_startliste_druckvorschau_update(); });
    }
    auto *model = qobject_cast<QSqlTableModel *>(view->model());
    // Set on each refresh, since run or mode may have changed since the last one. It has to come
    // before the read below, which brings the rows in this order.
    sort_like_preview(model, f);
    if (record) {
        // Hides the start positions of runs the race does not have: with laeufe = 1,
        // startposition_1 stays visible and startposition_2 is hidden. Since hidden columns are
        // also shown again, switching from a one-run race to a two-run race works.
        const int laeufe = record->laeufe.toInt();
        for (int run = 1; run <= Kovra::MAX_LAEUFE; ++run)
            view->setColumnHidden(model->record().indexOf(QStringLiteral("startposition_%1").arg(run)), run > laeufe);
    }
    // After the read: the preview's worker reads the same race, and the two would contend.
    m_reads.read(view, QStringLiteral("wettkampf_id = %1").arg(race), [this] { wkv_startliste_druckvorschau_update(); });
}

// The table's read has to be asked as well as the builders: while it is pending no build may have
// begun, yet its callback is about to start one.
bool StartList::is_done() const
{
    return !m_reads.reading(m_widgets.tableViewWkvStartliste) && m_state.startliste->is_done()
           && m_state.verteilliste->is_done();
}

// Draws the bibs of run 1 with the mode and the bibs to leave out taken from the controls. The tab
// is rebuilt on every way out, exceptions included, because a scope guard does it.
void StartList::wkv_startliste_auslosung()
{
    const StartListWidgets &f = m_widgets;
    // The inputs are gathered before the draw asks its questions, so they stay the same while a
    // dialog is open.
    const Startliste::Auslosungsauftrag auftrag{m_chosen.current_wettkampf(), m_chosen.wettkampf_text(),
                                                f.comboBoxWkvStartreihenfolgeLauf1->currentData().toInt(),
                                                f.lineEditWkvStartlisteNummernAuslassen->text()};
    // The tab shows what was drawn, also after a refusal.
    const auto rebuild = qScopeGuard([this] { wkv_startliste_starter_show(); });
    // The draw gets the confirmation as a function and can ask in the middle of its work. Cancel
    // is the default button, so a hasty Enter does not confirm.
    const std::optional<int> ausgelost = Startliste::auslosung_starten(
        auftrag, m_state.random,
        WkvPage::bestaetigung(m_services.boxes, QMessageBox::Ok, QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel));
    // Tests whether there is a result, not its size: an empty one means nothing was drawn and
    // leaves the status line alone.
    if (ausgelost)
        m_services.show_status(tr("%1 Startnummern ausgelost").arg(*ausgelost));
}

// Stores a newly chosen mode for the race, then brings table and preview into its order.
void StartList::wkv_startliste_modus_auslosung_changed()
{
    const int race = m_chosen.current_wettkampf();
    const int mode = m_widgets.comboBoxWkvStartreihenfolgeLauf1->currentData().toInt();
    // Without a race there is nothing to store to, and mode 0 is no choice, so the stored mode
    // stays.
    if (race < 1 || mode == 0)
        return;
    // Stored before anything is shown anew, because wkv_startliste_starter_show selects the mode
    // from the race's record and would bring the former one back.
    Startliste::modus_speichern(race, mode);
    QTableView *view = m_widgets.tableViewWkvStartliste;
    if (auto *model = qobject_cast<QSqlTableModel *>(view->model())) {
        // The mode can move the table between order by bib and order by start position.
        sort_like_preview(model, m_widgets);
        // The preview waits for the reread because it checks the table's row count to see whether
        // there is a list.
        m_reads.reread(view, [this] { wkv_startliste_druckvorschau_update(); });
        return;
    }
    wkv_startliste_druckvorschau_update();
}

// Creates the run-2 start order from the controls and shows it in table and preview.
void StartList::wkv_startliste_lauf2_erstellen()
{
    const StartListWidgets &f = m_widgets;
    try {
        startliste_lauf_2_erstellen(m_chosen.current_wettkampf(), f.radioButtonStartberechtigtLauf2Alle->isChecked(),
                                    lauf_2_order(f));
    } catch (const KovraLogicException &) {
        // A refused order must not leave the former list looking like the result. The exception is
        // passed on unchanged, so telling the user remains the caller's task.
        empty(*m_state.startliste);
        throw;
    }
    // No callback is needed here: the run-2 preview reads its rows from the database itself and
    // does not depend on the table being ready.
    m_reads.reread(f.tableViewWkvStartliste);
    wkv_startliste_druckvorschau_update_2();
}

// Chooses the preview by the run shown. For run 1 it gathers all inputs in the window's thread and
// leaves the queries for the rows and the layout in pieces to the builder's worker.
void StartList::wkv_startliste_druckvorschau_update()
{
    const StartListWidgets &f = m_widgets;
    if (lauf_2(f)) {
        wkv_startliste_druckvorschau_update_2();
        return;
    }
    const int race = m_chosen.current_wettkampf();
    const QAbstractItemModel *list = f.tableViewWkvStartliste->model();
    const auto kopf = StartListDocuments::veranstaltung(m_chosen.current_veranstaltung());
    // Without a table, rows or event data there is nothing to lay out, and a list still shown
    // would belong to another choice. The row count is valid only after the table's read, hence
    // the calls from its callbacks.
    if (!list || list->rowCount() == 0 || !kopf) {
        empty(*m_state.startliste);
        return;
    }
    // Mode and title are copied here, because the function below runs in a worker, where widgets
    // must not be touched.
    const int mode = f.comboBoxWkvStartreihenfolgeLauf1->currentData().toInt();
    const QString text = m_chosen.wettkampf_text();
    // The key names what the list depends on, with the run in front: event 3, race 12 and mode 2
    // give "1|3|12|2|" and the title. The title is filled in last, so a "%1" within it is not
    // taken for a placeholder.
    m_state.startliste->build(
        QStringLiteral("1|%1|%2|%3|%4").arg(m_chosen.current_veranstaltung()).arg(race).arg(mode).arg(text),
        [kopf = *kopf, text, mode, race] {
            // Only the mode that draws groups of equal start order needs the age group names. The
            // others pass an empty map and save the query.
            const QMap<int, QString> gruppen = mode == int(Kovra::Startreihenfolge::nur_sr_gleiche_zusammen)
                                                   ? KovraDatabase::fetch_altersklassen_gruppen(race)
                                                   : QMap<int, QString>();
            const QList<StartListRow> zeilen = StartListDocuments::zeilen_lauf_1(race, mode);
            const int f_wert = StartListDocuments::f_wert(race);
            return PreviewBuilder::List{
                StartListDocuments::lauf_1_teile(kopf, text, mode, f_wert, zeilen, gruppen, zeilen_je_teil), {}};
        });
}

// Run-2 counterpart, also called directly after the order was created. It does not look at the
// table, whose reread may still be under way.
void StartList::wkv_startliste_druckvorschau_update_2()
{
    const StartListWidgets &f = m_widgets;
    const int race = m_chosen.current_wettkampf();
    const auto kopf = StartListDocuments::veranstaltung(m_chosen.current_veranstaltung());
    if (race < 1 || !kopf) {
        empty(*m_state.startliste);
        return;
    }
    const QString text = m_chosen.wettkampf_text();
    const Reihenfolge order = lauf_2_order(f);
    // The leading 2 keeps this key apart from a run-1 key with the same event, race, number and
    // title.
    m_state.startliste->build(
        QStringLiteral("2|%1|%2|%3|%4").arg(m_chosen.current_veranstaltung()).arg(race).arg(int(order)).arg(text),
        [kopf = *kopf, text, order, race] {
            const QList<Run2Row> zeilen = StartListDocuments::zeilen_lauf_2(race);
            // Whether run 2 has starters is known only once the worker has read them. An empty
            // list is returned then, not a title without rows.
            if (zeilen.isEmpty())
                return PreviewBuilder::List{};
            return PreviewBuilder::List{StartListDocuments::lauf_2_teile(kopf, text, order, zeilen, zeilen_je_teil), {}};
        });
}

// Releases what the tab holds when the page is left: the table's read and both previews, as far as
// they hold a list.
void StartList::teilnehmer_verlassen()
{
    // Comes first, because a read completing later would call back and start a new build after the
    // previews were emptied.
    m_reads.let_go(m_widgets.tableViewWkvStartliste);
    const QString grund = tr("Die Seite wurde verlassen, bevor die Liste fertig war.");
    empty(*m_state.startliste, grund);
    empty(*m_state.verteilliste, grund);
}

// Builds the bib distribution lists for the chosen race, or empties them under the same conditions
// as the run-1 preview. It relies on the table having been read, which built_for_print sees to.
void StartList::wkv_verteilliste_update()
{
    const StartListWidgets &f = m_widgets;
    const QAbstractItemModel *list = f.tableViewWkvStartliste->model();
    const auto kopf = StartListDocuments::veranstaltung(m_chosen.current_veranstaltung());
    if (!list || list->rowCount() == 0 || !kopf) {
        empty(*m_state.verteilliste);
        return;
    }
    const int race = m_chosen.current_wettkampf();
    const QString text = m_chosen.wettkampf_text();
    // Run and mode are missing from this key because the rows depend on the race alone.
    m_state.verteilliste->build(QStringLiteral("%1|%2|%3").arg(m_chosen.current_veranstaltung()).arg(race).arg(text),
                                   [kopf = *kopf, text, race] {
                                       const QList<StartListRow> zeilen =
                                           StartListDocuments::zeilen_verteilliste(race);
                                       return PreviewBuilder::List{
                                           StartListDocuments::verteilliste_teile(kopf, text, zeilen, zeilen_je_teil), {}};
                                   });
}

// Suggests a file name from the choice: prefix "startliste", event "A", race "B", run 2 and ".csv"
// give "startliste_A_B_2.csv". The run is part of it, so the files of both runs do not overwrite
// each other.
QString StartList::output_name(const QString &prefix, const QString &suffix) const
{
    const int event = m_chosen.current_veranstaltung();
    const int race = m_chosen.current_wettkampf();
    // Without event and race there are no short names to insert, so "startliste.csv" is left.
    if (event == 0 || race < 1)
        return prefix + suffix;
    // The short names are free text and may contain characters that a file name does not allow.
    return WindowHelpers::sanitize_filename(
        QStringLiteral("%1_%2_%3_%4%5")
            .arg(prefix, KovraDatabase::get_veranstaltung_short_name(event).toString(),
                 KovraDatabase::get_wettkampf_short_name(race).toString(),
                 lauf_2(m_widgets) ? QStringLiteral("2") : QStringLiteral("1"), suffix));
}

// Writes the shown run to a CSV file. A missing choice is reported by an exception before the file
// dialog opens, so the caller has to turn it into a message.
void StartList::wkv_startliste_csv_export()
{
    const StartListWidgets &f = m_widgets;
    if (m_chosen.current_veranstaltung() == 0)
        throw KovraRuntimeException(tr("Bitte zuerst eine Veranstaltung wählen"));
    if (m_chosen.current_wettkampf() < 1)
        throw KovraRuntimeException(tr("Bitte zuerst ein Rennen wählen"));
    const QString path = m_services.seams.prompts->save_file_name(
        &m_page_stack, tr("Startliste als CSV-Datei speichern"),
        m_services.user_data_path + QLatin1Char('/')
            + output_name(QStringLiteral("startliste"), QStringLiteral(".csv")),
        tr("CSV-Dateien (*.csv)"));
    // An empty path means the dialog was cancelled, so no file is written.
    if (path.isEmpty())
        return;
    // The run-2 settings are passed in both cases, with the third argument telling which run is
    // meant.
    const int count =
        CsvHelper::save_startliste_csv(path, m_chosen.current_wettkampf(), lauf_2(f) ? 2 : 1,
                                       f.radioButtonStartberechtigtLauf2Alle->isChecked(), lauf_2_order(f));
    // The number is filled in before the path, so a percent sequence in the path stays as it is.
    m_services.boxes.msg_box(QMessageBox::Information, tr("Startliste gespeichert"),
                             tr("Es wurden %1 Starter in die Datei %2 geschrieben").arg(count).arg(path),
                             QMessageBox::Ok);
    // A file without starters is reported in the message box only, with the number 0.
    if (count > 0)
        m_services.show_status(Printing::saved_text(path));
}

// Brings a preview up to date for output and returns the same object, so that callers can chain
// when_done to it. The waiting read has to be made up first, because the bib lists check the
// table's rows and would otherwise be emptied.
PreviewBuilder &StartList::built_for_print(PreviewBuilder &aufbau)
{
    // A read of the table that waits starts the start list's build; the bib lists are built here.
    m_reads.read_now(m_widgets.tableViewWkvStartliste);
    // Compared by address, as both lists are builders of the same type. The start list needs no
    // call here, since its build follows from the read.
    if (&aufbau == m_state.verteilliste)
        wkv_verteilliste_update();
    return aufbau;
}

// Prints once the build is complete: the dialog opens from the when_done callback, which may run
// after this method has returned. File path and options are therefore captured by value.
void StartList::print(PreviewBuilder &aufbau, const QString &file_name, const PagedPrint::Options &options)
{
    // A PDF lands in the export folder unless the user picks another in the dialog.
    const QString pdf = m_services.user_data_path + QLatin1Char('/') + file_name;
    built_for_print(aufbau).when_done(user_action(m_services.boxes, "print",
                                                  [this, pdf, options](PrintJob::Source source) {
                                                      // The source arrives as a copy, so these options
                                                      // apply to this print alone and do not change the
                                                      // builder.
                                                      source.options = options;
                                                      PrintJob::print_dialog(m_druck, m_printer, source, pdf);
                                                  }),
                                      m_services.show_status);
}

// Same path as print, but without a file name, since the preview dialog takes none.
void StartList::preview(PreviewBuilder &aufbau, const PagedPrint::Options &options)
{
    built_for_print(aufbau).when_done(user_action(m_services.boxes, "preview",
                                                  [this, options](PrintJob::Source source) {
                                                      source.options = options;
                                                      PrintJob::preview_dialog(m_druck, m_printer, source);
                                                  }),
                                      m_services.show_status);
}

// The own logo needs both the caller's consent and the ticked box. Otherwise it is an empty
// string, and the logo of the event is not looked up.
PagedPrint::Options StartList::list_options(bool logos) const
{
    return {.footer = true,
            .quistor_logo = logos,
            .own_logo = logos && m_widgets.checkBoxStartlisteLogoDrucken->isChecked()
                            ? Printing::get_own_logo(m_chosen.current_veranstaltung())
                            : QString()};
}

void StartList::wkv_startliste_drucken()
{
    print(*m_state.startliste, output_name(QStringLiteral("startliste"), QStringLiteral(".pdf")), list_options(true));
}

void StartList::wkv_startliste_druckvorschau()
{
    preview(*m_state.startliste, list_options(true));
}

// The bib lists go out without logos, whatever the check box says, and are built only now, within
// print.
void StartList::wkv_verteilliste_drucken()
{
    print(*m_state.verteilliste, output_name(QStringLiteral("startnummernverteillisten"), QStringLiteral(".pdf")),
          list_options(false));
}

void StartList::wkv_verteilliste_druckvorschau()
{
    preview(*m_state.verteilliste, list_options(false));
}
