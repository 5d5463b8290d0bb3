#pragma once
// The certificates group: the page of one race's certificates with its text fields saved per
// event, the preview, printing, the HTML file and the mail-merge CSV. The page's work is done by
// its handler; the controller owns it, as MainWindow owns the controller.

#include "mainwindow/window_services.h"

#include <QObject>

#include <functional>

class QPrinter;
class UrkundenHandler;
struct Ui_PageUrkunden;

// The form page of the group and the window's printer (made after the controllers).
struct UrkundenPages
{
    Ui_PageUrkunden &urkunden;
    std::function<QPrinter &()> printer;
};

struct UrkundenState
{
    // The mode combos reach the rebuild through one connection each, however often the page opens.
    bool modi_verbunden = false;
};

class UrkundenController : public QObject
{
    Q_OBJECT

public:
    UrkundenController(QObject *parent, const WindowServices &services, const UrkundenPages &pages);

    UrkundenHandler &urkunden_handler() const { return *m_urkunden_handler; }

private:
    UrkundenHandler *m_urkunden_handler;
};
