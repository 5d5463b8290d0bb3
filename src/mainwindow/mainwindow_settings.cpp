// Settings, about box and release notes of the main window.

#include "mainwindow/mainwindow.h"

#include "ui/about.h"
#include "ui/dialog_settings.h"
#include "ui/form/mainwindow_form.h"

void MainWindow::edit_settings()
{
    ::edit_settings(form->stackedWidget, config, *seams.prompts, [](QDialog &dialog) { return dialog.exec(); });
}

void MainWindow::show_about()
{
    msg_box(QMessageBox::Information, tr("Über Velmor"), about_text(), QMessageBox::Ok, QMessageBox::Ok,
            Qt::RichText);
}

// The leading :: reaches the free function; without it, name lookup would stop at this member,
// which takes no arguments.
void MainWindow::show_release_notes()
{
    ::show_release_notes(this);
}
