#pragma once
// The two lists of the timing page's start area: the runners waiting in the device's start queue
// and the runners on course with their running times.

#include "models/q_custom_table_models.h"

#include <QVariantList>

class QTableView;

// One row per queued runner (`qIdx`, `n`), with the age group, name and club of the race's
// starter of that bib.
class QueuePendingTableModel : public CustomTableModel
{
    Q_OBJECT

public:
    QueuePendingTableModel(const QVariantList &queue, int wettkampf_id, int lauf, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows of a newer answer (not empty), matched by queue index; true when anything changed.
    bool set_queue(const QVariantList &queue);

    // Throws KovraDuplicateRunnerException with the question to ask when `bib` waits in the queue
    // shown by `queue_view` already, or has started in the heat before.
    static void check_for_duplicate_runner(const QString &bib, int wettkampf_id, int lauf, const QTableView *queue_view);
};

// One row per runner on course; the running time is in 1/10000 s and counts on between polls.
class QueueStatusTableModel : public CustomTableModel
{
    Q_OBJECT

public:
    // `times` entries carry `index`, `milliseconds` (the running time), `name` and `start`.
    QueueStatusTableModel(const QVariantList &times, int wettkampf_id, int lauf, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows of a newer answer (not empty), matched by timing index, with the device's running
    // times; true when anything changed.
    bool set_times(const QVariantList &times);

    // One second more for every runner.
    void increase_time_column();

private:
    // The device's running times of the rows, in their order; true when they changed.
    bool take_running_times(const QVariantList &times);

    // The running times, counted on here; the rows keep the device's values.
    QList<qint64> m_running;
};
