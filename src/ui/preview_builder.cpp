#include "ui/preview_builder.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "database/database.h"
#include "ui/after_paint.h"
#include "ui/preview_pieces.h"
#include "ui/printing.h"
#include "ui/shell/guarded.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QSqlDatabase>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QTextBlock>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <optional>
#include <set>

namespace {

// The window's share of one step of adding pieces.
constexpr int step_ms = 8;

void fill_document(QTextDocument &document, const QString &html, QTextOption::WrapMode wrap_mode,
                   const QString &stylesheet)
{
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(wrap_mode);
    document.setDefaultTextOption(option);
    document.setDefaultStyleSheet(stylesheet);
    document.setHtml(html);
}

std::unique_ptr<QTextDocument> make_document(const QString &html, QTextOption::WrapMode wrap_mode,
                                             const QString &stylesheet)
{
    auto document = std::make_unique<QTextDocument>();
    fill_document(*document, html, wrap_mode, stylesheet);
    return document;
}

QString no_entries_text()
{
    return tr("Die Liste hat keine Einträge.");
}

QList<QTextTable *> tables_of(const QTextDocument &document)
{
    QList<QTextTable *> tables;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    return tables;
}

// The column widths of a laid-out table, read from a row without spans: shares of its width for a
// table that takes a share of the page, its own widths for a table as wide as its content. Empty
// when no row lacks spans.
QList<QTextLength> column_widths(QTextDocument &document, QTextTable *table)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const QRectF bounds = layout->frameBoundingRect(table);
    const bool proportional = table->format().width().type() == QTextLength::PercentageLength;
    for (int row = 0; row < table->rows(); ++row) {
        QList<qreal> edges;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.columnSpan() != 1)
                break;
            edges.append(layout->blockBoundingRect(cell.firstCursorPosition().block()).left());
        }
        if (edges.size() != table->columns() || bounds.width() <= 0)
            continue;
        edges.append(bounds.right());
        QList<QTextLength> widths;
        for (qsizetype column = 0; column + 1 < edges.size(); ++column) {
            const qreal width = edges[column + 1] - edges[column];
            widths.append(proportional ? QTextLength(QTextLength::PercentageLength, 100.0 * width / bounds.width())
                                       : QTextLength(QTextLength::FixedLength, width));
        }
        return widths;
    }
    return {};
}

// The text length of a cell's widest line and of its longest unbreakable run: Qt sizes a column by
// the widest and by the least width its cells need, and the lists are set in a monospace font.
std::pair<qsizetype, qsizetype> cell_lengths(const QTextTableCell &cell)
{
    qsizetype line = 0;
    qsizetype word = 0;
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;
        const QString text = block.text();
        line = std::max(line, text.size());
        if (block.blockFormat().nonBreakableLines()) {
            word = std::max(word, text.size());
            continue;
        }
        for (const QStringView part : QStringView(text).split(u' '))
            word = std::max(word, part.size());
    }
    return {line, word};
}

// The rows of the table a piece's HTML begins at `tag` (a "<table" of it), up to its end.
QStringView table_rows(const QString &html, qsizetype tag)
{
    const qsizetype start = html.indexOf(QLatin1Char('>'), tag) + 1;
    const qsizetype end = html.indexOf(QLatin1String("</table>"), start);
    return start <= 0 || end < 0 ? QStringView() : QStringView(html).sliced(start, end - start);
}

// A table cut into pieces would size its columns piece by piece; each piece gets the columns the
// whole table has on the printed page, so preview and print look as one table. They are found
// without laying out the whole list: one table is laid out of the rows of the pieces that hold each
// column's widest cell and its longest unbreakable text, and of the widest cell of each span; it
// sizes its columns as the whole table would.
void align_columns(const std::deque<std::unique_ptr<QTextDocument>> &pieces, const QStringList &html,
                   QTextOption::WrapMode wrap_mode, const QString &stylesheet, const QSizeF &page_size)
{
    // The tables of the pieces in order, numbered by the table of the whole they belong to: the
    // first table of every piece after the first goes on from the piece before, in which it is
    // the last.
    struct TablePiece
    {
        QTextTable *table;
        qsizetype number;
        std::size_t piece;
    };
    QList<TablePiece> table_pieces;
    QHash<qsizetype, std::size_t> first_piece;
    QSet<qsizetype> cut_tables;
    qsizetype number = -1;
    for (std::size_t t = 0; t < pieces.size(); ++t) {
        const QList<QTextTable *> own_tables = tables_of(*pieces[t]);
        for (qsizetype i = 0; i < own_tables.size(); ++i) {
            if (t > 0 && i == 0) {
                cut_tables.insert(number);
            } else {
                ++number;
                first_piece.insert(number, t);
            }
            table_pieces.append({own_tables.at(i), number, t});
        }
    }
    if (qsizetype(pieces.size()) != html.size())
        return;
    for (const qsizetype n : std::as_const(cut_tables)) {
        // Per column the longest line and the longest unbreakable run, per span the longest line:
        // (length, piece).
        QHash<int, std::pair<qsizetype, std::size_t>> lines, words;
        QHash<std::pair<int, int>, std::pair<qsizetype, std::size_t>> spans;
        const auto keep_longest = [](auto &hash, const auto &key, qsizetype length, std::size_t piece) {
            auto it = hash.find(key);
            if (it == hash.end() || it->first < length)
                hash.insert(key, {length, piece});
        };
        std::set<std::size_t> chosen{first_piece.value(n)};
        for (const TablePiece &s : std::as_const(table_pieces)) {
            if (s.number != n)
                continue;
            for (int row = 0; row < s.table->rows(); ++row)
                for (int column = 0; column < s.table->columns(); ++column) {
                    const QTextTableCell cell = s.table->cellAt(row, column);
                    if (cell.row() != row || cell.column() != column)
                        continue;
                    const auto [line, word] = cell_lengths(cell);
                    if (cell.columnSpan() == 1) {
                        keep_longest(lines, column, line, s.piece);
                        keep_longest(words, column, word, s.piece);
                    } else {
                        keep_longest(spans, std::pair(column, cell.columnSpan()), line, s.piece);
                    }
                }
        }
        for (const auto &lengths : {lines.values(), words.values(), spans.values()})
            for (const auto &[length, piece] : lengths)
                chosen.insert(piece);
        // The table as a piece after its first begins it, then the chosen pieces' rows.
        const std::size_t second = first_piece.value(n) + 1;
        const QString &next_html = html.at(qsizetype(second));
        const qsizetype tag = next_html.indexOf(QLatin1String("<table"));
        if (tag < 0)
            return;
        QString sample_html = next_html.left(next_html.indexOf(QLatin1Char('>'), tag) + 1);
        for (const std::size_t piece : chosen) {
            const QString &text = html.at(qsizetype(piece));
            sample_html += table_rows(text, piece == first_piece.value(n) ? text.lastIndexOf(QLatin1String("<table"))
                                                                          : text.indexOf(QLatin1String("<table")));
        }
        sample_html += QLatin1String("</table>");
        const std::unique_ptr<QTextDocument> sample = make_document(sample_html, wrap_mode, stylesheet);
        sample->setPageSize(page_size);
        sample->documentLayout()->documentSize();
        QTextTable *table = tables_of(*sample).value(0);
        if (!table)
            continue;
        const QList<QTextLength> widths = column_widths(*sample, table);
        const qreal total_width = sample->documentLayout()->frameBoundingRect(table).width();
        for (const TablePiece &s : std::as_const(table_pieces)) {
            if (s.number != n || widths.size() != s.table->columns())
                continue;
            QTextTableFormat format = s.table->format();
            format.setColumnWidthConstraints(widths);
            if (format.width().type() != QTextLength::PercentageLength)
                format.setWidth(QTextLength(QTextLength::FixedLength, total_width));
            s.table->setFormat(format);
        }
    }
}

} // namespace

// What a print pages through: the pieces' HTML and, per piece, the columns its first and its last
// table took from the whole list (none for a table that is not cut).
struct PreviewBuilder::Pieces
{
    struct Columns
    {
        QList<QTextLength> widths;
        QTextLength width;
    };
    QStringList html;
    QList<std::pair<std::optional<Columns>, std::optional<Columns>>> columns;

    static std::optional<Columns> of(QTextTable *table)
    {
        if (!table || table->format().columnWidthConstraints().isEmpty())
            return std::nullopt;
        return Columns{table->format().columnWidthConstraints(), table->format().width()};
    }
    static void set(QTextTable *table, const std::optional<Columns> &columns)
    {
        if (!table || !columns || columns->widths.size() != table->columns())
            return;
        QTextTableFormat format = table->format();
        format.setColumnWidthConstraints(columns->widths);
        format.setWidth(columns->width);
        table->setFormat(format);
    }
    // Piece `i` parsed as the preview parses it, added at the end of `document`; the first brings
    // the list's own margins.
    void append(qsizetype i, QTextDocument &document, QTextOption::WrapMode wrap_mode, const QString &stylesheet) const
    {
        const std::unique_ptr<QTextDocument> part = make_document(html.at(i), wrap_mode, stylesheet);
        const QList<QTextTable *> own_tables = tables_of(*part);
        set(own_tables.value(0), columns.at(i).first);
        if (own_tables.size() > 1)
            set(own_tables.last(), columns.at(i).second);
        if (i == 0)
            document.rootFrame()->setFrameFormat(part->rootFrame()->frameFormat());
        QTextCursor end(&document);
        end.movePosition(QTextCursor::End);
        end.insertFragment(QTextDocumentFragment(part.get()));
    }
};

// The preview as documents of a few rows each, made in the worker's thread and handed to the
// window's thread, which lays them out one step at a time.
struct PreviewBuilder::Build
{
    std::deque<std::unique_ptr<QTextDocument>> pieces;
    PrintTemplate print_template;
};

PreviewBuilder::PreviewBuilder(QTextEdit *edit, const Environment &environment, const QString &stylesheet,
                               const QString &waiting_text, QObject *parent)
    : QObject(parent), m_edit(edit), m_environment(environment), m_stylesheet(stylesheet), m_waiting_text(waiting_text)
{
    // The list as wide as on the printed page, whatever the edit's width: a list laid out to the
    // edit's width would be laid out anew, all of it, whenever the edit's width changes.
    edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
    edit->setLineWrapColumnOrWidth(qRound(Printing::list_page_size(edit->logicalDpiX()).width()));
    // The edit lays its whole document out anew whenever its viewport changes size, so also when a
    // scroll bar comes as the list grows past the screen or goes as a short list replaces a long one.
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_note = new QLabel(waiting_text, edit);
    m_note->setStyleSheet(QStringLiteral("QLabel { background-color: #fff4c2; color: black; padding: 3px 8px;"
                                            " border: 1px solid #c8a000; }"));
    m_note->adjustSize();
    m_note->hide();
    // A timer and not a queued call: queued calls run in one pass with the window's other posted
    // work, so a timer (and with it the window's own timers) would wait for two steps at a time.
    m_step.setSingleShot(true);
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, guarded("vorschau_installieren", [this] {
                if (auto [number, build] = std::exchange(m_next, {}); build)
                    add_pieces(number, build);
            }));
}

PreviewBuilder::~PreviewBuilder()
{
    if (m_waiting.print)
        QApplication::restoreOverrideCursor();
}

void PreviewBuilder::clear(const QString &reason)
{
    cancel_wait(reason.isEmpty() ? tr("Die Vorschau wurde geleert, bevor die Liste fertig war.") : reason);
    ++m_build_number;
    m_state.clear();
    m_choice.clear();
    m_template = {};
    m_listed = false;
    m_shown.clear();
    m_scroll = 0;
    show_document(std::make_unique<QTextDocument>());
    finish();
}

void PreviewBuilder::show_document(std::unique_ptr<QTextDocument> document)
{
    QTextDocument *preview = m_edit->document();
    // The edit's own first document goes with setDocument; a preview of ours is freed here.
    const bool ours = preview->parent() == m_edit;
    m_pieces = nullptr;
    document->setParent(m_edit);
    m_edit->setDocument(document.release());
    if (!ours)
        return;
    preview->setParent(nullptr);
    // Freeing a long list takes longer than the window may pause: it leaves the window's thread,
    // once the window has drawn the change. Its memory stays with the process for the next list:
    // handing it back to the system (malloc_trim) holds the lock of every heap, the window's too,
    // while it walks it, and the window waited for it up to a fifth of a second.
    preview->moveToThread(nullptr);
    start_after_paint(this, m_environment.pool, QStringLiteral("vorschau_freigeben"),
                      [earlier = std::shared_ptr<QTextDocument>(preview)]() mutable { earlier.reset(); });
}

bool PreviewBuilder::build(const QString &state, BuildList build_list)
{
    const QString new_state = state + QLatin1Char('|') + KovraDatabase::data_mark();
    if (new_state == m_state)
        return false;
    // A print waits for the list of its choice, which newer data only bring up to date.
    if (state != m_choice)
        cancel_wait(tr("Eine andere Liste wurde gewählt, bevor die Liste fertig war."));
    ++m_build_number;
    m_state = new_state;
    m_choice = state;
    m_template = {};
    m_listed = false;
    m_running = true;
    show_note(true);
    const quint64 number = m_build_number;
    auto build = std::make_shared<Build>();
    const QTextOption::WrapMode wrap_mode = m_edit->wordWrapMode();
    const QSizeF page_size = Printing::list_page_size(m_edit->logicalDpiX());
    const QString db_file = QSqlDatabase::database().databaseName();
    const QString stylesheet = m_stylesheet;
    QThread *gui = thread();
    auto *worker = new Worker(QStringLiteral("vorschau_aufbauen"), [build, build_list = std::move(build_list),
                                                                    wrap_mode, page_size, db_file, stylesheet,
                                                                    gui]() mutable {
        List list;
        {
            // A large list takes longer to read than the window may pause.
            const KovraReadConnection connection(db_file);
            list = build_list();
        }
        build->print_template = {list.pieces.value(0), list.empty, list.message, {}};
        for (const QString &html : std::as_const(list.pieces))
            build->pieces.push_back(make_document(html, wrap_mode, stylesheet));
        if (build->pieces.size() > 1) {
            align_columns(build->pieces, list.pieces, wrap_mode, stylesheet, page_size);
            auto print_pieces = std::make_shared<Pieces>();
            print_pieces->html = list.pieces;
            for (const auto &piece : build->pieces) {
                const QList<QTextTable *> own_tables = tables_of(*piece);
                print_pieces->columns.append({Pieces::of(own_tables.value(0)),
                                              own_tables.size() > 1 ? Pieces::of(own_tables.last()) : std::nullopt});
            }
            build->print_template.pieces = std::move(print_pieces);
        }
        for (const auto &piece : build->pieces)
            piece->moveToThread(gui);
        return QVariant(true);
    });
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded("vorschau_installieren", [this, number, build] { install(number, build); }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("vorschau_installieren", [this, number](const QString &text) {
                if (m_environment.closing() || number != m_build_number)
                    return;
                show_document(std::make_unique<QTextDocument>());
                m_shown.clear();
                m_edit->setPlainText(text);
                // A list that could not be made is not printed.
                m_template = {{}, false, text, {}};
                m_listed = true;
                finish();
            }));
    m_environment.pool.start(worker);
    return true;
}

void PreviewBuilder::install(quint64 number, const std::shared_ptr<Build> &build)
{
    if (m_environment.closing() || number != m_build_number)
        return;
    m_template = build->print_template;
    m_listed = true;
    // A print needs the list, not its preview, which may take long to fill.
    end_wait();
    // The list shown so far stays until its successor is there. A list built anew with newer data
    // comes back to where it was scrolled to.
    m_scroll = m_shown == m_choice ? m_edit->verticalScrollBar()->value() : 0;
    m_shown = m_choice;
    if (build->pieces.empty()) {
        show_document(std::make_unique<QTextDocument>());
        if (!m_template.message.isEmpty())
            m_edit->setPlainText(m_template.message);
        finish();
        return;
    }
    std::unique_ptr<QTextDocument> document = std::move(build->pieces.front());
    build->pieces.pop_front();
    // The pieces added later are no steps for the user to undo.
    document->setUndoRedoEnabled(false);
    QTextDocument &shown = *document;
    show_document(std::move(document));
    m_pieces = build->pieces.empty() ? nullptr : new PreviewPieces(shown);
    next_turn(number, build);
}

void PreviewBuilder::next_turn(quint64 number, const std::shared_ptr<Build> &build)
{
    QScrollBar *bar = m_edit->verticalScrollBar();
    if (m_scroll > 0 && (bar->maximum() >= m_scroll || build->pieces.empty())) {
        bar->setValue(m_scroll);
        m_scroll = 0;
    }
    if (build->pieces.empty()) {
        m_edit->document()->setUndoRedoEnabled(true);
        finish();
        return;
    }
    m_next = {number, build};
    m_step.start();
}

void PreviewBuilder::add_pieces(quint64 number, const std::shared_ptr<Build> &build)
{
    if (m_environment.closing() || number != m_build_number)
        return;
    QElapsedTimer step;
    step.start();
    // A piece costs about what the one before it cost; the next one is left to the next turn when
    // it would take the step past its share.
    qint64 last_piece_ms = 0;
    while (!build->pieces.empty() && m_pieces && step.elapsed() + last_piece_ms <= step_ms) {
        const qint64 before = step.elapsed();
        m_pieces->append(std::move(build->pieces.front()), qreal(m_edit->lineWrapColumnOrWidth()));
        build->pieces.pop_front();
        last_piece_ms = step.elapsed() - before;
    }
    next_turn(number, build);
}

void PreviewBuilder::finish()
{
    m_running = false;
    show_note(false);
    emit done();
    end_wait();
}

void PreviewBuilder::when_done(std::function<void(const PrintJob::Source &)> print,
                                 std::function<void(const QString &)> report)
{
    WaitingPrint waiting{std::move(print), std::move(report)};
    if (!m_running || m_listed) {
        run_print(waiting);
        return;
    }
    if (!m_waiting.print) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_environment.status(m_waiting_text);
    }
    m_waiting = std::move(waiting);
}

void PreviewBuilder::end_wait()
{
    if (!m_waiting.print)
        return;
    const WaitingPrint waiting = std::exchange(m_waiting, {});
    QApplication::restoreOverrideCursor();
    m_environment.status({});
    run_print(waiting);
}

void PreviewBuilder::cancel_wait(const QString &reason)
{
    if (!m_waiting.print)
        return;
    const WaitingPrint waiting = std::exchange(m_waiting, {});
    QApplication::restoreOverrideCursor();
    m_environment.status({});
    waiting.report(Printing::cancelled_text(reason));
}

void PreviewBuilder::run_print(const WaitingPrint &waiting) const
{
    if (m_template.html.isEmpty() || m_template.empty)
        waiting.report(Printing::cancelled_text(m_template.message.isEmpty() ? no_entries_text() : m_template.message));
    else
        waiting.print(print_source());
}

PrintJob::Source PreviewBuilder::print_source() const
{
    PrintJob::Source source;
    if (const std::shared_ptr<const Pieces> pieces = m_template.pieces) {
        source.parts = pieces->html.size();
        source.append = [pieces, wrap_mode = m_edit->wordWrapMode(), stylesheet = m_stylesheet](
                            qsizetype i, QTextDocument &document) {
            pieces->append(i, document, wrap_mode, stylesheet);
        };
    } else {
        source.fill = [html = m_template.html, wrap_mode = m_edit->wordWrapMode(), stylesheet = m_stylesheet](
                          QTextDocument &document) { fill_document(document, html, wrap_mode, stylesheet); };
    }
    source.screen_dpi = m_edit->logicalDpiX();
    return source;
}

void PreviewBuilder::show_note(bool visible)
{
    if (!m_note)
        return;
    if (visible) {
        m_note->move(qMax(0, m_edit->width() - m_note->width() - 24), 6);
        m_note->raise();
    }
    m_note->setVisible(visible);
}
