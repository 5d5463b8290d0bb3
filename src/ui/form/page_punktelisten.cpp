#include "ui/form/page_punktelisten.h"

#include "ui/form/formmacros.h"

void Ui_PagePunktelisten::setupPagePunktelisten(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pagePunktelisten, QWidget, stackedWidget);
    stackedWidget->addWidget(pagePunktelisten);
}

void Ui_PagePunktelisten::retranslatePagePunktelisten()
{
}
