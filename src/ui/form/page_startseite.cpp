/*
 * Builds a start page out of a title, a scrolling help text with internal links, a column of
 * buttons around a logo, and a version line. The setup method creates the frame and has two
 * private helpers fill a shared row layout, help on the left and buttons on the right. The members
 * are plain pointers that setup fills, so the retranslate method may run only after it. Texts are
 * set apart from the widgets, so they can be set again without building anything anew. Once added,
 * the widgets and layouts belong to Qt's parent tree.
 */
#include "ui/form/page_startseite.h"

#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

// Call this once per object: a second call would create another page and overwrite the pointers to
// the first. Widgets are added top to bottom in the order in which they appear: title, two-column
// row, version line.
void Ui_PageStartseite::setupPageStartseite(QStackedWidget *stackedWidget)
{
    KOVRA_NEW(pageStartseite, StackPage, stackedWidget);
    KOVRA_NEW(verticalLayoutPageStartseite, QVBoxLayout, pageStartseite);
    // A margin of -1 keeps the style's default, so only the bottom edge gets a fixed 6 px.
    verticalLayoutPageStartseite->setContentsMargins(-1, -1, -1, 6);

    KOVRA_NEW(PageStartseiteContentArea, QWidget, pageStartseite);
    PageStartseiteContentArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    KOVRA_NEW(verticalLayoutStartseiteContentArea, QVBoxLayout, PageStartseiteContentArea);
    verticalLayoutStartseiteContentArea->setContentsMargins(0, -1, -1, 0);

    KOVRA_NEW(labelStartseiteTitel, QLabel, PageStartseiteContentArea);
    labelStartseiteTitel->setFont(form_font(18, true));
    labelStartseiteTitel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    labelStartseiteTitel->setWordWrap(true);
    verticalLayoutStartseiteContentArea->addWidget(labelStartseiteTitel);

    // The row has to exist before the helpers run, because each of them ends by adding its column
    // to it. The call order puts the help on the left and the buttons on the right. The row has no
    // parent until addLayout below hands it to the content area's layout.
    KOVRA_NEW(horizontalLayoutStartseite, QHBoxLayout);
    setupStartseiteHelpColumn();
    setupStartseiteRightColumn();
    verticalLayoutStartseiteContentArea->addLayout(horizontalLayoutStartseite);

    // The version label gets no text in setup, and retranslating leaves it alone, so a text set
    // from elsewhere survives a change of language.
    KOVRA_NEW(labelStartseiteVersion, QLabel, PageStartseiteContentArea);
    labelStartseiteVersion->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    verticalLayoutStartseiteContentArea->addWidget(labelStartseiteVersion);

    verticalLayoutPageStartseite->addWidget(PageStartseiteContentArea);
    // Having the stack as parent does not make the widget a page; this call does. It appends, so
    // the page's index is the number of pages added before it, and the order in which pages are
    // set up must stay fixed.
    stackedWidget->addWidget(pageStartseite);
}

// Needs the content area and the row layout from setupPageStartseite. The help label, a spacer and
// the release notes button share one inner widget, so they scroll together.
void Ui_PageStartseite::setupStartseiteHelpColumn()
{
    KOVRA_NEW(scrollAreaStartseite, QScrollArea, PageStartseiteContentArea);
    scrollAreaStartseite->setFrameShape(QFrame::NoFrame);
    scrollAreaStartseite->setLineWidth(0);
    // Lets the inner widget follow the width of the viewport. Without it the widget would stay at
    // its size hint, and the long help text would not rewrap when the window is resized.
    scrollAreaStartseite->setWidgetResizable(true);
    scrollAreaStartseite->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);

    // Created without a parent, because setWidget below reparents it and the scroll area then owns
    // it.
    KOVRA_NEW(scrollAreaWidgetStartseiteContents, QWidget);
    KOVRA_NEW(verticalLayoutStartseiteHilfe, QVBoxLayout, scrollAreaWidgetStartseiteContents);
    verticalLayoutStartseiteHilfe->setContentsMargins(0, 0, 0, 0);
    verticalLayoutStartseiteHilfe->setSpacing(0);

    KOVRA_NEW(labelStartseiteHilfe, QLabel, scrollAreaWidgetStartseiteContents);
    labelStartseiteHilfe->setFont(form_font(11, false));
    labelStartseiteHilfe->setWordWrap(true);
    labelStartseiteHilfe->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    // Links react to mouse and keyboard, but the text cannot be selected. As setOpenExternalLinks
    // is not switched on here, a click emits linkActivated with the href, such as
    // "/wkv/teilnehmer", instead of opening a browser.
    labelStartseiteHilfe->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    verticalLayoutStartseiteHilfe->addWidget(labelStartseiteHilfe);
    // Takes up spare height, so a help text shorter than the viewport leaves the button at the
    // bottom.
    verticalLayoutStartseiteHilfe->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));

    KOVRA_NEW(pushButtonReleaseNotes, QPushButton, scrollAreaWidgetStartseiteContents);
    pushButtonReleaseNotes->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The fixed policy stops the button from growing with the column. The 400 px also become the
    // least width of the inner widget, so a narrower viewport scrolls sideways.
    pushButtonReleaseNotes->setMinimumWidth(400);
    verticalLayoutStartseiteHilfe->addWidget(pushButtonReleaseNotes);

    scrollAreaStartseite->setWidget(scrollAreaWidgetStartseiteContents);
    // The only stretch factor in this row: extra width goes to the help text, while the right
    // column stays near its size hint.
    horizontalLayoutStartseite->addWidget(scrollAreaStartseite, 1);
}

// Stacks the buttons and the logo using spacers of two kinds. Those with a Maximum policy cap the
// gap at the top and bottom, while the two Expanding ones share the spare height equally and so
// keep the logo midway between the buttons.
void Ui_PageStartseite::setupStartseiteRightColumn()
{
    KOVRA_NEW(verticalLayoutStartseite, QVBoxLayout);
    verticalLayoutStartseite->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Maximum));

    KOVRA_NEW(pushButtonStartseiteTooltip, QPushButton, PageStartseiteContentArea);
    pushButtonStartseiteTooltip->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayoutStartseite->addWidget(pushButtonStartseiteTooltip);
    verticalLayoutStartseite->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    KOVRA_NEW(labelStartseiteQuistorLogo, QLabel, PageStartseiteContentArea);
    // The ":/" prefix reads from the resources compiled into the program. If the path does not
    // match an entry there, the pixmap is null and the label stays blank without an error.
    labelStartseiteQuistorLogo->setPixmap(QPixmap(QStringLiteral(":/startseite/velmor.png")));
    labelStartseiteQuistorLogo->setAlignment(Qt::AlignCenter);
    verticalLayoutStartseite->addWidget(labelStartseiteQuistorLogo);
    verticalLayoutStartseite->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    KOVRA_NEW(pushButtonStartseiteZeitnahme, QPushButton, PageStartseiteContentArea);
    verticalLayoutStartseite->addWidget(pushButtonStartseiteZeitnahme);
    verticalLayoutStartseite->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Maximum));

    horizontalLayoutStartseite->addLayout(verticalLayoutStartseite);
}

// Sets texts only, so it can run again after a language change. It dereferences the members
// directly and therefore needs a finished setup.
void Ui_PageStartseite::retranslatePageStartseite()
{
    labelStartseiteTitel->setText(tr("Herzlich Willkommen bei Velmor, der RennZeitnahmeSoftware"));
    // The adjacent literals join into one string, which is a single entry for translators.
    // Changing one character makes the lookup miss, and the German source is shown until the
    // translation is updated. The href values are keys for whatever handles linkActivated, so
    // translations must keep them unchanged.
    labelStartseiteHilfe->setText(tr(
        "<html><head/><body>"
        "<h3>Programmablauf</h3>"
        "<h4>Veranstaltungen</h4>"
        "<p>Lege zuerst unter <a href=\"/wkv/veranstaltungen\"><span style=\" text-decoration: underline; "
        "color: rgb(0, 0, 128);\">Wettkampfvorbereitungen → Veranstaltungen</span></a> die Veranstaltung an. "
        "Eine Veranstaltung umfasst ein oder mehrere Rennen, die sich auch über mehrere Tage erstrecken "
        "können. Wenn du das LiveTiming von Startwerk nutzen willst, trage dort auch die Bewerbsnummer "
        "der Veranstaltung ein.</p>"
        "<p><span style=\" font-size:medium; font-weight:700;\">Rennen</span></p>"
        "<p>Lege zu jeder Veranstaltung mindestens ein Rennen an. Ein Rennen hat Optionen, etwa ob und wie "
        "die Teilnehmer in Kategorien (meist nach Geschlecht) und Klassen (meist Altersklassen) eingeteilt "
        "werden. Bei Firmen- oder Skischulrennen ordnet das Feld \"Verband\" die Teilnehmer Gruppen zu.</p>"
        "<h4>Teilnehmer</h4>"
        "<p>Danach kannst du <a href=\"/wkv/teilnehmer\"><span style=\" text-decoration: underline; "
        "color: rgb(0, 0, 128);\">Teilnehmer hinzufügen</span></a>: durch den Import einer CSV-, XLS-, "
        "ODS- oder TXT-Datei, durch den Abruf von einer Online-Anmeldeplattform wie Startwerk oder durch "
        "den Import der Rennen-Datei (.mdb) aus dem Pistenbuch. Teilnehmer gehören zu einer "
        "<i>Veranstaltung</i> und werden im nächsten Schritt den einzelnen Rennen zugeordnet.</p>"
        "<h4>Altersklassen</h4>"
        "<p>Füge dem Rennen die Altersklassen aus einer Vorlage hinzu (meist IWO/DWO), sofern das nicht "
        "schon der Import einer Rennen-Datei erledigt hat. Für eigene Altersklassen-Systeme kannst du "
        "eigene Vorlagen anlegen.</p>"
        "<h4>Teilnehmer/Altersklassen</h4>"
        "<p>Im nächsten Reiter <a href=\"/wkv/ak\"><span style=\" text-decoration: underline; "
        "color: rgb(0, 0, 128);\">Altersklassen</span></a> wählst du die Teilnehmer aus, die im gewählten "
        "Rennen starten, und die Altersklassen, die darin gelten. Damit ist alles für die Auslosung "
        "bereit.</p>"
        "<h4>Auslosung/Startliste</h4>"
        "<p>Im folgenden Reiter erstellst du die <a href=\"/wkv/startliste\"><span style=\" "
        "text-decoration: underline; color: rgb(0, 0, 128);\">Startliste</span></a>. Beachte rechts die "
        "Optionen für die Startreihenfolge. Nach dem ersten Lauf erstellst du hier auch die Startliste des "
        "zweiten Laufs.</p>"
        "<h4>Zeitnahme</h4>"
        "<p>Jetzt kann das Rennen beginnen: Prüfe im <a href=\"/quistor/system\"><span style=\" "
        "text-decoration: underline; color: rgb(0, 0, 128);\">Quistor System</span></a>-Tab, ob die "
        "Verbindung zur Zeitnahme steht und die Synchronisation erfolgt ist, wähle das aktuelle Rennen und "
        "den Lauf und wechsle dann in den Reiter Zeitnahme, um das Rennen durchzuführen.</p>"
        "<h4>Ergebnislisten/Urkunden</h4>"
        "<p>Über das Menü <i>Auswertung</i> erreichst du die Seiten, auf denen du die "
        "<a href=\"/auswertung/ergebnislisten\"><span style=\" text-decoration: underline; "
        "color: rgb(0, 0, 128);\">Ergebnislisten</span></a> und die <a href=\"/auswertung/urkunden\"><span "
        "style=\" text-decoration: underline; color: rgb(0, 0, 128);\">Urkunden</span></a> erstellst.</p>"
        "</body></html>"));
    pushButtonReleaseNotes->setText(tr("&Versionshinweise / Release Notes"));
    pushButtonStartseiteTooltip->setToolTip(tr(
        "<html><head/><body><p>Dies ist der Tooltip-Text. Klicke hier und drücke danach Shift + F1 für "
        "mehr Hilfetext.</p></body></html>"));
    // The status bar draws plain text, so this string has no markup, unlike the tooltip and the
    // What's This text around it.
    pushButtonStartseiteTooltip->setStatusTip(tr(
        "Hier erscheint der Hinweistext in der Statusleiste. Klicke auf das Element und drücke danach "
        "Shift + F1 für mehr Hilfetext."));
    pushButtonStartseiteTooltip->setWhatsThis(tr(
        "<html><head/><body><p>Dies ist ein ausführlicherer Hilfetext, der mit Shift + F1 aufgerufen "
        "werden kann,<br/>wenn der Fokus auf einem Element liegt (also wenn es mit der Maus angeklickt"
        "<br/>oder mit der Tastatur ausgewählt wurde).</p></body></html>"));
    pushButtonStartseiteTooltip->setText(tr("Hier Tooltip-Funktion ausprobieren!"));
    pushButtonStartseiteZeitnahme->setText(tr("direkt zur Zeitnahme"));
}
