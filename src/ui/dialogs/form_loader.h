#pragma once
// Dialogs built from a form in the resources: the loaded form's layout, title and size move onto
// the dialog.

#include <QString>

class QDialog;

// Throws KovraRuntimeException when the form is missing or broken.
void load_dialog_form(QDialog &dialog, const QString &resource);
