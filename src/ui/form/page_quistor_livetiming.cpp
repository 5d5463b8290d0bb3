// Tabs 2 "Startwerk LiveTiming" and 3 "Velmor Livetiming" of the timing page.

#include "core/constants.h"
#include "ui/form/formmacros.h"
#include "ui/form/pagepattern.h"
#include "ui/form/page_quistor.h"
#include "ui/widgets.h"

namespace {

// The status indicators show a green tick when checked and a red cross otherwise.
const char *const swltIndicatorStyle = "QCheckBox::indicator { width: 32px; height: 32px; }\n"
                                       "QCheckBox::indicator:checked { image: url(:/checkbox_swlt/Valid-icon32.png); }\n"
                                       "QCheckBox::indicator:unchecked { image: url(:/checkbox_swlt/Error-Symbol-icon32.png); }";

// Adds a gap of constant height. The Fixed vertical policy keeps it from growing with the tab, so
// spare height goes to the stretch at the end of the layout. The layout takes ownership of the
// spacer.
void addGap(QBoxLayout *layout, int height)
{
    layout->addItem(new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

} // namespace

// Builds tab 2 as a row of three columns (form, buttons, how-to text) above a read-only answer
// pane. The order of the calls on horizontalLayoutTabSwlt is the order on screen from left to
// right. The widgets get no captions here; retranslateSwltLiveTimingTab() sets them.
void Ui_PageQuistor::setupSwltLiveTimingTab()
{
    KOVRA_NEW(tabSwltLiveTiming, StackPage, tabWidgetQuistor);
    tabSwltLiveTiming->setAutoFillBackground(true);
    KOVRA_NEW(verticalLayoutTabSwlt, QVBoxLayout, tabSwltLiveTiming);

    KOVRA_NEW(widgetTabSwltHorizontal, QWidget, tabSwltLiveTiming);
    // Preferred, not Fixed, for the same reason as on the System tab: the wrapped how-to text
    // needs its height for the actual width.
    widgetTabSwltHorizontal->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    widgetTabSwltHorizontal->setMinimumHeight(364);
    KOVRA_NEW(horizontalLayoutTabSwlt, QHBoxLayout, widgetTabSwltHorizontal);
    // The widgets get the row container as parent at creation, so they belong to it even before
    // the form layout is attached to the row.
    QWidget *parent = widgetTabSwltHorizontal;

    // Created without a parent: the layout becomes part of the row through addLayout() further
    // down, which also takes ownership.
    KOVRA_NEW(formLayoutSwlt, QFormLayout);
    // A value of -1 leaves that side at its default margin; only the top is set.
    formLayoutSwlt->setContentsMargins(-1, 1, -1, -1);

    KOVRA_NEW(labelSwltBewerbsnummer, QLabel, parent);
    KOVRA_NEW(swltBewerbsnummerLineEdit, QLineEdit, parent);
    formLayoutSwlt->addRow(labelSwltBewerbsnummer, swltBewerbsnummerLineEdit);

    KOVRA_NEW(labelSwltPasswort, QLabel, parent);
    KOVRA_NEW(swltPasswortLineEdit, QLineEdit, parent);
    // Masks the display only; text() still returns the plain input.
    swltPasswortLineEdit->setEchoMode(QLineEdit::Password);
    formLayoutSwlt->addRow(labelSwltPasswort, swltPasswortLineEdit);

    KOVRA_NEW(labelSwltRennen, QLabel, parent);
    KOVRA_NEW(comboBoxSwltRennen, QComboBox, parent);
    formLayoutSwlt->addRow(labelSwltRennen, comboBoxSwltRennen);

    KOVRA_NEW(labelSwltTypZeiten, QLabel, parent);
    // The two radio buttons share one form field, so they are put in a row layout first. They
    // exclude each other because they have the same parent widget; another radio button with this
    // parent would join their group.
    KOVRA_NEW(horizontalLayoutSwltTypZeiten, QHBoxLayout);
    KOVRA_NEW(radioButtonSwltTypZeitenAdd, QRadioButton, parent);
    horizontalLayoutSwltTypZeiten->addWidget(radioButtonSwltTypZeitenAdd);
    KOVRA_NEW(radioButtonSwltTypZeitenBest, QRadioButton, parent);
    horizontalLayoutSwltTypZeiten->addWidget(radioButtonSwltTypZeitenBest);
    formLayoutSwlt->addRow(labelSwltTypZeiten, horizontalLayoutSwltTypZeiten);

    KOVRA_NEW(labelSwltDurchgaenge, QLabel, parent);
    KOVRA_NEW(spinBoxSwltDurchgaenge, QSpinBox, parent);
    // The range comes before the value, since setValue() clamps to the current range. With these
    // limits 0 becomes 1 and 100 becomes 99.
    spinBoxSwltDurchgaenge->setRange(1, 99);
    spinBoxSwltDurchgaenge->setValue(2);
    formLayoutSwlt->addRow(labelSwltDurchgaenge, spinBoxSwltDurchgaenge);

    KOVRA_NEW(labelSwltGruppierung, QLabel, parent);
    KOVRA_NEW(comboBoxSwltGruppierung, QComboBox, parent);
    formLayoutSwlt->addRow(labelSwltGruppierung, comboBoxSwltGruppierung);

    KOVRA_NEW(labelSwltInfotext, QLabel, parent);
    KOVRA_NEW(swltInfotextLineEdit, QLineEdit, parent);
    formLayoutSwlt->addRow(labelSwltInfotext, swltInfotextLineEdit);

    // The spacer pushes the two answer rows to the bottom of the form.
    KOVRA_NEW(line_3, QFrame, parent);
    line_3->setFrameShape(QFrame::HLine);
    line_3->setFrameShadow(QFrame::Sunken);
    line_3->setLineWidth(3);
    // The seven addRow() calls above filled rows 0 to 6, so 7 is the next free row. A row added
    // above shifts this number in both calls; otherwise the cell is already taken. The later
    // addRow() calls continue at 8, 9 and 10.
    formLayoutSwlt->setWidget(7, QFormLayout::LabelRole, line_3);
    formLayoutSwlt->setItem(7, QFormLayout::FieldRole,
                            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    KOVRA_NEW(labelSwltLetzteAnfrage, QLabel, parent);
    KOVRA_NEW(lineEditSwltLastRequest, QLineEdit, parent);
    lineEditSwltLastRequest->setReadOnly(true);
    formLayoutSwlt->addRow(labelSwltLetzteAnfrage, lineEditSwltLastRequest);

    KOVRA_NEW(labelSwltLetzteAntwort, QLabel, parent);
    KOVRA_NEW(plainTextEditSwltLetzteAntwort, QPlainTextEdit, parent);
    plainTextEditSwltLetzteAntwort->setMaximumHeight(50);
    plainTextEditSwltLetzteAntwort->setReadOnly(true);
    formLayoutSwlt->addRow(labelSwltLetzteAntwort, plainTextEditSwltLetzteAntwort);

    KOVRA_NEW(labelSwltStatusTitel, QLabel, parent);
    KOVRA_NEW(labelSwltStatus, QLabel, parent);
    // Wrapping lets a long status message grow downwards instead of widening the form column.
    labelSwltStatus->setWordWrap(true);
    formLayoutSwlt->addRow(labelSwltStatusTitel, labelSwltStatus);
    horizontalLayoutTabSwlt->addLayout(formLayoutSwlt);

    // Must stand here: the helper appends its column to the row at the moment it is called, so an
    // earlier or later call would move the buttons.
    setupSwltButtonColumn();

    KOVRA_NEW(labelSwltAnleitung, QLabel, parent);
    labelSwltAnleitung->setWordWrap(true);
    // Top alignment puts the how-to text about level with the first form row; a QLabel would
    // otherwise centre it vertically.
    labelSwltAnleitung->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    horizontalLayoutTabSwlt->addWidget(labelSwltAnleitung);
    horizontalLayoutTabSwlt->addStretch();
    verticalLayoutTabSwlt->addWidget(widgetTabSwltHorizontal);

    KOVRA_NEW(plainTextEditSwltResponse, QPlainTextEdit, tabSwltLiveTiming);
    // The pane can shrink to 40 px, while its expanding policy lets it take the height the row
    // above does not need.
    plainTextEditSwltResponse->setMinimumHeight(40);
    plainTextEditSwltResponse->setReadOnly(true);
    verticalLayoutTabSwlt->addWidget(plainTextEditSwltResponse);

    // Takes the next free tab position, so this has to be the third tab added to get index 2. The
    // empty caption is filled in by retranslatePageQuistor().
    tabWidgetQuistor->addTab(tabSwltLiveTiming, QString());
}

// Builds the button column as a grid: column 0 holds the buttons, column 1 the indicator beside
// its button. Row numbers are written out, so inserting a step means renumbering the rows below
// it. Relies on widgetTabSwltHorizontal and horizontalLayoutTabSwlt, which the caller has created.
void Ui_PageQuistor::setupSwltButtonColumn()
{
    KOVRA_NEW(widgetTabSwltButtons, QWidget, widgetTabSwltHorizontal);
    // With the last button's minimum of 196 px and a 32 px indicator, 32 of the 260 px remain for
    // the left margin and the gap between the columns.
    widgetTabSwltButtons->setFixedWidth(260);
    KOVRA_NEW(gridLayoutSwltButtons, QGridLayout, widgetTabSwltButtons);
    gridLayoutSwltButtons->setContentsMargins(-1, 0, 0, 0);
    QWidget *parent = widgetTabSwltButtons;

    KOVRA_NEW(pushButtonSwltLogin, QPushButton, parent);
    gridLayoutSwltButtons->addWidget(pushButtonSwltLogin, 0, 0);
    KOVRA_NEW(checkBoxSwltLogin, QCheckBox, parent);
    gridLayoutSwltButtons->addWidget(checkBoxSwltLogin, 0, 1);
    // The step labels may run into the empty indicator column.
    KOVRA_NEW(labelSwltDanachRennen, QLabel, parent);
    gridLayoutSwltButtons->addWidget(labelSwltDanachRennen, 1, 0, 1, 2);
    KOVRA_NEW(labelSwltOptional2, QLabel, parent);
    gridLayoutSwltButtons->addWidget(labelSwltOptional2, 2, 0, 1, 2);
    KOVRA_NEW(pushButtonSwltTeilnehmerGet, QPushButton, parent);
    gridLayoutSwltButtons->addWidget(pushButtonSwltTeilnehmerGet, 3, 0);
    KOVRA_NEW(labelSwltAusfuehrung, QLabel, parent);
    gridLayoutSwltButtons->addWidget(labelSwltAusfuehrung, 4, 0, 1, 2);
    // Rows 5 to 8 are the four required steps, each with an indicator. The how-to text speaks of
    // these 4 actions, so both have to change together.
    KOVRA_NEW(pushButtonSwltStarten, QPushButton, parent);
    gridLayoutSwltButtons->addWidget(pushButtonSwltStarten, 5, 0);
    KOVRA_NEW(checkBoxSwltConfig, QCheckBox, parent);
    gridLayoutSwltButtons->addWidget(checkBoxSwltConfig, 5, 1);
    KOVRA_NEW(pushButtonSwltKlasseneinteilung, QPushButton, parent);
    gridLayoutSwltButtons->addWidget(pushButtonSwltKlasseneinteilung, 6, 0);
    KOVRA_NEW(checkBoxSwltClasses, QCheckBox, parent);
    gridLayoutSwltButtons->addWidget(checkBoxSwltClasses, 6, 1);
    KOVRA_NEW(pushButtonSwltTeilnehmerdaten, QPushButton, parent);
    gridLayoutSwltButtons->addWidget(pushButtonSwltTeilnehmerdaten, 7, 0);
    KOVRA_NEW(checkBoxSwltParticipants, QCheckBox, parent);
    gridLayoutSwltButtons->addWidget(checkBoxSwltParticipants, 7, 1);
    KOVRA_NEW(pushButtonSwltStartliste, QPushButton, parent);
    gridLayoutSwltButtons->addWidget(pushButtonSwltStartliste, 8, 0);
    KOVRA_NEW(checkBoxSwltStartlist, QCheckBox, parent);
    gridLayoutSwltButtons->addWidget(checkBoxSwltStartlist, 8, 1);
    KOVRA_NEW(labelSwltOptional, QLabel, parent);
    gridLayoutSwltButtons->addWidget(labelSwltOptional, 9, 0, 1, 2);
    KOVRA_NEW(pushButtonSwltInfotext, QPushButton, parent);
    gridLayoutSwltButtons->addWidget(pushButtonSwltInfotext, 10, 0);
    KOVRA_NEW(pushButtonSwltLaufzeiten, QPushButton, parent);
    // Sets the width for the whole column, since a grid column is at least as wide as its widest
    // cell and the buttons fill it.
    pushButtonSwltLaufzeiten->setMinimumWidth(196);
    gridLayoutSwltButtons->addWidget(pushButtonSwltLaufzeiten, 11, 0);

    // Converted once for the five boxes. The loop must come after the last of them is created,
    // because the list copies the pointers as they are at that moment.
    const QString indicatorStyle = QString::fromLatin1(swltIndicatorStyle);
    for (QCheckBox *indicator :
         {checkBoxSwltLogin, checkBoxSwltConfig, checkBoxSwltClasses, checkBoxSwltParticipants, checkBoxSwltStartlist})
        indicator->setStyleSheet(indicatorStyle);

    horizontalLayoutTabSwlt->addWidget(widgetTabSwltButtons);
}

// Builds tab 3 as a single column from top to bottom. The hint texts refer to their neighbours,
// for example labelVltHinweis to the button that follows it, so the order of the addWidget() calls
// is part of their meaning.
void Ui_PageQuistor::setupVltLiveTimingTab()
{
    KOVRA_NEW(tabVelmorLivetiming, StackPage, tabWidgetQuistor);
    KOVRA_NEW(horizontalLayoutTabVelmorLivetiming, QHBoxLayout, tabVelmorLivetiming);
    KOVRA_NEW(verticalLayoutVlt, QVBoxLayout);
    QWidget *parent = tabVelmorLivetiming;

    KOVRA_NEW(labelVltTitle, QLabel, parent);
    labelVltTitle->setFont(form_font(13, true));
    verticalLayoutVlt->addWidget(labelVltTitle);
    KOVRA_NEW(labelVltDescription, QLabel, parent);
    labelVltDescription->setWordWrap(true);
    // Lets a click on the link in the text open the browser; without it QLabel only emits
    // linkActivated().
    labelVltDescription->setOpenExternalLinks(true);
    verticalLayoutVlt->addWidget(labelVltDescription);
    addGap(verticalLayoutVlt, 5);
    KOVRA_NEW(labelVltStatus, QLabel, parent);
    labelVltStatus->setWordWrap(true);
    verticalLayoutVlt->addWidget(labelVltStatus);
    addGap(verticalLayoutVlt, 5);
    KOVRA_NEW(pushButtonVltStarten, QPushButton, parent);
    verticalLayoutVlt->addWidget(pushButtonVltStarten);
    KOVRA_NEW(lineEditVltInfotext, QLineEdit, parent);
    verticalLayoutVlt->addWidget(lineEditVltInfotext);
    addGap(verticalLayoutVlt, 5);
    KOVRA_NEW(labelVltHinweis, QLabel, parent);
    labelVltHinweis->setWordWrap(true);
    verticalLayoutVlt->addWidget(labelVltHinweis);
    KOVRA_NEW(pushButtonVltZeitenSenden, QPushButton, parent);
    verticalLayoutVlt->addWidget(pushButtonVltZeitenSenden);
    KOVRA_NEW(labelVltHinweis2, QLabel, parent);
    verticalLayoutVlt->addWidget(labelVltHinweis2);
    // The gap of 20 px instead of 5 sets the two ending actions, finish and delete, apart from the
    // controls above.
    addGap(verticalLayoutVlt, 20);
    KOVRA_NEW(pushButtonVltBeenden, QPushButton, parent);
    verticalLayoutVlt->addWidget(pushButtonVltBeenden);
    addGap(verticalLayoutVlt, 5);
    KOVRA_NEW(pushButtonVltLoeschen, QPushButton, parent);
    verticalLayoutVlt->addWidget(pushButtonVltLoeschen);
    // Collects the spare height below the last button, so the controls stay together at the top.
    verticalLayoutVlt->addStretch();
    horizontalLayoutTabVelmorLivetiming->addLayout(verticalLayoutVlt);

    // Keeps an empty strip of up to 400 px at the right.
    horizontalLayoutTabVelmorLivetiming->addItem(
        new QSpacerItem(400, 20, QSizePolicy::Maximum, QSizePolicy::Minimum));

    tabWidgetQuistor->addTab(tabVelmorLivetiming, QString());
}

// Sets the texts of tab 2, including starting values: the event number field gets the test number
// and the status reads as not yet transmitted. A call after the user has typed an event number
// replaces that input.
void Ui_PageQuistor::retranslateSwltLiveTimingTab()
{
    labelSwltBewerbsnummer->setText(tr("Bewerbsnummer"));
    // The number of the portal's test event; the timing page treats it like an empty field.
    swltBewerbsnummerLineEdit->setText(tr(Kovra::SWLT_TEST_BEWERBSNR));
    labelSwltPasswort->setText(tr("Passwort"));
    labelSwltRennen->setText(tr("Rennen"));
    labelSwltTypZeiten->setText(tr("Zeiten-Modus"));
    radioButtonSwltTypZeitenAdd->setText(tr("Laufzeiten addieren (Standard)"));
    radioButtonSwltTypZeitenBest->setText(tr("bester Lauf"));
    labelSwltDurchgaenge->setText(tr("Durchgänge"));
    labelSwltGruppierung->setText(tr("Gruppierung"));
    labelSwltInfotext->setText(tr("Infotext"));
    labelSwltStatusTitel->setText(tr("Laufzeiten automatisch"));
    labelSwltStatus->setText(tr("noch nicht übertragen"));
    labelSwltLetzteAnfrage->setText(tr("letzte Anfrage"));
    // Placeholders appear only while a field is empty, so the first real text replaces them
    // without any clearing.
    lineEditSwltLastRequest->setPlaceholderText(tr("es wurde noch keine Anfrage gesendet"));
    labelSwltLetzteAntwort->setText(tr("letzte Antwort"));
    plainTextEditSwltLetzteAntwort->setPlaceholderText(tr("es wurde noch keine Antwort empfangen"));

    pushButtonSwltLogin->setText(tr("Login"));
    // The leading html tag makes the label treat the text as rich text; its default format detects
    // this from the content.
    labelSwltDanachRennen->setText(
        tr("<html><head/><body><p><span style=\" font-weight:700;\">Danach Rennen auswählen.</span></p>"
           "</body></html>"));
    labelSwltOptional2->setText(tr("Optional:"));
    pushButtonSwltTeilnehmerGet->setText(tr("Teilnehmer abholen"));
    labelSwltAusfuehrung->setText(tr("<html><head/><body><p>Ausführung erforderlich:</p></body></html>"));
    pushButtonSwltStarten->setText(tr("Konfiguration senden"));
    pushButtonSwltKlasseneinteilung->setText(tr("Klasseneinteilung senden"));
    pushButtonSwltTeilnehmerdaten->setText(tr("Teilnehmerdaten senden"));
    pushButtonSwltStartliste->setText(tr("Startliste senden"));
    labelSwltOptional->setText(tr("Optional:"));
    pushButtonSwltInfotext->setText(tr("Infotext senden"));
    pushButtonSwltLaufzeiten->setText(tr("Laufzeiten manuell senden"));

    // Mirrors the button column: login, choose a race, then the four required sends. Its statement
    // about green symbols matches the indicator style, where a checked box shows the tick.
    labelSwltAnleitung->setText(
        tr("<html><head/><body>"
           "<p><span style=\" font-size:12pt; font-weight:700;\">Anleitung zur Nutzung des Startwerk "
           "LiveTimings</span></p>"
           "<p>Zuerst muss auf der Anmeldeseite des Startwerk-Portals <a href=\"https://www.startwerk.de\">"
           "<span style=\"text-decoration: underline; color: rgb(0, 0, 128);\">https://www.startwerk.de</span></a> "
           "eine Veranstaltung mit LiveTiming angelegt werden. Sobald Startwerk sie freigeschaltet hat, können die "
           "Zugangsdaten in Velmor auf der Seite <b>Wettkampfvorbereitungen</b>→<b>Veranstaltungen</b> bei der "
           "Veranstaltung hinterlegt werden. Dort bleiben sie auch nach einem Neustart des Programms erhalten und "
           "werden automatisch hier eingetragen, wenn auf der Seite <b>Zeitnahme</b>→<b>Quistor</b> eine "
           "Veranstaltung ausgewählt wird. Alternativ können die Zugangsdaten auch direkt in dieses Formular "
           "eingegeben werden, sie gehen dann aber beim Beenden des Programms verloren.</p>"
           "<p>Nach dem Login bitte ein Rennen auswählen. Dann die 4 erforderlichen Aktionen ausführen "
           "(Konfiguration, Klassen, Teilnehmer und Startliste senden).</p>"
           "<p>Wenn alle Symbole grün sind, werden nach einem Start, einer Zieldurchfahrt und einer Aufgabe oder "
           "Disqualifikation automatisch die Laufzeiten an das LiveTiming übertragen.</p>"
           "</body></html>"));
}

// Sets the texts of tab 3. As on tab 2, the status label gets its starting text here, so a later
// call shows the livetiming as not started.
void Ui_PageQuistor::retranslateVltLiveTimingTab()
{
    labelVltTitle->setText(tr("Velmor Livetiming"));
    labelVltDescription->setText(
        tr("<html><head/><body><p>Hinweis: das Velmor Livetiming befindet sich noch in der Testphase.<br/>"
           "Es kann gerne schon benutzt werden, Fehler und/oder Verbesserungsvorschläge bitte an "
           "kontakt@velmor.de kommunizieren.<br/>"
           "Frontend: <a href=\"https://live.velmor.de\"><span style=\"text-decoration: underline; "
           "color: rgb(0, 0, 128);\">live.velmor.de</span></a></p></body></html>"));
    labelVltStatus->setText(tr("Status: Das Livetiming wurde noch nicht gestartet."));
    pushButtonVltStarten->setText(tr("Livetiming starten oder Infotext aktualisieren"));
    // One string for tooltip and status tip keeps the two in step and is translated once.
    const QString infotextHelp = tr("Text, der auf der Livetiming-Seite über der Ergebnisliste angezeigt wird.");
    lineEditVltInfotext->setToolTip(infotextHelp);
    lineEditVltInfotext->setStatusTip(infotextHelp);
    lineEditVltInfotext->setPlaceholderText(tr("Infotext, z.B. \"2. Lauf startet um 12 Uhr\""));
    labelVltHinweis->setText(tr("Hinweis: der folgende Button überträgt alle Teilnehmer mit ihren Startnummern "
                                "und ggf. bereits registrierten Zeiten."));
    pushButtonVltZeitenSenden->setText(tr("Startliste und ggf. Zeiten (nochmal) übertragen"));
    labelVltHinweis2->setText(
        tr("Hinweis: im Livetiming gibt es (noch) keine gesonderte Startliste für den 2. Durchgang. "));
    pushButtonVltBeenden->setText(tr("Livetiming beenden"));
    pushButtonVltLoeschen->setText(tr("Rennen aus dem Livetiming löschen"));
}
