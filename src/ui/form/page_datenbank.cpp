/*
 * Builds the page that shows the race database, one tab per table or view, and sets its texts.
 * What differs between the tabs sits in one static table; a loop turns each row into a tab with a
 * description label above a table view and stores the new widgets in the members the row points
 * to. No data is loaded here: the views are created without a model. Titles and descriptions stay
 * empty during construction and are filled in by the translation pass, which walks the same table,
 * so setup has to run first.
 */
#include "ui/form/page_datenbank.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

namespace {

// One row per tab, in tab order: the members and the object names of its widgets, its title
// (the name of the table or view shown), its description and how its table behaves.
struct DatenbankTab
{
    // A pointer to member names a field of the page without needing a page object. One constant
    // table can therefore serve any instance, and this->*row.tab picks the real field when a page
    // is built or translated.
    QWidget *Ui_PageDatenbank::*tab;
    // Object name of the tab page, and also the stem from which the name of its layout is formed.
    const char *tabName;
    QLabel *Ui_PageDatenbank::*label;
    const char *labelName;
    QTableView *Ui_PageDatenbank::*view;
    const char *viewName;
    // Source text and at the same time the key by which tr() finds the translation. It is stored
    // untranslated, as is the description, because the lookup happens only in
    // retranslatePageDatenbank.
    const char *title;
    const char *description;
    QAbstractItemView::SelectionBehavior selection;
    // True lets a click on a column header sort the view; only ak_vorlagen_altersklassen has it
    // off.
    bool sortable;
};

// The names are written once, so each member and its object name cannot differ.
#define KOVRA_DB_TAB(tab, label, view) \
    &Ui_PageDatenbank::tab, #tab, &Ui_PageDatenbank::label, #label, &Ui_PageDatenbank::view, #view

// With Rows a click selects the whole line, with Cells just the field clicked. Cells is used for
// ak_vorlagen_altersklassen, dsv_punktelisten and dsv_punkte.
constexpr auto Rows = QAbstractItemView::SelectRows;
constexpr auto Cells = QAbstractItemView::SelectItems;

// A row's position is its tab index, and other places count on it: ereignisLogbuchIndex is 11 and
// the start index of tabWidgetDatenbank is 17, so a row inserted before them shifts both targets.
// A new row also needs its three members in the struct. QT_TRANSLATE_NOOP leaves the literal
// unchanged and only marks it for extraction; its context has to stay "MainWindow", the one this
// struct's tr() searches.
const DatenbankTab datenbankTabs[] = {
    {KOVRA_DB_TAB(tabDbVeranstaltungen, labelDbVeranstaltungen, tableViewDbVeranstaltungen),
     QT_TRANSLATE_NOOP("MainWindow", "veranstaltungen"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Veranstaltungen umfassen mehrere Rennen und können sich über mehrere Tage erstrecken."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbWettkaempfe, labelDbWettkaempfe, tableViewDbWettkaempfe),
     QT_TRANSLATE_NOOP("MainWindow", "wettkaempfe"),
     QT_TRANSLATE_NOOP("MainWindow", "Ein Wettkampf bildet ein einzelnes Rennen innerhalb einer Veranstaltung ab."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbWettkampfmodus, labelDbWettkampfmodus, tableViewDbWettkampfmodus),
     QT_TRANSLATE_NOOP("MainWindow", "wettkampfmodus"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Der Wettkampfmodus bestimmt, ob Listenpunkte berücksichtigt werden, eine Zuschlagsberechnung "
                       "durchgeführt wird etc."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbAltersklassenVorlagen, labelDbAltersklassenVorlagen, tableViewDbAltersklassenVorlagen),
     QT_TRANSLATE_NOOP("MainWindow", "altersklassen_vorlagen"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Namen von Vorlagen, die einen vollständigen Satz von Altersklassen enthalten, die in "
                       "Wettkämpfe importiert werden können."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbAltersklassenVorlagenAltersklassen, labelDbAltersklassenVorlagenltersklassen,
                  tableViewDbAltersklassenVorlagenAltersklassen),
     QT_TRANSLATE_NOOP("MainWindow", "ak_vorlagen_altersklassen"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Die laut Wettkampfordnung oder selbst definierten Altersklassen. Sie bilden die Vorlage für "
                       "die den Wettkämpfen tatsächlich zugeordneten Altersklassen."),
     Cells, false},
    {KOVRA_DB_TAB(tabDbWettkampfAltersklassen, labelDbWettkampfAltersklassen, tableViewDbWettkampfAltersklassen),
     QT_TRANSLATE_NOOP("MainWindow", "wettkampf_altersklassen"),
     QT_TRANSLATE_NOOP("MainWindow", "Die einem einzelnen Rennen zugeordneten Altersklassen."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbWettkaempfer, labelDbWettkaempfer, tableViewDbWettkaempfer),
     QT_TRANSLATE_NOOP("MainWindow", "wettkaempfer"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Die zu einer Veranstaltung gemeldeten Teilnehmer. Sie können an mehreren Rennen teilnehmen. "
                       "Änderungen hier wirken sich auf alle Rennen der Veranstaltung aus."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbStarter, labelDbStarter, tableViewDbStarter),
     QT_TRANSLATE_NOOP("MainWindow", "starter"),
     QT_TRANSLATE_NOOP("MainWindow", "Die einem einzelnen Rennen zugeordneten Wettkämpfer."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbStartreihenfolge, labelDbStartreihenfolge, tableViewDbStartreihenfolge),
     QT_TRANSLATE_NOOP("MainWindow", "startreihenfolge"),
     QT_TRANSLATE_NOOP("MainWindow", "Die Startreihenfolge für den 2. Lauf."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbZeiten, labelDbZeiten, tableViewDbZeiten),
     QT_TRANSLATE_NOOP("MainWindow", "zeiten"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Diese Tabelle stellt die Basis für die Ergebnisliste dar. Hier gibt es zu jedem Lauf nur "
                       "eine Zeile (in den Tabellen zeiten_log und ereignis_log können Starts oder Zieldurchfahrten "
                       "mehrfach aufgezeichnet werden)."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbZeitnahmeLogbuch, labelDbZeitenLog, tableViewDbZeitnahmeLogbuch),
     QT_TRANSLATE_NOOP("MainWindow", "zeiten_log"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Hier werden alle Start- und Zielauslösungen gespeichert, die aus einem Webservice (nicht "
                       "Websocket-Nachricht) der Quistor-Anlage empfangen wurden. Auch Handzeitnahmen (negative "
                       "Stationsnummern) werden hier gespeichert."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbEreignisLogbuch, labelDbEreignisLogbuch, tableViewDbEreignisLogbuch),
     QT_TRANSLATE_NOOP("MainWindow", "ereignis_log"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "In dieser Tabelle werden alle Websocket-Nachrichten der Quistor-Anlage als einzelne "
                       "Ereignisse gespeichert. Die Speicherung hier ist unabhängig davon, ob ein Wettkampf/Lauf "
                       "ausgewählt war, als das Ereignis auftrat.\nHinweis: zu einer Start- oder Zielauslösung kann "
                       "es mehrere Einträge geben. Nach einer Namensänderung eines Läufers oder einem "
                       "Zeitstempeltausch sendet die Anlage erneut eine Websocket-Nachricht für das/die "
                       "betroffene(n) Ereignis(se)."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbVStarter, labelDbVStarter, tableViewDbVStarter),
     QT_TRANSLATE_NOOP("MainWindow", "v_starter"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine View, die Daten aus den Tabellen starter, wettkaempfer, "
                       "wettkampf_altersklassen und altersklassen aggregiert."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbVStartliste, labelDbVStartliste, tableViewDbVStartliste),
     QT_TRANSLATE_NOOP("MainWindow", "v_startliste"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine View, die Daten aus den Tabellen starter, wettkaempfer, "
                       "wettkampf_altersklassen und altersklassen aggregiert. Sie ist Basis für Anzeige der "
                       "Startliste."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbVErgebnisliste, labelDBVErgebnisliste, tableViewDbVErgebnisliste),
     QT_TRANSLATE_NOOP("MainWindow", "v_ergebnisliste"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine View, die Daten aus den Tabellen starter, wettkaempfer, "
                       "wettkampf_altersklassen, altersklassen, zeiten und zeiten_gueltigkeit aggregiert. Sie ist "
                       "Basis für die Anzeige der Ergebnisliste."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbQuistorStationen, labelDbQuistorStationen, tableViewDbQuistorStationen),
     QT_TRANSLATE_NOOP("MainWindow", "quistor_stationen"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine Lookup-Tabelle für die IDs der Quistor Geräte. Änderungen können zum Absturz "
                       "des Programms führen!"),
     Rows, true},
    {KOVRA_DB_TAB(tabDbZeitenGueltigkeit, labelDbZeitenGueltigkeit, tableViewDbZeitenGueltigkeit),
     QT_TRANSLATE_NOOP("MainWindow", "zeiten_gueltigkeit"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine Lookup-Tabelle für die Status von Laufzeiten. Änderungen führen zum Absturz "
                       "des Programms!"),
     Rows, true},
    {KOVRA_DB_TAB(tabDbDsvPunktelisten, labelDbDsvPunktelisten, tableViewDbDsvPunktelisten),
     QT_TRANSLATE_NOOP("MainWindow", "dsv_punktelisten"),
     QT_TRANSLATE_NOOP("MainWindow", "Informationen über importierte DSV-Listen für Aktive, Schüler und Kinder"),
     Cells, true},
    {KOVRA_DB_TAB(tabDbDsvPunkte, labelDbDsvPunkte, tableViewDbDsvPunkte),
     QT_TRANSLATE_NOOP("MainWindow", "dsv_punkte"),
     QT_TRANSLATE_NOOP("MainWindow", "In den importierten DSV-Punktelisten aufgeführte Wettkämpfer"),
     Cells, true},
};

#undef KOVRA_DB_TAB

// The event log's description holds a line break, so it is the one label shown as plain text.
constexpr int ereignisLogbuchIndex = 11;

} // namespace

void Ui_PageDatenbank::setupPageDatenbank(QStackedWidget *stackedWidget)
{
    // Having the stack as parent does not make the widget one of its pages; that takes the
    // addWidget call at the end.
    KOVRA_NEW(pageDatenbank, StackPage, stackedWidget);
    KOVRA_NEW(verticalLayoutPageDatenbank, QVBoxLayout, pageDatenbank);
    verticalLayoutPageDatenbank->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(pageDatenbankContentarea, QWidget, pageDatenbank);
    KOVRA_NEW(verticalLayoutPageDatenbankContentarea, QVBoxLayout, pageDatenbankContentarea);
    verticalLayoutPageDatenbankContentarea->setContentsMargins(0, 0, 0, 0);
    verticalLayoutPageDatenbank->addWidget(pageDatenbankContentarea);

    // Has to follow the creation of the content area's layout, to which it adds the header, and
    // precede the adding of the tab widget, because a vertical layout stacks its items in the
    // order they are added.
    setupDatenbankHeader();

    KOVRA_NEW(tabWidgetDatenbank, RefreshingTabWidget, pageDatenbankContentarea);
    for (int index = 0; index < int(std::size(datenbankTabs)); ++index) {
        const DatenbankTab &row = datenbankTabs[index];
        // Created without a parent; addTab below hands it to the tab widget, which owns it from
        // then on. The label and the view get the tab as parent and are deleted with it.
        auto *tab = new StackPage;
        tab->setObjectName(QString::fromLatin1(row.tabName));
        tab->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(tab);
        // Works on a copy, so the tab keeps its own name: tabDbStarter becomes TabDbStarter here,
        // and the layout is called verticalLayoutTabDbStarter. Access to the first character needs
        // a non-empty name, which holds because KOVRA_DB_TAB makes it from a member's name.
        QString tabName = QString::fromLatin1(row.tabName);
        tabName[0] = tabName[0].toUpper();
        layout->setObjectName(QStringLiteral("verticalLayout") + tabName);
        layout->setContentsMargins(0, 0, 0, 0);

        auto *label = new QLabel(tab);
        label->setObjectName(QString::fromLatin1(row.labelName));
        label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        // Counted in pixels. With this alignment it applies to the left and the top edge and keeps
        // the text off the border, although the layout has no margins.
        label->setIndent(3);
        // Index 11 is the twelfth row, ereignis_log, and the constant has to move along with that
        // row. As plain text the \n gives a new line, while rich text would treat it as a space.
        // The other labels keep QLabel's default, which guesses the format from the text.
        if (index == ereignisLogbuchIndex)
            label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);

        auto *view = new QTableView(tab);
        view->setObjectName(QString::fromLatin1(row.viewName));
        // The shell adds the view's context actions ("Ansicht aktualisieren", ...) to the view.
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->setSelectionBehavior(row.selection);
        view->setSortingEnabled(row.sortable);
        // Stretch 1 against the label's 0 gives the spare height to the table, while the label
        // keeps what its wrapped text needs.
        layout->addWidget(view, 1);

        // addTab appends, so the tab gets the index of its row. The title stays empty until
        // retranslatePageDatenbank finds the tab again through the member stored next.
        tabWidgetDatenbank->addTab(tab, QString());
        // The dot binds tighter than ->*, so this means this->*(row.tab). For the row of
        // tabDbStarter these three lines set tabDbStarter, labelDbStarter and tableViewDbStarter.
        this->*row.tab = tab;
        this->*row.label = label;
        this->*row.view = view;
    }
    verticalLayoutPageDatenbankContentarea->addWidget(tabWidgetDatenbank, 1);

    // Appending gives the page the next free index, so its number depends on setupUi calling the
    // page builders in their fixed order.
    stackedWidget->addWidget(pageDatenbank);
}

// Builds the line above the tabs from the title and the two radio buttons. It uses
// pageDatenbankContentarea as parent and adds the header to that widget's layout, so both must
// exist before the call.
void Ui_PageDatenbank::setupDatenbankHeader()
{
    KOVRA_NEW(widgetDatenbankHeader, QWidget, pageDatenbankContentarea);
    KOVRA_NEW(horizontalLayoutDatenbankHeader, QHBoxLayout, widgetDatenbankHeader);
    // -1 keeps the style's margin on the right.
    horizontalLayoutDatenbankHeader->setContentsMargins(6, 0, -1, 6);

    KOVRA_NEW(pageDatenbankTitle, QLabel, widgetDatenbankHeader);
    pageDatenbankTitle->setFont(form_font(13, true));
    horizontalLayoutDatenbankHeader->addWidget(pageDatenbankTitle);
    // addItem passes the spacer to the layout, which deletes it later.
    horizontalLayoutDatenbankHeader->addItem(new QSpacerItem(40, 20, QSizePolicy::Preferred, QSizePolicy::Minimum));

    // The frame puts both buttons into `buttonGroupDbDisplayType` and checks "formatierte Daten".
    KOVRA_NEW(radioButtonDbRawData, QRadioButton, widgetDatenbankHeader);
    horizontalLayoutDatenbankHeader->addWidget(radioButtonDbRawData);
    KOVRA_NEW(radioButtonDbStyledData, QRadioButton, widgetDatenbankHeader);
    horizontalLayoutDatenbankHeader->addWidget(radioButtonDbStyledData);
    // Expanding claims surplus width ahead of the Preferred spacer before the buttons, so the
    // buttons stay near the title instead of drifting to the right edge.
    horizontalLayoutDatenbankHeader->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    verticalLayoutPageDatenbankContentarea->addWidget(widgetDatenbankHeader);
}

// Writes through the pointers set by setupPageDatenbank, so that has to come first. Repeated calls
// only replace texts.
void Ui_PageDatenbank::retranslatePageDatenbank()
{
    pageDatenbankTitle->setText(tr("Datenbank"));
    radioButtonDbRawData->setText(tr("Rohdaten"));
    radioButtonDbStyledData->setText(tr("formatierte Daten"));
    for (const DatenbankTab &row : datenbankTabs) {
        // Asking for the index by widget puts each title on its own tab even if the tabs no longer
        // stand in table order. tr() can match text known only at run time because the table
        // marked the same literals. The label line needs its parentheses, since -> binds tighter
        // than ->*.
        tabWidgetDatenbank->setTabText(tabWidgetDatenbank->indexOf(this->*row.tab), tr(row.title));
        (this->*row.label)->setText(tr(row.description));
    }
}
