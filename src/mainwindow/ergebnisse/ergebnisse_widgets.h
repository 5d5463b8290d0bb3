#pragma once
// The results page's widgets, split by the topic that owns them. `ErgebnisseController` builds
// the part from the generated form and hands it to its topic alone; the others ask the owner or
// read a widget by const reference. The fields keep the form's names, so a search for a widget
// finds its owner.
//
// `ResultsPage` owns the choice and the table and answers the choice to the others;
// `ResultsPreview` takes its preview (`textEditErgebnisseVorschau`), `ResultsPrinting` reads
// "Logo drucken" and `UncountedTime` the table by const reference.

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QWidget;

// `ResultsPage`: the choice boxes, the table of the runs and what follows them.
struct ResultsPageWidgets
{
    QComboBox *comboBoxErgebnisseVeranstaltung;
    QComboBox *comboBoxErgebnisseWettkampf;
    QComboBox *comboBoxErgebnisseLauf;
    QComboBox *comboBoxErgebnisseVerbaende;
    QComboBox *comboBoxErgebnisseVerbandModus;
    QComboBox *comboBoxErgebnisseAltersklassen;
    QSpinBox *spinBoxErgebnisseTeamwertung;
    QCheckBox *checkBoxErgebnisseZwischenzeitenAnzeigen;
    QStackedWidget *stackedWidgetErgebnisseVerbandswertung;
    QTableView *tableViewErgebnisliste;
    QLabel *labelErgebnisseHinweisKontextmenu;
    QWidget *widgetErgebnisseVorschau;
    // Its tooltip says whether the federation file covers the chosen race.
    QPushButton *pushButtonErgebnisseXmlSpeichern;
};
