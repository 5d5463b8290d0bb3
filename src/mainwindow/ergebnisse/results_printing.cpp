// Printing and the print preview of the result list: both take the whole list, waiting for the
// preview while it fills.

#include "mainwindow/ergebnisse/results_printing.h"

#include "mainwindow/ergebnisse/results_choice.h"
#include "mainwindow/ergebnisse/results_page.h"
#include "mainwindow/ergebnisse/results_preview.h"
#include "mainwindow/window_helpers.h"

#include "ui/printing.h"
#include "ui/shell/guarded.h"

#include <QCheckBox>

ResultsPrinting::ResultsPrinting(QObject *parent, const WindowServices &services, const QCheckBox &logo_box,
                                 ResultsPage &results_page, ResultsPreview &vorschau,
                                 std::function<QPrinter &()> printer, QThreadPool &threadpool)
    : QObject(parent), m_services(services), m_logo_box(logo_box), m_results_page(results_page), m_vorschau(vorschau),
      m_printer(std::move(printer)), m_druck(WindowHelpers::print_environment(services, threadpool))
{
}

void ResultsPrinting::wenn_die_liste_steht(const char *name, std::function<void(const PrintJob::Source &)> aktion)
{
    // A refresh of this turn starts its preview with the table's read, which may still wait.
    m_results_page.read_posted_table();
    // Times stored since the preview was built belong in the print.
    m_vorschau.follow_data();
    m_vorschau.builder().when_done(user_action(m_services.boxes, name, std::move(aktion)),
                                    m_services.show_status);
}

QString ResultsPrinting::own_logo() const
{
    if (!m_logo_box.isChecked())
        return {};
    return Printing::get_own_logo(m_results_page.veranstaltung_id());
}

void ResultsPrinting::ergebnisse_ergebnisliste_drucken()
{
    const QString stem = m_results_page.file_stem();
    const QString name = stem.isEmpty() ? QStringLiteral("ergebnisliste.pdf")
                                        : WindowHelpers::sanitize_filename(stem + QStringLiteral(".pdf"));
    // A PDF lands in the program's documents folder unless the user picks another.
    const QString pdf = m_services.user_data_path + QLatin1Char('/') + name;
    wenn_die_liste_steht("ergebnisse_ergebnisliste_drucken",
                         [this, pdf, logo = own_logo()](PrintJob::Source source) {
                             source.options = {.footer = true, .quistor_logo = true, .own_logo = logo};
                             PrintJob::print_dialog(m_druck, m_printer(), source, pdf);
                         });
}

void ResultsPrinting::ergebnisse_ergebnisliste_druckvorschau()
{
    wenn_die_liste_steht("ergebnisse_ergebnisliste_druckvorschau", [this, logo = own_logo()](PrintJob::Source source) {
        source.options = {.footer = true, .quistor_logo = true, .own_logo = logo};
        PrintJob::preview_dialog(m_druck, m_printer(), source);
    });
}
