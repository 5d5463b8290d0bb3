/*
 * Lays out the schema page as one column: a title row with the check button, four label-and-field
 * rows, and a text field that takes the spare height. The setup step creates the widgets without
 * any text and appends the page to the stack; the retranslate step then writes the labels and the
 * button text, so setup has to run first. Neither step fills the line edits or connects the
 * button.
 */
#include "ui/form/page_dbschema.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

void Ui_PageDbSchema::setupPageDbSchema(QStackedWidget *stackedWidget)
{
    // Unlike the other pages, no content area and no header row.
    KOVRA_NEW(pageDbSchema, StackPage, stackedWidget);
    KOVRA_NEW(verticalLayoutDbSchema, QVBoxLayout, pageDbSchema);

    // Has no parent yet; the page's layout takes ownership in addLayout() below.
    KOVRA_NEW(horizontalLayoutDbSchemaTitel, QHBoxLayout);
    KOVRA_NEW(DbSchemaLabel, QLabel, pageDbSchema);
    DbSchemaLabel->setFont(form_font(11, true));
    horizontalLayoutDbSchemaTitel->addWidget(DbSchemaLabel);
    KOVRA_NEW(DbSchemaCheckPushButton, QPushButton, pageDbSchema);
    horizontalLayoutDbSchemaTitel->addWidget(DbSchemaCheckPushButton);
    verticalLayoutDbSchema->addLayout(horizontalLayoutDbSchemaTitel);

    KOVRA_NEW(formLayoutDbSchema, QFormLayout);
    KOVRA_NEW(DbSchemaTabellenLabel, QLabel, pageDbSchema);
    KOVRA_NEW(DbSchemaTabellenLineEdit, QLineEdit, pageDbSchema);
    formLayoutDbSchema->addRow(DbSchemaTabellenLabel, DbSchemaTabellenLineEdit);
    KOVRA_NEW(DbSchemaIndizesLabel, QLabel, pageDbSchema);
    KOVRA_NEW(DbSchemaIndizesLineEdit, QLineEdit, pageDbSchema);
    formLayoutDbSchema->addRow(DbSchemaIndizesLabel, DbSchemaIndizesLineEdit);
    KOVRA_NEW(DbSchemaViewsLabel, QLabel, pageDbSchema);
    KOVRA_NEW(DbSchemaViewsLineEdit, QLineEdit, pageDbSchema);
    formLayoutDbSchema->addRow(DbSchemaViewsLabel, DbSchemaViewsLineEdit);
    KOVRA_NEW(DbSchemaTriggerLabel, QLabel, pageDbSchema);
    KOVRA_NEW(DbSchemaTriggerLineEdit, QLineEdit, pageDbSchema);
    formLayoutDbSchema->addRow(DbSchemaTriggerLabel, DbSchemaTriggerLineEdit);
    verticalLayoutDbSchema->addLayout(formLayoutDbSchema);

    KOVRA_NEW(verticalLayoutDbSchemaStruktur, QVBoxLayout);
    KOVRA_NEW(DbSchemaStrukturLabel, QLabel, pageDbSchema);
    verticalLayoutDbSchemaStruktur->addWidget(DbSchemaStrukturLabel);
    KOVRA_NEW(DbSchemaStrukturPlainTextEdit, QPlainTextEdit, pageDbSchema);
    verticalLayoutDbSchemaStruktur->addWidget(DbSchemaStrukturPlainTextEdit, 1);
    // The stretch of 1 is needed on both levels: here it gives the block the page's spare height,
    // and inside the block it passes that height to the text field instead of the label.
    verticalLayoutDbSchema->addLayout(verticalLayoutDbSchemaStruktur, 1);

    // The stack numbers pages in the order they are added, so index 8 holds only if eight pages
    // were added before.
    stackedWidget->addWidget(pageDbSchema);
}

void Ui_PageDbSchema::retranslatePageDbSchema()
{
    DbSchemaLabel->setText(tr("Datenbank-Schema"));
    DbSchemaCheckPushButton->setText(tr("Schema überprüfen"));
    DbSchemaTabellenLabel->setText(tr("Tabellen"));
    DbSchemaIndizesLabel->setText(tr("Indizes"));
    DbSchemaViewsLabel->setText(tr("Views"));
    DbSchemaTriggerLabel->setText(tr("Trigger"));
    DbSchemaStrukturLabel->setText(tr("Struktur der Objekte"));
}
