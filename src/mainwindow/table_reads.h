#pragma once
// The tables of the window whose rows a worker reads: the view's model says what a read runs
// (`read_request`), a worker reads it to its end on a connection of its own (`read_rows`) and the
// model shows the rows in one go (`show_rows_read`). A large table then never holds the window
// while it is read, and its rows are freed on a worker when the table is let go. Edits, colours,
// editors and sorting stay the model's own.

#include "mainwindow/window_services.h"
#include "models/q_sql_table_models.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AbstractTableInfo;
class QTableView;
class QThreadPool;

class TableReads : public QObject
{
    Q_OBJECT

public:
    // Reads and frees on `threadpool`.
    TableReads(QObject *parent, const WindowServices &services, QThreadPool &threadpool);

    // The view's catalogue model with its labels, hidden columns and editors, made without reading
    // the table: its rows come with the first read, whose rows also size the columns.
    KovraSqlTableModel *make(QTableView *view, std::unique_ptr<AbstractTableInfo> table_info);
    // The rows `filter` selects, read into the view's model on a worker started in a turn of its
    // own; `shown` runs once they are shown, or in that turn when the model shows them already.
    // A later read of the view replaces one whose rows are not shown yet.
    void read(QTableView *view, const QString &filter, std::function<void()> shown = {});
    struct Shown
    {
        KovraSqlTableModel *model;
        // True when the view got its model just now.
        bool created;
    };
    // The view's model, made by `table_info` on first use as make() makes it; then read().
    Shown show(QTableView *view, const std::function<std::unique_ptr<AbstractTableInfo>()> &table_info,
               const QString &filter, std::function<void()> shown = {});
    // The view's rows read again with its filter (the one of a read that waits, if any), as a
    // select would; `shown` as with read(), else the one of the read that waits.
    void reread(QTableView *view, std::function<void()> shown = {});
    // Does the view's read that waits or is under way at once: what follows needs its rows.
    void read_now(QTableView *view);
    // A read of the view waits or is under way.
    bool reading(QTableView *view) const { return m_reads.contains(view); }
    // No read waits and none is under way.
    bool idle() const { return m_reads.isEmpty(); }
    // Lets the view's model go with its read; rows a worker read are freed on a worker.
    void let_go(QTableView *view);

private:
    struct Read
    {
        QPointer<KovraSqlTableModel> model;
        QString filter;
        std::function<void()> shown;
        quint64 number = 0;
        bool started = false;
    };
    // What a worker read, taken by the window's thread.
    struct Rows
    {
        std::shared_ptr<const RowsRead> read;
    };

    // The views a read is for, each with the number of its read.
    using Readers = QList<std::pair<QTableView *, quint64>>;

    void start_waiting();
    void start(const Readers &readers, const KovraSqlTableModel::ReadRequest &request);
    // The view's read `number` answered: nothing when a later read replaced it, the view was let
    // go or the window is closing.
    std::optional<Read> answered(QTableView *view, quint64 number);
    // The rows are in the view's model: the first rows size its columns, then `shown`.
    void rows_shown(QTableView *view, const std::function<void()> &shown);
    void free_on_worker(std::shared_ptr<const RowsRead> rows_read);

    WindowServices m_services;
    QThreadPool &m_threadpool;
    // The reads that wait for their turn or are under way, by view.
    QHash<QTableView *, Read> m_reads;
    // Views made without rows whose columns wait for the first rows.
    QSet<QTableView *> m_unsized;
    quint64 m_numbers = 0;
    // Starts the waiting reads in a turn of their own: the turn that asked for them switches a
    // page or a choice, and a refresh may ask for a table more than once in it.
    QTimer m_start;
};
