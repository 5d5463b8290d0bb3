// The start page: its texts, the seven internal links of the help text, the logo and the layout
// at the smallest window size.

#include "ui/form/mainwindow_form.h"
#include "ui/icons.h"

#include "support/testmain.h"

#include <QRegularExpression>

// Sets the form up once on a plain QMainWindow and then reads its widgets back. All slots share
// this window and form, so initTestCase has to come first, which Qt Test sees to. The slots only
// read the widgets, except smallestWindow, which resizes and shows the window, changes the current
// page and hides the window again at its end.
class TestFormStartseite : public QObject
{
    Q_OBJECT

private:
    QMainWindow window;
    Ui_MainWindow form;

private Q_SLOTS:
    void initTestCase()
    {
        // Has to run before setupUi, so that the resources are registered by the time the widgets
        // that use them are built.
        qInitResources();
        form.setupUi(&window);
    }

    void texts()
    {
        QCOMPARE(form.labelStartseiteTitel->text(), QString("Herzlich Willkommen bei Velmor, der RennZeitnahmeSoftware"));
        QCOMPARE(form.labelStartseiteTitel->font().pointSize(), 18);
        QVERIFY(form.labelStartseiteTitel->font().bold());
        QCOMPARE(form.labelStartseiteTitel->alignment(), Qt::AlignHCenter | Qt::AlignTop);
        QVERIFY(!form.labelStartseiteHilfe->font().bold());
        QCOMPARE(form.pushButtonReleaseNotes->text(), QString("&Versionshinweise / Release Notes"));
        QVERIFY(form.pushButtonReleaseNotes->minimumWidth() >= 400);
        QCOMPARE(form.pushButtonStartseiteZeitnahme->text(), QString("direkt zur Zeitnahme"));
        QVERIFY(form.labelStartseiteVersion->text().isEmpty());
        QCOMPARE(form.labelStartseiteVersion->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }

    void helpLayers()
    {
        QPushButton *button = form.pushButtonStartseiteTooltip;
        QCOMPARE(button->text(), QString("Hier Tooltip-Funktion ausprobieren!"));
        // Qt wraps a tooltip's lines only when it takes the text for rich text; a plain string
        // this long would be shown as one wide line.
        QVERIFY(Qt::mightBeRichText(button->toolTip()));
        QVERIFY(button->toolTip().contains(
            "<p>Dies ist der Tooltip-Text. Klicke hier und drücke danach Shift + F1 für mehr Hilfetext.</p>"));
        QCOMPARE(button->statusTip(), QString("Hier erscheint der Hinweistext in der Statusleiste. Klicke auf das "
                                              "Element und drücke danach Shift + F1 für mehr Hilfetext."));
        QCOMPARE(button->whatsThis().count("<br/>"), 2);
        QVERIFY(button->whatsThis().contains("Dies ist ein ausführlicherer Hilfetext"));
    }

    // The theme switch rewrites only spans written exactly "color: rgb(0, 0, 128)", so every
    // link must carry one; the dispatcher gets the path, not the visible text.
    void helpLinks()
    {
        const QString text = form.labelStartseiteHilfe->text();
        // The span must follow the link directly, and its colour must end in a semicolon; other
        // style entries may stand on either side. The only capture is the href, so a link to
        // "/wkv/ak" adds "/wkv/ak" to the paths.
        const QRegularExpression link("<a href=\"([^\"]+)\"><span style=\"[^\"]*color: rgb\\(0, 0, 128\\);[^\"]*\">");
        QStringList paths;
        for (const QRegularExpressionMatch &match : link.globalMatch(text))
            paths.append(match.captured(1));
        QCOMPARE(paths, QStringList({"/wkv/veranstaltungen", "/wkv/teilnehmer", "/wkv/ak", "/wkv/startliste",
                                     "/quistor/system", "/auswertung/ergebnislisten", "/auswertung/urkunden"}));
        // The pattern above skips a link written differently, so the plain counts close that gap:
        // an eighth link without the colour would leave paths unchanged but make this 8.
        QCOMPARE(text.count("<a href"), 7);
        QCOMPARE(text.count("color: rgb(0, 0, 128)"), 7);
        QCOMPARE(text.count("<h3>"), 1);
        QCOMPARE(text.count("<h4>"), 7);
        // With external opening off, a click reaches the program through linkActivated instead of
        // going to the desktop's browser.
        QVERIFY(!form.labelStartseiteHilfe->openExternalLinks());
        QVERIFY(form.labelStartseiteHilfe->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    }

    void logo()
    {
        const QPixmap logo = form.labelStartseiteQuistorLogo->pixmap();
        // A null pixmap has size 0 by 0, so a picture that did not load fails here.
        QCOMPARE(logo.size(), QSize(244, 288));
        QVERIFY(form.labelStartseiteQuistorLogo->text().isEmpty());
    }

    // At the smallest window the help text scrolls inside its column while the right column and
    // the version line stay visible on the page.
    void smallestWindow()
    {
        window.resize(window.minimumSize());
        form.stackedWidget->setCurrentWidget(form.pageStartseite);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(form.scrollAreaStartseite->verticalScrollBar()->maximum() > 0);
        const QRect page = form.pageStartseite->rect();
        for (QWidget *widget : {static_cast<QWidget *>(form.labelStartseiteVersion), static_cast<QWidget *>(form.labelStartseiteTitel),
                                static_cast<QWidget *>(form.pushButtonStartseiteZeitnahme),
                                static_cast<QWidget *>(form.labelStartseiteQuistorLogo)}) {
            // The widgets may sit in nested containers, so their corner is mapped to page
            // coordinates first. contains() wants the whole rectangle inside, and one clipped
            // pixel row is enough to fail.
            const QRect area(widget->mapTo(form.pageStartseite, QPoint(0, 0)), widget->size());
            QVERIFY2(page.contains(area), qPrintable(widget->objectName()));
        }
        window.hide();
    }
};

KOVRA_TEST_MAIN(TestFormStartseite)
#include "tst_form_startseite.moc"
