/*
 * Opens the add form on the shared base dialog and ties its one picker button to the finish stamp;
 * the base collects the values on Ok.
 */
#include "mainwindow/quistor/dialog_zeit_hinzufuegen.h"

#include "ui/dialogs/form_loader.h"

#include <QPushButton>
#include <QSpinBox>

DialogZeitHinzufuegen::DialogZeitHinzufuegen(QWidget *parent, const DialogZeitenServices &services)
    : AbstractDialogZeiten(parent, services, "ui/DialogAddTime.ui")
{
    form_child<QSpinBox>(*this, "spinBoxBib");
    pushButtonSelectStopTimestamp = form_child<QPushButton>(*this, "pushButtonSelectStopTimestamp");
    connect(pushButtonSelectStopTimestamp, &QPushButton::clicked, this, picker_slot("stop"));
}
