// The preparation pages of the form (events and races, participants and age groups, points
// lists): fixed indices, combo-box items, start state and the table settings code relies on.

#include "support/testmain.h"
#include "ui/form/mainwindow_form.h"

#include <memory>

// Checks the form as setupUi leaves it, mostly through data tables that name a widget as a string
// and give the value expected of it. child() turns such a name into the widget, while the other
// slots use the form's members directly. One window serves all slots, and Qt Test runs them in the
// order they are declared. Slots that click, hide or switch pages therefore put the start state
// back at their end, so that later slots find the form as they expect it.
class TestFormWkv : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and not with the test object. The pointers in form refer to widgets
    // owned by this window, so they are usable only while it exists.
    std::unique_ptr<QMainWindow> window;
    Ui_MainWindow form;

    // Searches all descendants of the window by object name and class, so a widget of the right
    // name but another class counts as not found. qFatal then ends the whole run with the name in
    // its message, and callers can use the result without a null check.
    template<typename T>
    T *child(const QString &name)
    {
        T *object = window->findChild<T *>(name);
        if (!object)
            qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return object;
    }

private slots:
    void initTestCase()
    {
        window = std::make_unique<QMainWindow>();
        form.setupUi(window.get());
    }

    // The stack is part of each row because the indices of the two stacks are independent: index 1
    // is the events page in stackedWidget, but the run 2 options in stackedWidgetWkvStartliste.
    void pagesAtTheirStackIndices_data()
    {
        QTest::addColumn<QString>("stack");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        QTest::newRow("events") << "stackedWidget" << 1 << "pageVeranstaltungen";
        QTest::newRow("participants") << "stackedWidget" << 2 << "pageTeilnehmerAltersklassen";
        QTest::newRow("points lists") << "stackedWidget" << 9 << "pagePunktelisten";
        QTest::newRow("run 1 options") << "stackedWidgetWkvStartliste" << 0 << "pageWkvStartlisteLauf1";
        QTest::newRow("run 2 options") << "stackedWidgetWkvStartliste" << 1 << "pageWkvStartlisteLauf2";
    }

    void pagesAtTheirStackIndices()
    {
        QFETCH(QString, stack);
        QFETCH(int, index);
        QFETCH(QString, page);
        // Comparing the object name and not the pointer makes a failure print which page sits at
        // the index instead.
        QCOMPARE(child<QStackedWidget>(stack)->widget(index)->objectName(), page);
    }

    void tabsAtTheirIndicesWithTitles_data()
    {
        QTest::addColumn<QString>("tabWidget");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("title");
        // The titles keep their ampersands because tabText returns them unchanged. Each marks the
        // Alt shortcut of its tab, and the four tabs of the participants page use T, E, K and G,
        // so no two of them collide.
        QTest::newRow("events") << "tabWidgetWkvVeranstaltungen" << 0 << "tabWkvVeranstaltungen"
                                << "Veranstaltungen/Rennen";
        QTest::newRow("participants") << "tabWidgetWkvTeilnehmer" << 0 << "tabWkvTeilnehmer" << "&Teilnehmer";
        QTest::newRow("age groups") << "tabWidgetWkvTeilnehmer" << 1 << "tabWkvAltersklassen" << "Alt&ersklassen";
        QTest::newRow("assignment") << "tabWidgetWkvTeilnehmer" << 2 << "tabWkvStarterAltersklassen"
                                    << "Starter und Alters&klassen zuordnen";
        QTest::newRow("start list") << "tabWidgetWkvTeilnehmer" << 3 << "tabWkvAuslosungStartliste"
                                    << "Auslosun&g/Startliste";
        QTest::newRow("points lists") << "tabWidgetWkvPunktelisten" << 0 << "tabWkVDSVPunktelisten"
                                      << "Punktelisten";
    }

    void tabsAtTheirIndicesWithTitles()
    {
        QFETCH(QString, tabWidget);
        QFETCH(int, index);
        QFETCH(QString, tab);
        QFETCH(QString, title);
        auto *tabs = child<QTabWidget>(tabWidget);
        QCOMPARE(tabs->widget(index)->objectName(), tab);
        QCOMPARE(tabs->tabText(index), title);
    }

    void tabCounts()
    {
        // The rows above check only the indices they list. A tab or page appended behind the last
        // one would pass there and is caught by these counts.
        QCOMPARE(form.tabWidgetWkvVeranstaltungen->count(), 1);
        QCOMPARE(form.tabWidgetWkvTeilnehmer->count(), 4);
        QCOMPARE(form.tabWidgetWkvPunktelisten->count(), 1);
        QCOMPARE(form.stackedWidgetWkvStartliste->count(), 2);
    }

    // Fillers keep the form's prompt item or add their items only while a box is empty, and code
    // attaches data by item position, so the form's items and their order are fixed.
    void comboBoxItems_data()
    {
        QTest::addColumn<QString>("comboBox");
        QTest::addColumn<QStringList>("items");
        // The only box that starts with an item. The prompt takes position 0, so whatever is
        // appended to this box later starts at position 1.
        QTest::newRow("templates") << "comboBoxWkvVorlageBearbeiten" << QStringList{"Vorlage auswählen"};
        QTest::newRow("event") << "comboBoxWkvAktuelleVeranstaltung" << QStringList{};
        QTest::newRow("race") << "comboBoxWkvAkWettkampf" << QStringList{};
        QTest::newRow("run 1 order") << "comboBoxWkvStartreihenfolgeLauf1" << QStringList{};
        QTest::newRow("run 2 order") << "comboBoxWkvStartreihenfolgeLauf2" << QStringList{};
        QTest::newRow("points lists") << "comboBoxWkvDSVPunktelisten" << QStringList{};
    }

    void comboBoxItems()
    {
        QFETCH(QString, comboBox);
        QFETCH(QStringList, items);
        auto *box = child<QComboBox>(comboBox);
        // Collecting the texts into one list checks number, order and wording in a single
        // comparison; an empty box gives an empty list, which matches the rows with QStringList{}.
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        QCOMPARE(texts, items);
    }

    // Depends on running before the slots that click buttons or change pages, because it reads the
    // shared form without resetting anything first.
    void startState()
    {
        QCOMPARE(form.tabWidgetWkvVeranstaltungen->currentIndex(), 0);
        QCOMPARE(form.tabWidgetWkvTeilnehmer->currentIndex(), 0);
        QCOMPARE(form.tabWidgetWkvPunktelisten->currentIndex(), 0);
        QCOMPARE(form.stackedWidgetWkvStartliste->currentIndex(), 0);
        QVERIFY(!form.pushButtonWkvTeilnehmerAkStartliste->isEnabled());
        QVERIFY(form.radioButtonStartlisteLauf1->isChecked());
        QVERIFY(!form.radioButtonStartlisteLauf2->isChecked());
        QVERIFY(form.radioButtonStartberechtigtLauf2Gueltige->isChecked());
        QVERIFY(!form.radioButtonStartberechtigtLauf2Alle->isChecked());
        QVERIFY(!form.checkBoxStartlisteLogoDrucken->isChecked());
        QVERIFY(form.checkBoxStartlisteLogoDrucken->text().isEmpty());
        QVERIFY(!form.textEditWkvStartlisteVorschau->isReadOnly());
        QCOMPARE(form.textEditWkvStartlisteVorschau->documentTitle(), QString("Startliste"));
        // Minimum and maximum are equal, which fixes the box at 100 by 100 whatever room the
        // layout has.
        QCOMPARE(form.textEditWkvVerteilliste->minimumSize(), QSize(100, 100));
        QCOMPARE(form.textEditWkvVerteilliste->maximumSize(), QSize(100, 100));
        QCOMPARE(form.lineEditWkvStartlisteNummernAuslassen->placeholderText(), QString("Bsp.: 3,10-20,25"));
        QCOMPARE(form.lineEditWkvPunktelistenSuche->maximumWidth(), 150);
    }

    // Selection and context-menu settings are part of what the controllers rely on.
    void tableSettings_data()
    {
        // The enum values travel as plain ints, so the columns need no metatype of their own;
        // tableSettings casts the view's values to int in the same way before comparing.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("selectionMode");
        QTest::addColumn<int>("selectionBehavior");
        QTest::addColumn<int>("contextMenuPolicy");
        QTest::addColumn<bool>("sorting");
        const int single = QAbstractItemView::SingleSelection;
        const int extended = QAbstractItemView::ExtendedSelection;
        const int rows = QAbstractItemView::SelectRows;
        const int items = QAbstractItemView::SelectItems;
        // With CustomContextMenu the view only emits customContextMenuRequested and a slot has to
        // build the menu. With ActionsContextMenu the view shows the actions added to it by
        // itself. Swapping the two leaves a table without its menu.
        const int custom = Qt::CustomContextMenu;
        const int actions = Qt::ActionsContextMenu;
        QTest::newRow("events") << "tableViewWkvVeranstaltungen" << single << rows << custom << true;
        QTest::newRow("races") << "tableViewWkvWettkaempfe" << extended << rows << custom << true;
        QTest::newRow("participants") << "tableViewWkvTeilnehmer" << extended << rows << custom << true;
        QTest::newRow("templates") << "tableViewWkvVorlagen" << extended << items << custom << true;
        QTest::newRow("race age groups") << "tableViewWkvWettkampfAltersklassen" << extended << items << custom
                                         << true;
        QTest::newRow("all participants") << "tableViewWkvAkAlleTeilnehmer" << extended << rows << actions << true;
        QTest::newRow("starters") << "tableViewWkvAkStarter" << extended << rows << actions << true;
        // The one table with sorting off: a click on its header leaves the order of the rows as
        // the model gives it.
        QTest::newRow("age groups to activate") << "tableViewWkvAkAltersklassen" << extended << rows << actions
                                                << false;
        QTest::newRow("start list") << "tableViewWkvStartliste" << extended << rows << actions << true;
        QTest::newRow("points") << "tableViewWkvDSVPunktelisten" << extended << rows << custom << true;
    }

    void tableSettings()
    {
        QFETCH(QString, table);
        QFETCH(int, selectionMode);
        QFETCH(int, selectionBehavior);
        QFETCH(int, contextMenuPolicy);
        QFETCH(bool, sorting);
        auto *view = child<QTableView>(table);
        QCOMPARE(int(view->selectionMode()), selectionMode);
        QCOMPARE(int(view->selectionBehavior()), selectionBehavior);
        QCOMPARE(int(view->contextMenuPolicy()), contextMenuPolicy);
        QCOMPARE(view->isSortingEnabled(), sorting);
        // The form itself sets no model, so the settings above are those of the bare view before
        // any page code has touched it.
        QVERIFY(!view->model());
    }

    // The shell finds a selection box's label under the box's name with "comboBox" replaced by
    // "label", among the descendants of the box's parent.
    void selectionLabelsFoundFromTheirComboBoxes_data()
    {
        QTest::addColumn<QString>("comboBox");
        QTest::newRow("event") << "comboBoxWkvAktuelleVeranstaltung";
        QTest::newRow("race") << "comboBoxWkvAkWettkampf";
    }

    void selectionLabelsFoundFromTheirComboBoxes()
    {
        QFETCH(QString, comboBox);
        auto *box = child<QComboBox>(comboBox);
        // replace() changes the string it is called on, hence the copy. For the race box,
        // "comboBoxWkvAkWettkampf" becomes "labelWkvAkWettkampf".
        const QString labelName = QString(comboBox).replace("comboBox", "label");
        QVERIFY(box->parentWidget()->findChild<QLabel *>(labelName));
    }

    // Radio buttons exclude each other within a group, or among siblings if they have no group. If
    // the two pairs fell into one set, choosing run 2 would clear the choice of eligible starters.
    // Each click is therefore followed by a look at the pair that was not clicked.
    void radioButtonPairsAreIndependent()
    {
        form.radioButtonStartlisteLauf2->click();
        QVERIFY(form.radioButtonStartlisteLauf2->isChecked());
        QVERIFY(!form.radioButtonStartlisteLauf1->isChecked());
        QVERIFY(form.radioButtonStartberechtigtLauf2Gueltige->isChecked());

        form.radioButtonStartberechtigtLauf2Alle->click();
        QVERIFY(form.radioButtonStartberechtigtLauf2Alle->isChecked());
        QVERIFY(!form.radioButtonStartberechtigtLauf2Gueltige->isChecked());
        QVERIFY(form.radioButtonStartlisteLauf2->isChecked());

        // Clicks both pairs back to the state that startState describes, since the form is shared.
        form.radioButtonStartlisteLauf1->click();
        form.radioButtonStartberechtigtLauf2Gueltige->click();
        QVERIFY(!form.radioButtonStartlisteLauf2->isChecked());
        QVERIFY(!form.radioButtonStartberechtigtLauf2Alle->isChecked());
    }

    void optionsColumnKeepsItsWidthAndStaysAtTheTop_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("small screen") << QSize(1280, 720);
        QTest::newRow("large screen") << QSize(1800, 900);
    }

    void optionsColumnKeepsItsWidthAndStaysAtTheTop()
    {
        QFETCH(QSize, windowSize);
        // The page code hides the bib distribution box before the page is shown.
        form.textEditWkvVerteilliste->hide();
        // Page 2 holds participants and age groups and tab 3 the start list, as the index tables
        // above state. Both must be current, because a layout on a hidden page is not brought up
        // to date.
        form.stackedWidget->setCurrentIndex(2);
        form.tabWidgetWkvTeilnehmer->setCurrentIndex(3);
        window->resize(windowSize);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The same 256 pixels are expected for both window sizes, so extra width has to go to the
        // other columns.
        QCOMPARE(form.stackedWidgetWkvStartliste->width(), 256);
        QCOMPARE(form.widgetWkvStartlisteVertical2->y(), form.widgetWkvStartlisteVertical->y());
        // Height equal to the size hint means the column is not stretched: spare height stays
        // outside it and its widgets do not drift apart.
        QCOMPARE(form.widgetWkvStartlisteVertical2->height(), form.widgetWkvStartlisteVertical2->sizeHint().height());
        // A form whose minimum size exceeds the requested one would have made the window grow, so
        // at 1280 by 720 this also shows that the page fits a small screen.
        QCOMPARE(window->size(), windowSize);
        // Undoes the hidden box, the tab and the page, in that order, after the window is hidden.
        window->hide();
        form.textEditWkvVerteilliste->show();
        form.tabWidgetWkvTeilnehmer->setCurrentIndex(0);
        form.stackedWidget->setCurrentIndex(0);
    }

    void fonts_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        // Qt Test stores a streamed const char * as a QString, so the loop variable fits the
        // QString column and also serves as the row's name.
        for (const char *title : {"titleWettkampfvorbereitungen", "titleWettkampfvorbereitungenTeilnehmer",
                                  "titleWettkampfvorbereitungen_2"})
            QTest::newRow(title) << title << 13 << true;
        for (const char *bold11 : {"labelRennen", "labelWkvAktuelleVeranstaltung", "labelWkvAkWettkampf",
                                   "pushButtonWkvAuslosung"})
            QTest::newRow(bold11) << bold11 << 11 << true;
        for (const char *plain11 : {"labelWkvStartreihenfolgeLauf1", "labelWkvStartlisteNummernAuslassen",
                                    "labelWkvStartreihenfolgeLauf2"})
            QTest::newRow(plain11) << plain11 << 11 << false;
        for (const char *heading : {"labelWkvVorlagenTitel", "labelWkvWettkampfAltersklassenTitel"})
            QTest::newRow(heading) << heading << 12 << true;
        for (const char *hint : {"label_4", "labelWkVAkHelptext", "labelWkvAkHelptext2", "labelStartlisteLogoHinweis",
                                 "label_6"})
            QTest::newRow(hint) << hint << 9 << false;
    }

    void fonts()
    {
        QFETCH(QString, widget);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        // The names belong to labels and to a button, so the lookup goes through their common base
        // QWidget. family() returns the family that was asked for, even where the system has to
        // substitute another font.
        const QFont font = child<QWidget>(widget)->font();
        QCOMPARE(font.family(), QString("DejaVu Sans"));
        QCOMPARE(font.pointSize(), pointSize);
        QCOMPARE(font.bold(), bold);
    }
};

KOVRA_TEST_MAIN(TestFormWkv)
#include "tst_form_wkv.moc"
