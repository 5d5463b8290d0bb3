#include "mainwindow/wkv/wkv_controller.h"

WkvController::WkvController(QObject *parent, const WindowServices &services, const WkvPages &pages,
                             QPrinter &printer)
    : QObject(parent), m_services(services), m_pages(pages), m_printer(printer)
{
}
