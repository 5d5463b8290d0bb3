// Printing and the print preview of the result list: both take the whole list, waiting for the
// preview while it fills.

#include "mainwindow/ergebnisse/ergebnisse_controller.h"
#include "mainwindow/window_helpers.h"

#include "ui/form/page_ergebnisse.h"
#include "ui/shell/guarded.h"
#include "ui/shell/windowseams.h"
#include "ui/vorschauaufbau.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

QString ErgebnisseController::own_logo() const
{
    if (!m_pages.ergebnisse.checkBoxErgebnisseLogoDrucken->isChecked())
        return {};
    const QVariant veranstaltung = m_pages.ergebnisse.comboBoxErgebnisseVeranstaltung->currentData();
    return Printing::get_own_logo(veranstaltung.isValid() ? veranstaltung.toInt() : 0);
}

void ErgebnisseController::ergebnisse_ergebnisliste_drucken()
{
    m_state.vorschau->wenn_fertig(user_action(m_services.boxes, "ergebnisse_ergebnisliste_drucken", [this] {
        const QString stem = file_stem();
        const QString name = stem.isEmpty() ? QStringLiteral("ergebnisliste.pdf")
                                            : WindowHelpers::sanitize_filename(stem + QStringLiteral(".pdf"));
        QPrinter &printer = m_pages.printer();
        QTextEdit *edit = m_pages.ergebnisse.textEditErgebnisseVorschau;
        // A PDF lands in the program's documents folder unless the user picks another.
        Printing::druckvorbereitung(edit, printer, true, m_services.user_data_path + QLatin1Char('/') + name);
        QPrintDialog dialog(&printer, &m_services.window);
        if (m_services.seams.run_dialog(dialog) != QDialog::Accepted)
            return;
        Printing::druck_mit_fusszeile(edit, *dialog.printer(), m_busy, true, own_logo());
        m_services.show_status(Printing::druck_meldung(*dialog.printer()));
    }));
}

void ErgebnisseController::ergebnisse_ergebnisliste_druckvorschau()
{
    m_state.vorschau->wenn_fertig(user_action(m_services.boxes, "ergebnisse_ergebnisliste_druckvorschau", [this] {
        QPrintPreviewDialog preview(&m_pages.printer(), &m_services.window);
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                user_action(m_services.boxes, "ergebnisse_ergebnisliste_druckvorschau_paint",
                            [this](QPrinter *printer) { ergebnisse_ergebnisliste_druckvorschau_paint(printer); }));
        m_services.seams.run_dialog(preview);
    }));
}

void ErgebnisseController::ergebnisse_ergebnisliste_druckvorschau_paint(QPrinter *printer)
{
    QTextEdit *edit = m_pages.ergebnisse.textEditErgebnisseVorschau;
    Printing::druckvorbereitung(edit, *printer);
    Printing::druck_mit_fusszeile(edit, *printer, m_busy, true, own_logo());
}
