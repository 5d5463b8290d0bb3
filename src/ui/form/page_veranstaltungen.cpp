/*
 * Builds the events page as a tree of nested widgets and layouts: a title row, then a tab widget
 * whose single tab stacks the event buttons, the events table, the race buttons and the races
 * table. Setup creates the tree without any texts and hands it to the page stack; the retranslate
 * method then fills in every text through the stored pointers, so it must run second. Models and
 * signal connections are not made here, so both tables start empty and the buttons do nothing
 * until other code connects them.
 */
#include "ui/form/page_veranstaltungen.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

// Works from the outside in: a container is created first, then filled, then added to its parent's
// layout. The order of the addWidget and addItem calls is the order on screen, so moving a block
// moves it in the window.
void Ui_PageVeranstaltungen::setupPageVeranstaltungen(QStackedWidget *stackedWidget)
{
    const QSizePolicy expandingBothWays(QSizePolicy::Expanding, QSizePolicy::Expanding);

    KOVRA_NEW(pageVeranstaltungen, StackPage, stackedWidget);
    pageVeranstaltungen->setSizePolicy(expandingBothWays);
    KOVRA_NEW(verticalLayoutPageVeranstaltungen, QVBoxLayout, pageVeranstaltungen);
    // Zero margins here and in the content area below keep the two nested layouts from each adding
    // the style's default border.
    verticalLayoutPageVeranstaltungen->setContentsMargins(0, 0, 0, 0);

    KOVRA_NEW(pageWkvVeranstaltungenContentarea, QWidget, pageVeranstaltungen);
    pageWkvVeranstaltungenContentarea->setSizePolicy(expandingBothWays);
    KOVRA_NEW(verticalLayoutWkvVeranstaltungenContentarea, QVBoxLayout, pageWkvVeranstaltungenContentarea);
    verticalLayoutWkvVeranstaltungenContentarea->setContentsMargins(0, 0, 0, 0);

    KOVRA_NEW(widgetWkvHeader, QWidget, pageWkvVeranstaltungenContentarea);
    KOVRA_NEW(horizontalLayoutWkvHeader, QHBoxLayout, widgetWkvHeader);
    // The order is left, top, right, bottom: 6 px before the title and 6 px beneath it.
    horizontalLayoutWkvHeader->setContentsMargins(6, 0, 0, 6);
    KOVRA_NEW(titleWettkampfvorbereitungen, QLabel, widgetWkvHeader);
    titleWettkampfvorbereitungen->setFont(form_font(13, true));
    horizontalLayoutWkvHeader->addWidget(titleWettkampfvorbereitungen);
    verticalLayoutWkvVeranstaltungenContentarea->addWidget(widgetWkvHeader);

    KOVRA_NEW(tabWidgetWkvVeranstaltungen, QTabWidget, pageWkvVeranstaltungenContentarea);
    tabWidgetWkvVeranstaltungen->setSizePolicy(expandingBothWays);
    // Created without a parent, unlike the widgets around it; addTab further down makes the tab
    // widget its owner.
    KOVRA_NEW(tabWkvVeranstaltungen, StackPage);
    tabWkvVeranstaltungen->setSizePolicy(expandingBothWays);
    // Fills the tab with its own palette background; otherwise whatever lies behind it would show
    // through.
    tabWkvVeranstaltungen->setAutoFillBackground(true);
    KOVRA_NEW(verticalLayoutTabWkvVeranstaltungen, QVBoxLayout, tabWkvVeranstaltungen);

    KOVRA_NEW(widget, QWidget, tabWkvVeranstaltungen);
    KOVRA_NEW(horizontalLayoutWkvVeranstaltungButtons, QHBoxLayout, widget);
    KOVRA_NEW(pushButtonWkvVeranstaltungAnlegen, QPushButton, widget);
    horizontalLayoutWkvVeranstaltungButtons->addWidget(pushButtonWkvVeranstaltungAnlegen);
    // The expanding gap takes the spare width, which keeps the create button at the left edge and
    // the import button at the right. The layout owns the item.
    horizontalLayoutWkvVeranstaltungButtons->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    KOVRA_NEW(buttonImportVeranstaltungen, QPushButton, widget);
    buttonImportVeranstaltungen->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    horizontalLayoutWkvVeranstaltungButtons->addWidget(buttonImportVeranstaltungen);
    verticalLayoutTabWkvVeranstaltungen->addWidget(widget);

    KOVRA_NEW(tableViewWkvVeranstaltungen, FittingTableView, tabWkvVeranstaltungen);
    tableViewWkvVeranstaltungen->setSizePolicy(expandingBothWays);
    // A right click only emits customContextMenuRequested; no menu appears unless a slot connected
    // to that signal opens one.
    tableViewWkvVeranstaltungen->setContextMenuPolicy(Qt::CustomContextMenu);
    // Operations that need an event take the one selected row, so only one may be selected.
    tableViewWkvVeranstaltungen->setSelectionMode(QAbstractItemView::SingleSelection);
    tableViewWkvVeranstaltungen->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click on a column header reorders the rows, so a row number in the view does not identify
    // an event for long.
    tableViewWkvVeranstaltungen->setSortingEnabled(true);
    verticalLayoutTabWkvVeranstaltungen->addWidget(tableViewWkvVeranstaltungen);

    KOVRA_NEW(widgetWkvWettkaempfeHeader, QWidget, tabWkvVeranstaltungen);
    KOVRA_NEW(horizontalLayoutWkvWettkaempfeHeader, QHBoxLayout, widgetWkvWettkaempfeHeader);
    KOVRA_NEW(labelRennen, QLabel, widgetWkvWettkaempfeHeader);
    labelRennen->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    labelRennen->setFont(form_font(11, true));
    horizontalLayoutWkvWettkaempfeHeader->addWidget(labelRennen);
    // Preferred rather than Expanding: the gap is 40 px wide at most while expanding neighbours
    // take the spare width, and it may shrink to nothing when the row gets tight.
    horizontalLayoutWkvWettkaempfeHeader->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Preferred, QSizePolicy::Minimum));
    KOVRA_NEW(pushButtonWkvWettkampfAnlegen, QPushButton, widgetWkvWettkaempfeHeader);
    horizontalLayoutWkvWettkaempfeHeader->addWidget(pushButtonWkvWettkampfAnlegen);
    KOVRA_NEW(pushButtonWkvWettkampfMdbImport, QPushButton, widgetWkvWettkaempfeHeader);
    horizontalLayoutWkvWettkaempfeHeader->addWidget(pushButtonWkvWettkampfMdbImport);
    KOVRA_NEW(pushButtonWkvTeilnehmerAkStartliste, QPushButton, widgetWkvWettkaempfeHeader);
    // Enabled by the races list once the selected event has a race.
    pushButtonWkvTeilnehmerAkStartliste->setEnabled(false);
    horizontalLayoutWkvWettkaempfeHeader->addWidget(pushButtonWkvTeilnehmerAkStartliste);
    KOVRA_NEW(label_4, QLabel, widgetWkvWettkaempfeHeader);
    label_4->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    label_4->setFont(form_font(9, false));
    label_4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wraps on narrow windows, so that the row of race buttons fits 1280 px.
    label_4->setWordWrap(true);
    horizontalLayoutWkvWettkaempfeHeader->addWidget(label_4);
    // Shares the spare width with label_4, which expands too, so the hint does not reach the right
    // edge of a wide window.
    horizontalLayoutWkvWettkaempfeHeader->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayoutTabWkvVeranstaltungen->addWidget(widgetWkvWettkaempfeHeader);

    KOVRA_NEW(tableViewWkvWettkaempfe, FittingTableView, tabWkvVeranstaltungen);
    tableViewWkvWettkaempfe->setSizePolicy(expandingBothWays);
    tableViewWkvWettkaempfe->setContextMenuPolicy(Qt::CustomContextMenu);
    // Unlike the events above, several races can be selected with Ctrl or Shift, so code reading
    // this selection must expect more than one row.
    tableViewWkvWettkaempfe->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableViewWkvWettkaempfe->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewWkvWettkaempfe->setSortingEnabled(true);
    verticalLayoutTabWkvVeranstaltungen->addWidget(tableViewWkvWettkaempfe);

    // The title stays empty until the retranslate method sets it.
    tabWidgetWkvVeranstaltungen->addTab(tabWkvVeranstaltungen, QString());
    verticalLayoutWkvVeranstaltungenContentarea->addWidget(tabWidgetWkvVeranstaltungen);
    verticalLayoutPageVeranstaltungen->addWidget(pageWkvVeranstaltungenContentarea);
    // The stack takes ownership and appends, so the index depends on when this runs: with one page
    // already present, this one gets index 1.
    stackedWidget->addWidget(pageVeranstaltungen);
}

// Creates nothing and only overwrites texts, so it can be called again after a change of language.
// Before setup it would follow pointers that are not set.
void Ui_PageVeranstaltungen::retranslatePageVeranstaltungen()
{
    titleWettkampfvorbereitungen->setText(tr("Wettkampfvorbereitungen"));

    // One string serves both tool tip and status tip, so the two cannot drift apart.
    const QString veranstaltungAnlegenHilfe = tr("eine neue Veranstaltung anlegen");
    pushButtonWkvVeranstaltungAnlegen->setToolTip(veranstaltungAnlegenHilfe);
    pushButtonWkvVeranstaltungAnlegen->setStatusTip(veranstaltungAnlegenHilfe);
    pushButtonWkvVeranstaltungAnlegen->setText(tr("Veranstaltung anlegen"));

    // Two separate texts here, because the tool tip carries a second line that the single-line
    // status bar leaves out.
    buttonImportVeranstaltungen->setToolTip(
        tr("Veranstaltungen aus dem Meldesystem des Skiverbandes Quernau importieren.\n"
           "Dafür müssen Zugangsdaten unter Datei -> Einstellungen eingetragen sein."));
    buttonImportVeranstaltungen->setStatusTip(
        tr("Veranstaltungen aus dem Meldesystem des Skiverbandes Quernau importieren"));
    // The ampersand makes the following letter the shortcut, Alt+I, and is not displayed.
    buttonImportVeranstaltungen->setText(tr("aus dem RKM Meldesystem &importieren"));

    labelRennen->setText(tr("Rennen der oben ausgewählten Veranstaltung:"));

    const QString wettkampfAnlegenHilfe =
        tr("ein neues Rennen innerhalb der oben gewählten Veranstaltung anlegen");
    pushButtonWkvWettkampfAnlegen->setToolTip(wettkampfAnlegenHilfe);
    pushButtonWkvWettkampfAnlegen->setStatusTip(wettkampfAnlegenHilfe);
    pushButtonWkvWettkampfAnlegen->setText(tr("Rennen anlegen"));

    const QString mdbImportHilfe = tr("eine Bewerbsdatei, z.B. von Pistenbuch, importieren");
    pushButtonWkvWettkampfMdbImport->setToolTip(mdbImportHilfe);
    pushButtonWkvWettkampfMdbImport->setStatusTip(mdbImportHilfe);
    pushButtonWkvWettkampfMdbImport->setText(tr("aus DsvAlpin .mdb importieren"));

    // The compiler joins both pieces into one literal, which is also the lookup key: changing
    // either piece needs the translations updated.
    const QString teilnehmerHilfe = tr("zur Bearbeitung von Teilnehmern, Altersklassen und Startrliste "
                                       "für das unten gewählte Rennen wechseln");
    pushButtonWkvTeilnehmerAkStartliste->setToolTip(teilnehmerHilfe);
    pushButtonWkvTeilnehmerAkStartliste->setStatusTip(teilnehmerHilfe);
    pushButtonWkvTeilnehmerAkStartliste->setText(tr("Teilnehmer/Altersklassen/Startliste"));

    label_4->setText(tr("Tip: rechte Maustaste auf Zeilen verwenden"));

    // Looks the tab up by its widget instead of assuming position 0, so the title stays right if
    // tabs are added before it.
    tabWidgetWkvVeranstaltungen->setTabText(tabWidgetWkvVeranstaltungen->indexOf(tabWkvVeranstaltungen),
                                            tr("Veranstaltungen/Rennen"));
}
