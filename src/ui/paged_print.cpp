#include "ui/paged_print.h"

#include "core/buildsettings.h"
#include "core/fonts.h"
#include "ui/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Screen units kept free at the foot of every page of a list for the footer.
constexpr qreal footer_room = 20.0;
// Footer geometry in points from the top-left corner of the printable area.
constexpr qreal footer_baseline = 785.0;
constexpr qreal footer_width = 505.0;
constexpr int footer_point_size = 9;
constexpr qreal logo_top = 5.0;

QSizeF printable_screen_size(const PageSetup &setup, qreal screen_dpi)
{
    return setup.layout.paintRect(QPageLayout::Point).size() * (screen_dpi / 72.0);
}

QSizeF document_page(const PageSetup &setup, qreal screen_dpi, bool footer)
{
    const QSizeF screen = printable_screen_size(setup, screen_dpi);
    return {screen.width(), footer ? screen.height() - footer_room : screen.height()};
}

// A row of the table none of whose cells spans columns; -1 when there is none.
int row_without_spans(const QTextTable &table)
{
    for (int row = 0; row < table.rows(); ++row) {
        int column = 0;
        while (column < table.columns() && table.cellAt(row, column).columnSpan() == 1)
            ++column;
        if (column == table.columns())
            return row;
    }
    return -1;
}

} // namespace

// The pages of a long list as a document holding a few of them: parts are appended as pages are
// asked for, and the pages painted are dropped from its beginning where a table row begins the
// next page, so what stays lays itself out as it did in the whole list.
class PagedPrint::Window
{
public:
    Window(qsizetype count, const Parts &append, const QSizeF &page) : m_count(count), m_append(append)
    {
        // Its undo stack would keep every page dropped, so the whole list after all.
        m_document.setUndoRedoEnabled(false);
        m_document.setPageSize(page);
    }

    // The next page as a page of document(); 0 when the list is done.
    int next()
    {
        for (;;) {
            const int count = m_document.pageCount();
            const bool rest = m_next < m_count;
            // Only the last page can still change.
            if (m_given < count - 1 || (!rest && m_given < count))
                return ++m_given;
            if (!rest)
                return 0;
            if (m_given > 0)
                m_given -= drop(m_given);
            m_append(m_next++, m_document);
        }
    }
    QTextDocument &document() { return m_document; }

private:
    // Drops the first `pages` pages, or as few fewer as end where a row begins the next page; the
    // number dropped.
    int drop(int pages)
    {
        QAbstractTextDocumentLayout *layout = m_document.documentLayout();
        for (; pages > 0; --pages) {
            const qreal grenze = pages * m_document.pageSize().height();
            QTextTable *schnitt = nullptr;
            int zeile = 0;
            for (QTextFrame::iterator it = m_document.rootFrame()->begin(); !it.atEnd(); ++it) {
                QTextFrame *frame = it.currentFrame();
                const QRectF rect = frame ? layout->frameBoundingRect(frame) : layout->blockBoundingRect(it.currentBlock());
                if (rect.bottom() <= grenze)
                    continue;
                auto *table = qobject_cast<QTextTable *>(frame);
                if (!table)
                    break;
                while (zeile < table->rows()
                       && layout->blockBoundingRect(table->cellAt(zeile, 0).firstCursorPosition().block()).top() < grenze)
                    ++zeile;
                if (zeile < table->rows())
                    schnitt = table;
                break;
            }
            if (!schnitt)
                continue;
            // Fixed first: without its rows above, a table would size its columns anew.
            QTextTableFormat format = schnitt->format();
            const int ohne_spannen = row_without_spans(*schnitt);
            if (format.columnWidthConstraints().size() != schnitt->columns() && ohne_spannen >= 0) {
                QList<QTextLength> breiten;
                const auto links = [&](int column) {
                    return column < schnitt->columns()
                               ? layout->blockBoundingRect(schnitt->cellAt(ohne_spannen, column).firstCursorPosition().block()).left()
                               : layout->frameBoundingRect(schnitt).right();
                };
                for (int column = 0; column < schnitt->columns(); ++column)
                    breiten.append(QTextLength(QTextLength::FixedLength, links(column + 1) - links(column)));
                format.setColumnWidthConstraints(breiten);
                schnitt->setFormat(format);
            }
            if (zeile > 0)
                schnitt->removeRows(0, zeile);
            QTextCursor davor(&m_document);
            davor.setPosition(schnitt->firstPosition() - 1, QTextCursor::KeepAnchor);
            davor.removeSelectedText();
            return pages;
        }
        return 0;
    }

    QTextDocument m_document;
    const qsizetype m_count;
    const Parts &m_append;
    qsizetype m_next = 0;
    int m_given = 0;
};

PageSetup PageSetup::of(QPrinter &printer)
{
    if (printer.pageLayout().pageSize().id() == QPageSize::Letter)
        printer.setPageSize(QPageSize(QPageSize::A4));
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setColorMode(QPrinter::Color);
    PageSetup setup;
    setup.layout = printer.pageLayout();
    setup.resolution = printer.resolution();
    setup.ranges = printer.pageRanges();
    if (setup.ranges.isEmpty()) {
        setup.first = printer.fromPage() > 0 ? printer.fromPage() : 1;
        setup.last = printer.toPage() > 0 ? printer.toPage() : 9999;
    } else {
        setup.first = setup.ranges.firstPage();
        setup.last = setup.ranges.lastPage();
    }
    return setup;
}

bool PageSetup::chosen(int page) const
{
    return page >= first && page <= last && (ranges.isEmpty() || ranges.contains(page));
}

void PagedPrint::prepare(QTextDocument &document, qreal screen_dpi, const PageSetup &setup, bool footer)
{
    // Every new page size lays the whole document out again.
    const QSizeF page = document_page(setup, screen_dpi, footer);
    if (document.pageSize() != page)
        document.setPageSize(page);
    document.documentLayout()->documentSize();
}

PagedPrint::PagedPrint(QTextDocument &document, qreal screen_dpi, const PageSetup &setup, Options options)
    : m_document(&document), m_screen_dpi(screen_dpi), m_setup(setup), m_options(std::move(options))
{
    prepare(document, screen_dpi, setup, m_options.footer);
    const QSizeF screen = printable_screen_size(setup, screen_dpi);
    m_width = screen.width();
    m_height = screen.height();
    m_page_height = document.pageSize().height();
    // The paged layout moves lines that would be cut to the next page, so its page count is the
    // one that holds all content; a document that exactly fills its pages gets no blank one.
    m_pages = qMax(1, document.pageCount());
}

PagedPrint::PagedPrint(qsizetype count, Parts parts, qreal screen_dpi, const PageSetup &setup, Options options)
    : m_parts(count), m_append(std::move(parts)), m_screen_dpi(screen_dpi), m_setup(setup), m_options(std::move(options))
{
    const QSizeF screen = printable_screen_size(setup, screen_dpi);
    m_width = screen.width();
    m_height = screen.height();
    const QSizeF page = document_page(setup, screen_dpi, m_options.footer);
    m_page_height = page.height();
    Window counted(m_parts, m_append, page);
    m_pages = 0;
    while (counted.next() > 0)
        ++m_pages;
    m_pages = qMax(1, m_pages);
}

PagedPrint::~PagedPrint() = default;

int PagedPrint::pages_chosen() const
{
    int chosen = 0;
    for (int n = 1; n <= m_pages; ++n)
        chosen += m_setup.chosen(n) ? 1 : 0;
    return chosen;
}

bool PagedPrint::begin(QPagedPaintDevice &device)
{
    m_device = &device;
    if (m_parts > 0)
        m_window = std::make_unique<Window>(m_parts, m_append, document_page(m_setup, m_screen_dpi, m_options.footer));
    if (!m_painter.begin(&device))
        return false;
    // Named, as every font of a printed document, so the footer looks the same on every machine.
    m_painter.setFont(QFont(KovraFonts::list(), footer_point_size));
    return true;
}

bool PagedPrint::next_page()
{
    for (int n = m_page + 1; n <= m_pages && n <= m_setup.last; ++n) {
        // A long list lays out every page up to the next one chosen.
        const int page = m_window ? m_window->next() : n;
        if (page == 0)
            break;
        if (!m_setup.chosen(n))
            continue;
        if (m_printed > 0)
            m_device->newPage();
        m_page = n;
        ++m_printed;
        paint_content(m_window ? m_window->document() : *m_document, page);
        if (m_options.footer)
            paint_footer(n);
        if (n == 1)
            paint_logos();
        return true;
    }
    m_page = m_pages;
    return false;
}

bool PagedPrint::end()
{
    return m_painter.isActive() ? m_painter.end() : false;
}

bool PagedPrint::print_all(QPagedPaintDevice &device)
{
    if (!begin(device))
        return false;
    while (next_page())
        ;
    return end();
}

void PagedPrint::paint_content(QTextDocument &document, int page)
{
    const QSizeF device = m_setup.layout.paintRectPixels(m_setup.resolution).size();
    const QRectF view(0, (page - 1) * m_page_height, m_width, m_page_height);
    m_painter.save();
    m_painter.scale(device.width() / m_width, device.height() / m_height);
    m_painter.translate(0, -view.top());
    m_painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // Paper is white, whatever the window's theme: text without a colour of its own is black.
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&m_painter, context);
    m_painter.restore();
}

void PagedPrint::paint_footer(int page)
{
    const qreal f = m_setup.resolution / 72.0;
    const qreal h = m_painter.fontMetrics().height();
    const qreal bottom = footer_baseline * f;
    const qreal split = 2.0 / 3.0 * footer_width * f;
    const QString program = QString::fromUtf8(BuildSettings::APP_NAME) + " V" + BuildSettings::VERSION;
    m_painter.drawText(QRectF(QPointF(0, bottom - h), QPointF(split, bottom)), Qt::AlignLeft, program);
    m_painter.drawText(QRectF(QPointF(split, bottom - h), QPointF(footer_width * f, bottom)), Qt::AlignRight,
                       "Seite " + QString::number(page) + " von " + QString::number(m_pages));
}

void PagedPrint::paint_logos()
{
    const qreal f = m_setup.resolution / 72.0;
    if (m_options.quistor_logo) {
        const QImage logo(QStringLiteral(":/startseite/velmor.png"));
        if (!logo.isNull())
            m_painter.drawImage(QPointF(0, logo_top * f), logo.scaled(QSizeF(50 * f, 50 * f).toSize(),
                                                                      Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    if (m_options.own_logo.isEmpty())
        return;
    const QImage image = Printing::own_logo_image(m_options.own_logo, f);
    if (!image.isNull())
        m_painter.drawImage(QPointF(footer_width * f - image.width(), logo_top * f), image);
}
