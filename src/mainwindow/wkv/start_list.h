#pragma once
// The start-list tab: the run-1 draw, the run-2 order, the previews of both runs, the bib
// distribution lists (printed only, built when asked for), their print and print preview and the
// CSV file. The previews are built off the window's thread.

#include "mainwindow/window_services.h"
#include "mainwindow/wkv/wkv_widgets.h"
#include "ui/print_job.h"

#include <QObject>
#include <QString>

#include <random>

class ChosenRace;
class PreviewBuilder;
class QPrinter;
class QThreadPool;
class QWidget;
class TableReads;

struct StartListState
{
    // The draw's source of randomness, seeded once per window.
    std::mt19937 random{std::random_device{}()};
    // The start list's preview and the bib distribution lists, children of the topic.
    PreviewBuilder *startliste = nullptr;
    PreviewBuilder *verteilliste = nullptr;
};

class StartList : public QObject
{
    Q_OBJECT

public:
    // `printer` is the window's one printer of all print and preview actions; the previews are
    // built on `threadpool`, the start list's table is read by `reads`.
    StartList(QObject *parent, const WindowServices &services, QWidget &page_stack, const StartListWidgets &widgets,
              const ChosenRace &chosen, QPrinter &printer, QThreadPool &threadpool, TableReads &reads);

    const StartListState &state() const { return m_state; }
    // The table and the preview show the start list and no bib list waits for its build: no read
    // and no build is under way.
    bool is_done() const;

    void wkv_startliste_starter_show();
    void wkv_startliste_reset_options();
    // The run-1 or run-2 options and preview, as the radio button "2. Lauf" says.
    void wkv_startliste_update(bool lauf_2_checked);
    void wkv_startliste_auslosung();
    void wkv_startliste_modus_auslosung_changed();
    void wkv_startliste_lauf2_erstellen();
    void wkv_startliste_druckvorschau_update();
    void wkv_startliste_druckvorschau_update_2();
    void wkv_startliste_csv_export();
    void wkv_startliste_drucken();
    void wkv_startliste_druckvorschau();
    void wkv_verteilliste_drucken();
    void wkv_verteilliste_druckvorschau();
    // Leaving the participants page lets the start list's table and documents go; they are made
    // anew.
    void teilnehmer_verlassen();

private:
    // "<prefix>_<event>_<race>_<run><suffix>" for the chosen event and race, "<prefix><suffix>" without.
    QString output_name(const QString &prefix, const QString &suffix) const;
    // The bib distribution lists of the race shown, built unless they are already.
    void wkv_verteilliste_update();
    // `aufbau` (the start list's preview or the bib distribution lists) building or built for the
    // table as it is now.
    PreviewBuilder &built_for_print(PreviewBuilder &aufbau);
    // Prints or previews a list of the tab with the footer and the chosen logos, once it is whole.
    void print(PreviewBuilder &aufbau, const QString &file_name, const PagedPrint::Options &options);
    void preview(PreviewBuilder &aufbau, const PagedPrint::Options &options);
    // The start list carries the logos (its own when "Logo drucken" is ticked), the bib lists none.
    PagedPrint::Options list_options(bool logos) const;

    WindowServices m_services;
    QWidget &m_page_stack;
    const StartListWidgets m_widgets;
    const ChosenRace &m_chosen;
    QPrinter &m_printer;
    PrintJob::Environment m_druck;
    TableReads &m_reads;
    StartListState m_state;
};
