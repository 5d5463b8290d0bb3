#pragma once
// Page 1 of the main window's page stack: `pageVeranstaltungen`, the events and, below them, the
// races of the selected event.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageVeranstaltungen
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *pageVeranstaltungen;
    QVBoxLayout *verticalLayoutPageVeranstaltungen;
    QWidget *pageWkvVeranstaltungenContentarea;
    QVBoxLayout *verticalLayoutWkvVeranstaltungenContentarea;
    QWidget *widgetWkvHeader;
    QHBoxLayout *horizontalLayoutWkvHeader;
    QLabel *titleWettkampfvorbereitungen;
    QTabWidget *tabWidgetWkvVeranstaltungen;
    QWidget *tabWkvVeranstaltungen;
    QVBoxLayout *verticalLayoutTabWkvVeranstaltungen;
    QWidget *widget;
    QHBoxLayout *horizontalLayoutWkvVeranstaltungButtons;
    QPushButton *pushButtonWkvVeranstaltungAnlegen;
    QPushButton *buttonImportVeranstaltungen;
    QTableView *tableViewWkvVeranstaltungen;
    QWidget *widgetWkvWettkaempfeHeader;
    QHBoxLayout *horizontalLayoutWkvWettkaempfeHeader;
    QLabel *labelRennen;
    QPushButton *pushButtonWkvWettkampfAnlegen;
    QPushButton *pushButtonWkvWettkampfMdbImport;
    QPushButton *pushButtonWkvTeilnehmerAkStartliste;
    QLabel *label_4;
    QTableView *tableViewWkvWettkaempfe;

    // Builds the page and appends it to the page stack (it becomes index 1).
    void setupPageVeranstaltungen(QStackedWidget *stackedWidget);
    void retranslatePageVeranstaltungen();
};
