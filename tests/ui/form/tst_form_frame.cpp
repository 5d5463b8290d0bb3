// The frame of the form: window properties, the page order, the start indices, the menus with
// their actions and the two button groups.

#include "ui/form/mainwindow_form.h"

#include "support/testmain.h"

// All tests read one window that is set up once, so a test must not change it or later ones would
// see the change.
class TestFormFrame : public QObject
{
    Q_OBJECT

private:
    // A member widget is built together with the test object, so the application object must exist
    // before that. The form only points to objects that belong to this window.
    QMainWindow window;
    Ui_MainWindow form;

    // Lists the entries in menu order, with "-" for a separator, so one list comparison covers
    // names, order and grouping. It is not a slot, so Qt Test does not run it as a test.
    static QStringList actionNames(const QWidget *menu)
    {
        QStringList names;
        for (const QAction *action : menu->actions())
            names.append(action->isSeparator() ? QString("-") : action->objectName());
        return names;
    }

private Q_SLOTS:
    // Qt Test runs this before the first test and before the _data functions, which already read
    // pointers from the form.
    void initTestCase() { form.setupUi(&window); }

    // The underscore keeps the name apart from the member window.
    void window_()
    {
        QCOMPARE(window.objectName(), QString("MainWindow"));
        QCOMPARE(window.size(), QSize(1800, 900));
        QCOMPARE(window.minimumSize(), QSize(950, 600));
        QCOMPARE(window.font().family(), QString("DejaVu Sans"));
        QCOMPARE(window.font().pointSize(), 11);
        QVERIFY(window.toolTip().isEmpty());
        // These compare pointers: the window must use the very objects the form refers to, not
        // just some of the same type.
        QCOMPARE(window.centralWidget(), form.centralwidget);
        QCOMPARE(window.menuBar(), form.menubar);
        QCOMPARE(window.statusBar(), form.statusBar);
        QCOMPARE(form.verticalLayoutCentralwidget->contentsMargins().bottom(), 3);
        QCOMPARE(form.stackedWidget->parentWidget(), form.centralwidget);
        QVERIFY(!form.stackedWidget->font().bold());
        QCOMPARE(form.statusBar->font().family(), QString("Ubuntu"));
        QCOMPARE(form.statusBar->font().pointSize(), 10);
        QCOMPARE(form.statusBar->styleSheet(), QString("QStatusBar { border-top: 1px solid silver; }"));
        // The search goes through all levels below the status bar, so a label nested in another
        // widget would be found too.
        QVERIFY(form.statusBar->findChildren<QLabel *>().isEmpty());
    }

    // Indices follow this order: "pageQuistor" is 0, "pageStartseite" is 7 and "pagePunktelisten"
    // is 9. Inserting a page in the middle shifts all later ones.
    void pageOrder()
    {
        const QStringList pages = {"pageQuistor",   "pageVeranstaltungen", "pageTeilnehmerAltersklassen",
                                   "pageErgebnisse", "pageUrkunden",        "pageSQL",
                                   "pageDatenbank",  "pageStartseite",      "pageDbSchema",
                                   "pagePunktelisten"};
        // Compared first because widget() returns null for an index out of range, and the loop
        // uses the result unchecked.
        QCOMPARE(form.stackedWidget->count(), pages.size());
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(form.stackedWidget->widget(i)->objectName(), pages[i]);
    }

    // Indices count from 0. The start index 0 of "stackedWidget" therefore means "pageQuistor",
    // the first page in pageOrder.
    void startIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("stackedWidget") << "stackedWidget" << 0;
        QTest::newRow("tabWidgetQuistor") << "tabWidgetQuistor" << 0;
        QTest::newRow("tabWidgetWkvVeranstaltungen") << "tabWidgetWkvVeranstaltungen" << 0;
        QTest::newRow("tabWidgetWkvTeilnehmer") << "tabWidgetWkvTeilnehmer" << 0;
        QTest::newRow("stackedWidgetWkvStartliste") << "stackedWidgetWkvStartliste" << 0;
        QTest::newRow("stackedWidgetErgebnisseVerbandswertung") << "stackedWidgetErgebnisseVerbandswertung" << 1;
        // Index 17 is the eighteenth tab, so removing a tab before it changes which one the form
        // opens with.
        QTest::newRow("tabWidgetDatenbank") << "tabWidgetDatenbank" << 17;
        QTest::newRow("tabWidgetWkvPunktelisten") << "tabWidgetWkvPunktelisten" << 0;
    }

    void startIndex()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        // The rows mix tab widgets and stacked widgets, whose common base class has no
        // currentIndex(). The widget is therefore held as a QWidget and the index read as a
        // property.
        QWidget *widget = name == "stackedWidget" ? form.stackedWidget : window.findChild<QWidget *>(name);
        QVERIFY2(widget, qPrintable(name + " is missing"));
        QCOMPARE(widget->property("currentIndex").toInt(), index);
    }

    // A menu appears in the bar through its menuAction, so the bar's action list is compared with
    // those pointers, order included.
    void menuBar()
    {
        const QList<QAction *> menus = {form.menuDatei->menuAction(),      form.menuVorbereitung->menuAction(),
                                        form.menuZeitnahme->menuAction(),  form.menuAuswertung->menuAction(),
                                        form.menuDatenbank->menuAction(),  form.menuAnsicht->menuAction(),
                                        form.menuHilfe->menuAction()};
        QCOMPARE(form.menubar->actions(), menus);
        QStringList titles;
        for (const QAction *action : form.menubar->actions())
            titles.append(action->text());
        // The letter after each & opens the menu with Alt. The seven letters P, W, Z, A, B, T and
        // H all differ, and a new title should keep it that way.
        QCOMPARE(titles, QStringList({"&Programm", "&Wettkampfvorbereitungen", "&Zeitnahme", "&Auswertung",
                                      "Daten&bank", "Ansich&t", "&Hilfe"}));
        QCOMPARE(form.menubar->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(form.menubar->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }

    // Each row lists the complete menu, so an added, moved or removed entry has to be changed here
    // as well. "Programm" has nine entries, three of them separators.
    void menu_data()
    {
        QTest::addColumn<QMenu *>("menu");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("Programm") << form.menuDatei
                                  << QStringList({"actionStartseite", "-", "actionDatenbankWiederherstellen",
                                                  "actionDatenbankBackup",
                                                  "actionDatenbank_loeschen_und_neu_initialisieren", "-",
                                                  "actionEinstellungen", "-", "actionBeenden"});
        QTest::newRow("Wettkampfvorbereitungen")
            << form.menuVorbereitung << QStringList({"actionVeranstaltungen", "actionTeilnehmer", "actionPunktelisten"});
        QTest::newRow("Zeitnahme") << form.menuZeitnahme << QStringList({"actionQuistor"});
        QTest::newRow("Auswertung") << form.menuAuswertung << QStringList({"actionErgebnisliste", "actionUrkunden"});
        QTest::newRow("Datenbank") << form.menuDatenbank
                                   << QStringList({"actionDatenbank_anzeigen", "actionSQL_Abfrage_ausfuehren",
                                                   "actionDatenbank_Schema_ueberpruefen"});
        QTest::newRow("Ansicht") << form.menuAnsicht
                                 << QStringList({"actionHell_normaler_Kontrast", "actionHell_extremer_Kontrast",
                                                 "actionDunkel_normaler_Kontrast", "actionDunkel_extremer_Kontrast"});
        QTest::newRow("Hilfe") << form.menuHilfe << QStringList({"action_ueber_Velmor", "actionRelease_Notes"});
    }

    void menu()
    {
        QFETCH(QMenu *, menu);
        QFETCH(QStringList, actions);
        QCOMPARE(actionNames(menu), actions);
        // The menu bar owns its menus and deletes them with itself.
        QCOMPARE(menu->parent(), form.menubar);
    }

    void actions()
    {
        // Only direct children count: separators and the menus' own actions belong to the menus
        // and would distort the number. The 21 are the named entries of menu_data, 6 + 3 + 1 + 2 +
        // 3 + 4 + 2.
        const QList<QAction *> all = window.findChildren<QAction *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(all.size(), 21);
        for (const QAction *action : all) {
            // The message names the action, since a bare failure inside the loop would not tell
            // which one it was.
            QVERIFY2(!action->isCheckable(), qPrintable(action->objectName()));
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));
            QVERIFY2(!action->text().isEmpty(), qPrintable(action->objectName()));
            QCOMPARE(action->font().pointSize(), 11);
        }
        QCOMPARE(form.action_ueber_Velmor->font().family(), QString("DejaVu Sans"));
        QCOMPARE(form.actionRelease_Notes->font().family(), QString("DejaVu Sans"));
        QCOMPARE(form.actionDatenbank_loeschen_und_neu_initialisieren->text(),
                 QString("Neue Datei (Datenbank &löschen und neu initialisieren)..."));
    }

    // The buttons stand in the order in which they join the group, and the last column names the
    // one selected at the start.
    void buttonGroup_data()
    {
        QTest::addColumn<QButtonGroup *>("group");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("checked");
        QTest::newRow("Startwerk time mode")
            << form.buttonGroupSwltTypZeiten
            << QStringList({"radioButtonSwltTypZeitenAdd", "radioButtonSwltTypZeitenBest"})
            << "radioButtonSwltTypZeitenAdd";
        QTest::newRow("database display") << form.buttonGroupDbDisplayType
                                          << QStringList({"radioButtonDbRawData", "radioButtonDbStyledData"})
                                          << "radioButtonDbStyledData";
    }

    void buttonGroup()
    {
        QFETCH(QButtonGroup *, group);
        QFETCH(QStringList, buttons);
        QFETCH(QString, checked);
        // A button group is no widget and does not appear in the layout. As a child of the window
        // it is deleted together with it.
        QCOMPARE(group->parent(), &window);
        // Exclusive means that checking one button unchecks the other, so a single name is enough
        // for the start state.
        QVERIFY(group->exclusive());
        QStringList names;
        for (const QAbstractButton *button : group->buttons())
            names.append(button->objectName());
        QCOMPARE(names, buttons);
        QCOMPARE(group->checkedButton()->objectName(), checked);
    }
};

KOVRA_TEST_MAIN(TestFormFrame)
#include "tst_form_frame.moc"
