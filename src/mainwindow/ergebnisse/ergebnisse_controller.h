#pragma once
// The results group: the results page with the editable table of a race's runs beside the
// printable preview of its result list, printing, the results CSV, the federation XML file and
// the marking of a surplus time as not counted.
//
// A refresh fills the table in the GUI thread and reads and renders the preview on a worker; the
// GUI thread installs it in small steps (Vorschauaufbau). A newer refresh supersedes a running one,
// and a refresh of what the page shows already reads nothing again. Printing waits for the whole
// list.

#include "mainwindow/window_services.h"
#include "results/ergebnisse.h"
#include "ui/printing.h"

#include <QObject>

#include <functional>
#include <memory>

class KovraSqlTableModel;
class QComboBox;
class QModelIndex;
class QPoint;
class QPrinter;
class QTextDocument;
class QThreadPool;
class Vorschauaufbau;
struct Ui_PageErgebnisse;

// The form pages of the group, with the window's printer and thread pool.
struct ErgebnissePages
{
    Ui_PageErgebnisse &ergebnisse;
    // The printer of all print and preview actions; the window makes it after its groups.
    std::function<QPrinter &()> printer;
    QThreadPool &threadpool;
};

struct ErgebnisseState
{
    // The changes of the mode boxes, the team size and the intermediates box reach
    // ergebnisse_update once, however often the page is opened.
    bool signals_connected = false;
    // The results table's model, made on the first opening; a child of the view.
    KovraSqlTableModel *model = nullptr;
    // Counts the refreshes of the page.
    quint64 refresh = 0;
    // The preview's builder; a child of the controller.
    Vorschauaufbau *vorschau = nullptr;
    // The race and run of the last run of the program were offered to the boxes.
    bool choice_restored = false;
    // The race and run kept in the local configuration.
    std::pair<int, int> stored_choice{0, 0};
};

class ErgebnisseController : public QObject
{
    Q_OBJECT

public:
    ErgebnisseController(QObject *parent, const WindowServices &services, const ErgebnissePages &pages);

    const ErgebnisseState &state() const { return m_state; }

    void ergebnisse_show();
    // Leaving the page lets the results table and the preview go; they are made anew.
    void ergebnisse_verlassen();
    // Rebuilds the run choices, the table and the preview from the page's choices.
    void ergebnisse_update();
    void ergebnisse_toggle_vorschau();
    void ergebnisse_combobox_veranstaltungen_update();
    void ergebnisse_combobox_wettkaempfe_update();

    // The federation XML file of the chosen race with its ZIP archive.
    void ergebnisse_xml_speichern();
    // The list as the preview shows it, as a CSV file.
    void ergebnisse_ergebnisliste_csv_speichern();
    void ergebnisse_ergebnisliste_drucken();
    void ergebnisse_ergebnisliste_druckvorschau();
    void ergebnisse_ergebnisliste_druckvorschau_paint(QPrinter *printer);

    // Only a run-time cell marked for several times offers "Zeit nicht werten".
    void ergebnisliste_context_menu(const QPoint &position);
    // Moves the time of the cell's run out of the run (into run 0) after a confirmation.
    void ergebnisse_zeit_nicht_werten(const QModelIndex &index);

signals:
    // The preview of the newest refresh is complete.
    void vorschau_fertig();

private:
    // The page's current choices.
    struct Auswahl
    {
        int wettkampf_id = 0;
        int lauf = 1;
        TableWettkaempfe::Entity wettkampf{};
        QString verband{};
        Ergebnisse::ModusVerband verband_modus = Ergebnisse::ModusVerband::Alle;
        Ergebnisse::ModusKlasse ak_modus = Ergebnisse::ModusKlasse::NachAltersklasse;
        int team_size = 1;
        bool zwischenzeiten = false;
        int laeufe() const { return wettkampf.laeufe.isValid() ? wettkampf.laeufe.toInt() : 1; }
        Ergebnisse::ModusGesamtzeit wertung() const;
        Ergebnisse::Auswahl liste() const;
        Ergebnisse::Druckauswahl druck(const QVariantMap &veranstaltung) const;
    };
    // One printed list of the preview: its choice, its database data and its rows.
    struct Vorschauliste
    {
        Ergebnisse::Druckauswahl auswahl;
        Ergebnisse::Druckdaten daten;
        QList<OrderedRecord> starter;
    };

    // The box's item data, or `fallback` for none or 0.
    static int combobox_data(const QComboBox *box, int fallback);
    Auswahl auswahl() const;
    int wettkampf_id() const;
    // The chosen association, "" for none.
    QString verband() const;
    void connect_signals_once();
    // The race and run shown last, also across a restart (local configuration, "Ergebnisse").
    void restore_choice();
    void store_choice(int wettkampf_id, int lauf);
    void show_results_table();
    QString table_filter(const Auswahl &auswahl) const;
    void laeufe_update(int laeufe);
    void show_columns_of_runs(int laeufe);
    void mark_multiple_times(int wettkampf_id);
    static const QString vorschau_stylesheet;
    // The lists of the preview with their data; none without an event row.
    static QList<Vorschauliste> vorschaulisten(const Auswahl &auswahl);
    // Builds the preview of the choice unless it shows it already.
    void vorschau_update(const Auswahl &auswahl);
    QString own_logo() const;
    // Says on the XML button whether the federation file covers the chosen race.
    static QString xml_tooltip(const Auswahl &auswahl);
    // Names every missing mandatory field of the XML file with the place where it is entered and
    // offers to open that page; false when the file cannot be written yet.
    bool xml_pflichtfelder_vollstaendig(int wettkampf_id) const;
    // "ergebnisliste_<event>_<race>" without extension, or "" without event or race.
    QString file_stem() const;

    WindowServices m_services;
    ErgebnissePages m_pages;
    ErgebnisseState m_state;
    BusyBoxes m_busy;
};
