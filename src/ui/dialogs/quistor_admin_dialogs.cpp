/*
 * Builds three small dialogs in code, without a form, and hands back what the user entered. Each
 * constructor creates its widgets and ends with the shared Ok and Cancel box; the getters read the
 * widgets at the time of the call. They do not tell whether the user confirmed, so the caller has
 * to check the dialog's result first.
 */
#include "ui/dialogs/quistor_admin_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The dialog becomes the parent of the box and deletes it, so callers need not keep the pointer
// for its lifetime.
QDialogButtonBox *ok_cancel(QDialog *dialog)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

QuistorStationsSelectDialog::QuistorStationsSelectDialog(QWidget *parent, StationFlags flags)
    : QDialog(parent)
{
    setWindowTitle(tr("Zwischenzeitmodule an-/abmelden"));
    setMinimumSize(500, 225);
    // Works on a copy of the current font, so that only the size changes and family and style
    // stay.
    QFont font = this->font();
    font.setPointSize(13);
    setFont(font);
    auto *layout = new QVBoxLayout(this);
    checkBoxZz1 = new QCheckBox(tr("Zwischenzeit 1"), this);
    checkBoxZz1->setChecked(flags.contains(StationFlags::INTERIM_1));
    checkBoxZz2 = new QCheckBox(tr("Zwischenzeit 2"), this);
    checkBoxZz2->setChecked(flags.contains(StationFlags::INTERIM_2));
    auto *note = new QLabel(tr("Achtung! Die Anlage führt nach dem An- oder Abmelden von Zwischenzeit-Modulen einen "
                               "Neustart durch. Dabei werden ggf. laufende Timer angehalten und die Anlage ist "
                               "kurzzeitig offline. Die Synchronisation nach dem Neustart dauert ca. eine Minute."),
                            this);
    // Without wrapping, the long note would stretch the dialog to the width of its text.
    note->setWordWrap(true);
    buttonBox = ok_cancel(this);
    layout->addWidget(checkBoxZz1);
    layout->addWidget(checkBoxZz2);
    layout->addWidget(note);
    layout->addWidget(buttonBox);
}

StationFlags QuistorStationsSelectDialog::get_flags() const
{
    // Starts from a fresh set, not from the flags given to the constructor: any other module set
    // there is missing from the result. With only the second box ticked the result is INTERIM_2
    // alone.
    StationFlags flags;
    if (checkBoxZz1->isChecked())
        flags |= StationFlags::INTERIM_1;
    if (checkBoxZz2->isChecked())
        flags |= StationFlags::INTERIM_2;
    return flags;
}

DialogQuistorChangeWindow::DialogQuistorChangeWindow(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Zeitfenster für Zeitmessung ändern"));
    auto *layout = new QFormLayout(this);
    // Added without a label, the text spans both columns of the form layout.
    layout->addRow(new QLabel(tr("Hier können Sie das Zeitfenster festlegen, in dem die Quistor Zeitmessung\n"
                                 "eine Zieldurchfahrt als gültig erkennt. Frühere oder spätere Zieldurchfahrten\n"
                                 "werden nicht registriert.\n"
                                 "Minimale und maximale Laufzeit in Sekunden:"),
                              this));
    lineEditMinimum = new QLineEdit(this);
    lineEditMaximum = new QLineEdit(this);
    layout->addRow(tr("minimale Laufzeit"), lineEditMinimum);
    layout->addRow(tr("maximale Laufzeit"), lineEditMaximum);
    buttonBox = ok_cancel(this);
    layout->addRow(buttonBox);
    lineEditMinimum->setFocus();
}

QVariantMap DialogQuistorChangeWindow::get_inputs() const
{
    // Nothing is parsed or compared here: typing 20 and 95 gives the texts "20" and "95", and an
    // empty field gives an empty text. Number format and minimum against maximum are for the
    // caller to check.
    return {{"minimum", lineEditMinimum->text()}, {"maximum", lineEditMaximum->text()}};
}

IntegerInputDialog::IntegerInputDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Anzahl parallel laufender Zeiten ändern"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("maximale Anzahl parallel laufender Zeiten"), this));
    spinBox = new QSpinBox(this);
    // The spin box enforces these limits for typed input too, so get_value() returns 1 to 100.
    spinBox->setRange(1, 100);
    // A fixed preset; the dialog is not told the current setting.
    spinBox->setValue(4);
    layout->addWidget(spinBox);
    buttonBox = ok_cancel(this);
    layout->addWidget(buttonBox);
}

int IntegerInputDialog::get_value() const
{
    return spinBox->value();
}
