#pragma once
// The settings dialog, the about box and the release notes of the administration group.

#include "mainwindow/window_services.h"

#include <QObject>

class QWidget;

class SettingsAndAbout : public QObject
{
    Q_OBJECT

public:
    // The settings dialog opens over `page_stack`.
    SettingsAndAbout(QObject *parent, const WindowServices &services, QWidget &page_stack);

    void edit_settings();
    void show_about();
    void show_release_notes();

private:
    WindowServices m_services;
    QWidget &m_page_stack;
};
