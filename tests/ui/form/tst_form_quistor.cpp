// The timing page of the form: tab order, start state, the names code derives, the button
// column, link colours, mnemonics, table behaviour and the layout at the smallest screen size.

#include "support/testmain.h"
#include "ui/form/mainwindow_form.h"
#include "ui/icons.h"

#include <QRegularExpression>
#include <QTextDocument>


// Pins down the state of the timing page that other code relies on: object names, texts,
// positions, table settings and sizes. One window and one form are built in initTestCase and
// shared by all the tests, which Qt Test runs in the order they are declared. That order matters,
// because startState expects the first tab while the two layout tests at the end show the window,
// resize it and switch tabs. Tests with many similar cases take their rows from the matching _data
// slot and find the objects by name.
class TstFormQuistor : public QObject
{
    Q_OBJECT

private:
    QMainWindow window;
    Ui_MainWindow form;

    // The type takes part in the search, so an object with the right name but another class is not
    // found; a base class such as QWidget is accepted. A miss ends the whole test program through
    // qFatal, because QVERIFY returns without a value and cannot be used here. Callers may
    // therefore use the result without a null check.
    template<typename T>
    T *named(const QString &name)
    {
        T *object = window.findChild<T *>(name);
        if (!object)
            qFatal("no object %s", qPrintable(name));
        return object;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before setupUi: a pixmap loaded from a ":/" path before its resource is
        // registered stays null, and iconRows would then fail.
        qInitResources();
        form.setupUi(&window);
    }

    void tabs_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("title");
        QTest::newRow("System") << 0 << "tabQuistorSystem" << "System";
        QTest::newRow("Zeitnahme") << 1 << "tabQuistorZeitnahme" << "Zeitnahme";
        QTest::newRow("Startwerk") << 2 << "tabSwltLiveTiming" << "Startwerk LiveTiming";
        QTest::newRow("Velmor") << 3 << "tabVelmorLivetiming" << "Velmor Livetiming";
    }

    void tabs()
    {
        QFETCH(int, index);
        QFETCH(QString, tab);
        QFETCH(QString, title);
        // Fixes the total as well, so a fifth tab without a row in tabs_data is noticed.
        QCOMPARE(form.tabWidgetQuistor->count(), 4);
        QCOMPARE(form.tabWidgetQuistor->widget(index)->objectName(), tab);
        QCOMPARE(form.tabWidgetQuistor->tabText(index), title);
    }

    void startState()
    {
        // layoutAtSmallestScreen selects this page by the number 0, so the page must keep that
        // index.
        QCOMPARE(form.stackedWidget->indexOf(form.pageQuistor), 0);
        QCOMPARE(form.tabWidgetQuistor->currentIndex(), 0);
        QCOMPARE(form.labelQuistorCurrentHeatInfo->text(), QStringLiteral("Kein Wettkampf/Durchgang ausgewählt!"));
        // The boxes must start without entries, so whatever they offer has to be filled in at run
        // time.
        for (QComboBox *combo : {form.comboBoxQuistorVeranstaltung, form.comboBoxQuistorWettkampf,
                                 form.comboBoxQuistorDurchgang, form.comboBoxSwltRennen, form.comboBoxSwltGruppierung})
            QVERIFY2(combo->count() == 0, qPrintable(combo->objectName()));
        for (QLineEdit *field : form.tabQuistorSystem->findChildren<QLineEdit *>())
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));

        // Timing code compares these two texts character for character.
        QCOMPARE(form.swltBewerbsnummerLineEdit->text(), QStringLiteral("01122"));
        QCOMPARE(form.radioButtonSwltTypZeitenBest->text(), QStringLiteral("bester Lauf"));
        QVERIFY(form.swltPasswortLineEdit->text().isEmpty());
        QCOMPARE(form.swltPasswortLineEdit->echoMode(), QLineEdit::Password);
        QVERIFY(form.swltInfotextLineEdit->text().isEmpty());
        QVERIFY(form.lineEditVltInfotext->text().isEmpty());
        QVERIFY(form.radioButtonSwltTypZeitenAdd->isChecked());
        QVERIFY(!form.radioButtonSwltTypZeitenBest->isChecked());
        // A spin box clamps to its range, so setting 0 gives 1 and setting 120 gives 99.
        QCOMPARE(form.spinBoxSwltDurchgaenge->minimum(), 1);
        QCOMPARE(form.spinBoxSwltDurchgaenge->maximum(), 99);
        QCOMPARE(form.spinBoxSwltDurchgaenge->value(), 2);
        for (QCheckBox *indicator : form.widgetTabSwltButtons->findChildren<QCheckBox *>()) {
            QVERIFY(!indicator->isChecked());
            QVERIFY(indicator->text().isEmpty());
            // This looks for the exact text, so quotes or spaces inside url() would fail even
            // though the style sheet could still work.
            QVERIFY(indicator->styleSheet().contains("url(:/checkbox_swlt/Error-Symbol-icon32.png)"));
        }
        // The loop above passes on an empty list, so the count proves that five indicators were
        // really checked.
        QCOMPARE(form.widgetTabSwltButtons->findChildren<QCheckBox *>().size(), 5);
        QCOMPARE(form.labelVltStatus->text(), QStringLiteral("Status: Das Livetiming wurde noch nicht gestartet."));
        QVERIFY(form.tabQuistorSystem->autoFillBackground());
        QVERIFY(!form.tabVelmorLivetiming->autoFillBackground());
    }

    void radioButtonsExclusive()
    {
        // Both directions are clicked, since one click alone would not show that each button
        // clears the other. Ending on the Add button also restores the choice that startState
        // found.
        form.radioButtonSwltTypZeitenBest->click();
        QVERIFY(!form.radioButtonSwltTypZeitenAdd->isChecked());
        form.radioButtonSwltTypZeitenAdd->click();
        QVERIFY(!form.radioButtonSwltTypZeitenBest->isChecked());
        QVERIFY(form.radioButtonSwltTypZeitenAdd->isChecked());
    }

    // The shell finds a combo box's label among the descendants of the combo's parent.
    void comboLabelPairs_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::newRow("Veranstaltung") << "comboBoxQuistorVeranstaltung";
        QTest::newRow("Startwerk Rennen") << "comboBoxSwltRennen";
    }

    void comboLabelPairs()
    {
        QFETCH(QString, combo);
        QComboBox *box = named<QComboBox>(combo);
        QString labelName = combo;
        // The label name is derived from the box name: comboBoxSwltRennen becomes labelSwltRennen.
        // Renaming just one of the two breaks the pair.
        labelName.replace("comboBox", "label");
        // The search covers all depths below the direct parent, so the label may be nested there
        // but may not sit outside that parent.
        QVERIFY(box->parentWidget()->findChild<QLabel *>(labelName));
    }

    void computedSyncLabels()
    {
        for (int i = 1; i <= 2; ++i) {
            // The names are built from a number, here systemSyncZz1Label and systemSyncZz2Label,
            // so a rename would not show up as a compile error.
            auto *label = window.findChild<QLabel *>(QStringLiteral("systemSyncZz%1Label").arg(i));
            QVERIFY(label);
            QCOMPARE(label->parentWidget(), form.systemSignalstaerkeZzWidget);
        }
    }

    void iconRows_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("pixmap");
        // Within a pair the icons start 26 pixels apart, at 6 and 32 or at 64 and 90. With a width
        // of 24 that leaves a gap of 2 pixels.
        QTest::newRow("start") << "systemSignalstaerkeStartLabel" << "systemSignalstaerkeWidget" << 6
                               << "Signalstärke Startmodul" << ":/system/signal-strength-off.png";
        QTest::newRow("sync start") << "systemSyncStartLabel" << "systemSignalstaerkeWidget" << 32
                                    << "Synchronisation Start" << ":/system/clock-off-24.png";
        QTest::newRow("ziel") << "systemSignalstaerkeZielLabel" << "systemSignalstaerkeWidget" << 64
                              << "Signalstärke Zielmodul" << ":/system/signal-strength-off.png";
        QTest::newRow("sync ziel") << "systemSyncZielLabel" << "systemSignalstaerkeWidget" << 90
                                   << "Synchronisation Ziel" << ":/system/clock-off-24.png";
        QTest::newRow("zz1") << "systemSignalstaerkeZz1Label" << "systemSignalstaerkeZzWidget" << 6
                             << "Signalstärke Zwischenzeit 1" << ":/system/signal-strength-off.png";
        QTest::newRow("sync zz1") << "systemSyncZz1Label" << "systemSignalstaerkeZzWidget" << 32
                                  << "Synchronisation Zwischenzeit 1" << ":/system/clock-off-24.png";
        QTest::newRow("zz2") << "systemSignalstaerkeZz2Label" << "systemSignalstaerkeZzWidget" << 64
                             << "Signalstärke Zwischenzeit 2" << ":/system/signal-strength-off.png";
        QTest::newRow("sync zz2") << "systemSyncZz2Label" << "systemSignalstaerkeZzWidget" << 90
                                  << "Synchronisation Zwischenzeit 2" << ":/system/clock-off-24.png";
    }

    void iconRows()
    {
        QFETCH(QString, icon);
        QFETCH(QString, row);
        QFETCH(int, x);
        QFETCH(QString, toolTip);
        QFETCH(QString, pixmap);
        QLabel *label = named<QLabel>(icon);
        QWidget *rowWidget = named<QWidget>(row);
        QCOMPARE(label->parentWidget(), rowWidget);
        // A layout would take over the positions of its children and overwrite the fixed x values
        // compared below.
        QVERIFY(!rowWidget->layout());
        QCOMPARE(label->geometry(), QRect(x, 0, 24, 24));
        QVERIFY(label->text().isEmpty());
        QCOMPARE(label->toolTip(), toolTip);
        // Checked before the comparison, because two null images are equal and a missing resource
        // would otherwise pass.
        QVERIFY(!label->pixmap().isNull());
        // QPixmap offers no comparison of its contents, so both sides are converted to QImage and
        // compared pixel by pixel.
        QCOMPARE(label->pixmap().toImage(), QPixmap(pixmap).toImage());
        QCOMPARE(rowWidget->minimumSize(), QSize(100, 24));
        QCOMPARE(rowWidget->maximumSize(), QSize(140, 24));
    }

    // Timing code moves each button level with its partner, so the partner must stay in the
    // device-state form and the button a layout-less child of the button column.
    void buttonColumn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("partner");
        // The closest neighbours start 30 pixels apart, for example 230 and 260. At a height of 25
        // they stay 5 pixels clear of each other.
        QTest::newRow("WLAN") << "pushButtonQuistorWlanPassword" << 1 << "aktuelleStationLineEdit";
        QTest::newRow("Audio") << "pushButtonQuistorAudio" << 63 << "audioSignalLineEdit";
        QTest::newRow("Reset") << "pushButtonQuistorReset" << 156 << "uptimeLineEdit";
        QTest::newRow("FullReset") << "pushButtonQuistorFullReset" << 230 << "nextIndexIDXLineEdit";
        QTest::newRow("Kanal") << "pushButtonQuistorKanal" << 260 << "kanalLineEdit";
        QTest::newRow("Sync") << "pushButtonQuistorSync" << 320 << "systemSignalstaerkeWidget";
        QTest::newRow("Stations") << "pushButtonQuistorStations" << 350 << "systemSignalstaerkeZzWidget";
        QTest::newRow("Websocket") << "pushButtonQuistorReconnectWebsocket" << 400 << "letzteAktualisierungLineEdit";
    }

    void buttonColumn()
    {
        QFETCH(QString, button);
        QFETCH(int, y);
        QFETCH(QString, partner);
        QPushButton *pushButton = named<QPushButton>(button);
        QCOMPARE(pushButton->parentWidget(), form.widgetTabSystemButtons);
        QVERIFY(!form.widgetTabSystemButtons->layout());
        // These are the positions set while the form is built. The test reads them directly,
        // without showing the window first.
        QCOMPARE(pushButton->geometry(), QRect(0, y, 160, 25));
        // indexOf returns -1 for a widget that is not an item of this very layout, so a partner
        // moved into a nested container fails here.
        QVERIFY(form.formLayoutQuistorSystem->indexOf(named<QWidget>(partner)) >= 0);
    }

    void deviceFields_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("readOnly");
        // Rows 9 to 11 are left out because they hold the icon rows and the separator, which
        // deviceFormIconAndLineRows checks.
        QTest::newRow("0") << 0 << "aktuelleStationLabel" << "Aktuelle Station" << "aktuelleStationLineEdit" << true;
        QTest::newRow("1") << 1 << "akkuLadezustandLabel" << "Akku-Ladezustand" << "akkuLadezustandLineEdit" << true;
        QTest::newRow("2") << 2 << "systemSeriennummerLabel" << "System-Seriennummer" << "systemSeriennummerLineEdit"
                           << true;
        QTest::newRow("3") << 3 << "firmwareVersionLabel" << "Firmware Version" << "firmwareVersionLineEdit" << true;
        QTest::newRow("4") << 4 << "audioSignalLabel" << "Audio Signal" << "audioSignalLineEdit" << true;
        // The object name of this label does not match its text. Both are compared as they stand,
        // so look the label up by name and do not infer its meaning from it.
        QTest::newRow("5") << 5 << "synchronisationMasterLabel" << "Uptime" << "uptimeLineEdit" << false;
        QTest::newRow("6") << 6 << "systemDatumUhrzeitLabel" << "Systemzeit" << "systemDatumUhrzeitLineEdit" << false;
        QTest::newRow("7") << 7 << "nextIndexIDXLabel" << "Nächster Index 'IDX'" << "nextIndexIDXLineEdit" << true;
        QTest::newRow("8") << 8 << "kanalLabel" << "Kanal" << "kanalLineEdit" << true;
        QTest::newRow("12") << 12 << "letzteAktualisierungLabel" << "letzte Aktualisierung"
                            << "letzteAktualisierungLineEdit" << true;
    }

    void deviceFields()
    {
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(bool, readOnly);
        QFormLayout *layout = form.formLayoutQuistorSystem;
        QLabel *rowLabel = named<QLabel>(label);
        QLineEdit *lineEdit = named<QLineEdit>(field);
        // The rows run from 0 to 12, so inserting or removing one changes this count and shifts
        // the fixed row numbers in the data.
        QCOMPARE(layout->rowCount(), 13);
        QCOMPARE(layout->itemAt(row, QFormLayout::LabelRole)->widget(), rowLabel);
        QCOMPARE(layout->itemAt(row, QFormLayout::FieldRole)->widget(), lineEdit);
        QCOMPARE(rowLabel->text(), text);
        // The buddy is the widget that takes the focus when the label's shortcut is used. Sharing
        // a row does not by itself prove this link.
        QCOMPARE(rowLabel->buddy(), lineEdit);
        QCOMPARE(lineEdit->isReadOnly(), readOnly);
        QCOMPARE(lineEdit->minimumWidth(), 80);
        QCOMPARE(lineEdit->maximumWidth(), 140);
    }

    void deviceFormIconAndLineRows()
    {
        QFormLayout *layout = form.formLayoutQuistorSystem;
        QCOMPARE(layout->itemAt(9, QFormLayout::FieldRole)->widget(), form.systemSignalstaerkeWidget);
        QCOMPARE(layout->itemAt(10, QFormLayout::FieldRole)->widget(), form.systemSignalstaerkeZzWidget);
        // The separator sits in the label column, and the next check requires the field cell
        // beside it to be empty.
        QCOMPARE(layout->itemAt(11, QFormLayout::LabelRole)->widget(), form.line);
        QVERIFY(!layout->itemAt(11, QFormLayout::FieldRole));
        // With the Maximum policy the size hint is the upper limit: the field may shrink but does
        // not grow to fill spare width.
        QCOMPARE(form.aktuelleStationLineEdit->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    }

    // The theme switch rewrites exactly the colours written "color: rgb(R, G, B)".
    void linkLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opensExternal");
        QTest::newRow("SystemInfo1") << "labelQuistorSystemInfo1" << "https://www.quistor.de/qsr-decoder" << false;
        QTest::newRow("StartlisteHinweise") << "labelQuistorStartlisteHinweise" << "/wkv/startliste" << false;
        QTest::newRow("SwltAnleitung") << "labelSwltAnleitung" << "https://www.startwerk.de" << false;
        QTest::newRow("VltDescription") << "labelVltDescription" << "https://live.velmor.de" << true;
    }

    void linkLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, target);
        QFETCH(bool, opensExternal);
        QLabel *linkLabel = named<QLabel>(label);
        const QString text = linkLabel->text();
        // The closing bracket is part of the text searched for, so the link tag may carry no
        // attribute besides href.
        QVERIFY(text.contains(QStringLiteral("<a href=\"%1\">").arg(target)));
        QVERIFY(text.contains("color: rgb(0, 0, 128)"));
        // Every "color:" must also match the strict pattern. A text with "color: rgb(0, 0, 128)"
        // and "color: #000080" gives 2 against 1 and fails, as does rgb without the spaces.
        QCOMPARE(text.count("color:"), text.count(QRegularExpression("color: rgb\\(\\d+, \\d+, \\d+\\)")));
        // When this is off, a click does not open a browser; the label emits linkActivated and
        // leaves the reaction to the program.
        QCOMPARE(linkLabel->openExternalLinks(), opensExternal);
    }

    void mnemonics_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("mnemonic");
        QTest::newRow("next") << "pushButtonQuistorQueueNext" << QKeySequence("Alt+N");
        QTest::newRow("selected") << "pushButtonQuistorQueueSelected" << QKeySequence("Alt+M");
        QTest::newRow("other") << "pushButtonQuistorQueueAddOther" << QKeySequence("Alt+V");
        QTest::newRow("fetch") << "pushButtonQuistorFetchResults" << QKeySequence("Alt+F");
        // The empty sequence means that the text contains no mnemonic at all. The other letters
        // are all different, as a shared one would make the shortcut ambiguous.
        QTest::newRow("resend") << "pushButtonQuistorResendEvents" << QKeySequence();
    }

    void mnemonics()
    {
        QFETCH(QString, button);
        QFETCH(QKeySequence, mnemonic);
        QCOMPARE(QKeySequence::mnemonic(named<QPushButton>(button)->text()), mnemonic);
    }

    void tables_data()
    {
        QTest::addColumn<QString>("table");
        // With CustomContextMenu the view emits customContextMenuRequested and expects code to
        // build the menu; DefaultContextMenu goes through the widget's own event handler.
        QTest::addColumn<Qt::ContextMenuPolicy>("menu");
        QTest::addColumn<QAbstractItemView::SelectionMode>("mode");
        QTest::addColumn<QAbstractItemView::SelectionBehavior>("behavior");
        QTest::addColumn<bool>("rowHeader");
        QTest::newRow("Pending") << "tableViewQuistorPending" << Qt::DefaultContextMenu
                                 << QAbstractItemView::ExtendedSelection << QAbstractItemView::SelectRows << false;
        QTest::newRow("Startliste") << "tableViewQuistorStartliste" << Qt::CustomContextMenu
                                    << QAbstractItemView::SingleSelection << QAbstractItemView::SelectRows << true;
        QTest::newRow("Active") << "tableViewQuistorActive" << Qt::DefaultContextMenu
                                << QAbstractItemView::SingleSelection << QAbstractItemView::SelectItems << false;
        QTest::newRow("Ergebnisse") << "tableViewQuistorErgebnisse" << Qt::CustomContextMenu
                                    << QAbstractItemView::SingleSelection << QAbstractItemView::SelectRows << false;
    }

    void tables()
    {
        QFETCH(QString, table);
        QFETCH(Qt::ContextMenuPolicy, menu);
        QFETCH(QAbstractItemView::SelectionMode, mode);
        QFETCH(QAbstractItemView::SelectionBehavior, behavior);
        QFETCH(bool, rowHeader);
        QTableView *view = named<QTableView>(table);
        QCOMPARE(view->contextMenuPolicy(), menu);
        QCOMPARE(view->selectionMode(), mode);
        QCOMPARE(view->selectionBehavior(), behavior);
        // isHidden tells whether the header was hidden explicitly. isVisible would be false for
        // all of them while the window itself is not shown.
        QCOMPARE(view->verticalHeader()->isHidden(), !rowHeader);
        QVERIFY(!view->model());
        // With sorting off, a click on a column header does not reorder the rows.
        QVERIFY(!view->isSortingEnabled());
    }

    // The comparison covers the whole flag set: a double click and the platform's edit key open
    // the editor, while plain typing or selecting a cell does not.
    void activeTableEditsOnDoubleClickOnly()
    {
        QCOMPARE(form.tableViewQuistorActive->editTriggers(),
                 QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    }

    void fonts_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("title") << "pageQuistorTitle" << 13 << true;
        QTest::newRow("heat") << "labelQuistorCurrentHeatInfo" << 11 << true;
        QTest::newRow("naechste") << "labelQuistorNaechsteLaeufer" << 11 << true;
        QTest::newRow("strecke") << "labelQuistorAufDerStrecke" << 11 << true;
        QTest::newRow("zeiten") << "labelQuistorErgebnisse" << 11 << true;
        QTest::newRow("pending") << "tableViewQuistorPending" << 11 << false;
        QTest::newRow("vlt title") << "labelVltTitle" << 13 << true;
    }

    void fonts()
    {
        QFETCH(QString, widget);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        const QFont font = named<QWidget>(widget)->font();
        // QFont reports the family that was asked for, not the one found on the system, so this
        // holds even where the font is not installed.
        QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
        // A font sized in pixels reports -1 here, so the sizes must be given in points.
        QCOMPARE(font.pointSize(), pointSize);
        QCOMPARE(font.bold(), bold);
    }

    void warningPalettes()
    {
        for (QLabel *label : {form.labelQuistorCurrentHeatInfo, form.labelQuistorHinweis}) {
            // The three colour groups are set separately. The text is red while its window is
            // active, black when the window loses the focus and grey when the label is disabled.
            const QPalette palette = label->palette();
            QCOMPARE(palette.color(QPalette::Active, QPalette::WindowText), QColor(210, 10, 10));
            QCOMPARE(palette.color(QPalette::Inactive, QPalette::WindowText), QColor(0, 0, 0));
            QCOMPARE(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(190, 190, 190));
        }
        QVERIFY(form.labelQuistorHinweis->autoFillBackground());
    }

    // At 1280 x 720 no text of a tab is cut: every label is wide enough for its longest word
    // (or its one line) and, outside the scrolling backup column, high enough for its lines.
    void layoutAtSmallestScreen_data()
    {
        QTest::addColumn<int>("tab");
        // One row for each of the four tabs that tabs() counts, so a failure names the tab and the
        // remaining tabs are still tested.
        for (int tab = 0; tab < 4; ++tab)
            QTest::addRow("tab %d", tab) << tab;
    }

    void layoutAtSmallestScreen()
    {
        QFETCH(int, tab);
        window.resize(1280, 720);
        window.show();
        form.stackedWidget->setCurrentIndex(0);
        // The tab is selected before anything is measured, since widgets on a hidden tab are not
        // visible and would be skipped below.
        form.tabWidgetQuistor->setCurrentIndex(tab);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Layout changes arrive as posted events. Without this step the sizes read below could
        // still be those from before the resize.
        QApplication::processEvents();

        for (QLabel *label : form.tabWidgetQuistor->widget(tab)->findChildren<QLabel *>()) {
            // Icon labels have no text to cut and are skipped, as are labels that are currently
            // hidden.
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const QString name = label->objectName();
            // A label without word wrap needs its full text width at once, which is what its
            // minimum size hint reports.
            if (!label->wordWrap()) {
                QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(name));
                continue;
            }
            // Laid out at the label's width, a word that does not fit widens the text.
            QTextDocument document;
            // A text document adds a margin of its own by default, which would make the text
            // appear wider than it is in the label.
            document.setDocumentMargin(0);
            document.setDefaultFont(label->font());
            // A fresh QTextOption wraps between words only. If breaks inside words were allowed, a
            // long word would be split and the width check could not catch it.
            document.setDefaultTextOption(QTextOption(Qt::AlignLeft));
            // Without this choice the tags of a rich text would be measured as if they were
            // visible words.
            if (Qt::mightBeRichText(label->text()))
                document.setHtml(label->text());
            else
                document.setPlainText(label->text());
            document.setTextWidth(label->contentsRect().width());
            // In a label 200 pixels wide, a single word of 230 pixels raises the ideal width to at
            // least 230, and the check fails.
            QVERIFY2(document.idealWidth() <= label->contentsRect().width(), qPrintable(name));
            if (!form.scrollArea->isAncestorOf(label))
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(name));
        }
        for (QPushButton *button : form.tabWidgetQuistor->widget(tab)->findChildren<QPushButton *>()) {
            if (!button->isVisible())
                continue;
            QStyleOptionButton option;
            option.initFrom(button);
            // Asks the style for the area left for the contents, so frame and padding are taken
            // off the button's width.
            const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
            QString text = button->text();
            // The ampersand marks the shortcut letter and is not drawn, so measuring it would
            // demand too much room.
            text.remove('&');
            QVERIFY2(button->fontMetrics().horizontalAdvance(text) <= room, qPrintable(button->objectName()));
        }

        if (tab == 0) {
            QVERIFY(form.widgetTabSystemHorizontal->height() >= 364);
            QVERIFY(!form.scrollArea->horizontalScrollBar()->isVisible());
            // A layout-less parent does not grow with its children. With the positions from
            // buttonColumn_data the lowest button ends at 400 + 25, so the column needs a height
            // of at least 425.
            for (QPushButton *button : form.widgetTabSystemButtons->findChildren<QPushButton *>())
                QVERIFY(form.widgetTabSystemButtons->rect().contains(button->geometry()));
        }
        if (tab == 1) {
            for (QTableView *table : {form.tableViewQuistorPending, form.tableViewQuistorActive}) {
                // The short tables may shrink to 70 pixels on this screen but no further. The
                // upper limit is the height timingColumnsAtInitialSize expects with more room.
                QVERIFY(table->height() >= 70);
                QVERIFY(table->height() <= 110);
            }
        }
    }

    // At the window's initial size the two columns of the timing tab are equally wide and the
    // short tables keep their heights; the long tables take the rest.
    void timingColumnsAtInitialSize()
    {
        window.resize(1800, 900);
        window.show();
        // Only the tab is chosen here; in a full run layoutAtSmallestScreen has already brought
        // page 0 to the front.
        form.tabWidgetQuistor->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        // An odd total cannot be halved evenly: 1701 pixels split into 851 and 850, so a
        // difference of one is accepted.
        QVERIFY(qAbs(form.widgetTabErgebnisseErgebnisse->width() - form.widgetTabErgebnisseActive->width()) <= 1);
        QCOMPARE(form.tableViewQuistorPending->height(), 110);
        QCOMPARE(form.tableViewQuistorActive->height(), 110);
        QVERIFY(form.tableViewQuistorStartliste->height() > 400);
        QVERIFY(form.tableViewQuistorErgebnisse->height() > 400);
    }
};

KOVRA_TEST_MAIN(TstFormQuistor)
#include "tst_form_quistor.moc"
