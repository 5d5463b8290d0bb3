/*
 * Forwards each prompt to a blocking Qt dialog and returns when the user has answered. The input
 * prompts decide by the dialog's ok flag, not by the text, whether there is an answer.
 */
#include "ui/shell/userprompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

void QtUserPrompts::run_message_box(QMessageBox &box)
{
    // The result code is dropped, because the clicked button stays readable from the box
    // afterwards.
    box.exec();
}

QString QtUserPrompts::open_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtUserPrompts::save_file_name(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    // The file need not exist yet; for an existing one the dialog asks before it is overwritten.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString QtUserPrompts::text_input(QWidget *parent, const QString &title, const QString &label,
                                  const QString &text)
{
    bool ok = false;
    const QString entered = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    return ok ? entered : QString();
}

QString QtUserPrompts::masked_text_input(QWidget *parent, const QString &title, const QString &label)
{
    bool ok = false;
    const QString entered = QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), &ok);
    return ok ? entered : QString();
}

QString QtUserPrompts::item_input(QWidget *parent, const QString &title, const QString &label,
                                  const QStringList &items, int current)
{
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, title, label, items, current, false, &ok);
    // On cancel getItem hands back the preset entry, so without the flag a cancelled dialog would
    // look like a choice of `current`.
    return ok ? chosen : QString();
}
