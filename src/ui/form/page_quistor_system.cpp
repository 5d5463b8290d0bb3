// Tab 0 "System" of the timing page: device state, device actions, backups and heat selection.

#include "ui/form/formmacros.h"
#include "ui/form/page_quistor.h"
#include "ui/form/pagepattern.h"
#include "ui/widgets.h"

#include <QFont>
#include <QFontMetrics>

#include <array>

namespace {

// A row widget, at most 140 px wide and exactly 24 px high, of four 24 x 24 px icons without text
// at fixed x positions: signal strength and synchronisation of one module, then of the other.
// It is at least as wide as its last icon reaches (114 px), or that icon is cut. The timing code
// replaces the start pictures after each status answer.
void fillIconRow(QWidget *row, const std::array<QLabel *, 4> &icons)
{
    // The icons are not in a layout, so the row gets no useful size hint from them; the limits set
    // here are what the form layout works with.
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->setMinimumSize(114, 24);
    // 140 px is also the maximum of the line edits, so the icon rows take no more width than the
    // fields above.
    row->setMaximumSize(140, 24);
    // Each icon is 24 px wide: 6 + 24 leaves 2 px before 32, and 32 + 24 leaves 8 px before 64.
    // The larger gap shows which two icons belong to the same module.
    const int xPositions[] = {6, 32, 64, 90};
    // Even positions get the signal picture and odd ones the clock: 0 at x 6 signal, 1 at 32
    // clock, 2 at 64 signal, 3 at 90 clock. Callers must therefore pass the labels as signal,
    // sync, signal, sync.
    for (std::size_t i = 0; i < icons.size(); ++i) {
        icons[i]->setGeometry(QRect(xPositions[i], 0, 24, 24));
        icons[i]->setPixmap(QPixmap(i % 2 == 0 ? QStringLiteral(":/system/signal-strength-off.png")
                                               : QStringLiteral(":/system/clock-off-24.png")));
    }
}

// A label of the backup column: top-left, at least 320 px wide, growing sideways.
void shapeBackupLabel(QLabel *label, QSizePolicy::Policy vertical)
{
    // The vertical policy is left to the caller, because the three labels shaped here deal
    // differently with spare height.
    label->setSizePolicy(QSizePolicy::MinimumExpanding, vertical);
    label->setMinimumWidth(320);
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    // Without wrapping, the long texts would ask for their full one-line width and force a
    // horizontal scroll bar.
    label->setWordWrap(true);
}

} // namespace

// Builds tab 0: a row of four columns above a read-only text pane. Each helper creates its column
// and appends it to horizontalLayoutTabSystem, so the order of the calls is the order on screen,
// and the row container and its layout must exist before the first call.
void Ui_PageQuistor::setupQuistorSystemTab()
{
    KOVRA_NEW(tabQuistorSystem, StackPage, tabWidgetQuistor);
    tabQuistorSystem->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tabQuistorSystem->setAutoFillBackground(true);
    KOVRA_NEW(verticalLayoutTabSystem, QVBoxLayout, tabQuistorSystem);
    verticalLayoutTabSystem->setContentsMargins(9, 9, 11, 9);

    KOVRA_NEW(widgetTabSystemHorizontal, QWidget, tabQuistorSystem);
    // Not Fixed: a fixed policy caps the height at the size hint, which ignores the extra lines
    // of the wrapped labels; with Preferred the debug pane still takes all the spare height.
    widgetTabSystemHorizontal->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    widgetTabSystemHorizontal->setMinimumHeight(364);
    KOVRA_NEW(horizontalLayoutTabSystem, QHBoxLayout, widgetTabSystemHorizontal);
    // The value -1 keeps the default margin at the top and on the right.
    horizontalLayoutTabSystem->setContentsMargins(4, -1, -1, 0);
    // The gap spacers separate the columns; small spacing keeps the columns' minimum widths within
    // 1280 px.
    horizontalLayoutTabSystem->setSpacing(3);

    // No gap item stands between the form and the buttons, since the buttons belong beside their
    // form fields.
    setupQuistorDeviceForm();
    setupQuistorSystemButtons();
    // The gap is 20 px wide at most and may shrink when the tab is narrow.
    horizontalLayoutTabSystem->addItem(new QSpacerItem(20, 20, QSizePolicy::Maximum, QSizePolicy::Minimum));
    setupQuistorBackupColumn();
    horizontalLayoutTabSystem->addItem(new QSpacerItem(20, 20, QSizePolicy::Maximum, QSizePolicy::Minimum));
    setupQuistorEventColumn();
    verticalLayoutTabSystem->addWidget(widgetTabSystemHorizontal);

    KOVRA_NEW(plainTextEditQuistorSystem, QPlainTextEdit, tabQuistorSystem);
    plainTextEditQuistorSystem->setMinimumHeight(40);
    plainTextEditQuistorSystem->setReadOnly(true);
    verticalLayoutTabSystem->addWidget(plainTextEditQuistorSystem);

    // Must be the first tab added, as it has the fixed index 0. The caption is empty until
    // retranslatePageQuistor() sets it.
    tabWidgetQuistor->addTab(tabQuistorSystem, QString());
}

// Builds the left column: label and field pairs for the device state, two icon rows, a separator
// and the row for the last update. The rows are filled in the order of the calls, and row 11 below
// depends on their number.
void Ui_PageQuistor::setupQuistorDeviceForm()
{
    QWidget *parent = widgetTabSystemHorizontal;
    KOVRA_NEW(formLayoutQuistorSystem, QFormLayout);
    formLayoutQuistorSystem->setContentsMargins(-1, 1, -1, -1);
    // Fields may grow beyond their size hint, up to the maximum of 140 px set per field.
    formLayoutQuistorSystem->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    formLayoutQuistorSystem->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // Its own spacing, since a nested layout would take the tighter spacing of the tab's row.
    formLayoutQuistorSystem->setSpacing(6);

    // Each line-edit row: the label is the buddy of its field.
    const auto addFieldRow = [this](QLabel *rowLabel, QLineEdit *field, bool readOnly) {
        // These limits hold for each line-edit row of the form; 140 px is also the width the clock
        // font is measured against.
        field->setMinimumWidth(80);
        field->setMaximumWidth(140);
        field->setReadOnly(readOnly);
        // addRow() sets the buddy itself only when given the caption as a string, so with a label
        // widget it is done by hand.
        rowLabel->setBuddy(field);
        formLayoutQuistorSystem->addRow(rowLabel, field);
    };
    KOVRA_NEW(aktuelleStationLabel, QLabel, parent);
    KOVRA_NEW(aktuelleStationLineEdit, QLineEdit, parent);
    addFieldRow(aktuelleStationLabel, aktuelleStationLineEdit, true);
    KOVRA_NEW(akkuLadezustandLabel, QLabel, parent);
    KOVRA_NEW(akkuLadezustandLineEdit, QLineEdit, parent);
    addFieldRow(akkuLadezustandLabel, akkuLadezustandLineEdit, true);
    KOVRA_NEW(systemSeriennummerLabel, QLabel, parent);
    KOVRA_NEW(systemSeriennummerLineEdit, QLineEdit, parent);
    addFieldRow(systemSeriennummerLabel, systemSeriennummerLineEdit, true);
    KOVRA_NEW(firmwareVersionLabel, QLabel, parent);
    KOVRA_NEW(firmwareVersionLineEdit, QLineEdit, parent);
    addFieldRow(firmwareVersionLabel, firmwareVersionLineEdit, true);
    KOVRA_NEW(audioSignalLabel, QLabel, parent);
    KOVRA_NEW(audioSignalLineEdit, QLineEdit, parent);
    addFieldRow(audioSignalLabel, audioSignalLineEdit, true);
    // The caption of this row reads "Uptime", so go by uptimeLineEdit and not by the label's name.
    KOVRA_NEW(synchronisationMasterLabel, QLabel, parent);
    KOVRA_NEW(uptimeLineEdit, QLineEdit, parent);
    addFieldRow(synchronisationMasterLabel, uptimeLineEdit, false);
    KOVRA_NEW(systemDatumUhrzeitLabel, QLabel, parent);
    KOVRA_NEW(systemDatumUhrzeitLineEdit, QLineEdit, parent);
    // This call has to come before the font loop: it sets the field's maximum width of 140 px.
    // With Qt's huge default maximum the loop would never shrink the font.
    addFieldRow(systemDatumUhrzeitLabel, systemDatumUhrzeitLineEdit, false);
    // The device's date and time are shown whole in the field's width, in a smaller type where the
    // page's is too wide: the page has no width to spare at the smallest screen.
    QFont clockFont = form_font(11, false);
    // Lowers the size in steps of one point until the sample text fits with 8 px to spare, or 8 pt
    // is reached. At a text width of 136 px the sum is 144, more than 140, so it goes on; at 132
    // px it is exactly 140 and the loop stops. The lower limit ends the loop even if the text is
    // still too wide.
    while (clockFont.pointSize() > 8
           && QFontMetrics(clockFont).horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 8
                  > systemDatumUhrzeitLineEdit->maximumWidth())
        clockFont.setPointSize(clockFont.pointSize() - 1);
    systemDatumUhrzeitLineEdit->setFont(clockFont);
    KOVRA_NEW(nextIndexIDXLabel, QLabel, parent);
    KOVRA_NEW(nextIndexIDXLineEdit, QLineEdit, parent);
    addFieldRow(nextIndexIDXLabel, nextIndexIDXLineEdit, true);
    KOVRA_NEW(kanalLabel, QLabel, parent);
    KOVRA_NEW(kanalLineEdit, QLineEdit, parent);
    addFieldRow(kanalLabel, kanalLineEdit, true);
    // Unlike the other line edits, this one does not grow past its size hint; the form's growth
    // policy leaves such fields alone.
    aktuelleStationLineEdit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    KOVRA_NEW(signalstRkeStartZielLabel, QLabel, parent);
    KOVRA_NEW(systemSignalstaerkeWidget, QWidget, parent);
    KOVRA_NEW(systemSignalstaerkeStartLabel, QLabel, systemSignalstaerkeWidget);
    KOVRA_NEW(systemSyncStartLabel, QLabel, systemSignalstaerkeWidget);
    KOVRA_NEW(systemSignalstaerkeZielLabel, QLabel, systemSignalstaerkeWidget);
    KOVRA_NEW(systemSyncZielLabel, QLabel, systemSignalstaerkeWidget);
    // The first pair is the start module, the second the finish. fillIconRow() picks the pictures
    // by position, so the order within each pair matters.
    fillIconRow(systemSignalstaerkeWidget,
                {systemSignalstaerkeStartLabel, systemSyncStartLabel, systemSignalstaerkeZielLabel, systemSyncZielLabel});
    formLayoutQuistorSystem->addRow(signalstRkeStartZielLabel, systemSignalstaerkeWidget);

    KOVRA_NEW(zwischenzeitenLabel, QLabel, parent);
    KOVRA_NEW(systemSignalstaerkeZzWidget, QWidget, parent);
    KOVRA_NEW(systemSignalstaerkeZz1Label, QLabel, systemSignalstaerkeZzWidget);
    KOVRA_NEW(systemSyncZz1Label, QLabel, systemSignalstaerkeZzWidget);
    KOVRA_NEW(systemSignalstaerkeZz2Label, QLabel, systemSignalstaerkeZzWidget);
    KOVRA_NEW(systemSyncZz2Label, QLabel, systemSignalstaerkeZzWidget);
    fillIconRow(systemSignalstaerkeZzWidget,
                {systemSignalstaerkeZz1Label, systemSyncZz1Label, systemSignalstaerkeZz2Label, systemSyncZz2Label});
    formLayoutQuistorSystem->addRow(zwischenzeitenLabel, systemSignalstaerkeZzWidget);

    KOVRA_NEW(line, QFrame, parent);
    // The line sits in the label column, so its 150 px minimum is also the least width of that
    // column.
    line->setMinimumWidth(150);
    line->setMaximumWidth(160);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Rows 0 to 8 are the nine line-edit rows, 9 and 10 the icon rows, so 11 is the next free one.
    // A row inserted above requires a new number here. The addRow() that follows lands in row 12.
    formLayoutQuistorSystem->setWidget(11, QFormLayout::LabelRole, line);

    KOVRA_NEW(letzteAktualisierungLabel, QLabel, parent);
    KOVRA_NEW(letzteAktualisierungLineEdit, QLineEdit, parent);
    addFieldRow(letzteAktualisierungLabel, letzteAktualisierungLineEdit, true);

    // The form was created without a parent; this call attaches it as the first column and hands
    // over ownership.
    horizontalLayoutTabSystem->addLayout(formLayoutQuistorSystem);
}

// Builds the column of action buttons at hand-set positions rather than in a layout, so that they
// can stand beside form rows. A new button needs its own y position and, if it is the lowest, a
// larger minimum height for the column.
void Ui_PageQuistor::setupQuistorSystemButtons()
{
    KOVRA_NEW(widgetTabSystemButtons, QWidget, widgetTabSystemHorizontal);
    // The horizontal stretch belongs to the QSizePolicy object, and setSizePolicy() takes a copy,
    // so the stretch is set first.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    widgetTabSystemButtons->setSizePolicy(policy);
    // Widgets placed by setGeometry() add nothing to the size hint, so the height must be given:
    // the last button starts at 430 and is 25 px high, which makes 455.
    widgetTabSystemButtons->setMinimumSize(160, 455);
    // Minimum and maximum are both 160 px, so the stretch of 1 cannot widen the column.
    widgetTabSystemButtons->setMaximumWidth(160);

    // Starting positions only: the timing code aligns each button with its partner field. The
    // buttons are as wide as the column, so "Zeitnahmen löschen" fits in the 11 pt font.
    KOVRA_NEW(pushButtonQuistorWlanPassword, QPushButton, widgetTabSystemButtons);
    pushButtonQuistorWlanPassword->setGeometry(QRect(0, 1, 160, 25));
    KOVRA_NEW(pushButtonQuistorAudio, QPushButton, widgetTabSystemButtons);
    pushButtonQuistorAudio->setGeometry(QRect(0, 63, 160, 25));
    KOVRA_NEW(pushButtonQuistorReset, QPushButton, widgetTabSystemButtons);
    pushButtonQuistorReset->setGeometry(QRect(0, 156, 160, 25));
    KOVRA_NEW(pushButtonQuistorFullReset, QPushButton, widgetTabSystemButtons);
    pushButtonQuistorFullReset->setGeometry(QRect(0, 230, 160, 25));
    KOVRA_NEW(pushButtonQuistorKanal, QPushButton, widgetTabSystemButtons);
    pushButtonQuistorKanal->setGeometry(QRect(0, 260, 160, 25));
    KOVRA_NEW(pushButtonQuistorSync, QPushButton, widgetTabSystemButtons);
    pushButtonQuistorSync->setGeometry(QRect(0, 320, 160, 25));
    KOVRA_NEW(pushButtonQuistorStations, QPushButton, widgetTabSystemButtons);
    pushButtonQuistorStations->setGeometry(QRect(0, 350, 160, 25));
    KOVRA_NEW(pushButtonQuistorReconnectWebsocket, QPushButton, widgetTabSystemButtons);
    pushButtonQuistorReconnectWebsocket->setGeometry(QRect(0, 400, 160, 25));
    KOVRA_NEW(pushButtonQuistorSetClock, QPushButton, widgetTabSystemButtons);
    pushButtonQuistorSetClock->setGeometry(QRect(0, 430, 160, 25));
    horizontalLayoutTabSystem->addWidget(widgetTabSystemButtons);
}

// Builds the scrolling column with the deletion advice, the exports and the import. The texts lead
// from one step to the next with words such as "Vorher" and "Danach", and the last one ends with a
// colon before the import button, so their order must be kept.
void Ui_PageQuistor::setupQuistorBackupColumn()
{
    KOVRA_NEW(scrollArea, QScrollArea, widgetTabSystemHorizontal);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Together with the 8 of the event column this divides the width about 3 to 2. Of 1000 px for
    // both, 600 go here and 400 there; from 1625 px on the other column stops at its maximum of
    // 650 and this one takes the rest.
    policy.setHorizontalStretch(12);
    scrollArea->setSizePolicy(policy);
    // Wide enough for its widest button beside the vertical scroll bar, so that no horizontal
    // scroll bar appears at 1280 px.
    scrollArea->setMinimumWidth(404);
    scrollArea->setFrameShape(QFrame::NoFrame);
    // The contents follow the width of the viewport, so the labels wrap to it; otherwise the
    // contents would keep their own size.
    scrollArea->setWidgetResizable(true);
    scrollArea->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);

    // Created without a parent, since setWidget() takes ownership of it below.
    KOVRA_NEW(scrollAreaWidgetContents, QWidget);
    scrollAreaWidgetContents->setAutoFillBackground(true);
    KOVRA_NEW(verticalLayoutQuistorScrollArea, QVBoxLayout, scrollAreaWidgetContents);
    verticalLayoutQuistorScrollArea->setContentsMargins(0, 0, 0, 0);

    KOVRA_NEW(labelQuistorAlarm, QLabel, scrollAreaWidgetContents);
    shapeBackupLabel(labelQuistorAlarm, QSizePolicy::Preferred);
    verticalLayoutQuistorScrollArea->addWidget(labelQuistorAlarm);
    verticalLayoutQuistorScrollArea->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed));

    KOVRA_NEW(labelQuistorAlteZeitenLoeschen, QLabel, scrollAreaWidgetContents);
    shapeBackupLabel(labelQuistorAlteZeitenLoeschen, QSizePolicy::Ignored);
    verticalLayoutQuistorScrollArea->addWidget(labelQuistorAlteZeitenLoeschen);

    KOVRA_NEW(labelQuistorSystemInfo1, QLabel, scrollAreaWidgetContents);
    labelQuistorSystemInfo1->setWordWrap(true);
    verticalLayoutQuistorScrollArea->addWidget(labelQuistorSystemInfo1);

    KOVRA_NEW(pushButtonQuistorAllEventsExport, QPushButton, scrollAreaWidgetContents);
    verticalLayoutQuistorScrollArea->addWidget(pushButtonQuistorAllEventsExport);
    KOVRA_NEW(pushButtonQuistorFISExport, QPushButton, scrollAreaWidgetContents);
    verticalLayoutQuistorScrollArea->addWidget(pushButtonQuistorFISExport);

    KOVRA_NEW(labelQuistorSystemInfo2, QLabel, scrollAreaWidgetContents);
    shapeBackupLabel(labelQuistorSystemInfo2, QSizePolicy::Expanding);
    verticalLayoutQuistorScrollArea->addWidget(labelQuistorSystemInfo2);

    KOVRA_NEW(pushButtonQuistorImport, QPushButton, scrollAreaWidgetContents);
    verticalLayoutQuistorScrollArea->addWidget(pushButtonQuistorImport);
    verticalLayoutQuistorScrollArea->addStretch();

    // Called after the layout is in place: a layout added to the contents after setWidget() could
    // leave them invisible.
    scrollArea->setWidget(scrollAreaWidgetContents);
    horizontalLayoutTabSystem->addWidget(scrollArea);
}

// Builds the right column: a warning, three selections from event to heat, and the row with the
// time window. The combo boxes are created empty.
void Ui_PageQuistor::setupQuistorEventColumn()
{
    KOVRA_NEW(widgetTabSystemVeranstaltung, QWidget, widgetTabSystemHorizontal);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(8);
    widgetTabSystemVeranstaltung->setSizePolicy(policy);
    // The layout's own minimum (the time-window row) is wider than 260 px and must hold, or the
    // wrapped labels of that row are cut.
    widgetTabSystemVeranstaltung->setMinimumHeight(377);
    widgetTabSystemVeranstaltung->setMaximumWidth(650);
    KOVRA_NEW(verticalLayoutQuistorVeranstaltung, QVBoxLayout, widgetTabSystemVeranstaltung);
    QWidget *parent = widgetTabSystemVeranstaltung;

    KOVRA_NEW(labelQuistorHinweis, QLabel, parent);
    labelQuistorHinweis->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Same palette as the heat label in the page header, so the two warnings look alike.
    labelQuistorHinweis->setPalette(quistorWarningPalette());
    labelQuistorHinweis->setAutoFillBackground(true);
    labelQuistorHinweis->setWordWrap(true);
    verticalLayoutQuistorVeranstaltung->addWidget(labelQuistorHinweis);
    verticalLayoutQuistorVeranstaltung->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    // Each selection label stands over its combo box and keeps its preferred height.
    const auto addSelection = [this](QLabel *selectionLabel, QComboBox *comboBox) {
        selectionLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        verticalLayoutQuistorVeranstaltung->addWidget(selectionLabel);
        verticalLayoutQuistorVeranstaltung->addWidget(comboBox);
    };
    KOVRA_NEW(labelQuistorVeranstaltung, QLabel, parent);
    KOVRA_NEW(comboBoxQuistorVeranstaltung, QComboBox, parent);
    addSelection(labelQuistorVeranstaltung, comboBoxQuistorVeranstaltung);
    KOVRA_NEW(labelQuistorDisziplin, QLabel, parent);
    KOVRA_NEW(comboBoxQuistorWettkampf, QComboBox, parent);
    addSelection(labelQuistorDisziplin, comboBoxQuistorWettkampf);
    KOVRA_NEW(labelQuistorDurchgang, QLabel, parent);
    KOVRA_NEW(comboBoxQuistorDurchgang, QComboBox, parent);
    addSelection(labelQuistorDurchgang, comboBoxQuistorDurchgang);

    KOVRA_NEW(horizontalLayoutQuistorZeitfenster, QHBoxLayout);
    // Left, right and bottom keep their defaults; the 18 px at the top set the row apart from the
    // combo box above.
    horizontalLayoutQuistorZeitfenster->setContentsMargins(-1, 18, -1, -1);
    // This row sets the event column's minimum width; tight spacing keeps the System tab within
    // 1280 px.
    horizontalLayoutQuistorZeitfenster->setSpacing(2);
    // The row reads as one sentence, minimum and maximum with their unit. The unit of each field
    // comes from the label after it, so the order of the widgets matters.
    KOVRA_NEW(labelQuistorSystemZeitfensterMin, QLabel, parent);
    labelQuistorSystemZeitfensterMin->setWordWrap(true);
    horizontalLayoutQuistorZeitfenster->addWidget(labelQuistorSystemZeitfensterMin);
    KOVRA_NEW(lineEditWindowMin, QLineEdit, parent);
    lineEditWindowMin->setMaximumWidth(50);
    // Display only, like the maximum field; the row has a separate "Ändern" button.
    lineEditWindowMin->setReadOnly(true);
    horizontalLayoutQuistorZeitfenster->addWidget(lineEditWindowMin);
    KOVRA_NEW(labelQuistorSystemZeitfensterMax, QLabel, parent);
    labelQuistorSystemZeitfensterMax->setWordWrap(true);
    horizontalLayoutQuistorZeitfenster->addWidget(labelQuistorSystemZeitfensterMax);
    KOVRA_NEW(lineEditWindowMax, QLineEdit, parent);
    lineEditWindowMax->setMaximumWidth(50);
    lineEditWindowMax->setReadOnly(true);
    horizontalLayoutQuistorZeitfenster->addWidget(lineEditWindowMax);
    KOVRA_NEW(label, QLabel, parent);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    horizontalLayoutQuistorZeitfenster->addWidget(label);
    KOVRA_NEW(pushButtonQuistorChangeTimeWindow, QPushButton, parent);
    horizontalLayoutQuistorZeitfenster->addWidget(pushButtonQuistorChangeTimeWindow);
    verticalLayoutQuistorVeranstaltung->addLayout(horizontalLayoutQuistorZeitfenster);

    KOVRA_NEW(labelQuistorSystemZeitfensterDescription, QLabel, parent);
    labelQuistorSystemZeitfensterDescription->setWordWrap(true);
    // Aligned to the top, so spare height in this cell collects under the text instead of around
    // it.
    verticalLayoutQuistorVeranstaltung->addWidget(labelQuistorSystemZeitfensterDescription, 0, Qt::AlignTop);

    horizontalLayoutTabSystem->addWidget(widgetTabSystemVeranstaltung);
}

// Sets the captions, tooltips and help texts of tab 0 through tr(). It uses the member pointers,
// so setup must be done; it can be called again after a language change because it creates no
// widgets.
void Ui_PageQuistor::retranslateQuistorSystemTab()
{
    aktuelleStationLabel->setText(tr("Aktuelle Station"));
    akkuLadezustandLabel->setText(tr("Akku-Ladezustand"));
    systemSeriennummerLabel->setText(tr("System-Seriennummer"));
    firmwareVersionLabel->setText(tr("Firmware Version"));
    // One string serves three kinds of help, so they cannot drift apart.
    const QString firmwareHelp = tr("Die Firmware kann über die Quistor App aktualisiert werden");
    firmwareVersionLineEdit->setToolTip(firmwareHelp);
    firmwareVersionLineEdit->setStatusTip(firmwareHelp);
    firmwareVersionLineEdit->setWhatsThis(firmwareHelp);
    audioSignalLabel->setText(tr("Audio Signal"));
    synchronisationMasterLabel->setText(tr("Uptime"));
    systemDatumUhrzeitLabel->setText(tr("Systemzeit"));
    nextIndexIDXLabel->setText(tr("Nächster Index 'IDX'"));
    kanalLabel->setText(tr("Kanal"));
    signalstRkeStartZielLabel->setText(tr("Signalstärke Start/Ziel"));
    zwischenzeitenLabel->setText(tr("Zwischenzeiten"));
    letzteAktualisierungLabel->setText(tr("letzte Aktualisierung"));

    // The icons have no text, so their tooltips are what tells the user which module and which
    // value a picture stands for.
    systemSignalstaerkeStartLabel->setToolTip(tr("Signalstärke Startmodul"));
    systemSyncStartLabel->setToolTip(tr("Synchronisation Start"));
    systemSignalstaerkeZielLabel->setToolTip(tr("Signalstärke Zielmodul"));
    systemSyncZielLabel->setToolTip(tr("Synchronisation Ziel"));
    systemSignalstaerkeZz1Label->setToolTip(tr("Signalstärke Zwischenzeit 1"));
    systemSyncZz1Label->setToolTip(tr("Synchronisation Zwischenzeit 1"));
    systemSignalstaerkeZz2Label->setToolTip(tr("Signalstärke Zwischenzeit 2"));
    systemSyncZz2Label->setToolTip(tr("Synchronisation Zwischenzeit 2"));

    pushButtonQuistorWlanPassword->setText(tr("WLAN Passwort"));
    pushButtonQuistorWlanPassword->setToolTip(tr("Passwort des Quistor WLANs ändern"));
    pushButtonQuistorWlanPassword->setStatusTip(tr("Passwort des Quistor WLANs ändern"));
    // The What's This text has room for the conditions (connection to the master module, all
    // modules switched on), which the short tooltip and status tip leave out.
    pushButtonQuistorWlanPassword->setWhatsThis(
        tr("<html><head/><body><p>Passwort des Quistor WLANs ändern.</p>"
           "<p>Nur möglich, wenn eine Verbindung mit dem master-Modul besteht.</p>"
           "<p>Alle Module müssen eingeschaltet und verbunden sein!</p></body></html>"));

    // Buttons whose tooltip, status tip and What's This text are one text.
    const std::pair<QPushButton *, QString> singleHelp[] = {
        {pushButtonQuistorAudio, tr("Signal bei nicht ausgerichteter Lichtschranke ein-/ausschalten")},
        {pushButtonQuistorReset,
         tr("Neustart der Quistor Anlage. Die Anlage wird für einige Sekunden offline sein.")},
        {pushButtonQuistorFullReset, tr("Alle Zeitnahmen von der Quistor Anlage löschen")},
        {pushButtonQuistorKanal, tr("Funkkanal der Quistor Anlage wechseln. Alle Module müssen verbunden sein!")},
        {pushButtonQuistorReconnectWebsocket,
         tr("Bei Problemen mit der Websocket-Verbindung kann die Verbindung mit diesem Button neu aufgebaut "
            "werden.")},
    };
    // The table is an ordinary local, built at each call, so tr() runs again for the current
    // language; a static one would keep the first language.
    for (const auto &[button, help] : singleHelp) {
        button->setToolTip(help);
        button->setStatusTip(help);
        button->setWhatsThis(help);
    }
    pushButtonQuistorAudio->setText(tr("Ändern"));
    pushButtonQuistorReset->setText(tr("System-Reboot"));
    pushButtonQuistorFullReset->setText(tr("Zeitnahmen löschen"));
    pushButtonQuistorKanal->setText(tr("Kanal wechseln"));
    pushButtonQuistorReconnectWebsocket->setText(tr("neu verbinden"));

    pushButtonQuistorSync->setText(tr("Synchronisieren"));
    // This help text has a line break, so the status tip further down gets a one-line text of its
    // own. The next two buttons follow the same pattern.
    const QString syncHelp = tr("Quistor Geräte (erneut) synchronisieren\nDiese Funktion ist nur verfügbar, "
                                "wenn Velmor mit dem Quistor Master Modul verbunden ist.");
    pushButtonQuistorSync->setToolTip(syncHelp);
    pushButtonQuistorSync->setWhatsThis(syncHelp);
    pushButtonQuistorSync->setStatusTip(
        tr("Quistor Geräte (erneut) synchronisieren - nur am Master Modul verfügbar"));
    pushButtonQuistorStations->setText(tr("An-/Abmelden"));
    const QString stationsHelp = tr("Zwischenzeitmodule an-/abmelden\nDiese Funktion ist nur verfügbar, wenn "
                                    "Velmor mit dem Quistor Master Modul verbunden ist.");
    pushButtonQuistorStations->setToolTip(stationsHelp);
    pushButtonQuistorStations->setWhatsThis(stationsHelp);
    pushButtonQuistorStations->setStatusTip(tr("Zwischenzeitmodule an-/abmelden - nur am Master-Modul verfügbar"));
    pushButtonQuistorSetClock->setText(tr("Uhrzeit setzen"));
    const QString clockHelp = tr("Datum und Uhrzeit der Anlage auf die des Computers setzen\nDiese Funktion ist nur "
                                 "verfügbar, wenn Velmor mit dem Quistor Master Modul verbunden ist.");
    pushButtonQuistorSetClock->setToolTip(clockHelp);
    pushButtonQuistorSetClock->setWhatsThis(clockHelp);
    pushButtonQuistorSetClock->setStatusTip(tr("Datum und Uhrzeit der Anlage setzen - nur am Master-Modul verfügbar"));

    labelQuistorAlarm->setText(
        tr("<html><head/><body><p>Hinweis: Wenn das Master-Modul mit &quot;piep-piep – piep-piep&quot; "
           "alarmiert, ist die Zielschranke nicht auf den Reflektor ausgerichtet und damit dauerhaft "
           "unterbrochen!</p></body></html>"));
    labelQuistorAlteZeitenLoeschen->setText(
        tr("<html><head/><body><p>Empfehlung: vor Beginn eines Rennens die Zeitnahmen vorheriger Rennen auf "
           "der Quistor-Anlage löschen, um die Performance und Stabilität des Systems zu "
           "erhalten.</p></body></html>"));
    labelQuistorSystemInfo1->setText(
        tr("<html><head/><body><p>Vorher kann bei Bedarf eine Sicherheitskopie der alten Zeitstempel aus der "
           "Quistor-Anlage gezogen werden, entweder als .csv-Datei oder im manipulationssicheren .qsr-Format, "
           "das über <a href=\"https://www.quistor.de/qsr-decoder\"><span style=\"text-decoration: underline; "
           "color: rgb(0, 0, 128);\">https://www.quistor.de/qsr-decoder</span></a> decodiert werden "
           "kann.</p></body></html>"));
    pushButtonQuistorAllEventsExport->setText(tr("Alle Zeitstempel im .csv Format sichern"));
    pushButtonQuistorFISExport->setText(tr("Alle Zeitstempel im FIS-Format (.qsr-Datei) sichern"));
    // "Danach" follows the two export buttons, and the closing sentence introduces the import
    // button below.
    labelQuistorSystemInfo2->setText(
        tr("<html><head/><body><p>Hinweis: die Zeitstempel-Liste der einzelnen Module kann sich unterscheiden, "
           "falls es während des Rennens zu einem Verlust der Synchronisation oder zu einer anderen Störung "
           "gekommen ist. Im Zweifelsfall also die Zeitstempel-Dateien aller Module sichern!</p>"
           "<p>Danach können die Zeitnahmen gelöscht werden.</p>"
           "<p>Zeitstempel aus Quistor Backup/Export importieren:</p></body></html>"));
    pushButtonQuistorImport->setText(tr("Quistor Zeitstempeldatei importieren"));

    labelQuistorHinweis->setText(
        tr("<html><head/><body><p><span style=\" font-weight:600;\">Hinweis:<br/>Vor dem Beginn eines "
           "Durchgangs bitte warten, bis die Quistor-Anlage sich synchronisiert hat und die Quistor Systemzeit "
           "dem aktuellen Datum/Uhrzeit entspricht!</span></p></body></html>"));
    labelQuistorVeranstaltung->setText(tr("Veranstaltung"));
    labelQuistorDisziplin->setText(tr("Wettkampf (Disziplin)"));
    labelQuistorDurchgang->setText(tr("Durchgang"));
    labelQuistorSystemZeitfensterMin->setText(tr("Zeitfenster min"));
    labelQuistorSystemZeitfensterMin->setToolTip(tr("Zeitfenster Minimum in Sekunden"));
    lineEditWindowMin->setToolTip(tr("Zeitfenster Minimum in Sekunden"));
    // Starts with the "s" that belongs to the minimum field on its left; the separate label "s "
    // does the same for the maximum field.
    labelQuistorSystemZeitfensterMax->setText(tr("s, Zeitfenster max"));
    labelQuistorSystemZeitfensterMax->setToolTip(tr("Zeitfenster Maximum in Sekunden"));
    lineEditWindowMax->setToolTip(tr("Zeitfenster Maximum in Sekunden"));
    label->setText(tr("s "));
    pushButtonQuistorChangeTimeWindow->setText(tr("Ändern"));
    labelQuistorSystemZeitfensterDescription->setText(
        tr("Zieldurchfahrten außerhalb dieses Zeitfensters werden nicht registriert. Empfehlung: \"min\" immer "
           "setzen!"));
}
