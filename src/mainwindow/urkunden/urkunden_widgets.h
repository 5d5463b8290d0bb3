#pragma once
// The certificates page's widgets. `UrkundenController` builds the part from the generated form
// and hands it to `UrkundenHandler`, their one owner; `CertificateOutputs` asks the handler for
// what the page shows. The fields keep the form's names, so a search for a widget finds its owner.

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTextEdit;

// `UrkundenHandler`: the choice boxes, the text fields and the preview.
struct UrkundenHandlerWidgets
{
    QComboBox *comboBoxUrkundenVeranstaltung;
    QComboBox *comboBoxUrkundenWettkampf;
    QComboBox *comboBoxUrkundenVerbandModus;
    QComboBox *comboBoxUrkundenAltersklassen;
    QComboBox *comboBoxUrkundenVerbaende;
    QComboBox *comboBoxUrkundenBild;
    QLineEdit *lineEditUrkundenVeranstalter;
    QLineEdit *lineEditUrkundenVeranstaltung;
    QLineEdit *lineEditUrkundenDisziplin;
    QLineEdit *lineEditUrkundenVereinsleitung;
    QLineEdit *lineEditUrkundenKampfgericht;
    QLineEdit *lineEditUrkundenOrtDatum;
    QLineEdit *lineEditUrkundenMeistertitel;
    QSpinBox *spinBoxUrkundenPlaetze;
    QLabel *labelUrkundenSchriftenwarnung;
    QTextEdit *textEditUrkundenVorschau;
};
