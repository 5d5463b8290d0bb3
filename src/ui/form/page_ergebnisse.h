/*
 * Keeps a pointer to the widgets and layouts of the results page, so that other code can fill,
 * read and connect them by name. The pointers have no initial value and may be used only after
 * setupPageErgebnisse(); the retranslate method relies on that too. The widgets belong to Qt's
 * parent-child tree below the stack, so the struct deletes nothing, and its pointers become
 * invalid when the page is destroyed.
 */
#pragma once
// Page 3 of the main window's page stack: `pageErgebnisse`, the result list of one race with its
// preview and the export options.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageErgebnisse
{
    // Gives the struct its own tr() without deriving from QObject. Texts are looked up in the
    // context "MainWindow", so translation files must list them there and not under the struct's
    // name.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageErgebnisse;
    QVBoxLayout *verticalLayoutPageErgebnisse;
    QWidget *widgetErgebnisseContentarea;
    QVBoxLayout *verticalLayoutErgebnisseContentarea;

    QWidget *widgetErgebnisseHeader;
    QHBoxLayout *horizontalLayoutErgebnisseHeader;
    QLabel *titleErgebnisse;
    QLabel *labelErgebnisseVeranstaltung;
    QComboBox *comboBoxErgebnisseVeranstaltung;
    QLabel *labelErgebnisseWettkampf;
    QComboBox *comboBoxErgebnisseWettkampf;

    QWidget *widgetErgebnisseHorizontal;
    QHBoxLayout *horizontalLayoutErgebnisseBody;

    QWidget *widgetErgebnisseVertical;
    QVBoxLayout *verticalLayoutErgebnisseListe;
    QHBoxLayout *horizontalLayoutErgebnisseListeTitel;
    QLabel *labelErgebnisseErgebnisliste;
    QLabel *labelErgebnisseHinweisKontextmenu;
    // Points to a FittingTableView; calling anything that QTableView does not declare needs a
    // cast.
    QTableView *tableViewErgebnisliste;

    QWidget *widgetErgebnisseVorschau;
    QVBoxLayout *verticalLayoutErgebnisseVorschau;
    QLabel *labelErgebnisseVorschau;
    QTextEdit *textEditErgebnisseVorschau;

    QScrollArea *scrollAreaErgebnisseOptionen;
    QWidget *widgetErgebnisseOptionenInhalt;
    QVBoxLayout *verticalLayoutErgebnisseOptionenInhalt;
    QWidget *widgetErgebnisseVertical2;
    QVBoxLayout *verticalLayoutErgebnisseOptionen;
    QComboBox *comboBoxErgebnisseLauf;
    QFormLayout *formLayoutErgebnisseZwischenzeiten;
    QLabel *zwischenzeitenAnzeigenLabel;
    QCheckBox *checkBoxErgebnisseZwischenzeitenAnzeigen;
    QFrame *lineErgebnisseVerband;
    QLabel *labelErgebnisseVerband;
    QComboBox *comboBoxErgebnisseVerbandModus;
    // Its pages are, in order, the empty one, the one for associations and the one for the team
    // score.
    QStackedWidget *stackedWidgetErgebnisseVerbandswertung;
    QWidget *ErgebnisseVerbandswertungPageLeer;
    QWidget *ErgebnisseVerbandswertungPageVerbaende;
    QVBoxLayout *verticalLayoutErgebnisseVerbaende;
    QComboBox *comboBoxErgebnisseVerbaende;
    QWidget *ErgebnisseVerbandswertungPageTeamwertung;
    QHBoxLayout *horizontalLayoutErgebnisseTeamwertung;
    QLabel *labelErgebnisseVerbandswertung1;
    QSpinBox *spinBoxErgebnisseTeamwertung;
    QLabel *labelErgebnisseVerbandswertung2;
    QFrame *lineErgebnisseAltersklassen;
    QLabel *labelErgebnisseAK;
    QComboBox *comboBoxErgebnisseAltersklassen;
    QFrame *lineErgebnisseDrucken;
    QLabel *labelErgebnisseDrucken;
    QFormLayout *formLayoutErgebnisseLogo;
    QLabel *labelErgebnisseLogoDrucken;
    QCheckBox *checkBoxErgebnisseLogoDrucken;
    QLabel *label_3;
    QPushButton *pushButtonErgebnislisteDrucken;
    QPushButton *pushButtonErgebnislisteDruckvorschau;
    QPushButton *pushButtonErgebnisseSpeichern;
    QPushButton *pushButtonErgebnisseXmlSpeichern;
    QLabel *labelErgebnissePdf;
    QPushButton *pushButtonErgebnisseTogglePreview;

    // Builds the page and appends it to the page stack (it becomes index 3).
    void setupPageErgebnisse(QStackedWidget *stackedWidget);
    void retranslatePageErgebnisse();

private:
    // Steps of setupPageErgebnisse(), not usable on their own: each needs containers created
    // before it. The last one is called from setupErgebnisseOptionen().
    void setupErgebnisseHeader();
    void setupErgebnisseListe();
    void setupErgebnisseVorschau();
    void setupErgebnisseOptionen();
    void setupErgebnisseVerbandswertung();
};
