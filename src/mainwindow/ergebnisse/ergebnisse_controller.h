#pragma once
// The results group: the results page with the editable table of a race's runs beside the
// printable preview of its result list, printing, the results CSV, the federation XML file and
// the marking of a surplus time as not counted.
//
// The group is a composition of topic classes, each with its own header, state and private
// members (page.h, vorschau.h, dateien.h, drucken.h, zeit_nicht_werten.h); they share the page's
// choices through auswahl.h. The controller makes them, hands each the others it uses and gives
// them to the wiring and the window.

#include "mainwindow/window_services.h"

#include <QObject>

#include <functional>

class ErgebnisDateien;
class ErgebnisDruck;
class ErgebnisSeite;
class ErgebnisVorschau;
class QPrinter;
class QThreadPool;
class ZeitNichtWerten;
struct Ui_PageErgebnisse;

// The form pages of the group, with the window's printer and thread pool.
struct ErgebnissePages
{
    Ui_PageErgebnisse &ergebnisse;
    // The printer of all print and preview actions; the window makes it after its groups.
    std::function<QPrinter &()> printer;
    QThreadPool &threadpool;
};

class ErgebnisseController : public QObject
{
    Q_OBJECT

public:
    ErgebnisseController(QObject *parent, const WindowServices &services, const ErgebnissePages &pages);

    ErgebnisSeite &seite() const { return *m_seite; }
    ErgebnisVorschau &vorschau() const { return *m_vorschau; }
    ErgebnisDateien &dateien() const { return *m_dateien; }
    ErgebnisDruck &druck() const { return *m_druck; }
    ZeitNichtWerten &zeit_nicht_werten() const { return *m_zeit_nicht_werten; }

signals:
    // The preview of the newest refresh is complete.
    void vorschau_fertig();

private:
    ErgebnisVorschau *m_vorschau;
    ErgebnisSeite *m_seite;
    ErgebnisDateien *m_dateien;
    ErgebnisDruck *m_druck;
    ZeitNichtWerten *m_zeit_nicht_werten;
};
