/*
 * Builds the frame of a four-tab page, with a header for choosing event and race, and the content
 * of its first tab, the participant list with its import buttons. Setup creates the header, then
 * calls one builder per tab and adds the page that each returns. Tabs start without titles; the
 * retranslate method finds each by its page pointer, sets its title and then calls one text setter
 * per tab. It therefore depends on setup having filled all those pointers. The header lies outside
 * the tab widget, so the chosen event and race stay visible on each tab.
 */
#include "ui/form/page_teilnehmer.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

// Call this once, and before retranslatePageTeilnehmer. The nesting is page, content area, then
// header above tab widget; the page joins the stack last, when its content is complete.
void Ui_PageTeilnehmer::setupPageTeilnehmer(QStackedWidget *stackedWidget)
{
    const QSizePolicy expandingBothWays(QSizePolicy::Expanding, QSizePolicy::Expanding);

    KOVRA_NEW(pageTeilnehmerAltersklassen, StackPage, stackedWidget);
    KOVRA_NEW(verticalLayoutPageTeilnehmerAltersklassen, QVBoxLayout, pageTeilnehmerAltersklassen);
    // -1 keeps the style's margin on the right and at the bottom.
    verticalLayoutPageTeilnehmerAltersklassen->setContentsMargins(0, 0, -1, -1);

    KOVRA_NEW(pageWkvTeilnehmerContentarea, QWidget, pageTeilnehmerAltersklassen);
    pageWkvTeilnehmerContentarea->setSizePolicy(expandingBothWays);
    KOVRA_NEW(verticalLayoutWkvTeilnehmerContentarea, QVBoxLayout, pageWkvTeilnehmerContentarea);
    verticalLayoutWkvTeilnehmerContentarea->setContentsMargins(0, 0, 0, 0);

    KOVRA_NEW(widgetWkvTeilnehmerHeader, QWidget, pageWkvTeilnehmerContentarea);
    KOVRA_NEW(horizontalLayoutWkvTeilnehmerHeader, QHBoxLayout, widgetWkvTeilnehmerHeader);
    horizontalLayoutWkvTeilnehmerHeader->setContentsMargins(6, 0, 0, 6);
    KOVRA_NEW(titleWettkampfvorbereitungenTeilnehmer, QLabel, widgetWkvTeilnehmerHeader);
    titleWettkampfvorbereitungenTeilnehmer->setFont(form_font(13, true));
    titleWettkampfvorbereitungenTeilnehmer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    horizontalLayoutWkvTeilnehmerHeader->addWidget(titleWettkampfvorbereitungenTeilnehmer);
    // Sits between the title and the selectors and pushes the selectors to the right once both
    // have reached their maximum widths.
    horizontalLayoutWkvTeilnehmerHeader->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // The shell finds this label from the combo box by name within the same parent widget.
    KOVRA_NEW(labelWkvAktuelleVeranstaltung, QLabel, widgetWkvTeilnehmerHeader);
    labelWkvAktuelleVeranstaltung->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    labelWkvAktuelleVeranstaltung->setFont(form_font(11, true));
    horizontalLayoutWkvTeilnehmerHeader->addWidget(labelWkvAktuelleVeranstaltung);
    KOVRA_NEW(comboBoxWkvAktuelleVeranstaltung, QComboBox, widgetWkvTeilnehmerHeader);
    QSizePolicy veranstaltungPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout uses the policy's stretch because addWidget is given none. With 3 here and 1 on
    // the race selector, 480 px to share become about 360 and 120. Beyond 400 px this box stops
    // growing and the race selector gets the rest, up to its own 400.
    veranstaltungPolicy.setHorizontalStretch(3);
    comboBoxWkvAktuelleVeranstaltung->setSizePolicy(veranstaltungPolicy);
    comboBoxWkvAktuelleVeranstaltung->setMinimumWidth(150);
    comboBoxWkvAktuelleVeranstaltung->setMaximumWidth(400);
    horizontalLayoutWkvTeilnehmerHeader->addWidget(comboBoxWkvAktuelleVeranstaltung);

    KOVRA_NEW(labelWkvAkWettkampf, QLabel, widgetWkvTeilnehmerHeader);
    labelWkvAkWettkampf->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    labelWkvAkWettkampf->setMinimumWidth(100);
    labelWkvAkWettkampf->setMaximumWidth(180);
    labelWkvAkWettkampf->setFont(form_font(11, true));
    horizontalLayoutWkvTeilnehmerHeader->addWidget(labelWkvAkWettkampf);
    KOVRA_NEW(comboBoxWkvAkWettkampf, QComboBox, widgetWkvTeilnehmerHeader);
    QSizePolicy wettkampfPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    wettkampfPolicy.setHorizontalStretch(1);
    comboBoxWkvAkWettkampf->setSizePolicy(wettkampfPolicy);
    comboBoxWkvAkWettkampf->setMinimumWidth(100);
    comboBoxWkvAkWettkampf->setMaximumWidth(400);
    horizontalLayoutWkvTeilnehmerHeader->addWidget(comboBoxWkvAkWettkampf);
    // Both boxes must exist before they can become buddies. The label texts contain no ampersand,
    // so the link adds no keyboard shortcut; it tells accessibility tools which label names which
    // box.
    labelWkvAktuelleVeranstaltung->setBuddy(comboBoxWkvAktuelleVeranstaltung);
    labelWkvAkWettkampf->setBuddy(comboBoxWkvAkWettkampf);
    verticalLayoutWkvTeilnehmerContentarea->addWidget(widgetWkvTeilnehmerHeader);

    // Code selects tabs 2 and 3 by number, so the order is fixed.
    KOVRA_NEW(tabWidgetWkvTeilnehmer, QTabWidget, pageWkvTeilnehmerContentarea);
    tabWidgetWkvTeilnehmer->setSizePolicy(expandingBothWays);
    // The builder runs first, stores the page in its member and returns the same pointer; addTab
    // then becomes its owner. The empty titles are filled in by retranslatePageTeilnehmer, so
    // without that call the tabs would stay unnamed.
    tabWidgetWkvTeilnehmer->addTab(setupTabWkvTeilnehmer(), QString());
    tabWidgetWkvTeilnehmer->addTab(setupTabWkvAltersklassen(), QString());
    tabWidgetWkvTeilnehmer->addTab(setupTabWkvStarterAltersklassen(), QString());
    tabWidgetWkvTeilnehmer->addTab(setupTabWkvAuslosungStartliste(), QString());
    verticalLayoutWkvTeilnehmerContentarea->addWidget(tabWidgetWkvTeilnehmer);

    verticalLayoutPageTeilnehmerAltersklassen->addWidget(pageWkvTeilnehmerContentarea);
    stackedWidget->addWidget(pageTeilnehmerAltersklassen);
}

// Returns the page without a parent, so the caller has to pass it to addTab. Buttons form a row
// above the table, which takes the remaining height.
QWidget *Ui_PageTeilnehmer::setupTabWkvTeilnehmer()
{
    KOVRA_NEW(tabWkvTeilnehmer, StackPage);
    // Paints the palette's own background instead of letting the tab pane show through.
    tabWkvTeilnehmer->setAutoFillBackground(true);
    KOVRA_NEW(verticalLayoutTabWkvTeilnehmer, QVBoxLayout, tabWkvTeilnehmer);
    verticalLayoutTabWkvTeilnehmer->setContentsMargins(9, 9, 9, 9);
    verticalLayoutTabWkvTeilnehmer->setSpacing(12);

    KOVRA_NEW(widgetWkvTeilnehmerButtons, QWidget, tabWkvTeilnehmer);
    KOVRA_NEW(horizontalLayoutWkvTeilnehmerButtons, QHBoxLayout, widgetWkvTeilnehmerButtons);
    // Equal stretch so that the buttons share the row's width.
    QSizePolicy buttonPolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    buttonPolicy.setHorizontalStretch(1);
    KOVRA_NEW(pushButtonTeilnehmerHinzufuegen, QPushButton, widgetWkvTeilnehmerButtons);
    KOVRA_NEW(pushButtonImportTeilnehmerCSV, QPushButton, widgetWkvTeilnehmerButtons);
    KOVRA_NEW(pushButtonImportTeilnehmerSwlt, QPushButton, widgetWkvTeilnehmerButtons);
    KOVRA_NEW(pushButtonImportTeilnehmerRkm, QPushButton, widgetWkvTeilnehmerButtons);
    KOVRA_NEW(pushButtonAksNeuBerechnen, QPushButton, widgetWkvTeilnehmerButtons);
    // The order of this list is the order of the buttons from left to right. A new button must be
    // added here too, or it gets neither the shared policy nor a place in the row.
    for (QPushButton *button : {pushButtonTeilnehmerHinzufuegen, pushButtonImportTeilnehmerCSV,
                                pushButtonImportTeilnehmerSwlt, pushButtonImportTeilnehmerRkm,
                                pushButtonAksNeuBerechnen}) {
        button->setSizePolicy(buttonPolicy);
        horizontalLayoutWkvTeilnehmerButtons->addWidget(button);
    }
    verticalLayoutTabWkvTeilnehmer->addWidget(widgetWkvTeilnehmerButtons);

    KOVRA_NEW(tableViewWkvTeilnehmer, FittingTableView, tabWkvTeilnehmer);
    // With this policy a right click only emits customContextMenuRequested; a menu appears only if
    // a connected slot opens one.
    tableViewWkvTeilnehmer->setContextMenuPolicy(Qt::CustomContextMenu);
    // Together with SelectRows, Ctrl and Shift clicks pick several whole participants, so an
    // action can work on rows and need not deal with single cells.
    tableViewWkvTeilnehmer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableViewWkvTeilnehmer->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click on a column header calls the model's sort(). Qt's base implementation of that does
    // nothing, so the model has to provide the ordering. Row numbers change with each sort and
    // must not be kept as identifiers of participants.
    tableViewWkvTeilnehmer->setSortingEnabled(true);
    verticalLayoutTabWkvTeilnehmer->addWidget(tableViewWkvTeilnehmer);
    return tabWkvTeilnehmer;
}

// Changes texts only and keeps selections and table contents, so it can be repeated when the
// language changes.
void Ui_PageTeilnehmer::retranslatePageTeilnehmer()
{
    titleWettkampfvorbereitungenTeilnehmer->setText(tr("Wettkampfvorbereitungen"));
    labelWkvAktuelleVeranstaltung->setText(tr("Aktuelle Veranstaltung: "));
    labelWkvAkWettkampf->setText(tr("Aktuelles Rennen: "));

    // Looking up the index by page keeps each title with its tab even if the tabs are reordered.
    // The mnemonics T, E, K and G differ from each other and from those of the buttons on the
    // first and third tabs; a new one should avoid them, since Qt does not trigger a button on an
    // ambiguous key.
    tabWidgetWkvTeilnehmer->setTabText(tabWidgetWkvTeilnehmer->indexOf(tabWkvTeilnehmer), tr("&Teilnehmer"));
    tabWidgetWkvTeilnehmer->setTabText(tabWidgetWkvTeilnehmer->indexOf(tabWkvAltersklassen),
                                       tr("Alt&ersklassen"));
    tabWidgetWkvTeilnehmer->setTabText(tabWidgetWkvTeilnehmer->indexOf(tabWkvStarterAltersklassen),
                                       tr("Starter und Alters&klassen zuordnen"));
    tabWidgetWkvTeilnehmer->setTabText(tabWidgetWkvTeilnehmer->indexOf(tabWkvAuslosungStartliste),
                                       tr("Auslosun&g/Startliste"));

    retranslateTabWkvTeilnehmer();
    retranslateTabWkvAltersklassen();
    retranslateTabWkvStarterAltersklassen();
    retranslateTabWkvAuslosungStartliste();
}

void Ui_PageTeilnehmer::retranslateTabWkvTeilnehmer()
{
    const QString hinzufuegenHilfe = tr("Teilnehmer einzeln über Eingabeformular hinzufügen");
    pushButtonTeilnehmerHinzufuegen->setToolTip(hinzufuegenHilfe);
    pushButtonTeilnehmerHinzufuegen->setStatusTip(hinzufuegenHilfe);
    pushButtonTeilnehmerHinzufuegen->setText(tr("manuell &hinzufügen"));

    // No tags here, so Qt treats the tooltip as plain text and keeps the line breaks. With HTML
    // markup it would be rendered as rich text, where a newline counts as a mere space and would
    // need a br tag.
    pushButtonImportTeilnehmerCSV->setToolTip(
        tr("Teilnehmer aus einer Datei importieren. Unterstützte Formate:\n"
           ".csv (Komma- oder Semikolon-separierte Liste)\n"
           ".xls oder .xlsx (Microsoft Excel)\n"
           ".ods (Libre Office Calc)\n"
           ".txt (Text mit fester Breite, Leerzeichen-getrennt)"));
    // The status bar has one line, so this version drops the line breaks and the format list of
    // the tooltip.
    pushButtonImportTeilnehmerCSV->setStatusTip(
        tr("Teilnehmer aus einer .csv, .xls, .xlsx, .ods oder .txt-Datei (Komma-separierte Liste) importieren"));
    pushButtonImportTeilnehmerCSV->setText(tr("aus Datei (&CSV, XLS, TXT)"));

    // The tooltip names the conditions for this import: identifiers on both event and race, and
    // credentials on the live timing page. It quotes that page's menu path, so a renamed page
    // needs a new text here.
    pushButtonImportTeilnehmerSwlt->setToolTip(
        tr("Teilnehmer importieren, die sich über Startwerk angemeldet haben.\n"
           "Dafür müssen an der Veranstaltung und am Rennen die IDs von Startwerk eingetragen sein.\n"
           "Auf der Seite Zeitnahme -> Livetiming müssen Zugangsdaten eingetragen sein."));
    pushButtonImportTeilnehmerSwlt->setStatusTip(
        tr("Teilnehmer importieren, die sich über Startwerk angemeldet haben"));
    pushButtonImportTeilnehmerSwlt->setText(tr("aus Start&werk importieren"));

    pushButtonImportTeilnehmerRkm->setToolTip(
        tr("Teilnehmer aus dem Meldesystem des Skiverbandes Quernau importieren.\n"
           "Dafür müssen Zugangsdaten unter Datei -> Einstellungen eingetragen sein."));
    pushButtonImportTeilnehmerRkm->setStatusTip(
        tr("Teilnehmer aus dem Meldesystem des Skiverbandes Quernau importieren"));
    pushButtonImportTeilnehmerRkm->setText(tr("&RKM Import"));

    // One string serves as tooltip and status tip, so translators see it once. The help text on
    // the age-group tab sends users to this button by its location, so moving it to another tab
    // means changing that text too.
    const QString neuBerechnenHilfe = tr("Wenn Änderungen an den Altersklassen gemacht wurden, mit diesem "
                                         "Button die AKs der Teilnehmer neu berechnen");
    pushButtonAksNeuBerechnen->setToolTip(neuBerechnenHilfe);
    pushButtonAksNeuBerechnen->setStatusTip(neuBerechnenHilfe);
    pushButtonAksNeuBerechnen->setText(tr("Altersklassen &neu berechnen"));
}
