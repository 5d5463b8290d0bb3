#pragma once
// The result files of the page: the results CSV of the list as the preview shows it, and the
// federation XML file with its ZIP archive, whose mandatory fields are checked before the file
// dialog opens.

#include "mainwindow/ergebnisse/results_choice.h"
#include "mainwindow/window_services.h"

#include <QObject>
#include <QString>

class ResultsPage;

class ResultFiles : public QObject
{
    Q_OBJECT

public:
    // The files are written for the choice of `results_page`.
    ResultFiles(QObject *parent, const WindowServices &services, const ResultsPage &results_page);

    // The federation XML file of the chosen race with its ZIP archive.
    void ergebnisse_xml_speichern();
    // The list as the preview shows it, as a CSV file.
    void ergebnisse_ergebnisliste_csv_speichern();
    // Says on the XML button whether the federation file covers the chosen race.
    static QString xml_tooltip(const ResultsChoice &auswahl);

private:
    // Names every missing mandatory field of the XML file with the place where it is entered and
    // offers to open that page; false when the file cannot be written yet.
    bool xml_pflichtfelder_vollstaendig(int wettkampf_id) const;

    WindowServices m_services;
    const ResultsPage &m_results_page;
};
