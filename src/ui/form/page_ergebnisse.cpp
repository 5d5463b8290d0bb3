#include "ui/form/page_ergebnisse.h"

#include "ui/form/formmacros.h"

void Ui_PageErgebnisse::setupPageErgebnisse(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageErgebnisse, QWidget, stackedWidget);
    stackedWidget->addWidget(pageErgebnisse);
}

void Ui_PageErgebnisse::retranslatePageErgebnisse()
{
}
