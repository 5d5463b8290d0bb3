#pragma once
// The dialog that asks for one new age group of a template or a race.

#include "preparation/altersklassen_vorlagen.h"

#include <QDialog>

class DialogAltersklasseHinzufuegen : public QDialog
{
    Q_OBJECT

public:
    // Throws KovraRuntimeException when the form is missing or broken.
    explicit DialogAltersklasseHinzufuegen(QWidget *parent);

    // The values of the widgets, filled when the user confirmed.
    AgeGroupInput data;
};
