#include "ui/form/page_datenbank.h"

#include "ui/form/formmacros.h"

void Ui_PageDatenbank::setupPageDatenbank(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageDatenbank, QWidget, stackedWidget);
    stackedWidget->addWidget(pageDatenbank);
}

void Ui_PageDatenbank::retranslatePageDatenbank()
{
}
