/*
 * Builds the page on which the user types SQL and reads the result, and fills in its texts.
 * setupPageSql() creates the widgets from top to bottom: header, input editor, warning, buttons,
 * result. retranslatePageSql() then sets the captions through the pointers stored by the setup, so
 * it must run second and can be repeated after a language change. Neither method runs any SQL or
 * connects a signal.
 */
#include "ui/form/page_sql.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

void Ui_PageSql::setupPageSql(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageSQL, StackPage, stackedWidget);
    KOVRA_NEW(verticalLayoutPageSql, QVBoxLayout, pageSQL);
    verticalLayoutPageSql->setContentsMargins(0, 0, 0, 11);
    KOVRA_NEW(pageSqlContentarea, QWidget, pageSQL);
    pageSqlContentarea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    KOVRA_NEW(verticalLayoutPageSqlContentarea, QVBoxLayout, pageSqlContentarea);
    verticalLayoutPageSqlContentarea->setContentsMargins(0, 0, 0, 0);
    verticalLayoutPageSql->addWidget(pageSqlContentarea);
    QWidget *content = pageSqlContentarea;
    QVBoxLayout *layout = verticalLayoutPageSqlContentarea;

    KOVRA_NEW(horizontalLayoutSql1, QWidget, content);
    KOVRA_NEW(horizontalLayoutSqlHeader, QHBoxLayout, horizontalLayoutSql1);
    // -1 keeps the style's margins at the top and on the right.
    horizontalLayoutSqlHeader->setContentsMargins(2, -1, -1, 0);
    KOVRA_NEW(welcomeText, QLabel, horizontalLayoutSql1);
    welcomeText->setFont(form_font(13, true));
    horizontalLayoutSqlHeader->addWidget(welcomeText);
    KOVRA_NEW(labelSqlSqliteVersion, QLabel, horizontalLayoutSql1);
    labelSqlSqliteVersion->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignBottom);
    // The stretch of 1 gives this label the spare width beside the title; with the right alignment
    // its text ends at the right edge instead of directly after the title.
    horizontalLayoutSqlHeader->addWidget(labelSqlSqliteVersion, 1);
    layout->addWidget(horizontalLayoutSql1);

    KOVRA_NEW(textEditSql, QTextEdit, content);
    // Pasted formatted text arrives as plain text: the shell runs the plain text.
    textEditSql->setAcceptRichText(false);
    // Input and result editor both have a stretch of 1, so they share the spare height equally.
    layout->addWidget(textEditSql, 1);

    KOVRA_NEW(labelSqlWarning, QLabel, content);
    labelSqlWarning->setFont(form_font(11));
    labelSqlWarning->setWordWrap(true);
    layout->addWidget(labelSqlWarning);

    // Created without a parent, so addLayout() below has to hand it over to the content layout.
    // The buttons name their parent widget themselves.
    KOVRA_NEW(horizontalLayoutSqlButtons, QHBoxLayout);
    // Equal expanding spacers on both sides centre the execute button in the space left of the
    // test data button, not in the whole row. Ignoring spacing, a 620 pixel row with buttons of
    // 100 and 120 leaves 400, so 200 go to each side.
    horizontalLayoutSqlButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    KOVRA_NEW(buttonExecuteSql, QPushButton, content);
    buttonExecuteSql->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    horizontalLayoutSqlButtons->addWidget(buttonExecuteSql);
    horizontalLayoutSqlButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    KOVRA_NEW(pushButtonTestdaten, QPushButton, content);
    horizontalLayoutSqlButtons->addWidget(pushButtonTestdaten);
    layout->addLayout(horizontalLayoutSqlButtons);

    KOVRA_NEW(labelSqlResult, QLabel, content);
    labelSqlResult->setWordWrap(true);
    layout->addWidget(labelSqlResult);
    KOVRA_NEW(textEditSqlResult, QTextEdit, content);
    // Read-only still allows selecting and copying the result.
    textEditSqlResult->setReadOnly(true);
    layout->addWidget(textEditSqlResult, 1);

    // Having the stacked widget as parent does not make the page part of the stack; this call
    // does, and it appends, so the page's index follows the order of the setup calls.
    stackedWidget->addWidget(pageSQL);
}

void Ui_PageSql::retranslatePageSql()
{
    welcomeText->setText(tr(" SQL auf der internen Datenbank (SQLite 3) ausführen"));
    // The shortcut is named here as text only, so it has to be kept in step with the actual
    // binding.
    labelSqlWarning->setText(
        tr("ACHTUNG! Der oben eingegebene SQL-Code wird ohne weitere Prüfung ausgeführt. Es gibt keine "
           "Möglichkeit, den Befehl rückgängig zu machen! \"Strg+G\" oder Button unten um die Abfrage "
           "abzuschicken."));
    buttonExecuteSql->setText(tr("&SQL Ausführen"));
    pushButtonTestdaten->setText(tr("Testdaten anlegen"));
    labelSqlResult->setText(
        tr("Ergebnis der Abfrage, oder Fehlermeldung. Bei INSERT/UPDATE/DELETE-Statements wird die Anzahl der "
           "betroffenen Zeilen zurückgegeben."));
}
