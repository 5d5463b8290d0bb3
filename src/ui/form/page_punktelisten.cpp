/*
 * Builds the points list page: a title above a tab widget whose single tab holds a row of list
 * controls, a search row and the table. Setup nests the containers from the outside in, fills the
 * tab, and adds the page to the stack last; the texts, including the tab's title, follow in the
 * retranslate method, which needs the finished widgets. The table gets no model and the buttons no
 * connections here, so this code only fixes the layout and how the table can be selected, sorted
 * and clicked.
 */
#include "ui/form/page_punktelisten.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

void Ui_PagePunktelisten::setupPagePunktelisten(QStackedWidget *stackedWidget)
{
    // Used for the content area and the tab widget, so that both grow with the window in width and
    // height.
    const QSizePolicy expandingBothWays(QSizePolicy::Expanding, QSizePolicy::Expanding);

    KOVRA_NEW(pagePunktelisten, StackPage, stackedWidget);
    // Unlike pages 1 and 2 this page keeps the style's margins.
    KOVRA_NEW(verticalLayoutPagePunktelisten, QVBoxLayout, pagePunktelisten);

    KOVRA_NEW(pageWkvPunktelistenContentarea, QWidget, pagePunktelisten);
    pageWkvPunktelistenContentarea->setSizePolicy(expandingBothWays);
    KOVRA_NEW(verticalLayoutWkvPunktelistenContentarea, QVBoxLayout, pageWkvPunktelistenContentarea);
    verticalLayoutWkvPunktelistenContentarea->setContentsMargins(0, 0, 0, 0);

    KOVRA_NEW(widgetWkvHeader_2, QWidget, pageWkvPunktelistenContentarea);
    KOVRA_NEW(horizontalLayoutWkvHeader_2, QHBoxLayout, widgetWkvHeader_2);
    horizontalLayoutWkvHeader_2->setContentsMargins(6, 0, 0, 6);
    KOVRA_NEW(titleWettkampfvorbereitungen_2, QLabel, widgetWkvHeader_2);
    titleWettkampfvorbereitungen_2->setFont(form_font(13, true));
    horizontalLayoutWkvHeader_2->addWidget(titleWettkampfvorbereitungen_2);
    verticalLayoutWkvPunktelistenContentarea->addWidget(widgetWkvHeader_2);

    KOVRA_NEW(tabWidgetWkvPunktelisten, QTabWidget, pageWkvPunktelistenContentarea);
    tabWidgetWkvPunktelisten->setSizePolicy(expandingBothWays);
    // Has no parent until addTab() hands it to the tab widget.
    KOVRA_NEW(tabWkVDSVPunktelisten, StackPage);
    KOVRA_NEW(verticalLayoutTabWkvPunktelisten, QVBoxLayout, tabWkVDSVPunktelisten);

    // No spacer in this row: the combo box and the three buttons share its width.
    KOVRA_NEW(widgetWkvDSVPunktelistenHeader, QWidget, tabWkVDSVPunktelisten);
    KOVRA_NEW(horizontalLayoutWkvDSVPunktelistenHeader, QHBoxLayout, widgetWkvDSVPunktelistenHeader);
    KOVRA_NEW(comboBoxWkvDSVPunktelisten, QComboBox, widgetWkvDSVPunktelistenHeader);
    horizontalLayoutWkvDSVPunktelistenHeader->addWidget(comboBoxWkvDSVPunktelisten);
    KOVRA_NEW(pushButtonWkvDSVPunktelistenDownload, QPushButton, widgetWkvDSVPunktelistenHeader);
    horizontalLayoutWkvDSVPunktelistenHeader->addWidget(pushButtonWkvDSVPunktelistenDownload);
    KOVRA_NEW(pushButtonWkvDSVPunktelisteImportieren, QPushButton, widgetWkvDSVPunktelistenHeader);
    horizontalLayoutWkvDSVPunktelistenHeader->addWidget(pushButtonWkvDSVPunktelisteImportieren);
    KOVRA_NEW(pushButtonWkvPistenbuchListeDownload, QPushButton, widgetWkvDSVPunktelistenHeader);
    horizontalLayoutWkvDSVPunktelistenHeader->addWidget(pushButtonWkvPistenbuchListeDownload);
    verticalLayoutTabWkvPunktelisten->addWidget(widgetWkvDSVPunktelistenHeader);

    KOVRA_NEW(horizontalLayoutWkvPunktelistenSuche, QHBoxLayout);
    KOVRA_NEW(label_5, QLabel, tabWkVDSVPunktelisten);
    horizontalLayoutWkvPunktelistenSuche->addWidget(label_5);
    KOVRA_NEW(lineEditWkvPunktelistenSuche, QLineEdit, tabWkVDSVPunktelisten);
    lineEditWkvPunktelistenSuche->setMaximumWidth(150);
    horizontalLayoutWkvPunktelistenSuche->addWidget(lineEditWkvPunktelistenSuche);
    // Ties the label to the field. The German text has no &, so there is no shortcut yet; a text
    // with one would move the focus to the field.
    label_5->setBuddy(lineEditWkvPunktelistenSuche);
    KOVRA_NEW(label_6, QLabel, tabWkVDSVPunktelisten);
    label_6->setFont(form_font(9, false));
    horizontalLayoutWkvPunktelistenSuche->addWidget(label_6);
    // Takes the rest of the row, so the field, at most 150 pixels wide, and its hint stay on the
    // left.
    horizontalLayoutWkvPunktelistenSuche->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayoutTabWkvPunktelisten->addLayout(horizontalLayoutWkvPunktelistenSuche);

    KOVRA_NEW(tableViewWkvDSVPunktelisten, FittingTableView, tabWkVDSVPunktelisten);
    // The table shows no menu of its own; a right click emits customContextMenuRequested with the
    // position.
    tableViewWkvDSVPunktelisten->setContextMenuPolicy(Qt::CustomContextMenu);
    // Several rows can be marked with Ctrl or Shift, which the import of multiple entries named in
    // the status tip depends on.
    tableViewWkvDSVPunktelisten->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableViewWkvDSVPunktelisten->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewWkvDSVPunktelisten->setSortingEnabled(true);
    verticalLayoutTabWkvPunktelisten->addWidget(tableViewWkvDSVPunktelisten);

    // The title stays empty until the retranslate method sets it.
    tabWidgetWkvPunktelisten->addTab(tabWkVDSVPunktelisten, QString());
    verticalLayoutWkvPunktelistenContentarea->addWidget(tabWidgetWkvPunktelisten);
    verticalLayoutPagePunktelisten->addWidget(pageWkvPunktelistenContentarea);
    // Becomes index 9 only if nine pages are already in the stack.
    stackedWidget->addWidget(pagePunktelisten);
}

void Ui_PagePunktelisten::retranslatePagePunktelisten()
{
    titleWettkampfvorbereitungen_2->setText(tr("Wettkampfvorbereitungen"));

    // Kept in a variable so that tooltip and status tip show the same text.
    const QString downloadHilfe =
        tr("Download der neuesten DSV-Punktelisten für Aktive, Schüler und Kinder vom DSV");
    pushButtonWkvDSVPunktelistenDownload->setToolTip(downloadHilfe);
    pushButtonWkvDSVPunktelistenDownload->setStatusTip(downloadHilfe);
    pushButtonWkvDSVPunktelistenDownload->setText(tr("aktuelle DSV-Listen abrufen"));

    const QString importHilfe = tr("eine einzelne TXT-Datei mit einer DSV Punkteliste importieren");
    pushButtonWkvDSVPunktelisteImportieren->setToolTip(importHilfe);
    pushButtonWkvDSVPunktelisteImportieren->setStatusTip(importHilfe);
    pushButtonWkvDSVPunktelisteImportieren->setText(tr("DSV Listendatei importieren"));

    pushButtonWkvPistenbuchListeDownload->setText(tr("Pistenbuch-Liste abrufen"));

    label_5->setText(tr("In dieser Liste suchen:"));
    // Both literals form one source text for the translation. It names the searched columns and
    // the Enter key, so it has to change together with the search.
    label_6->setText(tr("(Suche in: Code, Name, Vorname, Verein; Enter drücken zum Suchen)  -  "
                        "Hinweis: rechte Maustaste auf Teilnehmer zum Importieren in Wettkampf"));

    tableViewWkvDSVPunktelisten->setStatusTip(
        tr("Hinweis: rechte Maustaste auf eine (oder mehrere markierte) Zeilen zum Import in den Wettkampf"));

    // Looks the tab up by its widget instead of using index 0, so the title stays on the right tab
    // even if others are inserted before it.
    tabWidgetWkvPunktelisten->setTabText(tabWidgetWkvPunktelisten->indexOf(tabWkVDSVPunktelisten),
                                         tr("Punktelisten"));
}
