#pragma once
// Entering a time by hand: a bib and the two stamps, the finish from the stamp picker.

#include "mainwindow/quistor/abstract_dialog_zeiten.h"

class QPushButton;

class DialogZeitHinzufuegen : public AbstractDialogZeiten
{
    Q_OBJECT

public:
    DialogZeitHinzufuegen(QWidget *parent, const DialogZeitenServices &services);

    QPushButton *pushButtonSelectStopTimestamp = nullptr;
};
