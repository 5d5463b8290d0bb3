/*
 * Assembles the main window: its size, ten stacked pages, menus with their actions, status bar,
 * radio button groups and texts. setupUi runs the stages from top to bottom, and their order
 * matters, because later ones look up or dereference widgets that earlier ones created. The pages
 * come from the inherited page structs; the button groups and the start indices reach into them by
 * object name, through findChild on the page stack. Texts are kept apart from construction in
 * retranslateUi, which then calls the matching function of each page.
 */
#include "ui/form/mainwindow_form.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"

namespace {

// The index each tab widget and stack shows when the form is new.
struct StartIndex
{
    // Compared with object names at run time, so a misspelt or renamed widget gives no compile
    // error; its row just has no effect.
    const char *objectName;
    int index;
};

// Indices count from 0 and follow the order in which pages and tabs are added. For example, 17 for
// tabWidgetDatenbank picks the eighteenth row of datenbankTabs, dsv_punktelisten, and 0 for
// stackedWidget picks the page set up first, Quistor. Inserting or moving a tab or page means
// adjusting the number here.
constexpr StartIndex startIndices[] = {
    {"stackedWidget", 0},
    {"tabWidgetQuistor", 0},
    {"tabWidgetWkvVeranstaltungen", 0},
    {"tabWidgetWkvTeilnehmer", 0},
    {"stackedWidgetWkvStartliste", 0},
    {"stackedWidgetErgebnisseVerbandswertung", 1},
    {"tabWidgetDatenbank", 17},
    {"tabWidgetWkvPunktelisten", 0},
};

// Starts from the application's default font and changes only the size, so the family and weight
// stay those of the application.
QFont actionFont()
{
    QFont font;
    font.setPointSize(11);
    return font;
}

// The radio buttons belong to the pages; the frame finds them by object name, so it needs to
// know nothing of the page structs' members.
void addToGroup(QButtonGroup *group, QWidget *root, const char *objectName, bool checked)
{
    // Searches all descendants of root, so it does not matter how deep a page nests its button.
    // Without a match the result is null, and the group goes without that button.
    auto *button = root->findChild<QRadioButton *>(QLatin1String(objectName));
    if (!button)
        return;
    // The button joins the group before its state is set, so an exclusive group already governs it
    // and unchecks the member that was checked before. The group does not own the button; the
    // button's parent widget does.
    group->addButton(button);
    button->setChecked(checked);
}

} // namespace

// Each stage relies on earlier ones: the page builders need stackedWidget, the button groups need
// the pages' radio buttons, retranslateUi writes through the pointers to menus, actions and page
// widgets, and setStartIndices needs tabs to select. The member pointers have no initial values in
// the class, so nothing may use them before this has run.
void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    setupWindow(MainWindow);

    KOVRA_NEW(centralwidget, QWidget, MainWindow);
    centralwidget->setEnabled(true);
    centralwidget->setAutoFillBackground(true);
    centralwidget->setFont(form_font(11));
    KOVRA_NEW(verticalLayoutCentralwidget, QVBoxLayout, centralwidget);
    // -1 leaves the left, top and right margins to the style; only the bottom is fixed, at 3
    // pixels.
    verticalLayoutCentralwidget->setContentsMargins(-1, -1, -1, 3);
    KOVRA_NEW(stackedWidget, QStackedWidget, centralwidget);
    stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stackedWidget->setFont(form_font(11, false));
    verticalLayoutCentralwidget->addWidget(stackedWidget);

    // The pages in the order of their fixed indices.
    setupPageQuistor(stackedWidget);
    setupPageVeranstaltungen(stackedWidget);
    setupPageTeilnehmer(stackedWidget);
    setupPageErgebnisse(stackedWidget);
    setupPageUrkunden(stackedWidget);
    setupPageSql(stackedWidget);
    setupPageDatenbank(stackedWidget);
    setupPageStartseite(stackedWidget);
    setupPageDbSchema(stackedWidget);
    setupPagePunktelisten(stackedWidget);

    MainWindow->setCentralWidget(centralwidget);
    setupMenus(MainWindow);
    setupButtonGroups(MainWindow);

    retranslateUi(MainWindow);
    setStartIndices();
}

void Ui_MainWindow::setupWindow(QMainWindow *MainWindow)
{
    // A name that the caller has already given the window is kept.
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName("MainWindow");
    MainWindow->resize(1800, 900);
    MainWindow->setMinimumSize(950, 600);
    MainWindow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    MainWindow->setFont(form_font(11));
    MainWindow->setToolTip(QString());
}

void Ui_MainWindow::setupMenus(QMainWindow *MainWindow)
{
    KOVRA_NEW(menubar, QMenuBar, MainWindow);
    menubar->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    menubar->setFont(form_font(11));
    // The menu bar as parent only settles the lifetime of the menus. They appear through the
    // addAction calls further down, whose order is the order on screen.
    KOVRA_NEW(menuDatei, QMenu, menubar);
    KOVRA_NEW(menuVorbereitung, QMenu, menubar);
    KOVRA_NEW(menuZeitnahme, QMenu, menubar);
    KOVRA_NEW(menuAuswertung, QMenu, menubar);
    KOVRA_NEW(menuDatenbank, QMenu, menubar);
    KOVRA_NEW(menuAnsicht, QMenu, menubar);
    KOVRA_NEW(menuHilfe, QMenu, menubar);
    menuHilfe->setFont(form_font(11));
    MainWindow->setMenuBar(menubar);

    KOVRA_NEW(statusBar, QStatusBar, MainWindow);
    statusBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont statusFont;
    statusFont.setFamilies({QStringLiteral("Ubuntu")});
    statusFont.setPointSize(10);
    statusBar->setFont(statusFont);
    statusBar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid silver; }"));
    MainWindow->setStatusBar(statusBar);

    KOVRA_NEW(actionStartseite, QAction, MainWindow);
    KOVRA_NEW(actionDatenbankWiederherstellen, QAction, MainWindow);
    KOVRA_NEW(actionDatenbankBackup, QAction, MainWindow);
    KOVRA_NEW(actionDatenbank_loeschen_und_neu_initialisieren, QAction, MainWindow);
    KOVRA_NEW(actionEinstellungen, QAction, MainWindow);
    KOVRA_NEW(actionBeenden, QAction, MainWindow);
    KOVRA_NEW(actionVeranstaltungen, QAction, MainWindow);
    KOVRA_NEW(actionTeilnehmer, QAction, MainWindow);
    KOVRA_NEW(actionPunktelisten, QAction, MainWindow);
    KOVRA_NEW(actionQuistor, QAction, MainWindow);
    KOVRA_NEW(actionErgebnisliste, QAction, MainWindow);
    KOVRA_NEW(actionUrkunden, QAction, MainWindow);
    KOVRA_NEW(actionDatenbank_anzeigen, QAction, MainWindow);
    KOVRA_NEW(actionSQL_Abfrage_ausfuehren, QAction, MainWindow);
    KOVRA_NEW(actionDatenbank_Schema_ueberpruefen, QAction, MainWindow);
    KOVRA_NEW(actionHell_normaler_Kontrast, QAction, MainWindow);
    KOVRA_NEW(actionHell_extremer_Kontrast, QAction, MainWindow);
    KOVRA_NEW(actionDunkel_normaler_Kontrast, QAction, MainWindow);
    KOVRA_NEW(actionDunkel_extremer_Kontrast, QAction, MainWindow);
    KOVRA_NEW(action_ueber_Velmor, QAction, MainWindow);
    KOVRA_NEW(actionRelease_Notes, QAction, MainWindow);
    // Reaches the actions created just above, whose parent is the window, but not each menu's
    // menuAction, which is a child of its menu. It has to follow the last action created, or later
    // ones would miss this font.
    for (QAction *action : MainWindow->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
        action->setFont(actionFont());
    // Comes after the loop, which would otherwise overwrite these two fonts.
    action_ueber_Velmor->setFont(form_font(11));
    actionRelease_Notes->setFont(form_font(11));

    menubar->addAction(menuDatei->menuAction());
    menubar->addAction(menuVorbereitung->menuAction());
    menubar->addAction(menuZeitnahme->menuAction());
    menubar->addAction(menuAuswertung->menuAction());
    menubar->addAction(menuDatenbank->menuAction());
    menubar->addAction(menuAnsicht->menuAction());
    menubar->addAction(menuHilfe->menuAction());
    menuDatei->addAction(actionStartseite);
    menuDatei->addSeparator();
    menuDatei->addAction(actionDatenbankWiederherstellen);
    menuDatei->addAction(actionDatenbankBackup);
    menuDatei->addAction(actionDatenbank_loeschen_und_neu_initialisieren);
    menuDatei->addSeparator();
    menuDatei->addAction(actionEinstellungen);
    menuDatei->addSeparator();
    menuDatei->addAction(actionBeenden);
    menuVorbereitung->addAction(actionVeranstaltungen);
    menuVorbereitung->addAction(actionTeilnehmer);
    menuVorbereitung->addAction(actionPunktelisten);
    menuZeitnahme->addAction(actionQuistor);
    menuAuswertung->addAction(actionErgebnisliste);
    menuAuswertung->addAction(actionUrkunden);
    menuDatenbank->addAction(actionDatenbank_anzeigen);
    menuDatenbank->addAction(actionSQL_Abfrage_ausfuehren);
    menuDatenbank->addAction(actionDatenbank_Schema_ueberpruefen);
    menuAnsicht->addAction(actionHell_normaler_Kontrast);
    menuAnsicht->addAction(actionHell_extremer_Kontrast);
    menuAnsicht->addAction(actionDunkel_normaler_Kontrast);
    menuAnsicht->addAction(actionDunkel_extremer_Kontrast);
    menuHilfe->addAction(action_ueber_Velmor);
    menuHilfe->addAction(actionRelease_Notes);
}

// Needs the finished pages, since the radio buttons are looked up below stackedWidget. In each
// pair exactly one button is meant to start checked: radioButtonSwltTypZeitenAdd and
// radioButtonDbStyledData.
void Ui_MainWindow::setupButtonGroups(QMainWindow *MainWindow)
{
    KOVRA_NEW(buttonGroupSwltTypZeiten, QButtonGroup, MainWindow);
    buttonGroupSwltTypZeiten->setExclusive(true);
    addToGroup(buttonGroupSwltTypZeiten, stackedWidget, "radioButtonSwltTypZeitenAdd", true);
    addToGroup(buttonGroupSwltTypZeiten, stackedWidget, "radioButtonSwltTypZeitenBest", false);

    KOVRA_NEW(buttonGroupDbDisplayType, QButtonGroup, MainWindow);
    buttonGroupDbDisplayType->setExclusive(true);
    addToGroup(buttonGroupDbDisplayType, stackedWidget, "radioButtonDbRawData", false);
    addToGroup(buttonGroupDbDisplayType, stackedWidget, "radioButtonDbStyledData", true);
}

void Ui_MainWindow::setStartIndices()
{
    for (const StartIndex &start : startIndices) {
        const QString name = QLatin1String(start.objectName);
        // findChild looks only at descendants, not at the object it is called on, so the outer
        // stack needs this comparison of its own. Other names are tried as a tab widget first,
        // then as a stack; a name that fits neither is passed over silently.
        if (stackedWidget->objectName() == name)
            stackedWidget->setCurrentIndex(start.index);
        else if (auto *tabs = stackedWidget->findChild<QTabWidget *>(name))
            tabs->setCurrentIndex(start.index);
        else if (auto *stack = stackedWidget->findChild<QStackedWidget *>(name))
            stack->setCurrentIndex(start.index);
    }
}

// Sets texts and creates nothing, so it can run again after a change of language, provided setupUi
// has run. The German literals are the source texts, which tr() returns when no translation is
// found.
void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(tr("Velmor - Zeitnahme für Alpine Skirennen"));

    // The & marks the letter that opens the menu together with Alt. The seven letters P, W, Z, A,
    // B, T and H differ; that is why "Ansich&t" uses its last letter, as A already belongs to
    // "&Auswertung".
    menuDatei->setTitle(tr("&Programm"));
    menuVorbereitung->setTitle(tr("&Wettkampfvorbereitungen"));
    menuZeitnahme->setTitle(tr("&Zeitnahme"));
    menuAuswertung->setTitle(tr("&Auswertung"));
    menuDatenbank->setTitle(tr("Daten&bank"));
    menuAnsicht->setTitle(tr("Ansich&t"));
    menuHilfe->setTitle(tr("&Hilfe"));

    actionStartseite->setText(tr("Startseite"));
    actionDatenbankWiederherstellen->setText(tr("Datei &öffnen (Datenbank löschen und durch Backup ersetzen)..."));
    actionDatenbankBackup->setText(tr("Datei speichern (Datenbank-&Backup in Datei schreiben)"));
    actionDatenbank_loeschen_und_neu_initialisieren->setText(tr("Neue Datei (Datenbank &löschen und neu initialisieren)..."));
    actionEinstellungen->setText(tr("&Einstellungen"));
    actionBeenden->setText(tr("&Beenden"));
    actionVeranstaltungen->setText(tr("&Veranstaltungen"));
    actionTeilnehmer->setText(tr("&Teilnehmer / Altersklassen / Startliste"));
    actionPunktelisten->setText(tr("Punktelisten"));
    actionQuistor->setText(tr("&Quistor"));
    actionErgebnisliste->setText(tr("&Ergebnisliste"));
    actionUrkunden->setText(tr("&Urkunden"));
    actionDatenbank_anzeigen->setText(tr("Datenbank &anzeigen"));
    actionSQL_Abfrage_ausfuehren->setText(tr("&SQL-Abfrage ausführen"));
    actionDatenbank_Schema_ueberpruefen->setText(tr("Datenbank-Schema &überprüfen"));
    actionHell_normaler_Kontrast->setText(tr("Hell - normaler Kontrast"));
    actionHell_extremer_Kontrast->setText(tr("Hell - extremer Kontrast"));
    actionDunkel_normaler_Kontrast->setText(tr("Dunkel - normaler Kontrast"));
    actionDunkel_extremer_Kontrast->setText(tr("Dunkel - extremer Kontrast"));
    action_ueber_Velmor->setText(tr("Über Velmor"));
    actionRelease_Notes->setText(tr("Release Notes"));

    retranslatePageQuistor();
    retranslatePageVeranstaltungen();
    retranslatePageTeilnehmer();
    retranslatePageErgebnisse();
    retranslatePageUrkunden();
    retranslatePageSql();
    retranslatePageDatenbank();
    retranslatePageStartseite();
    retranslatePageDbSchema();
    retranslatePagePunktelisten();
}
