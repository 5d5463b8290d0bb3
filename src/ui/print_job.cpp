/*
 * Shows the print dialog or the preview and carries out the accepted print as a job that owns
 * itself. The printer's output format picks the path: a PDF is written whole by one worker, while
 * a paper print is prepared on a worker and then painted page by page through a zero-delay timer
 * in the window's thread. Worker, box and job share one progress object, which carries the page
 * count one way and the cancel the other. Both paths end in finish() or failed(), which schedule
 * the job's deletion; if the window goes first, the job goes with it as its child.
 */
#include "ui/print_job.h"

#include "core/buildsettings.h"
#include "core/helper.h"
#include "core/q_worker.h"
#include "ui/printing.h"
#include "ui/progress_box.h"
#include "ui/shell/guarded.h"
#include "ui/shell/message_boxes.h"

#include <QDir>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include <optional>

namespace {

// Writes the PDF of `source` into `file`, page by page, reporting to `progress` and stopping on
// Abbrechen (KovraCancelled, and no file). Runs on a worker.
int write_pdf_file(const PrintJob::Source &source, const PageSetup &setup, const QString &file,
                   WorkerProgress &progress)
{
    // Declared before `paged`, which is built on it, so it is destroyed after it.
    QTextDocument document;
    std::optional<PagedPrint> paged;
    if (source.parts > 0) {
        paged.emplace(source.parts, source.append, source.screen_dpi, setup, source.options);
    } else {
        source.fill(document);
        paged.emplace(document, source.screen_dpi, setup, source.options);
    }
    PagedPrint &pages = *paged;
    const int total = pages.pages_chosen();
    // Throws before a page is painted when no temporary file can be made beside the target.
    PdfOutput output(file);
    // Stays false when begin() fails, so that finish() refuses the file.
    bool whole = false;
    {
        // The block destroys the writer before finish() looks at the end of the file and renames
        // it.
        QPdfWriter writer(output.temporary_file());
        writer.setResolution(setup.resolution);
        writer.setPageLayout(setup.layout);
        writer.setCreator(QString::fromUtf8(BuildSettings::APP_NAME) + QStringLiteral(" V") + BuildSettings::VERSION);
        // The painter ends before its writer goes, also after Abbrechen.
        if (pages.begin(writer)) {
            // The number reported is the page being worked on, not the pages done, hence printed()
            // + 1, capped at the total.
            progress.report(1, total);
            while (!progress.cancelled() && pages.next_page())
                progress.report(qMin(pages.printed() + 1, total), total);
            whole = pages.end();
        }
    }
    // Throws after a cancel, even one that came with the last page, so finish() never renames the
    // file and `output` removes the temporary one.
    progress.check();
    output.finish(whole);
    return pages.printed();
}

} // namespace

void PrintJob::print_dialog(const Environment &environment, QPrinter &printer, const Source &source,
                            const QString &pdf_file)
{
    Printing::druckvorbereitung(printer, source.left_margin, pdf_file);
    QPrintDialog dialog(&printer, &environment.window);
    // The job keeps a reference to the printer, not a copy, so the caller's printer must outlive
    // this call and the whole print.
    if (environment.run_dialog(dialog) != QDialog::Accepted)
        return;
    (new PrintJob(environment, *dialog.printer(), source))->start();
}

void PrintJob::preview_dialog(const Environment &environment, QPrinter &printer, const Source &source)
{
    Printing::druckvorbereitung(printer, source.left_margin);
    QTextDocument document;
    // A long list is paged through a few pages at a time, never laid out whole.
    if (source.parts == 0)
        source.fill(document);
    // Created after the document, so the dialog and its connection go first and the captured
    // references stay valid for each paint.
    QPrintPreviewDialog dialog(&printer, &environment.window);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            guarded("print preview", [&document, &source](QPrinter *preview) {
                // Read anew at each request, since the user can change paper or orientation inside
                // the preview.
                const PageSetup setup = PageSetup::of(*preview);
                if (source.parts > 0)
                    PagedPrint(source.parts, source.append, source.screen_dpi, setup, source.options).print_all(*preview);
                else
                    PagedPrint(document, source.screen_dpi, setup, source.options).print_all(*preview);
            }));
    environment.run_dialog(dialog);
}

PrintJob::PrintJob(const Environment &environment, QPrinter &printer, const Source &source)
    : QObject(&environment.window),
      m_environment(environment),
      m_printer(printer),
      m_source(source),
      m_progress(std::make_shared<WorkerProgress>())
{
    // One shot of 0 ms per page: control returns to the event loop between two pages, which lets
    // the box repaint and take a click on Abbrechen.
    m_step.setSingleShot(true);
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, guarded("print_next_page", [this] { print_next_page(); }));
}

PrintJob::~PrintJob()
{
    // A window closing in the middle of a paper print sends no half of it.
    if (m_pages)
        m_printer.abort();
}

void PrintJob::start()
{
    // Taken only now, so that it holds what the user changed in the dialog.
    m_setup = PageSetup::of(m_printer);
    if (m_printer.outputFormat() == QPrinter::PdfFormat)
        m_pdf_file = m_printer.outputFileName();
    m_box = new ProgressBox(&m_environment.window, tr("Druckvorgang läuft"),
                            tr("Bitte warte, bis der Druckvorgang abgeschlossen ist..."), m_progress,
                            ProgressBox::Count::Pages);
    // From here on an empty m_pdf_file means the print is painted on the printer.
    if (m_pdf_file.isEmpty())
        lay_out_for_paper();
    else
        write_pdf();
}

void PrintJob::write_pdf()
{
    // The worker gets copies and a shared progress, nothing of the job itself, because the job can
    // be destroyed with its window while the worker still runs.
    auto *worker = new Worker(QStringLiteral("pdf_schreiben"),
                              [source = m_source, setup = m_setup, file = m_pdf_file, progress = m_progress] {
                                  return QVariant(write_pdf_file(source, setup, file, *progress));
                              });
    // With `this` as context the handlers run in the job's thread and are dropped once the job is
    // gone.
    connect(worker->is_signals, &WorkerSignals::result, this,
            guarded("pdf_geschrieben", [this] { finish(Printing::saved_text(m_pdf_file)); }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("pdf_schreiben", [this](const QString &text) { failed(text); }));
    m_environment.pool.start(worker);
}

void PrintJob::lay_out_for_paper()
{
    // Carries the result from the worker to the handler: a QVariant cannot hold the move-only
    // pointers, so the worker's own result is a mere true.
    auto laid_out = std::make_shared<Paper>();
    auto *worker = new Worker(QStringLiteral("druck_vorbereiten"),
                              [laid_out, source = m_source, setup = m_setup, window = thread()] {
                                  // A long list's pages are counted here and laid out as they are
                                  // painted, a few at a time.
                                  if (source.parts > 0) {
                                      laid_out->pages = std::make_unique<PagedPrint>(
                                          source.parts, source.append, source.screen_dpi, setup, source.options);
                                      return QVariant(true);
                                  }
                                  auto document = std::make_unique<QTextDocument>();
                                  source.fill(*document);
                                  PagedPrint::prepare(*document, source.screen_dpi, setup, source.options.footer);
                                  laid_out->pages = std::make_unique<PagedPrint>(*document, source.screen_dpi, setup,
                                                                                 source.options);
                                  // A QObject can only be pushed to another thread from the one it
                                  // lives in, so the worker does this before handing the document
                                  // over.
                                  document->moveToThread(window);
                                  laid_out->document = std::move(document);
                                  return QVariant(true);
                              });
    connect(worker->is_signals, &WorkerSignals::result, this, guarded("druck_vorbereitet", [this, laid_out] {
                if (!m_environment.closing())
                    print_on_paper(std::move(*laid_out));
            }));
    connect(worker->is_signals, &WorkerSignals::error, this,
            guarded("druck_vorbereiten", [this](const QString &text) { failed(text); }));
    m_environment.pool.start(worker);
}

void PrintJob::print_on_paper(Paper paper)
{
    // Kept as long as m_pages, which was built on it; the member order also destroys the pages
    // first.
    m_document = std::move(paper.document);
    m_pages = std::move(paper.pages);
    if (!m_pages->begin(m_printer)) {
        // Without pages the destructor does not abort a print that never began.
        m_pages.reset();
        failed(tr("Der Drucker %1 nimmt keinen Druck an.").arg(m_printer.printerName()));
        return;
    }
    m_step.start();
}

void PrintJob::print_next_page()
{
    // The timer is not started again, and m_pages stays set so that the destructor aborts the
    // print.
    if (m_environment.closing())
        return;
    // The layout worker does not look at the progress, so a cancel during the layout also takes
    // effect here, before the first page.
    if (m_progress->cancelled()) {
        m_printer.abort();
        m_pages.reset();
        finish(Printing::cancelled_text(tr("Auf %1 wurde nicht weiter gedruckt.").arg(m_printer.printerName())));
        return;
    }
    const int total = m_pages->pages_chosen();
    // Of 3 pages, printed() 0 reports page 1; once it is 3, the cap keeps the report at 3 instead
    // of 4.
    m_progress->report(qMin(m_pages->printed() + 1, total), total);
    if (m_pages->next_page()) {
        m_step.start();
        return;
    }
    // The pages must be reset before the job is deleted, or the destructor would abort a print
    // already handed over.
    const bool sent = m_pages->end();
    m_pages.reset();
    if (sent)
        finish(Printing::print_message(m_printer));
    else
        failed(tr("Der Drucker %1 hat den Druck nicht ganz angenommen.").arg(m_printer.printerName()));
}

void PrintJob::finish(const QString &text)
{
    // Deletion waits for the event loop, so the members can still be used below.
    deleteLater();
    if (m_environment.closing())
        return;
    ProgressBox::close_box(m_box);
    m_environment.show_status(text);
}

void PrintJob::failed(const QString &text)
{
    // A cancelled PDF arrives here as well, because the worker leaves write_pdf_file() by an
    // exception.
    deleteLater();
    if (m_environment.closing())
        return;
    ProgressBox::close_box(m_box);
    // Abbrechen was the user's own choice: the status bar says it, no box.
    if (m_progress->cancelled())
        m_environment.show_status(Printing::cancelled_text(
            tr("Die Datei %1 wurde nicht geschrieben.").arg(QDir::toNativeSeparators(m_pdf_file))));
    else
        m_environment.boxes.show_error_message(text);
}
