#pragma once
// The small dialogs of the device's administration commands: registering intermediate modules,
// the finish time window and the number of concurrently running times.

#include "timing/station_flags.h"

#include <QDialog>
#include <QVariantMap>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;

class QuistorStationsSelectDialog : public QDialog
{
    Q_OBJECT

public:
    QuistorStationsSelectDialog(QWidget *parent, StationFlags flags = StationFlags());

    // The ticked modules; modules 3 to 6 are never offered.
    StationFlags get_flags() const;

    QCheckBox *checkBoxZz1 = nullptr;
    QCheckBox *checkBoxZz2 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

class DialogQuistorChangeWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DialogQuistorChangeWindow(QWidget *parent);

    // "minimum" and "maximum", each the text as typed.
    QVariantMap get_inputs() const;

    QLineEdit *lineEditMinimum = nullptr;
    QLineEdit *lineEditMaximum = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

class IntegerInputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit IntegerInputDialog(QWidget *parent);

    int get_value() const;

    QSpinBox *spinBox = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
