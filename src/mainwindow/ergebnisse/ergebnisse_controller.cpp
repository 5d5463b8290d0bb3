#include "mainwindow/ergebnisse/ergebnisse_controller.h"

ErgebnisseController::ErgebnisseController(QObject *parent, const WindowServices &services,
                                           const ErgebnissePages &pages)
    : QObject(parent), m_services(services), m_pages(pages)
{
}
