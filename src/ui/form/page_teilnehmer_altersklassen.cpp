// Tabs 1 (age-group templates and the race's age groups) and 2 (starters and age groups of the
// race) of the participants page.

#include "ui/form/page_teilnehmer.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

// Builds two equal columns, the reusable templates on the left and the chosen race's own age
// groups on the right. Both follow the same pattern of title, description, controls, help and
// table, so the user can compare them side by side. The page is returned without a parent and
// belongs to the tab widget after addTab.
QWidget *Ui_PageTeilnehmer::setupTabWkvAltersklassen()
{
    KOVRA_NEW(tabWkvAltersklassen, StackPage);
    KOVRA_NEW(horizontalLayoutTabWkvAltersklassen, QHBoxLayout, tabWkvAltersklassen);
    horizontalLayoutTabWkvAltersklassen->setSpacing(12);

    // A layout without a parent is not yet attached to a widget. Its labels and buttons therefore
    // name the tab page as parent themselves, and addLayout at the end of the column ties the
    // layout to the page.
    KOVRA_NEW(verticalLayoutWkvVorlagen, QVBoxLayout);
    KOVRA_NEW(labelWkvVorlagenTitel, QLabel, tabWkvAltersklassen);
    labelWkvVorlagenTitel->setFont(form_font(12, true));
    verticalLayoutWkvVorlagen->addWidget(labelWkvVorlagenTitel);
    KOVRA_NEW(labelWkvVorlagenBeschreibung, QLabel, tabWkvAltersklassen);
    // Lets the sentence break over several lines. Without wrapping, its full length would become
    // the least width of the column and squeeze the race column next to it.
    labelWkvVorlagenBeschreibung->setWordWrap(true);
    verticalLayoutWkvVorlagen->addWidget(labelWkvVorlagenBeschreibung);
    // The template filler keeps this one item as its prompt.
    KOVRA_NEW(comboBoxWkvVorlageBearbeiten, QComboBox, tabWkvAltersklassen);
    // The empty text is a placeholder that retranslateTabWkvAltersklassen fills. The item has to
    // be added here, since setItemText ignores an index that does not exist and the prompt would
    // be missing.
    comboBoxWkvVorlageBearbeiten->addItem(QString());
    verticalLayoutWkvVorlagen->addWidget(comboBoxWkvVorlageBearbeiten);
    // Copy, rename, delete and create stand in one row directly below the box, as they deal with
    // the templates listed there. The row is a nested layout and has no widget of its own.
    KOVRA_NEW(horizontalLayoutWkvVorlageButtons, QHBoxLayout);
    KOVRA_NEW(pushButtonWkvVorlageKopieren, QPushButton, tabWkvAltersklassen);
    horizontalLayoutWkvVorlageButtons->addWidget(pushButtonWkvVorlageKopieren);
    KOVRA_NEW(pushButtonWkvVorlageUmbenennen, QPushButton, tabWkvAltersklassen);
    horizontalLayoutWkvVorlageButtons->addWidget(pushButtonWkvVorlageUmbenennen);
    KOVRA_NEW(pushButtonWkvVorlageLoeschen, QPushButton, tabWkvAltersklassen);
    horizontalLayoutWkvVorlageButtons->addWidget(pushButtonWkvVorlageLoeschen);
    KOVRA_NEW(pushButtonWkvVorlageAnlegen, QPushButton, tabWkvAltersklassen);
    horizontalLayoutWkvVorlageButtons->addWidget(pushButtonWkvVorlageAnlegen);
    verticalLayoutWkvVorlagen->addLayout(horizontalLayoutWkvVorlageButtons);
    KOVRA_NEW(labelWkvAltersklassenVorlagenHilfe, QLabel, tabWkvAltersklassen);
    labelWkvAltersklassenVorlagenHilfe->setWordWrap(true);
    verticalLayoutWkvVorlagen->addWidget(labelWkvAltersklassenVorlagenHilfe);
    KOVRA_NEW(tableViewWkvVorlagen, FittingTableView, tabWkvAltersklassen);
    // The table only reports the click position through customContextMenuRequested; the menu has
    // to come from a connected slot. The starter tab uses action-based menus instead, so code for
    // one kind does not carry over to the other.
    tableViewWkvVorlagen->setContextMenuPolicy(Qt::CustomContextMenu);
    // Sorting by a header click changes the row order on screen. Code that edits a template should
    // take the row from the model index of the event and not from a remembered number.
    tableViewWkvVorlagen->setSortingEnabled(true);
    verticalLayoutWkvVorlagen->addWidget(tableViewWkvVorlagen);
    // Both columns are added with stretch 1, so 1000 px for the two give 500 px each, as long as
    // the contents of neither need more.
    horizontalLayoutTabWkvAltersklassen->addLayout(verticalLayoutWkvVorlagen, 1);

    KOVRA_NEW(verticalLayoutWkvWettkampfAltersklassen, QVBoxLayout);
    KOVRA_NEW(labelWkvWettkampfAltersklassenTitel, QLabel, tabWkvAltersklassen);
    labelWkvWettkampfAltersklassenTitel->setFont(form_font(12, true));
    verticalLayoutWkvWettkampfAltersklassen->addWidget(labelWkvWettkampfAltersklassenTitel);
    KOVRA_NEW(labelWkvWettkampfAltersklassenBeschreibung, QLabel, tabWkvAltersklassen);
    labelWkvWettkampfAltersklassenBeschreibung->setWordWrap(true);
    verticalLayoutWkvWettkampfAltersklassen->addWidget(labelWkvWettkampfAltersklassenBeschreibung);
    // Placed above the race's table because it fills that table from the template box in the other
    // column.
    KOVRA_NEW(pushButtonWkvAltersklassenImportVorlage, QPushButton, tabWkvAltersklassen);
    verticalLayoutWkvWettkampfAltersklassen->addWidget(pushButtonWkvAltersklassenImportVorlage);
    KOVRA_NEW(labelWkvWettkampfAltersklassenHilfe, QLabel, tabWkvAltersklassen);
    verticalLayoutWkvWettkampfAltersklassen->addWidget(labelWkvWettkampfAltersklassenHilfe);
    KOVRA_NEW(tableViewWkvWettkampfAltersklassen, FittingTableView, tabWkvAltersklassen);
    // Adding and deleting rows happens through this context menu, as the help label above the
    // table tells the user. If the signal stays unconnected, that hint leads nowhere.
    tableViewWkvWettkampfAltersklassen->setContextMenuPolicy(Qt::CustomContextMenu);
    tableViewWkvWettkampfAltersklassen->setSortingEnabled(true);
    verticalLayoutWkvWettkampfAltersklassen->addWidget(tableViewWkvWettkampfAltersklassen);
    horizontalLayoutTabWkvAltersklassen->addLayout(verticalLayoutWkvWettkampfAltersklassen, 1);
    return tabWkvAltersklassen;
}

// Arranges three columns from left to right in the order of work: available participants, starters
// of the race, age groups to activate. They share the width 5:3:2, so 1200 px without the gaps
// give about 600, 360 and 240. With 1000 px the last share would be 200, below that table's
// minimum of 230, so the minimum wins and the other columns give way.
QWidget *Ui_PageTeilnehmer::setupTabWkvStarterAltersklassen()
{
    const QSizePolicy expandingBothWays(QSizePolicy::Expanding, QSizePolicy::Expanding);

    KOVRA_NEW(tabWkvStarterAltersklassen, StackPage);
    tabWkvStarterAltersklassen->setAutoFillBackground(true);
    KOVRA_NEW(verticalLayoutTabWkvStarterAltersklassen, QVBoxLayout, tabWkvStarterAltersklassen);
    KOVRA_NEW(widgetWkvAkHorizontal, QWidget, tabWkvStarterAltersklassen);
    widgetWkvAkHorizontal->setSizePolicy(expandingBothWays);
    KOVRA_NEW(horizontalLayoutWkvAkHorizontal, QHBoxLayout, widgetWkvAkHorizontal);
    horizontalLayoutWkvAkHorizontal->setContentsMargins(0, 0, 0, 0);
    // Two gaps of 12 px separate the columns; the outer margins are zero because the tab page's
    // own layout already supplies them.
    horizontalLayoutWkvAkHorizontal->setSpacing(12);
    verticalLayoutTabWkvStarterAltersklassen->addWidget(widgetWkvAkHorizontal);

    // Left column: all participants of the event.
    KOVRA_NEW(widgetWkvAkAlleTeilnehmer, QWidget, widgetWkvAkHorizontal);
    widgetWkvAkAlleTeilnehmer->setSizePolicy(expandingBothWays);
    KOVRA_NEW(verticalLayoutWkvAkAlleTeilnehmer, QVBoxLayout, widgetWkvAkAlleTeilnehmer);
    // The heading and both add buttons share a row above the table. The first button takes those
    // registered for this race, the second takes everybody, so the narrower action comes first.
    KOVRA_NEW(horizontalLayoutWkvAkAlleTeilnehmerKopf, QHBoxLayout);
    KOVRA_NEW(labelWkvAkAlleTeilnehmer, QLabel, widgetWkvAkAlleTeilnehmer);
    horizontalLayoutWkvAkAlleTeilnehmerKopf->addWidget(labelWkvAkAlleTeilnehmer);
    KOVRA_NEW(pushButtonWkvDisziplinTeilnehmerHinzufuegen, QPushButton, widgetWkvAkAlleTeilnehmer);
    horizontalLayoutWkvAkAlleTeilnehmerKopf->addWidget(pushButtonWkvDisziplinTeilnehmerHinzufuegen);
    KOVRA_NEW(pushButtonWkvAlleTeilnehmerHinzufuegen, QPushButton, widgetWkvAkAlleTeilnehmer);
    horizontalLayoutWkvAkAlleTeilnehmerKopf->addWidget(pushButtonWkvAlleTeilnehmerHinzufuegen);
    verticalLayoutWkvAkAlleTeilnehmer->addLayout(horizontalLayoutWkvAkAlleTeilnehmerKopf);
    KOVRA_NEW(labelWkVAkHelptext, QLabel, widgetWkvAkAlleTeilnehmer);
    labelWkVAkHelptext->setFont(form_font(9, false));
    verticalLayoutWkvAkAlleTeilnehmer->addWidget(labelWkVAkHelptext);
    KOVRA_NEW(tableViewWkvAkAlleTeilnehmer, FittingTableView, widgetWkvAkAlleTeilnehmer);
    tableViewWkvAkAlleTeilnehmer->setSizePolicy(expandingBothWays);
    // Keeps the columns readable when the window shrinks. The column itself can need more than 400
    // px, since this layout keeps the style's margins and the heading row holds two long buttons.
    tableViewWkvAkAlleTeilnehmer->setMinimumWidth(400);
    // The shell adds the context menu's entries as the table's own actions.
    tableViewWkvAkAlleTeilnehmer->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Needed for the way of working that the tip above the table describes: mark several rows with
    // Ctrl or Shift, then use the right mouse button on all of them.
    tableViewWkvAkAlleTeilnehmer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableViewWkvAkAlleTeilnehmer->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewWkvAkAlleTeilnehmer->setSortingEnabled(true);
    verticalLayoutWkvAkAlleTeilnehmer->addWidget(tableViewWkvAkAlleTeilnehmer);
    horizontalLayoutWkvAkHorizontal->addWidget(widgetWkvAkAlleTeilnehmer, 5);

    // Middle column: the race's starters.
    KOVRA_NEW(widgetWkvAkStarter, QWidget, widgetWkvAkHorizontal);
    widgetWkvAkStarter->setSizePolicy(expandingBothWays);
    KOVRA_NEW(verticalLayoutWkvAkStarter, QVBoxLayout, widgetWkvAkStarter);
    // Without margins here and in the right column, the 12 px gap alone sets the distance between
    // them.
    verticalLayoutWkvAkStarter->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(horizontalLayoutWkvAkStarterKopf, QHBoxLayout);
    KOVRA_NEW(labelWkvAkStarter, QLabel, widgetWkvAkStarter);
    // The column is narrow at 1280 px: the heading wraps rather than cutting off the button.
    labelWkvAkStarter->setWordWrap(true);
    horizontalLayoutWkvAkStarterKopf->addWidget(labelWkvAkStarter);
    KOVRA_NEW(pushButtonWkvListenpunkteAktualisieren, QPushButton, widgetWkvAkStarter);
    // The bounds let the button shrink to 120 px before the column has to grow, and keep it from
    // spreading past 250 px on wide screens.
    pushButtonWkvListenpunkteAktualisieren->setMinimumWidth(120);
    pushButtonWkvListenpunkteAktualisieren->setMaximumWidth(250);
    horizontalLayoutWkvAkStarterKopf->addWidget(pushButtonWkvListenpunkteAktualisieren);
    verticalLayoutWkvAkStarter->addLayout(horizontalLayoutWkvAkStarterKopf);
    KOVRA_NEW(tableViewWkvAkStarter, FittingTableView, widgetWkvAkStarter);
    // MinimumExpanding normally treats the size hint as the least width. The explicit minimum of
    // 300 px below takes its place, so the table can be narrower than its hint.
    tableViewWkvAkStarter->setSizePolicy(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding));
    tableViewWkvAkStarter->setMinimumWidth(300);
    // No actions of its own: a right click opens no menu.
    tableViewWkvAkStarter->setContextMenuPolicy(Qt::ActionsContextMenu);
    // A click marks the whole starter, whichever column it hits, so the selection can be read as
    // rows.
    tableViewWkvAkStarter->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewWkvAkStarter->setSortingEnabled(true);
    verticalLayoutWkvAkStarter->addWidget(tableViewWkvAkStarter);
    horizontalLayoutWkvAkHorizontal->addWidget(widgetWkvAkStarter, 3);

    // Right column: the race's age groups to activate.
    KOVRA_NEW(widgetWkvAkAltersklassen, QWidget, widgetWkvAkHorizontal);
    // Preferred instead of Expanding horizontally: this column asks for no more than its hint, and
    // its share of extra width comes from the stretch factor 2 given at the end.
    widgetWkvAkAltersklassen->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding));
    KOVRA_NEW(verticalLayoutWkvAkAltersklassen, QVBoxLayout, widgetWkvAkAltersklassen);
    verticalLayoutWkvAkAltersklassen->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(labelWkvAkAltersklassen, QLabel, widgetWkvAkAltersklassen);
    verticalLayoutWkvAkAltersklassen->addWidget(labelWkvAkAltersklassen);
    // The two short buttons get a widget of their own so that they stand side by side, while the
    // wider one below takes a full row. The inner layout drops its margins to line up with the
    // table's edges.
    KOVRA_NEW(widgetWkvAkAkButtons, QWidget, widgetWkvAkAltersklassen);
    KOVRA_NEW(horizontalLayoutWkvAkAkButtons, QHBoxLayout, widgetWkvAkAkButtons);
    horizontalLayoutWkvAkAkButtons->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(pushButtonWkvAltersklassenNurDH, QPushButton, widgetWkvAkAkButtons);
    horizontalLayoutWkvAkAkButtons->addWidget(pushButtonWkvAltersklassenNurDH);
    KOVRA_NEW(pushButtonWkvAltersklassenAlle, QPushButton, widgetWkvAkAkButtons);
    horizontalLayoutWkvAkAkButtons->addWidget(pushButtonWkvAltersklassenAlle);
    verticalLayoutWkvAkAltersklassen->addWidget(widgetWkvAkAkButtons);
    KOVRA_NEW(pushButtonWkvAltersklassenMagic, QPushButton, widgetWkvAkAltersklassen);
    verticalLayoutWkvAkAltersklassen->addWidget(pushButtonWkvAltersklassenMagic);
    KOVRA_NEW(labelWkvAkHelptext2, QLabel, widgetWkvAkAltersklassen);
    labelWkvAkHelptext2->setFont(form_font(9, false));
    labelWkvAkHelptext2->setWordWrap(true);
    verticalLayoutWkvAkAltersklassen->addWidget(labelWkvAkHelptext2);
    KOVRA_NEW(tableViewWkvAkAltersklassen, FittingTableView, widgetWkvAkAltersklassen);
    tableViewWkvAkAltersklassen->setSizePolicy(expandingBothWays);
    // Least width 230 and greatest 400 px: on very wide screens this table stops growing. The cap
    // applies to the table and not to the column around it.
    tableViewWkvAkAltersklassen->setMinimumWidth(230);
    tableViewWkvAkAltersklassen->setMaximumWidth(400);
    // The menu consists of the actions added to this table, in the order in which they were added.
    // The help text above promises a right-click menu, so those actions need to be in place before
    // the user gets here.
    tableViewWkvAkAltersklassen->setContextMenuPolicy(Qt::ActionsContextMenu);
    tableViewWkvAkAltersklassen->setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalLayoutWkvAkAltersklassen->addWidget(tableViewWkvAkAltersklassen);
    horizontalLayoutWkvAkHorizontal->addWidget(widgetWkvAkAltersklassen, 2);
    return tabWkvStarterAltersklassen;
}

// Runs as part of retranslatePageTeilnehmer, after the builder has created the widgets. Several
// texts point at other controls by position, such as "oben" and "links", so a changed layout needs
// changed wording.
void Ui_PageTeilnehmer::retranslateTabWkvAltersklassen()
{
    labelWkvVorlagenTitel->setText(tr("Vorlagen"));
    labelWkvVorlagenBeschreibung->setText(tr("Hier können Altersklassensysteme verwaltet werden, die dann in "
                                             "einen Wettkampf importiert werden können."));
    // Overwrites whatever item stands first. The prompt must therefore stay at index 0; if a
    // template took its place, a language change would replace its name with the prompt on screen.
    comboBoxWkvVorlageBearbeiten->setItemText(0, tr("Vorlage auswählen"));
    pushButtonWkvVorlageKopieren->setText(tr("kopieren"));
    pushButtonWkvVorlageUmbenennen->setText(tr("umbenennen"));
    pushButtonWkvVorlageLoeschen->setText(tr("löschen"));
    pushButtonWkvVorlageAnlegen->setText(tr("neu"));
    // Explains the ordering rule for merging classes: strength 0 is the strongest, and merging
    // moves towards it. A youth class at -2 would go to -1, and a senior class at 2 would go to 1.
    // This is text only, so it has to be kept in step by hand with the code that merges. It
    // contains no tags, so Qt shows it as plain text and the escaped quotes appear as they are.
    labelWkvAltersklassenVorlagenHilfe->setText(
        tr("Hinweise: die Altersgrenzen müssen überschneidungsfrei sein und für jedes Geschlecht den gesamten "
           "Altersbereich der Teilnehmer abdecken. "
           "Die \"relative Stärke\" gibt die Richtung an, in der die Läufer bei der Zusammenlegung von "
           "Altersklassen der \"nächst stärkeren\" AK zugeordnet werden. "
           "Die stärkste Klasse je Geschlecht hat die relative Stärke 0. "
           "Schüler-/Jugendklassen haben negative relative Stärken, Senioren-Klassen haben positive Stärken. "
           "Bei einer Zusammenlegung wird \"Richtung 0\" zugeordnet. "
           "Sollen die Klassen in einer bestimmten Reihenfolge starten, ist die Startreihenfolgen-Spalte mit "
           "eindeutigen Zahlen zu füllen, sonst ist die Reihenfolge der Startgruppen nicht definiert."));

    labelWkvWettkampfAltersklassenTitel->setText(tr("Wettkampf-Altersklassen"));
    // "Oben" means the race box in the page header, which stays visible above the tabs. The table
    // below thus shows another race's classes when that box changes.
    labelWkvWettkampfAltersklassenBeschreibung->setText(
        tr("Hier kann das Altersklassen-System des oben ausgewählten Rennens bei Bedarf angepasst werden."));
    // "Links" is the template box of this tab's left column, so the wording holds only while the
    // template column stands there.
    pushButtonWkvAltersklassenImportVorlage->setText(tr("links ausgewählte Vorlage importieren"));
    // Starts with markup, so the label renders it as rich text and shows two paragraphs. The
    // second refers to pushButtonAksNeuBerechnen on the first tab: changing a class here does not
    // by itself update the class already assigned to a participant, hence the reminder.
    labelWkvWettkampfAltersklassenHilfe->setText(
        tr("<html><head/><body>"
           "<p>Tip: rechte Maustaste auf Zeilen zum Hinzufügen und Löschen, Doppelklick auf Zelle zum "
           "Bearbeiten</p>"
           "<p>Nach Änderungen bitte mit dem Button im Teilnehmer-Tab die AKs der Teilnehmer neu berechnen!</p>"
           "</body></html>"));
}

// Uses the mnemonics F, H, N and L. H and N also occur on the participants tab, which is harmless
// because Qt ignores shortcuts of widgets on a hidden tab; within one tab they must stay distinct,
// and the tab titles already use T, E, K and G.
void Ui_PageTeilnehmer::retranslateTabWkvStarterAltersklassen()
{
    labelWkvAkAlleTeilnehmer->setText(tr("verfügbare Teilnehmer"));
    pushButtonWkvDisziplinTeilnehmerHinzufuegen->setText(tr("alle &für Rennen gemeldete hinzufügen"));
    pushButtonWkvAlleTeilnehmerHinzufuegen->setText(tr("alle &hinzufügen"));
    labelWkVAkHelptext->setText(
        tr("Tip: Zeilen mit Strg+Klick oder Shift+Klick markieren. Rechte Maustaste auf Zeilen verwenden."));
    labelWkvAkStarter->setText(tr("Starter in diesem Rennen"));
    pushButtonWkvListenpunkteAktualisieren->setText(tr("Listenpunkte aktualisieren"));
    labelWkvAkAltersklassen->setText(tr("Altersklassen hinzufügen"));
    pushButtonWkvAltersklassenNurDH->setText(tr("&nur D/H"));
    pushButtonWkvAltersklassenAlle->setText(tr("a&lle"));
    // The number 3 is only part of the label here. A different threshold in the code behind the
    // button needs a new text, and so do the translations.
    pushButtonWkvAltersklassenMagic->setText(tr("mind. 3 TN pro Altersklasse"));
    // Tells the user what an empty table means: the race has no classes yet, and they come from
    // the age-group tab, by import or by hand. The steps of the tabs therefore build on each other
    // from left to right. The br tag makes the line break, since the text is rendered as HTML.
    labelWkvAkHelptext2->setText(
        tr("<html><head/><body><p>Tip: rechte Maustaste auf Zeilen<br/>"
           "Wenn diese Tabelle leer ist, zuerst im Altersklassen-Tab aus einer Vorlage importieren, oder selbst "
           "Klassen anlegen.</p></body></html>"));
}
