/*
 * Holds the widget pointers of one window page and declares the methods that build and caption it.
 * The pointers have no initial values and become usable once setupPageQuistor() has run;
 * retranslatePageQuistor() writes through them and so comes second. These two public methods are
 * the entry points, while the private setup and retranslate helpers each handle one tab or one
 * column of a tab. The widget members are public, so code outside can read and change the widgets
 * directly.
 */
#pragma once
// Page 0 of the main window's page stack: `pageQuistor`, the timing page with its four tabs
// System, Zeitnahme, Startwerk LiveTiming and Velmor Livetiming.

#include <QCoreApplication>
#include <QtWidgets>

struct Ui_PageQuistor
{
    // Defines a static tr() that looks texts up under the context MainWindow, so translations are
    // found only under that name. The macro ends with a private section, which is why the next
    // line opens a public one again; without it the widget members would be private.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // Page frame.
    QWidget *pageQuistor;
    QVBoxLayout *verticalLayoutPageQuistor;
    QWidget *pageQuistorContentarea;
    QVBoxLayout *verticalLayoutPageQuistorContentarea;
    QWidget *widgetQuistorHeader;
    QHBoxLayout *horizontalLayoutQuistorHeader;
    QLabel *pageQuistorTitle;
    QLabel *labelQuistorCurrentHeatInfo;
    QTabWidget *tabWidgetQuistor;

    // Tab 0 "System".
    QWidget *tabQuistorSystem;
    QVBoxLayout *verticalLayoutTabSystem;
    // Holds the four columns side by side: device form, action buttons, backup column and heat
    // selection.
    QWidget *widgetTabSystemHorizontal;
    QHBoxLayout *horizontalLayoutTabSystem;
    QFormLayout *formLayoutQuistorSystem;
    QLabel *aktuelleStationLabel;
    QLineEdit *aktuelleStationLineEdit;
    QLabel *akkuLadezustandLabel;
    QLineEdit *akkuLadezustandLineEdit;
    QLabel *systemSeriennummerLabel;
    QLineEdit *systemSeriennummerLineEdit;
    QLabel *firmwareVersionLabel;
    QLineEdit *firmwareVersionLineEdit;
    QLabel *audioSignalLabel;
    QLineEdit *audioSignalLineEdit;
    // Caption of the uptime row: its text is "Uptime" and its field is uptimeLineEdit.
    QLabel *synchronisationMasterLabel;
    QLineEdit *uptimeLineEdit;
    QLabel *systemDatumUhrzeitLabel;
    QLineEdit *systemDatumUhrzeitLineEdit;
    QLabel *nextIndexIDXLabel;
    QLineEdit *nextIndexIDXLineEdit;
    QLabel *kanalLabel;
    QLineEdit *kanalLineEdit;
    QLabel *signalstRkeStartZielLabel;
    // Its four icon labels are positioned by hand, without a layout; the same holds for
    // systemSignalstaerkeZzWidget.
    QWidget *systemSignalstaerkeWidget;
    QLabel *systemSignalstaerkeStartLabel;
    QLabel *systemSyncStartLabel;
    QLabel *systemSignalstaerkeZielLabel;
    QLabel *systemSyncZielLabel;
    QLabel *zwischenzeitenLabel;
    QWidget *systemSignalstaerkeZzWidget;
    QLabel *systemSignalstaerkeZz1Label;
    QLabel *systemSyncZz1Label;
    QLabel *systemSignalstaerkeZz2Label;
    QLabel *systemSyncZz2Label;
    // Separator in form row 11, above the row for the last update.
    QFrame *line;
    QLabel *letzteAktualisierungLabel;
    QLineEdit *letzteAktualisierungLineEdit;
    QWidget *widgetTabSystemButtons;
    QPushButton *pushButtonQuistorWlanPassword;
    QPushButton *pushButtonQuistorAudio;
    QPushButton *pushButtonQuistorReset;
    QPushButton *pushButtonQuistorFullReset;
    QPushButton *pushButtonQuistorKanal;
    QPushButton *pushButtonQuistorSync;
    QPushButton *pushButtonQuistorStations;
    QPushButton *pushButtonQuistorReconnectWebsocket;
    QPushButton *pushButtonQuistorSetClock;
    // Scrolls the backup column, whose long wrapped texts may need more height than the tab
    // offers.
    QScrollArea *scrollArea;
    QWidget *scrollAreaWidgetContents;
    QVBoxLayout *verticalLayoutQuistorScrollArea;
    QLabel *labelQuistorAlarm;
    QLabel *labelQuistorAlteZeitenLoeschen;
    QLabel *labelQuistorSystemInfo1;
    QPushButton *pushButtonQuistorAllEventsExport;
    QPushButton *pushButtonQuistorFISExport;
    QLabel *labelQuistorSystemInfo2;
    QPushButton *pushButtonQuistorImport;
    QWidget *widgetTabSystemVeranstaltung;
    QVBoxLayout *verticalLayoutQuistorVeranstaltung;
    QLabel *labelQuistorHinweis;
    QLabel *labelQuistorVeranstaltung;
    QComboBox *comboBoxQuistorVeranstaltung;
    QLabel *labelQuistorDisziplin;
    QComboBox *comboBoxQuistorWettkampf;
    QLabel *labelQuistorDurchgang;
    QComboBox *comboBoxQuistorDurchgang;
    QHBoxLayout *horizontalLayoutQuistorZeitfenster;
    QLabel *labelQuistorSystemZeitfensterMin;
    // Read-only in the form, like lineEditWindowMax; both are in seconds.
    QLineEdit *lineEditWindowMin;
    QLabel *labelQuistorSystemZeitfensterMax;
    QLineEdit *lineEditWindowMax;
    // The unit "s" behind lineEditWindowMax.
    QLabel *label;
    QPushButton *pushButtonQuistorChangeTimeWindow;
    QLabel *labelQuistorSystemZeitfensterDescription;
    // Read-only text pane below the columns, over the full tab width.
    QPlainTextEdit *plainTextEditQuistorSystem;

    // Tab 1 "Zeitnahme".
    QWidget *tabQuistorZeitnahme;
    QHBoxLayout *horizontalLayoutTabQuistorZeitnahme;
    QWidget *widgetTabErgebnisseErgebnisse;
    QVBoxLayout *verticalLayoutQuistorErgebnisseErgebnisse;
    QLabel *labelQuistorNaechsteLaeufer;
    QTableView *tableViewQuistorPending;
    QWidget *widgetQuistorZeitnahmeButtons;
    QHBoxLayout *horizontalLayoutQuistorZeitnahmeButtons;
    QPushButton *pushButtonQuistorQueueNext;
    QPushButton *pushButtonQuistorQueueSelected;
    QPushButton *pushButtonQuistorQueueAddOther;
    QTableView *tableViewQuistorStartliste;
    QLabel *labelQuistorStartlisteHinweise;
    QWidget *widgetTabErgebnisseActive;
    QVBoxLayout *verticalLayoutQuistorErgebnisseActive;
    QLabel *labelQuistorAufDerStrecke;
    QTableView *tableViewQuistorActive;
    QLabel *labelQuistorErgebnisse;
    QWidget *widget_2;
    QHBoxLayout *horizontalLayoutQuistorErgebnisseButtons;
    QPushButton *pushButtonQuistorFetchResults;
    QPushButton *pushButtonQuistorResendEvents;
    QTableView *tableViewQuistorErgebnisse;
    QLabel *labelQuistorZeitnahmeHelptextHandzeit;

    // Tab 2 "Startwerk LiveTiming".
    QWidget *tabSwltLiveTiming;
    QVBoxLayout *verticalLayoutTabSwlt;
    QWidget *widgetTabSwltHorizontal;
    QHBoxLayout *horizontalLayoutTabSwlt;
    QFormLayout *formLayoutSwlt;
    QLabel *labelSwltBewerbsnummer;
    QLineEdit *swltBewerbsnummerLineEdit;
    QLabel *labelSwltPasswort;
    QLineEdit *swltPasswortLineEdit;
    QLabel *labelSwltRennen;
    QComboBox *comboBoxSwltRennen;
    QLabel *labelSwltTypZeiten;
    QHBoxLayout *horizontalLayoutSwltTypZeiten;
    // Exclusive with radioButtonSwltTypZeitenBest, because both have the same parent widget.
    QRadioButton *radioButtonSwltTypZeitenAdd;
    QRadioButton *radioButtonSwltTypZeitenBest;
    QLabel *labelSwltDurchgaenge;
    // Accepts 1 to 99 and starts at 2.
    QSpinBox *spinBoxSwltDurchgaenge;
    QLabel *labelSwltGruppierung;
    QComboBox *comboBoxSwltGruppierung;
    QLabel *labelSwltInfotext;
    QLineEdit *swltInfotextLineEdit;
    QFrame *line_3;
    QLabel *labelSwltLetzteAnfrage;
    QLineEdit *lineEditSwltLastRequest;
    QLabel *labelSwltLetzteAntwort;
    // At most 50 px high; the pane that can grow is plainTextEditSwltResponse at the bottom of the
    // tab.
    QPlainTextEdit *plainTextEditSwltLetzteAntwort;
    // The state of the automatic run-time uploads: green after a success, red after a failure.
    QLabel *labelSwltStatusTitel;
    QLabel *labelSwltStatus;
    QWidget *widgetTabSwltButtons;
    QGridLayout *gridLayoutSwltButtons;
    QPushButton *pushButtonSwltLogin;
    // One of five status indicators beside the buttons, drawn as a tick or a cross by a style
    // sheet.
    QCheckBox *checkBoxSwltLogin;
    QLabel *labelSwltDanachRennen;
    QLabel *labelSwltOptional2;
    QPushButton *pushButtonSwltTeilnehmerGet;
    QLabel *labelSwltAusfuehrung;
    QPushButton *pushButtonSwltStarten;
    QCheckBox *checkBoxSwltConfig;
    QPushButton *pushButtonSwltKlasseneinteilung;
    QCheckBox *checkBoxSwltClasses;
    QPushButton *pushButtonSwltTeilnehmerdaten;
    QCheckBox *checkBoxSwltParticipants;
    QPushButton *pushButtonSwltStartliste;
    QCheckBox *checkBoxSwltStartlist;
    QLabel *labelSwltOptional;
    QPushButton *pushButtonSwltInfotext;
    QPushButton *pushButtonSwltLaufzeiten;
    QLabel *labelSwltAnleitung;
    QPlainTextEdit *plainTextEditSwltResponse;

    // Tab 3 "Velmor Livetiming".
    QWidget *tabVelmorLivetiming;
    QHBoxLayout *horizontalLayoutTabVelmorLivetiming;
    QVBoxLayout *verticalLayoutVlt;
    QLabel *labelVltTitle;
    QLabel *labelVltDescription;
    QLabel *labelVltStatus;
    QPushButton *pushButtonVltStarten;
    QLineEdit *lineEditVltInfotext;
    QLabel *labelVltHinweis;
    QPushButton *pushButtonVltZeitenSenden;
    QLabel *labelVltHinweis2;
    QPushButton *pushButtonVltBeenden;
    QPushButton *pushButtonVltLoeschen;

    // Builds the page and appends it to the page stack (it becomes index 0).
    void setupPageQuistor(QStackedWidget *stackedWidget);
    // Sets the texts of the page through tr(). Besides captions it writes starting texts, such as
    // the event number field and the status labels, so a call during operation puts those back to
    // their initial state.
    void retranslatePageQuistor();

private:
    // Creates the tab and its row layout, then calls the next four helpers from left to right;
    // each appends its column to that row and so cannot run alone.
    void setupQuistorSystemTab();
    void setupQuistorDeviceForm();
    void setupQuistorSystemButtons();
    void setupQuistorBackupColumn();
    void setupQuistorEventColumn();
    void setupQuistorZeitnahmeTab();
    void setupSwltLiveTimingTab();
    // Called from within setupSwltLiveTimingTab(), after the form and before the how-to text,
    // which fixes the column's place.
    void setupSwltButtonColumn();
    void setupVltLiveTimingTab();

    void retranslateQuistorSystemTab();
    void retranslateQuistorZeitnahmeTab();
    void retranslateSwltLiveTimingTab();
    void retranslateVltLiveTimingTab();

    // Red window text while active, black while inactive, grey when disabled.
    static QPalette quistorWarningPalette();
};
