#include "mainwindow/urkunden/urkunden_controller.h"

#include "mainwindow/urkunden/certificate_outputs.h"
#include "mainwindow/urkunden/urkunden_handler.h"

UrkundenController::UrkundenController(QObject *parent, const WindowServices &services, const UrkundenPages &pages)
    : QObject(parent),
      m_urkunden_handler(new UrkundenHandler(this, services, pages.urkunden)),
      m_outputs(new CertificateOutputs(this, services, pages.urkunden, *m_urkunden_handler, pages.printer,
                                       pages.threadpool))
{
}
