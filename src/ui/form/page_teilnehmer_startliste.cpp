// Tab 3 of the participants page: start list, preview, draw options of runs 1 and 2, printing
// and export.

#include "ui/form/page_teilnehmer.h"

#include "ui/form/formmacros.h"
#include "ui/form/formparts.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

// Builds the tab from left to right: start list, preview, options column. The tab is returned
// without being inserted anywhere, so the caller has to place it, which also gives it an owner.
// The order inside matters: widgetWkvStartlisteHorizontal must exist before
// setupWkvStartlisteOptionen() runs, because that method makes it the parent of its column. No
// captions are set here; retranslateTabWkvAuslosungStartliste() supplies them afterwards.
QWidget *Ui_PageTeilnehmer::setupTabWkvAuslosungStartliste()
{
    KOVRA_NEW(tabWkvAuslosungStartliste, StackPage);
    tabWkvAuslosungStartliste->setAutoFillBackground(true);
    KOVRA_NEW(verticalLayoutTabWkvAuslosungStartliste, QVBoxLayout, tabWkvAuslosungStartliste);
    // The options column is the tallest part of the page: small margins keep it within 720 px.
    verticalLayoutTabWkvAuslosungStartliste->setContentsMargins(-1, 3, -1, 3);
    KOVRA_NEW(widgetWkvStartlisteHorizontal, QWidget, tabWkvAuslosungStartliste);
    KOVRA_NEW(horizontalLayoutWkvStartlisteHorizontal, QHBoxLayout, widgetWkvStartlisteHorizontal);
    horizontalLayoutWkvStartlisteHorizontal->setContentsMargins(0, 0, 0, 0);
    verticalLayoutTabWkvAuslosungStartliste->addWidget(widgetWkvStartlisteHorizontal);

    KOVRA_NEW(widgetWkvStartlisteVertical, QWidget, widgetWkvStartlisteHorizontal);
    KOVRA_NEW(verticalLayoutWkvStartlisteVertical, QVBoxLayout, widgetWkvStartlisteVertical);
    verticalLayoutWkvStartlisteVertical->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(labelWkvStartlisteStartliste, QLabel, widgetWkvStartlisteVertical);
    verticalLayoutWkvStartlisteVertical->addWidget(labelWkvStartlisteStartliste);
    KOVRA_NEW(tableViewWkvStartliste, FittingTableView, widgetWkvStartlisteVertical);
    // No actions of its own: a right click opens no menu.
    tableViewWkvStartliste->setContextMenuPolicy(Qt::ActionsContextMenu);
    tableViewWkvStartliste->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click on a column header sorts the rows, so a row's position on screen can change at any
    // time. Code that needs the data of a row has to ask the model for it and not rely on the
    // position.
    tableViewWkvStartliste->setSortingEnabled(true);
    verticalLayoutWkvStartlisteVertical->addWidget(tableViewWkvStartliste);
    horizontalLayoutWkvStartlisteHorizontal->addWidget(widgetWkvStartlisteVertical);

    KOVRA_NEW(widgetWkvStartlisteVorschau, QWidget, widgetWkvStartlisteHorizontal);
    KOVRA_NEW(verticalLayoutWkvStartlisteVorschau, QVBoxLayout, widgetWkvStartlisteVorschau);
    verticalLayoutWkvStartlisteVorschau->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(labelWkvStartlisteVorschau, QLabel, widgetWkvStartlisteVorschau);
    verticalLayoutWkvStartlisteVorschau->addWidget(labelWkvStartlisteVorschau);
    KOVRA_NEW(textEditWkvStartlisteVorschau, QTextEdit, widgetWkvStartlisteVorschau);
    verticalLayoutWkvStartlisteVorschau->addWidget(textEditWkvStartlisteVorschau);
    horizontalLayoutWkvStartlisteHorizontal->addWidget(widgetWkvStartlisteVorschau);

    // AlignTop keeps the column at its hint height at the upper edge. Without it the layout would
    // stretch the column to the height of the list and pull its sections apart. The call is
    // evaluated first, so the column is complete before it takes the third place in the row.
    horizontalLayoutWkvStartlisteHorizontal->addWidget(setupWkvStartlisteOptionen(), 0, Qt::AlignTop);
    return tabWkvAuslosungStartliste;
}

// Builds the options column from top to bottom and returns it; the caller puts it into the row.
// The run buttons and the stack start in step: the button for run 1 is checked, and the first page
// added to the stack becomes its current one. Adding another page ahead of pageWkvStartlisteLauf1
// would break that match. Only widgets are created here, no signals are connected.
QWidget *Ui_PageTeilnehmer::setupWkvStartlisteOptionen()
{
    KOVRA_NEW(widgetWkvStartlisteVertical2, QWidget, widgetWkvStartlisteHorizontal);
    KOVRA_NEW(verticalLayoutWkvStartlisteVertical2, QVBoxLayout, widgetWkvStartlisteVertical2);
    // -1 keeps the style's left margin as a gap to the preview. The 24 px make the column start
    // lower than its two neighbours, whose layouts have no top margin.
    verticalLayoutWkvStartlisteVertical2->setContentsMargins(-1, 24, 0, 0);
    verticalLayoutWkvStartlisteVertical2->setSpacing(12);

    // Sibling radio buttons exclude each other, so each group box holds one independent pair.
    KOVRA_NEW(groupBox, QGroupBox, widgetWkvStartlisteVertical2);
    KOVRA_NEW(horizontalLayoutWkvStartlisteFuer, QHBoxLayout, groupBox);
    horizontalLayoutWkvStartlisteFuer->setContentsMargins(-1, 3, -1, 3);
    KOVRA_NEW(radioButtonStartlisteLauf1, QRadioButton, groupBox);
    // Without an initial choice neither button would be checked. Once one is, a click can only
    // move the mark to the other, so the pair always gives an answer.
    radioButtonStartlisteLauf1->setChecked(true);
    horizontalLayoutWkvStartlisteFuer->addWidget(radioButtonStartlisteLauf1);
    KOVRA_NEW(radioButtonStartlisteLauf2, QRadioButton, groupBox);
    horizontalLayoutWkvStartlisteFuer->addWidget(radioButtonStartlisteLauf2);
    verticalLayoutWkvStartlisteVertical2->addWidget(groupBox);

    KOVRA_NEW(line_2, QFrame, widgetWkvStartlisteVertical2);
    makeSunkenLine(line_2);
    verticalLayoutWkvStartlisteVertical2->addWidget(line_2);

    KOVRA_NEW(stackedWidgetWkvStartliste, QStackedWidget, widgetWkvStartlisteVertical2);
    stackedWidgetWkvStartliste->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    // Both pages get the same 256 px, so switching runs does not shift the edge of the preview.
    // The page layouts have no side margins, which leaves the full 256 px to each row; a longer
    // text has to wrap or be shortened.
    stackedWidgetWkvStartliste->setFixedWidth(256);

    // Created without a parent: the stack takes ownership when the page is added to it below.
    KOVRA_NEW(pageWkvStartlisteLauf1, StackPage);
    pageWkvStartlisteLauf1->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    KOVRA_NEW(verticalLayoutWkvStartlisteLauf1, QVBoxLayout, pageWkvStartlisteLauf1);
    verticalLayoutWkvStartlisteLauf1->setContentsMargins(0, 0, 0, -1);
    verticalLayoutWkvStartlisteLauf1->setSpacing(6);
    // Maximum makes the hint the upper limit of the height, so the two captions on this page may
    // shrink but do not grow when the page is taller than its contents.
    const QSizePolicy preferredAtMostHint(QSizePolicy::Preferred, QSizePolicy::Maximum);
    KOVRA_NEW(labelWkvStartreihenfolgeLauf1, QLabel, pageWkvStartlisteLauf1);
    labelWkvStartreihenfolgeLauf1->setSizePolicy(preferredAtMostHint);
    labelWkvStartreihenfolgeLauf1->setFont(form_font(11, false));
    verticalLayoutWkvStartlisteLauf1->addWidget(labelWkvStartreihenfolgeLauf1);
    KOVRA_NEW(comboBoxWkvStartreihenfolgeLauf1, QComboBox, pageWkvStartlisteLauf1);
    verticalLayoutWkvStartlisteLauf1->addWidget(comboBoxWkvStartreihenfolgeLauf1);
    // Widens the gap between the two pairs of caption and field beyond the spacing of 6 px that
    // holds a caption to its own field.
    verticalLayoutWkvStartlisteLauf1->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));
    KOVRA_NEW(labelWkvStartlisteNummernAuslassen, QLabel, pageWkvStartlisteLauf1);
    labelWkvStartlisteNummernAuslassen->setSizePolicy(preferredAtMostHint);
    labelWkvStartlisteNummernAuslassen->setFont(form_font(11, false));
    verticalLayoutWkvStartlisteLauf1->addWidget(labelWkvStartlisteNummernAuslassen);
    // No validator is attached, so the field accepts any text. The expected format is only
    // described, by the placeholder and the tool tip.
    KOVRA_NEW(lineEditWkvStartlisteNummernAuslassen, QLineEdit, pageWkvStartlisteLauf1);
    verticalLayoutWkvStartlisteLauf1->addWidget(lineEditWkvStartlisteNummernAuslassen);
    verticalLayoutWkvStartlisteLauf1->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));
    KOVRA_NEW(pushButtonWkvAuslosung, QPushButton, pageWkvStartlisteLauf1);
    pushButtonWkvAuslosung->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed));
    pushButtonWkvAuslosung->setFont(form_font(11, true));
    verticalLayoutWkvStartlisteLauf1->addWidget(pushButtonWkvAuslosung);
    // A label with a buddy treats an ampersand in its text as a shortcut marker and passes the
    // focus to the buddy. A literal ampersand in these captions, or in their translations, would
    // have to be doubled.
    labelWkvStartreihenfolgeLauf1->setBuddy(comboBoxWkvStartreihenfolgeLauf1);
    labelWkvStartlisteNummernAuslassen->setBuddy(lineEditWkvStartlisteNummernAuslassen);
    stackedWidgetWkvStartliste->addWidget(pageWkvStartlisteLauf1);

    KOVRA_NEW(pageWkvStartlisteLauf2, StackPage);
    // Unlike the page of run 1, this one may grow in height; its two spacers take up what is left
    // over.
    pageWkvStartlisteLauf2->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding));
    KOVRA_NEW(verticalLayoutWkvStartlisteLauf2, QVBoxLayout, pageWkvStartlisteLauf2);
    verticalLayoutWkvStartlisteLauf2->setContentsMargins(0, 0, 0, 6);
    verticalLayoutWkvStartlisteLauf2->setSpacing(6);
    KOVRA_NEW(groupBoxWkvStartlisteStartberechtigt2, QGroupBox, pageWkvStartlisteLauf2);
    KOVRA_NEW(horizontalLayoutWkvStartlisteStartberechtigt2, QHBoxLayout, groupBoxWkvStartlisteStartberechtigt2);
    // The right margin is dropped to make room for two buttons side by side: of the 256 px, 256 -
    // 9 = 247 remain, less the frame that the style draws.
    horizontalLayoutWkvStartlisteStartberechtigt2->setContentsMargins(9, 9, 0, 9);
    KOVRA_NEW(radioButtonStartberechtigtLauf2Gueltige, QRadioButton, groupBoxWkvStartlisteStartberechtigt2);
    radioButtonStartberechtigtLauf2Gueltige->setChecked(true);
    horizontalLayoutWkvStartlisteStartberechtigt2->addWidget(radioButtonStartberechtigtLauf2Gueltige);
    KOVRA_NEW(radioButtonStartberechtigtLauf2Alle, QRadioButton, groupBoxWkvStartlisteStartberechtigt2);
    horizontalLayoutWkvStartlisteStartberechtigt2->addWidget(radioButtonStartberechtigtLauf2Alle);
    verticalLayoutWkvStartlisteLauf2->addWidget(groupBoxWkvStartlisteStartberechtigt2);
    KOVRA_NEW(label_2, QLabel, pageWkvStartlisteLauf2);
    // At the fixed page width the explanation does not fit on one line. Wrapping lets it grow in
    // height, where the spacers below can give way.
    label_2->setWordWrap(true);
    verticalLayoutWkvStartlisteLauf2->addWidget(label_2);
    // Both spacers on this page grow, but they shrink differently. This one may fall below its 5
    // px down to nothing, while the MinimumExpanding one above the button never gets smaller than
    // its 10 px.
    verticalLayoutWkvStartlisteLauf2->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Expanding));
    KOVRA_NEW(labelWkvStartreihenfolgeLauf2, QLabel, pageWkvStartlisteLauf2);
    labelWkvStartreihenfolgeLauf2->setFont(form_font(11, false));
    verticalLayoutWkvStartlisteLauf2->addWidget(labelWkvStartreihenfolgeLauf2);
    KOVRA_NEW(comboBoxWkvStartreihenfolgeLauf2, QComboBox, pageWkvStartlisteLauf2);
    comboBoxWkvStartreihenfolgeLauf2->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    verticalLayoutWkvStartlisteLauf2->addWidget(comboBoxWkvStartreihenfolgeLauf2);
    verticalLayoutWkvStartlisteLauf2->addItem(
        new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
    KOVRA_NEW(pushButtonWkvStartliste2erstellen, QPushButton, pageWkvStartlisteLauf2);
    verticalLayoutWkvStartlisteLauf2->addWidget(pushButtonWkvStartliste2erstellen);
    labelWkvStartreihenfolgeLauf2->setBuddy(comboBoxWkvStartreihenfolgeLauf2);
    stackedWidgetWkvStartliste->addWidget(pageWkvStartlisteLauf2);
    verticalLayoutWkvStartlisteVertical2->addWidget(stackedWidgetWkvStartliste);

    KOVRA_NEW(line_4, QFrame, widgetWkvStartlisteVertical2);
    makeSunkenLine(line_4);
    verticalLayoutWkvStartlisteVertical2->addWidget(line_4);

    // The layout has no parent until addLayout() attaches it to the column. Its widgets therefore
    // name the column as parent themselves and do not depend on the layout to adopt them.
    KOVRA_NEW(formLayoutWkvStartlisteLogo, QFormLayout);
    KOVRA_NEW(labelStartlisteLogoDrucken, QLabel, widgetWkvStartlisteVertical2);
    formLayoutWkvStartlisteLogo->setWidget(0, QFormLayout::LabelRole, labelStartlisteLogoDrucken);
    // The box only decides whether the logo is printed. Which picture that is gets chosen on the
    // certificates page, in comboBoxUrkundenBild.
    KOVRA_NEW(checkBoxStartlisteLogoDrucken, QCheckBox, widgetWkvStartlisteVertical2);
    formLayoutWkvStartlisteLogo->setWidget(0, QFormLayout::FieldRole, checkBoxStartlisteLogoDrucken);
    labelStartlisteLogoDrucken->setBuddy(checkBoxStartlisteLogoDrucken);
    verticalLayoutWkvStartlisteVertical2->addLayout(formLayoutWkvStartlisteLogo);
    KOVRA_NEW(labelStartlisteLogoHinweis, QLabel, widgetWkvStartlisteVertical2);
    labelStartlisteLogoHinweis->setFont(form_font(9, false));
    verticalLayoutWkvStartlisteVertical2->addWidget(labelStartlisteLogoHinweis);

    // The buttons are created in the order in which the loop below places them. The Tab key
    // follows the order of creation by default, so it walks through them from top to bottom; a
    // moved button should be moved in both places.
    KOVRA_NEW(pushButtonWkvStartlisteDrucken, QPushButton, widgetWkvStartlisteVertical2);
    KOVRA_NEW(pushButtonWkvStartlisteDruckvorschau, QPushButton, widgetWkvStartlisteVertical2);
    KOVRA_NEW(pushButtonStartlisteCsv, QPushButton, widgetWkvStartlisteVertical2);
    KOVRA_NEW(pushButtonWkvVerteillisteDrucken, QPushButton, widgetWkvStartlisteVertical2);
    KOVRA_NEW(pushButtonWkvStnrVerteillisteDruckvorschau, QPushButton, widgetWkvStartlisteVertical2);
    // The buttons stand closer together than the column's sections, so the column fits 720 px.
    KOVRA_NEW(verticalLayoutWkvStartlisteAusgaben, QVBoxLayout);
    verticalLayoutWkvStartlisteAusgaben->setSpacing(6);
    for (QPushButton *button : {pushButtonWkvStartlisteDrucken, pushButtonWkvStartlisteDruckvorschau,
                                pushButtonStartlisteCsv, pushButtonWkvVerteillisteDrucken,
                                pushButtonWkvStnrVerteillisteDruckvorschau})
        verticalLayoutWkvStartlisteAusgaben->addWidget(button);
    verticalLayoutWkvStartlisteVertical2->addLayout(verticalLayoutWkvStartlisteAusgaben);

    // Only its document is used, as the printed bib distribution list; the page code hides it.
    KOVRA_NEW(textEditWkvVerteilliste, QTextEdit, widgetWkvStartlisteVertical2);
    // Limits the room the editor can claim. A hidden widget takes no space in a box layout, but if
    // it were shown it would lengthen the column by its 100 px and the spacing of 12 px, 112 px in
    // all.
    textEditWkvVerteilliste->setFixedSize(100, 100);
    verticalLayoutWkvStartlisteVertical2->addWidget(textEditWkvVerteilliste);
    return widgetWkvStartlisteVertical2;
}

// Sets the captions and tips of the tab. Both setup methods must have run, since the widget
// pointers are used unchecked. It creates nothing and only overwrites texts, so it can be called
// again after a language change; what the user has entered or selected stays as it is.
void Ui_PageTeilnehmer::retranslateTabWkvAuslosungStartliste()
{
    labelWkvStartlisteStartliste->setText(tr("Startliste"));
    labelWkvStartlisteVorschau->setText(tr("Vorschau"));
    // The title is metadata of the text document and does not appear in the preview itself.
    textEditWkvStartlisteVorschau->setDocumentTitle(tr("Startliste"));

    groupBox->setTitle(tr("Startliste für"));
    radioButtonStartlisteLauf1->setText(tr("1. Lauf"));
    radioButtonStartlisteLauf2->setText(tr("2. Lauf"));

    labelWkvStartreihenfolgeLauf1->setText(tr("Startreihenfolge 1. Lauf"));
    labelWkvStartlisteNummernAuslassen->setText(tr("Startnummern auslassen:"));
    // The adjacent literals form a single string, which is also the key for the translation
    // lookup. Changing one paragraph therefore loses the existing translation of the whole tip.
    lineEditWkvStartlisteNummernAuslassen->setToolTip(
        tr("<html><head/><body>"
           "<p>Angabe wie bei Druckerseiten:</p>"
           "<p>- Zahlen, durch Kommata getrennt</p>"
           "<p>- Zahlenbereiche, durch Bindestriche getrennt</p>"
           "<p>Beispiel: 1,2,5-10,15,20-30</p>"
           "</body></html>"));
    lineEditWkvStartlisteNummernAuslassen->setPlaceholderText(tr("Bsp.: 3,10-20,25"));
    // The ampersand is not displayed; it makes Alt+U press the button. The other button texts
    // below mark their letters in the same way.
    pushButtonWkvAuslosung->setText(tr("A&uslosung"));

    groupBoxWkvStartlisteStartberechtigt2->setTitle(tr("Startberechtigt 2. Lauf"));
    radioButtonStartberechtigtLauf2Gueltige->setText(tr("nur gültige"));
    radioButtonStartberechtigtLauf2Alle->setText(tr("alle"));
    label_2->setText(tr("\"alle\" schließt DQ und NiZ ein, aber nicht Läufer, die nicht am Start waren."));
    labelWkvStartreihenfolgeLauf2->setText(tr("Reihenfolge 2. Lauf"));
    pushButtonWkvStartliste2erstellen->setText(tr("Startliste erstellen/aktualisieren"));

    labelStartlisteLogoDrucken->setText(tr("Logo auf 1. Seite drucken"));
    labelStartlisteLogoHinweis->setText(tr("(Logo siehe Urkunden-Seite)"));
    pushButtonWkvStartlisteDrucken->setText(tr("S&tartliste drucken"));
    pushButtonWkvStartlisteDruckvorschau->setText(tr("Startliste Dru&ckvorschau"));
    // One string serves both the tool tip and the status bar, so the two cannot drift apart and
    // there is one text to translate.
    const QString csvHilfe = tr("als CSV-Datei für die Quistor App speichern");
    pushButtonStartlisteCsv->setToolTip(csvHilfe);
    pushButtonStartlisteCsv->setStatusTip(csvHilfe);
    pushButtonStartlisteCsv->setText(tr("als &CSV-Datei speichern"));
    pushButtonWkvVerteillisteDrucken->setText(tr("Startnummern-&Verteilliste drucken"));
    pushButtonWkvStnrVerteillisteDruckvorschau->setText(tr("Stnr.-V&erteilliste Druckvorschau"));
}
