#pragma once
// The preparation pages' widgets, split by the topic that owns them. `WkvController` builds each
// part from the generated form and hands it to its topic alone; a topic that must change a widget
// of another part asks that part's owner. A topic that only reads another's widget gets it by
// const pointer or reference. The fields keep the form's names, so a search for a widget finds
// its owner.
//
// The header boxes of the participants page belong to `Participants`; the other topics read the
// chosen event and race through `ChosenRace`. `MdbImport` reads the events view by const
// reference; the imports' dialogs open over the page stack.

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTextEdit;
class QWidget;

// `StartList`: the start-list tab (tab 3) of the participants page.
struct StartListWidgets
{
    // Read only: the participants page, which fills nothing while in the back.
    const QWidget *pageTeilnehmerAltersklassen;
    QRadioButton *radioButtonStartlisteLauf1;
    QRadioButton *radioButtonStartlisteLauf2;
    QStackedWidget *stackedWidgetWkvStartliste;
    QComboBox *comboBoxWkvStartreihenfolgeLauf1;
    const QLineEdit *lineEditWkvStartlisteNummernAuslassen;
    QRadioButton *radioButtonStartberechtigtLauf2Gueltige;
    QRadioButton *radioButtonStartberechtigtLauf2Alle;
    QComboBox *comboBoxWkvStartreihenfolgeLauf2;
    const QCheckBox *checkBoxStartlisteLogoDrucken;
    QTableView *tableViewWkvStartliste;
    QTextEdit *textEditWkvStartlisteVorschau;
    QTextEdit *textEditWkvVerteilliste;
};

// `AgeGroups`: the templates and the race's groups (tab 1), and the competitors, starters and
// groups of the race (tab 2).
struct AgeGroupsWidgets
{
    // Read only: the participants page, which fills nothing while in the back.
    const QWidget *pageTeilnehmerAltersklassen;
    // Tab 1.
    QComboBox *comboBoxWkvVorlageBearbeiten;
    QTableView *tableViewWkvVorlagen;
    QTableView *tableViewWkvWettkampfAltersklassen;
    // Tab 2.
    QTableView *tableViewWkvAkAlleTeilnehmer;
    QTableView *tableViewWkvAkStarter;
    QTableView *tableViewWkvAkAltersklassen;
};

// `Participants`: the header boxes, the tabs and the competitors (tab 0).
struct ParticipantsWidgets
{
    // The header boxes, which `ChosenRace` reads for the other topics.
    QComboBox *comboBoxWkvAktuelleVeranstaltung;
    QComboBox *comboBoxWkvAkWettkampf;
    QTabWidget *tabWidgetWkvTeilnehmer;
    QTableView *tableViewWkvTeilnehmer;
    // Read only: the event and race marked on the events page.
    const QTableView *tableViewWkvVeranstaltungen;
    const QTableView *tableViewWkvWettkaempfe;
};

// `EventsAndRaces`: the events page.
struct EventsAndRacesWidgets
{
    // The page; the race dialog opens over it.
    QWidget *pageVeranstaltungen;
    QTableView *tableViewWkvVeranstaltungen;
    QTableView *tableViewWkvWettkaempfe;
    QPushButton *pushButtonWkvTeilnehmerAkStartliste;
};

// `PointsLists`: the points-list page.
struct PointsListsWidgets
{
    QComboBox *comboBoxWkvDSVPunktelisten;
    const QLineEdit *lineEditWkvPunktelistenSuche;
    QTableView *tableViewWkvDSVPunktelisten;
};
