/*
 * Holds pointers to the widgets of a four-tab page, along with the methods that create and label
 * them. The pointers have no initial values, so the public setup method must run before the
 * retranslate method or any other access. Setup calls the private tab builders, and retranslate
 * calls the matching private text setters. The struct has no destructor and frees nothing: the
 * widgets live and die with Qt's parent tree.
 */
#pragma once
// Page 2 of the main window's page stack: `pageTeilnehmerAltersklassen`, the participants, age
// groups, starters and start lists of the race chosen in the page's header.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageTeilnehmer
{
    // Makes tr() look up texts in the MainWindow context, so translations have to be filed there
    // and not under this struct's name. The macro ends with a private section, which is why the
    // public label has to follow it; without it the widgets would be out of reach.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageTeilnehmerAltersklassen;
    QVBoxLayout *verticalLayoutPageTeilnehmerAltersklassen;
    QWidget *pageWkvTeilnehmerContentarea;
    QVBoxLayout *verticalLayoutWkvTeilnehmerContentarea;

    // Header row with the current event and race.
    QWidget *widgetWkvTeilnehmerHeader;
    QHBoxLayout *horizontalLayoutWkvTeilnehmerHeader;
    QLabel *titleWettkampfvorbereitungenTeilnehmer;
    // Has to stay a child of the same parent as its combo box, because it is looked up by name
    // from there.
    QLabel *labelWkvAktuelleVeranstaltung;
    QComboBox *comboBoxWkvAktuelleVeranstaltung;
    QLabel *labelWkvAkWettkampf;
    // Labelled "Aktuelles Rennen" on screen. Texts on the second tab refer to it as the race
    // selected above, so the age groups there belong to this choice.
    QComboBox *comboBoxWkvAkWettkampf;

    // Selected by number elsewhere but titled by page pointer, so reordering tabs keeps the titles
    // right while the numbers would point to other pages.
    QTabWidget *tabWidgetWkvTeilnehmer;

    // Tab 0: participants.
    QWidget *tabWkvTeilnehmer;
    QVBoxLayout *verticalLayoutTabWkvTeilnehmer;
    QWidget *widgetWkvTeilnehmerButtons;
    QHBoxLayout *horizontalLayoutWkvTeilnehmerButtons;
    QPushButton *pushButtonTeilnehmerHinzufuegen;
    QPushButton *pushButtonImportTeilnehmerCSV;
    QPushButton *pushButtonImportTeilnehmerSwlt;
    QPushButton *pushButtonImportTeilnehmerRkm;
    // Recomputes the age groups of the participants, according to its label; users are told to
    // press it after editing age groups on the next tab.
    QPushButton *pushButtonAksNeuBerechnen;
    // The object is a FittingTableView, held through its QTableView base like the other tables
    // built on the first three tabs.
    QTableView *tableViewWkvTeilnehmer;

    // Tab 1: age-group templates and the race's own age groups.
    QWidget *tabWkvAltersklassen;
    QHBoxLayout *horizontalLayoutTabWkvAltersklassen;
    QVBoxLayout *verticalLayoutWkvVorlagen;
    QLabel *labelWkvVorlagenTitel;
    QLabel *labelWkvVorlagenBeschreibung;
    // Item 0 is the prompt and not a template, so an index of 0 means that nothing is chosen and
    // templates start at 1.
    QComboBox *comboBoxWkvVorlageBearbeiten;
    QHBoxLayout *horizontalLayoutWkvVorlageButtons;
    QPushButton *pushButtonWkvVorlageKopieren;
    QPushButton *pushButtonWkvVorlageUmbenennen;
    QPushButton *pushButtonWkvVorlageLoeschen;
    QPushButton *pushButtonWkvVorlageAnlegen;
    QLabel *labelWkvAltersklassenVorlagenHilfe;
    QTableView *tableViewWkvVorlagen;
    QVBoxLayout *verticalLayoutWkvWettkampfAltersklassen;
    QLabel *labelWkvWettkampfAltersklassenTitel;
    QLabel *labelWkvWettkampfAltersklassenBeschreibung;
    // Acts on the template chosen in the left column, as its label says, so it makes sense only
    // once that box has left its prompt.
    QPushButton *pushButtonWkvAltersklassenImportVorlage;
    QLabel *labelWkvWettkampfAltersklassenHilfe;
    QTableView *tableViewWkvWettkampfAltersklassen;

    // Tab 2: starters and age groups of the race.
    QWidget *tabWkvStarterAltersklassen;
    QVBoxLayout *verticalLayoutTabWkvStarterAltersklassen;
    QWidget *widgetWkvAkHorizontal;
    QHBoxLayout *horizontalLayoutWkvAkHorizontal;
    QWidget *widgetWkvAkAlleTeilnehmer;
    QVBoxLayout *verticalLayoutWkvAkAlleTeilnehmer;
    QHBoxLayout *horizontalLayoutWkvAkAlleTeilnehmerKopf;
    QLabel *labelWkvAkAlleTeilnehmer;
    QPushButton *pushButtonWkvDisziplinTeilnehmerHinzufuegen;
    QPushButton *pushButtonWkvAlleTeilnehmerHinzufuegen;
    // Spelled with a capital V, unlike its neighbours; any lookup by name is case-sensitive.
    QLabel *labelWkVAkHelptext;
    QTableView *tableViewWkvAkAlleTeilnehmer;
    QWidget *widgetWkvAkStarter;
    QVBoxLayout *verticalLayoutWkvAkStarter;
    QHBoxLayout *horizontalLayoutWkvAkStarterKopf;
    QLabel *labelWkvAkStarter;
    QPushButton *pushButtonWkvListenpunkteAktualisieren;
    QTableView *tableViewWkvAkStarter;
    QWidget *widgetWkvAkAltersklassen;
    QVBoxLayout *verticalLayoutWkvAkAltersklassen;
    QLabel *labelWkvAkAltersklassen;
    QWidget *widgetWkvAkAkButtons;
    QHBoxLayout *horizontalLayoutWkvAkAkButtons;
    QPushButton *pushButtonWkvAltersklassenNurDH;
    QPushButton *pushButtonWkvAltersklassenAlle;
    QPushButton *pushButtonWkvAltersklassenMagic;
    QLabel *labelWkvAkHelptext2;
    // The one table on this tab without header sorting, so its rows keep the order that the model
    // gives them.
    QTableView *tableViewWkvAkAltersklassen;

    // Tab 3: draw and start list.
    QWidget *tabWkvAuslosungStartliste;
    QVBoxLayout *verticalLayoutTabWkvAuslosungStartliste;
    QWidget *widgetWkvStartlisteHorizontal;
    QHBoxLayout *horizontalLayoutWkvStartlisteHorizontal;
    QWidget *widgetWkvStartlisteVertical;
    QVBoxLayout *verticalLayoutWkvStartlisteVertical;
    QLabel *labelWkvStartlisteStartliste;
    QTableView *tableViewWkvStartliste;
    QWidget *widgetWkvStartlisteVorschau;
    QVBoxLayout *verticalLayoutWkvStartlisteVorschau;
    QLabel *labelWkvStartlisteVorschau;
    QTextEdit *textEditWkvStartlisteVorschau;
    QWidget *widgetWkvStartlisteVertical2;
    QVBoxLayout *verticalLayoutWkvStartlisteVertical2;
    QGroupBox *groupBox;
    QHBoxLayout *horizontalLayoutWkvStartlisteFuer;
    QRadioButton *radioButtonStartlisteLauf1;
    QRadioButton *radioButtonStartlisteLauf2;
    QFrame *line_2;
    QStackedWidget *stackedWidgetWkvStartliste;
    QWidget *pageWkvStartlisteLauf1;
    QVBoxLayout *verticalLayoutWkvStartlisteLauf1;
    QLabel *labelWkvStartreihenfolgeLauf1;
    QComboBox *comboBoxWkvStartreihenfolgeLauf1;
    QLabel *labelWkvStartlisteNummernAuslassen;
    QLineEdit *lineEditWkvStartlisteNummernAuslassen;
    QPushButton *pushButtonWkvAuslosung;
    QWidget *pageWkvStartlisteLauf2;
    QVBoxLayout *verticalLayoutWkvStartlisteLauf2;
    QGroupBox *groupBoxWkvStartlisteStartberechtigt2;
    QHBoxLayout *horizontalLayoutWkvStartlisteStartberechtigt2;
    QRadioButton *radioButtonStartberechtigtLauf2Gueltige;
    QRadioButton *radioButtonStartberechtigtLauf2Alle;
    QLabel *label_2;
    QLabel *labelWkvStartreihenfolgeLauf2;
    QComboBox *comboBoxWkvStartreihenfolgeLauf2;
    QPushButton *pushButtonWkvStartliste2erstellen;
    QFrame *line_4;
    QFormLayout *formLayoutWkvStartlisteLogo;
    QLabel *labelStartlisteLogoDrucken;
    QCheckBox *checkBoxStartlisteLogoDrucken;
    QLabel *labelStartlisteLogoHinweis;
    QVBoxLayout *verticalLayoutWkvStartlisteAusgaben;
    QPushButton *pushButtonWkvStartlisteDrucken;
    QPushButton *pushButtonWkvStartlisteDruckvorschau;
    QPushButton *pushButtonStartlisteCsv;
    QPushButton *pushButtonWkvVerteillisteDrucken;
    QPushButton *pushButtonWkvStnrVerteillisteDruckvorschau;
    QTextEdit *textEditWkvVerteilliste;

    // Builds the page and appends it to the page stack (it becomes index 2).
    void setupPageTeilnehmer(QStackedWidget *stackedWidget);
    // Can be called repeatedly after setup. It also renames item 0 of the template box, so that
    // item must still be the prompt.
    void retranslatePageTeilnehmer();

private:
    // One builder and one text setter per tab; each builder returns its tab page.
    QWidget *setupTabWkvTeilnehmer();
    // Hands back a page without a parent; until it is passed to addTab, nothing owns it.
    QWidget *setupTabWkvAltersklassen();
    QWidget *setupTabWkvStarterAltersklassen();
    QWidget *setupTabWkvAuslosungStartliste();
    QWidget *setupWkvStartlisteOptionen();
    // Private because these setters rely on the pointers of their own tab;
    // retranslatePageTeilnehmer runs them together, so a language change cannot leave one tab
    // behind.
    void retranslateTabWkvTeilnehmer();
    void retranslateTabWkvAltersklassen();
    void retranslateTabWkvStarterAltersklassen();
    void retranslateTabWkvAuslosungStartliste();
};
