#include "ui/form/page_veranstaltungen.h"

#include "ui/form/formmacros.h"

void Ui_PageVeranstaltungen::setupPageVeranstaltungen(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageVeranstaltungen, QWidget, stackedWidget);
    stackedWidget->addWidget(pageVeranstaltungen);
}

void Ui_PageVeranstaltungen::retranslatePageVeranstaltungen()
{
}
