// Page 9: the stored points lists with their search, the two downloads, the import of a list
// file and the take-over of list rows into the chosen event and race.

#include "mainwindow/wkv/wkv_controller.h"

#include "core/config.h"
#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "database/table_definitions_base.h"
#include "mainwindow/table_services.h"
#include "preparation/dsv_punktelisten.h"
#include "preparation/punktelisten.h"
#include "ui/comboboxes.h"
#include "ui/form/page_punktelisten.h"
#include "ui/form/page_teilnehmer.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QDebug>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QThreadPool>

namespace {

// Shorter search texts are ignored and leave the whole chosen list in view: "Ma" adds no
// condition, "Mai" narrows the rows to those containing it.
constexpr int minimum_search_length = 3;
constexpr int context_menu_font_pt = 11;

// The entry of a view row of `dsv_punkte`.
PunktelistenEintrag eintrag(const QSqlRecord &record)
{
    // The fields are looked up by name, so the column order of the view does not matter. A NULL
    // field turns into 0 or an empty string here, except in punkte, which stays a QVariant so that
    // missing points remain distinct from 0 points.
    PunktelistenEintrag e;
    e.dsv_id = record.value(QStringLiteral("dsv_id")).toLongLong();
    e.name = record.value(QStringLiteral("name")).toString();
    e.vorname = record.value(QStringLiteral("vorname")).toString();
    e.jahrgang = record.value(QStringLiteral("jahrgang")).toInt();
    e.verein = record.value(QStringLiteral("verein")).toString();
    e.verband = record.value(QStringLiteral("verband")).toString();
    e.punkte = record.value(QStringLiteral("punkte"));
    e.geschlecht = record.value(QStringLiteral("geschlecht")).toString();
    return e;
}

} // namespace

// Serves as page opener, as the action handed to the list box and as the refresh after an import.
// It fills the box, derives a filter from the box and the search field, and then makes the model
// or filters the existing one anew.
void WkvController::wkv_dsv_punktelisten_show()
{
    Ui_PagePunktelisten &page = m_pages.points_lists;
    m_services.show_page(Page::Punktelisten);
    // Has to run before the list id is read below, because the id comes from the entry this box
    // then holds. The action passed along calls this method again.
    ComboBoxes::combobox_dsv_listen_update(
        *m_services.seams.prompts, page.comboBoxWkvDSVPunktelisten,
        {user_action(m_services.boxes, "wkv_dsv_punktelisten_show", [this] { wkv_dsv_punktelisten_show(); })});

    // With no entry selected the data is invalid and converts to 0, so the filter then asks for
    // list 0 instead of dropping the condition and reading the rows of all lists.
    const qint64 list_id = page.comboBoxWkvDSVPunktelisten->currentData().toLongLong();
    QString where = QStringLiteral("dsv_punkte.list_id = %1").arg(list_id);
    const QString search = page.lineEditWkvPunktelistenSuche->text();
    if (search.size() >= minimum_search_length) {
        // The search text reaches the statement only as a literal the driver has quoted.
        QSqlField field(QStringLiteral("pattern"), QMetaType(QMetaType::QString));
        // The percent signs turn the text into a substring search: "mai" becomes %mai% and finds
        // "Obermaier".
        field.setValue(QLatin1Char('%') + search + QLatin1Char('%'));
        // A model filter is plain SQL text without bound values, so the driver has to supply the
        // quotes and double those inside: O'Neil becomes '%O''Neil%'. The single pattern then
        // replaces all four %1 below. The id is cast to text so that part of a number matches as
        // well: 123 finds 51234.
        const QString pattern = QSqlDatabase::database().driver()->formatValue(field);
        where += QStringLiteral(" AND (CAST(dsv_punkte.dsv_id AS TEXT) LIKE %1 OR dsv_punkte.name LIKE %1 "
                                "OR dsv_punkte.vorname LIKE %1 OR dsv_punkte.verein LIKE %1)")
                     .arg(pattern);
    }
    QTableView *view = page.tableViewWkvDSVPunktelisten;
    // The first call hands the filter over while the model is made and returns. Later calls keep
    // that model, and with it the view's setup, and replace only the filter.
    if (!m_state.punkte_model) {
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_state.punkte_model = m_services.tables.show_table_contents(std::make_unique<TableDsvPunkte>(), view, where);
        return;
    }
    m_state.punkte_model->setFilter(where);
    // select() reports a failure by its return value and not by an exception, so without this test
    // a failed read would go unnoticed.
    if (!m_state.punkte_model->select())
        m_services.boxes.show_error_message(database_error_text(m_state.punkte_model->lastError()));
}

// The worker yields the paths of the extracted files. They travel through the result signal to
// wkv_dsv_punktelisten_import, which stores them in this object's thread.
void WkvController::wkv_dsv_punktelisten_download()
{
    // A worker started now would only prolong the closing, which waits for the pool.
    if (m_services.closing())
        return;
    // The lambda holds a share of the downloader, which keeps it alive after this method returns
    // and for as long as the worker's function exists.
    const auto download = std::make_shared<const DsvPunktelistenDownload>(m_services.config, m_services.data_path);
    start_download(QStringLiteral("download_and_extract"),
                   [download] { return QVariant(download->download_and_extract()); },
                   tr("Die DSV-Punktelisten werden heruntergeladen und importiert..."),
                   [this](const QVariant &paths) { wkv_dsv_punktelisten_import(paths.toStringList()); });
}

// Unlike the DSV download this one delivers the rows themselves, not files. Punkteliste is a type
// of its own, so it is wrapped with fromValue and unwrapped with value on the other side of the
// signal.
void WkvController::wkv_pistenbuch_liste_download()
{
    if (m_services.closing())
        return;
    const auto download = std::make_shared<const PistenbuchPunktelistenDownload>(m_services.config);
    start_download(QStringLiteral("download"), [download] { return QVariant::fromValue(download->download()); },
                   tr("Die Pistenbuch-Liste wird heruntergeladen und importiert..."),
                   [this](const QVariant &rows) { wkv_pistenbuch_liste_success(rows.value<Punkteliste>()); });
}

// Shared path of both downloads: `fn` runs in the pool, while the handlers run in the thread of
// this object, which is the context of the connections. Only there may they touch widgets and
// message boxes.
void WkvController::start_download(const QString &name, Worker::Fn fn, const QString &busy_text,
                                   std::function<void(const QVariant &)> on_result)
{
    auto *worker = new Worker(name, std::move(fn));
    // The connections have to exist before the worker starts, because a signal emitted earlier
    // would be lost.
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded("download result", [this, on_result = std::move(on_result)](const QVariant &value) {
                // Asked again on arrival, since the window may have begun to close while the
                // download was running. The result is then dropped and nothing is stored.
                if (!m_services.closing())
                    on_result(value);
            }));
    // The busy box receives the error text together with the function that can show it. While the
    // window is closing, the error is dropped like a result.
    connect(worker->is_signals, &WorkerSignals::error, this, guarded("download_error", [this](const QString &text) {
                if (!m_services.closing())
                    m_busy.download_error(text, [this](const QString &t) { m_services.boxes.show_error_message(t); });
            }));
    // This handler does not ask whether the window is closing, so the busy box is taken down in
    // that case too.
    connect(worker->is_signals, &WorkerSignals::finished, this,
            guarded("download_progress_close", [this] { m_busy.download_progress_close(); }));
    m_busy.download_progress_show(busy_text);
    // The global pool is the window's pool; closing the window clears and awaits it.
    QThreadPool::globalInstance()->start(worker);
}

// The lambda may hold `paths` by reference because store_lists calls it before returning. Were the
// import put off or moved to another thread, it would need a copy.
void WkvController::wkv_dsv_punktelisten_import(const QStringList &paths)
{
    store_lists([&paths] { return DSVPunktelistenReader::import_lists_to_db(paths); }, tr("Import aus Datei"),
                tr("Es wurden %1 Wettkämpfer aus Punktelisten importiert"));
}

// As above, the rows are borrowed only for the duration of the call. Both texts passed to
// store_lists need a %1 for the number of entries.
void WkvController::wkv_pistenbuch_liste_success(const Punkteliste &rows)
{
    store_lists([&rows] { return PistenbuchPunktelistenDownload::import_df(rows); }, tr("Import von Pistenbuch"),
                tr("Es wurden %1 Wettkämpfer aus der Pistenbuch Liste importiert"));
}

// Runs `import` in the calling thread and blocks until it is through. Success and a KovraError
// both end in one message and a fresh page.
void WkvController::store_lists(const std::function<int()> &import, const QString &title, const QString &text)
{
    if (m_services.closing())
        return;
    try {
        const int count = import();
        // Closed before the message box opens, since that one waits for the user and the busy box
        // would stand beside it until confirmed. The failure branch keeps the same order. An
        // import from a chosen file gets here without start_download having shown the busy box.
        m_busy.download_progress_close();
        m_services.boxes.msg_box(QMessageBox::Information, title, text.arg(count), QMessageBox::Ok, QMessageBox::Ok);
    } catch (const KovraError &error) {
        qWarning().noquote() << "points list import failed:" << error.message;
        m_busy.download_progress_close();
        m_services.boxes.show_error_message(error.message);
    }
    // Placed after the try block so that the list box and the table are brought up to date after a
    // failure as well.
    wkv_dsv_punktelisten_show();
}

void WkvController::wkv_dsv_punktelisten_file_import()
{
    const QString path = m_services.seams.prompts->open_file_name(
        &m_pages.page_stack, tr(".txt-Datei mit DSV Punkteliste importieren"), QString(),
        tr(".txt Dateien (*.txt);;Alle Dateien (*.*)"));
    // A cancelled dialog returns an empty path, which ends the import without a message.
    if (path.isEmpty())
        return;
    // The file name is checked before anything is imported, so a refused file leaves the stored
    // lists untouched.
    if (!Punktelisten::dsv_liste(path)) {
        // Both addresses come from the configuration and are escaped, because they are inserted
        // into rich text as link target and as visible text. One arg call fills both places, so a
        // percent sequence within the first address is not taken for a placeholder.
        const QString website = m_services.config.get(QStringLiteral("Punktelisten"), QStringLiteral("dsv_website"));
        const QString portal = m_services.config.get(QStringLiteral("Punktelisten"), QStringLiteral("dsv_host"));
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
    // Wrapped as a list of one path, so a chosen file takes the same route as downloaded ones.
    wkv_dsv_punktelisten_import({path});
}

// Both entries are offered in every case. What is missing for a take-over is told by the entry's
// text and by its being disabled, not by leaving it out.
void WkvController::wkv_punktelisten_context_menu(const QPoint &position)
{
    QTableView *view = m_pages.points_lists.tableViewWkvDSVPunktelisten;
    if (!view->model())
        return;
    const QComboBox *event_box = m_pages.participants.comboBoxWkvAktuelleVeranstaltung;
    const QComboBox *race_box = m_pages.participants.comboBoxWkvAkWettkampf;
    // A box without a choice yields 0 for its id, which the conditions below treat as nothing
    // chosen.
    const qint64 event_id = event_box->currentData().toLongLong();
    const qint64 race_id = race_box->currentData().toLongLong();
    const bool selected = view->selectionModel() && view->selectionModel()->hasSelection();

    QMenu menu(view);
    QFont font = menu.font();
    font.setPointSize(context_menu_font_pt);
    menu.setFont(font);
    // Without an event the entry turns into a hint on how to choose one. With an event but no
    // selected rows it keeps its normal text and is merely disabled.
    QAction *take_over = menu.addAction(
        event_id > 0 ? tr("Als Teilnehmer in Veranstaltung \"%1\" übernehmen").arg(event_box->currentText())
                     : tr("(zum Übernehmen von Teilnehmern zuerst eine Veranstaltung im Dropdown auf der Seite WKV "
                          "-> Teilnehmer auswählen)"));
    take_over->setEnabled(event_id > 0 && selected);
    QAction *as_starters = menu.addAction(
        race_id > 0 ? tr("In Veranstaltung \"%1\" übernehmen und als Starter zu \"%2\" hinzufügen")
                          .arg(event_box->currentText(), race_box->currentText())
                    : tr("(zum Übernehmen als Starter zuerst ein Rennen im Dropdown auf der Seite WKV -> Teilnehmer "
                         "auswählen)"));
    // A starter has to belong to the event too, so a race alone does not enable this entry.
    as_starters->setEnabled(event_id > 0 && race_id > 0 && selected);

    // The context menu position of a table view is relative to its viewport, so the viewport has
    // to map it. Mapping by the view would be off by the headers.
    const QAction *chosen = m_services.seams.run_menu(menu, view->viewport()->mapToGlobal(position));
    // Null means the menu was closed without a choice. A disabled entry is turned away as well, so
    // the take-over below can rely on an event and a selection.
    if (!chosen || !chosen->isEnabled())
        return;
    // Race 0 stands for a take-over into the event alone.
    punktelisten_uebernehmen(event_id, chosen == as_starters ? race_id : 0);
}

// Expects an event id above 0 and a view with model and selection, as the context menu has
// checked.
void WkvController::punktelisten_uebernehmen(qint64 event_id, qint64 race_id)
{
    QTableView *view = m_pages.points_lists.tableViewWkvDSVPunktelisten;
    // The cast is needed for record(), which the general item model lacks.
    const auto *model = qobject_cast<const QSqlTableModel *>(view->model());
    QList<PunktelistenEintrag> rows;
    // selectedRows names a row once, however many columns it has, so no competitor is collected
    // twice from one row.
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows << eintrag(model->record(index.row()));
    // A count of 0 or less ends the method without a success message.
    const int count = WkvUebernahme::wettkaempfer_uebernehmen(rows, event_id, race_id);
    if (count <= 0)
        return;
    const QString event = m_pages.participants.comboBoxWkvAktuelleVeranstaltung->currentText();
    const QString text =
        race_id > 0 ? tr("Es wurden %1 Wettkämpfer aus der Punkteliste zur Veranstaltung \"%2\" und als Starter "
                         "zum Rennen \"%3\" hinzugefügt")
                          .arg(count)
                          .arg(event, m_pages.participants.comboBoxWkvAkWettkampf->currentText())
                    : tr("Es wurden %1 Wettkämpfer aus der Punkteliste zur Veranstaltung \"%2\" hinzugefügt")
                          .arg(count)
                          .arg(event);
    m_services.boxes.msg_box(QMessageBox::Information, tr("Import aus Datei"), text, QMessageBox::Ok,
                             QMessageBox::Ok);
}
