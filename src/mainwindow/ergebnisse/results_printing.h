#pragma once
// Printing and the print preview of the result list: both take the whole list of the choice and
// the data at the click, waiting for the preview while it fills or catches up with new times.

#include "mainwindow/window_services.h"
#include "ui/print_job.h"

#include <QObject>
#include <QString>

#include <functional>

class ResultsPage;
class ResultsPreview;
class QCheckBox;
class QPrinter;
class QThreadPool;

class ResultsPrinting : public QObject
{
    Q_OBJECT

public:
    // `printer` is the window's printer of all print and preview actions, made after the groups;
    // PDFs are written on `threadpool`.
    // "Logo drucken" is `logo_box`.
    ResultsPrinting(QObject *parent, const WindowServices &services, const QCheckBox &logo_box,
                    ResultsPage &results_page, ResultsPreview &vorschau, std::function<QPrinter &()> printer,
                    QThreadPool &threadpool);

    void ergebnisse_ergebnisliste_drucken();
    void ergebnisse_ergebnisliste_druckvorschau();

private:
    QString own_logo() const;
    // Runs `aktion` with the whole list of the page's choice and data at the click, once the
    // preview holds it; a print whose list goes or turns into another before says so.
    void wenn_die_liste_steht(const char *name, std::function<void(const PrintJob::Source &)> aktion);

    WindowServices m_services;
    const QCheckBox &m_logo_box;
    ResultsPage &m_results_page;
    ResultsPreview &m_vorschau;
    std::function<QPrinter &()> m_printer;
    PrintJob::Environment m_druck;
};
