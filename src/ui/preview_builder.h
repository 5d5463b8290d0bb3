#pragma once
// The printable preview of a long list in a text edit (result lists, start lists). A worker reads
// the list on a connection of its own and parses it into documents of a few rows each; the window
// adds them a few milliseconds at a time, so no step of it reads or lays out the whole list. A
// newer build drops an older one, also while the older one's pieces are still being added, and a
// build of what the preview shows already is left out. While the list fills, a note over the
// preview says so; printing waits only for the list, not for its preview to fill, and pages
// through copies of the list's pieces, never the documents shown.

#include "ui/print_job.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class PreviewPieces;
class QLabel;
class QTextDocument;
class QTextEdit;
class QThreadPool;

class PreviewBuilder : public QObject
{
    Q_OBJECT

public:
    // What a build gives: the list as documents of a few rows each (a table cut into pieces gets
    // in each the columns the whole table has on the printed page), which a print pages through
    // as well. When the list cannot be made, `message` says why and stands in the preview. A list
    // of no rows (`empty`) is shown but not printed.
    struct List
    {
        QStringList pieces;
        QString message;
        bool empty = false;
    };
    // Runs on a worker, whose reads go through a read connection of its own.
    using BuildList = std::function<List()>;

    struct Environment
    {
        QThreadPool &pool;
        // True once the window has begun to close.
        std::function<bool()> closing;
        // Shows a text in the status bar until it is replaced; an empty text clears it.
        std::function<void(const QString &)> status;
    };

    // `stylesheet` is the default style sheet of every piece. `waiting_text` stands over the
    // preview while it fills, and in the status bar while a print waits for it.
    PreviewBuilder(QTextEdit *edit, const Environment &environment, const QString &stylesheet, const QString &waiting_text,
                   QObject *parent);
    ~PreviewBuilder() override;

    // Builds the preview of `state`, the choice it shows, unless the preview shows or builds that
    // choice already with the database as it is now. True when a build started.
    bool build(const QString &state, BuildList build_list);
    // Empties the preview and drops a build under way; the next build starts anew. A print that
    // waits for the preview is cancelled, for `reason` when given.
    void clear(const QString &reason = QString());
    // The preview is whole: no build is under way and no piece waits.
    bool is_done() const { return !m_running; }
    // The preview shows or builds the list of a choice: it was not emptied since.
    bool holds_list() const { return !m_state.isEmpty(); }
    // Hands what the preview's list is printed from to `print` as soon as the list is made, while
    // the preview may still be filling: at once, or meanwhile with the busy cursor and the waiting
    // text in the status bar. A rebuild of the same choice (newer data) is waited for too. When the preview holds no list that can
    // be printed, or is emptied or turned to another choice first, `report` gets the text
    // "Druck abgebrochen: <reason>" instead. A later request replaces one still waiting.
    void when_done(std::function<void(const PrintJob::Source &)> print,
                     std::function<void(const QString &)> report);
    // What a print of the list installed last is made from.
    PrintJob::Source print_source() const;

signals:
    // The preview of the newest build is whole.
    void done();

private:
    struct Build;
    // What the list installed last is printed from: its first piece (the list, when it has one
    // piece) and its pieces; no `html` without a list to print.
    struct Pieces;
    struct PrintTemplate
    {
        QString html;
        bool empty = false;
        QString message;
        // The list's pieces with their columns, which a print pages through.
        std::shared_ptr<const Pieces> pieces;
    };
    struct WaitingPrint
    {
        std::function<void(const PrintJob::Source &)> print;
        std::function<void(const QString &)> report;
    };
    // Shows `document` in the edit; the one shown before is freed away from the window.
    void show_document(std::unique_ptr<QTextDocument> document);
    void install(quint64 number, const std::shared_ptr<Build> &build);
    // Adds the next pieces for a share of the window's time.
    void add_pieces(quint64 number, const std::shared_ptr<Build> &build);
    // Lets the window have its turn before the rest, or ends the build.
    void next_turn(quint64 number, const std::shared_ptr<Build> &build);
    void finish();
    // Ends the wait of a print: with the list installed, or cancelled for the reason it has none.
    void end_wait();
    void cancel_wait(const QString &reason);
    // Prints the list installed, or cancels for the reason there is none.
    void run_print(const WaitingPrint &waiting) const;
    void show_note(bool visible);

    QTextEdit *m_edit;
    Environment m_environment;
    QString m_stylesheet;
    QString m_waiting_text;
    QPointer<QLabel> m_note;
    // The later pieces of the list shown, when it has more than one; they go with its document.
    QPointer<PreviewPieces> m_pieces;
    // Counts the builds; pieces of an older one are dropped.
    quint64 m_build_number = 0;
    // The choice and data state of the preview shown or under way, and the choice alone; empty
    // after clear().
    QString m_state;
    QString m_choice;
    // The choice of the list on screen, and where a list built anew for it is to be scrolled to.
    QString m_shown;
    int m_scroll = 0;
    bool m_running = false;
    // The list of the build shown or under way is made: `m_template` holds it.
    bool m_listed = false;
    PrintTemplate m_template;
    WaitingPrint m_waiting;
    // Adds the next pieces of the build `m_next` holds, in a turn of its own.
    QTimer m_step;
    std::pair<quint64, std::shared_ptr<Build>> m_next;
};
