#include "ui/form/page_quistor.h"

#include "ui/form/formmacros.h"

void Ui_PageQuistor::setupPageQuistor(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageQuistor, QWidget, stackedWidget);
    stackedWidget->addWidget(pageQuistor);
}

void Ui_PageQuistor::retranslatePageQuistor()
{
}
