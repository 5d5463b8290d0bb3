#pragma once
// The results group: the results page with its table, the printable preview of the result list,
// printing, the results CSV and the federation XML file.

#include "mainwindow/window_services.h"

#include <QObject>

struct Ui_PageErgebnisse;

// The form pages of the group.
struct ErgebnissePages
{
    Ui_PageErgebnisse &ergebnisse;
};

struct ErgebnisseState
{
};

class ErgebnisseController : public QObject
{
    Q_OBJECT

public:
    ErgebnisseController(QObject *parent, const WindowServices &services, const ErgebnissePages &pages);

private:
    WindowServices m_services;
    ErgebnissePages m_pages;
    ErgebnisseState m_state;
};
