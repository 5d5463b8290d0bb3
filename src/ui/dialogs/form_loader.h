#pragma once
// Dialogs built from a form in the resources: the loaded form's layout, title and size move onto
// the dialog.

#include "core/exceptions.h"

#include <QCoreApplication>
#include <QDialog>
#include <QString>

class QDialogButtonBox;

// Throws KovraRuntimeException when the form is missing or broken.
void load_dialog_form(QDialog &dialog, const QString &resource);

// Ok accepts the dialog, Cancel rejects it.
void connect_ok_cancel(QDialog &dialog, QDialogButtonBox &buttons);

// The loaded form's widget of that name; throws KovraRuntimeException naming it when it is missing.
template <typename T>
T *form_child(const QDialog &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        throw KovraRuntimeException(QCoreApplication::translate("MainWindow", "Im Formular fehlt \"%1\".")
                                        .arg(QString::fromLatin1(name)));
    return widget;
}
