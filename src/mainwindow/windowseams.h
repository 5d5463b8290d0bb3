#pragma once
// The outside effects of the main window that tests replace: user prompts, sound, the screen
// width, starting timers and the clock. `production()` gives the real ones.

#include "mainwindow/soundplayer.h"
#include "mainwindow/userprompts.h"

#include <QDateTime>
#include <QDialog>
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

    static WindowSeams production();
};
