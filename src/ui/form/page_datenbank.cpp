#include "ui/form/page_datenbank.h"

#include "ui/form/formparts.h"
#include "ui/form/formmacros.h"

namespace {

// One row per tab, in tab order: the members and the object names of its widgets, its title
// (the name of the table or view shown), its description and how its table behaves.
struct DatenbankTab
{
    QWidget *Ui_PageDatenbank::*tab;
    const char *tabName;
    QVBoxLayout *Ui_PageDatenbank::*layout;
    const char *layoutName;
    QLabel *Ui_PageDatenbank::*label;
    const char *labelName;
    QTableView *Ui_PageDatenbank::*view;
    const char *viewName;
    const char *title;
    const char *description;
    QAbstractItemView::SelectionBehavior selection;
    bool sortable;
};

// The names are written once, so each member and its object name cannot differ.
#define KOVRA_DB_TAB(tab, layout, label, view)                                                        \
    &Ui_PageDatenbank::tab, #tab, &Ui_PageDatenbank::layout, #layout, &Ui_PageDatenbank::label, #label, \
        &Ui_PageDatenbank::view, #view

constexpr auto Rows = QAbstractItemView::SelectRows;
constexpr auto Cells = QAbstractItemView::SelectItems;

const DatenbankTab datenbankTabs[] = {
    {KOVRA_DB_TAB(tabDbVeranstaltungen, verticalLayoutTabDbVeranstaltungen, labelDbVeranstaltungen, tableViewDbVeranstaltungen),
     QT_TRANSLATE_NOOP("MainWindow", "veranstaltungen"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Veranstaltungen umfassen mehrere Rennen und können sich über mehrere Tage "
                       "erstrecken."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbWettkaempfe, verticalLayoutTabDbWettkaempfe, labelDbWettkaempfe, tableViewDbWettkaempfe),
     QT_TRANSLATE_NOOP("MainWindow", "wettkaempfe"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Ein Wettkampf bildet ein einzelnes Rennen innerhalb einer Veranstaltung ab."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbWettkampfmodus, verticalLayoutTabDbWettkampfmodus, labelDbWettkampfmodus, tableViewDbWettkampfmodus),
     QT_TRANSLATE_NOOP("MainWindow", "wettkampfmodus"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Der Wettkampfmodus bestimmt, ob Listenpunkte berücksichtigt werden, eine "
                       "Zuschlagsberechnung durchgeführt wird etc."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbAltersklassenVorlagen, verticalLayoutTabDbAltersklassenVorlagen, labelDbAltersklassenVorlagen, tableViewDbAltersklassenVorlagen),
     QT_TRANSLATE_NOOP("MainWindow", "altersklassen_vorlagen"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Namen von Vorlagen, die einen vollständigen Satz von Altersklassen enthalten, "
                       "die in Wettkämpfe importiert werden können."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbAltersklassenVorlagenAltersklassen, verticalLayoutTabDbAltersklassenVorlagenAltersklassen, labelDbAltersklassenVorlagenltersklassen, tableViewDbAltersklassenVorlagenAltersklassen),
     QT_TRANSLATE_NOOP("MainWindow", "ak_vorlagen_altersklassen"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Die laut Wettkampfordnung oder selbst definierten Altersklassen. Sie bilden die "
                       "Vorlage für die den Wettkämpfen tatsächlich zugeordneten Altersklassen."),
     Cells, false},
    {KOVRA_DB_TAB(tabDbWettkampfAltersklassen, verticalLayoutTabDbWettkampfAltersklassen, labelDbWettkampfAltersklassen, tableViewDbWettkampfAltersklassen),
     QT_TRANSLATE_NOOP("MainWindow", "wettkampf_altersklassen"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Die einem einzelnen Rennen zugeordneten Altersklassen."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbWettkaempfer, verticalLayoutTabDbWettkaempfer, labelDbWettkaempfer, tableViewDbWettkaempfer),
     QT_TRANSLATE_NOOP("MainWindow", "wettkaempfer"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Die zu einer Veranstaltung gemeldeten Teilnehmer. Sie können an mehreren Rennen "
                       "teilnehmen. Änderungen hier wirken sich auf alle Rennen der Veranstaltung aus."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbStarter, verticalLayoutTabDbStarter, labelDbStarter, tableViewDbStarter),
     QT_TRANSLATE_NOOP("MainWindow", "starter"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Die einem einzelnen Rennen zugeordneten Wettkämpfer."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbStartreihenfolge, verticalLayoutTabDbStartreihenfolge, labelDbStartreihenfolge, tableViewDbStartreihenfolge),
     QT_TRANSLATE_NOOP("MainWindow", "startreihenfolge"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Die Startreihenfolge für den 2. Lauf."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbZeiten, verticalLayoutTabDbZeiten, labelDbZeiten, tableViewDbZeiten),
     QT_TRANSLATE_NOOP("MainWindow", "zeiten"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Diese Tabelle stellt die Basis für die Ergebnisliste dar. Hier gibt es zu jedem "
                       "Lauf nur eine Zeile (in den Tabellen zeiten_log und ereignis_log können Starts "
                       "oder Zieldurchfahrten mehrfach aufgezeichnet werden)."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbZeitnahmeLogbuch, verticalLayoutTabDbZeitnahmeLogbuch, labelDbZeitenLog, tableViewDbZeitnahmeLogbuch),
     QT_TRANSLATE_NOOP("MainWindow", "zeiten_log"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Hier werden alle Start- und Zielauslösungen gespeichert, die aus einem "
                       "Webservice (nicht Websocket-Nachricht) der Quistor-Anlage empfangen wurden. Auch "
                       "Handzeitnahmen (negative Stationsnummern) werden hier gespeichert."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbEreignisLogbuch, verticalLayoutTabDbEreignisLogbuch, labelDbEreignisLogbuch, tableViewDbEreignisLogbuch),
     QT_TRANSLATE_NOOP("MainWindow", "ereignis_log"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "In dieser Tabelle werden alle Websocket-Nachrichten der Quistor-Anlage als "
                       "einzelne Ereignisse gespeichert. Die Speicherung hier ist unabhängig davon, ob "
                       "ein Wettkampf/Lauf ausgewählt war, als das Ereignis auftrat.\nHinweis: zu einer "
                       "Start- oder Zielauslösung kann es mehrere Einträge geben. Nach einer "
                       "Namensänderung eines Läufers oder einem Zeitstempeltausch sendet die Anlage "
                       "erneut eine Websocket-Nachricht für das/die betroffene(n) Ereignis(se)."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbVStarter, verticalLayoutTabDbVStarter, labelDbVStarter, tableViewDbVStarter),
     QT_TRANSLATE_NOOP("MainWindow", "v_starter"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine View, die Daten aus den Tabellen starter, wettkaempfer, "
                       "wettkampf_altersklassen und altersklassen aggregiert."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbVStartliste, verticalLayoutTabDbVStartliste, labelDbVStartliste, tableViewDbVStartliste),
     QT_TRANSLATE_NOOP("MainWindow", "v_startliste"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine View, die Daten aus den Tabellen starter, wettkaempfer, "
                       "wettkampf_altersklassen und altersklassen aggregiert. Sie ist Basis für Anzeige "
                       "der Startliste."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbVErgebnisliste, verticalLayoutTabDbVErgebnisliste, labelDBVErgebnisliste, tableViewDbVErgebnisliste),
     QT_TRANSLATE_NOOP("MainWindow", "v_ergebnisliste"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine View, die Daten aus den Tabellen starter, wettkaempfer, "
                       "wettkampf_altersklassen, altersklassen, zeiten und zeiten_gueltigkeit "
                       "aggregiert. Sie ist Basis für die Anzeige der Ergebnisliste."),
     Rows, true},
    {KOVRA_DB_TAB(tabDbQuistorStationen, verticalLayoutTabDbQuistorStationen, labelDbQuistorStationen, tableViewDbQuistorStationen),
     QT_TRANSLATE_NOOP("MainWindow", "quistor_stationen"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine Lookup-Tabelle für die IDs der Quistor Geräte. Änderungen können "
                       "zum Absturz des Programms führen!"),
     Rows, true},
    {KOVRA_DB_TAB(tabDbZeitenGueltigkeit, verticalLayoutTabDbZeitenGueltigkeit, labelDbZeitenGueltigkeit, tableViewDbZeitenGueltigkeit),
     QT_TRANSLATE_NOOP("MainWindow", "zeiten_gueltigkeit"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Dies ist eine Lookup-Tabelle für die Status von Laufzeiten. Änderungen führen "
                       "zum Absturz des Programms!"),
     Rows, true},
    {KOVRA_DB_TAB(tabDbDsvPunktelisten, verticalLayoutTabDbDsvPunktelisten, labelDbDsvPunktelisten, tableViewDbDsvPunktelisten),
     QT_TRANSLATE_NOOP("MainWindow", "dsv_punktelisten"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Informationen über importierte DSV-Listen für Aktive, Schüler und Kinder"),
     Cells, true},
    {KOVRA_DB_TAB(tabDbDsvPunkte, verticalLayoutTabDbDsvPunkte, labelDbDsvPunkte, tableViewDbDsvPunkte),
     QT_TRANSLATE_NOOP("MainWindow", "dsv_punkte"),
     QT_TRANSLATE_NOOP("MainWindow",
                       "In den importierten DSV-Punktelisten aufgeführte Wettkämpfer"),
     Cells, true},
};

#undef KOVRA_DB_TAB

// The event log's description holds a line break, so it is the one label shown as plain text.
constexpr int ereignisLogbuchIndex = 11;
// The tab the form starts on ("dsv_punktelisten"); the shell selects tab 0 on every visit.
constexpr int startTabIndex = 17;

} // namespace

void Ui_PageDatenbank::setupPageDatenbank(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageDatenbank, QWidget, stackedWidget);
    KOVRA_NEW(verticalLayoutPageDatenbank, QVBoxLayout, pageDatenbank);
    verticalLayoutPageDatenbank->setContentsMargins(0, 0, 0, 0);
    KOVRA_NEW(pageDatenbankContentarea, QWidget, pageDatenbank);
    KOVRA_NEW(verticalLayoutPageDatenbankContentarea, QVBoxLayout, pageDatenbankContentarea);
    verticalLayoutPageDatenbankContentarea->setContentsMargins(0, 0, 0, 0);
    verticalLayoutPageDatenbank->addWidget(pageDatenbankContentarea);

    setupDatenbankHeader();

    KOVRA_NEW(tabWidgetDatenbank, RefreshingTabWidget, pageDatenbankContentarea);
    for (int index = 0; index < int(std::size(datenbankTabs)); ++index) {
        const DatenbankTab &row = datenbankTabs[index];
        auto *tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(row.tabName));
        tab->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(tab);
        layout->setObjectName(QString::fromLatin1(row.layoutName));
        layout->setContentsMargins(0, 0, 0, 0);

        auto *label = new QLabel(tab);
        label->setObjectName(QString::fromLatin1(row.labelName));
        label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        label->setIndent(3);
        if (index == ereignisLogbuchIndex)
            label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);

        auto *view = new QTableView(tab);
        view->setObjectName(QString::fromLatin1(row.viewName));
        // The shell adds the view's context actions ("Ansicht aktualisieren", ...) to the view.
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->setSelectionBehavior(row.selection);
        view->setSortingEnabled(row.sortable);
        layout->addWidget(view, 1);

        tabWidgetDatenbank->addTab(tab, QString());
        this->*row.tab = tab;
        this->*row.layout = layout;
        this->*row.label = label;
        this->*row.view = view;
    }
    tabWidgetDatenbank->setCurrentIndex(startTabIndex);
    verticalLayoutPageDatenbankContentarea->addWidget(tabWidgetDatenbank, 1);

    stackedWidget->addWidget(pageDatenbank);
}

void Ui_PageDatenbank::setupDatenbankHeader()
{
    KOVRA_NEW(widgetDatenbankHeader, QWidget, pageDatenbankContentarea);
    KOVRA_NEW(horizontalLayoutDatenbankHeader, QHBoxLayout, widgetDatenbankHeader);
    // -1 keeps the style's margin on the right.
    horizontalLayoutDatenbankHeader->setContentsMargins(6, 0, -1, 6);

    KOVRA_NEW(pageDatenbankTitle, QLabel, widgetDatenbankHeader);
    pageDatenbankTitle->setFont(formFont(13, true));
    horizontalLayoutDatenbankHeader->addWidget(pageDatenbankTitle);
    horizontalLayoutDatenbankHeader->addItem(new QSpacerItem(40, 20, QSizePolicy::Preferred, QSizePolicy::Minimum));

    // The frame puts both buttons into `buttonGroupDbDisplayType`.
    KOVRA_NEW(radioButtonDbRawData, QRadioButton, widgetDatenbankHeader);
    horizontalLayoutDatenbankHeader->addWidget(radioButtonDbRawData);
    KOVRA_NEW(radioButtonDbStyledData, QRadioButton, widgetDatenbankHeader);
    radioButtonDbStyledData->setChecked(true);
    horizontalLayoutDatenbankHeader->addWidget(radioButtonDbStyledData);
    horizontalLayoutDatenbankHeader->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    verticalLayoutPageDatenbankContentarea->addWidget(widgetDatenbankHeader);
}

void Ui_PageDatenbank::retranslatePageDatenbank()
{
    pageDatenbankTitle->setText(tr("Datenbank"));
    radioButtonDbRawData->setText(tr("Rohdaten"));
    radioButtonDbStyledData->setText(tr("formatierte Daten"));
    for (const DatenbankTab &row : datenbankTabs) {
        tabWidgetDatenbank->setTabText(tabWidgetDatenbank->indexOf(this->*row.tab), tr(row.title));
        (this->*row.label)->setText(tr(row.description));
    }
}
