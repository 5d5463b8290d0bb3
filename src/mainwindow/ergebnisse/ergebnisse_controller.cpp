/*
 * Creates the parts of the results group and links them. Preview and table reads come first, the
 * page is built on both, and files, printing and the marking of uncounted times are built on the
 * page. Each part gets the controller as its parent and references to the parts it uses, so the
 * order of creation matters. Afterwards the controller only passes on the preview's completion
 * signal.
 */
#include "mainwindow/ergebnisse/ergebnisse_controller.h"

#include "mainwindow/ergebnisse/result_files.h"
#include "mainwindow/ergebnisse/results_printing.h"
#include "mainwindow/ergebnisse/results_page.h"
#include "mainwindow/ergebnisse/results_preview.h"
#include "mainwindow/ergebnisse/uncounted_time.h"
#include "mainwindow/table_reads.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/shell/windowseams.h"

namespace {

// Copies the widget pointers only; the form keeps the widgets. A field left out of this list would
// silently be null, and the entries must follow the order of the struct's declaration.
ResultsPageWidgets page_widgets(const Ui_PageErgebnisse &f)
{
    return {.comboBoxErgebnisseVeranstaltung = f.comboBoxErgebnisseVeranstaltung,
            .comboBoxErgebnisseWettkampf = f.comboBoxErgebnisseWettkampf,
            .comboBoxErgebnisseLauf = f.comboBoxErgebnisseLauf,
            .comboBoxErgebnisseVerbaende = f.comboBoxErgebnisseVerbaende,
            .comboBoxErgebnisseVerbandModus = f.comboBoxErgebnisseVerbandModus,
            .comboBoxErgebnisseAltersklassen = f.comboBoxErgebnisseAltersklassen,
            .spinBoxErgebnisseTeamwertung = f.spinBoxErgebnisseTeamwertung,
            .checkBoxErgebnisseZwischenzeitenAnzeigen = f.checkBoxErgebnisseZwischenzeitenAnzeigen,
            .stackedWidgetErgebnisseVerbandswertung = f.stackedWidgetErgebnisseVerbandswertung,
            .tableViewErgebnisliste = f.tableViewErgebnisliste,
            .labelErgebnisseHinweisKontextmenu = f.labelErgebnisseHinweisKontextmenu,
            .widgetErgebnisseVorschau = f.widgetErgebnisseVorschau,
            .pushButtonErgebnisseXmlSpeichern = f.pushButtonErgebnisseXmlSpeichern};
}

} // namespace

// Members are initialised in the order the header declares them, not in the order of this list.
// Declaring m_page before m_preview or m_reads there would dereference pointers that are not yet
// set.
ErgebnisseController::ErgebnisseController(QObject *parent, const WindowServices &services,
                                           const ErgebnissePages &pages)
    : QObject(parent),
      m_preview(new ResultsPreview(this, pages.ergebnisse.textEditErgebnisseVorschau,
                                   {pages.threadpool, services.closing, services.status_text},
                                   services.seams.start_timer)),
      m_reads(new TableReads(this, services, pages.threadpool)),
      m_page(new ResultsPage(this, services, page_widgets(pages.ergebnisse), *m_preview, *m_reads)),
      m_files(new ResultFiles(this, services, *m_page)),
      m_printing(new ResultsPrinting(this, services, *pages.ergebnisse.checkBoxErgebnisseLogoDrucken, *m_page,
                                     *m_preview, pages.printer, pages.threadpool)),
      m_uncounted_time(new UncountedTime(this, services, *pages.ergebnisse.tableViewErgebnisliste, *m_page))
{
    // Signal to signal, so listeners need not know the builder.
    connect(&m_preview->builder(), &PreviewBuilder::done, this, &ErgebnisseController::preview_done);
}
