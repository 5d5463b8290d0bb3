#pragma once
// Everything that waits for the user (message boxes, file dialogs, text input) goes through this
// interface, so tests answer with scripted replies instead of blocking on a modal dialog.

#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // Runs the prepared box modally; afterwards `box.clickedButton()` tells the answer
    // (none when the box was closed without a button).
    virtual void run_message_box(QMessageBox &box) = 0;
    // The chosen path, or "" when the user cancelled.
    virtual QString open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter) = 0;
    virtual QString save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter) = 0;
    // The entered text, or a null QString when the user cancelled.
    virtual QString text_input(QWidget *parent, const QString &title, const QString &label,
                               const QString &text) = 0;
    // Like text_input, with what is typed masked (passwords).
    virtual QString masked_text_input(QWidget *parent, const QString &title, const QString &label) = 0;
    // One of `items` (preset to entry `current`, not editable), or a null QString when cancelled.
    virtual QString item_input(QWidget *parent, const QString &title, const QString &label,
                               const QStringList &items, int current) = 0;
};

// The real dialogs.
class QtUserPrompts : public UserPrompts
{
public:
    void run_message_box(QMessageBox &box) override;
    QString open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;
    QString save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;
    QString text_input(QWidget *parent, const QString &title, const QString &label,
                       const QString &text) override;
    QString masked_text_input(QWidget *parent, const QString &title, const QString &label) override;
    QString item_input(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                        int current) override;
};
