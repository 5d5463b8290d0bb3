#pragma once
// Printing and the print preview of the result list: both take the whole list, waiting for the
// preview while it fills.

#include "mainwindow/window_services.h"
#include "ui/printing.h"

#include <QObject>
#include <QString>

#include <functional>

class ErgebnisVorschau;
class QPrinter;
struct Ui_PageErgebnisse;

class ErgebnisDruck : public QObject
{
    Q_OBJECT

public:
    // `printer` is the window's printer of all print and preview actions, made after the groups.
    ErgebnisDruck(QObject *parent, const WindowServices &services, Ui_PageErgebnisse &page, ErgebnisVorschau &vorschau,
                  std::function<QPrinter &()> printer);

    void ergebnisse_ergebnisliste_drucken();
    void ergebnisse_ergebnisliste_druckvorschau();
    void ergebnisse_ergebnisliste_druckvorschau_paint(QPrinter *printer);

private:
    QString own_logo() const;

    WindowServices m_services;
    Ui_PageErgebnisse &m_page;
    ErgebnisVorschau &m_vorschau;
    std::function<QPrinter &()> m_printer;
    BusyBoxes m_busy;
};
