#pragma once
// Printing and the print preview of the result list: both take the whole list, waiting for the
// preview while it fills.

#include "mainwindow/window_services.h"
#include "ui/printing.h"

#include <QObject>
#include <QString>

#include <functional>

class ResultsPage;
class ResultsPreview;
class QPrinter;
struct Ui_PageErgebnisse;

class ResultsPrinting : public QObject
{
    Q_OBJECT

public:
    // `printer` is the window's printer of all print and preview actions, made after the groups.
    ResultsPrinting(QObject *parent, const WindowServices &services, Ui_PageErgebnisse &page,
                    ResultsPage &results_page, ResultsPreview &vorschau, std::function<QPrinter &()> printer);

    void ergebnisse_ergebnisliste_drucken();
    void ergebnisse_ergebnisliste_druckvorschau();
    void ergebnisse_ergebnisliste_druckvorschau_paint(QPrinter *printer);

private:
    QString own_logo() const;
    // Runs `aktion` once the preview holds the whole list of the page's latest choice.
    void wenn_die_liste_steht(const char *name, std::function<void()> aktion);

    WindowServices m_services;
    Ui_PageErgebnisse &m_page;
    ResultsPage &m_results_page;
    ResultsPreview &m_vorschau;
    std::function<QPrinter &()> m_printer;
    BusyBoxes m_busy;
};
