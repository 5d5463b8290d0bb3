// Page 9: the stored points lists with their search, the two downloads, the import of a list
// file and the take-over of list rows into the chosen event and race.

#include "mainwindow/wkv/points_lists.h"

#include "core/config.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/q_worker.h"
#include "core/settings.h"
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "mainwindow/table_services.h"
#include "mainwindow/wkv/busy_workers.h"
#include "mainwindow/wkv/chosen_race.h"
#include "preparation/dsv_punktelisten.h"
#include "preparation/punktelisten.h"
#include "ui/comboboxes.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>

namespace {

// Shorter texts are ignored rather than refused: "Mü" shows the whole list, "Mül" filters it.
constexpr int minimum_search_length = 3;
constexpr int context_menu_font_pt = 11;

// The entry of a view row of `dsv_punkte`.
PointsListEntry eintrag(const QSqlRecord &record)
{
    // The columns are read by name, so their order in the view does not matter, but a renamed
    // column would silently give 0 or an empty text.
    PointsListEntry e;
    e.dsv_id = record.value(QStringLiteral("dsv_id")).toLongLong();
    e.name = record.value(QStringLiteral("name")).toString();
    e.vorname = record.value(QStringLiteral("vorname")).toString();
    e.jahrgang = record.value(QStringLiteral("jahrgang")).toInt();
    e.verein = record.value(QStringLiteral("verein")).toString();
    e.verband = record.value(QStringLiteral("verband")).toString();
    // Stays a QVariant, unlike the other fields, so missing points can still be told from 0
    // points.
    e.punkte = record.value(QStringLiteral("punkte"));
    e.geschlecht = record.value(QStringLiteral("geschlecht")).toString();
    return e;
}

} // namespace

PointsLists::PointsLists(QObject *parent, const WindowServices &services, QWidget &page_stack,
                         const PointsListsWidgets &widgets, const ChosenRace &chosen, BusyWorkers &workers)
    : QObject(parent),
      m_services(services),
      m_page_stack(page_stack),
      m_widgets(widgets),
      m_chosen(chosen),
      m_workers(workers)
{
}

// Shows the page and reads the list chosen in the box, narrowed by the search text. It is also the
// handler of that box and the last step of each import. The model is built once and then only gets
// a new filter, until punktelisten_verlassen() drops it.
void PointsLists::wkv_dsv_punktelisten_show()
{
    const PointsListsWidgets &page = m_widgets;
    m_services.show_page(Page::Punktelisten);
    ComboBoxes::combobox_dsv_listen_update(
        *m_services.seams.prompts, page.comboBoxWkvDSVPunktelisten,
        {user_action(m_services.boxes, "wkv_dsv_punktelisten_show", [this] { wkv_dsv_punktelisten_show(); })});

    // A box without a current entry gives 0 here, so the filter then asks for list_id = 0.
    const qint64 list_id = page.comboBoxWkvDSVPunktelisten->currentData().toLongLong();
    QString where = QStringLiteral("dsv_punkte.list_id = %1").arg(list_id);
    const QString search = page.lineEditWkvPunktelistenSuche->text();
    if (search.size() >= minimum_search_length) {
        // The search text reaches the statement only as a literal the driver has quoted.
        QSqlField field(QStringLiteral("pattern"), QMetaType(QMetaType::QString));
        // The percent signs on both sides make it a "contains" search. With SQLite-style quoting,
        // O'Neil becomes '%O''Neil%'. A % or _ typed by the user keeps its meaning as a LIKE
        // wildcard.
        field.setValue(QLatin1Char('%') + search + QLatin1Char('%'));
        // One arg() call fills all four %1 places. It has to stay the last one on this text:
        // searching for 12 gives '%12%', and a further arg() would take the %12 in it for a
        // placeholder. The DSV id is compared as text, so part of a number is found too.
        const QString pattern = QSqlDatabase::database().driver()->formatValue(field);
        where += QStringLiteral(" AND (CAST(dsv_punkte.dsv_id AS TEXT) LIKE %1 OR dsv_punkte.name LIKE %1 "
                                "OR dsv_punkte.vorname LIKE %1 OR dsv_punkte.verein LIKE %1)")
                     .arg(pattern);
    }
    QTableView *view = page.tableViewWkvDSVPunktelisten;
    // True on the first show and after the page was left. The view is made read-only before it
    // gets its model, and no second select is needed on this path.
    if (!m_punkte_model) {
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto info = std::make_unique<TableDsvPunkte>();
        info->in_teilen_lesen = true;
        m_punkte_model = m_services.tables.show_table_contents(std::move(info), view, where);
        return;
    }
    m_punkte_model->setFilter(where);
    // setFilter() reports no result, so the explicit select() is what tells whether the statement
    // worked and lets the error be shown.
    if (!m_punkte_model->select())
        m_services.boxes.show_error_message(database_error_text(m_punkte_model->lastError()));
}

// The pointer has to be cleared together with the model of the view. If it were kept, the next
// show would set a filter on a model the view no longer has instead of building a new one.
void PointsLists::punktelisten_verlassen()
{
    TableServices::clear_model(m_widgets.tableViewWkvDSVPunktelisten);
    m_punkte_model = nullptr;
}

// The first of two worker runs: this one fetches and unpacks the files and hands back their paths,
// then wkv_dsv_punktelisten_import() starts the second one, which stores them.
void PointsLists::wkv_dsv_punktelisten_download()
{
    if (m_services.closing())
        return;
    // Held by shared pointer because this method returns while the worker is still running; the
    // copies in the lambdas keep the objects alive until then.
    const auto download = std::make_shared<const DsvPunktelistenDownload>(m_services.config, m_services.data_path);
    const auto progress = std::make_shared<WorkerProgress>();
    m_workers.start_download(
        QStringLiteral("download_and_extract"),
        [download, progress] { return QVariant(download->download_and_extract(progress.get())); },
        tr("Die DSV-Punktelisten werden heruntergeladen und importiert..."),
        [this, progress](const QVariant &paths) {
            // Abbrechen after the download: nothing is stored.
            if (!progress->cancelled())
                wkv_dsv_punktelisten_import(paths.toStringList());
        },
        progress);
}

// Works in the same two steps as the DSV download, but the result is the rows themselves, carried
// through a QVariant as a Punkteliste, and not a list of files.
void PointsLists::wkv_pistenbuch_liste_download()
{
    if (m_services.closing())
        return;
    const auto download = std::make_shared<const PistenbuchPunktelistenDownload>(m_services.config);
    const auto progress = std::make_shared<WorkerProgress>();
    m_workers.start_download(
        QStringLiteral("download"),
        [download, progress] { return QVariant::fromValue(download->download(progress.get())); },
        tr("Die Pistenbuch-Liste wird heruntergeladen und importiert..."),
        [this, progress](const QVariant &rows) {
            if (!progress->cancelled())
                wkv_pistenbuch_liste_success(rows.value<Punkteliste>());
        },
        progress);
}

// Reached from the download with its paths and from the file dialog with a single one. The paths
// are captured by value, since the worker may use them after this call has returned.
void PointsLists::wkv_dsv_punktelisten_import(const QStringList &paths)
{
    store_lists(QStringLiteral("import_lists_to_db"),
                [paths](WorkerProgress &progress) { return DSVPunktelistenReader::import_lists_to_db(paths, &progress); },
                tr("Import aus Datei"), tr("Es wurden %1 Wettkämpfer aus Punktelisten importiert"));
}

void PointsLists::wkv_pistenbuch_liste_success(const Punkteliste &rows)
{
    store_lists(QStringLiteral("import_df"),
                [rows](WorkerProgress &progress) { return PistenbuchPunktelistenDownload::import_df(rows, &progress); },
                tr("Import von Pistenbuch"), tr("Es wurden %1 Wettkämpfer aus der Pistenbuch Liste importiert"));
}

// The shared storing step for both kinds of list. `import` runs on the worker and returns the
// number of competitors; `text` needs one %1 for that number. Since `import` runs in another
// thread, it must not touch widgets or the connection of the window.
void PointsLists::store_lists(const QString &name, std::function<int(WorkerProgress &)> import, const QString &title,
                              const QString &text)
{
    // Checked again here, because the window may have begun to close between the download and this
    // step.
    if (m_services.closing())
        return;
    const auto progress = std::make_shared<WorkerProgress>();
    // Copied beforehand, so that the worker does not reach into the members of this object.
    const QString db_path = m_services.db_path;
    m_workers.start_download(
        name,
        [db_path, import = std::move(import), progress] {
            // The worker stores through a connection of its own; the window goes on meanwhile.
            const KovraWriteConnection connection(db_path);
            // The connection is a local declared before this call, so it stays open until the
            // import has returned and is closed with the end of the lambda.
            return QVariant(import(*progress));
        },
        tr("Die Punkteliste wird gespeichert..."),
        [this, title, text](const QVariant &count) {
            m_services.boxes.msg_box(QMessageBox::Information, title, text.arg(count.toInt()), QMessageBox::Ok,
                                     QMessageBox::Ok);
            // Reads the table again so that the new rows appear, and brings this page to the front
            // even if another one was opened meanwhile.
            wkv_dsv_punktelisten_show();
        },
        progress, tr("Import läuft"));
}

// Stores a list file that is on the disk already, so only the second worker run of the download
// path is needed.
void PointsLists::wkv_dsv_punktelisten_file_import()
{
    const QString path =
        m_services.seams.prompts->open_file_name(&m_page_stack, tr(".txt-Datei mit DSV Punkteliste importieren"),
                                                 QString(), tr(".txt Dateien (*.txt);;Alle Dateien (*.*)"));
    if (path.isEmpty())
        return;
    // An unsuitable file is turned away here, before a worker is started, and the message lists
    // the names that are accepted.
    if (!Punktelisten::dsv_liste(path)) {
        // Both addresses come from the settings and are put into rich text, hence the escaping
        // below. The two-argument arg() fills both in one pass, so a percent sequence inside the
        // first address is not replaced by the second.
        const QString website = settings::get(m_services.config, settings::punktelisten::dsv_website);
        const QString portal = settings::get(m_services.config, settings::punktelisten::dsv_host);
        m_services.boxes.show_error_message(
            tr("Der Dateiname entspricht keinem der bekannten Dateinamen-Muster:<br>"
               "• \"DSVAxxxx.txt\" für die DSV Punkteliste (Aktive)<br>"
               "• \"DSVSAxxxx.txt\" für die DSV Schüler-Punkteliste<br>"
               "• \"DSVKAxxxx.txt\" für die DSV Kinderliste<br><br>"
               "Bitte verwenden Sie eine der <b>Textdateien</b> von <a href=\"%1\">%1</a> "
               "(Sport → Ski Alpin → Ranglisten und Punktelisten)<br>"
               "oder von <a href=\"%2\">%2</a> (Punkte → Punktelisten.)")
                .arg(website.toHtmlEscaped(), portal.toHtmlEscaped()),
            Qt::RichText);
        return;
    }
    wkv_dsv_punktelisten_import({path});
}

// Both entries are in the menu in every case. Where the event or race is missing, the entry turns
// into a disabled hint saying what to choose first. With an event but no race and some rows
// selected, only the first entry can be used.
void PointsLists::wkv_punktelisten_context_menu(const QPoint &position)
{
    QTableView *view = m_widgets.tableViewWkvDSVPunktelisten;
    if (!view->model())
        return;
    const qint64 event_id = m_chosen.current_veranstaltung();
    const qint64 race_id = m_chosen.current_wettkampf();
    const bool selected = view->selectionModel() && view->selectionModel()->hasSelection();

    QMenu menu(view);
    QFont font = menu.font();
    font.setPointSize(context_menu_font_pt);
    menu.setFont(font);
    QAction *take_over = menu.addAction(
        event_id > 0 ? tr("Als Teilnehmer in Veranstaltung \"%1\" übernehmen").arg(m_chosen.veranstaltung_text())
                     : tr("(zum Übernehmen von Teilnehmern zuerst eine Veranstaltung im Dropdown auf der Seite WKV "
                          "-> Teilnehmer auswählen)"));
    take_over->setEnabled(event_id > 0 && selected);
    QAction *as_starters = menu.addAction(
        race_id > 0 ? tr("In Veranstaltung \"%1\" übernehmen und als Starter zu \"%2\" hinzufügen")
                          .arg(m_chosen.veranstaltung_text(), m_chosen.wettkampf_text())
                    : tr("(zum Übernehmen als Starter zuerst ein Rennen im Dropdown auf der Seite WKV -> Teilnehmer "
                         "auswählen)"));
    // A race alone is not enough: the competitors are taken into the event before they can start
    // in the race.
    as_starters->setEnabled(event_id > 0 && race_id > 0 && selected);

    const QAction *chosen = m_services.seams.run_menu(menu, view->viewport()->mapToGlobal(position));
    // Null means that the menu was closed without a choice. The second test keeps a disabled hint
    // from counting as one.
    if (!chosen || !chosen->isEnabled())
        return;
    // Race id 0 stands for "participants only", which is how the next method tells the two entries
    // apart.
    punktelisten_uebernehmen(event_id, chosen == as_starters ? race_id : 0);
}

// Expects a view with a model and a selection, both of which the context menu has checked before
// offering an entry that can be chosen.
void PointsLists::punktelisten_uebernehmen(qint64 event_id, qint64 race_id)
{
    QTableView *view = m_widgets.tableViewWkvDSVPunktelisten;
    const auto *model = qobject_cast<const QSqlTableModel *>(view->model());
    QList<PointsListEntry> rows;
    // selectedRows() gives one index per row, so a row is taken once, however many columns it has.
    // Its row number is valid for record() because the view shows the SQL model directly.
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << eintrag(model->record(index.row()));
    const int count = WkvTransfer::wettkaempfer_uebernehmen(rows, event_id, race_id);
    // With nothing taken over, no message appears.
    if (count <= 0)
        return;
    const QString event = m_chosen.veranstaltung_text();
    // The number is filled in first, then event and race together in one arg() call. With separate
    // calls, an event name containing "%3" would have the name of the race put into it.
    const QString text = race_id > 0
        ? tr("Es wurden %1 Wettkämpfer aus der Punkteliste zur Veranstaltung \"%2\" und als Starter "
             "zum Rennen \"%3\" hinzugefügt")
              .arg(count)
              .arg(event, m_chosen.wettkampf_text())
        : tr("Es wurden %1 Wettkämpfer aus der Punkteliste zur Veranstaltung \"%2\" hinzugefügt").arg(count).arg(event);
    m_services.boxes.msg_box(QMessageBox::Information, tr("Import aus Datei"), text, QMessageBox::Ok,
                             QMessageBox::Ok);
}
