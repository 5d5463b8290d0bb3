/*
 * Plays the user's side of the program's prompts from first-in, first-out queues: a test fills
 * them before the code under test runs, and a prompt takes the front entry of its queue. Each
 * prompt first checks that no database transaction is open, then records what it was given if a
 * list exists for that, then answers. An empty queue acts like a user who cancels, so a forgotten
 * answer cannot block the run.
 */
#include "support/scriptedprompts.h"

#include "database/transaction.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// By default qFail only records the failure and returns, so the prompt carries on and still uses
// up its scripted answer.
void fail_inside_transaction(const char *what)
{
    // The real prompt would run a modal loop here, in which a device finish joins the
    // transaction and is lost with its rollback.
    if (KovraTransaction::in_transaction())
        QTest::qFail(qPrintable(QStringLiteral("%1 while a database transaction is open").arg(QLatin1String(what))),
                     __FILE__, __LINE__);
}

void ScriptedPrompts::answer(QMessageBox::StandardButton button)
{
    m_answers.enqueue(button);
}

void ScriptedPrompts::answer_extra()
{
    // The marker -1 goes into the same queue as the standard buttons, so both kinds of answer keep
    // their common order.
    m_answers.enqueue(extraAnswer);
}

void ScriptedPrompts::answer_file_name(const QString &path)
{
    m_file_names.enqueue(path);
}

void ScriptedPrompts::answer_text(const QString &text)
{
    m_texts.enqueue(text);
}

void ScriptedPrompts::answer_item(const QString &item)
{
    m_items.enqueue(item);
}

void ScriptedPrompts::run_message_box(QMessageBox &box)
{
    fail_inside_transaction("message box");
    ShownBox shown;
    shown.icon = box.icon();
    shown.title = box.windowTitle();
    shown.text = box.text();
    shown.text_format = box.textFormat();
    shown.style_sheet = box.styleSheet();
    if (const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        shown.label_minimum_width = label->minimumWidth();
    shown.buttons = box.standardButtons();
    shown.default_button = box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
    QAbstractButton *extra = nullptr;
    for (QAbstractButton *button : box.buttons()) {
        if (box.standardButton(button) == QMessageBox::NoButton) {
            shown.extra_buttons << button->text();
            // Overwritten at each match, so answer_extra counts on a box with a single such
            // button.
            extra = button;
        }
    }
    // Recording and the callback come before the queue is checked, so on_box can still script the
    // answer to this very box.
    boxes << shown;
    if (on_box)
        on_box(shown);
    if (m_answers.isEmpty())
        return;
    const int answer = m_answers.dequeue();
    // For a button the box lacks the result is null: the answer is used up, yet nothing is
    // clicked.
    QAbstractButton *chosen =
        answer == extraAnswer ? extra : box.button(static_cast<QMessageBox::StandardButton>(answer));
    if (chosen)
        chosen->click();
}

QString ScriptedPrompts::open_file_name(QWidget *, const QString &, const QString &dir, const QString &filter)
{
    fail_inside_transaction("file dialog");
    file_dialog_folders << dir;
    file_dialog_filters << filter;
    // Opening and saving draw on one queue, so names must be scripted in the order the dialogs
    // appear.
    return m_file_names.isEmpty() ? QString() : m_file_names.dequeue();
}

QString ScriptedPrompts::save_file_name(QWidget *, const QString &, const QString &dir, const QString &filter)
{
    fail_inside_transaction("file dialog");
    file_dialog_folders << dir;
    file_dialog_filters << filter;
    return m_file_names.isEmpty() ? QString() : m_file_names.dequeue();
}

QString ScriptedPrompts::text_input(QWidget *, const QString &, const QString &, const QString &)
{
    fail_inside_transaction("text input");
    return m_texts.isEmpty() ? QString() : m_texts.dequeue();
}

QString ScriptedPrompts::masked_text_input(QWidget *, const QString &title, const QString &)
{
    fail_inside_transaction("text input");
    masked_inputs << title;
    return m_texts.isEmpty() ? QString() : m_texts.dequeue();
}

QString ScriptedPrompts::item_input(QWidget *, const QString &title, const QString &label, const QStringList &items,
                                    int current)
{
    fail_inside_transaction("item choice");
    // value() gives an empty preset when current lies outside the list, for example -1.
    choices.append({title, label, items, items.value(current)});
    return m_items.isEmpty() ? QString() : m_items.dequeue();
}
