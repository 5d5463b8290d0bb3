// The result files of the page: the results CSV and the federation XML file.

#include "mainwindow/ergebnisse/result_files.h"

#include "core/exceptions.h"
#include "core/helper.h"
#include "database/database.h"
#include "mainwindow/ergebnisse/results_page.h"
#include "mainwindow/window_helpers.h"
#include "results/dsv_xml_export.h"
#include "results/ergebnisse_csv.h"
#include "ui/printing.h"
#include "ui/shell/message_boxes.h"
#include "ui/shell/windowseams.h"


namespace {

// Shared by the tooltip and by the refusal in ergebnisse_xml_speichern(), so that both name the
// same categories.
QString kategorie_hinweis()
{
    return tr("Die DSV-Ergebnisdatei gibt es nur für DSV Punkterennen und DSV Schülerpunkterennen (Kat. 1 bis 3).");
}

// Where a mandatory field of the XML file is entered, and the page's internal link.
std::pair<QString, QString> eingabe(const DsvXmlExport::Pflichtfeld &feld)
{
    // Rennen leaves the switch for the return below it, so a value without a case of its own would
    // also get the text and link of the race dialog.
    switch (feld.eingabe) {
    case DsvXmlExport::Eingabe::Veranstaltung:
        return {tr("Seite \"Veranstaltungen/Rennen\", Tabelle der Veranstaltungen, Spalte \"%1\"").arg(feld.feld),
                QStringLiteral("/wkv/veranstaltungen")};
    case DsvXmlExport::Eingabe::Listenpunkte:
        return {tr("Seite \"Teilnehmer\", Reiter \"Starter und Altersklassen zuordnen\", Knopf \"%1\"")
                    .arg(feld.feld),
                QStringLiteral("/wkv/ak")};
    case DsvXmlExport::Eingabe::Rennen:
        break;
    }
    return {tr("Seite \"Veranstaltungen/Rennen\", Rennen bearbeiten, Feld \"%1\"").arg(feld.feld),
            QStringLiteral("/wkv/veranstaltungen")};
}

} // namespace

// The services are held as a member of their own, the page only by reference: it must outlive this
// object, since each save asks it for the current choice.
ResultFiles::ResultFiles(QObject *parent, const WindowServices &services, const ResultsPage &results_page)
    : QObject(parent), m_services(services), m_results_page(results_page)
{
}

QString ResultFiles::xml_tooltip(const ResultsChoice &auswahl)
{
    // The id is tested first because without a race `wettkampf` is only a default entity, whose
    // category says nothing; the general text is shown then.
    if (auswahl.wettkampf_id == 0 || DsvXmlExport::kategorie_abgedeckt(auswahl.wettkampf.modus))
        return tr("Die Ergebnisse des Rennens als DSV-XML-Datei mit ZIP-Archiv speichern");
    return kategorie_hinweis() + QLatin1Char(' ') + tr("Dieses Rennen gehört zu keiner dieser Kategorien.");
}

bool ResultFiles::xml_pflichtfelder_vollstaendig(int wettkampf_id) const
{
    // An empty list means complete. Otherwise the user is told here, so the caller can return
    // without a message of its own.
    const QList<DsvXmlExport::Pflichtfeld> fehlend = DsvXmlExport::fehlende_pflichtfelder(wettkampf_id);
    if (fehlend.isEmpty())
        return true;
    QStringList zeilen;
    // One line per field: its label, then the place from the first half of eingabe().
    for (const DsvXmlExport::Pflichtfeld &feld : fehlend)
        zeilen.append(QStringLiteral("- ") + feld.bezeichnung + QStringLiteral(": ") + eingabe(feld).first);
    const QString text = tr("Folgende Pflichtfelder für den XML-Export sind nicht gefüllt:") + QLatin1Char('\n')
                         + zeilen.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
                         + tr("Soll die Seite des ersten Feldes geöffnet werden?");
    // The message lists all missing fields, but Open leads only to the place of the first. If a
    // Listenpunkte field comes before a Veranstaltung field, the link opened is "/wkv/ak".
    if (m_services.boxes.msg_box(QMessageBox::Warning, tr("XML Export"), text, QMessageBox::Open | QMessageBox::Cancel,
                                 QMessageBox::Open)
        == QMessageBox::Open)
        m_services.open_link(eingabe(fehlend.first()).second);
    // False after Open as well: the fields are still empty at this point, and the export has to be
    // started again once they are filled.
    return false;
}

void ResultFiles::ergebnisse_xml_speichern()
{
    // One copy of the choice serves the whole export, so the checks, the questions and the file
    // name all speak of the same race.
    const ResultsChoice a = m_results_page.auswahl();
    if (a.wettkampf_id == 0) {
        m_services.boxes.show_error_message(tr("Bitte wählen Sie zuerst einen Wettkampf aus"));
        return;
    }
    // Everything the file needs is checked before the file dialog.
    if (!DsvXmlExport::kategorie_abgedeckt(a.wettkampf.modus)) {
        m_services.boxes.show_error_message(
            kategorie_hinweis() + QLatin1Char('\n')
            + tr("Die Kategorie dieses Rennens wird im Dialog des Rennens (Seite \"Veranstaltungen/Rennen\", Feld "
                 "\"Kategorie\") eingestellt; für andere Rennen ist die XML-Datei nicht vorgesehen."));
        return;
    }
    if (!xml_pflichtfelder_vollstaendig(a.wettkampf_id))
        return;
    const QString code = a.wettkampf.code.toString();
    // With run 1 shown of a race with 2 runs, the user is asked and reads "1. Laufs" and "2
    // Läufe". A race with a single run passes without the question.
    if (a.lauf != a.laeufe()) {
        const QString text =
            tr("Der XML Export muss alle Läufe des Wettkampfes enthalten. In der Ergebnislisten-Vorschau werden gerade "
               "die Ergebnisse des {0}. Laufs angezeigt, der XML-Export wird aber {1} Läufe enthalten.")
                .replace(QLatin1String("{0}"), QString::number(a.lauf))
                .replace(QLatin1String("{1}"), QString::number(a.laeufe()))
            + QLatin1Char('\n') + tr("Trotzdem fortfahren?");
        // Only Ok goes on; any other answer ends the export before a file name is asked for.
        if (m_services.boxes.msg_box(QMessageBox::Warning, tr("XML Export"), text) != QMessageBox::Ok)
            return;
    }
    // Built from race and last run alone instead of a.liste(), so that the association, class mode
    // or team size chosen on the page cannot make a race with results look empty.
    Ergebnisse::Auswahl alle_laeufe;
    alle_laeufe.wettkampf_id = a.wettkampf_id;
    alle_laeufe.lauf = a.laeufe();
    if (Ergebnisse::ergebnisliste(alle_laeufe).isEmpty()) {
        m_services.boxes.show_error_message(tr("Es liegen noch keine Ergebnisse vor"));
        return;
    }
    // Race code and date tell the files of one season apart.
    QStringList name{code};
    // Without a date the name is the code alone: code "R1" gives "R1.xml", with a date "R1_" and
    // the date before the ending.
    if (const QString datum = a.wettkampf.datum.toString(); !datum.isEmpty())
        name << datum;
    // Only the name goes through sanitize_filename(); the folder is put in front afterwards, so
    // its separators stay as they are.
    const QString path = m_services.seams.prompts->save_file_name(
        &m_services.window, tr("Ergebnisliste im DSV XML-Format speichern"),
        m_services.user_data_path + QLatin1Char('/')
            + WindowHelpers::sanitize_filename(name.join(QLatin1Char('_')) + QStringLiteral(".xml")),
        tr("XML-Dateien (*.xml)"));
    // An empty path means that no file was chosen; nothing has been written up to here.
    if (path.isEmpty())
        return;
    // Gets the race and the path only, so the filters of the page do not reach the file. The
    // status text and the box follow it because they report the file as written.
    DsvXmlExport::is_export(a.wettkampf_id, path);
    m_services.show_status(Printing::saved_text(path) + tr(" und ") + DsvXmlExport::zip_pfad(path));
    m_services.boxes.msg_box(QMessageBox::Information, tr("Information"),
                             tr("Die XML Ergebnisdatei wurde in die Datei") + QLatin1Char('\n') + path
                                 + QLatin1Char('\n')
                                 + tr("geschrieben, und es wurde eine Zip-Datei mit gleichem Namen erstellt."),
                             QMessageBox::Ok, QMessageBox::Ok);
}

void ResultFiles::ergebnisse_ergebnisliste_csv_speichern()
{
    const ResultsChoice a = m_results_page.auswahl();
    if (a.wettkampf_id == 0) {
        m_services.boxes.show_error_message(tr("Bitte wählen Sie zuerst einen Wettkampf aus"));
        return;
    }
    // Read before the dialog, and these same rows are written afterwards: times that arrive while
    // the dialog is open do not get into the file. Unlike the XML export, this list follows the
    // run, association and modes of the page.
    const QList<OrderedRecord> rows = Ergebnisse::ergebnisliste(a.liste());
    if (rows.isEmpty()) {
        m_services.boxes.show_error_message(tr("Es liegen noch keine Ergebnisse vor"));
        return;
    }
    // Short names "VE" and "RE" with run 2 give "ergebnisliste_VE_RE_2.csv". The single arg() call
    // fills all three places at once, so a "%1" inside a short name is not replaced in turn.
    const QString name = WindowHelpers::sanitize_filename(
        QStringLiteral("ergebnisliste_%1_%2_%3.csv")
            .arg(KovraDatabase::get_veranstaltung_short_name(a.wettkampf.veranstaltungs_id).toString(),
                 KovraDatabase::get_wettkampf_short_name(a.wettkampf_id).toString(), QString::number(a.lauf)));
    const QString path = m_services.seams.prompts->save_file_name(
        &m_services.window, tr("Ergebnisliste im CSV-Format speichern"),
        m_services.user_data_path + QLatin1Char('/') + name, tr("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return;
    write_results_csv(rows, a.lauf, path);
    m_services.show_status(Printing::saved_text(path));
}
