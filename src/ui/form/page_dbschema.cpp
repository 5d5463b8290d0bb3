#include "ui/form/page_dbschema.h"

#include "ui/form/formmacros.h"

void Ui_PageDbSchema::setupPageDbSchema(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageDbSchema, QWidget, stackedWidget);
    stackedWidget->addWidget(pageDbSchema);
}

void Ui_PageDbSchema::retranslatePageDbSchema()
{
}
