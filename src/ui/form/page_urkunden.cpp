#include "ui/form/page_urkunden.h"

#include "ui/form/formmacros.h"

void Ui_PageUrkunden::setupPageUrkunden(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageUrkunden, QWidget, stackedWidget);
    stackedWidget->addWidget(pageUrkunden);
}

void Ui_PageUrkunden::retranslatePageUrkunden()
{
}
