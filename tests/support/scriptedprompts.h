#pragma once
// Answers the program's prompts from a script, so tests never block on a modal dialog. Every
// message box is recorded with what the user would have seen.

#include "ui/shell/userprompts.h"

#include <QList>
#include <QMessageBox>
#include <QQueue>
#include <QStringList>

#include <functional>

struct ShownBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    Qt::TextFormat text_format = Qt::AutoText;
    QString style_sheet;
    int label_minimum_width = 0;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    QStringList extra_buttons;
};

// Fails the running test when `what` (a prompt, a dialog) would run inside a database
// transaction, which the program never does.
void fail_inside_transaction(const char *what);

class ScriptedPrompts : public UserPrompts
{
public:
    // The next box is answered with this button; without a scripted answer a box is closed
    // without choosing a button.
    void answer(QMessageBox::StandardButton button);
    // The next box is answered with its one additional (non-standard) button.
    void answer_extra();
    void answer_file_name(const QString &path);
    void answer_text(const QString &text);
    // The next item choice takes this entry; without one it is cancelled.
    void answer_item(const QString &item);

    QList<ShownBox> boxes;
    // The folder each file dialog started in, and its filter.
    QStringList file_dialog_folders;
    QStringList file_dialog_filters;
    // The item choices as shown: title, label, the entries and the preset entry.
    struct ShownChoice
    {
        QString title;
        QString label;
        QStringList items;
        QString preset;
    };
    QList<ShownChoice> choices;
    // The titles of the masked inputs shown.
    QStringList masked_inputs;
    // Called for every box as it is shown.
    std::function<void(const ShownBox &)> on_box;

    void run_message_box(QMessageBox &box) override;
    QString open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;
    QString save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                           const QString &filter) override;
    QString text_input(QWidget *parent, const QString &title, const QString &label,
                       const QString &text) override;
    // Answered from the texts of answer_text.
    QString masked_text_input(QWidget *parent, const QString &title, const QString &label) override;
    QString item_input(QWidget *parent, const QString &title, const QString &label, const QStringList &items,
                        int current) override;

private:
    static constexpr int extraAnswer = -1;
    QQueue<int> m_answers;
    QQueue<QString> m_file_names;
    QQueue<QString> m_texts;
    QQueue<QString> m_items;
};
