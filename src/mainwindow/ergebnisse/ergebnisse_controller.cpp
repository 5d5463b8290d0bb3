#include "mainwindow/ergebnisse/ergebnisse_controller.h"

#include "mainwindow/ergebnisse/dateien.h"
#include "mainwindow/ergebnisse/drucken.h"
#include "mainwindow/ergebnisse/page.h"
#include "mainwindow/ergebnisse/vorschau.h"
#include "mainwindow/ergebnisse/zeit_nicht_werten.h"
#include "ui/form/page_ergebnisse.h"

ErgebnisseController::ErgebnisseController(QObject *parent, const WindowServices &services,
                                           const ErgebnissePages &pages)
    : QObject(parent),
      m_vorschau(new ErgebnisVorschau(this, pages.ergebnisse.textEditErgebnisseVorschau,
                                      {pages.threadpool, services.closing, services.status_text})),
      m_seite(new ErgebnisSeite(this, services, pages.ergebnisse, *m_vorschau)),
      m_dateien(new ErgebnisDateien(this, services, pages.ergebnisse)),
      m_druck(new ErgebnisDruck(this, services, pages.ergebnisse, *m_vorschau, pages.printer)),
      m_zeit_nicht_werten(new ZeitNichtWerten(this, services, pages.ergebnisse, *m_seite))
{
    connect(&m_vorschau->aufbau(), &Vorschauaufbau::fertig, this, &ErgebnisseController::vorschau_fertig);
}
