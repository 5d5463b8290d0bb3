#include "ui/form/page_teilnehmer.h"

#include "ui/form/formmacros.h"

void Ui_PageTeilnehmer::setupPageTeilnehmer(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageTeilnehmerAltersklassen, QWidget, stackedWidget);
    stackedWidget->addWidget(pageTeilnehmerAltersklassen);
}

void Ui_PageTeilnehmer::retranslatePageTeilnehmer()
{
}
