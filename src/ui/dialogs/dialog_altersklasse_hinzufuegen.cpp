/*
 * Loads the age group form, finds its input widgets by object name and turns them into one
 * AgeGroupInput when the user confirms. After a cancel `data` keeps its initial state, so callers
 * should read it only for an accepted dialog.
 */
#include "ui/dialogs/dialog_altersklasse_hinzufuegen.h"

#include "core/exceptions.h"
#include "ui/dialogs/form_loader.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// A renamed or missing widget in the form ends in an exception here rather than in a null pointer
// used later.
template <typename T>
T *child(const QDialog &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        throw KovraRuntimeException(
            DialogAltersklasseHinzufuegen::tr("Im Formular der Altersklasse fehlt \"%1\".").arg(QString::fromLatin1(name)));
    return widget;
}

} // namespace

DialogAltersklasseHinzufuegen::DialogAltersklasseHinzufuegen(QWidget *parent) : QDialog(parent)
{
    load_dialog_form(*this, QStringLiteral("ui/DialogAddAgeGroup.ui"));
    auto *name = child<QLineEdit>(*this, "lineEditName");
    auto *short_name = child<QLineEdit>(*this, "lineEditShortName");
    auto *geschlecht = child<QComboBox>(*this, "comboBoxGeschlecht");
    auto *alter_von = child<QSpinBox>(*this, "spinBoxAlterVon");
    auto *alter_bis = child<QSpinBox>(*this, "spinBoxAlterBis");
    auto *startreihenfolge = child<QSpinBox>(*this, "spinBoxStartreihenfolge");
    auto *relative_staerke = child<QSpinBox>(*this, "spinBoxRelStaerke");
    auto *buttons = child<QDialogButtonBox>(*this, "buttonBox");
    // The stored codes are attached by position, so the form must keep its entries in this order.
    geschlecht->setItemData(0, QStringLiteral("w"));
    geschlecht->setItemData(1, QStringLiteral("m"));
    // Captures the local widget pointers by value because they go out of scope with the
    // constructor; the widgets themselves live as long as the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, [=, this] {
        // The order must match the fields of AgeGroupInput: the four numbers share one type, so
        // swapping two of them would still compile.
        data = {name->text(),         short_name->text(),         geschlecht->currentData().toString(),
                alter_von->value(),   alter_bis->value(),         startreihenfolge->value(),
                relative_staerke->value()};
        // Comes after the assignment, so `data` is complete when the dialog reports its result.
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
