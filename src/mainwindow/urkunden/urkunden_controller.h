#pragma once
// The certificates group: the page of one race's certificates with its text fields saved per
// event and the preview (UrkundenHandler), and its outputs: printing, the print preview, the
// HTML file and the mail-merge CSV (CertificateOutputs), which ask the handler for what the page
// shows. The handler alone gets the page's widgets (urkunden_widgets.h).

#include "mainwindow/window_services.h"

#include <QObject>

#include <functional>

class QPrinter;
class QThreadPool;
class CertificateOutputs;
class UrkundenHandler;
struct Ui_PageUrkunden;

// The form page of the group, the window's printer (made after the controllers) and the pool
// PDFs are written on.
struct UrkundenPages
{
    Ui_PageUrkunden &urkunden;
    std::function<QPrinter &()> printer;
    QThreadPool &threadpool;
};

class UrkundenController : public QObject
{
    Q_OBJECT

public:
    UrkundenController(QObject *parent, const WindowServices &services, const UrkundenPages &pages);

    UrkundenHandler &urkunden_handler() const { return *m_urkunden_handler; }
    CertificateOutputs &outputs() const { return *m_outputs; }

private:
    UrkundenHandler *m_urkunden_handler;
    CertificateOutputs *m_outputs;
};
