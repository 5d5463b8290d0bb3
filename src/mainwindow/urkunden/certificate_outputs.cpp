// The outputs of the certificates page: print, print preview, the HTML file and the mail-merge CSV.

#include "mainwindow/urkunden/certificate_outputs.h"

#include "core/helper.h"
#include "database/database.h"
#include "database/table_definitions.h"
#include "mainwindow/urkunden/urkunden_handler.h"
#include "mainwindow/window_helpers.h"
#include "ui/printing.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QPrinter>
#include <QTextEdit>

// Only the function that yields the printer is kept. Calling it here would be too early, so each
// print or preview calls it when it runs.
CertificateOutputs::CertificateOutputs(QObject *parent, const WindowServices &services,
                                       const UrkundenHandler &handler, std::function<QPrinter &()> printer,
                                       QThreadPool &threadpool)
    : QObject(parent), m_services(services), m_handler(handler), m_printer(std::move(printer)),
      m_druck(WindowHelpers::print_environment(services, threadpool))
{
}

// Reads both records anew at each call, so the name follows the boxes. A short name "Cup 1/2" with
// the discipline "Sprint" and ".pdf" gives "urkunden_Cup 1_2_Sprint.pdf".
QString CertificateOutputs::dateiname(const QString &suffix) const
{
    const auto veranstaltung = KovraDatabase::fetch_entity<TableVeranstaltungen>(m_handler.veranstaltung_id());
    const auto wettkampf = KovraDatabase::fetch_entity<TableWettkaempfe>(m_handler.wettkampf_id());
    if (!veranstaltung || !wettkampf)
        return QStringLiteral("urkunden") + suffix;
    return WindowHelpers::sanitize_filename(QStringLiteral("urkunden_") + veranstaltung->bezeichnung_kurz.toString()
                                         + QLatin1Char('_') + wettkampf->disziplin.toString() + suffix);
}

QString CertificateOutputs::speicherort(const QString &titel, const QString &suffix, const QString &filter) const
{
    // The folder is put in front only after the name was cleaned, since cleaning the whole path
    // would turn its slashes into underscores too.
    return m_services.seams.prompts->save_file_name(
        &m_services.window, titel, m_services.user_data_path + QLatin1Char('/') + dateiname(suffix), filter);
}

void CertificateOutputs::urkunden_drucken()
{
    // The source is present only after a rebuild with a race chosen. It makes the certificates
    // itself, so the preview's document is not touched by printing.
    if (const auto &quelle = m_handler.state().print_source)
        PrintJob::print_dialog(m_druck, m_printer(), *quelle,
                               m_services.user_data_path + QLatin1Char('/') + dateiname(QStringLiteral(".pdf")));
    else
        m_services.show_status(Printing::cancelled_text(::tr("Es ist kein Rennen gewählt.")));
}

// Without a source this does nothing and, unlike printing, shows no message.
void CertificateOutputs::urkunden_druckvorschau()
{
    if (const auto &quelle = m_handler.state().print_source)
        PrintJob::preview_dialog(m_druck, m_printer(), *quelle);
}

void CertificateOutputs::urkunden_html_speichern()
{
    // The hint comes before the file dialog, so it also appears when the user then cancels.
    m_services.boxes.msg_box(QMessageBox::Information, ::tr("Hinweis zum HTML-Format"),
                             ::tr("Wenn die HTML-Datei mit den Urkunden gedruckt werden soll,\n"
                                  "ist im Drucken-Dialog des Browsers \"Hintergrund drucken\" zu aktivieren,\n"
                                  "sonst wird das Bild auf der Urkunde nicht gedruckt."),
                             QMessageBox::Ok, QMessageBox::Ok);
    const QString path =
        speicherort(::tr("HTML-Datei mit Urkunden speichern"), QStringLiteral(".html"), ::tr("HTML-Dateien (*.html)"));
    if (path.isEmpty())
        return;
    // The HTML comes from the preview widget and not from the print source. There is no check for
    // a race here, so without one the file holds an empty document.
    Urkunden::html_speichern(path, m_handler.preview_html());
    m_services.show_status(Printing::saved_text(path));
}

void CertificateOutputs::urkunden_export_serienbrief_csv()
{
    // An id of 0 is what the race box yields when nothing is chosen, and then no dialog opens.
    if (m_handler.wettkampf_id() == 0)
        return;
    const QList<OrderedRecord> zeilen = m_handler.ergebnisliste();
    const QString path =
        speicherort(::tr("CSV-Datei für Serienbrief speichern"), QStringLiteral(".csv"), ::tr("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return;
    // Texts and mode are read from the page as they stand after the dialog, while the rows were
    // fetched before it opened.
    Urkunden::serienbrief_csv_speichern(path, zeilen, m_handler.texte(), m_handler.verband_modus());
    m_services.show_status(Printing::saved_text(path));
}
