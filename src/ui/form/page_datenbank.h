#pragma once
// Page 6 of the main window's page stack: `pageDatenbank`, every table and view of the race
// database in a tab of its own.

#include "ui/widgets.h"

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageDatenbank
{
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
    QVBoxLayout *verticalLayoutTabDbVeranstaltungen;
    QLabel *labelDbVeranstaltungen;
    QTableView *tableViewDbVeranstaltungen;
    QWidget *tabDbWettkaempfe;
    QVBoxLayout *verticalLayoutTabDbWettkaempfe;
    QLabel *labelDbWettkaempfe;
    QTableView *tableViewDbWettkaempfe;
    QWidget *tabDbWettkampfmodus;
    QVBoxLayout *verticalLayoutTabDbWettkampfmodus;
    QLabel *labelDbWettkampfmodus;
    QTableView *tableViewDbWettkampfmodus;
    QWidget *tabDbAltersklassenVorlagen;
    QVBoxLayout *verticalLayoutTabDbAltersklassenVorlagen;
    QLabel *labelDbAltersklassenVorlagen;
    QTableView *tableViewDbAltersklassenVorlagen;
    QWidget *tabDbAltersklassenVorlagenAltersklassen;
    QVBoxLayout *verticalLayoutTabDbAltersklassenVorlagenAltersklassen;
    QLabel *labelDbAltersklassenVorlagenltersklassen;
    QTableView *tableViewDbAltersklassenVorlagenAltersklassen;
    QWidget *tabDbWettkampfAltersklassen;
    QVBoxLayout *verticalLayoutTabDbWettkampfAltersklassen;
    QLabel *labelDbWettkampfAltersklassen;
    QTableView *tableViewDbWettkampfAltersklassen;
    QWidget *tabDbWettkaempfer;
    QVBoxLayout *verticalLayoutTabDbWettkaempfer;
    QLabel *labelDbWettkaempfer;
    QTableView *tableViewDbWettkaempfer;
    QWidget *tabDbStarter;
    QVBoxLayout *verticalLayoutTabDbStarter;
    QLabel *labelDbStarter;
    QTableView *tableViewDbStarter;
    QWidget *tabDbStartreihenfolge;
    QVBoxLayout *verticalLayoutTabDbStartreihenfolge;
    QLabel *labelDbStartreihenfolge;
    QTableView *tableViewDbStartreihenfolge;
    QWidget *tabDbZeiten;
    QVBoxLayout *verticalLayoutTabDbZeiten;
    QLabel *labelDbZeiten;
    QTableView *tableViewDbZeiten;
    QWidget *tabDbZeitnahmeLogbuch;
    QVBoxLayout *verticalLayoutTabDbZeitnahmeLogbuch;
    QLabel *labelDbZeitenLog;
    QTableView *tableViewDbZeitnahmeLogbuch;
    QWidget *tabDbEreignisLogbuch;
    QVBoxLayout *verticalLayoutTabDbEreignisLogbuch;
    QLabel *labelDbEreignisLogbuch;
    QTableView *tableViewDbEreignisLogbuch;
    QWidget *tabDbVStarter;
    QVBoxLayout *verticalLayoutTabDbVStarter;
    QLabel *labelDbVStarter;
    QTableView *tableViewDbVStarter;
    QWidget *tabDbVStartliste;
    QVBoxLayout *verticalLayoutTabDbVStartliste;
    QLabel *labelDbVStartliste;
    QTableView *tableViewDbVStartliste;
    QWidget *tabDbVErgebnisliste;
    QVBoxLayout *verticalLayoutTabDbVErgebnisliste;
    QLabel *labelDBVErgebnisliste;
    QTableView *tableViewDbVErgebnisliste;
    QWidget *tabDbQuistorStationen;
    QVBoxLayout *verticalLayoutTabDbQuistorStationen;
    QLabel *labelDbQuistorStationen;
    QTableView *tableViewDbQuistorStationen;
    QWidget *tabDbZeitenGueltigkeit;
    QVBoxLayout *verticalLayoutTabDbZeitenGueltigkeit;
    QLabel *labelDbZeitenGueltigkeit;
    QTableView *tableViewDbZeitenGueltigkeit;
    QWidget *tabDbDsvPunktelisten;
    QVBoxLayout *verticalLayoutTabDbDsvPunktelisten;
    QLabel *labelDbDsvPunktelisten;
    QTableView *tableViewDbDsvPunktelisten;
    QWidget *tabDbDsvPunkte;
    QVBoxLayout *verticalLayoutTabDbDsvPunkte;
    QLabel *labelDbDsvPunkte;
    QTableView *tableViewDbDsvPunkte;

    // Builds the page and appends it to the page stack (it becomes index 6).
    void setupPageDatenbank(QStackedWidget *stackedWidget);
    void retranslatePageDatenbank();

private:
    void setupDatenbankHeader();
};
