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

    void setupUi(QMainWindow *MainWindow);
    void retranslateUi(QMainWindow *MainWindow);
};
