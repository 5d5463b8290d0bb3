// Printing and the print preview of the result list: both take the whole list, waiting for the
// preview while it fills.

#include "mainwindow/ergebnisse/drucken.h"

#include "mainwindow/ergebnisse/auswahl.h"
#include "mainwindow/ergebnisse/page.h"
#include "mainwindow/ergebnisse/vorschau.h"
#include "mainwindow/window_helpers.h"

#include "ui/form/page_ergebnisse.h"
#include "ui/shell/guarded.h"
#include "ui/shell/windowseams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

// The printer function is only stored here and first called when a print or preview action runs,
// as the printer does not exist yet while the groups are built.
ResultsPrinting::ResultsPrinting(QObject *parent, const WindowServices &services, Ui_PageErgebnisse &page,
                                 ResultsPage &results_page, ResultsPreview &vorschau,
                                 std::function<QPrinter &()> printer)
    : QObject(parent), m_services(services), m_page(page), m_results_page(results_page), m_vorschau(vorschau),
      m_printer(std::move(printer)), m_busy(&services.window)
{
}

void ResultsPrinting::wenn_die_liste_steht(const char *name, std::function<void()> aktion)
{
    // A refresh of this turn starts its preview with the table's read, which may still wait.
    m_results_page.read_posted_table();
    // The action may run after this method has returned. The callers' lambdas therefore capture
    // only `this` and read the widgets when they run.
    m_vorschau.aufbau().wenn_fertig(user_action(m_services.boxes, name, std::move(aktion)));
}

QString ResultsPrinting::own_logo() const
{
    // An unticked box gives an empty text, which the print calls receive as their logo argument.
    if (!m_page.checkBoxErgebnisseLogoDrucken->isChecked())
        return {};
    const QVariant veranstaltung = m_page.comboBoxErgebnisseVeranstaltung->currentData();
    return Printing::get_own_logo(veranstaltung.isValid() ? veranstaltung.toInt() : 0);
}

void ResultsPrinting::ergebnisse_ergebnisliste_drucken()
{
    wenn_die_liste_steht("ergebnisse_ergebnisliste_drucken", [this] {
        const QString stem = ErgebnissePage::file_stem(m_page);
        // Without a chosen event or race the stem is empty, and a fixed name keeps the file from
        // being called just ".pdf".
        const QString name = stem.isEmpty() ? QStringLiteral("ergebnisliste.pdf")
                                            : WindowHelpers::sanitize_filename(stem + QStringLiteral(".pdf"));
        // The printer is shared by the print and preview actions, so it is prepared anew for each
        // job, before the dialog is built on it.
        QPrinter &printer = m_printer();
        QTextEdit *edit = m_page.textEditErgebnisseVorschau;
        // A PDF lands in the program's documents folder unless the user picks another.
        Printing::druckvorbereitung(edit, printer, true, m_services.user_data_path + QLatin1Char('/') + name);
        QPrintDialog dialog(&printer, &m_services.window);
        // A cancelled dialog prints nothing and leaves the status text alone.
        if (m_services.seams.run_dialog(dialog) != QDialog::Accepted)
            return;
        Printing::druck_mit_fusszeile(edit, *dialog.printer(), m_busy, true, own_logo());
        m_services.show_status(Printing::druck_meldung(*dialog.printer()));
    });
}

void ResultsPrinting::ergebnisse_ergebnisliste_druckvorschau()
{
    wenn_die_liste_steht("ergebnisse_ergebnisliste_druckvorschau", [this] {
        QPrintPreviewDialog preview(&m_printer(), &m_services.window);
        // The dialog asks for painting when it opens and again when its page settings change, so
        // the handler can run several times for one preview. The dialog lives on the stack, and
        // the connection ends with it.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                user_action(m_services.boxes, "ergebnisse_ergebnisliste_druckvorschau_paint",
                            [this](QPrinter *printer) { ergebnisse_ergebnisliste_druckvorschau_paint(printer); }));
        m_services.seams.run_dialog(preview);
    });
}

// Draws into the printer handed over by the dialog and prepares it on each call, since the page
// layout may have changed since the last one. No PDF path is passed here, unlike when printing.
void ResultsPrinting::ergebnisse_ergebnisliste_druckvorschau_paint(QPrinter *printer)
{
    QTextEdit *edit = m_page.textEditErgebnisseVorschau;
    Printing::druckvorbereitung(edit, *printer);
    Printing::druck_mit_fusszeile(edit, *printer, m_busy, true, own_logo());
}
