#include "ui/form/page_startseite.h"

#include "ui/form/formmacros.h"

void Ui_PageStartseite::setupPageStartseite(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageStartseite, QWidget, stackedWidget);
    stackedWidget->addWidget(pageStartseite);
}

void Ui_PageStartseite::retranslatePageStartseite()
{
}
