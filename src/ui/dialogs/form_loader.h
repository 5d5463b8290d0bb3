#pragma once
// Dialogs whose layout comes from a form file among the resources ("ui/<name>.ui"), loaded at
// run time, so the layout can change without a new build.

#include "core/exceptions.h"

#include <QCoreApplication>
#include <QDialog>
#include <QString>

namespace DialogForm {

// Loads the form into `dialog`: its title, size and layout. Throws KovraRuntimeException when
// the file is missing or broken.
void load(QDialog &dialog, const QString &resource);

// The form's widget of that name; throws KovraRuntimeException naming it when it is missing.
template <typename T>
T *child(const QDialog &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        throw KovraRuntimeException(
            QCoreApplication::translate("DialogForm", "Im Formular \"%1\" fehlt \"%2\".")
                .arg(dialog.objectName(), QString::fromLatin1(name)));
    return widget;
}

} // namespace DialogForm
