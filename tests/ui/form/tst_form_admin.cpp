// The results, certificates and administration pages of the form: tab and item orders that code
// attaches meaning to by index, start states, help texts and the layout rules that must hold.

#include "support/testmain.h"
#include "ui/form/mainwindow_form.h"
#include "ui/widgets.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

// One window is built once and shared by all tests, which Qt runs in the order they are declared.
// Most tests only read the start state, so a test that changes a widget or the application's
// palette has to put it back: `spinBoxes` restores its value, the preview test its palette, and
// the layout test shows the hidden preview again. The layout test comes last because it also
// resizes the window and changes the page.
class TestFormAdmin : public QObject
{
    Q_OBJECT

    QMainWindow window;
    // Holds pointers to the widgets created in `window`, which owns them.
    Ui_MainWindow form;

    // Looks up a widget by object name, for tests whose data rows hold names instead of pointers.
    // A wrong name or type ends the whole test program with the name in the message, so callers
    // never get null and need no check.
    template<typename T>
    T *find(const QString &name)
    {
        T *object = window.findChild<T *>(name);
        if (!object)
            qFatal("missing object %s", qPrintable(name));
        return object;
    }

private Q_SLOTS:
    // Qt calls this once before the first test, so every test finds the finished form.
    void initTestCase() { form.setupUi(&window); }

    // Other code switches pages by number, so moving a page in the form would silently open the
    // wrong one. The test ties these numbers to the pages by pointer.
    void pagesSitAtTheirIndices()
    {
        QCOMPARE(form.stackedWidget->indexOf(form.pageErgebnisse), 3);
        QCOMPARE(form.stackedWidget->indexOf(form.pageUrkunden), 4);
        QCOMPARE(form.stackedWidget->indexOf(form.pageSQL), 5);
        QCOMPARE(form.stackedWidget->indexOf(form.pageDatenbank), 6);
        QCOMPARE(form.stackedWidget->indexOf(form.pageDbSchema), 8);
    }

    // The rows stand in tab order, and the position of a row is the tab index it is checked
    // against. A new tab in the middle therefore needs its row at the same place here. The widget
    // names must match the form letter for letter, since `find()` looks them up exactly.
    void databaseTabs_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("wholeRows");
        QTest::addColumn<bool>("sortable");
        // Three tables select single cells instead of whole rows: ak_vorlagen_altersklassen,
        // dsv_punktelisten and dsv_punkte. Only the first of them is also not sortable.
        const struct
        {
            const char *tab, *title, *label, *view;
            bool wholeRows, sortable;
        } rows[] = {
            {"tabDbVeranstaltungen", "veranstaltungen", "labelDbVeranstaltungen", "tableViewDbVeranstaltungen", true, true},
            {"tabDbWettkaempfe", "wettkaempfe", "labelDbWettkaempfe", "tableViewDbWettkaempfe", true, true},
            {"tabDbWettkampfmodus", "wettkampfmodus", "labelDbWettkampfmodus", "tableViewDbWettkampfmodus", true, true},
            {"tabDbAltersklassenVorlagen", "altersklassen_vorlagen", "labelDbAltersklassenVorlagen",
             "tableViewDbAltersklassenVorlagen", true, true},
            {"tabDbAltersklassenVorlagenAltersklassen", "ak_vorlagen_altersklassen",
             "labelDbAltersklassenVorlagenltersklassen", "tableViewDbAltersklassenVorlagenAltersklassen", false, false},
            {"tabDbWettkampfAltersklassen", "wettkampf_altersklassen", "labelDbWettkampfAltersklassen",
             "tableViewDbWettkampfAltersklassen", true, true},
            {"tabDbWettkaempfer", "wettkaempfer", "labelDbWettkaempfer", "tableViewDbWettkaempfer", true, true},
            {"tabDbStarter", "starter", "labelDbStarter", "tableViewDbStarter", true, true},
            {"tabDbStartreihenfolge", "startreihenfolge", "labelDbStartreihenfolge", "tableViewDbStartreihenfolge", true, true},
            {"tabDbZeiten", "zeiten", "labelDbZeiten", "tableViewDbZeiten", true, true},
            {"tabDbZeitnahmeLogbuch", "zeiten_log", "labelDbZeitenLog", "tableViewDbZeitnahmeLogbuch", true, true},
            {"tabDbEreignisLogbuch", "ereignis_log", "labelDbEreignisLogbuch", "tableViewDbEreignisLogbuch", true, true},
            {"tabDbVStarter", "v_starter", "labelDbVStarter", "tableViewDbVStarter", true, true},
            {"tabDbVStartliste", "v_startliste", "labelDbVStartliste", "tableViewDbVStartliste", true, true},
            {"tabDbVErgebnisliste", "v_ergebnisliste", "labelDBVErgebnisliste", "tableViewDbVErgebnisliste", true, true},
            {"tabDbQuistorStationen", "quistor_stationen", "labelDbQuistorStationen", "tableViewDbQuistorStationen", true, true},
            {"tabDbZeitenGueltigkeit", "zeiten_gueltigkeit", "labelDbZeitenGueltigkeit", "tableViewDbZeitenGueltigkeit",
             true, true},
            {"tabDbDsvPunktelisten", "dsv_punktelisten", "labelDbDsvPunktelisten", "tableViewDbDsvPunktelisten", false, true},
            {"tabDbDsvPunkte", "dsv_punkte", "labelDbDsvPunkte", "tableViewDbDsvPunkte", false, true},
        };
        // The counter becomes the first word of the row's name, for example "4
        // ak_vorlagen_altersklassen". That keeps the names unique and carries the index over to
        // the test.
        int index = 0;
        for (const auto &row : rows)
            QTest::addRow("%d %s", index++, row.title) << row.tab << row.title << row.label << row.view
                                                        << row.wholeRows << row.sortable;
    }

    // Checks one tab per row: its place and title, the description above the table and the
    // settings of the table itself.
    void databaseTabs()
    {
        QFETCH(QString, tab);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QString, view);
        QFETCH(bool, wholeRows);
        QFETCH(bool, sortable);

        QTabWidget *tabs = form.tabWidgetDatenbank;
        // The number of tabs equals the number of data rows, so a tab added to the form without a
        // row fails here instead of going unchecked.
        QCOMPARE(tabs->count(), 19);
        // Takes the index back out of the row's name: "4 ak_vorlagen_altersklassen" gives 4.
        const int index = QString::fromLatin1(QTest::currentDataTag()).section(' ', 0, 0).toInt();
        QCOMPARE(tabs->widget(index)->objectName(), tab);
        QCOMPARE(tabs->tabText(index), title);
        QVERIFY(tabs->widget(index)->autoFillBackground());

        auto *description = find<QLabel>(label);
        // The label is found by name anywhere in the window, so its parent shows whether it really
        // sits on this tab.
        QCOMPARE(description->parentWidget(), tabs->widget(index));
        QVERIFY(!description->text().isEmpty());
        QVERIFY(description->wordWrap());
        QCOMPARE(description->indent(), 3);
        QCOMPARE(description->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
        // Compares two truth values, so it works both ways: the tab of the event log must have
        // plain text, and no other tab may.
        QCOMPARE(description->textFormat() == Qt::PlainText, tab == "tabDbEreignisLogbuch");

        auto *table = find<QTableView>(view);
        QCOMPARE(table->parentWidget(), tabs->widget(index));
        // The form brings no data of its own; a model is attached only later.
        QVERIFY(!table->model());
        // With this policy the context menu consists of the actions added to the view. The results
        // table uses CustomContextMenu instead, which only sends a signal.
        QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(table->selectionBehavior(),
                 wholeRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        QCOMPARE(table->isSortingEnabled(), sortable);
    }

    // Checks what lies around the tabs. Raw and styled data are alternatives, with styled data
    // chosen at the start.
    void databaseHeader()
    {
        // The cast fails for a plain QTabWidget, so the form must really use the derived class.
        QVERIFY(qobject_cast<RefreshingTabWidget *>(form.tabWidgetDatenbank));
        // Index 17 is the tab dsv_punktelisten in the list above, so the start tab changes if tabs
        // are moved.
        QCOMPARE(form.tabWidgetDatenbank->currentIndex(), 17);
        QCOMPARE(form.radioButtonDbRawData->text(), QStringLiteral("Rohdaten"));
        QVERIFY(!form.radioButtonDbRawData->isChecked());
        QCOMPARE(form.radioButtonDbStyledData->text(), QStringLiteral("formatierte Daten"));
        QVERIFY(form.radioButtonDbStyledData->isChecked());
        // The label is plain text, where a line break is a real newline: one newline means two
        // lines.
        QCOMPARE(form.labelDbEreignisLogbuch->text().count('\n'), 1);
    }

    // Lists the complete items of each box in order, because code reads the choice by its index.
    // Inserting or moving an item would give the later ones another meaning.
    void comboItems_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QStringList>("items");
        // Results and certificates offer the same four class modes in the same order, so one list
        // serves both.
        const QStringList classModes{"nach Altersklassen getrennt", "nur nach Geschlecht getrennt", "keine Trennung",
                                     "nach Startreihenfolge der Klassen (ggf. mehrere Altersklassen zusammengefasst)"};
        QTest::newRow("results association mode")
            << "comboBoxErgebnisseVerbandModus"
            << QStringList{"alle Verbände zusammen", "mit Verbandswertung für:", "nur Läufer aus Verband:",
                           "Teamwertung nach Verband (beste x addiert)"};
        // The results have a fourth association mode for team scoring, which the certificates
        // lack. The first three agree in order.
        QTest::newRow("results class mode") << "comboBoxErgebnisseAltersklassen" << classModes;
        QTest::newRow("certificates association mode")
            << "comboBoxUrkundenVerbandModus"
            << QStringList{"Alle Verbände zusammen", "mit Verbandswertung für:", "nur Läufer aus Verband:"};
        QTest::newRow("certificates class mode") << "comboBoxUrkundenAltersklassen" << classModes;
        QTest::newRow("certificates associations") << "comboBoxUrkundenVerbaende"
                                                   << QStringList{"ggf. Verband auswählen"};
        QTest::newRow("certificates image") << "comboBoxUrkundenBild" << QStringList{"kein Bild verwenden"};
        // These boxes depend on the stored events and races, so the form has to leave them empty.
        for (const char *filled : {"comboBoxErgebnisseVeranstaltung", "comboBoxErgebnisseWettkampf",
                                   "comboBoxErgebnisseLauf", "comboBoxErgebnisseVerbaende",
                                   "comboBoxUrkundenVeranstaltung", "comboBoxUrkundenWettkampf"})
            QTest::newRow(filled) << filled << QStringList();
    }

    void comboItems()
    {
        QFETCH(QString, combo);
        QFETCH(QStringList, items);
        auto *box = find<QComboBox>(combo);
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        QCOMPARE(texts, items);
        // A box without items has the current index -1. One with items starts on the first.
        QCOMPARE(box->currentIndex(), items.isEmpty() ? -1 : 0);
    }

    // Fixes the state of the results page before any of its own code has run.
    void resultsStartState()
    {
        // The three pages are compared by pointer, so their order counts and not just their
        // number.
        QCOMPARE(form.stackedWidgetErgebnisseVerbandswertung->count(), 3);
        QCOMPARE(form.stackedWidgetErgebnisseVerbandswertung->widget(0), form.ErgebnisseVerbandswertungPageLeer);
        QCOMPARE(form.stackedWidgetErgebnisseVerbandswertung->widget(1), form.ErgebnisseVerbandswertungPageVerbaende);
        QCOMPARE(form.stackedWidgetErgebnisseVerbandswertung->widget(2),
                 form.ErgebnisseVerbandswertungPageTeamwertung);
        // Page 1 while the mode box shows item 0: the results code sets the page on every visit.
        QCOMPARE(form.stackedWidgetErgebnisseVerbandswertung->currentIndex(), 1);
        QCOMPARE(form.comboBoxErgebnisseVerbandModus->currentIndex(), 0);
        QVERIFY(!form.checkBoxErgebnisseZwischenzeitenAnzeigen->isChecked());
        QVERIFY(!form.checkBoxErgebnisseLogoDrucken->isChecked());
        QVERIFY(form.checkBoxErgebnisseLogoDrucken->text().isEmpty());
        QVERIFY(form.comboBoxErgebnisseAltersklassen->isEnabled());
        // The window isn't shown yet, so `isVisible` would be false for every widget. `isHidden`
        // tells whether the label itself was hidden.
        QVERIFY(!form.labelErgebnisseHinweisKontextmenu->isHidden());
        // The preview starts empty, but the user may edit it.
        QVERIFY(!form.textEditErgebnisseVorschau->isReadOnly());
        QVERIFY(form.textEditErgebnisseVorschau->toPlainText().isEmpty());

        QTableView *table = form.tableViewErgebnisliste;
        QCOMPARE(table->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(table->isSortingEnabled());
        // The arrow in the header shows the user which column the table is sorted by.
        QVERIFY(table->horizontalHeader()->isSortIndicatorShown());
    }

    // Gives the range and start value of each box. The number of certificate places starts at its
    // maximum of 9999, so by default the limit has practically no effect.
    void spinBoxes_data()
    {
        QTest::addColumn<QString>("spinBox");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("team size") << "spinBoxErgebnisseTeamwertung" << 1 << 99 << 3;
        QTest::newRow("certificate places") << "spinBoxUrkundenPlaetze" << 1 << 9999 << 9999;
    }

    void spinBoxes()
    {
        QFETCH(QString, spinBox);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        auto *box = find<QSpinBox>(spinBox);
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
        QCOMPARE(box->value(), value);
        // 0 is refused: the box keeps its minimum.
        box->setValue(0);
        QCOMPARE(box->value(), minimum);
        // Restores the start value, because the form is shared with the tests that follow.
        box->setValue(value);
    }

    // The texts are compared exactly, including trailing spaces and line breaks. An & marks the
    // letter that moves the focus to the label's buddy, so "A&ktuelle" reacts to Alt+K and
    // "&Rennen" to Alt+R.
    void texts_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("text");
        QTest::newRow("results event label") << "labelErgebnisseVeranstaltung" << "A&ktuelle Veranstaltung: ";
        QTest::newRow("results race label") << "labelErgebnisseWettkampf" << "Aktuelles &Rennen: ";
        QTest::newRow("results logo") << "labelErgebnisseLogoDrucken" << "Logo auf 1. Seite drucken ";
        QTest::newRow("results pdf") << "labelErgebnissePdf"
                                     << "Hinweis: zum Erstellen einer\npdf-Datei den \"Drucken\"-\nDialog benutzen";
        QTest::newRow("certificates event label") << "labelUrkundenVeranstaltung" << "A&ktuelle Veranstaltung: ";
        QTest::newRow("certificates race label") << "labelUrkundenWettkampf" << "Aktuelles &Rennen: ";
        QTest::newRow("certificates pdf") << "labelUrkundenPdfHinweis"
                                          << "Hinweis: zum Erstellen einer\npdf-Datei den \"Drucken\"-\nDialog benutzen";
        QTest::newRow("sql title") << "welcomeText" << " SQL auf der internen Datenbank (SQLite 3) ausführen";
        // The version label starts empty; the form itself knows no version.
        QTest::newRow("sql version") << "labelSqlSqliteVersion" << "";
        QTest::newRow("schema title") << "DbSchemaLabel" << "Datenbank-Schema";
        QTest::newRow("schema check") << "DbSchemaCheckPushButton" << "Schema überprüfen";
    }

    void texts()
    {
        QFETCH(QString, widget);
        QFETCH(QString, text);
        QWidget *w = find<QWidget>(widget);
        // Labels and buttons have no common base class with a text function. Reading the property
        // by name covers both without casts.
        QCOMPARE(w->property("text").toString(), text);
    }

    // Gives the tool tip and status tip word for word, but for the longer "What's This" help only
    // whether there is one. The content of two of those texts is checked in tests of their own.
    void helpTexts_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<bool>("whatsThis");
        const QString modus = "Modus für die Ergebnisliste: Umschalt + F1 drücken für mehr Informationen";
        const QString verbaende = "Verbände in diesem Rennen, falls bei der Meldung Verbände angegeben wurden";
        const QString lauf = "Ergebnisliste für welchen Lauf anzeigen?";
        const QString bilder = "png/gif/jpg/svg aus dem Unterverzeichnis Urkunden";
        QTest::newRow("run") << "comboBoxErgebnisseLauf" << lauf << lauf << false;
        QTest::newRow("association mode") << "comboBoxErgebnisseVerbandModus" << modus << modus << true;
        QTest::newRow("associations") << "comboBoxErgebnisseVerbaende" << verbaende << verbaende << false;
        // Here the two tips differ: the tool tip is HTML, while the status tip is a plain sentence
        // for the single line of the status bar.
        QTest::newRow("csv") << "pushButtonErgebnisseSpeichern"
                             << "<html><head/><body><p>Speichert die Ergebnisse im Tab-getrennten Textformat, so "
                                "wie in den &quot;ergliste.txt&quot; des alten Kovra-Programms</p></body></html>"
                             << "Datei im alten Kovra-Format (Tab-getrennte Textdatei) speichern" << false;
        QTest::newRow("images") << "labelUrkundenBilderHinweis" << bilder << bilder << true;
    }

    void helpTexts()
    {
        QFETCH(QString, widget);
        QFETCH(QString, toolTip);
        QFETCH(QString, statusTip);
        QFETCH(bool, whatsThis);
        QWidget *w = find<QWidget>(widget);
        QCOMPARE(w->toolTip(), toolTip);
        QCOMPARE(w->statusTip(), statusTip);
        QCOMPARE(!w->whatsThis().isEmpty(), whatsThis);
    }

    // The help text is laid out with newlines and leading spaces, which HTML would collapse. The
    // text must therefore not look like rich text to Qt.
    void associationModeWhatsThisIsPlainTextWithLines()
    {
        const QString text = form.comboBoxErgebnisseVerbandModus->whatsThis();
        QVERIFY(!Qt::mightBeRichText(text));
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.first(), QStringLiteral("Modus für die Ergebnisliste:"));
        // Three lines start a list item with "- ". The two lines indented by exactly two spaces
        // continue an item, since the pattern wants a visible character right after them.
        QCOMPARE(lines.filter(QRegularExpression("^- ")).size(), 3);
        QCOMPARE(lines.filter(QRegularExpression("^  \\S")).size(), 2);
        // A null string equals an empty one here, so this looks for at least one blank line
        // between the parts.
        QVERIFY(lines.contains(QString()));
    }

    // The buddy is the field that gets the focus when the label's shortcut is pressed. A label
    // with an & but no buddy would show the underlined letter without effect.
    void buddies()
    {
        QCOMPARE(form.labelErgebnisseVeranstaltung->buddy(), form.comboBoxErgebnisseVeranstaltung);
        QCOMPARE(form.labelErgebnisseWettkampf->buddy(), form.comboBoxErgebnisseWettkampf);
        QCOMPARE(form.labelUrkundenVeranstaltung->buddy(), form.comboBoxUrkundenVeranstaltung);
        QCOMPARE(form.labelUrkundenWettkampf->buddy(), form.comboBoxUrkundenWettkampf);
        // Every certificate text field has its caption as buddy; none has a placeholder.
        const QList<QLineEdit *> fields = form.widgetUrkundenFormVertical->findChildren<QLineEdit *>();
        // The count keeps the loop from passing on an empty list and points to this test when a
        // field is added.
        QCOMPARE(fields.size(), 7);
        for (QLineEdit *field : fields) {
            int row = -1;
            QFormLayout::ItemRole role;
            // Finds the form row that holds the field and then takes the label of that same row.
            // This also catches a buddy that is set to the field of another row.
            form.formLayoutUrkundenTextfelder->getWidgetPosition(field, &row, &role);
            auto *caption = qobject_cast<QLabel *>(
                form.formLayoutUrkundenTextfelder->itemAt(row, QFormLayout::LabelRole)->widget());
            QVERIFY2(caption && caption->buddy() == field, qPrintable(field->objectName()));
            QVERIFY(field->text().isEmpty() && field->placeholderText().isEmpty());
        }
        // These two captions have no buddy, which is the form's present state and not an omission
        // of this test.
        QVERIFY(!form.labelUrkundenBild->buddy());
        QVERIFY(!form.labelUrkundenPlaetze->buddy());
    }

    // The label's name is derived from the box: "comboBoxErgebnisseVeranstaltung" becomes
    // "labelErgebnisseVeranstaltung", searched below the box's parent. A label that is renamed or
    // moved to another container would not be found this way.
    void derivedLabelsShareTheComboParent()
    {
        for (QComboBox *combo : {form.comboBoxErgebnisseVeranstaltung, form.comboBoxUrkundenVeranstaltung}) {
            const QString labelName = combo->objectName().replace("comboBox", "label");
            QVERIFY2(combo->parentWidget()->findChild<QLabel *>(labelName), qPrintable(labelName));
        }
    }

    // The label contains a link and a colour written into its HTML. Both have to stay in a form
    // that other code can search for.
    void certificateImageLinkKeepsItsThemeColourFormat()
    {
        QLabel *label = form.labelUrkundenBilderHinweis;
        // With this off, Qt doesn't open the link itself but sends a signal, so the program
        // decides what a click does.
        QVERIFY(!label->openExternalLinks());
        QVERIFY(label->text().contains("<a href=\"/Urkunden\">"));
        QVERIFY(label->text().contains("<br>"));
        // What the theme switch does: rewrite every "color: rgb(r, g, b)"; twice must work.
        const QRegularExpression colour("color: rgb\\(\\d+, \\d+, \\d+\\)");
        // The pattern wants exactly this spelling, with a space after the colon and after each
        // comma. A colour written as "#c86400" or without spaces would not be found and would keep
        // its old value.
        QCOMPARE(label->text().count(colour), 1);
        QString text = label->text();
        // Works on a copy, so the label in the shared form stays as it was. The replaced text must
        // match the pattern once more, or a second theme change would find nothing to replace.
        text.replace(colour, "color: rgb(200, 100, 0)");
        QCOMPARE(text.count(colour), 1);
        QVERIFY(text.contains("<a href=\"/Urkunden\">"));
        // Unlike the help for the association mode, this text is HTML with four paragraphs.
        QVERIFY(Qt::mightBeRichText(label->whatsThis()));
        QCOMPARE(label->whatsThis().count("<p>"), 4);
        QCOMPARE(form.labelUrkundenDescription->textFormat(), Qt::PlainText);
        QVERIFY(form.labelUrkundenDescription->text().contains("\"Schülermeister\""));
    }

    // The preview shows certificate paper, so its background must not follow a dark theme. The
    // test gives the whole application a black background with white text and looks at what
    // reaches the preview.
    void certificatePreviewKeepsItsPaperUnderEveryTheme()
    {
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Base, Qt::black);
        dark.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(dark);
        // Lets pending palette changes reach the widgets before the preview's palette is read.
        QApplication::processEvents();
        const QPalette palette = form.textEditUrkundenVorschau->palette();
        // The paper colour is set separately for each colour group. Active and inactive share one,
        // so the paper doesn't change when the window loses the focus, while the disabled state
        // has its own grey.
        QCOMPARE(palette.color(QPalette::Active, QPalette::Base), QColor(230, 225, 190));
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Base), QColor(230, 225, 190));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Base), QColor(243, 243, 243));
        QCOMPARE(palette.brush(QPalette::Active, QPalette::Base).style(), Qt::SolidPattern);
        // The text colour does follow the application's palette. This shows that only the
        // background is fixed, and also that the dark palette had arrived when the colours above
        // were read.
        QCOMPARE(palette.color(QPalette::Active, QPalette::Text), QColor(Qt::white));
        // The palette belongs to the whole application, so it is put back for the tests that
        // follow.
        QApplication::setPalette(before);
        QApplication::processEvents();
        QVERIFY(!form.textEditUrkundenVorschau->isReadOnly());
    }

    // Fixes the input rules of the SQL and schema pages before any code fills them.
    void sqlAndSchemaFields()
    {
        // SQL is taken as plain text, so pasting formatted text drops the formatting. The result
        // field below can't be edited.
        QVERIFY(!form.textEditSql->acceptRichText());
        QVERIFY(form.textEditSqlResult->isReadOnly());
        QVERIFY(form.labelSqlWarning->wordWrap());
        QVERIFY(form.labelSqlWarning->text().contains(" \"Strg+G\" oder Button unten"));
        // All alignment flags are compared together. AlignTrailing has the same value as
        // AlignRight, so naming both adds nothing to the check.
        QCOMPARE(form.labelSqlSqliteVersion->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignBottom);
        QCOMPARE(form.buttonExecuteSql->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        // The four fields start empty and are not locked by the form.
        for (QLineEdit *field : {form.DbSchemaTabellenLineEdit, form.DbSchemaIndizesLineEdit,
                                 form.DbSchemaViewsLineEdit, form.DbSchemaTriggerLineEdit})
            QVERIFY(field->text().isEmpty() && !field->isReadOnly());
        QVERIFY(!form.DbSchemaStrukturPlainTextEdit->isReadOnly());
    }

    // The fonts follow a fixed scale: page titles are 13 point bold, headings 11 point bold and
    // hints 9 point normal. Two labels are exceptions and have rows of their own at the end.
    void fonts_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        for (const char *title : {"titleErgebnisse", "titleUrkunden", "welcomeText", "pageDatenbankTitle"})
            QTest::newRow(title) << title << 13 << true;
        for (const char *heading : {"labelErgebnisseVeranstaltung", "labelErgebnisseWettkampf",
                                    "labelErgebnisseErgebnisliste", "labelErgebnisseVorschau",
                                    "labelUrkundenVeranstaltung", "labelUrkundenWettkampf", "labelUrkundenFormtitel",
                                    "labelUrkundenSchriftenwarnung", "labelUrkundenVorschau", "DbSchemaLabel"})
            QTest::newRow(heading) << heading << 11 << true;
        for (const char *hint : {"labelErgebnisseVerband", "labelErgebnisseAK", "labelErgebnisseDrucken", "label_3",
                                 "labelUrkundenAltersklassen_2", "labelUrkundenAltersklassen",
                                 "labeUrkundenPlaetzeHilfe", "labelUrkundenDrucken"})
            QTest::newRow(hint) << hint << 9 << false;
        QTest::newRow("labelErgebnisseHinweisKontextmenu") << "labelErgebnisseHinweisKontextmenu" << 10 << false;
        QTest::newRow("labelSqlWarning") << "labelSqlWarning" << 11 << false;
    }

    void fonts()
    {
        QFETCH(QString, widget);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        // Reads the font as the widget resolves it, including what it inherits from its parents.
        // `family()` gives the requested name, so the check doesn't need the font to be installed.
        const QFont font = find<QWidget>(widget)->font();
        QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(font.pointSize(), pointSize);
        QCOMPARE(font.bold(), bold);
    }

    // The sizes stand for the two opposite risks: at 720 pixels high the columns could be
    // squeezed, at 1200 they could be stretched.
    void columnsKeepTheirHeight_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("small screen") << QSize(1280, 720);
        QTest::newRow("tall screen") << QSize(1800, 1200);
    }

    // The results page's option column stays at most 280 px wide at the top of the body, and
    // neither it nor the certificate text fields are squeezed on a small screen: they scroll.
    void columnsKeepTheirHeight()
    {
        QFETCH(QSize, windowSize);
        window.resize(windowSize);
        form.stackedWidget->setCurrentWidget(form.pageErgebnisse);
        window.show();
        // Sizes are only final once the window is shown and laid out, so the test waits before
        // measuring.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *column = form.widgetErgebnisseVertical2;
        QVERIFY(column->width() >= 225 && column->width() <= 280);
        QCOMPARE(column->y(), 0);
        // The column must have just the height its content needs at this width, so it is neither
        // squeezed nor stretched. On a small screen that can be more than is visible.
        QCOMPARE(column->height(), column->heightForWidth(column->width()));
        // Applies to the tall window only. The body must be over 300 pixels higher than the
        // column, which shows that there was spare room and the column didn't take it.
        if (windowSize.height() > 1000)
            QVERIFY(form.widgetErgebnisseHorizontal->height() > column->height() + 300);

        // Hiding the preview leaves the table and the option column in place.
        form.widgetErgebnisseVorschau->hide();
        // Lets the layout react to the hidden preview before the remaining widgets are checked.
        QApplication::processEvents();
        QVERIFY(form.tableViewErgebnisliste->isVisible());
        QVERIFY(column->isVisible() && column->width() <= 280);
        // Brings the preview back, as the next data row uses the same window.
        form.widgetErgebnisseVorschau->show();

        form.stackedWidget->setCurrentWidget(form.pageUrkunden);
        QApplication::processEvents();
        QWidget *fields = form.widgetUrkundenFormVertical;
        // At least the needed height is enough here: the text fields may be stretched, but not
        // squeezed.
        QVERIFY(fields->height() >= fields->heightForWidth(fields->width()));
        // The next data row then resizes a hidden window and waits for it to be shown anew.
        window.hide();
    }
};

KOVRA_TEST_MAIN(TestFormAdmin)
#include "tst_form_admin.moc"
