/*
 * Holds the widgets and layouts of the certificates page as plain member pointers, so that code
 * owning the struct can reach each control by name. Calls go in a fixed order: setupPageUrkunden
 * first, since it builds the page and puts it on the stack, then retranslatePageUrkunden, which
 * takes no arguments and so depends on widgets that already exist. The private setup methods split
 * the building by screen area and share their results through the members alone.
 */
#pragma once
// Page 4 of the main window's page stack: `pageUrkunden`, the certificates of one race with their
// text fields, preview, options and outputs.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageUrkunden
{
    // Gives this plain struct a tr() that looks its texts up in the context "MainWindow".
    // Translations are stored under that context, so another name here would leave them unfound
    // and show the source texts.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // None of these pointers has an initialiser, so they may be read only after setupPageUrkunden
    // has run.
    QWidget *pageUrkunden;
    QVBoxLayout *verticalLayoutPageUrkunden;
    QWidget *widgetUrkundenContentarea;
    QVBoxLayout *verticalLayoutUrkundenContentarea;

    QWidget *widgetUrkundenHeader;
    QHBoxLayout *horizontalLayoutUrkundenHeader;
    QLabel *titleUrkunden;
    QLabel *labelUrkundenVeranstaltung;
    QComboBox *comboBoxUrkundenVeranstaltung;
    QLabel *labelUrkundenWettkampf;
    QComboBox *comboBoxUrkundenWettkampf;

    QWidget *widgetUrkundenHorizontal;
    QHBoxLayout *horizontalLayoutUrkundenBody;

    QScrollArea *scrollAreaUrkundenTextfelder;
    QWidget *widgetUrkundenFormVertical;
    QVBoxLayout *verticalLayoutUrkundenForm;
    QLabel *labelUrkundenFormtitel;
    QFormLayout *formLayoutUrkundenTextfelder;
    QLabel *labelUrkundenVeranstalter;
    QLineEdit *lineEditUrkundenVeranstalter;
    QLabel *labelUrkundenOrt;
    QLineEdit *lineEditUrkundenOrtDatum;
    QLabel *labelUrkundenFelderVeranstaltung;
    QLineEdit *lineEditUrkundenVeranstaltung;
    QLabel *labelUrkundenDisziplin;
    QLineEdit *lineEditUrkundenDisziplin;
    QLabel *labelUrkundenVereinsleitung;
    QLineEdit *lineEditUrkundenVereinsleitung;
    QLabel *labelUrkundenKampfgericht;
    QLineEdit *lineEditUrkundenKampfgericht;
    QLabel *labelUrkundenMeistertitel;
    QLineEdit *lineEditUrkundenMeistertitel;
    QLabel *labelUrkundenDescription;
    QLabel *labelUrkundenBild;
    QComboBox *comboBoxUrkundenBild;
    QLabel *labelUrkundenBilderHinweis;
    QLabel *labelUrkundenSchriftenwarnung;

    QWidget *widgetUrkundenVorschauVertical;
    QVBoxLayout *verticalLayoutUrkundenVorschau;
    QLabel *labelUrkundenVorschau;
    QTextEdit *textEditUrkundenVorschau;

    QWidget *widgetUrkundenButtonsVertical;
    QVBoxLayout *verticalLayoutUrkundenButtons;
    QLabel *labelUrkundenAltersklassen_2;
    QComboBox *comboBoxUrkundenVerbandModus;
    QComboBox *comboBoxUrkundenVerbaende;
    QFrame *lineUrkundenAltersklassen;
    QLabel *labelUrkundenAltersklassen;
    QComboBox *comboBoxUrkundenAltersklassen;
    QFrame *lineUrkundenPlaetze;
    QWidget *widgetUrkundenPlaetzeForm;
    QFormLayout *formLayoutUrkundenPlaetze;
    QLabel *labelUrkundenPlaetze;
    QSpinBox *spinBoxUrkundenPlaetze;
    QLabel *labeUrkundenPlaetzeHilfe;
    QFrame *lineUrkundenDrucken;
    QLabel *labelUrkundenDrucken;
    QPushButton *pushButtonUrkundenDrucken;
    QPushButton *pushButtonUrkundenDruckvorschau;
    QPushButton *pushButtonUrkundenSpeichern;
    QPushButton *pushButtonUrkundenCsv;
    QLabel *labelUrkundenPdfHinweis;

    // Builds the page and appends it to the page stack (it becomes index 4).
    void setupPageUrkunden(QStackedWidget *stackedWidget);
    void retranslatePageUrkunden();

private:
    // These take no parent or layout, so whatever they attach their widgets to must already be
    // stored in a member when they are called.
    void setupUrkundenHeader();
    void setupUrkundenTextfelder();
    void setupUrkundenVorschau();
    void setupUrkundenButtons();
};
