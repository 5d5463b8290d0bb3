#pragma once
// The device's start queue and the runners on course on the Zeitnahme tab: the poll of both every
// few seconds while the tab is open (and after every impulse), the queue commands, not at start
// and did not finish. A runner on course the live timings were not told of yet is announced.

#include "mainwindow/quistor/quistor_widgets.h"
#include "mainwindow/window_services.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class ButtonDelegate;
class DebugBox;
class DeviceCalls;
class Intake;
class QAbstractItemModel;
class QModelIndex;
class QPoint;
class QTimer;
class TimingResults;
class TimingStartList;
struct Heat;

class StartQueue : public QObject
{
    Q_OBJECT

public:
    // The start list's context menu opens over `startlist_view`; the poll's timers join the
    // window's named timers.
    StartQueue(QObject *parent, const WindowServices &services, const StartQueueWidgets &widgets,
               const QTableView &startlist_view, const Heat &heat, DeviceCalls &device, DebugBox &debug,
               Intake &intake, TimingResults &results, TimingStartList &startlist,
               QHash<QString, QTimer *> &timers);

    // Whether `model` is the one the on-course table shows.
    bool shows_on_course(const QAbstractItemModel *model) const;

    void quistor_timing_fetch_queue_pending_and_status_async();
    // Starts the poll once; it runs until the window closes.
    void quistor_timing_results_update_timer();
    void quistor_timing_queue_pending_and_status_display(const QVariant &result);
    void quistor_timing_queue_pending_display(const QVariant &result);
    void quistor_timing_queue_status_display(const QVariant &result);
    void quistor_timing_queue_add_next();
    void quistor_timing_queue_add_selected();
    void quistor_timing_queue_add_manual();
    void quistor_timing_queue_change_name(const QModelIndex &index);
    void quistor_timing_queue_remove_async(int queue_index, const QString &short_name);
    void quistor_timing_queue_set_dnf_async(int timing_index, const QString &short_name);
    void quistor_timing_startlist_context_menu(const QPoint &position);
    void quistor_timing_not_at_start();
    void quistor_timing_queue_active_times_update();

signals:
    // An on-course answer with a runner the live-timing feeds were not told of yet: they send
    // the short names of all runners on course.
    void runners_on_course_changed(const QStringList &short_names);

private:
    // The bib of the last selected start-list row; empty, after a warning, without one.
    QString selected_startlist_bib() const;
    // Asks before a bib that waits or started already is queued again; then queues it.
    void queue_add_checked(const QString &short_name);
    void queue_add(const QString &short_name, int index);
    // The timing indexes of the device's latest answer; those gone since are handed to the intake.
    void runners_now_on_course(const QSet<QString> &indexes);

    WindowServices m_services;
    const StartQueueWidgets m_widgets;
    const QTableView &m_startlist_view;
    const Heat &m_heat;
    DeviceCalls &m_device;
    DebugBox &m_debug;
    Intake &m_intake;
    TimingResults &m_results;
    TimingStartList &m_startlist;
    QHash<QString, QTimer *> &m_timers;
    // The buttons of the queue's and the course's rows, painted in their last column.
    ButtonDelegate *m_remove_button;
    ButtonDelegate *m_dnf_button;
    int m_next_free_queue_index = 0;
    // The timing indexes of the runners on course the live timings were told of (the latest
    // on-course answer's).
    QSet<QString> m_announced_on_course;
    // The timing indexes on course of the latest answer of the device.
    QSet<QString> m_on_course;
    // A poll is on its way, and another was asked for meanwhile.
    bool m_polling = false;
    bool m_poll_again = false;
};
