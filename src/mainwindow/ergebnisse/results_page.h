#pragma once
// The results page itself: opening and leaving it, its selection boxes with the choice kept
// across a restart, the editable table of the race's runs with the marks of several times in a
// run, and the refresh that rebuilds table and preview from the boxes.

#include "mainwindow/ergebnisse/results_choice.h"
#include "mainwindow/ergebnisse/ergebnisse_widgets.h"
#include "mainwindow/window_services.h"
#include "models/q_sql_table_models.h"

#include <QObject>

#include <utility>

class ResultsPreview;
class TableReads;

struct ErgebnisseState
{
    // The changes of the mode boxes, the team size and the intermediates box reach
    // ergebnisse_update once, however often the page is opened.
    bool signals_connected = false;
    // The results table's model, made on the first opening; a child of the view.
    KovraSqlTableModel *model = nullptr;
    // Counts the refreshes of the page.
    quint64 refresh = 0;
    // The race and run of the last run of the program were offered to the boxes.
    bool choice_restored = false;
    // The race and run kept in the local configuration.
    std::pair<int, int> stored_choice{0, 0};
};

class ResultsPage : public QObject
{
    Q_OBJECT

public:
    // The table's rows are read by `reads`.
    ResultsPage(QObject *parent, const WindowServices &services, const ResultsPageWidgets &widgets,
                ResultsPreview &vorschau, TableReads &reads);

    const ErgebnisseState &state() const { return m_state; }
    // The page's current choice.
    ResultsChoice auswahl() const;
    // The chosen event's id, 0 for none.
    int veranstaltung_id() const;
    // "ergebnisliste_<event>_<race>" without extension, or "" without event or race.
    QString file_stem() const;

    void ergebnisse_show();
    // Leaving the page lets the results table and the preview go; they are made anew.
    void ergebnisse_verlassen();
    // Rebuilds the run choices, the table and the preview from the page's choices.
    void ergebnisse_update();
    void ergebnisse_toggle_vorschau();
    void ergebnisse_combobox_veranstaltungen_update();
    void ergebnisse_combobox_wettkaempfe_update();
    // Does a read of the table that waits or is under way now, with the preview it starts: a
    // print right after a refresh must wait for the new list, not take the one before it.
    void read_posted_table();

private:
    int wettkampf_id() const;
    // The chosen association, "" for none.
    QString verband() const;
    void connect_signals_once();
    // The race and run shown last, also across a restart (local configuration, "Ergebnisse").
    void restore_choice();
    void store_choice(int wettkampf_id, int lauf);
    void show_results_table();
    // 2,000 rows take longer to read than the window may pause: the rows of the choice `auswahl`
    // are read on a worker and shown in one go, unless a later read or leaving the page came
    // first; then table_shown.
    void read_table(const ResultsChoice &auswahl);
    // Hides the columns of the runs the race lacks and starts the preview; a race without rows
    // gets none.
    void table_shown(const ResultsChoice &auswahl);
    QString table_filter(const ResultsChoice &auswahl) const;
    void laeufe_update(int laeufe);
    void show_columns_of_runs(int laeufe);
    void mark_multiple_times(int wettkampf_id);

    WindowServices m_services;
    const ResultsPageWidgets m_widgets;
    ResultsPreview &m_vorschau;
    ErgebnisseState m_state;
    TableReads &m_reads;
};
