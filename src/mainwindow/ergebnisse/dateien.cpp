// The result files of the page: the results CSV and the federation XML file.

#include "mainwindow/ergebnisse/ergebnisse_controller.h"

#include "core/exceptions.h"
#include "database/database.h"
#include "mainwindow/mainwindow.h"
#include "results/dsv_xml_export.h"
#include "results/ergebnisse_csv.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"

#include <QComboBox>

// Builds the common start of a file name from the chosen event and race. The result is empty when
// either is missing, which a caller has to check before adding an extension.
QString ErgebnisseController::file_stem() const
{
    const QVariant veranstaltung = m_pages.ergebnisse.comboBoxErgebnisseVeranstaltung->currentData();
    const int race = wettkampf_id();
    if (!veranstaltung.isValid() || veranstaltung.toInt() == 0 || race == 0)
        return {};
    // Both names go into one arg() call, so a "%2" inside the event's name is not taken for a
    // placeholder.
    return QStringLiteral("ergebnisliste_%1_%2")
        .arg(KovraDatabase::get_veranstaltung_short_name(veranstaltung).toString(),
             KovraDatabase::get_wettkampf_short_name(race).toString());
}

// Checks everything that can stop the export before asking for a path: a chosen race, its code,
// the user's consent when an earlier run is shown, and existing results. Each failed check returns
// with nothing written.
void ErgebnisseController::ergebnisse_xml_speichern()
{
    const Auswahl a = auswahl();
    if (a.wettkampf_id == 0) {
        m_services.boxes.show_error_message(tr("Bitte wählen Sie zuerst einen Wettkampf aus"));
        return;
    }
    const QString code = a.wettkampf.code.toString();
    if (code.isEmpty()) {
        m_services.boxes.show_error_message(
            tr("Der Wettkampf hat keinen Race-Code/Race-ID. Dies ist ein Pflichtfeld im XML-Export."));
        return;
    }
    // The file covers the whole race whatever the preview shows. With run 1 of 2 chosen, the text
    // names run 1 and 2 runs, and any answer but Ok ends the export.
    if (a.lauf != a.laeufe()) {
        const QString text =
            tr("Der XML Export muss alle Läufe des Wettkampfes enthalten. In der Ergebnislisten-Vorschau werden gerade "
               "die Ergebnisse des {0}. Laufs angezeigt, der XML-Export wird aber {1} Läufe enthalten.")
                .replace(QLatin1String("{0}"), QString::number(a.lauf))
                .replace(QLatin1String("{1}"), QString::number(a.laeufe()))
            + QLatin1Char('\n') + tr("Trotzdem fortfahren?");
        if (m_services.boxes.msg_box(QMessageBox::Warning, tr("XML Export"), text) != QMessageBox::Ok)
            return;
    }
    // This choice carries over just the race and its last run, so a federation or class picked on
    // the page does not decide whether results exist.
    Ergebnisse::Auswahl alle_laeufe;
    alle_laeufe.wettkampf_id = a.wettkampf_id;
    alle_laeufe.lauf = a.laeufe();
    if (Ergebnisse::ergebnisliste(alle_laeufe).isEmpty()) {
        m_services.boxes.show_error_message(tr("Es liegen noch keine Ergebnisse vor"));
        return;
    }
    // Race code and date tell the files of one season apart.
    QStringList name{code};
    // A race without a date gets the code alone as its name, such as "1234.xml".
    if (const QString datum = a.wettkampf.datum.toString(); !datum.isEmpty())
        name << datum;
    // Only the file name is sanitized, since the folder's own slashes must stay.
    const QString path = m_services.seams.prompts->save_file_name(
        &m_services.window, tr("Ergebnisliste im DSV XML-Format speichern"),
        m_services.user_data_path + QLatin1Char('/')
            + MainWindow::sanitize_filename(name.join(QLatin1Char('_')) + QStringLiteral(".xml")),
        tr("XML-Dateien (*.xml)"));
    if (path.isEmpty())
        return;
    // The message follows the export, so an exception thrown by it leaves the success text
    // unshown.
    DsvXmlExport::is_export(a.wettkampf_id, path);
    m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                             tr("Die XML Ergebnisdatei wurde in die Datei") + QLatin1Char('\n') + path
                                 + QLatin1Char('\n')
                                 + tr("geschrieben, und es wurde eine Zip-Datei mit gleichem Namen erstellt."),
                             QMessageBox::Ok, QMessageBox::Ok);
}

// Unlike the XML export, this writes the list as chosen on the page, for the chosen run. The rows
// are fetched before the path is asked for, and the same rows are then written.
void ErgebnisseController::ergebnisse_ergebnisliste_csv_speichern()
{
    const Auswahl a = auswahl();
    if (a.wettkampf_id == 0) {
        m_services.boxes.show_error_message(tr("Bitte wählen Sie zuerst einen Wettkampf aus"));
        return;
    }
    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste(a.liste());
    if (rows.isEmpty()) {
        m_services.boxes.show_error_message(tr("Es liegen noch keine Ergebnisse vor"));
        return;
    }
    // The run closes the name, so files for run 1 and run 2 of a race end in "_1.csv" and "_2.csv"
    // and do not replace each other.
    const QString name = MainWindow::sanitize_filename(
        QStringLiteral("ergebnisliste_%1_%2_%3.csv")
            .arg(KovraDatabase::get_veranstaltung_short_name(a.wettkampf.veranstaltungs_id).toString(),
                 KovraDatabase::get_wettkampf_short_name(a.wettkampf_id).toString(), QString::number(a.lauf)));
    const QString path = m_services.seams.prompts->save_file_name(
        &m_services.window, tr("Ergebnisliste im CSV-Format speichern"),
        m_services.user_data_path + QLatin1Char('/') + name, tr("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return;
    write_results_csv(rows, a.lauf, path);
}
