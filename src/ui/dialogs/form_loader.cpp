/*
 * Builds a dialog's content at run time from a Qt Designer form, and wires a button box to a
 * dialog's accept and reject.
 */
#include "ui/dialogs/form_loader.h"

#include "core/app_context.h"
#include "core/exceptions.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLayout>
#include <QUiLoader>

void load_dialog_form(QDialog &dialog, const QString &resource)
{
    QFile file(VelmorAppContext::get_resource(resource));
    if (!file.open(QIODevice::ReadOnly))
        throw KovraRuntimeException(QCoreApplication::translate("MainWindow", "Das Formular \"%1\" fehlt.").arg(file.fileName()));
    QUiLoader loader;
    QWidget *form = loader.load(&file, &dialog);
    if (!form)
        throw KovraRuntimeException(QCoreApplication::translate("MainWindow", "Das Formular \"%1\" ist fehlerhaft: %2")
                                        .arg(file.fileName(), loader.errorString()));
    // The loaded form is itself a dialog; its layout moves onto this one.
    dialog.setWindowTitle(form->windowTitle());
    dialog.resize(form->size());
    // Setting the layout also makes the dialog the parent of the widgets it manages. Only after
    // that can the emptied form be deleted; the other way round they would be destroyed with it.
    dialog.setLayout(form->layout());
    delete form;
}

void connect_ok_cancel(QDialog &dialog, QDialogButtonBox &buttons)
{
    QObject::connect(&buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(&buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
}
