#include "mainwindow/ergebnisse/ergebnisse_controller.h"

#include "mainwindow/ergebnisse/dateien.h"
#include "mainwindow/ergebnisse/drucken.h"
#include "mainwindow/ergebnisse/page.h"
#include "mainwindow/ergebnisse/vorschau.h"
#include "mainwindow/ergebnisse/zeit_nicht_werten.h"
#include "mainwindow/table_reads.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/shell/windowseams.h"

ErgebnisseController::ErgebnisseController(QObject *parent, const WindowServices &services,
                                           const ErgebnissePages &pages)
    : QObject(parent),
      m_preview(new ResultsPreview(this, pages.ergebnisse.textEditErgebnisseVorschau,
                                   {pages.threadpool, services.closing, services.status_text},
                                   services.seams.start_timer)),
      m_reads(new TableReads(this, services, pages.threadpool)),
      m_page(new ResultsPage(this, services, pages.ergebnisse, *m_preview, *m_reads)),
      m_files(new ResultFiles(this, services, pages.ergebnisse)),
      m_printing(new ResultsPrinting(this, services, pages.ergebnisse, *m_page, *m_preview, pages.printer,
                                     pages.threadpool)),
      m_uncounted_time(new UncountedTime(this, services, pages.ergebnisse, *m_page))
{
    connect(&m_preview->aufbau(), &Vorschauaufbau::fertig, this, &ErgebnisseController::vorschau_fertig);
}
