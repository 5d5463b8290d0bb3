#include "mainwindow/table_reads.h"

#include "core/error_text.h"
#include "core/exceptions.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "database/table_definitions.h"
#include "mainwindow/table_services.h"
#include "models/rows_read.h"
#include "ui/after_paint.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QHeaderView>
#include <QSqlDatabase>
#include <QTableView>
#include <QThreadPool>

#include <algorithm>

TableReads::TableReads(QObject *parent, const WindowServices &services, QThreadPool &threadpool)
    : QObject(parent), m_services(services), m_threadpool(threadpool)
{
    // A timer and not a queued call: a queued call would run before the window paints the page
    // it switched to and before it takes the next input.
    m_start.setSingleShot(true);
    m_start.setInterval(0);
    connect(&m_start, &QTimer::timeout, this, guarded("tabellen_lesen", [this] { start_waiting(); }));
}

KovraSqlTableModel *TableReads::make(QTableView *view, std::unique_ptr<AbstractTableInfo> table_info)
{
    auto *model = qobject_cast<KovraSqlTableModel *>(
        m_services.tables.show_table_contents(std::move(table_info), view, KovraSqlTableModel::no_rows()));
    if (!model)
        throw KovraLogicException(QStringLiteral("Die Tabelle %1 hat kein Tabellenmodell").arg(view->objectName()));
    m_unsized.insert(view);
    // A click on a column's head reads the rows in the new order here too.
    model->read_elsewhere([this, view] { reread(view); });
    return model;
}

void TableReads::read(QTableView *view, const QString &filter, std::function<void()> shown)
{
    auto *model = qobject_cast<KovraSqlTableModel *>(view->model());
    if (!model)
        return;
    m_reads.insert(view, Read{model, filter, std::move(shown), ++m_numbers, false});
    m_start.start();
}

TableReads::Shown TableReads::show(QTableView *view, const std::function<std::unique_ptr<AbstractTableInfo>()> &table_info,
                                   const QString &filter, std::function<void()> shown)
{
    auto *model = qobject_cast<KovraSqlTableModel *>(view->model());
    const bool created = !model;
    if (created)
        model = make(view, table_info());
    read(view, filter, std::move(shown));
    return {model, created};
}

void TableReads::reread(QTableView *view, std::function<void()> shown)
{
    if (const auto waiting = m_reads.constFind(view); waiting != m_reads.cend()) {
        read(view, waiting->filter, shown ? std::move(shown) : waiting->shown);
        return;
    }
    if (const auto *model = qobject_cast<const KovraSqlTableModel *>(view->model()))
        read(view, model->filter(), std::move(shown));
}

void TableReads::read_now(QTableView *view)
{
    const auto it = m_reads.constFind(view);
    if (it == m_reads.cend())
        return;
    const Read read = *it;
    m_reads.erase(it);
    if (!read.model)
        return;
    std::shared_ptr<const RowsRead> previous = read.model->rows_read();
    const bool ok = read.model->show_filtered(read.filter);
    free_on_worker(std::move(previous));
    if (!ok)
        m_services.boxes.show_error_message(database_error_text(read.model->lastError()));
    rows_shown(view, read.shown);
}

void TableReads::let_go(QTableView *view)
{
    m_reads.remove(view);
    m_unsized.remove(view);
    const auto *model = qobject_cast<const KovraSqlTableModel *>(view->model());
    std::shared_ptr<const RowsRead> rows_read = model ? model->rows_read() : nullptr;
    TableServices::clear_model(view);
    free_on_worker(std::move(rows_read));
}

void TableReads::start_waiting()
{
    if (m_services.closing())
        return;
    // Views that show the same rows share one read: the competitors of an event stand on two tabs.
    QList<std::pair<KovraSqlTableModel::ReadRequest, Readers>> reads;
    // A table shown may ask for another: each view is looked up again.
    const QList<QTableView *> views = m_reads.keys();
    for (QTableView *view : views) {
        const auto it = m_reads.find(view);
        if (it == m_reads.end() || it->started)
            continue;
        if (!it->model) {
            m_reads.erase(it);
            continue;
        }
        if (const std::optional<KovraSqlTableModel::ReadRequest> request = it->model->read_request(it->filter)) {
            it->started = true;
            const auto same = std::find_if(reads.begin(), reads.end(),
                                           [&request](const auto &read) { return read.first.sql == request->sql; });
            if (same != reads.end())
                same->second.append({view, it->number});
            else
                reads.append({*request, {{view, it->number}}});
            continue;
        }
        const std::function<void()> shown = std::move(it->shown);
        m_reads.erase(it);
        rows_shown(view, shown);
    }
    for (const auto &[request, readers] : std::as_const(reads))
        start(readers, request);
}

void TableReads::start(const Readers &readers, const KovraSqlTableModel::ReadRequest &request)
{
    auto rows = std::make_shared<Rows>();
    auto *worker = new Worker(QStringLiteral("tabelle_lesen"),
                              [rows, sql = request.sql, db_file = QSqlDatabase::database().databaseName()] {
                                  const KovraReadConnection connection(db_file);
                                  rows->read = std::make_shared<const RowsRead>(read_rows(sql));
                                  return QVariant(true);
                              });
    connect(worker->is_signals, &WorkerSignals::result, this,
            user_action(m_services.boxes, "tabelle_lesen", [this, readers, request, rows] {
                // Taken out here: rows no table takes go to a worker, not to the window.
                std::shared_ptr<const RowsRead> rows_read = std::move(rows->read);
                for (const auto &[view, number] : readers) {
                    const std::optional<Read> answer = answered(view, number);
                    if (!answer)
                        continue;
                    // The rows shown so far: a table that takes new ones would free them here.
                    std::shared_ptr<const RowsRead> previous = answer->model->rows_read();
                    // The table read or wrote rows itself meanwhile: it reads anew.
                    if (!answer->model->show_rows_read(request, rows_read)) {
                        read(view, answer->filter, answer->shown);
                        continue;
                    }
                    free_on_worker(std::move(previous));
                    rows_shown(view, answer->shown);
                }
                if (rows_read.use_count() == 1)
                    free_on_worker(std::move(rows_read));
            }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("tabelle_lesen", [this, readers](const QString &text) {
                bool answered_one = false;
                for (const auto &[view, number] : readers)
                    answered_one = answered(view, number).has_value() || answered_one;
                if (answered_one)
                    m_services.boxes.show_error_message(text);
            }));
    m_threadpool.start(worker);
}

std::optional<TableReads::Read> TableReads::answered(QTableView *view, quint64 number)
{
    if (m_services.closing())
        return std::nullopt;
    const auto it = m_reads.constFind(view);
    if (it == m_reads.cend() || it->number != number)
        return std::nullopt;
    const Read read = *it;
    m_reads.erase(it);
    if (!read.model)
        return std::nullopt;
    return read;
}

void TableReads::rows_shown(QTableView *view, const std::function<void()> &shown)
{
    if (view->model() && view->model()->rowCount() > 0 && m_unsized.remove(view)) {
        // The rows in sight, not the first thousand a header measures by itself: each cell
        // measured costs the window its formatted text.
        QHeaderView *header = view->horizontalHeader();
        const int precision = header->resizeContentsPrecision();
        header->setResizeContentsPrecision(
            view->viewport()->height() / std::max(1, view->verticalHeader()->defaultSectionSize()) + 1);
        header->resizeSections(QHeaderView::ResizeToContents);
        header->setResizeContentsPrecision(precision);
    }
    if (shown)
        shown();
}

void TableReads::free_on_worker(std::shared_ptr<const RowsRead> rows_read)
{
    if (!rows_read)
        return;
    // Freeing a large table takes longer than the window may pause, and beside the window's repaint
    // of the change it slows that repaint down: it starts once the window has drawn. Moved: no
    // reference may stay with the window's thread, which would then free them. Its memory stays with
    // the process for the next read: giving it back to the system would lock the memory the window
    // allocates from.
    start_after_paint(this, m_threadpool, QStringLiteral("tabelle_freigeben"),
                      [rows_read = std::move(rows_read)]() mutable { rows_read.reset(); });
}
