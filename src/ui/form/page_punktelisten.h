#pragma once
// Page 9 of the main window's page stack: `pagePunktelisten`, the stored DSV and Pistenbuch
// points lists with their search.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PagePunktelisten
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pagePunktelisten;
    QVBoxLayout *verticalLayoutPagePunktelisten;
    QWidget *pageWkvPunktelistenContentarea;
    QVBoxLayout *verticalLayoutWkvPunktelistenContentarea;
    QWidget *widgetWkvHeader_2;
    QHBoxLayout *horizontalLayoutWkvHeader_2;
    QLabel *titleWettkampfvorbereitungen_2;
    QTabWidget *tabWidgetWkvPunktelisten;
    QWidget *tabWkVDSVPunktelisten;
    QVBoxLayout *verticalLayoutTabWkvPunktelisten;
    QWidget *widgetWkvDSVPunktelistenHeader;
    QHBoxLayout *horizontalLayoutWkvDSVPunktelistenHeader;
    QComboBox *comboBoxWkvDSVPunktelisten;
    QPushButton *pushButtonWkvDSVPunktelistenDownload;
    QPushButton *pushButtonWkvDSVPunktelisteImportieren;
    QPushButton *pushButtonWkvPistenbuchListeDownload;
    QHBoxLayout *horizontalLayoutWkvPunktelistenSuche;
    QLabel *label_5;
    QLineEdit *lineEditWkvPunktelistenSuche;
    QLabel *label_6;
    QTableView *tableViewWkvDSVPunktelisten;

    // Builds the page and appends it to the page stack (it becomes index 9).
    void setupPagePunktelisten(QStackedWidget *stackedWidget);
    void retranslatePagePunktelisten();
};
