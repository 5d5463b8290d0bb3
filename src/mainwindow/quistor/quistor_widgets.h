#pragma once
// The device page's widgets, split by the topic that owns them. `QuistorController` builds each
// part from the generated form and hands it to its topic alone; a topic that must change a widget
// of another part asks that part's owner. A topic that only reads another's widget gets it by
// const reference. The fields keep the form's names, so a search for a widget finds its owner.
//
// Topics owning a single widget take it directly: `TimingStartList` the start list
// (`tableViewQuistorStartliste`), `TimingResults` the times (`tableViewQuistorErgebnisse`),
// `DebugBox` the debug pane (`plainTextEditQuistorSystem`); the topics that only open dialogs
// get the page stack as their parent.

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QWidget;

// `SystemTab`: the device's fields and icons on the System tab, the buttons beside them and the
// time window's fields.
struct SystemTabWidgets
{
    QLineEdit *aktuelleStationLineEdit;
    QLineEdit *akkuLadezustandLineEdit;
    QLineEdit *kanalLineEdit;
    QLineEdit *uptimeLineEdit;
    QLineEdit *systemSeriennummerLineEdit;
    QLineEdit *systemDatumUhrzeitLineEdit;
    QLineEdit *firmwareVersionLineEdit;
    QLineEdit *nextIndexIDXLineEdit;
    QLineEdit *audioSignalLineEdit;
    QLineEdit *letzteAktualisierungLineEdit;
    QLineEdit *lineEditWindowMin;
    QLineEdit *lineEditWindowMax;
    QLabel *systemSyncStartLabel;
    QLabel *systemSyncZielLabel;
    QLabel *systemSyncZz1Label;
    QLabel *systemSyncZz2Label;
    QLabel *systemSignalstaerkeStartLabel;
    QLabel *systemSignalstaerkeZielLabel;
    QLabel *systemSignalstaerkeZz1Label;
    QLabel *systemSignalstaerkeZz2Label;
    QWidget *systemSignalstaerkeWidget;
    QWidget *systemSignalstaerkeZzWidget;
    QWidget *widgetTabSystemButtons;
    QPushButton *pushButtonQuistorWlanPassword;
    QPushButton *pushButtonQuistorAudio;
    QPushButton *pushButtonQuistorReset;
    QPushButton *pushButtonQuistorFullReset;
    QPushButton *pushButtonQuistorKanal;
    QPushButton *pushButtonQuistorReconnectWebsocket;
    QPushButton *pushButtonQuistorSync;
    QPushButton *pushButtonQuistorStations;
    QPushButton *pushButtonQuistorSetClock;
};

// `HeatSelection`: the boxes of event, race and run and the line naming the heat being timed.
struct HeatSelectionWidgets
{
    QComboBox *comboBoxQuistorVeranstaltung;
    QComboBox *comboBoxQuistorWettkampf;
    QComboBox *comboBoxQuistorDurchgang;
    QLabel *labelQuistorCurrentHeatInfo;
};

// `StartQueue`: the device's start queue and the runners on course.
struct StartQueueWidgets
{
    QTableView *tableViewQuistorPending;
    QTableView *tableViewQuistorActive;
};

// `StartwerkLivetiming`: the Startwerk LiveTiming tab's fields, state and replies.
struct StartwerkWidgets
{
    QLineEdit *swltBewerbsnummerLineEdit;
    QLineEdit *swltPasswortLineEdit;
    QComboBox *comboBoxSwltRennen;
    // The radio buttons of the portal's time mode.
    QButtonGroup *typ_zeiten;
    QRadioButton *radioButtonSwltTypZeitenBest;
    QSpinBox *spinBoxSwltDurchgaenge;
    QComboBox *comboBoxSwltGruppierung;
    QLineEdit *swltInfotextLineEdit;
    QCheckBox *checkBoxSwltLogin;
    QCheckBox *checkBoxSwltConfig;
    QCheckBox *checkBoxSwltClasses;
    QCheckBox *checkBoxSwltParticipants;
    QCheckBox *checkBoxSwltStartlist;
    QLabel *labelSwltStatus;
    QPlainTextEdit *plainTextEditSwltResponse;
    QPlainTextEdit *plainTextEditSwltLetzteAntwort;
};

// `VelmorLivetiming`: the Velmor Livetiming tab's state line and info text.
struct VelmorWidgets
{
    QLabel *labelVltStatus;
    QLineEdit *lineEditVltInfotext;
};
