#pragma once
// The print dialog and the print preview of a list or of certificates, and the print that follows
// an accepted dialog. Each print makes a document of its own from a source of plain copies, so it
// prints what was chosen at the click whatever the page shows meanwhile.
//
// A PDF is made, laid out and painted on a worker of the application's pool, behind the busy box
// with Abbrechen, and renamed into place only when whole (PdfOutput). A paper print has its
// document made and laid out on a worker too; the window then paints it a page per turn of its
// own, behind a box that names the page; a long list of parts is laid out there a few pages at a
// time, its pages counted on the worker. The status bar says what was written or printed, or that
// the print was cancelled; an error shows in the error box.

#include "ui/paged_print.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class MessageBoxes;
class QDialog;
class QPrinter;
class QProgressDialog;
class QTextDocument;
class QThreadPool;
class QWidget;
class WorkerProgress;

class PrintJob : public QObject
{
    Q_OBJECT

public:
    struct Source
    {
        // Fills a new document with what is printed, for a source without parts. Runs on a worker:
        // it holds copies of all it uses and reads no database.
        std::function<void(QTextDocument &)> fill;
        // What is printed as `parts` parts, which a print takes a few pages at a time (PagedPrint);
        // none: the print is made of `fill`.
        qsizetype parts = 0;
        PagedPrint::Parts append;
        // The logical resolution of the screen the document is laid out for.
        qreal screen_dpi = 96.0;
        // Lists keep 20 mm on the left for punching, certificates even margins.
        bool left_margin = true;
        PagedPrint::Options options;
    };

    struct Environment
    {
        // The parent of the dialogs and boxes.
        QWidget &window;
        QThreadPool &pool;
        const MessageBoxes &boxes;
        std::function<int(QDialog &)> run_dialog;
        std::function<void(const QString &)> show_status;
        // True once the window has begun to close.
        std::function<bool()> closing;
    };

    // Opens the print dialog on `printer`, prepared for A4 with `pdf_file` as the file a PDF is
    // written to; accepted, the print of `source` starts.
    static void print_dialog(const Environment &environment, QPrinter &printer, const Source &source,
                             const QString &pdf_file);
    // The print preview of `source` on `printer`, painted in the window's thread as it asks.
    static void preview_dialog(const Environment &environment, QPrinter &printer, const Source &source);

    ~PrintJob() override;

private:
    PrintJob(const Environment &environment, QPrinter &printer, const Source &source);

    void start();
    // A PDF: the whole print on a worker.
    void write_pdf();
    // On paper: the document laid out on a worker, then painted here.
    void lay_out_for_paper();
    // What a paper print paints: a document laid out whole, or a long list's parts.
    struct Paper
    {
        std::unique_ptr<QTextDocument> document;
        std::unique_ptr<PagedPrint> pages;
    };
    void print_on_paper(Paper paper);
    void print_next_page();
    // Closes the box, says `text` in the status bar and goes.
    void finish(const QString &text);
    void failed(const QString &text);

    Environment m_environment;
    QPrinter &m_printer;
    Source m_source;
    PageSetup m_setup;
    QString m_pdf_file;
    std::shared_ptr<WorkerProgress> m_progress;
    QPointer<QProgressDialog> m_box;
    std::unique_ptr<QTextDocument> m_document;
    std::unique_ptr<PagedPrint> m_pages;
    // Paints the next page on paper, in a turn of its own.
    QTimer m_step;
};
