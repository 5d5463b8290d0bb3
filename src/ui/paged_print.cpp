#include "ui/paged_print.h"

#include "core/buildsettings.h"
#include "core/fonts.h"
#include "ui/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QTextDocument>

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

} // namespace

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
    : m_document(document), m_setup(setup), m_options(std::move(options))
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
    if (!m_painter.begin(&device))
        return false;
    // Named, as every font of a printed document, so the footer looks the same on every machine.
    m_painter.setFont(QFont(KovraFonts::liste(), footer_point_size));
    return true;
}

bool PagedPrint::next_page()
{
    for (int n = m_page + 1; n <= m_pages && n <= m_setup.last; ++n) {
        if (!m_setup.chosen(n))
            continue;
        if (m_printed > 0)
            m_device->newPage();
        m_page = n;
        ++m_printed;
        paint_content(n);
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

void PagedPrint::paint_content(int page)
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
    m_document.documentLayout()->draw(&m_painter, context);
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
