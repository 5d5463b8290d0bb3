#include "mainwindow/quistor/quistor_controller.h"

QuistorController::QuistorController(QObject *parent, const WindowServices &services, const QuistorPages &pages,
                                     const QuistorFrame &frame)
    : QObject(parent), m_services(services), m_pages(pages), m_frame(frame)
{
}
