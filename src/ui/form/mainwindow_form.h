#pragma once
// The main window's form: every widget, layout, action, menu and button group is a public
// member named exactly like its object name. Each page's members come from its page struct.

#include "ui/form/page_datenbank.h"
#include "ui/form/page_dbschema.h"
#include "ui/form/page_ergebnisse.h"
#include "ui/form/page_punktelisten.h"
#include "ui/form/page_quistor.h"
#include "ui/form/page_sql.h"
#include "ui/form/page_startseite.h"
#include "ui/form/page_teilnehmer.h"
#include "ui/form/page_urkunden.h"
#include "ui/form/page_veranstaltungen.h"

#include <QCoreApplication>
#include <QtWidgets>

class Ui_MainWindow : public Ui_PageQuistor,
                      public Ui_PageVeranstaltungen,
                      public Ui_PageTeilnehmer,
                      public Ui_PageErgebnisse,
                      public Ui_PageUrkunden,
                      public Ui_PageSql,
                      public Ui_PageDatenbank,
                      public Ui_PageStartseite,
                      public Ui_PageDbSchema,
                      public Ui_PagePunktelisten
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    QWidget *centralwidget;
    QVBoxLayout *verticalLayoutCentralwidget;
    QStackedWidget *stackedWidget;

    QMenuBar *menubar;
    QMenu *menuDatei;
    QMenu *menuVorbereitung;
    QMenu *menuZeitnahme;
    QMenu *menuAuswertung;
    QMenu *menuDatenbank;
    QMenu *menuAnsicht;
    QMenu *menuHilfe;
    QStatusBar *statusBar;

    QAction *actionStartseite;
    QAction *actionDatenbankWiederherstellen;
    QAction *actionDatenbankBackup;
    QAction *actionDatenbank_loeschen_und_neu_initialisieren;
    QAction *actionEinstellungen;
    QAction *actionBeenden;
    QAction *actionVeranstaltungen;
    QAction *actionTeilnehmer;
    QAction *actionPunktelisten;
    QAction *actionQuistor;
    QAction *actionErgebnisliste;
    QAction *actionUrkunden;
    QAction *actionDatenbank_anzeigen;
    QAction *actionSQL_Abfrage_ausfuehren;
    QAction *actionDatenbank_Schema_ueberpruefen;
    QAction *actionHell_normaler_Kontrast;
    QAction *actionHell_extremer_Kontrast;
    QAction *actionDunkel_normaler_Kontrast;
    QAction *actionDunkel_extremer_Kontrast;
    QAction *action_ueber_Velmor;
    QAction *actionRelease_Notes;

    QButtonGroup *buttonGroupSwltTypZeiten;
    QButtonGroup *buttonGroupDbDisplayType;

    // Builds the whole window; called once per window.
    void setupUi(QMainWindow *MainWindow);
    // Sets every visible text of the form through the context "MainWindow".
    void retranslateUi(QMainWindow *MainWindow);

private:
    void setupWindow(QMainWindow *MainWindow);
    void setupMenus(QMainWindow *MainWindow);
    void setupButtonGroups(QMainWindow *MainWindow);
    void setStartIndices();
};
