#pragma once
// The results group: the results page with the editable table of a race's runs beside the
// printable preview of its result list, printing, the results CSV, the federation XML file and
// the marking of a surplus time as not counted.
//
// The group is a composition of topic classes, each with its own header, state and private
// members (results_page.h, results_preview.h, result_files.h, results_printing.h,
// uncounted_time.h). ResultsPage owns the choice boxes and answers the choice (results_choice.h)
// to the others. The controller makes them, hands each the widgets of the form it owns or reads
// and the others it uses, and gives them to the wiring and the window.

#include "mainwindow/window_services.h"

#include <QObject>

#include <functional>

class ResultFiles;
class ResultsPrinting;
class ResultsPage;
class ResultsPreview;
class TableReads;
class QPrinter;
class QThreadPool;
class UncountedTime;
struct Ui_PageErgebnisse;

// The form pages of the group, with the window's printer and thread pool.
struct ErgebnissePages
{
    Ui_PageErgebnisse &ergebnisse;
    // The printer of all print and preview actions; the window makes it after its groups.
    std::function<QPrinter &()> printer;
    QThreadPool &threadpool;
};

class ErgebnisseController : public QObject
{
    Q_OBJECT

public:
    ErgebnisseController(QObject *parent, const WindowServices &services, const ErgebnissePages &pages);

    ResultsPage &page() const { return *m_page; }
    ResultsPreview &preview() const { return *m_preview; }
    ResultFiles &files() const { return *m_files; }
    ResultsPrinting &printing() const { return *m_printing; }
    UncountedTime &uncounted_time() const { return *m_uncounted_time; }

signals:
    // The preview of the newest refresh is complete.
    void preview_done();

private:
    ResultsPreview *m_preview;
    TableReads *m_reads;
    ResultsPage *m_page;
    ResultFiles *m_files;
    ResultsPrinting *m_printing;
    UncountedTime *m_uncounted_time;
};
