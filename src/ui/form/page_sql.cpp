#include "ui/form/page_sql.h"

#include "ui/form/formmacros.h"

void Ui_PageSql::setupPageSql(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageSQL, QWidget, stackedWidget);
    stackedWidget->addWidget(pageSQL);
}

void Ui_PageSql::retranslatePageSql()
{
}
