#pragma once
// The outside effects of the main window and its controllers that tests replace: user prompts,
// sound, the screen width, starting timers, the clock, the desktop, dialogs and external
// commands. `production()` gives the real ones.

#include "core/command_runner.h"
#include "ui/shell/soundplayer.h"
#include "ui/shell/userprompts.h"
#include "webservices/kovra.h"

#include <QDateTime>
#include <QDialog>
#include <QMenu>
#include <QUrl>

#include <functional>
#include <memory>

class QTimer;
class QWidget;

struct WindowSeams
{
    std::shared_ptr<UserPrompts> prompts;
    std::shared_ptr<SoundPlayer> sound;
    // Width in pixels of the screen the widget is on.
    std::function<int(const QWidget *)> screen_width;
    std::function<void(QTimer &, int interval_ms)> start_timer;
    std::function<QDateTime()> clock;
    // Hands a file or folder to the desktop (file manager, browser).
    std::function<bool(const QUrl &)> open_url;
    // Runs a dialog of the program modally and returns its result code.
    std::function<int(QDialog &)> run_dialog = [](QDialog &dialog) { return dialog.exec(); };
    // Runs a context menu at the global position and returns the chosen action, or none.
    std::function<QAction *(QMenu &, const QPoint &)> run_menu = [](QMenu &menu, const QPoint &at) {
        return menu.exec(at);
    };
    // External commands (the WLAN probe, the tools that read the federation's race file).
    std::shared_ptr<CommandRunner> commands;
    // Folders searched after PATH for the system's own tools (the WLAN probe's).
    QStringList tool_dirs = CommandRunner::system_tool_dirs;
    // The web client's certificates and time-outs; tests trust their own authority.
    std::function<KovraWebservicesSettings()> webservice_settings = [] { return KovraWebservicesSettings::installed(); };
    // Scheme and host of the Startwerk portal; empty for the built-in portal.
    QString startwerk_host;

    static WindowSeams production();
};
