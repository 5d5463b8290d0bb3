/*
 * Builds the results page in two parts, a header with the event and race selection above a body of
 * three columns: result list, editable preview and a scrolling options column. The main setup
 * method creates the containers and then calls one helper per part; each helper reads container
 * members set before it and appends its own widget to the shared layout, so the order of calls is
 * also the order on screen. Widgets start without texts, and the combo boxes with fixed choices
 * start with empty items. The retranslate method fills both in and therefore needs a finished
 * setup.
 */
#include "ui/form/page_ergebnisse.h"

#include "ui/form/formmacros.h"
#include "ui/form/formparts.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

void Ui_PageErgebnisse::setupPageErgebnisse(QStackedWidget *stackedWidget)
{
    // Having the stack as parent only settles ownership. The page gets its index from addWidget()
    // at the end of this method.
    KOVRA_NEW(pageErgebnisse, StackPage, stackedWidget);
    KOVRA_NEW(verticalLayoutPageErgebnisse, QVBoxLayout, pageErgebnisse);
    verticalLayoutPageErgebnisse->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(widgetErgebnisseContentarea, QWidget, pageErgebnisse);
    KOVRA_NEW(verticalLayoutErgebnisseContentarea, QVBoxLayout, widgetErgebnisseContentarea);
    // -1 keeps the style's margin on the right.
    verticalLayoutErgebnisseContentarea->setContentsMargins(0, 0, -1, 11);
    verticalLayoutPageErgebnisse->addWidget(widgetErgebnisseContentarea);

    // Appends the header to the content area's layout. It has to run before the body is added to
    // the same layout, or the header would end up below the body.
    setupErgebnisseHeader();

    KOVRA_NEW(widgetErgebnisseHorizontal, QWidget, widgetErgebnisseContentarea);
    KOVRA_NEW(horizontalLayoutErgebnisseBody, QHBoxLayout, widgetErgebnisseHorizontal);
    horizontalLayoutErgebnisseBody->setContentsMargins(6, 0, 0, 0);
    // The three helpers create their widgets as children of widgetErgebnisseHorizontal and append
    // them to horizontalLayoutErgebnisseBody, so both must exist by now. Swapping two calls swaps
    // the columns on screen.
    setupErgebnisseListe();
    setupErgebnisseVorschau();
    setupErgebnisseOptionen();
    // The header was added without a stretch factor, so the body takes the height that is left
    // over when the window grows.
    verticalLayoutErgebnisseContentarea->addWidget(widgetErgebnisseHorizontal, 1);

    // The index is the number of pages already in the stack: three earlier pages give this one
    // index 3.
    stackedWidget->addWidget(pageErgebnisse);
}

void Ui_PageErgebnisse::setupErgebnisseHeader()
{
    KOVRA_NEW(widgetErgebnisseHeader, QWidget, widgetErgebnisseContentarea);
    KOVRA_NEW(horizontalLayoutErgebnisseHeader, QHBoxLayout, widgetErgebnisseHeader);
    horizontalLayoutErgebnisseHeader->setContentsMargins(6, 0, 0, 6);

    KOVRA_NEW(titleErgebnisse, QLabel, widgetErgebnisseHeader);
    titleErgebnisse->setFont(form_font(13, true));
    titleErgebnisse->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    horizontalLayoutErgebnisseHeader->addWidget(titleErgebnisse);
    // Pushes the selection to the right, away from the title. The layout owns the spacer. It has
    // no stretch factor, so it mainly grows once both combo boxes have reached their maximum
    // width.
    horizontalLayoutErgebnisseHeader->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    KOVRA_NEW(labelErgebnisseVeranstaltung, QLabel, widgetErgebnisseHeader);
    labelErgebnisseVeranstaltung->setFont(form_font(11, true));
    labelErgebnisseVeranstaltung->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    horizontalLayoutErgebnisseHeader->addWidget(labelErgebnisseVeranstaltung);

    KOVRA_NEW(comboBoxErgebnisseVeranstaltung, QComboBox, widgetErgebnisseHeader);
    // The event box gets factor 3 and the race box factor 1: if the two have 400 pixels to share,
    // they get 300 and 100. Their own limits come first. With 600 pixels the event box would get
    // 450, stops at 400, and leaves 200 to the race box.
    comboBoxErgebnisseVeranstaltung->setSizePolicy(stretchedPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, 3));
    comboBoxErgebnisseVeranstaltung->setMinimumWidth(150);
    comboBoxErgebnisseVeranstaltung->setMaximumWidth(400);
    horizontalLayoutErgebnisseHeader->addWidget(comboBoxErgebnisseVeranstaltung);

    KOVRA_NEW(labelErgebnisseWettkampf, QLabel, widgetErgebnisseHeader);
    labelErgebnisseWettkampf->setFont(form_font(11, true));
    labelErgebnisseWettkampf->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The label stays between 100 and 180 pixels wide, so a translation that needs more than 180
    // is cut off.
    labelErgebnisseWettkampf->setMinimumWidth(100);
    labelErgebnisseWettkampf->setMaximumWidth(180);
    horizontalLayoutErgebnisseHeader->addWidget(labelErgebnisseWettkampf);

    KOVRA_NEW(comboBoxErgebnisseWettkampf, QComboBox, widgetErgebnisseHeader);
    comboBoxErgebnisseWettkampf->setSizePolicy(stretchedPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, 1));
    comboBoxErgebnisseWettkampf->setMinimumWidth(100);
    comboBoxErgebnisseWettkampf->setMaximumWidth(400);
    horizontalLayoutErgebnisseHeader->addWidget(comboBoxErgebnisseWettkampf);

    // A buddy receives the focus when the label's shortcut is pressed, here the letters marked
    // with & in retranslatePageErgebnisse(). Both labels and both boxes have to exist before they
    // are linked.
    labelErgebnisseVeranstaltung->setBuddy(comboBoxErgebnisseVeranstaltung);
    labelErgebnisseWettkampf->setBuddy(comboBoxErgebnisseWettkampf);
    verticalLayoutErgebnisseContentarea->addWidget(widgetErgebnisseHeader);
}

void Ui_PageErgebnisse::setupErgebnisseListe()
{
    KOVRA_NEW(widgetErgebnisseVertical, QWidget, widgetErgebnisseHorizontal);
    KOVRA_NEW(verticalLayoutErgebnisseListe, QVBoxLayout, widgetErgebnisseVertical);
    verticalLayoutErgebnisseListe->setContentsMargins(0, 0, 0, 0);

    // Created without a parent and handed to the column's layout by addLayout() once it is filled.
    // The labels are children of the widget, not of this layout.
    KOVRA_NEW(horizontalLayoutErgebnisseListeTitel, QHBoxLayout);
    KOVRA_NEW(labelErgebnisseErgebnisliste, QLabel, widgetErgebnisseVertical);
    labelErgebnisseErgebnisliste->setFont(form_font(11, true));
    horizontalLayoutErgebnisseListeTitel->addWidget(labelErgebnisseErgebnisliste);
    KOVRA_NEW(labelErgebnisseHinweisKontextmenu, QLabel, widgetErgebnisseVertical);
    labelErgebnisseHinweisKontextmenu->setFont(form_font(10));
    // With the stretch on the hint, the heading keeps its natural width and the hint starts right
    // beside it instead of the two sharing the row.
    horizontalLayoutErgebnisseListeTitel->addWidget(labelErgebnisseHinweisKontextmenu, 1);
    verticalLayoutErgebnisseListe->addLayout(horizontalLayoutErgebnisseListeTitel);

    KOVRA_NEW(tableViewErgebnisliste, FittingTableView, widgetErgebnisseVertical);
    // The results code builds the menu for the clicked cell itself.
    tableViewErgebnisliste->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click marks the whole row, so the selection does not tell which cell was meant. A menu for
    // one cell has to look it up from the position sent with customContextMenuRequested.
    tableViewErgebnisliste->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click on a column header now calls the model's sort(). The view orders nothing itself, so
    // a model without its own sort() stays as it is.
    tableViewErgebnisliste->setSortingEnabled(true);
    tableViewErgebnisliste->horizontalHeader()->setSortIndicatorShown(true);
    verticalLayoutErgebnisseListe->addWidget(tableViewErgebnisliste, 1);

    // List and preview both have stretch 1 and the options column has a fixed width. With 1000
    // pixels left beside that column, list and preview get about 500 each. When the preview is
    // hidden, its share goes to the list.
    horizontalLayoutErgebnisseBody->addWidget(widgetErgebnisseVertical, 1);
}

void Ui_PageErgebnisse::setupErgebnisseVorschau()
{
    KOVRA_NEW(widgetErgebnisseVorschau, QWidget, widgetErgebnisseHorizontal);
    KOVRA_NEW(verticalLayoutErgebnisseVorschau, QVBoxLayout, widgetErgebnisseVorschau);
    verticalLayoutErgebnisseVorschau->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(labelErgebnisseVorschau, QLabel, widgetErgebnisseVorschau);
    labelErgebnisseVorschau->setFont(form_font(11, true));
    verticalLayoutErgebnisseVorschau->addWidget(labelErgebnisseVorschau);
    // Editable on purpose: what the user types into the preview is printed with it.
    KOVRA_NEW(textEditErgebnisseVorschau, QTextEdit, widgetErgebnisseVorschau);
    verticalLayoutErgebnisseVorschau->addWidget(textEditErgebnisseVorschau, 1);
    horizontalLayoutErgebnisseBody->addWidget(widgetErgebnisseVorschau, 1);
}

void Ui_PageErgebnisse::setupErgebnisseOptionen()
{
    // On small screens the column scrolls instead of squeezing its widgets.
    KOVRA_NEW(scrollAreaErgebnisseOptionen, QScrollArea, widgetErgebnisseHorizontal);
    makeScrollingColumn(scrollAreaErgebnisseOptionen);
    // The width of a scroll bar depends on the style, so it is asked for instead of assumed: a bar
    // of 17 pixels makes the area 297 wide.
    const int scrollBarWidth = scrollAreaErgebnisseOptionen->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for the widest column and its scroll bar: the column's long items keep it at 280.
    scrollAreaErgebnisseOptionen->setFixedWidth(280 + scrollBarWidth);
    // Has no parent until setWidget() below hands it to the scroll area. This extra container is
    // what scrolls; the column inside it can then be aligned to the top on its own.
    KOVRA_NEW(widgetErgebnisseOptionenInhalt, QWidget);
    KOVRA_NEW(verticalLayoutErgebnisseOptionenInhalt, QVBoxLayout, widgetErgebnisseOptionenInhalt);
    verticalLayoutErgebnisseOptionenInhalt->setContentsMargins(0, 0, 0, 0);

    KOVRA_NEW(widgetErgebnisseVertical2, QWidget, widgetErgebnisseOptionenInhalt);
    widgetErgebnisseVertical2->setMinimumWidth(225);
    widgetErgebnisseVertical2->setMaximumWidth(280);
    KOVRA_NEW(verticalLayoutErgebnisseOptionen, QVBoxLayout, widgetErgebnisseVertical2);
    verticalLayoutErgebnisseOptionen->setSpacing(12);
    // The order is left, top, right, bottom: left and bottom use the style's margin, the top is 24
    // and the right is 0.
    verticalLayoutErgebnisseOptionen->setContentsMargins(-1, 24, 0, -1);
    QWidget *column = widgetErgebnisseVertical2;
    QVBoxLayout *layout = verticalLayoutErgebnisseOptionen;

    KOVRA_NEW(comboBoxErgebnisseLauf, QComboBox, column);
    layout->addWidget(comboBoxErgebnisseLauf);

    KOVRA_NEW(formLayoutErgebnisseZwischenzeiten, QFormLayout);
    KOVRA_NEW(zwischenzeitenAnzeigenLabel, QLabel, column);
    KOVRA_NEW(checkBoxErgebnisseZwischenzeitenAnzeigen, QCheckBox, column);
    formLayoutErgebnisseZwischenzeiten->addRow(zwischenzeitenAnzeigenLabel, checkBoxErgebnisseZwischenzeitenAnzeigen);
    layout->addLayout(formLayoutErgebnisseZwischenzeiten);

    KOVRA_NEW(lineErgebnisseVerband, QFrame, column);
    makeSunkenLine(lineErgebnisseVerband);
    layout->addWidget(lineErgebnisseVerband);
    KOVRA_NEW(labelErgebnisseVerband, QLabel, column);
    labelErgebnisseVerband->setFont(form_font(9));
    layout->addWidget(labelErgebnisseVerband);
    KOVRA_NEW(comboBoxErgebnisseVerbandModus, QComboBox, column);
    // The results code attaches the modes by item index: four items in a fixed order.
    for (int i = 0; i < 4; ++i)
        comboBoxErgebnisseVerbandModus->addItem(QString());
    layout->addWidget(comboBoxErgebnisseVerbandModus);
    // Appends the stacked widget to the end of the same column layout, so the call must stay here,
    // between the mode box and the next separator line. It uses the members, not the local names
    // column and layout.
    setupErgebnisseVerbandswertung();

    KOVRA_NEW(lineErgebnisseAltersklassen, QFrame, column);
    makeSunkenLine(lineErgebnisseAltersklassen);
    layout->addWidget(lineErgebnisseAltersklassen);
    KOVRA_NEW(labelErgebnisseAK, QLabel, column);
    labelErgebnisseAK->setFont(form_font(9));
    layout->addWidget(labelErgebnisseAK);
    KOVRA_NEW(comboBoxErgebnisseAltersklassen, QComboBox, column);
    // The items are created empty because setItemText() in retranslatePageErgebnisse() only
    // changes existing items and ignores an index that is not there. The loop count must match the
    // indexes 0 to 3 used there. The first item added becomes the current one.
    for (int i = 0; i < 4; ++i)
        comboBoxErgebnisseAltersklassen->addItem(QString());
    layout->addWidget(comboBoxErgebnisseAltersklassen);

    KOVRA_NEW(lineErgebnisseDrucken, QFrame, column);
    makeSunkenLine(lineErgebnisseDrucken);
    layout->addWidget(lineErgebnisseDrucken);
    KOVRA_NEW(labelErgebnisseDrucken, QLabel, column);
    labelErgebnisseDrucken->setFont(form_font(9));
    layout->addWidget(labelErgebnisseDrucken);
    KOVRA_NEW(formLayoutErgebnisseLogo, QFormLayout);
    KOVRA_NEW(labelErgebnisseLogoDrucken, QLabel, column);
    KOVRA_NEW(checkBoxErgebnisseLogoDrucken, QCheckBox, column);
    formLayoutErgebnisseLogo->addRow(labelErgebnisseLogoDrucken, checkBoxErgebnisseLogoDrucken);
    layout->addLayout(formLayoutErgebnisseLogo);
    KOVRA_NEW(label_3, QLabel, column);
    label_3->setFont(form_font(9));
    // Lets the long hint break into several lines. On a single line its full length would be the
    // label's minimum width, more than a narrow column can offer.
    label_3->setWordWrap(true);
    layout->addWidget(label_3);

    KOVRA_NEW(pushButtonErgebnislisteDrucken, QPushButton, column);
    layout->addWidget(pushButtonErgebnislisteDrucken);
    KOVRA_NEW(pushButtonErgebnislisteDruckvorschau, QPushButton, column);
    layout->addWidget(pushButtonErgebnislisteDruckvorschau);
    KOVRA_NEW(pushButtonErgebnisseSpeichern, QPushButton, column);
    layout->addWidget(pushButtonErgebnisseSpeichern);
    KOVRA_NEW(pushButtonErgebnisseXmlSpeichern, QPushButton, column);
    layout->addWidget(pushButtonErgebnisseXmlSpeichern);
    KOVRA_NEW(labelErgebnissePdf, QLabel, column);
    layout->addWidget(labelErgebnissePdf);
    KOVRA_NEW(pushButtonErgebnisseTogglePreview, QPushButton, column);
    layout->addWidget(pushButtonErgebnisseTogglePreview);

    // Top-aligned, the column keeps its preferred height and sits at the top of the body.
    verticalLayoutErgebnisseOptionenInhalt->addWidget(widgetErgebnisseVertical2, 0, Qt::AlignTop);
    // The scroll area takes ownership of the content here. The content's layout must be set before
    // this call, because Qt does not show a widget whose layout is added afterwards.
    scrollAreaErgebnisseOptionen->setWidget(widgetErgebnisseOptionenInhalt);
    horizontalLayoutErgebnisseBody->addWidget(scrollAreaErgebnisseOptionen);
}

// Builds the part of the options that changes with the mode: an empty page, a page with the
// association box, and a page for the team score. There are four modes but three pages, so a
// mode's item index cannot be used as the page index: setCurrentIndex(3) would find no page and
// change nothing.
void Ui_PageErgebnisse::setupErgebnisseVerbandswertung()
{
    KOVRA_NEW(stackedWidgetErgebnisseVerbandswertung, QStackedWidget, widgetErgebnisseVertical2);

    KOVRA_NEW(ErgebnisseVerbandswertungPageLeer, StackPage);
    // The first page added becomes the current one, so the stack starts on the empty page, just as
    // the mode box starts on its item 0. The pages have no parent until addWidget() takes them
    // over.
    stackedWidgetErgebnisseVerbandswertung->addWidget(ErgebnisseVerbandswertungPageLeer);

    KOVRA_NEW(ErgebnisseVerbandswertungPageVerbaende, StackPage);
    KOVRA_NEW(verticalLayoutErgebnisseVerbaende, QVBoxLayout, ErgebnisseVerbandswertungPageVerbaende);
    verticalLayoutErgebnisseVerbaende->setSpacing(0);
    verticalLayoutErgebnisseVerbaende->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(comboBoxErgebnisseVerbaende, QComboBox, ErgebnisseVerbandswertungPageVerbaende);
    verticalLayoutErgebnisseVerbaende->addWidget(comboBoxErgebnisseVerbaende);
    stackedWidgetErgebnisseVerbandswertung->addWidget(ErgebnisseVerbandswertungPageVerbaende);

    KOVRA_NEW(ErgebnisseVerbandswertungPageTeamwertung, StackPage);
    KOVRA_NEW(horizontalLayoutErgebnisseTeamwertung, QHBoxLayout, ErgebnisseVerbandswertungPageTeamwertung);
    horizontalLayoutErgebnisseTeamwertung->setSpacing(9);
    horizontalLayoutErgebnisseTeamwertung->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(labelErgebnisseVerbandswertung1, QLabel, ErgebnisseVerbandswertungPageTeamwertung);
    labelErgebnisseVerbandswertung1->setMaximumWidth(50);
    horizontalLayoutErgebnisseTeamwertung->addWidget(labelErgebnisseVerbandswertung1);
    KOVRA_NEW(spinBoxErgebnisseTeamwertung, QSpinBox, ErgebnisseVerbandswertungPageTeamwertung);
    spinBoxErgebnisseTeamwertung->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    spinBoxErgebnisseTeamwertung->setMinimumWidth(49);
    spinBoxErgebnisseTeamwertung->setMaximumWidth(50);
    // Rules out a team score from zero runners. The upper limit stays at Qt's default of 99, so
    // values from 1 to 99 can be entered, starting with 3.
    spinBoxErgebnisseTeamwertung->setMinimum(1);
    spinBoxErgebnisseTeamwertung->setValue(3);
    horizontalLayoutErgebnisseTeamwertung->addWidget(spinBoxErgebnisseTeamwertung);
    KOVRA_NEW(labelErgebnisseVerbandswertung2, QLabel, ErgebnisseVerbandswertungPageTeamwertung);
    horizontalLayoutErgebnisseTeamwertung->addWidget(labelErgebnisseVerbandswertung2);
    stackedWidgetErgebnisseVerbandswertung->addWidget(ErgebnisseVerbandswertungPageTeamwertung);

    verticalLayoutErgebnisseOptionen->addWidget(stackedWidgetErgebnisseVerbandswertung);
}

// Writes texts only, so it can run again after a change of language: setItemText() keeps the
// current selection and any data attached to the items. Texts of items added elsewhere, such as
// those in comboBoxErgebnisseLauf, are not touched here.
void Ui_PageErgebnisse::retranslatePageErgebnisse()
{
    titleErgebnisse->setText(tr("Ergebnisse"));
    labelErgebnisseVeranstaltung->setText(tr("A&ktuelle Veranstaltung: "));
    labelErgebnisseWettkampf->setText(tr("Aktuelles &Rennen: "));

    labelErgebnisseErgebnisliste->setText(tr("Ergebnisliste"));
    labelErgebnisseHinweisKontextmenu->setText(tr("Hinweis: rechte Maustaste auf den pink hinterlegten Feldern"));
    labelErgebnisseVorschau->setText(tr("Vorschau"));

    comboBoxErgebnisseLauf->setToolTip(tr("Ergebnisliste für welchen Lauf anzeigen?"));
    comboBoxErgebnisseLauf->setStatusTip(tr("Ergebnisliste für welchen Lauf anzeigen?"));
    zwischenzeitenAnzeigenLabel->setText(tr("Zwischenzeiten anzeigen"));

    labelErgebnisseVerband->setText(tr("Verbands-/Teamwertung"));
    // The texts go by position and have to stay in step with the meaning of each index. Reordering
    // them here would change what the user reads but not the mode behind it.
    comboBoxErgebnisseVerbandModus->setItemText(0, tr("alle Verbände zusammen"));
    comboBoxErgebnisseVerbandModus->setItemText(1, tr("mit Verbandswertung für:"));
    comboBoxErgebnisseVerbandModus->setItemText(2, tr("nur Läufer aus Verband:"));
    comboBoxErgebnisseVerbandModus->setItemText(3, tr("Teamwertung nach Verband (beste x addiert)"));
    comboBoxErgebnisseVerbandModus->setToolTip(
        tr("Modus für die Ergebnisliste: Umschalt + F1 drücken für mehr Informationen"));
    comboBoxErgebnisseVerbandModus->setStatusTip(
        tr("Modus für die Ergebnisliste: Umschalt + F1 drücken für mehr Informationen"));
    // This is the longer help that the tooltip above refers to with its key combination. The
    // adjacent literals form one source text, so changing any piece of it requires a new
    // translation of the whole.
    comboBoxErgebnisseVerbandModus->setWhatsThis(
        tr("Modus für die Ergebnisliste:\n"
           "- alle Verbände zusammen: eine gemeinsame Wertung, der Verband spielt keine Rolle\n"
           "- mit Verbandswertung: gemeinsame Wertung, die Teilnehmer des gewählten Verbands werden\n"
           "  hervorgehoben und erhalten zusätzlich eine Platzierung innerhalb ihres Verbands\n"
           "- nur Läufer aus Verband: Ergebnisliste nur für die Teilnehmer eines bestimmten Verbands,\n"
           "  die anderen Teilnehmer werden nicht angezeigt\n"
           "\n"
           "Ist die Auswahlliste darunter leer, hat bei der Meldung kein Teilnehmer einen Verband angegeben."));
    comboBoxErgebnisseVerbaende->setToolTip(
        tr("Verbände in diesem Rennen, falls bei der Meldung Verbände angegeben wurden"));
    comboBoxErgebnisseVerbaende->setStatusTip(
        tr("Verbände in diesem Rennen, falls bei der Meldung Verbände angegeben wurden"));
    // Label, spin box and label read as one sentence, "Beste 3 Läufer addieren", so a translation
    // has to keep the number in the middle.
    labelErgebnisseVerbandswertung1->setText(tr("Beste"));
    labelErgebnisseVerbandswertung2->setText(tr("Läufer addieren"));

    labelErgebnisseAK->setText(tr("Altersklassen"));
    comboBoxErgebnisseAltersklassen->setItemText(0, tr("nach Altersklassen getrennt"));
    comboBoxErgebnisseAltersklassen->setItemText(1, tr("nur nach Geschlecht getrennt"));
    comboBoxErgebnisseAltersklassen->setItemText(2, tr("keine Trennung"));
    comboBoxErgebnisseAltersklassen->setItemText(
        3, tr("nach Startreihenfolge der Klassen (ggf. mehrere Altersklassen zusammengefasst)"));

    labelErgebnisseDrucken->setText(tr("Drucken/Speichern"));
    labelErgebnisseLogoDrucken->setText(tr("Logo auf 1. Seite drucken "));
    label_3->setText(tr("Das Logo kann auf der Urkunden-Seite ausgewählt werden"));
    // The letters after & must be unique on the page, or a shortcut only moves between the widgets
    // that share it. Taken here are K, R, U, V, S, X and O; a new button or a translation needs
    // another letter.
    pushButtonErgebnislisteDrucken->setText(tr("Dr&ucken..."));
    pushButtonErgebnislisteDruckvorschau->setText(tr("Druck&vorschau"));
    pushButtonErgebnisseSpeichern->setText(tr("Ergebnis .csv-Datei &speichern"));
    // Qt recognises the tags and shows this tooltip as rich text, which is why the quotation marks
    // are written as entities. The status tip below is plain text.
    pushButtonErgebnisseSpeichern->setToolTip(
        tr("<html><head/><body><p>Speichert die Ergebnisse im Tab-getrennten Textformat, so wie in den "
           "&quot;ergliste.txt&quot; des alten Kovra-Programms</p></body></html>"));
    pushButtonErgebnisseSpeichern->setStatusTip(tr("Datei im alten Kovra-Format (Tab-getrennte Textdatei) speichern"));
    pushButtonErgebnisseXmlSpeichern->setText(tr("Ergebnis .&xml-Datei speichern"));
    // The line breaks are set by hand because this label, unlike label_3, has no word wrap. A
    // translation needs its own breaks to keep the column narrow.
    labelErgebnissePdf->setText(tr("Hinweis: zum Erstellen einer\npdf-Datei den \"Drucken\"-\nDialog benutzen"));
    pushButtonErgebnisseTogglePreview->setText(tr("V&orschau-Fenster ein-/ausblenden"));
}
