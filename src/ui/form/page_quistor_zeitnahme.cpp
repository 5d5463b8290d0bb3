// Tab 1 "Zeitnahme" of the timing page: start queue, start list, runners on course and times.

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/form/page_quistor.h"
#include "ui/widgets.h"

namespace {

// The queue and on-course tables stay small whatever the window height.
void shapeShortTable(QTableView *table)
{
    // The minimum and maximum bind in the layout whatever size policy the table has: even with an
    // Expanding policy it gets between 70 and 110 pixels of height, and further rows are reached
    // by scrolling. The width stays free.
    table->setMinimumHeight(70);
    table->setMaximumHeight(110);
    table->verticalHeader()->setVisible(false);
}

} // namespace

// Builds the widgets from the outside in: the page, then the left and right columns, then each
// column's content from top to bottom, since the order of the addWidget() calls is the order on
// screen. tabWidgetQuistor must exist before the call. No label or button gets its text here; that
// is left to retranslateQuistorZeitnahmeTab(), which uses the pointers filled here and so has to
// run afterwards.
void Ui_PageQuistor::setupQuistorZeitnahmeTab()
{
    KOVRA_NEW(tabQuistorZeitnahme, StackPage, tabWidgetQuistor);
    tabQuistorZeitnahme->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tabQuistorZeitnahme->setAutoFillBackground(true);
    KOVRA_NEW(horizontalLayoutTabQuistorZeitnahme, QHBoxLayout, tabQuistorZeitnahme);
    horizontalLayoutTabQuistorZeitnahme->setContentsMargins(9, 9, 9, 9);
    horizontalLayoutTabQuistorZeitnahme->setSpacing(12);

    // Both columns have the same stretch, so they keep equal widths.
    QSizePolicy columnPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    columnPolicy.setHorizontalStretch(3);

    KOVRA_NEW(widgetTabErgebnisseErgebnisse, QWidget, tabQuistorZeitnahme);
    widgetTabErgebnisseErgebnisse->setSizePolicy(columnPolicy);
    KOVRA_NEW(verticalLayoutQuistorErgebnisseErgebnisse, QVBoxLayout, widgetTabErgebnisseErgebnisse);
    // The inner margins add to the layout spacing: 3 on this side, 12 between the columns and 3 on
    // the right column's side make 18 pixels between the two contents.
    verticalLayoutQuistorErgebnisseErgebnisse->setContentsMargins(0, 0, 3, 0);
    verticalLayoutQuistorErgebnisseErgebnisse->setSpacing(7);
    // Short name for the parent of everything in the left column; Qt deletes these children
    // together with the column widget.
    QWidget *left = widgetTabErgebnisseErgebnisse;

    KOVRA_NEW(labelQuistorNaechsteLaeufer, QLabel, left);
    labelQuistorNaechsteLaeufer->setFont(form_font(11, true));
    // AlignLeading and AlignLeft are the same flag in Qt, so the pair means one thing: left,
    // mirrored in right-to-left layouts. AlignBottom keeps the caption close to the table below it
    // when the label is taller than its text.
    labelQuistorNaechsteLaeufer->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignBottom);
    verticalLayoutQuistorErgebnisseErgebnisse->addWidget(labelQuistorNaechsteLaeufer);

    KOVRA_NEW(tableViewQuistorPending, FittingTableView, left, FittingTableView::Widths::GrowOnly);
    tableViewQuistorPending->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    shapeShortTable(tableViewQuistorPending);
    tableViewQuistorPending->setFont(form_font(11, false));
    tableViewQuistorPending->setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalLayoutQuistorErgebnisseErgebnisse->addWidget(tableViewQuistorPending);

    KOVRA_NEW(widgetQuistorZeitnahmeButtons, QWidget, left);
    // The row of buttons has a widget of its own, so the column treats it as one item, and it can
    // be hidden or disabled as a whole.
    KOVRA_NEW(horizontalLayoutQuistorZeitnahmeButtons, QHBoxLayout, widgetQuistorZeitnahmeButtons);
    KOVRA_NEW(pushButtonQuistorQueueNext, QPushButton, widgetQuistorZeitnahmeButtons);
    horizontalLayoutQuistorZeitnahmeButtons->addWidget(pushButtonQuistorQueueNext);
    KOVRA_NEW(pushButtonQuistorQueueSelected, QPushButton, widgetQuistorZeitnahmeButtons);
    horizontalLayoutQuistorZeitnahmeButtons->addWidget(pushButtonQuistorQueueSelected);
    KOVRA_NEW(pushButtonQuistorQueueAddOther, QPushButton, widgetQuistorZeitnahmeButtons);
    horizontalLayoutQuistorZeitnahmeButtons->addWidget(pushButtonQuistorQueueAddOther);
    verticalLayoutQuistorErgebnisseErgebnisse->addWidget(widgetQuistorZeitnahmeButtons);

    KOVRA_NEW(tableViewQuistorStartliste, FittingTableView, left);
    tableViewQuistorStartliste->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // With this policy a right click opens no menu by itself; the view emits
    // customContextMenuRequested, and whoever is connected to that signal has to show the menu.
    tableViewQuistorStartliste->setContextMenuPolicy(Qt::CustomContextMenu);
    // Single selection together with whole rows means at most one runner is marked, which the
    // button for the marked row relies on in its wording. Nothing may be marked at all, so code
    // reading the selection has to expect an empty one.
    tableViewQuistorStartliste->setSelectionMode(QAbstractItemView::SingleSelection);
    tableViewQuistorStartliste->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The start list is the one item in this column with a stretch factor, so spare height goes to
    // it while the captions, the buttons and the queue stay near their preferred heights.
    verticalLayoutQuistorErgebnisseErgebnisse->addWidget(tableViewQuistorStartliste, 1);

    KOVRA_NEW(labelQuistorStartlisteHinweise, QLabel, left);
    // Without word wrap the label would ask for the width of its longest line and could force the
    // whole column wider.
    labelQuistorStartlisteHinweise->setWordWrap(true);
    labelQuistorStartlisteHinweise->setIndent(1);
    verticalLayoutQuistorErgebnisseErgebnisse->addWidget(labelQuistorStartlisteHinweise);
    // No stretch is passed here, so the layout falls back on the horizontal stretch in the
    // widget's size policy. On a page 1030 pixels wide, margins of 18 and spacing of 12 leave
    // 1000, and 3 to 3 gives each column 500, unless a minimum width demands more. A stretch given
    // here would override columnPolicy.
    horizontalLayoutTabQuistorZeitnahme->addWidget(widgetTabErgebnisseErgebnisse);

    KOVRA_NEW(widgetTabErgebnisseActive, QWidget, tabQuistorZeitnahme);
    widgetTabErgebnisseActive->setSizePolicy(columnPolicy);
    KOVRA_NEW(verticalLayoutQuistorErgebnisseActive, QVBoxLayout, widgetTabErgebnisseActive);
    verticalLayoutQuistorErgebnisseActive->setContentsMargins(3, 0, 0, 0);
    QWidget *right = widgetTabErgebnisseActive;

    KOVRA_NEW(labelQuistorAufDerStrecke, QLabel, right);
    labelQuistorAufDerStrecke->setFont(form_font(11, true));
    labelQuistorAufDerStrecke->setWordWrap(true);
    verticalLayoutQuistorErgebnisseActive->addWidget(labelQuistorAufDerStrecke);

    KOVRA_NEW(tableViewQuistorActive, FittingTableView, right, FittingTableView::Widths::GrowOnly);
    shapeShortTable(tableViewQuistorActive);
    // Editing starts on a double click or the platform's edit key, not on plain typing or a single
    // click. The tooltip set in retranslateQuistorZeitnahmeTab() promises the double click, so the
    // two must be changed together.
    tableViewQuistorActive->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    tableViewQuistorActive->setSelectionMode(QAbstractItemView::SingleSelection);
    // Single cells are selected here, unlike in the other tables of this tab, which select whole
    // rows.
    tableViewQuistorActive->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Runners start and finish every few seconds: a scroll bar that came and went with them would
    // lay the table out anew and repaint it through the whole page each time.
    tableViewQuistorActive->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalLayoutQuistorErgebnisseActive->addWidget(tableViewQuistorActive);

    KOVRA_NEW(labelQuistorErgebnisse, QLabel, right);
    labelQuistorErgebnisse->setFont(form_font(11, true));
    verticalLayoutQuistorErgebnisseActive->addWidget(labelQuistorErgebnisse);

    KOVRA_NEW(widget_2, QWidget, right);
    KOVRA_NEW(horizontalLayoutQuistorErgebnisseButtons, QHBoxLayout, widget_2);
    horizontalLayoutQuistorErgebnisseButtons->setContentsMargins(0, 0, 0, 3);
    KOVRA_NEW(pushButtonQuistorFetchResults, QPushButton, widget_2);
    horizontalLayoutQuistorErgebnisseButtons->addWidget(pushButtonQuistorFetchResults);
    KOVRA_NEW(pushButtonQuistorResendEvents, QPushButton, widget_2);
    horizontalLayoutQuistorErgebnisseButtons->addWidget(pushButtonQuistorResendEvents);
    verticalLayoutQuistorErgebnisseActive->addWidget(widget_2);

    KOVRA_NEW(tableViewQuistorErgebnisse, FittingTableView, right, FittingTableView::Widths::GrowOnly);
    tableViewQuistorErgebnisse->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tableViewQuistorErgebnisse->setContextMenuPolicy(Qt::CustomContextMenu);
    tableViewQuistorErgebnisse->setSelectionMode(QAbstractItemView::SingleSelection);
    tableViewQuistorErgebnisse->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The row header is hidden directly rather than through shapeShortTable(), because that would
    // also cap the height at 110 pixels, and this table is meant to take the column's spare height
    // through its stretch of 1.
    tableViewQuistorErgebnisse->verticalHeader()->setVisible(false);
    verticalLayoutQuistorErgebnisseActive->addWidget(tableViewQuistorErgebnisse, 1);

    KOVRA_NEW(labelQuistorZeitnahmeHelptextHandzeit, QLabel, right);
    labelQuistorZeitnahmeHelptextHandzeit->setWordWrap(true);
    verticalLayoutQuistorErgebnisseActive->addWidget(labelQuistorZeitnahmeHelptextHandzeit);
    horizontalLayoutTabQuistorZeitnahme->addWidget(widgetTabErgebnisseActive);

    // addTab() appends, so the position of this tab depends on when this method runs relative to
    // the ones adding other tabs. The title is empty, and retranslateQuistorZeitnahmeTab() sets
    // the texts inside the page, not this title.
    tabWidgetQuistor->addTab(tabQuistorZeitnahme, QString());
}

// Only assigns texts and creates nothing, so it can be called again after a language change.
void Ui_PageQuistor::retranslateQuistorZeitnahmeTab()
{
    labelQuistorNaechsteLaeufer->setText(tr("Nächste Läufer am Start"));

    // The ampersand marks the Alt shortcut. The letters in this tab are n, m, v and f; a new
    // button needs another one, because Qt does not click a button when two visible ones share a
    // letter, but merely moves the focus between them.
    pushButtonQuistorQueueNext->setText(tr("&nächsten ⬆"));
    const QString queueNextHelp = tr("den nächsten Läufer in der Startliste zur Warteschlange am Start hinzufügen");
    pushButtonQuistorQueueNext->setToolTip(queueNextHelp);
    pushButtonQuistorQueueNext->setStatusTip(queueNextHelp);
    pushButtonQuistorQueueNext->setWhatsThis(queueNextHelp);

    pushButtonQuistorQueueSelected->setText(tr("&markierte Zeile ⬆"));
    // The tooltip is rich text, which Qt wraps, while a plain tooltip stays on one line. The
    // status tip and the help text below use a separate plain string, so a change of wording has
    // to be made in both.
    pushButtonQuistorQueueSelected->setToolTip(
        tr("<html><head/><body><p>den Läufer in der markierten Zeile zur Warteschlange am Start "
           "hinzufügen</p></body></html>"));
    const QString queueSelectedHelp = tr("den Läufer in der markierten Zeile zur Warteschlange am Start hinzufügen");
    pushButtonQuistorQueueSelected->setStatusTip(queueSelectedHelp);
    pushButtonQuistorQueueSelected->setWhatsThis(queueSelectedHelp);

    pushButtonQuistorQueueAddOther->setText(tr("anderen (z.B. &Vorläufer) ⬆"));
    const QString queueOtherHelp = tr("manuelle Eingabe der Startnummer des nächsten Läufers");
    pushButtonQuistorQueueAddOther->setToolTip(queueOtherHelp);
    pushButtonQuistorQueueAddOther->setStatusTip(queueOtherHelp);
    pushButtonQuistorQueueAddOther->setWhatsThis(queueOtherHelp);

    // QLabel does not open links by default but emits linkActivated with the href. The target is
    // part of the translatable string, so every translation has to keep it unchanged.
    labelQuistorStartlisteHinweise->setText(
        tr("<html><head/><body><p>Die Startreihenfolge im 2. DG richtet sich nach den Einstellungen im "
           "<a href=\"/wkv/startliste\"><span style=\"text-decoration: underline; color: rgb(0, 0, 128);\">"
           "Startlisten-Tab</span></a>.</p></body></html>"));
    labelQuistorStartlisteHinweise->setToolTip(
        tr("<html><head/><body><p>Die hier angezeigte Startreihenfolge für den 2. Durchgang richtet sich nach "
           "den zuletzt vorgenommenen Einstellungen auf der Seite Wettkampfvorbereitungen -&gt; "
           "Startliste/Auslosung,<br/>sofern dort bereits eine Startliste für den 2. Durchgang in der Vorschau "
           "angezeigt wurde.</p><p>Alle Läufer, die auf der Startliste des 1. Durchgangs aufgeführt waren, aber "
           "nicht für den 2. Durchgang<br/>startberechtigt sind, werden hier am Ende der Liste "
           "aufgeführt.</p></body></html>"));

    // The limit of three is display text here; the setup of the table puts no limit on its rows.
    labelQuistorAufDerStrecke->setText(tr("Auf der Strecke  –  maximal 3 Läufer gleichzeitig! Ein vierter Start "
                                          "würde nicht registriert werden!"));
    tableViewQuistorActive->setToolTip(tr("per Doppelklick einen (anderen) Starter zuweisen"));
    labelQuistorErgebnisse->setText(tr("Zeiten"));
    pushButtonQuistorFetchResults->setText(tr("&fehlende Zeiten abrufen (wenn websocket offline)"));
    pushButtonQuistorResendEvents->setText(tr("letzte Zeitstempel nochmal funken"));
    tableViewQuistorErgebnisse->setToolTip(tr("per Doppelklick Zeit einem (anderen) Starter zuweisen"));
    tableViewQuistorErgebnisse->setStatusTip(
        tr("per Doppelklick auf eine Zeile kann eine Zeit nachträglich einem (anderen) Starter zugewiesen "
           "werden"));
    // These keys are named as text and not bound here, so a changed shortcut needs a changed label
    // too.
    labelQuistorZeitnahmeHelptextHandzeit->setText(
        tr("Handzeit Start: Shift+Leertaste  –  Handzeit Ziel: Leertaste"));
}
