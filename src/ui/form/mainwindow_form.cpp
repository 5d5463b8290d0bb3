#include "ui/form/mainwindow_form.h"

#include "ui/form/formmacros.h"

void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName("MainWindow");
    KOVRA_NEW(centralwidget, QWidget, MainWindow);
    KOVRA_NEW(verticalLayoutCentralwidget, QVBoxLayout, centralwidget);
    KOVRA_NEW(stackedWidget, QStackedWidget, centralwidget);
    verticalLayoutCentralwidget->addWidget(stackedWidget);

    // The pages in the order of their fixed indices.
    setupPageQuistor(stackedWidget);
    setupPageVeranstaltungen(stackedWidget);
    setupPageTeilnehmer(stackedWidget);
    setupPageErgebnisse(stackedWidget);
    setupPageUrkunden(stackedWidget);
    setupPageSql(stackedWidget);
    setupPageDatenbank(stackedWidget);
    setupPageStartseite(stackedWidget);
    setupPageDbSchema(stackedWidget);
    setupPagePunktelisten(stackedWidget);

    MainWindow->setCentralWidget(centralwidget);
    retranslateUi(MainWindow);
}

void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(tr("Velmor - Zeitnahme für Alpine Skirennen"));
    retranslatePageQuistor();
    retranslatePageVeranstaltungen();
    retranslatePageTeilnehmer();
    retranslatePageErgebnisse();
    retranslatePageUrkunden();
    retranslatePageSql();
    retranslatePageDatenbank();
    retranslatePageStartseite();
    retranslatePageDbSchema();
    retranslatePagePunktelisten();
}
