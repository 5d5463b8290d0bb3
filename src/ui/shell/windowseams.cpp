/*
 * Assembles the seams from the real Qt and system services; members not assigned here keep the
 * defaults given in the struct.
 */
#include "ui/shell/windowseams.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

WindowSeams WindowSeams::production()
{
    WindowSeams seams;
    seams.prompts = std::make_shared<QtUserPrompts>();
    seams.sound = std::make_shared<QSoundEffectPlayer>();
    seams.screen_width = [](const QWidget *widget) {
        // Without a widget the primary screen counts. With no screen the width is 0, which makes
        // the message boxes use their small font.
        const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
        return screen ? screen->geometry().width() : 0;
    };
    seams.start_timer = [](QTimer &timer, int interval_ms) { timer.start(interval_ms); };
    seams.clock = [] { return QDateTime::currentDateTime(); };
    seams.open_url = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    seams.commands = CommandRunner::production();
    return seams;
}
