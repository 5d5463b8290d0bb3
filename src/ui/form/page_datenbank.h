/*
 * Holds the widgets of the database page as public pointers and declares the functions that create
 * them and set their texts. It serves as a base of the main window's form, so its members can be
 * used there as if they were the form's own. Setup must run first: the pointers have no initial
 * values, and the translation function writes through them.
 */
#pragma once
// Page 6 of the main window's page stack: `pageDatenbank`, every table and view of the race
// database in a tab of its own.

#include "ui/widgets.h"

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageDatenbank
{
    // Gives the struct a tr() that searches the context "MainWindow", the same one the tab texts
    // are marked with. The macro ends in a private section, so the public: after it is needed even
    // in a struct.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageDatenbank;
    QVBoxLayout *verticalLayoutPageDatenbank;
    QWidget *pageDatenbankContentarea;
    QVBoxLayout *verticalLayoutPageDatenbankContentarea;
    QWidget *widgetDatenbankHeader;
    QHBoxLayout *horizontalLayoutDatenbankHeader;
    QLabel *pageDatenbankTitle;
    QRadioButton *radioButtonDbRawData;
    QRadioButton *radioButtonDbStyledData;
    RefreshingTabWidget *tabWidgetDatenbank;

    // One tab per table or view; tab i shows the shell's table list entry i.
    QWidget *tabDbVeranstaltungen;
    // The tab, label and view of one table are set together from one row of datenbankTabs; members
    // added here without such a row would stay unset.
    QLabel *labelDbVeranstaltungen;
    QTableView *tableViewDbVeranstaltungen;
    QWidget *tabDbWettkaempfe;
    QLabel *labelDbWettkaempfe;
    QTableView *tableViewDbWettkaempfe;
    QWidget *tabDbWettkampfmodus;
    QLabel *labelDbWettkampfmodus;
    QTableView *tableViewDbWettkampfmodus;
    QWidget *tabDbAltersklassenVorlagen;
    QLabel *labelDbAltersklassenVorlagen;
    QTableView *tableViewDbAltersklassenVorlagen;
    QWidget *tabDbAltersklassenVorlagenAltersklassen;
    QLabel *labelDbAltersklassenVorlagenltersklassen;
    QTableView *tableViewDbAltersklassenVorlagenAltersklassen;
    QWidget *tabDbWettkampfAltersklassen;
    QLabel *labelDbWettkampfAltersklassen;
    QTableView *tableViewDbWettkampfAltersklassen;
    QWidget *tabDbWettkaempfer;
    QLabel *labelDbWettkaempfer;
    QTableView *tableViewDbWettkaempfer;
    QWidget *tabDbStarter;
    QLabel *labelDbStarter;
    QTableView *tableViewDbStarter;
    QWidget *tabDbStartreihenfolge;
    QLabel *labelDbStartreihenfolge;
    QTableView *tableViewDbStartreihenfolge;
    QWidget *tabDbZeiten;
    QLabel *labelDbZeiten;
    QTableView *tableViewDbZeiten;
    QWidget *tabDbZeitnahmeLogbuch;
    QLabel *labelDbZeitenLog;
    QTableView *tableViewDbZeitnahmeLogbuch;
    QWidget *tabDbEreignisLogbuch;
    QLabel *labelDbEreignisLogbuch;
    QTableView *tableViewDbEreignisLogbuch;
    QWidget *tabDbVStarter;
    QLabel *labelDbVStarter;
    QTableView *tableViewDbVStarter;
    QWidget *tabDbVStartliste;
    QLabel *labelDbVStartliste;
    QTableView *tableViewDbVStartliste;
    QWidget *tabDbVErgebnisliste;
    QLabel *labelDBVErgebnisliste;
    QTableView *tableViewDbVErgebnisliste;
    QWidget *tabDbQuistorStationen;
    QLabel *labelDbQuistorStationen;
    QTableView *tableViewDbQuistorStationen;
    QWidget *tabDbZeitenGueltigkeit;
    QLabel *labelDbZeitenGueltigkeit;
    QTableView *tableViewDbZeitenGueltigkeit;
    QWidget *tabDbDsvPunktelisten;
    QLabel *labelDbDsvPunktelisten;
    QTableView *tableViewDbDsvPunktelisten;
    QWidget *tabDbDsvPunkte;
    QLabel *labelDbDsvPunkte;
    QTableView *tableViewDbDsvPunkte;

    // Builds the page and appends it to the page stack (it becomes index 6).
    void setupPageDatenbank(QStackedWidget *stackedWidget);
    // Sets the header texts, tab titles and descriptions, and can be repeated when the language
    // changes.
    void retranslatePageDatenbank();

private:
    // A step of setupPageDatenbank, which calls it once the content area and its layout exist.
    void setupDatenbankHeader();
};
