#pragma once
// A document painted page by page onto a printer or a PDF writer: lists with the footer
// "Velmor V… / Seite N von M" and the logos on page 1, certificates as they lay themselves out.
// One call per page, so a caller may check for Abbrechen or give the window its turn between two.
//
// The document is laid out in screen units; the page is read in points and in the device's
// pixels, so the content is scaled from screen units onto the device's pixels.

#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QTextDocument;

// What a print needs of the printer its dialog left: the page, the resolution and the pages
// chosen. Plain values, so a worker may print as that printer would.
struct PageSetup
{
    QPageLayout layout;
    int resolution = 1200;
    // Explicit ranges of the dialog; without them the pages from `first` to `last`.
    QPageRanges ranges;
    int first = 1;
    int last = 9999;

    // Turns a Letter page into A4 and a PDF into colour first, as every print does.
    static PageSetup of(QPrinter &printer);
    bool chosen(int page) const;
};

class PagedPrint
{
public:
    struct Options
    {
        // Lists keep 20 screen units at the foot of every page for the footer; certificates
        // carry none.
        bool footer = true;
        // The program's logo on page 1, left.
        bool quistor_logo = false;
        // The path of an image (gif, jpg, jpeg, png or svg) drawn on page 1, right.
        QString own_logo;
    };

    // Gives the document the page of the setup (less the footer's room) and lays it out, which
    // takes long for a long list: best done where the document is made.
    static void prepare(QTextDocument &document, qreal screen_dpi, const PageSetup &setup, bool footer);

    // Adds part `i` of a list at the end of `document`.
    using Parts = std::function<void(qsizetype i, QTextDocument &document)>;

    PagedPrint(QTextDocument &document, qreal screen_dpi, const PageSetup &setup, Options options);
    // A long list of `count` parts, paged through a few pages at a time: its pages are counted
    // first, then laid out again as they are painted, so it never lays out or holds the whole list.
    PagedPrint(qsizetype count, Parts parts, qreal screen_dpi, const PageSetup &setup, Options options);
    ~PagedPrint();
    PagedPrint(const PagedPrint &) = delete;
    PagedPrint &operator=(const PagedPrint &) = delete;

    // The pages of the document, and those of them the setup chooses.
    int pages() const { return m_pages; }
    int pages_chosen() const;
    // Opens the painter on `device`, which has the setup's page; false when the device refuses.
    bool begin(QPagedPaintDevice &device);
    // Paints the next chosen page on a sheet of its own; false when none is left.
    bool next_page();
    // The page painted last, and the sheets painted so far.
    int page() const { return m_page; }
    int printed() const { return m_printed; }
    // Ends the painter; its result.
    bool end();
    // Paints every chosen page onto `device`; the painter's result.
    bool print_all(QPagedPaintDevice &device);

private:
    class Window;
    void paint_content(QTextDocument &document, int page);
    void paint_footer(int page);
    void paint_logos();

    QTextDocument *m_document = nullptr;
    // The parts of a long list, and the pages of it being painted.
    qsizetype m_parts = 0;
    Parts m_append;
    std::unique_ptr<Window> m_window;
    qreal m_screen_dpi = 96.0;
    PageSetup m_setup;
    Options m_options;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_page_height = 0;
    int m_pages = 1;
    QPagedPaintDevice *m_device = nullptr;
    QPainter m_painter;
    int m_page = 0;
    int m_printed = 0;
};
