#pragma once
// The program's one message-box builder. Every box runs through the prompts seam, so tests
// answer it with scripted replies.
//
// The main window's boxes are its children and use 14 pt, or 12 pt on a screen narrower than
// 1280 px or for a long text. Boxes shown without a window (start-up, the warnings of the
// selection-box fillers) always use 12 pt.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;
class UserPrompts;

class MessageBoxes
{
public:
    // Boxes without a window.
    explicit MessageBoxes(UserPrompts &prompts);
    // The boxes of `window`; `screen_width` gives the width of the screen a widget is on, and
    // the error box stays silent while `silent` returns true (the window is closing).
    MessageBoxes(UserPrompts &prompts, QWidget *window, std::function<int(const QWidget *)> screen_width,
                 std::function<bool()> silent);

    // The modal box; returns the chosen standard button, 2 for `extra_button`, or NoButton when
    // the box was closed without a button.
    int msg_box(QMessageBox::Icon icon, const QString &title, const QString &text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::StandardButton default_button = QMessageBox::Ok,
                Qt::TextFormat text_format = Qt::AutoText, const QString &extra_button = QString()) const;

    // The error box: title "Fehler", the critical icon and Ok. Every message is logged at warning
    // level, also while the box stays silent.
    void show_error_message(const QString &message, Qt::TextFormat text_format = Qt::AutoText) const;

    // The device's default address; a time-out towards it means the device is not reachable.
    static constexpr const char *quistor_default_address = "192.168.4.1";

private:
    QString style_sheet(const QString &text) const;

    UserPrompts &m_prompts;
    QWidget *m_window = nullptr;
    std::function<int(const QWidget *)> m_screen_width;
    std::function<bool()> m_silent;
};
